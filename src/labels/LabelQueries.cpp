/*
 * Reads the items that labels are printed for, turns them into label contents, keeps the user's
 * label layouts in the LabelLayouts table and hands out in-store bar codes. Every read goes
 * through Open and every statement through Run; both throw DataError carrying the connection's
 * first error, or their own text when there is none. Item reads share ItemColumns and ItemsOf, and
 * ReadLabelItems returns the items in the caller's key order. Layout names are checked against the
 * presets before anything is saved, and AssignInStoreCodes writes all of its codes in one save
 * guarded by a check.
 */
#include "LabelQueries.h"

#include "InStoreCodes.h"
#include "data/BarCodeQueries.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QHash>
#include <QSet>

namespace {

// Keys per statement: long IN lists are split so no engine limit is met.
constexpr qsizetype KeysPerRead = 500;

// The trailing space lets a where clause be appended directly.
const QString ItemColumns =
    QStringLiteral("select PKey, MaterialName, BarCode, SalesPrice, MUnit, SumQuantity "
                   "from MaterialList ");

QString KeyList(const QList<qint32> &keys)
{
    // Keys are integers, so they go into the IN list unquoted: keys 3, 17 and 42 give "3,17,42".
    QStringList texts;
    texts.reserve(keys.size());
    for (const qint32 key : keys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(','));
}

void Open(RecordSet &records, const QString &sql, const QString &failure)
{
    OpenQuery(records, sql);
    if (!records.isOpen())
        throw DataError(CurrentConnectionErrors().value(0, failure));
}

QList<LabelItem> ItemsOf(RecordSet &records)
{
    QList<LabelItem> items;
    items.reserve(records.recordCount());
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        LabelItem item;
        item.key = ToLong(records.value(QStringLiteral("PKey")));
        item.name = ValueText(records.value(QStringLiteral("MaterialName")));
        item.code = ValueText(records.value(QStringLiteral("BarCode"))).trimmed();
        // Price and quantity keep the raw values, so PriceLine can still tell a null price from a
        // zero one.
        item.salesPrice = records.value(QStringLiteral("SalesPrice"));
        item.unit = ValueText(records.value(QStringLiteral("MUnit"))).trimmed();
        item.onHand = records.value(QStringLiteral("SumQuantity"));
        items << item;
    }
    return items;
}

QString PriceLine(const LabelItem &item)
{
    // A missing price gives no bottom line at all, which is different from a price of zero.
    if (item.salesPrice.isNull() || !item.salesPrice.isValid())
        return QString();
    const QString price = MoneyText(ToDouble(item.salesPrice));
    // With a unit the line reads as the money text followed by " / " and the unit; without one it
    // is the price alone.
    return item.unit.isEmpty() ? price : price + QStringLiteral(" / ") + item.unit;
}

QString Number(double value)
{
    // Seventeen significant digits let a double read back unchanged, and QString::number always
    // writes '.' as the decimal point, so whole sizes such as 37 come out as "37".
    return QString::number(value, 'g', 17);
}

void Run(const QString &sql, const QString &failure)
{
    if (!ExecuteStatement(sql))
        throw DataError(CurrentConnectionErrors().value(0, failure));
}

} // namespace

QList<LabelItem> ReadLabelItems(const QList<qint32> &keys)
{
    QHash<qint32, LabelItem> byKey;
    // For 1200 keys this runs three reads: 500, 500 and 200 keys.
    for (qsizetype start = 0; start < keys.size(); start += KeysPerRead) {
        RecordSet records;
        Open(records,
             ItemColumns + QStringLiteral("where PKey in (") + KeyList(keys.mid(start, KeysPerRead)) +
                 QLatin1Char(')'),
             QStringLiteral("The items could not be read."));
        for (const LabelItem &item : ItemsOf(records))
            byKey.insert(item.key, item);
    }
    QList<LabelItem> items;
    QSet<qint32> taken;
    // The output follows the order of keys. A key repeated in the list gives one item, and a key
    // with no row gives none.
    for (const qint32 key : keys) {
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd() && !taken.contains(key)) {
            items << *found;
            taken.insert(key);
        }
    }
    return items;
}

QList<LabelItem> ReadItemsWithBarCode()
{
    RecordSet records;
    Open(records,
         ItemColumns + QStringLiteral("where not isnull(BarCode) and trim(BarCode)<>'' "
                                      "order by MaterialName, PKey"),
         QStringLiteral("The items could not be read."));
    return ItemsOf(records);
}

QList<LabelContent> LabelsFor(const QList<LabelItem> &items, const LabelCopies &copies)
{
    QList<LabelContent> labels;
    for (const LabelItem &item : items) {
        // Items without a bar code get no label, so the list can come back shorter than items, or
        // empty.
        if (item.code.isEmpty())
            continue;
        LabelContent label;
        label.name = item.name;
        label.code = item.code;
        if (copies.showPrice)
            label.bottomLine = PriceLine(item);
        // One per unit on hand rounds a part unit up: 2.5 on hand gives 3 labels and 0 or less
        // gives none. Such items stay in the list with 0 copies.
        label.copies = copies.perUnitOnHand ? CopiesForQuantity(ToDouble(item.onHand)) : copies.count;
        labels << label;
    }
    return labels;
}

// --- Stored layouts ----------------------------------------------------------------

QList<LabelLayout> ReadStoredLayouts()
{
    // The rows are taken as stored; problem() is not checked here.
    RecordSet records;
    Open(records, QStringLiteral("select * from LabelLayouts order by Name"),
         QStringLiteral("The label layouts could not be read."));
    QList<LabelLayout> layouts;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        const auto number = [&records](const char *field) {
            return ToDouble(records.value(QString::fromLatin1(field)));
        };
        LabelLayout layout;
        layout.name = ValueText(records.value(QStringLiteral("Name")));
        layout.pageMm = QSizeF(number("PageWidth"), number("PageHeight"));
        layout.rows = ToLong(records.value(QStringLiteral("LabelRows")));
        layout.columns = ToLong(records.value(QStringLiteral("LabelColumns")));
        layout.labelMm = QSizeF(number("LabelWidth"), number("LabelHeight"));
        layout.leftMarginMm = number("LeftMargin");
        layout.topMarginMm = number("TopMargin");
        layout.horizontalGapMm = number("HorizontalGap");
        layout.verticalGapMm = number("VerticalGap");
        layouts << layout;
    }
    return layouts;
}

QString SaveStoredLayout(const LabelLayout &layout)
{
    // The order of checks decides which refusal the user sees: name first, then a preset's name,
    // then the sheet's fit.
    const QString name = layout.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("A layout needs a name.");
    if (LabelLayout::preset(name))
        return QStringLiteral("\"%1\" is the name of a sheet the program has; choose another name.")
            .arg(name);
    const QString problem = layout.problem();
    if (!problem.isEmpty())
        return problem;
    // Deleting first makes a save under an existing name replace that layout.
    DeleteStoredLayout(name);
    // Each arg call fills the lowest placeholders left, so after %1 to %5 are filled the last call
    // fills %6 to %11 in order, and %10 is never taken for %1.
    Run(QStringLiteral("insert into LabelLayouts (Name, PageWidth, PageHeight, LabelRows, LabelColumns, "
                       "LabelWidth, LabelHeight, LeftMargin, TopMargin, HorizontalGap, VerticalGap) "
                       "values ('%1',%2,%3,%4,%5,%6,%7,%8,%9,%10,%11)")
            .arg(QuoteSql(name), Number(layout.pageMm.width()), Number(layout.pageMm.height()))
            .arg(layout.rows)
            .arg(layout.columns)
            .arg(Number(layout.labelMm.width()), Number(layout.labelMm.height()), Number(layout.leftMarginMm),
                 Number(layout.topMarginMm), Number(layout.horizontalGapMm), Number(layout.verticalGapMm)),
        QStringLiteral("The layout was not saved."));
    return {};
}

void DeleteStoredLayout(const QString &name)
{
    // The name is trimmed, as it was when the row was saved.
    Run(QStringLiteral("delete from LabelLayouts where Name='%1'").arg(QuoteSql(name.trimmed())),
        QStringLiteral("The layout was not removed."));
}

std::optional<LabelLayout> FindLayout(const QString &name)
{
    // Presets are looked up first, so a preset's name is never searched for in the table.
    if (std::optional<LabelLayout> preset = LabelLayout::preset(name))
        return preset;
    for (const LabelLayout &layout : ReadStoredLayouts()) {
        if (layout.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return layout;
    }
    return std::nullopt;
}

// --- In-store codes ----------------------------------------------------------------

AssignedCodes AssignInStoreCodes(const QList<qint32> &keys)
{
    // Items whose key has no row in Material are counted neither as kept nor as assigned.
    AssignedCodes result;
    if (keys.isEmpty())
        return result;
    // The codes already in use are read before any new code is handed out, so next() skips them.
    InStoreCodes codes(BarCodesInUse());
    // One record set for all the items, so that one save writes them all.
    RecordSet records;
    Open(records,
         QStringLiteral("select PKey, BarCode from Material where PKey in (") + KeyList(keys) +
             QLatin1Char(')'),
         QStringLiteral("The items could not be read."));
    QSet<QString> handedOut;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        if (!ValueText(records.value(QStringLiteral("BarCode"))).trimmed().isEmpty()) {
            ++result.kept;
            continue;
        }
        const std::optional<QString> code = codes.next();
        // Thrown before SaveChanges is reached, so no code of this call is written.
        if (!code)
            throw DataError(QStringLiteral("No in-store bar code is left to give."));
        records.setValue(QStringLiteral("BarCode"), *code);
        handedOut.insert(*code);
        ++result.assigned;
    }
    // When every item already had a code, nothing is saved and the check never runs.
    if (!records.hasPendingChanges())
        return result;
    // Inside the save: none of the new codes was taken by another workstation
    // since the codes in use were read.
    SaveCheck check;
    check.lockTable = QStringLiteral("Material");
    check.lockKeyColumn = QStringLiteral("PKey");
    // The lock uses the first key of the list.
    check.lockKey = keys.first();
    check.sql = QStringLiteral("select BarCode from Material where BarCode like '2%'");
    // Any code handed out here that turns up in the rows read makes the whole save fail with that
    // code named in the message.
    check.check = [&handedOut](RecordSet &rows) {
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            const QString taken = ValueText(rows.value(0)).trimmed();
            if (handedOut.contains(taken))
                throw DataError(QStringLiteral("Another workstation gave an item the bar code %1 meanwhile; "
                                               "nothing was changed. Try again.")
                                    .arg(taken));
        }
    };
    SaveChanges(records, check);
    return result;
}

/*
 * Holds one Material row from opening the editor until saving, along with the item's minimum and
 * order quantity from ItemMinimum. open must run first: it loads the row or appends a new one with
 * defaults, and sets the key and the new flag that form, refusal and save rely on. save checks the
 * entry, writes the fields and resolves typed lookups through the FindOrCreate functions. It then
 * saves the row, adding the minimum statements when those changed. A new item is found again
 * afterwards by a temporary tag to learn its key.
 */
#include "inventory/ItemRecord.h"

#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/ItemMinimum.h"
#include "data/RecordFunctions.h"
#include "data/Values.h"
#include "inventory/FindOrCreate.h"
#include "inventory/ItemQueries.h"
#include "inventory/StockQueries.h"
#include "reports/EditGridModel.h"

#include <QDateTime>

#include <cmath>

namespace {

QString Text(const RecordSet &row, const QString &field)
{
    return ValueText(row.value(field));
}

qint32 Long(const RecordSet &row, const QString &field)
{
    return ToLong(row.value(field));
}

// A price box: empty counts as 0; other text must be a number.
bool IsPrice(const QString &text)
{
    return text.trimmed().isEmpty() || IsNumeric(text);
}

// A picked entry wins. Otherwise non-blank typed text is looked up and created if missing, and a
// blank box gives 0.
qint32 Resolve(const ListChoice &choice, qint32 (*findOrCreate)(const QString &, bool))
{
    if (choice.key != 0)
        return choice.key;
    const QString typed = choice.typed.trimmed();
    return typed.isEmpty() ? 0 : findOrCreate(typed, true);
}

} // namespace

void ItemRecord::open(qint32 itemKey, const ItemDefaults &defaults)
{
    m_row = RecordSet();
    OpenQuery(m_row, ItemSql(itemKey));
    // A key that finds no row is treated like key 0: the record becomes a new item with key 0.
    m_isNew = itemKey == 0 || m_row.eof();
    m_key = m_isNew ? 0 : itemKey;
    // Cleared before the branch, so a new item, and an existing item without an ItemMinimum row,
    // both show none.
    m_minimum = QVariant();
    m_orderQuantity = QVariant();
    if (!m_isNew) {
        RecordSet minimum;
        OpenQuery(minimum, ItemMinimumSql(m_key));
        if (!minimum.eof()) {
            m_minimum = minimum.value(QStringLiteral("Minimum"));
            m_orderQuantity = minimum.value(QStringLiteral("OrderQuantity"));
        }
        return;
    }
    m_row.addNew();
    m_row.setValue(QStringLiteral("Categories"), defaults.category);
    m_row.setValue(QStringLiteral("cType"), defaults.type);
    m_row.setValue(QStringLiteral("Vendor"), defaults.vendor);
    m_row.setValue(QStringLiteral("Warranty"), QDate::currentDate().addYears(1));
}

ItemForm ItemRecord::form() const
{
    ItemForm shown;
    shown.name = Text(m_row, QStringLiteral("MaterialName"));
    shown.unit = Text(m_row, QStringLiteral("MUnit"));
    shown.description = Text(m_row, QStringLiteral("MaterialLabel"));
    shown.cost = TwoDecimals(ToDouble(m_row.value(QStringLiteral("Cost"))));
    shown.salesPrice = TwoDecimals(ToDouble(m_row.value(QStringLiteral("SalesPrice"))));
    shown.category = Long(m_row, QStringLiteral("Categories"));
    shown.type = Long(m_row, QStringLiteral("cType"));
    shown.manufacturer = Long(m_row, QStringLiteral("Manufacturer"));
    shown.vendor = Long(m_row, QStringLiteral("Vendor"));
    // A vendor key of 0 or less shows no name, and so does a key for which CompanyDisplayName
    // returns nothing.
    if (shown.vendor > 0)
        shown.vendorName = CompanyDisplayName(shown.vendor).value_or(QString());
    shown.barCode = Text(m_row, QStringLiteral("BarCode"));
    shown.referenceNo = Text(m_row, QStringLiteral("MaterialID"));
    const QVariant warranty = NullDateToday(m_row.value(QStringLiteral("Warranty")));
    // The warranty shown is today when the stored value, after NullDateToday, is not a valid date.
    shown.warranty = warranty.toDateTime().isValid() ? warranty.toDateTime().date() : QDate::currentDate();
    shown.size = Text(m_row, QStringLiteral("Size"));
    shown.color = Text(m_row, QStringLiteral("Color"));
    shown.model = Text(m_row, QStringLiteral("Model"));
    shown.notes = Text(m_row, QStringLiteral("Notes"));
    shown.minimum = QuantityEntryText(m_minimum);
    shown.orderQuantity = QuantityEntryText(m_orderQuantity);
    return shown;
}

QByteArray ItemRecord::photo() const
{
    const QVariant value = m_row.value(QStringLiteral("Photo"));
    return value.isNull() ? QByteArray() : value.toByteArray();
}

std::optional<ItemSaveResult> ItemRecord::refusal(const ItemEntry &entry) const
{
    ItemSaveResult refused;
    refused.key = m_key;
    // The checks stop at the first failure, so one message and one focus field come back. The key
    // is kept so the caller still knows which item was refused.
    if (entry.name.trimmed().isEmpty()) {
        refused.message = QString::fromLatin1(kNameMissingMessage);
        refused.focus = ItemField::Name;
        return refused;
    }
    // A mistyped price would otherwise be stored as 0 without a word.
    if (!IsPrice(entry.cost)) {
        refused.message = QStringLiteral("The cost \"%1\" is not a number.").arg(entry.cost.trimmed());
        refused.focus = ItemField::Cost;
        return refused;
    }
    if (!IsPrice(entry.salesPrice)) {
        refused.message =
            QStringLiteral("The sales price \"%1\" is not a number.").arg(entry.salesPrice.trimmed());
        refused.focus = ItemField::SalesPrice;
        return refused;
    }
    // A minimum that is no number would otherwise be dropped without a word.
    if (!ReadQuantityEntry(entry.minimum)) {
        refused.message = QStringLiteral("The minimum \"%1\" is not a number.").arg(entry.minimum.trimmed());
        refused.focus = ItemField::Minimum;
        return refused;
    }
    if (!ReadQuantityEntry(entry.orderQuantity)) {
        refused.message =
            QStringLiteral("The order quantity \"%1\" is not a number.").arg(entry.orderQuantity.trimmed());
        refused.focus = ItemField::OrderQuantity;
        return refused;
    }
    // Checked before anything is created for the item.
    if (!m_isNew && !ItemExists(m_key)) {
        refused.message = QStringLiteral("This item was deleted by another user. Nothing was saved.");
        return refused;
    }
    return std::nullopt;
}

ItemSaveResult ItemRecord::save(const ItemEntry &entry)
{
    if (std::optional<ItemSaveResult> refused = refusal(entry))
        return *refused;

    // Vendor is written from the held key here, then overridden below when the box is empty or
    // holds typed text without a key.
    m_row.setValue(QStringLiteral("MaterialName"), entry.name);
    m_row.setValue(QStringLiteral("BarCode"), entry.barCode);
    m_row.setValue(QStringLiteral("Cost"), ToDouble(entry.cost));
    m_row.setValue(QStringLiteral("SalesPrice"), ToDouble(entry.salesPrice));
    m_row.setValue(QStringLiteral("Vendor"), entry.vendor);
    m_row.setValue(QStringLiteral("Warranty"), entry.warranty);

    // A held vendor key changes only through the picker or by emptying the box.
    const QString vendorText = entry.vendorText.trimmed();
    // Example: key 7 with the text "Bolts" keeps 7. Key 0 with "Bolts" finds or creates a company
    // with Categories 1 and stores its key.
    if (vendorText.isEmpty()) {
        m_row.setValue(QStringLiteral("Vendor"), 0);
    } else if (entry.vendor == 0) {
        NewCompanyFields fields;
        fields.categories = 1;
        m_row.setValue(QStringLiteral("Vendor"), FindOrCreateCompany(vendorText, true, fields));
    }

    m_row.setValue(QStringLiteral("MaterialLabel"), entry.description);
    m_row.setValue(QStringLiteral("MaterialID"), entry.referenceNo);
    m_row.setValue(QStringLiteral("Color"), entry.color);
    m_row.setValue(QStringLiteral("Size"), entry.size);
    m_row.setValue(QStringLiteral("Model"), entry.model);

    // Each Resolve may save a new row in its own table before the item row itself is saved.
    m_row.setValue(QStringLiteral("cType"), Resolve(entry.type, FindOrCreateItemType));
    m_row.setValue(QStringLiteral("Categories"), Resolve(entry.category, FindOrCreateItemGroup));
    m_row.setValue(QStringLiteral("Manufacturer"), Resolve(entry.manufacturer, FindOrCreateManufacturer));

    ItemSaveResult result;
    // Read back from the row, so the result reports the resolved keys, including any just created.
    result.category = Long(m_row, QStringLiteral("Categories"));
    result.type = Long(m_row, QStringLiteral("cType"));

    m_row.setValue(QStringLiteral("MUnit"), entry.unit);
    m_row.setValue(QStringLiteral("Notes"), entry.notes);
    m_row.setValue(QStringLiteral("OnHand"), ToDouble(entry.onHand));
    // Stamps the saving user and time; for a new item, UserRecord is then replaced by the tag.
    m_row.setValue(QStringLiteral("UserRecord"), CurrentUser.UserKey);
    m_row.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());

    qint32 tag = 0;
    if (m_isNew) {
        // The tag lets findNewRowAgain locate the row after SaveChanges, since the new key is
        // never read from m_row.
        tag = MakeRecordTag();
        m_row.setValue(QStringLiteral("UserRecord"), tag);
    }
    if (entry.photo)
        m_row.setValue(QStringLiteral("Photo"), *entry.photo);

    // The minimum is written in the item's own transaction: a failure leaves
    // neither the item nor its minimum changed.
    const QVariant minimum = *ReadQuantityEntry(entry.minimum);
    const QVariant orderQuantity = *ReadQuantityEntry(entry.orderQuantity);
    // Two values are the same when both are null, or both are numbers of equal value; 5 and 5.0
    // match, so no minimum statements run.
    const auto same = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && (a.isNull() || a.toDouble() == b.toDouble());
    };
    if (!same(minimum, m_minimum) || !same(orderQuantity, m_orderQuantity)) {
        // The statements use the key SaveChanges passes in, not m_key, which is still 0 for a new
        // item.
        SaveChanges(m_row, [&](qint64 itemKey) { return ItemMinimumStatements(itemKey, minimum, orderQuantity); });
        // The held values change only after a save that did not throw, so the next comparison is
        // against what is stored.
        m_minimum = minimum;
        m_orderQuantity = orderQuantity;
    } else {
        SaveChanges(m_row);
    }
    m_row.close();

    result.saved = true;
    result.key = m_key;
    // If the tag finds nothing, key stays 0 and the record stays marked as new.
    if (m_isNew)
        findNewRowAgain(tag, result);
    return result;
}

void ItemRecord::findNewRowAgain(qint32 tag, ItemSaveResult &result)
{
    RecordSet found;
    OpenQuery(found, ItemByTagSql(tag));
    if (found.eof())
        return;
    result.key = ToLong(found.value(QStringLiteral("pkey")));
    // The tag is replaced by the real user key, which takes a second save of the found row.
    found.setValue(QStringLiteral("UserRecord"), CurrentUser.UserKey);
    found.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    SaveChanges(found);
    // From here on, key() and isNew() report the saved item.
    m_key = result.key;
    m_isNew = false;
}

QString StepPrice(const QString &text, int step)
{
    // Example: "12.49" with step 1 rounds to 12 and gives "13.00"; "2.5" with step -1 rounds to 2
    // and gives "1.00".
    return TwoDecimals(std::nearbyint(ToDouble(text)) + step);
}

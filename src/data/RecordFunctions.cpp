#include "RecordFunctions.h"

#include "DataError.h"
#include "DataOperations.h"
#include "RecordSet.h"
#include "Values.h"
#include "settings/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace {

QString KeyText(qint32 key)
{
    return QString::number(key);
}

// --- Item values ------------------------------------------------------------

// Opens the item's row; false when there is none. Throws DataError when the
// query failed and the record set stayed unopened.
bool OpenItem(RecordSet &records, const QString &select, qint32 itemKey)
{
    OpenQuery(records, select + KeyText(itemKey));
    return !records.eof();
}

double NumberOf(const RecordSet &records, const QString &field)
{
    return ToDouble(ValueOrZero(records.value(field)));
}

// --- Creation tag -------------------------------------------------------------

std::function<qint32()> g_machineNumber;
std::function<QTime()> g_clock;
std::function<float()> g_random;

// The next value of the program's pseudo-random sequence, in [0, 1) with the
// 24 bits a single-precision number holds exactly.
float NextRandom()
{
    constexpr quint32 kSteps = 1u << 24;
    return static_cast<float>(QRandomGenerator::global()->bounded(kSteps)) / static_cast<float>(kSteps);
}

// --- Tree order ------------------------------------------------------------------

struct HierarchyColumns
{
    int key;
    int name;
    int parent;
    int order;
};

int RequiredField(const RecordSet &records, const QString &name)
{
    const int column = records.fieldIndex(name);
    if (column < 0)
        throw DataError(QStringLiteral("Item cannot be found in the collection: field '%1'.").arg(name));
    return column;
}

QString SortAscending(const QString &field)
{
    return field + QStringLiteral(" asc");
}

// For every row of the parent-sorted set, the row (0-based, in that order) of
// its parent, or -1 for a top-level row. A parent must come at or before its
// child in that order, as the numbering relies on the parent being done first;
// the nearest such row of that key counts.
std::vector<int> ParentRows(const RecordSet &records, const HierarchyColumns &columns)
{
    const int rows = records.recordCount();
    std::vector<int> parentRows(static_cast<size_t>(rows), -1);
    QHash<double, int> rowOfKey; // keys of the rows seen so far
    rowOfKey.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariant ownKey = records.valueAt(row, columns.key);
        if (IsNumeric(ownKey))
            rowOfKey.insert(ToDouble(ownKey), row);
        const QVariant parent = records.valueAt(row, columns.parent);
        const QString key = TextOrEmpty(ownKey).toString();
        if (parent.isNull())
            throw DataError(
                QStringLiteral("The group %1 has no parent value; a top-level group must carry 0.").arg(key));
        const double parentKey = ToDouble(parent);
        if (parentKey <= 0)
            continue;
        const auto found = rowOfKey.constFind(parentKey);
        if (found == rowOfKey.constEnd())
            throw DataError(QStringLiteral("The parent %1 of the group %2 cannot be found: it is missing or "
                                           "was created after the group.")
                                .arg(TextOrEmpty(parent).toString(), key));
        parentRows[static_cast<size_t>(row)] = found.value();
    }
    return parentRows;
}

QString PositionText(int position)
{
    return QStringLiteral("%1").arg(position, 6, 10, QLatin1Char('0'));
}

// --- Files ------------------------------------------------------------------------

// The lines of a file as the bytes they hold, without their line ends.
QList<QByteArray> ReadRawLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // The line end of the last entry leaves an empty piece behind.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QStringList ReadLines(const QString &path)
{
    QStringList lines;
    for (const QByteArray &line : ReadRawLines(path))
        lines << QString::fromLocal8Bit(line);
    return lines;
}

// Entries that read the same as a line of the file now are written back as
// that line's bytes, so that bytes the system encoding cannot read (a file
// written by another program) survive a rewrite; every other entry is
// encoded anew.
bool WriteLines(const QString &path, const QStringList &lines)
{
    QHash<QString, QList<QByteArray>> unchanged; // by the text they read as, in file order
    for (const QByteArray &line : ReadRawLines(path))
        unchanged[QString::fromLocal8Bit(line)].append(line);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines) {
        const auto same = unchanged.find(line);
        if (same != unchanged.end() && !same->isEmpty())
            file.write(same->takeFirst());
        else
            file.write(line.toLocal8Bit());
        file.write("\r\n", 2);
    }
    return file.commit();
}

} // namespace

// --- Item values ------------------------------------------------------------------

double ItemCost(qint32 itemKey)
{
    if (itemKey == 0)
        return 0;
    RecordSet records;
    if (!OpenItem(records, QStringLiteral("select Cost from Material where PKey="), itemKey))
        return 0;
    return NumberOf(records, QStringLiteral("Cost"));
}

double ItemPrice(qint32 itemKey)
{
    if (itemKey == 0)
        return 0;
    RecordSet records;
    if (!OpenItem(records, QStringLiteral("select SalesPrice,Cost from Material where PKey="), itemKey))
        return 0;
    const double price = NumberOf(records, QStringLiteral("SalesPrice"));
    return price != 0 ? price : NumberOf(records, QStringLiteral("Cost"));
}

QString ItemName(qint32 itemKey)
{
    if (itemKey == 0)
        return QString();
    RecordSet records;
    if (!OpenItem(records, QStringLiteral("select MaterialName from Material where PKey="), itemKey))
        return QString();
    return TextOrEmpty(records.value(QStringLiteral("MaterialName"))).toString();
}

std::optional<QString> CompanyDisplayName(qint32 companyKey)
{
    if (companyKey <= 0)
        return std::nullopt;
    RecordSet records;
    if (!OpenItem(records, QStringLiteral("select CompanyName,FullName from Company where PKey="),
                  companyKey))
        return std::nullopt;
    const QString fullName = TextOrEmpty(records.value(QStringLiteral("FullName"))).toString();
    return fullName.isEmpty() ? TextOrEmpty(records.value(QStringLiteral("CompanyName"))).toString()
                              : fullName;
}

void SetItemCostAndVendor(qint32 itemKey, double cost, qint32 vendorKey)
{
    if (itemKey == 0)
        return;
    RecordSet records;
    if (!OpenItem(records, QStringLiteral("select PKey,Cost,Vendor from Material where PKey="), itemKey))
        return;
    records.setValue(QStringLiteral("Cost"), cost);
    records.setValue(QStringLiteral("Vendor"), vendorKey);
    SaveChanges(records);
}

void SetItemSalesPrice(qint32 itemKey, double price)
{
    if (itemKey == 0)
        return;
    RecordSet records;
    if (!OpenItem(records, QStringLiteral("select PKey,SalesPrice from Material where PKey="), itemKey))
        return;
    records.setValue(QStringLiteral("SalesPrice"), price);
    SaveChanges(records);
}

// --- Creation tag -------------------------------------------------------------------

qint32 RecordTagOf(qint32 machineNumber, float random, const QTime &time)
{
    const double sum = static_cast<double>(machineNumber) +
                       static_cast<double>(random) * (3600.0 * time.hour()) + 60.0 * time.minute() +
                       time.second();
    // Rounded half to even (the default rounding mode); a sum past the 32-bit
    // range wraps around instead of failing the save.
    const auto rounded = static_cast<qint64>(std::nearbyint(sum));
    return static_cast<qint32>(static_cast<quint32>(rounded));
}

qint32 MachineNumber(const QString &machineIdPath)
{
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray digits = file.read(8);
    if (digits.size() != 8)
        return 0;
    bool ok = false;
    const uint number = digits.toUInt(&ok, 16);
    if (!ok)
        return 0;
    return static_cast<qint32>(static_cast<quint32>(number));
}

qint32 MakeRecordTag()
{
    const qint32 machine = g_machineNumber ? g_machineNumber() : MachineNumber();
    const float random = g_random ? g_random() : NextRandom();
    const QTime time = g_clock ? g_clock() : QTime::currentTime();
    return RecordTagOf(machine, random, time);
}

namespace RecordTagHooks {

void setMachineNumberFunction(std::function<qint32()> machineNumber)
{
    g_machineNumber = std::move(machineNumber);
}

void setClockFunction(std::function<QTime()> clock)
{
    g_clock = std::move(clock);
}

void setRandomFunction(std::function<float()> random)
{
    g_random = std::move(random);
}

} // namespace RecordTagHooks

// --- Tree order ----------------------------------------------------------------------

void HierarchyOrder(RecordSet &records, const QString &keyField, const QString &nameField,
                    const QString &parentField, const QString &orderField)
{
    if (records.recordCount() == 0)
        return;
    const HierarchyColumns columns{RequiredField(records, keyField), RequiredField(records, nameField),
                                   RequiredField(records, parentField), RequiredField(records, orderField)};

    // Every parent is checked before anything is written, so a failure leaves
    // the values as they were.
    const QString previousSort = records.sortClause();
    std::vector<int> parentRows;
    try {
        records.sort(SortAscending(nameField));
        records.sort(SortAscending(parentField));
        parentRows = ParentRows(records, columns);
    } catch (const DataError &) {
        records.sort(previousSort);
        throw;
    }

    records.sort(SortAscending(nameField));
    int position = 1;
    for (records.moveFirst(); !records.eof(); records.moveNext())
        records.setValue(columns.order, PositionText(position++));

    records.sort(SortAscending(parentField));
    int row = 0;
    for (records.moveFirst(); !records.eof(); records.moveNext(), ++row) {
        const int parentRow = parentRows[static_cast<size_t>(row)];
        if (parentRow < 0)
            continue;
        const QString order = records.valueAt(parentRow, columns.order).toString() + QLatin1Char('.') +
                              records.value(columns.order).toString();
        records.setValue(columns.order, order);
        const QString name = TextOrEmpty(records.value(columns.name)).toString();
        records.setValue(columns.name, QString(order.size() / 6, QLatin1Char(' ')) + QLatin1Char('-') + name);
    }

    records.sort(SortAscending(orderField));
    records.moveFirst();
}

// --- Dates ------------------------------------------------------------------------------

QVariant NullDateToday(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDate::currentDate();
    return value;
}

namespace {
const QDate kDateNumberZero(1899, 12, 30);
}

qint32 DateNumber(const QDate &date)
{
    return static_cast<qint32>(kDateNumberZero.daysTo(date));
}

QDate DateOfNumber(qint32 dateNumber)
{
    return kDateNumberZero.addDays(dateNumber);
}

qint32 LastDayOfMonth(int month, int year)
{
    if (month < 1 || month > 12)
        return 0;
    return DateNumber(QDate(year, month, 1).addMonths(1).addDays(-1));
}

// --- List files ----------------------------------------------------------------------------

QString ListFilePath(const QString &fileName)
{
    return QDir::isAbsolutePath(fileName) ? fileName : ProgramFile(fileName);
}

QStringList ReadListFile(const QString &fileName)
{
    return ReadLines(ListFilePath(fileName));
}

bool WriteListFile(const QString &fileName, const QStringList &entries)
{
    return WriteLines(ListFilePath(fileName), entries);
}

QList<qint32> ReadItemDataFile(const QString &fileName, int lastIndex)
{
    QList<qint32> numbers;
    const QStringList lines = ReadLines(ProgramFile(fileName));
    for (const QString &line : lines) {
        // A number far outside the range is skipped like any other.
        if (!IsNumeric(line) || std::fabs(ToDouble(line)) > static_cast<double>(lastIndex) + 1)
            continue;
        const qint32 number = ToLong(line);
        if (number >= 1 && number <= lastIndex)
            numbers << number;
    }
    return numbers;
}

bool WriteItemDataFile(const QString &fileName, const QList<qint32> &numbers)
{
    QStringList lines;
    lines.reserve(numbers.size());
    for (qint32 number : numbers)
        lines << QString::number(number);
    return WriteLines(ProgramFile(fileName), lines);
}

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>

class RecordSet;

// Record-level functions shared by the windows: single item values by key, the
// creation tag of new rows, the tree order of group tables, dates and the plain
// list files beside the program.

// --- Item values by key -------------------------------------------------------
// Key 0 makes no query. A failed query leaves the record set unopened and the
// DataError of its first use goes to the caller.

double ItemCost(qint32 itemKey);  // 0 for key 0 or a missing item
double ItemPrice(qint32 itemKey); // the sales price, or the cost when that is 0
QString ItemName(qint32 itemKey); // empty for key 0 or a missing item
// The name a company is shown by: FullName, or CompanyName when that is empty;
// nothing for a key of 0 or less or a missing company.
std::optional<QString> CompanyDisplayName(qint32 companyKey);
void SetItemCostAndVendor(qint32 itemKey, double cost, qint32 vendorKey); // throws DataError on save
void SetItemSalesPrice(qint32 itemKey, double price);                     // throws DataError on save

// --- Creation tag ---------------------------------------------------------------

// A number that tells new rows of different workstations and moments apart:
// machine number + r * (3600 * hour) + 60 * minute + second, rounded half to
// even and wrapped into 32 bits.
qint32 MakeRecordTag();
qint32 RecordTagOf(qint32 machineNumber, float random, const QTime &time);

// The per-machine number: the first 8 hex digits of the machine id as a signed
// 32-bit number; 0 when the file cannot be read or does not start with them.
qint32 MachineNumber(const QString &machineIdPath = QStringLiteral("/etc/machine-id"));

// Seams for tests; nullptr restores the default.
namespace RecordTagHooks {
void setMachineNumberFunction(std::function<qint32()> machineNumber);
void setClockFunction(std::function<QTime()> clock);
void setRandomFunction(std::function<float()> random); // values in [0, 1)
} // namespace RecordTagHooks

// --- Tree order of a group table ---------------------------------------------

// Writes into orderField the position path of every row ("000001.000003", a
// parent's path before its own) and indents nameField by depth (blanks and a
// dash), then sorts the set by orderField and moves to the first row. The
// changes stay in memory. Throws DataError, leaving every value unchanged, when
// a row's parent is null or cannot be found among the rows before it in parent
// order (a missing parent, or one with a higher parent key than its child).
void HierarchyOrder(RecordSet &records, const QString &keyField, const QString &nameField,
                    const QString &parentField, const QString &orderField);

// --- Dates ----------------------------------------------------------------------

// Today's date for a null value; any other value unchanged.
QVariant NullDateToday(const QVariant &value);

// Date numbers count days from 30 December 1899 (day 0), as the program's
// original engine does.
qint32 DateNumber(const QDate &date);
QDate DateOfNumber(qint32 dateNumber);

// The date number of the month's last day; 0 for a month outside 1..12.
qint32 LastDayOfMonth(int month, int year);

// --- List files -------------------------------------------------------------------
// Plain text, one entry per line, lines ended by CR LF, in the system's 8-bit
// encoding. Written atomically: a failed write leaves the old file.

// The path of a list file: a relative name is taken in the program folder.
QString ListFilePath(const QString &fileName);

// The lines of the file; empty when it is missing or unreadable.
QStringList ReadListFile(const QString &fileName);

// Rewrites the file with the entries; false when it could not be written. An
// entry that reads the same as a line of the file is written back as that
// line's bytes, also where they are not in the system encoding.
bool WriteListFile(const QString &fileName, const QStringList &entries);

// Column numbers of a list, in the program folder + "/" + fileName. Reading
// keeps the numbers from 1 to lastIndex, in file order; other lines are skipped.
QList<qint32> ReadItemDataFile(const QString &fileName, int lastIndex);
bool WriteItemDataFile(const QString &fileName, const QList<qint32> &numbers);

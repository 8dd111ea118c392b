#pragma once

#include "data/FieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QIODevice;
class RecordSet;

// Comma-separated values as spreadsheet programs read them (RFC 4180): UTF-8,
// fields separated by ",", records ended by CR LF, a field that holds a comma,
// a quote or a line break enclosed in quotes with its quotes doubled.

// The text of one value in a field of the given type, before quoting:
//  - null, and a photo: empty;
//  - a number field: the number in plain digits with "." as the decimal mark,
//    no group separators, in the shortest form that reads back as the same
//    number; a boolean as TRUE or FALSE;
//  - a date field: "yyyy-MM-dd", with " HH:mm:ss" when the time of day is not
//    midnight;
//  - text: as it is, except that text beginning with "=", "+", "-", "@", a tab
//    or a carriage return gets a leading apostrophe, so that a spreadsheet
//    shows it as text and never runs it as a formula.
// A number or date field holding something that is not one is written as text.
QString CsvValueText(const QVariant &value, FieldType type);

// One record: the field texts quoted where needed, joined by commas, ended by
// CR LF.
QString CsvRecord(const QStringList &fieldTexts);

// Writes records to a device and remembers whether every write succeeded.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device) : m_device(device) {}

    void writeRecord(const QStringList &fieldTexts);
    bool ok() const { return m_ok; }

private:
    QIODevice &m_device;
    bool m_ok = true;
};

// Writes a CSV file for spreadsheet programs: a UTF-8 byte-order mark (so that
// they read UTF-8 without asking), then what `write` gives the writer. The
// file appears only when complete: a failure (a read-only folder, a full disk)
// leaves no half-written file and an existing file as it was, and throws
// DataError naming the file and the reason.
void SaveCsvFile(const QString &path, const std::function<void(CsvWriter &)> &write);

// Every row of an open record set in its current order under a header of its
// field names.
void WriteRecordSetCsv(const RecordSet &records, CsvWriter &writer);

#pragma once

#include "data/FieldType.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QIODevice;
class QLocale;
class RecordSet;

// The form of a CSV file: the machine-readable form by default ("," between
// fields, "." as the decimal mark), or the spreadsheet form of a locale
// (";" between fields and the locale's decimal mark, "2,5;x" in German), which
// a spreadsheet set to that locale opens without an import dialog.
struct CsvFormat
{
    QChar separator = u',';
    QChar decimalPoint = u'.';

    static CsvFormat spreadsheet(const QLocale &locale);
};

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
// The format's decimal mark replaces ".".
QString CsvValueText(const QVariant &value, FieldType type, const CsvFormat &format = {});

// One record: the field texts quoted where needed (a field holding the
// separator, a quote or a line break), joined by the format's separator,
// ended by CR LF.
QString CsvRecord(const QStringList &fieldTexts, const CsvFormat &format = {});

// Writes records to a device and remembers whether every write succeeded.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device, CsvFormat format = {}) : m_device(device), m_format(format) {}

    // The field texts as CsvValueText wrote them in this writer's format.
    void writeRecord(const QStringList &fieldTexts);
    const CsvFormat &format() const { return m_format; }
    bool ok() const { return m_ok; }

private:
    QIODevice &m_device;
    CsvFormat m_format;
    bool m_ok = true;
};

// Writes a CSV file for spreadsheet programs: a UTF-8 byte-order mark (so that
// they read UTF-8 without asking), then what `write` gives the writer. The
// file appears only when complete: a failure (a read-only folder, a full disk)
// leaves no half-written file and an existing file as it was, and throws
// DataError naming the file and the reason.
void SaveCsvFile(const QString &path, const std::function<void(CsvWriter &)> &write,
                 const CsvFormat &format = {});

// Every row of an open record set in its current order under a header of its
// field names.
void WriteRecordSetCsv(const RecordSet &records, CsvWriter &writer);

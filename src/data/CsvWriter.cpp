/*
 * Writes CSV text. CsvValueText turns one field value into text according to the field type,
 * CsvRecord quotes and joins a row's texts, and CsvWriter writes records to a device and remembers
 * a short write. SaveCsvFile opens a QSaveFile, writes a UTF-8 byte order mark and hands the
 * writer to the callback. It commits only when every write and the flush succeeded.
 * WriteRecordSetCsv writes a header of field names, then one record per row.
 */
#include "data/CsvWriter.h"

#include "data/DataError.h"
#include "data/RecordSet.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace {

// The shortest plain decimal that reads back as the same double: never an
// exponent, which some importers take for text.
QString NumberText(double number)
{
    // Infinities and NaN give an empty field.
    if (!std::isfinite(number))
        return QString();
    if (number == 0.0)
        return QStringLiteral("0"); // also for -0
    char buffer[400];               // a double's longest fixed form is about 330 characters
    // Without a precision, to_chars gives the shortest fixed form that reads back exactly: 0.1
    // gives "0.1", and 1e20 gives "100000000000000000000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    // The fallback uses 17 significant digits, which may include an exponent.
    if (result.ec != std::errc())
        return QString::number(number, 'g', 17);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString GuardedText(const QString &text)
{
    // A text starting with =, +, -, @, tab or CR gets a leading apostrophe, so "=SUM(A1)" is
    // written as "'=SUM(A1)".
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString PlainText(const QVariant &value)
{
    // Date-times skip the guard and are written in one fixed form.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return GuardedText(value.toString());
}

QString WithDecimalPoint(QString number, QChar decimalPoint)
{
    if (decimalPoint != u'.')
        number.replace(QLatin1Char('.'), decimalPoint);
    return number;
}

QString NumberFieldText(const QVariant &value, FieldType type, QChar decimalPoint)
{
    // A boolean value, or any value in a Boolean field, writes TRUE or FALSE, so the integer 0
    // there gives FALSE; a text value is written as text.
    if (value.typeId() == QMetaType::Bool || type == FieldType::Boolean) {
        if (value.typeId() == QMetaType::QString)
            return PlainText(value);
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // Integers never take the decimal point.
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return WithDecimalPoint(NumberText(value.toDouble()), decimalPoint);
    default:
        break;
    }
    // A computed column may bring a number as text; the C locale decides, so a
    // text such as "1,5" stays text, and so does "nan" or "inf", which the
    // locale reads as numbers that have no digits to write.
    bool isNumber = false;
    const double number = QLocale::c().toDouble(value.toString().trimmed(), &isNumber);
    return isNumber && std::isfinite(number) ? WithDecimalPoint(NumberText(number), decimalPoint)
                                             : PlainText(value);
}

QString DateFieldText(const QVariant &value)
{
    QDateTime dateTime;
    if (value.typeId() == QMetaType::QDateTime)
        dateTime = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dateTime = value.toDate().startOfDay();
    if (!dateTime.isValid())
        return PlainText(value);
    // A time of exactly midnight writes only the ISO date; any other time adds hours, minutes and
    // seconds.
    if (dateTime.time() == QTime(0, 0))
        return dateTime.date().toString(Qt::ISODate);
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Quoted(const QString &text, QChar separator)
{
    // Quotes a field only when it holds the separator, a double quote, CR or LF, and doubles any
    // inner quotes: a"b gives "a""b".
    static const QString special = QStringLiteral("\"\r\n");
    for (const QChar c : text) {
        if (c == separator || special.contains(c)) {
            QString quoted = text;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

} // namespace

CsvFormat CsvFormat::spreadsheet(const QLocale &locale)
{
    CsvFormat format;
    format.separator = u';';
    const QString decimalPoint = locale.decimalPoint();
    // A locale whose decimal point is not a single character falls back to '.'.
    format.decimalPoint = decimalPoint.size() == 1 ? decimalPoint.front() : QChar(u'.');
    return format;
}

QString CsvValueText(const QVariant &value, FieldType type, const CsvFormat &format)
{
    // Nulls, long binary fields and byte arrays all give an empty field.
    if (!value.isValid() || value.isNull() || type == FieldType::LongBinary ||
        value.typeId() == QMetaType::QByteArray)
        return QString();
    if (IsNumberType(type))
        return NumberFieldText(value, type, format.decimalPoint);
    if (type == FieldType::Date)
        return DateFieldText(value);
    return PlainText(value);
}

QString CsvRecord(const QStringList &fieldTexts, const CsvFormat &format)
{
    QString record;
    for (qsizetype i = 0; i < fieldTexts.size(); ++i) {
        if (i > 0)
            record += format.separator;
        record += Quoted(fieldTexts[i], format.separator);
    }
    // Each record ends with CR LF, the last one too.
    record += QLatin1String("\r\n");
    return record;
}

void CsvWriter::writeRecord(const QStringList &fieldTexts)
{
    const QByteArray bytes = CsvRecord(fieldTexts, m_format).toUtf8();
    // After one short write, later records are skipped, so ok() stays false from the first failure
    // on.
    if (m_ok && m_device.write(bytes) != bytes.size())
        m_ok = false;
}

void SaveCsvFile(const QString &path, const std::function<void(CsvWriter &)> &write,
                 const CsvFormat &format)
{
    QSaveFile file(path);
    // Built only on failure, so the message carries the file's error at that moment.
    const auto failure = [&path, &file]() {
        return DataError(
            QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failure();
    CsvWriter writer(file, format);
    // The UTF-8 byte order mark comes first, before any record.
    if (file.write("\xEF\xBB\xBF") != 3)
        throw failure();
    write(writer);
    // commit() does not notice a short write while it flushes (a full disk)
    // and would put a cut file in place: flush and check first.
    if (!writer.ok() || !file.flush() || file.error() != QFileDevice::NoError) {
        // The message is taken before cancelWriting, so it describes the failed write.
        const DataError error = failure();
        // cancelWriting discards the temporary file and leaves any existing file at the path
        // unchanged.
        file.cancelWriting();
        throw error;
    }
    if (!file.commit())
        throw failure();
}

void WriteRecordSetCsv(const RecordSet &records, CsvWriter &writer)
{
    const int columns = records.fieldCount();
    QStringList fields;
    for (int column = 0; column < columns; ++column)
        fields << records.fieldName(column);
    writer.writeRecord(fields);
    // Stops at the first failed write instead of formatting the remaining rows; under SaveCsvFile
    // that failure then throws.
    for (int row = 0; row < records.recordCount() && writer.ok(); ++row) {
        fields.clear();
        for (int column = 0; column < columns; ++column)
            fields << CsvValueText(records.valueAt(row, column), records.fieldType(column), writer.format());
        writer.writeRecord(fields);
    }
}

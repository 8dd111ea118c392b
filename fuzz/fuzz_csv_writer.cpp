// Export to CSV writes what the database holds, whatever that is. Every cell
// reads back from the written file as the text it was given (RFC 4180 as a
// strict reader of this target reads it), and that text keeps the value: a
// number reads back as the same number, a date as the same date, any other
// value as its text (with the apostrophe that guards formula-like text).

#include "FuzzSupport.h"
#include "data/CsvWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

using Records = QList<QStringList>;

// A strict RFC 4180 reader: quoted fields with doubled quotes, records ended
// by CR LF. Empty when the text breaks the rules (a bare CR or LF, text after
// a closing quote, an unclosed quote).
std::optional<Records> ReadCsv(const QString &text)
{
    Records records;
    QStringList record;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        QString field;
        if (text[pos] == u'"') {
            ++pos;
            for (;;) {
                if (pos >= n)
                    return std::nullopt;
                if (text[pos] == u'"') {
                    if (pos + 1 < n && text[pos + 1] == u'"') {
                        field += u'"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                field += text[pos++];
            }
        } else {
            while (pos < n && text[pos] != u',' && text[pos] != u'\r' && text[pos] != u'\n') {
                if (text[pos] == u'"')
                    return std::nullopt;
                field += text[pos++];
            }
        }
        record << field;
        if (pos < n && text[pos] == u',') {
            ++pos;
            if (pos == n)
                return std::nullopt;
            continue;
        }
        if (text.mid(pos, 2) != u"\r\n")
            return std::nullopt;
        pos += 2;
        records << record;
        record.clear();
    }
    return records;
}

QString Guarded(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()) ? QLatin1Char('\'') + text
                                                                                : text;
}

const FieldType kTypes[] = {FieldType::Text,     FieldType::LongText, FieldType::Double,
                            FieldType::Integer,  FieldType::Currency, FieldType::Single,
                            FieldType::SmallInt, FieldType::Boolean,  FieldType::Date};

// Texts that a number reader may take for a number, or nearly: found by
// chance far too rarely.
const char *const kNumberLikeTexts[] = {"nan",     "NaN",  "inf", "-inf", "Infinity", "1e999",
                                        "-1e-999", " 12 ", "1,5", "0x10", "1e5",      "+3",
                                        "-0",      ".5",   "5.",  "1_000"};

// A value of the column's kind, or text (which any column may hold: a
// computed column, a file written by another program).
QVariant MakeValue(FuzzedDataProvider &input, FieldType type)
{
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return QVariant();
    case 1:
        return QString::fromUtf8(input.ConsumeRandomLengthString(40));
    case 2:
        return QString::fromLatin1(input.PickValueInArray(kNumberLikeTexts));
    default:
        break;
    }
    if (type == FieldType::Date) {
        const QDate date = QDate(1, 1, 1).addDays(input.ConsumeIntegralInRange(0, 3652058));
        return QDateTime(
            date, QTime(0, 0).addSecs(input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(0, 86399)));
    }
    if (type == FieldType::Boolean)
        return input.ConsumeBool();
    if (type == FieldType::Text || type == FieldType::LongText)
        return QString::fromUtf8(input.ConsumeRandomLengthString(40));
    if (input.ConsumeBool())
        return input.ConsumeIntegral<qint64>();
    return input.ConsumeFloatingPoint<double>();
}

// The cell keeps the value.
void CheckValueText(const QVariant &value, FieldType type, const QString &text)
{
    const QString detail = value.toString() + QStringLiteral(" -> ") + text;
    if (value.isNull()) {
        if (!text.isEmpty())
            FuzzFailure("a null cell is not empty", detail);
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        bool isNumber = false;
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &isNumber);
        if (IsNumberType(type) && type != FieldType::Boolean && isNumber && std::isfinite(number)) {
            if (QLocale::c().toDouble(text) != number)
                FuzzFailure("a number given as text is written as another number", detail);
        } else if (text != Guarded(value.toString())) {
            FuzzFailure("a text is not written as it is", detail);
        }
        return;
    }
    if (type == FieldType::Date) {
        const QDateTime dateTime = value.toDateTime();
        const QDateTime read = text.size() == 10
                                   ? QDate::fromString(text, Qt::ISODate).startOfDay()
                                   : QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (read != dateTime)
            FuzzFailure("a date is written as another date", detail);
        return;
    }
    if (value.typeId() == QMetaType::Bool) {
        if (text != (value.toBool() ? QLatin1String("TRUE") : QLatin1String("FALSE")))
            FuzzFailure("a boolean is not TRUE or FALSE", detail);
        return;
    }
    if (value.typeId() == QMetaType::LongLong) {
        if (text != QString::number(value.toLongLong()))
            FuzzFailure("a whole number is written as another", detail);
        return;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return; // the database never holds one
    bool ok = false;
    if (text.contains(u'e') || text.contains(u'E') || QLocale::c().toDouble(text, &ok) != number || !ok)
        FuzzFailure("a number is not written as the same plain number", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int columns = input.ConsumeIntegralInRange(1, 6);
    QList<FieldType> types;
    for (int column = 0; column < columns; ++column)
        types << input.PickValueInArray(kTypes);

    Records written;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    while (input.remaining_bytes() > 0 && written.size() < 20) {
        QStringList record;
        for (int column = 0; column < columns; ++column) {
            const QVariant value = MakeValue(input, types[column]);
            record << CsvValueText(value, types[column]);
            CheckValueText(value, types[column], record.last());
        }
        writer.writeRecord(record);
        written << record;
    }
    if (!writer.ok())
        FuzzFailure("writing to memory failed");

    const std::optional<Records> read = ReadCsv(QString::fromUtf8(buffer.data()));
    if (!read)
        FuzzFailure("the written CSV breaks the format", QString::fromUtf8(buffer.data()));
    if (*read != written)
        FuzzFailure("the cells read back otherwise", QString::fromUtf8(buffer.data()));
    return 0;
}

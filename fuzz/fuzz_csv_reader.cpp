// Import reads whatever file the user picks. Every read ends; no row breaks the
// reader's limits or holds a NUL; a failed read says why; the cut of the file
// into chunks changes nothing; and rows read from any file, written back as
// CSV, read back the same.

#include "FuzzSupport.h"
#include "data/CsvWriter.h"
#include "importing/CsvReader.h"

#include <QBuffer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// Everything one read yields, error state included, so that two reads of the same bytes can be
// compared whole with the defaulted ==.
struct Read
{
    bool opened = false;
    QStringList header;
    QList<QStringList> rows;
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator;
    CsvError error = CsvError::None;
    QString errorText;

    bool operator==(const Read &) const = default;
};

// Reads from an in-memory buffer with the given options, taking header, encoding and separator
// after open(), then rows until readRecord() returns false.
Read ReadAll(const QByteArray &bytes, CsvReadOptions options)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, options);
    Read read;
    read.opened = reader.open();
    read.header = reader.header();
    read.encoding = reader.encoding();
    read.separator = reader.separator();
    QStringList row;
    while (reader.readRecord(row)) {
        // A read that yields more rows than the input has bytes is taken as one that does not end.
        if (read.rows.size() > bytes.size())
            FuzzFailure("more rows than bytes");
        read.rows << row;
    }
    read.error = reader.error();
    read.errorText = reader.errorText();
    return read;
}

void CheckRow(const QStringList &row)
{
    if (row.isEmpty() || row.size() > kCsvMaxFields)
        FuzzFailure("a row with no cells or too many", QString::number(row.size()));
    for (const QString &cell : row) {
        if (cell.size() > kCsvMaxCellLength)
            FuzzFailure("a cell over the limit");
        if (cell.contains(QChar(0)) || cell.contains(u'\r'))
            FuzzFailure("a cell holds a NUL or a CR", cell);
    }
}

// A row of one empty cell is written as an empty line, which the reader skips.
bool WrittenAsEmptyLine(const QStringList &row)
{
    return row.size() == 1 && row.front().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // FuzzedDataProvider takes integral values from the end of the data, so the first
    // remaining_bytes() bytes are exactly the part not used for the chunk size.
    const auto chunkSize = input.ConsumeIntegralInRange<qsizetype>(1, 17);
    const QByteArray bytes = FuzzBytes(data, input.remaining_bytes());

    const Read whole = ReadAll(bytes, {});
    // An open read without error must carry an empty message, and any failed read must carry a
    // message.
    if ((whole.opened && whole.error == CsvError::None) != whole.errorText.isEmpty())
        FuzzFailure("an error without its message, or a message without an error", whole.errorText);
    if (!whole.opened && !whole.rows.isEmpty())
        FuzzFailure("rows of a file that did not open");
    if (whole.opened)
        CheckRow(whole.header);
    for (const QStringList &row : whole.rows)
        CheckRow(row);

    // The options are encoding, separator and chunk size; leaving the first two unset keeps the
    // detection the whole read used, so only the chunking differs.
    if (!(ReadAll(bytes, {std::nullopt, std::nullopt, chunkSize}) == whole))
        FuzzFailure("another cut into chunks reads otherwise", QString::number(chunkSize));

    // The round trip is checked only on clean reads, and not when the header is one empty cell,
    // which would be written as an empty line and skipped.
    if (!whole.opened || whole.error != CsvError::None || WrittenAsEmptyLine(whole.header))
        return 0;
    QByteArray written;
    QList<QStringList> kept;
    written += CsvRecord(whole.header).toUtf8();
    for (const QStringList &row : whole.rows) {
        written += CsvRecord(row).toUtf8();
        if (!WrittenAsEmptyLine(row))
            kept << row;
    }
    // The written text is plain UTF-8 with commas, so the reread names both instead of detecting
    // them.
    Read again = ReadAll(written, {CsvEncoding::Utf8, QChar(u','), 4096});
    // When every row was dropped as an empty line, only the header is left, and the reader must
    // report HeaderOnly.
    if (kept.isEmpty()) {
        if (again.error != CsvError::HeaderOnly)
            FuzzFailure("a header alone, written back, is not read as a header alone", again.errorText);
        return 0;
    }
    if (!again.opened || again.error != CsvError::None)
        FuzzFailure("rows written back do not read", again.errorText);
    if (again.header != whole.header || again.rows != kept)
        FuzzFailure("rows written back read otherwise", QString::fromUtf8(written));
    return 0;
}

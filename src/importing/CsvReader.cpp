#include "importing/CsvReader.h"

#include <QIODevice>
#include <QLocale>

#include <array>
#include <cstring>

namespace {

constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The scan for valid UTF-8 stops on a line this long: its row breaks the
// record limit whatever the encoding (three bytes make at least one
// character), and a gigabyte without a line break is not read twice.
constexpr qint64 kScanLineLimit = 3 * kCsvMaxRecordLength + 4;

// The scan reads this much at a time whatever the reader's chunks, so that
// the encoding found never depends on them.
constexpr qsizetype kScanChunk = 65536;

// How much of the file the separator is guessed from.
constexpr qsizetype kSampleLength = 65536;
constexpr int kSampleLines = 20;

QString Number(qint64 value)
{
    // Grouped as "65,536", whatever the user's locale: the messages are English.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value);
}

int BomLength(const QByteArray &head, CsvEncoding *encoding)
{
    if (head.startsWith("\xEF\xBB\xBF")) {
        *encoding = CsvEncoding::Utf8WithBom;
        return 3;
    }
    if (head.startsWith("\xFF\xFE")) {
        *encoding = CsvEncoding::Utf16LE;
        return 2;
    }
    if (head.startsWith("\xFE\xFF")) {
        *encoding = CsvEncoding::Utf16BE;
        return 2;
    }
    return 0;
}

// True when the bytes are valid UTF-8 as far as they are read.
bool ScanUtf8(QIODevice &device, qsizetype chunkSize)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    if (device.isSequential()) {
        const QByteArray bytes = device.peek(chunkSize);
        const qsizetype nul = bytes.indexOf('\0');
        const QString text =
            decoder.decode(nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul));
        return !decoder.hasError();
    }
    const qint64 start = device.pos();
    qint64 lineLength = 0;
    bool valid = true;
    for (;;) {
        const QByteArray bytes = device.read(chunkSize);
        if (bytes.isEmpty())
            break;
        // Up to a NUL byte: from there on the file is binary, which the
        // reader says whatever the encoding.
        const qsizetype nul = bytes.indexOf('\0');
        const QString text =
            decoder.decode(nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul));
        if (decoder.hasError()) {
            valid = false;
            break;
        }
        if (nul >= 0)
            break;
        // Only the length of lines matters here, not their content.
        const char *data = bytes.constData();
        const char *end = data + bytes.size();
        for (const char *at = data; at < end && lineLength <= kScanLineLimit;) {
            const auto *lineBreak = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            lineLength += (lineBreak ? lineBreak : end) - at;
            if (lineBreak && lineLength <= kScanLineLimit)
                lineLength = 0;
            at = lineBreak ? lineBreak + 1 : end;
        }
        if (lineLength > kScanLineLimit)
            break;
    }
    device.seek(start);
    return valid;
}

} // namespace

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(kWindows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

CsvEncoding DetectCsvEncoding(QIODevice &device, int *bomLength)
{
    CsvEncoding encoding = CsvEncoding::Utf8;
    const int length = BomLength(device.peek(3), &encoding);
    if (bomLength)
        *bomLength = length;
    if (length > 0)
        return encoding;
    return ScanUtf8(device, kScanChunk) ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
}

CsvReader::CsvReader(QIODevice &device, CsvReadOptions options) : m_device(device), m_options(options)
{
    if (m_options.chunkSize < 1)
        m_options.chunkSize = 1;
    // A quote or a line break cannot separate cells: the separator is found.
    if (m_options.separator && QStringView(u"\"\r\n").contains(*m_options.separator))
        m_options.separator.reset();
}

bool CsvReader::fail(CsvError error, qint64 line, const QString &text)
{
    m_error = error;
    m_errorText = line > 0 ? QStringLiteral("Line %1: %2").arg(Number(line), text) : text;
    m_firstRow.reset();
    return false;
}

void CsvReader::startDecoding()
{
    switch (m_encoding) {
    case CsvEncoding::Utf8:
    case CsvEncoding::Utf8WithBom:
        m_decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInvalidToNull);
        break;
    case CsvEncoding::Utf16LE:
        m_decoder = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInvalidToNull);
        break;
    case CsvEncoding::Utf16BE:
        m_decoder = QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInvalidToNull);
        break;
    case CsvEncoding::Windows1252:
        break; // DecodeWindows1252: every byte is a character
    }
}

bool CsvReader::open()
{
    CsvEncoding marked = CsvEncoding::Utf8;
    const int bomLength = BomLength(m_device.peek(3), &marked);
    if (m_options.encoding)
        m_encoding = *m_options.encoding;
    else if (bomLength > 0)
        m_encoding = marked;
    else
        m_encoding = ScanUtf8(m_device, kScanChunk) ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
    const bool sameFamily =
        marked == m_encoding || (marked == CsvEncoding::Utf8WithBom && m_encoding == CsvEncoding::Utf8);
    if (bomLength > 0 && sameFamily)
        m_device.skip(bomLength);
    startDecoding();

    while (m_buffer.size() < kSampleLength && fill()) {
    }
    if (m_error != CsvError::None)
        return false;
    m_separator = m_options.separator ? *m_options.separator : findSeparator();

    qint64 line = 0;
    if (!readRawRecord(m_header, line))
        return m_error != CsvError::None ? false
                                         : fail(CsvError::Empty, 0, QStringLiteral("The file is empty."));
    m_recordLine = line;
    QStringList row;
    if (!readRawRecord(row, line)) {
        if (m_error != CsvError::None)
            return false;
        return fail(CsvError::HeaderOnly, 0, QStringLiteral("The file has a header line but no rows."));
    }
    m_firstRow = row;
    m_firstRowLine = line;
    return true;
}

bool CsvReader::readRecord(QStringList &fields)
{
    if (m_error != CsvError::None)
        return false;
    qint64 line = 0;
    if (m_firstRow) {
        fields = std::move(*m_firstRow);
        m_firstRow.reset();
        line = m_firstRowLine;
    } else if (!readRawRecord(fields, line)) {
        return false;
    }
    m_recordLine = line;
    ++m_rowNumber;
    return true;
}

// Appends the next chunk of the device, decoded, to the buffer (dropping what
// was parsed). False at the end of the device and on an error.
bool CsvReader::fill()
{
    if (m_deviceDone || m_error != CsvError::None)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    QByteArray bytes(m_options.chunkSize, Qt::Uninitialized);
    const qint64 read = m_device.read(bytes.data(), bytes.size());
    if (read < 0) {
        m_deviceDone = true;
        return fail(CsvError::ReadFailed, 0,
                    QStringLiteral("The file could not be read: ") + m_device.errorString());
    }
    if (read == 0) {
        m_deviceDone = true;
        if (m_highSurrogateLast)
            return fail(
                CsvError::BadEncoding, lineAt(m_buffer.size()),
                QStringLiteral("the file is marked as UTF-16 but holds bytes that are not UTF-16 text."));
        return false;
    }
    bytes.truncate(read);
    // A NUL byte ends what is decoded (it is never part of a character in
    // UTF-8 or Windows-1252), and the decoder gives a NUL for bytes that are
    // not of its encoding: the first fault of the file is the one reported,
    // wherever the chunks are cut.
    const bool utf16 = m_encoding == CsvEncoding::Utf16LE || m_encoding == CsvEncoding::Utf16BE;
    const qsizetype nulByte = utf16 ? -1 : bytes.indexOf('\0');
    const QByteArrayView text = nulByte < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nulByte);
    const qsizetype from = m_buffer.size();
    if (m_encoding == CsvEncoding::Windows1252)
        m_buffer += DecodeWindows1252(text);
    else
        m_buffer += m_decoder.decode(text);

    const QString binary =
        QStringLiteral("the file holds binary data (a NUL byte): it is not a CSV text file.");
    const qsizetype nul = m_buffer.indexOf(QChar(0), from);
    if (utf16) {
        // The decoder passes a surrogate without its pair on.
        qsizetype unpaired = -1;
        for (qsizetype i = from; i < m_buffer.size() && unpaired < 0; ++i) {
            const QChar c = m_buffer.at(i);
            if (m_highSurrogateLast != c.isLowSurrogate())
                unpaired = m_highSurrogateLast ? i - 1 : i;
            m_highSurrogateLast = c.isHighSurrogate();
        }
        if (nul >= 0 && (unpaired < 0 || nul < unpaired))
            return fail(CsvError::Binary, lineAt(nul), binary);
        if (unpaired >= 0)
            return fail(
                CsvError::BadEncoding, lineAt(qMax(unpaired, m_pos)),
                QStringLiteral("the file is marked as UTF-16 but holds bytes that are not UTF-16 text."));
        return true;
    }
    if (nul >= 0)
        return fail(CsvError::BadEncoding, lineAt(nul),
                    QStringLiteral("the file is read as UTF-8 but holds bytes that are not UTF-8 text."));
    if (nulByte >= 0)
        return fail(CsvError::Binary, lineAt(m_buffer.size()), binary);
    return true;
}

// The line of the character at an index of the buffer at or after m_pos, for
// a fault's message.
qint64 CsvReader::lineAt(qsizetype index) const
{
    qint64 line = m_line;
    qsizetype i = m_pos;
    if (m_skipLineFeed && i < index && m_buffer.at(i) == u'\n')
        ++i; // the rest of a CR LF already counted
    for (; i < index; ++i) {
        const QChar c = m_buffer.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 >= m_buffer.size() || m_buffer.at(i + 1) != u'\n')))
            ++line;
    }
    return line;
}

// Counts each candidate outside quotes in the first lines of the buffer; the
// one the header has and most of the next lines repeat exactly wins, then the
// one the header has most of.
QChar CsvReader::findSeparator()
{
    const QChar candidates[] = {u',', u';', u'\t'};
    QList<std::array<int, 3>> lines;
    std::array<int, 3> counts{};
    bool quoted = false;
    bool lineHasText = false;
    for (qsizetype i = m_pos; i < m_buffer.size() && lines.size() < kSampleLines; ++i) {
        const QChar c = m_buffer.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (lineHasText)
                lines << counts;
            counts = {};
            lineHasText = false;
            continue;
        } else if (!quoted) {
            for (int k = 0; k < 3; ++k)
                counts[k] += c == candidates[k] ? 1 : 0;
        }
        lineHasText = true;
    }
    if (lineHasText && m_deviceDone && lines.size() < kSampleLines)
        lines << counts;
    if (lines.isEmpty())
        return u',';

    int best = -1;
    int bestAgreeing = -1;
    for (int k = 0; k < 3; ++k) {
        const int inHeader = lines.front()[k];
        if (inHeader == 0)
            continue;
        int agreeing = 0;
        for (const auto &line : lines)
            agreeing += line[k] == inHeader ? 1 : 0;
        if (best < 0 || agreeing > bestAgreeing ||
            (agreeing == bestAgreeing && inHeader > lines.front()[best])) {
            best = k;
            bestAgreeing = agreeing;
        }
    }
    return best < 0 ? QChar(u',') : candidates[best];
}

// The next record with the line it begins on. False at the end of the text
// (no error) and on an error.
bool CsvReader::readRawRecord(QStringList &fields, qint64 &line)
{
    fields.clear();
    QString field;
    State state = State::FieldStart;
    qsizetype recordLength = 0;
    bool hasText = false; // anything but the line break itself
    qint64 quoteLine = 0;
    line = m_line;

    const auto cellTooLong = [&] {
        return fail(CsvError::CellTooLong, line,
                    QStringLiteral("a cell is longer than %1 characters%2.")
                        .arg(Number(kCsvMaxCellLength), state == State::Quoted
                                                            ? QStringLiteral(" (is a closing quote missing?)")
                                                            : QString()));
    };
    const auto endField = [&] {
        fields << field;
        field.clear();
    };

    for (;;) {
        if (m_pos >= m_buffer.size()) {
            if (fill())
                continue;
            if (m_error != CsvError::None)
                return false;
            if (state == State::Quoted)
                return fail(CsvError::UnclosedQuote, quoteLine,
                            QStringLiteral("a quoted cell has no closing quote before the end of the file."));
            if (!hasText)
                return false;
            endField();
            return true;
        }
        const QChar *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (data[m_pos] == u'\n') {
                ++m_pos;
                continue;
            }
        }

        if (state == State::Unquoted || state == State::Quoted) {
            // A run of ordinary characters at once.
            qsizetype end = m_pos;
            if (state == State::Unquoted) {
                while (end < size && data[end] != m_separator && data[end] != u'\r' && data[end] != u'\n')
                    ++end;
            } else {
                while (end < size && data[end] != u'"' && data[end] != u'\r' && data[end] != u'\n')
                    ++end;
            }
            if (end > m_pos) {
                const qsizetype run = end - m_pos;
                if (field.size() + run > kCsvMaxCellLength)
                    return cellTooLong();
                recordLength += run;
                if (recordLength > kCsvMaxRecordLength)
                    return fail(CsvError::RecordTooLong, line,
                                QStringLiteral("a row is longer than %1 characters.")
                                    .arg(Number(kCsvMaxRecordLength)));
                field.append(data + m_pos, run);
                m_pos = end;
                continue;
            }
        }

        const QChar c = data[m_pos++];
        const bool lineBreak = c == u'\r' || c == u'\n';
        if (lineBreak) {
            ++m_line;
            m_skipLineFeed = c == u'\r';
        }
        switch (state) {
        case State::Quoted:
            if (c == u'"') {
                state = State::QuoteInQuoted;
                continue;
            }
            // A line break inside the cell.
            if (field.size() + 1 > kCsvMaxCellLength)
                return cellTooLong();
            field += u'\n';
            break;
        case State::QuoteInQuoted:
            if (c == u'"') {
                if (field.size() + 1 > kCsvMaxCellLength)
                    return cellTooLong();
                field += u'"';
                state = State::Quoted;
                break;
            }
            [[fallthrough]];
        case State::FieldStart:
        case State::Unquoted:
            if (lineBreak) {
                if (!hasText) {
                    // An empty line: the record begins on the next one.
                    line = m_line;
                    state = State::FieldStart;
                    continue;
                }
                endField();
                return true;
            }
            hasText = true;
            if (c == m_separator) {
                if (fields.size() + 1 >= kCsvMaxFields)
                    return fail(CsvError::TooManyFields, line,
                                QStringLiteral("a row has more than %1 cells.").arg(Number(kCsvMaxFields)));
                endField();
                state = State::FieldStart;
            } else if (c == u'"' && state == State::FieldStart) {
                state = State::Quoted;
                quoteLine = m_line;
            } else {
                if (field.size() + 1 > kCsvMaxCellLength)
                    return cellTooLong();
                field += c;
                state = State::Unquoted;
            }
            break;
        }
        hasText = true;
        if (++recordLength > kCsvMaxRecordLength)
            return fail(
                CsvError::RecordTooLong, line,
                QStringLiteral("a row is longer than %1 characters.").arg(Number(kCsvMaxRecordLength)));
    }
}

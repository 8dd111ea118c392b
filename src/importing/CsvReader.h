#pragma once

#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

class QIODevice;

// Reading a CSV file that a spreadsheet saved, one row at a time, for the
// import: the file is read in chunks and never held whole.

enum class CsvEncoding { Utf8, Utf8WithBom, Utf16LE, Utf16BE, Windows1252 };

// What the reader takes. A file beyond them fails with one error and no row
// of it is returned as good. A spreadsheet cell holds at most 32,767
// characters and a catalogue has a few dozen columns; the limits leave room
// for that and keep memory small when the file is no catalogue at all (a
// gigabyte without a line break fails after the first record's worth).
inline constexpr qsizetype kCsvMaxCellLength = 65536;     // characters in one cell
inline constexpr qsizetype kCsvMaxRecordLength = 1048576; // characters in one row, separators included
inline constexpr qsizetype kCsvMaxFields = 1000;          // cells in one row

enum class CsvError {
    None,
    ReadFailed,
    Empty,
    HeaderOnly,
    Binary,
    BadEncoding,
    UnclosedQuote,
    CellTooLong,
    RecordTooLong,
    TooManyFields,
};

struct CsvReadOptions
{
    std::optional<CsvEncoding> encoding; // found from the bytes when not given
    std::optional<QChar> separator; // found from the first lines when not given (or a quote or line break)
    qsizetype chunkSize = 65536;    // bytes read from the device at a time
};

// Reads an open device from its current position.
//  - Encoding: a byte-order mark decides (UTF-8, UTF-16 LE or BE) and is
//    skipped; without one the file is UTF-8 when its bytes are valid UTF-8,
//    otherwise Windows-1252. A seekable device is scanned once for that (and
//    put back); of a sequential one the first chunk decides.
//  - Separator: ",", ";" or tab, the one the header line has that the next
//    lines repeat as often; "," when none is found.
//  - Quoting as RFC 4180: a cell that begins with a quote ends at the next
//    single quote, and holds separators, line breaks and doubled quotes ("")
//    as one quote. A line break inside quotes is read as "\n". A quote inside
//    an unquoted cell, and text after a closing quote, are kept as they are.
//  - Rows end with CR LF, LF or CR. Empty lines are skipped. The first row is
//    the header. Rows keep the number of cells they have.
class CsvReader
{
public:
    explicit CsvReader(QIODevice &device, CsvReadOptions options = {});

    // Finds the encoding and the separator, reads the header and looks ahead
    // at the first row. False, with error() set, when the file cannot be
    // imported from the start: empty, a header only, binary, ...
    bool open();

    // The next row. False at the end of the file and on an error; then error()
    // tells which (None at the end). A row that breaks a limit, and every row
    // after it, is never returned.
    bool readRecord(QStringList &fields);

    const QStringList &header() const { return m_header; }
    CsvEncoding encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }

    // The line (1-based, as a text editor counts them) on which the last row
    // returned begins, and its number among the rows (1 is the first row
    // under the header).
    qint64 recordLine() const { return m_recordLine; }
    qint64 rowNumber() const { return m_rowNumber; }

    CsvError error() const { return m_error; }
    QString errorText() const { return m_errorText; }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    void startDecoding();
    bool fill();
    qint64 lineAt(qsizetype index) const;
    bool readRawRecord(QStringList &fields, qint64 &line);
    QChar findSeparator();
    bool fail(CsvError error, qint64 line, const QString &text);

    QIODevice &m_device;
    CsvReadOptions m_options;
    CsvEncoding m_encoding = CsvEncoding::Utf8;
    QChar m_separator = u',';
    QStringDecoder m_decoder;

    QString m_buffer; // decoded text not yet parsed, from m_pos on
    qsizetype m_pos = 0;
    bool m_deviceDone = false;
    bool m_skipLineFeed = false;      // the last character was a CR ending a line
    bool m_highSurrogateLast = false; // UTF-16 decoded so far ends in half a pair
    qint64 m_line = 1;                // the line of the character at m_pos

    QStringList m_header;
    std::optional<QStringList> m_firstRow;
    qint64 m_firstRowLine = 0;
    qint64 m_recordLine = 0;
    qint64 m_rowNumber = 0;

    CsvError m_error = CsvError::None;
    QString m_errorText;
};

// The encoding of the bytes from the device's position on, and the length of
// the byte-order mark found there (0 without one). The position is kept.
CsvEncoding DetectCsvEncoding(QIODevice &device, int *bomLength = nullptr);

// Windows-1252 as text: the bytes 0x80 to 0x9F as that code page has them
// (the five it leaves free kept as the control characters of those codes),
// every other byte as the Latin-1 character of its code.
QString DecodeWindows1252(QByteArrayView bytes);

/*
 * Tests CsvReader by feeding it bytes from an in-memory buffer or from PatternDevice, a device
 * that makes its bytes on demand. ReadAll drives one reader to the end and collects the header,
 * the rows, the line each row starts on, the detected encoding and separator, and the error that
 * follows the last row. The slots check encoding and separator detection, quoting and line
 * counting, the limits and faults with their messages, and that the read size never changes the
 * result. Options written as {std::nullopt, std::nullopt, n} set only the third member, the chunk
 * size used for reads. Each ReadAll builds a new reader, so no state passes from one case to the
 * next.
 */
#include "importing/CsvReader.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

namespace {

// Everything one read of a file yields, so a case can compare any part of it with the whole-file
// read.
struct ReadResult
{
    // What open() returned. open() can already fail on the first data row, as with an unclosed
    // quote there.
    bool opened = false;
    QStringList header;
    QList<QStringList> rows;
    // One entry per row: the line the row starts on, counting empty lines and line breaks inside
    // quotes.
    QList<qint64> lines;
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator;
    CsvError error = CsvError::None;
    QString errorText;
    // True when one more readRecord after the loop still returns false.
    bool endStays = false;
};

// Calls open() first and reads the header, encoding and separator from its result. It then takes
// rows until readRecord returns false. A row is kept only when readRecord returns true, so a row
// that breaks a limit never reaches result.rows. The error is read last, after the end or fault
// has been reached.
ReadResult ReadAll(QIODevice &device, CsvReadOptions options = {})
{
    ReadResult result;
    CsvReader reader(device, options);
    result.opened = reader.open();
    result.header = reader.header();
    result.encoding = reader.encoding();
    result.separator = reader.separator();
    QStringList row;
    while (reader.readRecord(row)) {
        result.rows << row;
        result.lines << reader.recordLine();
    }
    result.endStays = !reader.readRecord(row); // the end and an error stay
    result.error = reader.error();
    result.errorText = reader.errorText();
    return result;
}

// The buffer is opened read-only before ReadAll, so the reader gets a device it can read from at
// once.
ReadResult ReadBytes(const QByteArray &bytes, CsvReadOptions options = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadAll(buffer, options);
}

QByteArray Utf16(const QString &text, QStringEncoder::Encoding encoding)
{
    // WriteBom puts the byte-order mark in front, so these bytes carry the mark the reader detects
    // UTF-16 LE or BE by.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// Bytes made on demand, never held: `size` bytes of a repeated pattern, or
// endless when sequential.
class PatternDevice : public QIODevice
{
public:
    // With sequential set, size() reports 0 and readData never runs out, so the device acts as an
    // endless pipe. Without it, the device is a file of `size` bytes.
    PatternDevice(QByteArray pattern, qint64 size, bool sequential)
        : m_pattern(std::move(pattern)), m_size(size), m_sequential(sequential)
    {
        // Unbuffered for the file-like case, so QIODevice does not read ahead and each read
        // reaches readData at the position seek set.
        open(sequential ? QIODevice::ReadOnly : QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool seek(qint64 offset) override
    {
        // Keeps the pattern position in step with the reader's seeks. Rewinding to 0 restarts the
        // pattern from its first byte.
        m_offset = offset;
        return QIODevice::seek(offset);
    }
    bool isSequential() const override { return m_sequential; }
    // A pipe has no known length, so the reader cannot learn the size in advance and must stop on
    // its own limits.
    qint64 size() const override { return m_sequential ? 0 : m_size; }
    // Total bytes handed out, rereads after a seek included. The gigabyte test bounds this count.
    qint64 bytesGiven() const { return m_given; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // A file stops at m_size. For a 1 GiB file at offset 1 GiB - 3 and maxSize 8, count is 3;
        // at the end it is 0, which ends the reads.
        const qint64 count = m_sequential ? maxSize : qMin(maxSize, m_size - m_offset);
        for (qint64 i = 0; i < count; ++i)
            data[i] = m_pattern.at((m_offset + i) % m_pattern.size());
        m_offset += count;
        m_given += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pattern;
    qint64 m_size;
    bool m_sequential;
    qint64 m_offset = 0;
    qint64 m_given = 0;
};

} // namespace

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void windows1252AfterTheFirstChunks();
    void windows1252AsTheSystemConvertsIt();
    void separators_data();
    void separators();
    void quoting_data();
    void quoting();
    void chunkBoundariesChangeNothing();
    void badInput_data();
    void badInput();
    void rowsBeforeAFaultAreTheOnlyOnesReturned();
    void theFirstFaultIsReportedWhereverTheChunksEnd_data();
    void theFirstFaultIsReportedWhereverTheChunksEnd();
    void gigabyteWithoutLineBreakFailsFast_data();
    void gigabyteWithoutLineBreakFailsFast();
    void randomBytesNeverCrashOrHang();
};

void TestCsvReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CsvEncoding>("encoding");

    // Holds letters outside ASCII, so a wrong guess of the encoding would change the expected
    // cell.
    const QString text = QStringLiteral("Name,Price\r\nCafé crème €,2\r\n");
    // Plain UTF-8 without a mark is still detected as Utf8.
    QTest::newRow("utf-8") << text.toUtf8() << CsvEncoding::Utf8;
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << CsvEncoding::Utf8WithBom;
    QTest::newRow("utf-16 le") << Utf16(text, QStringEncoder::Utf16LE) << CsvEncoding::Utf16LE;
    QTest::newRow("utf-16 be") << Utf16(text, QStringEncoder::Utf16BE) << CsvEncoding::Utf16BE;
    // The same text in single bytes. The accented letters and the euro sign are not valid UTF-8
    // here, which leads the reader to Windows-1252.
    QTest::newRow("windows-1252") << QByteArray("Name,Price\r\nCaf\xE9 cr\xE8me \x80,2\r\n")
                                  << CsvEncoding::Windows1252;
}

void TestCsvReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CsvEncoding, encoding);
    const ReadResult result = ReadBytes(bytes);
    QVERIFY2(result.opened, qPrintable(result.errorText));
    QCOMPARE(result.encoding, encoding);
    QCOMPARE(result.header, QStringList({"Name", "Price"})); // no byte-order mark in the first name
    QCOMPARE(result.rows, QList<QStringList>({{QStringLiteral("Café crème €"), "2"}}));
}

// A long catalogue whose first accented letter comes late is still read as
// Windows-1252 as a whole, not as UTF-8 up to there.
void TestCsvReader::windows1252AfterTheFirstChunks()
{
    // Each plain row is at least 16 bytes, so the 20,000 rows come to more than 320,000 bytes
    // before the one accented byte.
    QByteArray bytes = "Name;Qty\r\n";
    for (int row = 0; row < 20000; ++row)
        bytes += "Plain item " + QByteArray::number(row) + ";1\r\n";
    bytes += "Entr\xE9"
             "e;2\r\n";
    // Places the accented byte beyond the first 262,144 bytes. If detection looked only at the
    // start, the late byte would be read as UTF-8 instead.
    QVERIFY(bytes.size() > 4 * 65536);
    const ReadResult result = ReadBytes(bytes);
    QCOMPARE(result.encoding, CsvEncoding::Windows1252);
    QCOMPARE(result.error, CsvError::None);
    // 20,000 plain rows plus the accented one. Counting all 20,001 shows that no row was lost to a
    // change of encoding partway through.
    QCOMPARE(result.rows.size(), 20001);
    QCOMPARE(result.rows.last(), QStringList({QStringLiteral("Entrée"), "2"}));
}

// The reader's own table against the system's converter, where Qt has one.
void TestCsvReader::windows1252AsTheSystemConvertsIt()
{
    // Asks Qt for a converter by name. Builds without one skip the test instead of failing it.
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        QSKIP("Qt has no Windows-1252 converter here");
    // All 256 byte values in order, so each single byte is checked against the system's converter.
    QByteArray every(256, Qt::Uninitialized);
    for (int code = 0; code < 256; ++code)
        every[code] = char(code);
    const QString expected = system.decode(every);
    QCOMPARE(DecodeWindows1252(every), expected);
}

void TestCsvReader::separators_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("firstRow");

    // The last column holds the first data row, not the header, so the check also covers splitting
    // with the detected separator.
    QTest::newRow("comma") << QByteArray("Name,Qty\nA,1\nB,2\n") << QString() << QChar(u',')
                           << QStringList{"A", "1"};
    // The commas inside prices are not counted as separators.
    QTest::newRow("semicolon with decimal commas")
        << QByteArray("Name;Price;Qty\nA;2,5;1\nB;1.234,50;2\n") << QString() << QChar(u';')
        << QStringList{"A", "2,5", "1"};
    QTest::newRow("tab with commas in names") << QByteArray("Name\tQty\nSmith, J.\t1\nB\t2\n") << QString()
                                              << QChar(u'\t') << QStringList{"Smith, J.", "1"};
    QTest::newRow("quoted separators do not count")
        << QByteArray("\"a;b;c\",Qty\n\"x;y\",1\n") << QString() << QChar(u',') << QStringList{"x;y", "1"};
    // The header has two semicolons and one comma, and each data line repeats that same count. The
    // expected result is ';'.
    QTest::newRow("the separator the lines repeat wins")
        << QByteArray("Name;Size,Colour;Qty\nA;1,2;3\nB;4,5;6\n") << QString() << QChar(u';')
        << QStringList{"A", "1,2", "3"};
    // A header with no separator at all falls back to ','.
    QTest::newRow("one column") << QByteArray("Name\nA\n") << QString() << QChar(u',') << QStringList{"A"};
    // A quote character given as the separator is set aside, and detection still finds ';'.
    QTest::newRow("a quote given is no separator")
        << QByteArray("Name;Qty\nA;1\n") << QStringLiteral("\"") << QChar(u';') << QStringList{"A", "1"};
    // A given separator is used even where detection would pick ';'. That is why "A;1" stays one
    // cell.
    QTest::newRow("given") << QByteArray("Name;Qty,x\nA;1,2\n") << QStringLiteral(",") << QChar(u',')
                           << QStringList{"A;1", "2"};
}

void TestCsvReader::separators()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, given);
    QFETCH(QChar, separator);
    QFETCH(QStringList, firstRow);
    CsvReadOptions options;
    // An empty string in the data means no separator is given. Only its first character is ever
    // passed.
    if (!given.isEmpty())
        options.separator = given.front();
    const ReadResult result = ReadBytes(bytes, options);
    QVERIFY2(result.opened, qPrintable(result.errorText));
    QCOMPARE(result.separator, separator);
    // value(0) yields an empty list when no row came back, so the comparison fails rather than
    // crashing.
    QCOMPARE(result.rows.value(0), firstRow);
}

void TestCsvReader::quoting_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<qint64>>("lines");

    // The doubled quote turns into one quote inside the cell. The cell written as four quotes is
    // an empty quoted cell holding one quote.
    QTest::newRow("doubled quotes and separators inside quotes")
        << QByteArray("N,D\r\n\"5\"\" screen, wide\",\"\"\"\"\r\n")
        << QList<QStringList>{{"5\" screen, wide", "\""}} << QList<qint64>{2};
    QTest::newRow("line breaks inside quotes, each kind, read as LF")
        << QByteArray("N,D\r\n\"a\r\nb\nc\rd\",x\r\nnext,y\r\n")
        << QList<QStringList>{{"a\nb\nc\nd", "x"}, {"next", "y"}} << QList<qint64>{2, 6};
    QTest::newRow("quote inside an unquoted cell stays")
        << QByteArray("N,D\n5\" nail,x\"y\"\n") << QList<QStringList>{{"5\" nail", "x\"y\""}}
        << QList<qint64>{2};
    // The text after the closing quote is appended to the cell, with no error.
    QTest::newRow("text after a closing quote stays")
        << QByteArray("N,D\n\"ab\"cd,e\n") << QList<QStringList>{{"abcd", "e"}} << QList<qint64>{2};
    QTest::newRow("empty cells, quoted and not, and a trailing one")
        << QByteArray("A,B,C\n,\"\",\n") << QList<QStringList>{{"", "", ""}} << QList<qint64>{2};
    QTest::newRow("empty lines skipped, lines still counted")
        << QByteArray("A,B\n\n1,2\r\n\r\n\n3,4\n\n") << QList<QStringList>{{"1", "2"}, {"3", "4"}}
        << QList<qint64>{3, 6};
    QTest::newRow("cr line endings") << QByteArray("A,B\r1,2\r3,4\r")
                                     << QList<QStringList>{{"1", "2"}, {"3", "4"}} << QList<qint64>{2, 3};
    QTest::newRow("last row without a line break")
        << QByteArray("A,B\n1,2") << QList<QStringList>{{"1", "2"}} << QList<qint64>{2};
    // Rows are not padded or cut to the header's width.
    QTest::newRow("rows keep their own number of cells")
        << QByteArray("A,B,C\n1\n1,2,3,4\n") << QList<QStringList>{{"1"}, {"1", "2", "3", "4"}}
        << QList<qint64>{2, 3};
    // Spaces around a cell are kept, and a quote after a leading space does not start a quoted
    // cell.
    QTest::newRow("spaces kept") << QByteArray("A,B\n 1 , \"x\" \n") << QList<QStringList>{{" 1 ", " \"x\" "}}
                                 << QList<qint64>{2};
}

void TestCsvReader::quoting()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<qint64>, lines);
    const ReadResult result = ReadBytes(bytes);
    QVERIFY2(result.opened, qPrintable(result.errorText));
    QCOMPARE(result.error, CsvError::None);
    QCOMPARE(result.rows, rows);
    QCOMPARE(result.lines, lines);
    // After the last row the end holds: another read still returns false, with no error.
    QVERIFY(result.endStays);
}

// Every cut of the text between two reads of the device gives the same rows:
// a CR LF, a doubled quote or a character of several bytes split in two.
void TestCsvReader::chunkBoundariesChangeNothing()
{
    // Contains a quoted cell with a separator, doubled quotes and a CR LF, an empty line, an empty
    // quoted cell, and a last line with no break. It also holds characters of two, three and four
    // UTF-8 bytes, one of them a surrogate pair in UTF-16.
    const QString text = QStringLiteral("Név;\"Ár\"\r\n\"a;\"\"b\"\"\r\nc\";1,5\r\n\r\nÉ€𝄞;\"\"\r\nlast;x");
    // The same text as UTF-8, UTF-8 with a mark, UTF-16 LE and BE, and a single-byte version for
    // Windows-1252.
    const QList<QByteArray> files = {
        text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(), Utf16(text, QStringEncoder::Utf16LE),
        Utf16(text, QStringEncoder::Utf16BE),
        QByteArray("N;\"A\"\r\n\"a;\"\"b\"\"\r\nc\";1,5\r\n\r\n\xC9\x80\xE9;\"\"\r\nlast;x")};
    for (const QByteArray &bytes : files) {
        const ReadResult whole = ReadBytes(bytes);
        QVERIFY2(whole.opened, qPrintable(whole.errorText));
        QCOMPARE(whole.rows.size(), 3);
        QCOMPARE(whole.rows.first().first(), QStringLiteral("a;\"b\"\nc"));
        // Reads of 1 to 9 bytes split every multi-byte character, CR LF and doubled quote
        // somewhere.
        for (qsizetype chunk = 1; chunk <= 9; ++chunk) {
            const ReadResult cut = ReadBytes(bytes, {std::nullopt, std::nullopt, chunk});
            QCOMPARE(cut.encoding, whole.encoding);
            QCOMPARE(cut.separator, whole.separator);
            QCOMPARE(cut.header, whole.header);
            QCOMPARE(cut.rows, whole.rows);
            QCOMPARE(cut.lines, whole.lines);
            QCOMPARE(cut.error, CsvError::None);
        }
    }
}

void TestCsvReader::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CsvError>("error");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QByteArray() << CsvError::Empty << QStringLiteral("The file is empty.");
    // Bytes that hold only a mark count as empty, the same as no bytes at all.
    QTest::newRow("byte-order mark only")
        << QByteArray("\xEF\xBB\xBF") << CsvError::Empty << QStringLiteral("The file is empty.");
    QTest::newRow("empty lines only")
        << QByteArray("\r\n\n\r\n") << CsvError::Empty << QStringLiteral("The file is empty.");
    // An empty line after the header is not a row, so the file is reported as header only.
    QTest::newRow("header only") << QByteArray("Name,Qty\r\n\r\n") << CsvError::HeaderOnly
                                 << QStringLiteral("The file has a header line but no rows.");
    QTest::newRow("header only, no line break") << QByteArray("Name,Qty") << CsvError::HeaderOnly
                                                << QStringLiteral("The file has a header line but no rows.");
    QTest::newRow("binary")
        << QByteArray("Name,Qty\nA,1\n\x89PNG\0\0\x01", 21) << CsvError::Binary
        << QStringLiteral("Line 3: the file holds binary data (a NUL byte): it is not a CSV text file.");
    // A NUL character encoded in UTF-16 counts as binary, just like a NUL byte.
    QTest::newRow("binary in utf-16")
        << Utf16(QStringLiteral("Name,Qty\nA,1\nB") + QChar(0), QStringEncoder::Utf16LE) << CsvError::Binary
        << QStringLiteral("Line 3: the file holds binary data (a NUL byte): it is not a CSV text file.");
    QTest::newRow("unclosed quote")
        << QByteArray("Name,Qty\nA,1\n\"B,2\nC,3\n") << CsvError::UnclosedQuote
        << QStringLiteral("Line 3: a quoted cell has no closing quote before the end of the file.");
    // After a UTF-8 mark, the reader does not fall back to Windows-1252 when a byte is not UTF-8.
    QTest::newRow("not utf-8 after a utf-8 mark")
        << QByteArray("\xEF\xBB\xBFName,Qty\nA,1\nB\xFF,2\n") << CsvError::BadEncoding
        << QStringLiteral("Line 3: the file is read as UTF-8 but holds bytes that are not UTF-8 text.");

    // One character over the cell limit. The messages state the limit as 65,536.
    const QByteArray longCell(kCsvMaxCellLength + 1, 'x');
    QTest::newRow("a cell over the limit")
        << "Name,Qty\nA,1\n" + longCell + ",2\n"
        << CsvError::CellTooLong << QStringLiteral("Line 3: a cell is longer than 65,536 characters.");
    // A quoted cell that runs over the limit gets a hint in its message that the closing quote may
    // be missing.
    QTest::newRow("a 1 MB cell, quoted") << "Name,Qty\n\"" + QByteArray(1 << 20, 'x') + "\",2\n"
                                         << CsvError::CellTooLong
                                         << QStringLiteral("Line 2: a cell is longer than 65,536 characters "
                                                           "(is a closing quote missing?).");
    QTest::newRow("a header cell over the limit")
        << longCell + "\nA\n"
        << CsvError::CellTooLong << QStringLiteral("Line 1: a cell is longer than 65,536 characters.");
    QByteArray longRow = QByteArray(60000, 'y');
    longRow = (longRow + ',').repeated(18);
    QTest::newRow("a row over the limit")
        << "Name\nA\n\n" + longRow + "\n"
        << CsvError::RecordTooLong << QStringLiteral("Line 4: a row is longer than 1,048,576 characters.");
    // 9,999 "x," pairs plus a final "x" make 10,000 cells.
    QTest::newRow("a row of 10,000 cells")
        << "Name,Qty\nA,1\n" + QByteArray("x,").repeated(9999) + "x\n"
        << CsvError::TooManyFields << QStringLiteral("Line 3: a row has more than 1,000 cells.");
    // 1,000 commas make 1,001 empty cells, one over the limit already in the header.
    QTest::newRow("a header of 1,001 cells")
        << QByteArray(",").repeated(1000) + "\nA\n"
        << CsvError::TooManyFields << QStringLiteral("Line 1: a row has more than 1,000 cells.");
}

void TestCsvReader::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CsvError, error);
    QFETCH(QString, message);
    const ReadResult result = ReadBytes(bytes);
    QCOMPARE(result.error, error);
    QCOMPARE(result.errorText, message);
    QVERIFY(result.endStays);
}

// The first rows of a file that breaks a limit further on come back, the row
// that breaks it and the good one after it do not, and the error is there.
void TestCsvReader::rowsBeforeAFaultAreTheOnlyOnesReturned()
{
    // The "x," repeats make kCsvMaxFields + 1 cells, because the trailing comma adds an empty one.
    // The good row "C,3" and the unclosed quote that follow are never reached or reported.
    const QByteArray bytes =
        "Name,Qty\nA,1\nB,2\n" + QByteArray("x,").repeated(kCsvMaxFields) + "\nC,3\n\"D,4\nE,5\n";
    // The chunk size of 7 makes the faulty row arrive across several reads.
    const ReadResult result = ReadBytes(bytes, {std::nullopt, std::nullopt, 7});
    QVERIFY(result.opened);
    QCOMPARE(result.rows, QList<QStringList>({{"A", "1"}, {"B", "2"}}));
    QCOMPARE(result.error, CsvError::TooManyFields);

    // The good text "C,3" lies inside the unclosed quoted cell, so it is not a row of its own.
    const ReadResult row = ReadBytes("Name,Qty\nA,1\n\"B,2\nC,3\n");
    QCOMPARE(row.rows, QList<QStringList>({{"A", "1"}}));
    QCOMPARE(row.error, CsvError::UnclosedQuote);

    // The fault is in the first data row, which open() itself reads, so open() fails and no row
    // comes back.
    const ReadResult firstRow = ReadBytes("Name,Qty\n\"A,1\n");
    QVERIFY(!firstRow.opened);
    QVERIFY(firstRow.rows.isEmpty());
    QCOMPARE(firstRow.error, CsvError::UnclosedQuote);
}

void TestCsvReader::theFirstFaultIsReportedWhereverTheChunksEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CsvError>("error");
    QTest::addColumn<QString>("message");

    QTest::newRow("not utf-8, then a NUL")
        << QByteArray("\xEF\xBB\xBFName,Qty\r\nN\xCEt,1\r\nx,0\0\0\r\n", 28) << CsvError::BadEncoding
        << QStringLiteral("Line 2: the file is read as UTF-8 but holds bytes that are not UTF-8 text.");
    QTest::newRow("a NUL, then not utf-8")
        << QByteArray("\xEF\xBB\xBFName,Qty\r\nNo,\0\r\n\xCE,1\r\n", 25) << CsvError::Binary
        << QStringLiteral("Line 2: the file holds binary data (a NUL byte): it is not a CSV text file.");
    // A NUL that follows an unfinished UTF-8 character is reported as binary, not as bad encoding.
    QTest::newRow("a NUL after a character cut short")
        << QByteArray("Name,Qty\nA\xC3\0\n", 14) << CsvError::Binary
        << QStringLiteral("Line 2: the file holds binary data (a NUL byte): it is not a CSV text file.");
    QTest::newRow("utf-16, half a pair, then a NUL")
        << Utf16(QStringLiteral("Name,Qty\nA") + QChar(0xD800) + QStringLiteral("x\nB") + QChar(0) + "\n",
                 QStringEncoder::Utf16LE)
        << CsvError::BadEncoding
        << QStringLiteral("Line 2: the file is marked as UTF-16 but holds bytes that are not UTF-16 text.");
    QTest::newRow("utf-16, half a pair at the end")
        << Utf16(QStringLiteral("Name,Qty\nA,1\nB") + QChar(0xD800), QStringEncoder::Utf16BE)
        << CsvError::BadEncoding
        << QStringLiteral("Line 3: the file is marked as UTF-16 but holds bytes that are not UTF-16 text.");
    QTest::newRow("utf-16, a pair cut by the chunks is good, the NUL after it is not")
        << Utf16(QStringLiteral("Name,Qty\n𝄞,1\n\nB") + QChar(0), QStringEncoder::Utf16LE) << CsvError::Binary
        << QStringLiteral("Line 4: the file holds binary data (a NUL byte): it is not a CSV text file.");
    QTest::newRow("after a CR LF")
        << QByteArray("Name,Qty\r\nA,1\r\nB\0", 17) << CsvError::Binary
        << QStringLiteral("Line 3: the file holds binary data (a NUL byte): it is not a CSV text file.");
}

// The fault named is the first in the file, on its own line, however the
// file's bytes come in.
void TestCsvReader::theFirstFaultIsReportedWhereverTheChunksEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CsvError, error);
    QFETCH(QString, message);
    // Goes through every chunk size up to the whole file, so every split point of every fault is
    // tried.
    for (qsizetype chunk = 1; chunk <= bytes.size(); ++chunk) {
        const ReadResult result = ReadBytes(bytes, {std::nullopt, std::nullopt, chunk});
        QCOMPARE(result.error, error);
        QCOMPARE(result.errorText, message);
    }
}

void TestCsvReader::gigabyteWithoutLineBreakFailsFast_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<CsvError>("error");

    // The pattern has no separator or line break, so the first cell grows until it passes the cell
    // limit.
    QTest::newRow("one cell, a file") << QByteArray("abcdefgh") << false << CsvError::CellTooLong;
    QTest::newRow("one cell, a pipe") << QByteArray("abcdefgh") << true << CsvError::CellTooLong;
    // Cells of 7 characters pass the cell-count limit long before the row-length limit.
    QTest::newRow("many cells") << QByteArray("abcdefg,") << false << CsvError::TooManyFields;
    // Cells just under the cell limit reach the row-length limit first.
    QTest::newRow("many long cells") << QByteArray(60000, 'a') + ',' << false << CsvError::RecordTooLong;
    // A quote that never closes still stops at the cell limit, not at the end of the gigabyte.
    QTest::newRow("one quoted cell") << QByteArray("\"abcdefg") << false << CsvError::CellTooLong;
    QTest::newRow("not utf-8") << QByteArray("abc\xE9") << false << CsvError::CellTooLong;
}

void TestCsvReader::gigabyteWithoutLineBreakFailsFast()
{
    QFETCH(QByteArray, pattern);
    QFETCH(bool, sequential);
    QFETCH(CsvError, error);
    // One gibibyte, or an endless stream when sequential. Reading it whole would take far longer
    // than the byte bound allows.
    PatternDevice device(pattern, qint64(1) << 30, sequential);
    const ReadResult result = ReadAll(device);
    // The faulty first row is read inside open(), so open() itself fails.
    QVERIFY(!result.opened);
    QCOMPARE(result.error, error);
    // Scanned up to the line limit at most, then read up to the failing row.
    QVERIFY2(device.bytesGiven() < 16 * kCsvMaxRecordLength,
             qPrintable(QString::number(device.bytesGiven())));
}

// Random bytes, with the characters that matter to the reader made common,
// read in random chunk sizes: every read ends, no returned row breaks a
// limit, and an error is the only way the reader stops early.
void TestCsvReader::randomBytesNeverCrashOrHang()
{
    // A fixed seed makes each run produce the same inputs, so a failure can be repeated.
    QRandomGenerator random(20261213);
    // The quote is listed twice, so it comes up twice as often as any other listed byte.
    const char common[] = {',',    ';',    '\t',   '"',    '"',    '\r',   '\n',   'a',
                           '\xC3', '\xA9', '\xEF', '\xBB', '\xBF', '\xFF', '\xFE', '\0'};
    for (int round = 0; round < 3000; ++round) {
        const int length = random.bounded(600);
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = random.bounded(3) == 0 ? char(random.bounded(256))
                                          : common[random.bounded(int(sizeof common))];
        // Every third input has its NULs replaced, so those inputs are not stopped early as binary
        // data.
        if (round % 3 == 0)
            bytes.replace('\0', 'z');
        // bounded(1, 40) gives chunk sizes from 1 to 39.
        const ReadResult result = ReadBytes(bytes, {std::nullopt, std::nullopt, random.bounded(1, 40)});
        // Each row takes at least one byte, so the input length bounds the row count.
        QVERIFY(result.rows.size() <= length);
        for (const QStringList &row : result.rows) {
            QVERIFY(!row.isEmpty() && row.size() <= kCsvMaxFields);
            for (const QString &cell : row)
                QVERIFY(!cell.contains(QChar(0)));
        }
        // A reader that opened and ended without error has no message. Every other outcome must
        // explain itself, and the bytes are printed in hex on failure.
        if (result.opened && result.error == CsvError::None)
            QVERIFY(result.errorText.isEmpty());
        else
            QVERIFY2(!result.errorText.isEmpty(), bytes.toHex().constData());
    }
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"

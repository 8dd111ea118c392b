/*
 * Qt Test cases for the CSV export path. CsvValueText turns one value of a given field type into
 * cell text, and CsvRecord and CsvWriter::writeRecord join cell texts into one quoted line ending
 * in CRLF. CsvFormat::spreadsheet switches to a semicolon separator and the locale's decimal mark,
 * SaveCsvFile writes a whole file through a callback, and WriteRecordSetCsv exports an open
 * RecordSet. Formula guarding happens in CsvValueText and quoting only at the record step, so a
 * guarded value is still quoted when it holds a separator, quote or line break. File cases work
 * inside the TestHome folder.
 */
#include "TestEnvironment.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CsvWriter.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <limits>

namespace {

// UTF-8 byte order mark that SaveCsvFile must put before the first record.
constexpr char Bom[] = "\xEF\xBB\xBF";

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file simply fails the
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate matters here: without it, a shorter write would leave the tail of the old content
    // behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestCsvWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueText_data();
    void valueText();
    void records_data();
    void records();
    void spreadsheetForm_data();
    void spreadsheetForm();
    void savesWithByteOrderMark();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
    void recordSetInItsOrder();
};

void TestCsvWriter::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("expected");

    const QDateTime noon(QDate(2026, 3, 9), QTime(12, 5, 7));
    // A null value of any type, and binary data such as a photo, becomes an empty cell.
    QTest::newRow("null text") << QVariant() << FieldType::Text << QString();
    QTest::newRow("null number") << QVariant(QMetaType(QMetaType::Double)) << FieldType::Double << QString();
    QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDateTime)) << FieldType::Date << QString();
    QTest::newRow("photo") << QVariant(QByteArray("\xFF\xD8\xFF")) << FieldType::LongBinary << QString();

    QTest::newRow("integer") << QVariant(42) << FieldType::Integer << "42";
    QTest::newRow("negative integer") << QVariant(-7) << FieldType::Integer << "-7";
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992, so the exact
    // digits show integers are not formatted through double.
    QTest::newRow("long") << QVariant(qlonglong(9007199254740993LL)) << FieldType::Integer
                          << "9007199254740993";
    // Doubles use the shortest text that reads back as the same value and never exponent notation:
    // 1.5e-7 prints as 0.00000015, -0.0 prints as 0, and an infinite value gives an empty cell.
    QTest::newRow("decimal point, shortest") << QVariant(0.1) << FieldType::Double << "0.1";
    QTest::newRow("negative price") << QVariant(-19.99) << FieldType::Currency << "-19.99";
    QTest::newRow("whole double") << QVariant(1000000.0) << FieldType::Double << "1000000";
    QTest::newRow("no exponent") << QVariant(1.5e-7) << FieldType::Single << "0.00000015";
    QTest::newRow("negative zero") << QVariant(-0.0) << FieldType::Double << "0";
    QTest::newRow("not finite") << QVariant(std::numeric_limits<double>::infinity()) << FieldType::Double
                                << QString();
    // Text in a number field that parses as a number is rewritten in number form, so the leading
    // blank and trailing zero of 12.50 are dropped; nan and inf are not taken as numbers and pass
    // through unchanged.
    QTest::newRow("number as text") << QVariant(QStringLiteral(" 12.50")) << FieldType::Double << "12.5";
    QTest::newRow("nan as text stays text") << QVariant(QStringLiteral("nan")) << FieldType::Double << "nan";
    QTest::newRow("infinity as text stays text")
        << QVariant(QStringLiteral("inf")) << FieldType::Currency << "inf";
    // Text that is not a number falls back to text rules: a leading minus, as in -Infinity, or a
    // leading equals sign gets an apostrophe prefix, while 1,5 stays as typed because the comma is
    // not read as a decimal mark.
    QTest::newRow("negative infinity as text guarded")
        << QVariant(QStringLiteral("-Infinity")) << FieldType::Single << "'-Infinity";
    QTest::newRow("comma decimal stays text")
        << QVariant(QStringLiteral("1,5")) << FieldType::Double << "1,5";
    QTest::newRow("formula in number field")
        << QVariant(QStringLiteral("=1+1")) << FieldType::Currency << "'=1+1";
    // Booleans become TRUE and FALSE in capitals.
    QTest::newRow("true") << QVariant(true) << FieldType::Boolean << "TRUE";
    QTest::newRow("false") << QVariant(false) << FieldType::Boolean << "FALSE";

    // Date values print ISO style and omit the time when it is exactly midnight; a date value in a
    // Text field is formatted the same way.
    QTest::newRow("date at midnight")
        << QVariant(QDateTime(QDate(2026, 3, 9), QTime(0, 0))) << FieldType::Date << "2026-03-09";
    QTest::newRow("date with time") << QVariant(noon) << FieldType::Date << "2026-03-09 12:05:07";
    QTest::newRow("plain date") << QVariant(QDate(1999, 12, 31)) << FieldType::Date << "1999-12-31";
    // Text in a Date field is not parsed; it follows text rules, so its leading minus is guarded.
    QTest::newRow("date field with text") << QVariant(QStringLiteral("-soon")) << FieldType::Date << "'-soon";
    QTest::newRow("date in a text field") << QVariant(noon) << FieldType::Text << "2026-03-09 12:05:07";

    QTest::newRow("plain text") << QVariant(QStringLiteral("Bolt M6")) << FieldType::Text << "Bolt M6";
    QTest::newRow("unicode") << QVariant(QStringLiteral("Äpfel · 東京 · 🙂")) << FieldType::Text
                             << QStringLiteral("Äpfel · 東京 · 🙂");
    // A leading =, +, -, @, tab or carriage return gets an apostrophe so spreadsheets do not
    // evaluate the cell; a sign further inside, as in A-5=B, does not.
    QTest::newRow("equals") << QVariant(QStringLiteral("=HYPERLINK(\"x\")")) << FieldType::Text
                            << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << QVariant(QStringLiteral("+49 30 1234")) << FieldType::Text << "'+49 30 1234";
    QTest::newRow("minus in text") << QVariant(QStringLiteral("-5")) << FieldType::Text << "'-5";
    QTest::newRow("at") << QVariant(QStringLiteral("@SUM(A1)")) << FieldType::LongText << "'@SUM(A1)";
    QTest::newRow("tab") << QVariant(QStringLiteral("\t=1")) << FieldType::Text << "'\t=1";
    QTest::newRow("carriage return") << QVariant(QStringLiteral("\r=1")) << FieldType::Text << "'\r=1";
    QTest::newRow("sign inside") << QVariant(QStringLiteral("A-5=B")) << FieldType::Text << "A-5=B";
    // In a Text field even a real integer is guarded once it starts with a minus, unlike -7 in an
    // Integer field; text is never reparsed, so leading zeros stay.
    QTest::newRow("number in a text field") << QVariant(-3) << FieldType::Text << "'-3";
    QTest::newRow("leading zeros kept") << QVariant(QStringLiteral("01234")) << FieldType::Text << "01234";
}

void TestCsvWriter::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(FieldType, type);
    QFETCH(QString, expected);
    QCOMPARE(CsvValueText(value, type), expected);
}

void TestCsvWriter::records_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("expected");
    // An empty last field still adds its comma, so three fields give two commas.
    QTest::newRow("plain") << QStringList{"a", "b c", ""} << "a,b c,\r\n";
    QTest::newRow("comma") << QStringList{"Smith, John", "x"} << "\"Smith, John\",x\r\n";
    // A field holding a separator, quote or line break is wrapped in quotes with inner quotes
    // doubled, so a lone quote becomes four quote characters; line breaks stay as they are inside
    // the quotes.
    QTest::newRow("quotes doubled") << QStringList{"5\" nail", "\""} << "\"5\"\" nail\",\"\"\"\"\r\n";
    QTest::newRow("line breaks") << QStringList{"line 1\nline 2", "a\r\nb"}
                                 << "\"line 1\nline 2\",\"a\r\nb\"\r\n";
    // The apostrophe guard is added first, and the carriage return then still forces quoting.
    QTest::newRow("guarded carriage return")
        << QStringList{CsvValueText(QStringLiteral("\rx"), FieldType::Text)} << "\"'\rx\"\r\n";
    // A single empty field writes only the line end.
    QTest::newRow("one empty field") << QStringList{""} << "\r\n";
    // Apostrophes and surrounding blanks alone never cause quoting.
    QTest::newRow("apostrophe and blanks untouched") << QStringList{" O'Brien "} << " O'Brien \r\n";
}

void TestCsvWriter::records()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    QCOMPARE(CsvRecord(fields), expected);
}

void TestCsvWriter::spreadsheetForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("record");
    // Fields: a price, a number as text, a whole number, text with a point,
    // text with the separator, text with a comma.
    QTest::newRow("C") << "C" << "-19.99|12.5|42|1.5" << "-19.99;12.5;42;1.5;\"a;b\";c,d\r\n";
    QTest::newRow("German") << "de_DE" << "-19,99|12,5|42|1.5" << "-19,99;12,5;42;1.5;\"a;b\";c,d\r\n";
    QTest::newRow("French") << "fr_FR" << "-19,99|12,5|42|1.5" << "-19,99;12,5;42;1.5;\"a;b\";c,d\r\n";
}

// The spreadsheet form: ";" between fields, the locale's decimal mark in
// numbers and nowhere else.
void TestCsvWriter::spreadsheetForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, numbers);
    QFETCH(QString, record);
    const CsvFormat format = CsvFormat::spreadsheet(QLocale(locale));
    QCOMPARE(format.separator, QChar(u';'));
    // The bare numbers convert to QVariant; the number text 12.50 comes out as 12.5 or 12,5
    // depending on the locale.
    const QStringList texts{CsvValueText(-19.99, FieldType::Currency, format),
                            CsvValueText(QStringLiteral("12.50"), FieldType::Double, format),
                            CsvValueText(42, FieldType::Integer, format),
                            CsvValueText(QStringLiteral("1.5"), FieldType::Text, format)};
    QCOMPARE(texts.join(u'|'), numbers);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, format);
    writer.writeRecord(texts + QStringList{QStringLiteral("a;b"), QStringLiteral("c,d")});
    QCOMPARE(QString::fromUtf8(buffer.data()), record);
    // The machine form is the default and the same in every locale.
    QCOMPARE(CsvRecord({CsvValueText(2.5, FieldType::Double), QStringLiteral("c,d")}),
             QStringLiteral("2.5,\"c,d\"\r\n"));
}

void TestCsvWriter::savesWithByteOrderMark()
{
    const QString path = TestHome::path(QStringLiteral("out.csv"));
    // Old content longer than the new file checks that saving replaces the file rather than
    // overwriting its start.
    WriteAll(path, "old content that is longer than the new one");
    SaveCsvFile(path, [](CsvWriter &writer) {
        writer.writeRecord({QStringLiteral("Name"), QStringLiteral("Qty")});
        writer.writeRecord({QStringLiteral("Straße"), QStringLiteral("3")});
    });
    // The literal is split right after the last escape because a hex escape keeps taking hex
    // digits, so the following e would otherwise join it.
    QCOMPARE(ReadAll(path), QByteArray(Bom) + "Name,Qty\r\nStra\xC3\x9F"
                                              "e,3\r\n");
}

void TestCsvWriter::failedSaveLeavesNoFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("missing folder") << TestHome::path(QStringLiteral("no/such/folder/out.csv")) << false;
    // procfs takes no new files, not even from root.
    QTest::newRow("read-only folder") << QStringLiteral("/proc/stocklane-test.csv") << false;
    QTest::newRow("disk full") << TestHome::path(QStringLiteral("full.csv")) << true;
}

void TestCsvWriter::failedSaveLeavesNoFile()
{
    QFETCH(QString, path);
    QFETCH(bool, diskFull);
    const QByteArray old("old");
    // For the disk-full row an existing file is planted first; it must survive the failed save
    // unchanged.
    if (diskFull)
        WriteAll(path, old);
    // Listing taken before the save; comparing it afterwards shows no temporary or partial file
    // was left behind.
    const QStringList before = QDir(TestHome::folder()).entryList(QDir::Files);
    const auto writeMany = [](CsvWriter &writer) {
        // 1000 rows of 7 to 9 bytes each come to about 8.9 kB, far more than the 256 passed to
        // FileSizeLimit in the disk-full row.
        for (int row = 0; row < 1000; ++row)
            writer.writeRecord({QStringLiteral("row"), QString::number(row)});
    };
    QString message;
    {
        // The limit exists only inside these braces, so it is gone before the checks read any
        // file; the other rows pass RLIM_INFINITY.
        const FileSizeLimit limit(diskFull ? 256 : RLIM_INFINITY);
        // If the limit cannot be applied, the disk-full row is skipped rather than counted as
        // passed.
        if (diskFull && !limit.isActive())
            QSKIP("cannot limit the file size");
        try {
            SaveCsvFile(path, writeMany);
        } catch (const DataError &error) {
            message = error.description();
        }
    }
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save \"") + path + QStringLiteral("\": ")),
             qPrintable(message));
    // The prefix plus the closing quote, colon and blank add 16 characters to the path, so a size
    // above path + 17 needs at least two characters of reason.
    QVERIFY(message.size() > path.size() + 17); // a reason follows
    QCOMPARE(QDir(TestHome::folder()).entryList(QDir::Files), before);
    // A failed save keeps an old file byte for byte, and when there was none it leaves no file at
    // all.
    if (diskFull)
        QCOMPARE(ReadAll(path), old);
    else
        QVERIFY(!QFile::exists(path));
}

void TestCsvWriter::recordSetInItsOrder()
{
    const QString database = TestHome::copyTemplate(QStringLiteral("csv.mdb"));
    // Marked logged in so the query runs without the login step; the connection points at a fresh
    // copy of the template.
    CurrentUser.LoggedIn = true;
    SetConnectionString(
        BuildConnectionString(QStringLiteral("1"), database, QString(), QString(), QString()));
    // Rows with a comma, a formula-like name, embedded quotes and nulls, inserted in ascending
    // PKey order.
    QVERIFY(ExecuteStatement(QStringLiteral(
        "insert into Material (PKey, MaterialName, Cost, Warranty) values "
        "(1, 'Bolt, M6', 0.25, '2026-01-31 00:00:00'), (2, '=cmd', -4, null), (3, 'Nut \"6\"', null, "
        "'2026-02-01 08:30:00')")));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, MaterialName, Cost, Warranty from Material"));
    QVERIFY(records.isOpen());
    // Sorting after the query checks that export follows the record set's current order, not the
    // insertion order.
    records.sort(QStringLiteral("PKey desc"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    WriteRecordSetCsv(records, writer);
    QVERIFY(writer.ok());
    // The header comes from the field names; null Cost and Warranty give empty cells, the midnight
    // date loses its time, =cmd gets its apostrophe but no quotes, and only the names holding a
    // comma or quote are quoted.
    QCOMPARE(QString::fromUtf8(buffer.data()), QStringLiteral("PKey,MaterialName,Cost,Warranty\r\n"
                                                              "3,\"Nut \"\"6\"\"\",,2026-02-01 08:30:00\r\n"
                                                              "2,'=cmd,-4,\r\n"
                                                              "1,\"Bolt, M6\",0.25,2026-01-31\r\n"));
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"

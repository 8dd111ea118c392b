/*
 * Tests a completion list and the typing helper that uses it. A list is loaded from a CRLF text
 * file in the test home, matched by case-insensitive prefix, grows only by text that no entry
 * begins with, and is saved back with its other lines unchanged. The typing tests attach
 * CompletionTyping to a QLineEdit, send key clicks, and check the text and the selected tail. The
 * last group seeds a city file, lets CompanyCompletions load and learn one set of address values,
 * and then reads the files back. init deletes the company files before each test, so no test sees
 * what an earlier one learned.
 */
#include "TestHome.h"
#include "contacts/CompanyCompletions.h"
#include "contacts/CompletionList.h"
#include "contacts/CompletionTyping.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Truncate makes each call replace the whole file. If the open fails, QVERIFY records the failure
// and returns from this helper only, so the calling test goes on and ends up marked failed.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(TestHome::path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An unreadable or absent file yields the literal "<missing>", so tests can expect a file not to
// exist by comparing against that marker, as the afstate.dat and afterm.dat checks do.
QByteArray FileBytes(const QString &name)
{
    QFile file(TestHome::path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Only the company completion files are removed; list.dat is left because ListOf rewrites it on
// every use.
void RemoveFiles()
{
    for (const char *name :
         {"afcity.dat", "afstate.dat", "afzip.dat", "afcountry.dat", "afbank.dat", "afterm.dat"})
        QFile::remove(TestHome::path(QString::fromLatin1(name)));
}

// Every entry, the last one included, ends in CRLF. For example {"Salem","Springfield"} is written
// as "Salem\r\nSpringfield\r\n" and then loaded, so the entries keep the given order.
CompletionList ListOf(const QStringList &entries)
{
    WriteFile(QStringLiteral("list.dat"), entries.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    CompletionList list(QStringLiteral("list.dat"));
    list.load();
    return list;
}

} // namespace

class TestCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so each row starts without learned
    // files.
    void init() { RemoveFiles(); }

    void findPrefix_data();
    void findPrefix();
    void learnAppendsOnlyWhatNoEntryBegins_data();
    void learnAppendsOnlyWhatNoEntryBegins();
    void fileRoundTripKeepsOrderAndCrLf();
    void missingOrOddFiles();
    void largeFileLoadsAndCompletes();

    void typing_data();
    void typing();
    void copiedValueIsCompletedAsTyped();

    void closingLearnsByTheRules_data();
    void closingLearnsByTheRules();
};

// Expected is the index of the first entry that begins with the text, ignoring case, or -1. "S"
// gives Salem (0) before Springfield (1). "Springfields" is longer than Springfield, so no entry
// begins with it. "zü" reaches Zürich (2), so case folding also covers non-ASCII letters.
void TestCompletion::findPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("prefix") << "Spr" << 1;
    QTest::newRow("case ignored") << "sPRING" << 1;
    QTest::newRow("first of several") << "S" << 0;
    QTest::newRow("whole entry") << "Salem" << 0;
    QTest::newRow("longer than any entry") << "Springfields" << -1;
    QTest::newRow("no match") << "Boston" << -1;
    QTest::newRow("empty text completes to nothing") << "" << -1;
    QTest::newRow("accented") << "zü" << 2;
}

void TestCompletion::findPrefix()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const CompletionList list =
        ListOf({QStringLiteral("Salem"), QStringLiteral("Springfield"), QStringLiteral("Zürich")});
    // Indices follow the file order: Salem 0, Springfield 1, Zürich 2.
    QCOMPARE(list.findPrefix(text), expected);
}

// Line breaks are folded before the prefix check. CRLF counts as one blank, and "Spring\nfield"
// becomes "Spring field". Springfield does not begin with "Spring field", so that text is learned.
void TestCompletion::learnAppendsOnlyWhatNoEntryBegins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QStringList start{QStringLiteral("Springfield")};
    QTest::newRow("new value appended trimmed") << "  Boston " << (start + QStringList{"Boston"});
    QTest::newRow("beginning of an entry not learned") << "Spring" << start;
    QTest::newRow("same entry in other case not learned") << "SPRINGFIELD" << start;
    QTest::newRow("longer than the entry is learned")
        << "Springfield East" << (start + QStringList{"Springfield East"});
    QTest::newRow("blank not learned") << "   " << start;
    QTest::newRow("line break becomes a blank") << "New\nYork" << (start + QStringList{"New York"});
    QTest::newRow("CR LF becomes one blank") << " New\r\nYork\r\n" << (start + QStringList{"New York"});
    QTest::newRow("lone CR becomes a blank") << "Sankt\rGallen" << (start + QStringList{"Sankt Gallen"});
    QTest::newRow("prefix checked on the joined text")
        << "Spring\nfield" << (start + QStringList{"Spring field"});
}

void TestCompletion::learnAppendsOnlyWhatNoEntryBegins()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CompletionList list = ListOf({QStringLiteral("Springfield")});
    // A row whose expected list is longer than the single starting entry expects an append, so
    // learn must return true exactly then.
    QCOMPARE(list.learn(text), expected.size() > 1);
    QCOMPARE(list.entries(), expected);
}

// Learned entries follow the loaded ones in learning order and are written as UTF-8 with CRLF. The
// ö of "Malmö" becomes the two bytes C3 B6.
void TestCompletion::fileRoundTripKeepsOrderAndCrLf()
{
    WriteFile(QStringLiteral("afcity.dat"), "Zagreb\r\nAthens\r\n");
    CompletionList list(QStringLiteral("afcity.dat"));
    list.load();
    QVERIFY(list.learn(QStringLiteral("Malmö")));
    QVERIFY(list.learn(QStringLiteral("Los\nAngeles")));
    QVERIFY(list.save());
    QCOMPARE(FileBytes(QStringLiteral("afcity.dat")),
             QByteArray("Zagreb\r\nAthens\r\nMalm\xc3\xb6\r\nLos Angeles\r\n"));

    // A second list on the same file reads all four entries back, so what save writes is what load
    // reads.
    CompletionList again(QStringLiteral("afcity.dat"));
    again.load();
    QCOMPARE(again.entries(), (QStringList{"Zagreb", "Athens", "Malmö", "Los Angeles"}));
}

// A file that does not exist loads as an empty list without error, and any lookup then gives -1.
void TestCompletion::missingOrOddFiles()
{
    CompletionList missing(QStringLiteral("afbank.dat"));
    missing.load();
    QVERIFY(missing.entries().isEmpty());
    QCOMPARE(missing.findPrefix(QStringLiteral("A")), -1);

    // Lines ended by a bare line feed and a last line without an ending are
    // read too; a byte sequence that is not UTF-8 does not stop the others.
    WriteFile(QStringLiteral("afbank.dat"), "First Bank\nBad \xff\xfe Bank\r\nLast Bank");
    CompletionList odd(QStringLiteral("afbank.dat"));
    odd.load();
    QCOMPARE(odd.entries().size(), 3);
    QCOMPARE(odd.entries().first(), QStringLiteral("First Bank"));
    QCOMPARE(odd.entries().last(), QStringLiteral("Last Bank"));
    // "last" finds the third line, "Last Bank", at index 2 despite the case difference.
    QCOMPARE(odd.findPrefix(QStringLiteral("last")), 2);

    // Learning rewrites the file; the lines it did not change keep their bytes.
    QVERIFY(odd.learn(QStringLiteral("Nordbank")));
    QVERIFY(odd.save());
    // On saving, the bare LF after the first line becomes CRLF and the unterminated last line
    // gains CRLF.
    QCOMPARE(FileBytes(QStringLiteral("afbank.dat")),
             QByteArray("First Bank\r\nBad \xff\xfe Bank\r\nLast Bank\r\nNordbank\r\n"));
}

// The file holds "City 0\r\n" through "City 99999\r\n". The test checks the count, a lookup at the
// far end, and that saving only appends "Town\r\n" to the same bytes.
void TestCompletion::largeFileLoadsAndCompletes()
{
    QByteArray bytes;
    for (int line = 0; line < 100000; ++line)
        bytes += "City " + QByteArray::number(line) + "\r\n";
    WriteFile(QStringLiteral("afcity.dat"), bytes);
    CompletionList list(QStringLiteral("afcity.dat"));
    list.load();
    QCOMPARE(list.entries().size(), 100000);
    // Only entry 99999 begins with "City 99999", and the lower-case query also checks that case is
    // ignored on a large list.
    QCOMPARE(list.findPrefix(QStringLiteral("city 99999")), 99999);
    QVERIFY(list.learn(QStringLiteral("Town")));
    QVERIFY(list.save());
    QCOMPARE(FileBytes(QStringLiteral("afcity.dat")), bytes + "Town\r\n");
}

// Keys: letters are typed; "<" is Backspace, "#" is Delete.
void TestCompletion::typing_data()
{
    // For each row, text is the box content after all keys and selected is the suggested tail
    // still selected.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");

    QTest::newRow("Spr suggests Springfield") << "Spr"
                                              << "Springfield"
                                              << "ingfield";
    QTest::newRow("lower case takes the entry's case") << "spr"
                                                       << "Springfield"
                                                       << "ingfield";
    QTest::newRow("i keeps the suggestion") << "Spri"
                                            << "Springfield"
                                            << "ngfield";
    QTest::newRow("x replaces the tail") << "Sprx"
                                         << "Sprx"
                                         << "";
    QTest::newRow("no entry begins with it") << "Bo"
                                             << "Bo"
                                             << "";
    // After "Spr" the box shows Springfield with "ingfield" selected. Backspace removes the
    // selection and the typed "r", which leaves "Sp", and "Sp" is completed again with "ringfield"
    // selected.
    QTest::newRow("Backspace drops the tail and one typed letter") << "Spr<"
                                                                   << "Springfield"
                                                                   << "ringfield";
    // No entry begins with "A" or "Ax", so Backspace simply leaves "A" with nothing selected.
    QTest::newRow("Backspace down to no match") << "Ax<"
                                                << "A"
                                                << "";
    QTest::newRow("Backspace without selection acts as usual") << "Bo<"
                                                               << "B"
                                                               << "";
    QTest::newRow("Delete with a selected tail empties the box") << "Spr#"
                                                                 << ""
                                                                 << "";
    QTest::newRow("typing the whole entry") << "Springfield"
                                            << "Springfield"
                                            << "";
    // The list is Springfield then Salem, and Springfield does not begin with "Sa", so the first
    // entry that fits is Salem at index 1.
    QTest::newRow("second entry when the first does not fit") << "Sa"
                                                              << "Salem"
                                                              << "lem";
}

void TestCompletion::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    const CompletionList list = ListOf({QStringLiteral("Springfield"), QStringLiteral("Salem")});
    QLineEdit box;
    // The helper is made with new and never deleted here. The list, declared before the box, is
    // destroyed after it.
    new CompletionTyping(&box, &list);
    box.show();
    box.setFocus();
    for (const QChar key : keys) {
        if (key == QLatin1Char('<'))
            QTest::keyClick(&box, Qt::Key_Backspace);
        else if (key == QLatin1Char('#'))
            QTest::keyClick(&box, Qt::Key_Delete);
        else
            QTest::keyClicks(&box, QString(key));
    }
    QCOMPARE(box.text(), text);
    QCOMPARE(box.selectedText(), selected);
}

// Text set from code is completed like typing. "Spring" becomes Springfield with "field" selected,
// while "Dover" matches nothing and is kept as given. The box is never shown in this test.
void TestCompletion::copiedValueIsCompletedAsTyped()
{
    const CompletionList list = ListOf({QStringLiteral("Springfield")});
    QLineEdit box;
    auto *typing = new CompletionTyping(&box, &list);
    typing->setTextAsTyped(QStringLiteral("Spring"));
    QCOMPARE(box.text(), QStringLiteral("Springfield"));
    QCOMPARE(box.selectedText(), QStringLiteral("field"));
    typing->setTextAsTyped(QStringLiteral("Dover"));
    QCOMPARE(box.text(), QStringLiteral("Dover"));
}

// Each row gives billing and shipping cities and states, plus the expected contents of the city
// and state files. The city file always starts with Springfield.
void TestCompletion::closingLearnsByTheRules_data()
{
    QTest::addColumn<QString>("billingCity");
    QTest::addColumn<QString>("shippCity");
    QTest::addColumn<QString>("billingState");
    QTest::addColumn<QString>("shippState");
    QTest::addColumn<QByteArray>("cityFile");
    QTest::addColumn<QByteArray>("stateFile");

    QTest::newRow("billing city learned")
        << "Boston"
        << ""
        << ""
        << "" << QByteArray("Springfield\r\nBoston\r\n") << QByteArray("<missing>");
    QTest::newRow("beginning of a listed city not learned")
        << "Spring"
        << ""
        << ""
        << "" << QByteArray("Springfield\r\n") << QByteArray("<missing>");
    // The billing city Boston is learned first. " Boston ", trimmed, then begins an existing
    // entry, so it is not added a second time.
    QTest::newRow("shipping city equal to billing (trimmed) learned once")
        << "Boston"
        << " Boston "
        << ""
        << "" << QByteArray("Springfield\r\nBoston\r\n") << QByteArray("<missing>");
    QTest::newRow("different shipping city learned after billing")
        << "Boston"
        << "Dover"
        << ""
        << "" << QByteArray("Springfield\r\nBoston\r\nDover\r\n") << QByteArray("<missing>");
    // The state file does not exist beforehand and is created holding only the learned value.
    QTest::newRow("shipping state alone learned")
        << ""
        << ""
        << ""
        << "Ohio" << QByteArray("Springfield\r\n") << QByteArray("Ohio\r\n");
    QTest::newRow("same state on both sides learned once")
        << ""
        << ""
        << "Ohio"
        << "Ohio" << QByteArray("Springfield\r\n") << QByteArray("Ohio\r\n");
}

void TestCompletion::closingLearnsByTheRules()
{
    QFETCH(QString, billingCity);
    QFETCH(QString, shippCity);
    QFETCH(QString, billingState);
    QFETCH(QString, shippState);
    QFETCH(QByteArray, cityFile);
    QFETCH(QByteArray, stateFile);

    // Only the city file is seeded. A state file exists afterwards only if a state was learned,
    // which is why the other rows expect "<missing>".
    WriteFile(QStringLiteral("afcity.dat"), "Springfield\r\n");
    CompanyCompletions completions;
    completions.load();
    AddressValues values;
    values.billingCity = billingCity;
    values.shippCity = shippCity;
    values.billingState = billingState;
    values.shippState = shippState;
    values.bank = QStringLiteral("First Bank");
    // The files are read right after learn with no save call, so learn also writes them.
    completions.learn(values);
    QCOMPARE(FileBytes(QStringLiteral("afcity.dat")), cityFile);
    QCOMPARE(FileBytes(QStringLiteral("afstate.dat")), stateFile);
    QCOMPARE(FileBytes(QStringLiteral("afbank.dat")), QByteArray("First Bank\r\n"));
    // No payment term is set, so the terms file is never created.
    QCOMPARE(FileBytes(QStringLiteral("afterm.dat")), QByteArray("<missing>"));
}

QTEST_MAIN(TestCompletion)
#include "tst_completion.moc"

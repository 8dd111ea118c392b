// stocklane-cli labels: the PDF it writes holds the right codes on the right
// labels of the sheet named, from a file or a server, and its failures end
// with status 1 and one line on standard error.

#include "CliRun.h"
#include "../lists/ListTestFiles.h"
#include "LabelDecoding.h"
#include "ServerTestDatabase.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "labels/LabelQueries.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace LabelDecoding;

namespace {

// Runs the tool as on a machine without a screen.
CliRun RunWithoutScreen(const QStringList &arguments)
{
    // With QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY removed, the child cannot be pointed at a
    // platform plugin or an X11 or Wayland display. A successful run then shows the command works
    // headless. The QProcess argument is ignored.
    return RunCli(arguments, [](QProcessEnvironment &environment, QProcess &) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    });
}

void Execute(const QString &sql)
{
    // QVERIFY2 returns only from this helper, not from the test that calls it. A failed statement
    // is recorded with its SQL, but the caller carries on.
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

// What zbar reads at each label of the sheet, one per item in order from the
// first label; nothing as the empty text.
QStringList ReadSheet(const QString &pdf, const QString &folder, const LabelLayout &layout, int labels)
{
    // Every one of the labels gets one copy, starting from the sheet's first position because no
    // first position is passed. The result holds one decoded text per label, in placement order.
    const QList<QList<PlacedLabel>> placed = PlaceLabels(layout, QList<int>(labels, 1));
    QStringList decoded = DecodedLabels(pdf, folder, placed);
    // The anchored pattern empties only an entry that is exactly "<nothing read>", so expected
    // lists can use the empty string for a blank label.
    decoded.replaceInStrings(QRegularExpression("^<nothing read>$"), QString());
    return decoded;
}

} // namespace

class TestLabelsCli : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void labelsOfItems_data();
    void labelsOfItems();
    void failures_data();
    void failures();
    void fromAServer();

private:
    // Zinc nut (EAN-13), Bolt (none), Washer (EAN-8), Shelf tag (Code 128 of
    // 20 characters), Drill (UPC-A); keys in that order.
    void seedItems();
    QString m_database;
    // The PKey of each seeded item, in seeding order. The KEYS and BOLT placeholders pick keys
    // from here by index, where index 1 is Bolt.
    QList<qint32> m_keys;
    int m_logins = 0;
};

void TestLabelsCli::init()
{
    ListTestFiles::UseTemplateDatabase(m_logins);
    m_database = TestHome::path(QStringLiteral("stocklan.mdb"));
    // Seeding runs in init, so every test function starts from the template database with the same
    // five items and the stored layout.
    seedItems();
}

void TestLabelsCli::seedItems()
{
    m_keys.clear();
    // Bolt is stored with an empty string, not null, so the tool must treat an empty code as no
    // code.
    for (const auto &[name, code] :
         {std::pair{"Zinc nut", "4006381333931"}, std::pair{"Bolt", ""}, std::pair{"Washer", "96385074"},
          std::pair{"Shelf tag", "Shelf7-Bin12/Row3abc"}, std::pair{"Drill", "036000291452"}}) {
        // The names and codes are inserted without QuoteSql, which works only because none of
        // these fixed values holds an apostrophe.
        Execute(QStringLiteral("insert into Material (MaterialName,BarCode) values ('%1','%2')")
                    .arg(QString::fromLatin1(name), QString::fromLatin1(code)));
        RecordSet records;
        // The highest PKey right after the insert is taken as the new item's key. This relies on
        // each new row getting a larger key.
        OpenQuery(records, QStringLiteral("select max(PKey) from Material"));
        m_keys << ToLong(records.value(0));
    }
    LabelLayout twoByTwo;
    twoByTwo.name = QStringLiteral("Two by two");
    twoByTwo.pageMm = QSizeF(148, 105);
    twoByTwo.rows = 2;
    twoByTwo.columns = 2;
    twoByTwo.labelMm = QSizeF(70, 50);
    twoByTwo.leftMarginMm = 4;
    twoByTwo.topMarginMm = 2.5;
    // Across, the margin and two labels take 4 + 2 × 70 = 144 of 148 mm; down, 2.5 + 2 × 50 =
    // 102.5 of 105 mm. An empty result means the layout was stored.
    QCOMPARE(SaveStoredLayout(twoByTwo), QString());
    // The connections are closed here so the tool, running as a separate process, opens the
    // database file itself.
    CloseDatabaseConnections();
}

void TestLabelsCli::labelsOfItems_data()
{
    QTest::addColumn<QStringList>("options");
    // The layout's name as FindLayout knows it, used to place the labels for reading back whatever
    // case the option used.
    QTest::addColumn<QString>("layout"); // as the program names it
    QTest::addColumn<QStringList>("read");

    // Every item with a code, by name, on the default sheet.
    QTest::newRow("all items") << QStringList() << "A4 3 x 8"
                               << QStringList{"UPC-A:036000291452", "CODE-128:Shelf7-Bin12/Row3abc",
                                              "EAN-8:96385074", "EAN-13:4006381333931"};
    // The keys' order; the item without a code gets no label.
    QTest::newRow("items given") << QStringList{"--items", "KEYS 3,0,1", "--layout", "letter 3 X 10"}
                                 << "Letter 3 x 10"
                                 << QStringList{"CODE-128:Shelf7-Bin12/Row3abc", "EAN-13:4006381333931"};
    // "two BY two" must find the stored layout in any case. The price changes only the text under
    // the symbol, so the codes read match the "all items" row.
    QTest::newRow("stored layout, with price")
        << QStringList{"--layout", "two BY two", "--price"} << "Two by two"
        << QStringList{"UPC-A:036000291452", "CODE-128:Shelf7-Bin12/Row3abc", "EAN-8:96385074",
                       "EAN-13:4006381333931"};
    // KEYS 2 is the Washer, so the roll gets its one EAN-8 label.
    QTest::newRow("roll") << QStringList{"--layout", "Roll 62 x 29 mm", "--items", "KEYS 2"}
                          << "Roll 62 x 29 mm" << QStringList{"EAN-8:96385074"};
}

void TestLabelsCli::labelsOfItems()
{
    QFETCH(QStringList, options);
    QFETCH(QString, layout);
    QFETCH(QStringList, read);

    // "KEYS 3,0,1": the keys of the seeded items at those indexes.
    for (QString &option : options) {
        if (!option.startsWith("KEYS "))
            continue;
        QStringList keys;
        // For example, "KEYS 3,0,1" becomes the keys of Shelf tag, Zinc nut and Bolt joined by
        // commas. mid(5) skips the "KEYS " prefix, and other options pass through unchanged.
        for (const QString &index : option.mid(5).split(','))
            keys << QString::number(m_keys.at(index.toInt()));
        option = keys.join(',');
    }
    QTemporaryDir folder;
    const QString pdf = folder.filePath("labels.pdf");
    const CliRun run = RunWithoutScreen(QStringList{"labels", m_database, "--pdf", pdf} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Standard output must be exactly one line whose count is the number of expected symbols,
    // since each item gets one label.
    QCOMPARE(run.out, QString("%1 labels written to %2\n").arg(read.size()).arg(pdf));
    const std::optional<LabelLayout> sheet = FindLayout(layout);
    QVERIFY(sheet);
    QCOMPARE(ReadSheet(pdf, folder.path(), *sheet, int(read.size())), read);
}

void TestLabelsCli::failures_data()
{
    // FOLDER is also replaced inside arguments and in the expected error, so paths in the fresh
    // folder can be written out.
    QTest::addColumn<QStringList>("arguments"); // DB: the database, PDF: a file in a fresh folder
    QTest::addColumn<QString>("error");

    const QString usage = "usage: stocklane-cli";
    QTest::newRow("no --pdf") << QStringList{"labels", "DB"} << usage;
    QTest::newRow("--pdf without a file") << QStringList{"labels", "DB", "--pdf"} << usage;
    QTest::newRow("unknown option") << QStringList{"labels", "DB", "--pdf", "PDF", "--copies", "2"} << usage;
    QTest::newRow("key no number") << QStringList{"labels", "DB", "--pdf", "PDF", "--items", "1,x"} << usage;
    // Key 0 ends at the usage text like a key that is not a number, while 99999 is parsed and then
    // looked up.
    QTest::newRow("key 0") << QStringList{"labels", "DB", "--pdf", "PDF", "--items", "0"} << usage;
    QTest::newRow("no database file") << QStringList{"labels", "missing.mdb", "--pdf", "PDF"}
                                      << "stocklane-cli: no database file 'missing.mdb'\n";
    QTest::newRow("unknown layout")
        << QStringList{"labels", "DB", "--pdf", "PDF", "--layout", "A5 2 x 4"}
        << "stocklane-cli: no label layout named 'A5 2 x 4' (stored ones or \"A4 3 x 8\", \"A4 3 x 7\", "
           "\"Letter 3 x 10\", \"Roll 62 x 29 mm\")\n";
    QTest::newRow("key of no item") << QStringList{"labels", "DB", "--pdf", "PDF", "--items", "1,99999"}
                                    << "stocklane-cli: no item with the key 99999\n";
    QTest::newRow("no item with a code") << QStringList{"labels", "DB", "--pdf", "PDF", "--items", "BOLT"}
                                         << "stocklane-cli: none of the items has a bar code\n";
    // The "none" subfolder is never created, so writing fails, and the message must name the full
    // path.
    QTest::newRow("unwritable file") << QStringList{"labels", "DB", "--pdf", "FOLDER/none/labels.pdf"}
                                     << "stocklane-cli: The file FOLDER/none/labels.pdf cannot be written.\n";
}

void TestLabelsCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("labels.pdf");
    for (QString &argument : arguments) {
        if (argument == "DB")
            argument = m_database;
        else if (argument == "PDF")
            argument = pdf;
        else if (argument == "BOLT")
            argument = QString::number(m_keys.at(1));
        argument.replace("FOLDER", folder.path());
    }
    error.replace("FOLDER", folder.path());
    const CliRun run = RunWithoutScreen(arguments);
    QCOMPARE(run.exitCode, 1);
    // Usage failures are compared only by their start, because the usage text may run on after it.
    if (error.startsWith("usage:"))
        QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
    else
        QCOMPARE(run.err, error);
    QCOMPARE(run.out, QString());
    // The PDF lies in a fresh folder, so finding it would mean the failed run still wrote a file.
    QVERIFY(!QFile::exists(pdf));
}

// The same command on a server that the file was copied to, stored layouts
// included.
void TestLabelsCli::fromAServer()
{
    SKIP_WITHOUT_SERVER();
    ServerTestDatabase server(true);
    const QStringList options = {"--server", ServerTestDatabase::host(), "--database", server.name(),
                                 "--user",   ServerTestDatabase::user()};
    CliRun run = RunWithoutScreen(QStringList{"server-init"} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The import follows server-init with the same options. The stored "Two by two" layout can
    // reach the server only through this copied file.
    run = RunWithoutScreen(QStringList{"server-import", m_database} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    QTemporaryDir folder;
    const QString pdf = folder.filePath("server.pdf");
    // No database file is given; the server options name the database. The keys, Drill then Zinc
    // nut, must keep that order on the sheet.
    run = RunWithoutScreen(QStringList{"labels", "--pdf", pdf, "--layout", "Two by two", "--items",
                             QString::number(m_keys.at(4)) + "," + QString::number(m_keys.at(0))} +
                 options);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(ReadSheet(pdf, folder.path(), *FindLayout("Two by two"), 2),
             (QStringList{"UPC-A:036000291452", "EAN-13:4006381333931"}));
}

QTEST_MAIN(TestLabelsCli)
#include "tst_labelscli.moc"

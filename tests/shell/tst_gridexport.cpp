/*
 * Tests the CSV export of a table view: a grid filled from a record set, a plain item model, a
 * cancel and a failed write, and the two file forms across locales. Before each test, init fills a
 * fresh database copy with three materials. It then builds a grid whose shown columns, captions,
 * order and one edited row differ from the query, so the tests show that export follows what the
 * grid shows. Export is reached through InstallCsvExport (a button and the context menu), through
 * ExportViewToCsv (file prompt, then write) or through WriteViewCsv directly. ScriptedPrompts
 * answers the file dialogs and message boxes.
 */
#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CsvWriter.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "shell/GridExport.h"
#include "shell/GridModel.h"
#include "shell/RecordWidgets.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// "<missing>" makes an absent file fail the comparison instead of matching empty content.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The fields of one CSV line: separated by `separator`, a quoted field's
// doubled quotes made single.
QStringList CsvFields(const QString &line, QChar separator)
{
    // Starting with one empty field means a trailing separator leaves an empty last field. Quote
    // characters switch quoting and are dropped, and a separator inside quotes stays text. A
    // doubled quote inside quotes adds one quote and skips the second. For example, "Nut ""6"""
    // read with ';' gives Nut "6" as its field.
    QStringList fields(1);
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (quoted && i + 1 < line.size() && line.at(i + 1) == u'"')
                fields.last() += c, ++i;
            else
                quoted = !quoted;
        } else if (c == separator && !quoted) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Writes through CsvWriter into an in-memory buffer, with no file prompt, and decodes the bytes as
// UTF-8.
QString ViewCsv(const QTableView &view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    WriteViewCsv(view, writer);
    return QString::fromUtf8(buffer.data());
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void exportsWhatTheGridShows();
    void modelWithoutTypesGivesShownTexts();
    void cancelAndFailure();
    void bothFormsReadBack_data();
    void bothFormsReadBack();

private:
    // init replaces both members before each test, so the previous test's view and record set are
    // destroyed first.
    std::unique_ptr<RecordSet> m_records;
    std::unique_ptr<QTableView> m_view;
};

// A grid as the list windows show one: the key column 0 wide, a column moved,
// one hidden, a caption of its own, sorted by name, one row re-read after an
// edit.
void TestGridExport::init()
{
    // Each test works on its own copy of the template database, so the inserts below never reach
    // the template itself. Open connections are closed before the connection string changes.
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
    // The three rows cover the CSV cases: a comma in a name, a leading '=' with a negative cost, a
    // quote in a name, a null cost and a null warranty.
    QVERIFY(ExecuteStatement(
        QStringLiteral("insert into Material (PKey, MaterialName, Cost, Warranty, MUnit) values "
                       "(1, 'Bolt, M6', 0.25, '2026-01-31 00:00:00', 'pcs'), (2, '=cmd', -4, null, 'kg'), "
                       "(3, 'Nut \"6\"', null, '2026-02-01 08:30:00', 'pcs')")));

    m_records = std::make_unique<RecordSet>();
    OpenQuery(*m_records, QStringLiteral("select PKey, MaterialName, Cost, Warranty, MUnit from Material"));
    QVERIFY(m_records->isOpen());
    // Sorting by name gives the order '=cmd', 'Bolt, M6', 'Nut "6"', which is the row order of
    // every expected file.
    m_records->sort(QStringLiteral("MaterialName"));
    m_view = std::make_unique<QTableView>();
    FillGrid(*m_records, m_view.get(), false);
    QHeaderView *header = m_view->horizontalHeader();
    // The key column is zero wide and the unit column is hidden, so export must leave both out.
    // Moving Warranty to the second shown position and renaming MaterialName to "Item" give the
    // header order Warranty, Item, Cost.
    header->resizeSection(0, 0);
    header->setSectionHidden(4, true);
    header->moveSection(3, 1);
    m_view->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("Item"));

    // After the cost update only row 1, Bolt after sorting, is refilled. The grid shows "1234.50",
    // while the expected export holds 1234.5, so export writes the value rather than the shown
    // text.
    QVERIFY(ExecuteStatement(QStringLiteral("update Material set Cost=1234.5 where PKey=1")));
    RecordSet edited;
    OpenQuery(edited,
              QStringLiteral("select PKey, MaterialName, Cost, Warranty, MUnit from Material where PKey=1"));
    FillGridRow(edited, m_view.get(), 1, false);
    QCOMPARE(m_view->model()->index(1, 2).data().toString(), QStringLiteral("1234.50"));
}

// One click must prompt for a save, suggest a name ending in /Items.csv, confirm overwrites and
// add the csv suffix. In the expected file, '=cmd gets a leading apostrophe, a midnight warranty
// is written as a date only, a null cost is left empty, embedded quotes are doubled and lines end
// in CRLF.
void TestGridExport::exportsWhatTheGridShows()
{
    ScriptedPrompts prompts;
    QPushButton button;
    InstallCsvExport(
        m_view.get(), [] { return QStringLiteral("Items.csv"); }, &button);
    QCOMPARE(button.toolTip(), QStringLiteral("Export to CSV"));
    const QString path = TestHome::path(QStringLiteral("items.csv"));
    prompts.queueFileName(path);
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(prompts.fileRequests().size(), 1);
    const FileDialogRequest request = prompts.fileRequests().first().request;
    QVERIFY(prompts.fileRequests().first().save);
    QVERIFY(request.fileName.endsWith(QStringLiteral("/Items.csv")));
    QVERIFY(request.confirmOverwrite);
    QCOMPARE(request.defaultSuffix, QStringLiteral("csv"));
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Warranty,Item,Cost\r\n"
                                ",'=cmd,-4\r\n"
                                "2026-01-31,\"Bolt, M6\",1234.5\r\n"
                                "2026-02-01 08:30:00,\"Nut \"\"6\"\"\",\r\n";
    QCOMPARE(ReadAll(path), expected);
    QVERIFY(prompts.messages().isEmpty());

    // The context menu holds the same export.
    QCOMPARE(m_view->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The same export is reachable as an action named actExportCsv in the view's own actions,
    // which the context menu lists.
    auto *action = m_view->findChild<QAction *>(QStringLiteral("actExportCsv"));
    QVERIFY(action && m_view->actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("Export to CSV"));
    const QString second = TestHome::path(QStringLiteral("again.csv"));
    prompts.queueFileName(second);
    action->trigger();
    QCOMPARE(ReadAll(second), expected);
}

// A text beginning with '-' gets an apostrophe, unlike the typed cost -4 in the grid. The empty
// row 1 is left out, and a field with a newline is quoted.
void TestGridExport::modelWithoutTypesGivesShownTexts()
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Qty")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("-5")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("12")));
    model.setItem(2, 0, new QStandardItem(QStringLiteral("a\nb")));
    QTableView view;
    view.setModel(&model);
    // Row 1 has nothing in it; a hidden row is not shown.
    QCOMPARE(ViewCsv(view), QStringLiteral("Name,Qty\r\n'-5,12\r\n\"a\nb\",\r\n"));
    view.setRowHidden(0, true);
    QCOMPARE(ViewCsv(view), QStringLiteral("Name,Qty\r\n\"a\nb\",\r\n"));
}

void TestGridExport::cancelAndFailure()
{
    ScriptedPrompts prompts;
    // An empty file name means the dialog was cancelled: export returns false and shows no
    // message.
    prompts.queueFileName(QString());
    QVERIFY(!ExportViewToCsv(*m_view, QStringLiteral("Items.csv")));
    QVERIFY(prompts.messages().isEmpty());

    // procfs takes no new files, not even from root.
    const QString path = QStringLiteral("/proc/stocklane-export.csv");
    // The write into /proc must fail and show one critical message, which the queued Ok answers.
    // The last check proves every queued answer was used and nothing unscripted was asked.
    prompts.queueFileName(path);
    prompts.queueAnswer(PromptAnswer::Ok);
    QVERIFY(!ExportViewToCsv(*m_view, QStringLiteral("Items.csv")));
    QCOMPARE(prompts.messages().size(), 1);
    QVERIFY(prompts.messages().first().text.startsWith(QStringLiteral("Cannot save \"") + path));
    QCOMPARE(prompts.messages().first().icon, PromptIcon::Critical);
    QVERIFY(!QFile::exists(path));
    QVERIFY(prompts.unscripted().isEmpty() && prompts.allScriptsUsed());
}


// The filter chosen in the dialog selects the form, and an empty filter gives the machine form.
// The machine form uses commas and a decimal point in every locale. The spreadsheet form uses
// semicolons and the locale's decimal mark, so "Bolt, M6" no longer needs quotes.
void TestGridExport::bothFormsReadBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("expected");
    const QString machine = QStringLiteral("CSV files (*.csv)");
    const QString spreadsheet = QStringLiteral("CSV for spreadsheets (*.csv)");
    const QByteArray machineForm = "\xEF\xBB\xBF"
                                   "Warranty,Item,Cost\r\n"
                                   ",'=cmd,-4\r\n"
                                   "2026-01-31,\"Bolt, M6\",1234.5\r\n"
                                   "2026-02-01 08:30:00,\"Nut \"\"6\"\"\",\r\n";
    const QByteArray commaForm = "\xEF\xBB\xBF"
                                 "Warranty;Item;Cost\r\n"
                                 ";'=cmd;-4\r\n"
                                 "2026-01-31;Bolt, M6;1234,5\r\n"
                                 "2026-02-01 08:30:00;\"Nut \"\"6\"\"\";\r\n";
    QByteArray pointForm = commaForm;
    pointForm.replace("1234,5", "1234.5");
    QTest::newRow("C, machine") << "C" << machine << machineForm;
    QTest::newRow("C, spreadsheet") << "C" << spreadsheet << pointForm;
    QTest::newRow("German, machine by default") << "de_DE" << QString() << machineForm;
    QTest::newRow("German, spreadsheet") << "de_DE" << spreadsheet << commaForm;
    QTest::newRow("French, machine") << "fr_FR" << machine << machineForm;
    QTest::newRow("French, spreadsheet") << "fr_FR" << spreadsheet << commaForm;
}

// The machine form stays the same in every locale; the spreadsheet form
// takes the locale's decimal mark, and both read back as the same figures.
void TestGridExport::bothFormsReadBack()
{
    QFETCH(QString, locale);
    QFETCH(QString, filter);
    QFETCH(QByteArray, expected);
    ScriptedPrompts prompts;
    const QString path = TestHome::path(QStringLiteral("forms.csv"));
    // The second argument is the filter the dialog reports as chosen.
    prompts.queueFileName(path, filter);
    const QLocale before;
    // The default locale is changed only around the export and restored before any check, so a
    // failing check can't leave it changed for later tests.
    QLocale::setDefault(QLocale(locale));
    const bool saved = ExportViewToCsv(*m_view, QStringLiteral("Items.csv"));
    QLocale::setDefault(before);
    QVERIFY(saved);
    QCOMPARE(prompts.fileRequests().first().request.filter,
             QStringLiteral("CSV files (*.csv);;CSV for spreadsheets (*.csv);;All files (*)"));
    const QByteArray written = ReadAll(path);
    QCOMPARE(written, expected);

    // Read back as the form's reader would: its separator, its decimal mark.
    const bool spreadsheetForm = filter.startsWith(QStringLiteral("CSV for spreadsheets"));
    const QChar separator = spreadsheetForm ? u';' : u',';
    const QLocale reader = spreadsheetForm ? QLocale(locale) : QLocale::c();
    // The three leading bytes are dropped before the text is split into CRLF lines.
    const QStringList lines = QString::fromUtf8(written.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(CsvFields(lines.at(0), separator), (QStringList{"Warranty", "Item", "Cost"}));
    const QStringList bolt = CsvFields(lines.at(2), separator);
    QCOMPARE(bolt.at(1), QStringLiteral("Bolt, M6"));
    bool ok = false;
    // Read with its own separator and locale, each form gives back the same figures. For example,
    // "1234,5" read in de_DE gives 1234.5.
    QCOMPARE(reader.toDouble(bolt.at(2), &ok), 1234.5);
    QVERIFY(ok);
    QCOMPARE(reader.toDouble(CsvFields(lines.at(1), separator).at(2)), -4.0);
}

// QTEST_MAIN creates the application object the views and buttons need, then runs every slot in
// turn.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"

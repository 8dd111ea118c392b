// The import wizard driven as a user would: the file chosen through the
// prompts, the pages walked with their buttons, fields chosen in the lists;
// what it wrote is read back from the database.

#include "ScriptedPrompts.h"
#include "ServerTestDatabase.h"
#include "ImportFixture.h"
#include "TestHome.h"
#include "TestWidgets.h"

#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "importing/wizard/ImportWizard.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/HelpViewer.h"
#include "shell/MainForm1.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace ImportFixture;

namespace {

// Ordered by PKey, so rows appear in insertion order. Color is the last column, so an item without
// one ends in '|'.
QStringList Items()
{
    return Rows(QStringLiteral("select MaterialName, MaterialID, Cost, SalesPrice, Color from Material "
                               "order by PKey"));
}

// A grid's cells, a row each, joined by "|"; the header first.
QStringList GridRows(QWidget &window, const QString &name)
{
    const QAbstractItemModel *model = Control<QTableView>(window, name)->model();
    QStringList rows;
    QStringList header;
    for (int column = 0; column < model->columnCount(); ++column)
        header << model->headerData(column, Qt::Horizontal).toString();
    rows << header.join(QLatin1Char('|'));
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A hidden or disabled button fails the test. QVERIFY2 then returns from this helper only, and the
// test goes on already marked as failed.
void Click(QWidget &window, const QString &button)
{
    auto *control = Control<QAbstractButton>(window, button);
    QVERIFY2(control->isVisible() && control->isEnabled(), qPrintable(button));
    QTest::mouseClick(control, Qt::LeftButton);
}

// Each file column has its own field combo, named cboField followed by the column index.
QString FieldOf(QWidget &window, int column)
{
    return Control<QComboBox>(window, QStringLiteral("cboField%1").arg(column))->currentText();
}

} // namespace

class TestImportWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuOpensTheWizardOfEachKind();
    void helpKeyOpensTheImportSection();
    void semicolonFileWithDecimalCommas();
    void columnChosenByTheUser();
    void existingRecords_data();
    void existingRecords();
    void unreadableFileStaysOnItsPage_data();
    void unreadableFileStaysOnItsPage();
    void rowWithProblemRefusedThenSkipped();
    void cancelAtTheProgressWritesNothing();

private:
    // A shown wizard with the file chosen through Browse and read.
    std::unique_ptr<ImportWizard> openFile(const QString &path, ImportKind kind = ImportKind::Items);

    TestEngine m_engine;
    // Recreated in every init, so answers and file names queued by one test never reach the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QString m_backups;
};

// Each test gets user 1 logged in, a fresh connection to stock.mdb and an empty backups folder.
void TestImportWizard::init()
{
    CurrentUser.LoggedIn = true;
    CurrentUser.UserKey = 1;
    m_engine.connect(false, QStringLiteral("stock.mdb"));
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The backup before the import goes where File > Backup last wrote one.
    m_backups = TestHome::path(QStringLiteral("backups"));
    QDir(m_backups).removeRecursively();
    QVERIFY(QDir().mkpath(m_backups));
    // Points the last-backup setting at a file in the backups folder; the summary test checks that
    // the backup lands there.
    QVERIFY(WriteSetting(SettingsFilePath(), QStringLiteral("ProjectMain"), QStringLiteral("DatabaseC"),
                         QDir(m_backups).filePath(QStringLiteral("last.zip"))));
}

void TestImportWizard::cleanup()
{
    // The prompts go before the database is disconnected.
    m_prompts.reset();
    m_engine.disconnect();
}

// Uses qFatal rather than QVERIFY because QVERIFY can only return from a function returning void.
// The final Next reads the file, and the caller checks which page that leads to.
std::unique_ptr<ImportWizard> TestImportWizard::openFile(const QString &path, ImportKind kind)
{
    auto wizard = std::make_unique<ImportWizard>(kind);
    // A zero delay makes the progress dialog appear at once, which the cancel test relies on to
    // find and click it.
    wizard->pbProgressDelayMs = 0;
    wizard->show();
    // The file name is queued before Browse is clicked, because Browse asks the prompts for it.
    m_prompts->queueFileName(path);
    QTest::mouseClick(Control<QPushButton>(*wizard, QStringLiteral("cmdBrowse")), Qt::LeftButton);
    if (Control<QLineEdit>(*wizard, QStringLiteral("txtFile"))->text() != path)
        qFatal("Browse did not take the file");
    QTest::mouseClick(Control<QPushButton>(*wizard, QStringLiteral("cmdNext")), Qt::LeftButton);
    return wizard;
}

void TestImportWizard::menuOpensTheWizardOfEachKind()
{
    QStringList asked;
    MainFormServices services;
    // The stub records the kind each menu entry asks for and returns the text the main window
    // should show.
    services.importRecords = [&asked](const QString &kind) {
        asked << kind;
        return QStringLiteral("2 added");
    };
    MainForm1 window(services);
    for (const char *entry : {"mnuImportItems", "mnuImportCompanies"}) {
        auto *action = window.findChild<QAction *>(QString::fromLatin1(entry));
        QVERIFY2(action, entry);
        // Both entries must sit in the Import menu, not only exist somewhere in the window.
        QCOMPARE(action->parent(), window.findChild<QMenu *>(QStringLiteral("mnuImport")));
        action->trigger();
    }
    QCOMPARE(asked, (QStringList{QStringLiteral("Material"), QStringLiteral("Company")}));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 added"));
}

void TestImportWizard::helpKeyOpensTheImportSection()
{
    ImportWizard wizard(ImportKind::Companies);
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    // F1 pressed on a field of the wizard, not on the wizard itself.
    QTest::keyClick(Control<QLineEdit>(wizard, QStringLiteral("txtFile")), Qt::Key_F1);
    HelpViewer *help = HelpViewer::existing();
    QVERIFY(help);
    const QUrl shown = help->browser()->source();
    QCOMPARE(shown.fileName(), QStringLiteral("files.html"));
    QCOMPARE(shown.fragment(), QStringLiteral("import"));
    // Deleted so that no help window carries over into later tests.
    delete help;
}

// Found from the file: a semicolon separator, hence decimal commas, and every
// column's field from its header; imported as found.
void TestImportWizard::semicolonFileWithDecimalCommas()
{
    // The second row has a quoted name containing the separator and a price written with a
    // thousands dot and a decimal comma.
    const QString path = CsvFile("SKU;Name;Price;Cost;Qty;Location\r\n"
                                 "A-1;Bolt M6;1,25;0,80;10;Store:Shelf 1\r\n"
                                 "A-2;\"Nut; M6\";1.234,50;2;4;Store:Shelf 2\r\n");
    auto wizard = openFile(path);
    QCOMPARE(wizard->currentId(), int(ImportWizard::ReadPage));
    QCOMPARE(Control<QComboBox>(*wizard, QStringLiteral("cboSeparator"))->currentData().toChar(),
             QChar(u';'));
    QCOMPARE(Control<QComboBox>(*wizard, QStringLiteral("cboDecimal"))->currentData().toChar(), QChar(u','));
    QCOMPARE(Control<QComboBox>(*wizard, QStringLiteral("cboEncoding"))->currentData().toInt(),
             int(CsvEncoding::Utf8));
    // The sample shows raw text: quotes removed, but numbers not yet converted.
    QCOMPARE(GridRows(*wizard, QStringLiteral("grdSample")),
             (QStringList{"SKU|Name|Price|Cost|Qty|Location", "A-1|Bolt M6|1,25|0,80|10|Store:Shelf 1",
                          "A-2|Nut; M6|1.234,50|2|4|Store:Shelf 2"}));

    Click(*wizard, QStringLiteral("cmdNext"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::ColumnsPage));
    const QStringList fields{"Reference number", "Name", "Sales price", "Cost", "Opening quantity",
                             "Opening location"};
    for (int column = 0; column < fields.size(); ++column)
        QCOMPARE(FieldOf(*wizard, column), fields.at(column));
    // The header plus both data rows.
    const QStringList preview = GridRows(*wizard, QStringLiteral("grdPreview"));
    QCOMPARE(preview.size(), 3);
    QVERIFY2(preview.at(2).contains(QStringLiteral("Nut; M6")), qPrintable(preview.at(2)));

    Click(*wizard, QStringLiteral("cmdNext"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::ExistingPage));
    // Update is the default choice for records already present.
    QVERIFY(Control<QAbstractButton>(*wizard, QStringLiteral("optUpdate"))->isChecked());
    Click(*wizard, QStringLiteral("cmdNext"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::CheckPage));
    // Only the header, which means no problem rows.
    QCOMPARE(GridRows(*wizard, QStringLiteral("grdProblems")), QStringList{"Row|Column|Reason"});
    Click(*wizard, QStringLiteral("cmdImport"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::SummaryPage));

    // "1.234,50" became 1234.5 and "0,80" became 0.8; Color stays empty.
    QCOMPARE(Items(), (QStringList{"Bolt M6|A-1|0.8|1.25|", "Nut; M6|A-2|2|1234.5|"}));
    // The opening quantity and location give one movement per item, priced at the item's cost.
    QCOMPARE(Rows(QStringLiteral("select m.MaterialName, a.Quantity, a.Price from MaterialAction a "
                                 "join Material m on m.PKey = a.MaterialKey order by a.PKey")),
             (QStringList{"Bolt M6|10|0.8", "Nut; M6|4|2"}));
    QVERIFY(wizard->pbSummary);
    QCOMPARE(wizard->pbSummary->added, 2);
    QVERIFY(QFile::exists(wizard->pbSummary->backupFile));
    QCOMPARE(QFileInfo(wizard->pbSummary->backupFile).absolutePath(),
             QFileInfo(m_backups).absoluteFilePath());
    const QString summary = Control<QLabel>(*wizard, QStringLiteral("lblSummary"))->text();
    QVERIFY2(summary.contains(QStringLiteral("Records added: 2")) &&
                 summary.contains(QFileInfo(wizard->pbSummary->backupFile).fileName()),
             qPrintable(summary));
    Click(*wizard, QStringLiteral("cmdFinish"));
    QCOMPARE(wizard->result(), int(QDialog::Accepted));
    QVERIFY2(m_prompts->unscripted().isEmpty(), qPrintable(m_prompts->unscripted().join('\n')));
}

// A column the header does not name is given its field, and a field chosen
// for a second column leaves the first; the preview and the import follow.
void TestImportWizard::columnChosenByTheUser()
{
    // Only "Name" matches a field, so "Title" and "Farbe" start out left out.
    const QString path = CsvFile("Name,Title,Farbe\nBolt M6,Hex bolt M6,grey\n");
    auto wizard = openFile(path);
    Click(*wizard, QStringLiteral("cmdNext"));
    QCOMPARE(FieldOf(*wizard, 0), QStringLiteral("Name"));
    QCOMPARE(FieldOf(*wizard, 1), QStringLiteral("(left out)"));
    QCOMPARE(FieldOf(*wizard, 2), QStringLiteral("(left out)"));

    auto *colour = Control<QComboBox>(*wizard, QStringLiteral("cboField2"));
    colour->setCurrentIndex(colour->findText(QStringLiteral("Colour")));
    auto *title = Control<QComboBox>(*wizard, QStringLiteral("cboField1"));
    // Choosing Name for column 1 takes it away from column 0, since a field maps to one column
    // only.
    title->setCurrentIndex(title->findText(QStringLiteral("Name")));
    QCOMPARE(FieldOf(*wizard, 0), QStringLiteral("(left out)"));
    QCOMPARE(wizard->mapping()->columnOf(ImportField::ItemName), 1);
    // The preview shows only mapped columns, headed by field names, not by the file's headers.
    QCOMPARE(GridRows(*wizard, QStringLiteral("grdPreview")),
             (QStringList{"Name|Colour", "Hex bolt M6|grey"}));

    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdImport"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::SummaryPage));
    // No reference number was mapped, and Cost and SalesPrice default to 0.
    QCOMPARE(Items(), QStringList{"Hex bolt M6||0|0|grey"});
}

void TestImportWizard::existingRecords_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("items");
    // The file's Bolt has reference A-1 and cost 0.9, the existing one A-0 and 3. Update changes
    // the existing row, skip leaves it, and add keeps both.
    QTest::newRow("update") << "optUpdate" << QStringList{"Bolt|A-1|0.9|0|"};
    QTest::newRow("skip") << "optSkip" << QStringList{"Bolt|A-0|3|0|"};
    QTest::newRow("add") << "optAdd" << QStringList{"Bolt|A-0|3|0|", "Bolt|A-1|0.9|0|"};
}

// The choice on the page of records already there is the one the import makes.
void TestImportWizard::existingRecords()
{
    QFETCH(QString, option);
    QFETCH(QStringList, items);
    // An existing Bolt, added before the file is opened.
    QVERIFY(ExecuteStatement(QStringLiteral(
        "insert into Material (MaterialName, MaterialID, Cost, SalesPrice) values ('Bolt', 'A-0', 3, 0)")));
    auto wizard = openFile(CsvFile("Name,SKU,Cost\nBolt,A-1,0.9\n"));
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdNext"));
    // On its round indicator: a radio button takes a click on its indicator
    // and caption only, not on the rest of its width.
    auto *choice = Control<QAbstractButton>(*wizard, option);
    // The click lands half the button's height from its left and top edges.
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(choice->height() / 2, choice->height() / 2));
    QVERIFY(choice->isChecked());
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdImport"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::SummaryPage));
    QCOMPARE(Items(), items);
}

void TestImportWizard::unreadableFileStaysOnItsPage_data()
{
    // Each row is a file that the read step must refuse.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray("Name,Cost\n");
    // The explicit size of 16 keeps the embedded zero bytes, where the plain char* constructor
    // would stop at the first one.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // The quote opened before Bolt never closes, so the rest of the file falls inside one field.
    QTest::newRow("unclosed quote") << QByteArray("Name,Cost\n\"Bolt,1\nNut,2\n");
}

// A file that cannot be read is said so once, and the wizard waits for another.
void TestImportWizard::unreadableFileStaysOnItsPage()
{
    QFETCH(QByteArray, bytes);
    // Answers the one warning that the read failure raises.
    m_prompts->queueAnswer(PromptAnswer::Ok);
    auto wizard = openFile(CsvFile(bytes));
    QCOMPARE(wizard->currentId(), int(ImportWizard::FilePage));
    // Exactly one message, so the failure is not reported twice.
    QCOMPARE(m_prompts->messages().size(), 1);
    QVERIFY(!m_prompts->messages().first().text.isEmpty());
    QCOMPARE(m_prompts->messages().first().icon, PromptIcon::Warning);
}

// A problem row is listed with its row, column and reason and stops the
// import; saved as CSV; with its rows left out the others are imported.
void TestImportWizard::rowWithProblemRefusedThenSkipped()
{
    // Nut's cost "1x" is not a number; the other two rows are valid.
    const QString path = CsvFile("Name,Cost\nBolt,1.5\nNut,1x\nWasher,0.1\n");
    auto wizard = openFile(path);
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdNext"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::CheckPage));
    const QStringList problems = GridRows(*wizard, QStringLiteral("grdProblems"));
    QCOMPARE(problems.size(), 2);
    // Rows are numbered from the first data row, so Nut is row 2.
    QVERIFY2(problems.at(1).startsWith(QStringLiteral("2|Cost|")) &&
                 problems.at(1).contains(QStringLiteral("1x")),
             qPrintable(problems.at(1)));
    // Import stays disabled while problems are listed and skipping is off.
    QVERIFY(!Control<QAbstractButton>(*wizard, QStringLiteral("cmdImport"))->isEnabled());

    const QString saved = TestHome::path(QStringLiteral("problems.csv"));
    // Queued before the click, because the save asks the prompts for a file name.
    m_prompts->queueFileName(saved);
    Click(*wizard, QStringLiteral("cmdSaveProblems"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("Row,Column,Reason"));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("2,Cost,")) &&
                 lines.value(1).contains(QStringLiteral("1x")),
             qPrintable(lines.join('\n')));
    // Nothing was written while the problems blocked the import.
    QVERIFY(Items().isEmpty());

    // Skipping problem rows re-enables Import, with Nut left out.
    Control<QCheckBox>(*wizard, QStringLiteral("chkSkipProblems"))->click();
    Click(*wizard, QStringLiteral("cmdImport"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::SummaryPage));
    QCOMPARE(Items(), (QStringList{"Bolt||1.5|0|", "Washer||0.1|0|"}));
    QCOMPARE(wizard->pbSummary->skippedProblems, 1);
}

// Cancel in the progress of the writing: the database is as it was, and the
// wizard stays on its check to try again.
void TestImportWizard::cancelAtTheProgressWritesNothing()
{
    // A row present before the import must survive the cancel unchanged.
    QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (MaterialName, Cost) values ('Kept', 3)")));
    QByteArray csv = "Name,Bar code,Cost,Qty,Location\n";
    // Three thousand rows, each with a movement and a location, keep the writing going long enough
    // for the progress dialog to show and take the click. The bar codes 100001 to 103000 are
    // unique.
    for (int i = 1; i <= 3000; ++i)
        csv += QStringLiteral("Item %1,%2,1.5,2,Store:Shelf\n").arg(i).arg(100000 + i).toUtf8();
    auto wizard = openFile(CsvFile(csv));
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdNext"));
    Click(*wizard, QStringLiteral("cmdNext"));
    QCOMPARE(wizard->currentId(), int(ImportWizard::CheckPage));
    // Counts are taken before the import, so the comparison does not depend on what the database
    // already holds.
    const QStringList itemsBefore = Items();
    const QStringList movementsBefore = Rows(QStringLiteral("select count(*) from MaterialAction"));
    const QStringList locationsBefore = Rows(QStringLiteral("select count(*) from Location"));

    // Runs from the events the shown progress handles during the writing.
    bool clicked = false;
    // A zero-interval timer fires whenever events are processed, including those the progress
    // dialog handles while the import writes. The flag limits it to one click.
    QTimer clicker;
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // Any other modal window, or a missing one, is ignored until the import's progress dialog
        // is active.
        if (clicked || !progress || progress->objectName() != QLatin1String("frmImportProgress"))
            return;
        QTest::mouseClick(Control<QPushButton>(*progress, QStringLiteral("cmdCancel")), Qt::LeftButton);
        clicked = true;
    });
    clicker.start();
    // Answers the message that reports the cancel.
    m_prompts->queueAnswer(PromptAnswer::Ok);
    // Returns only after the import has ended, so the timer must stop after it and not before.
    Click(*wizard, QStringLiteral("cmdImport"));
    clicker.stop();

    QVERIFY(clicked);
    QCOMPARE(wizard->currentId(), int(ImportWizard::CheckPage));
    // A cancelled import leaves no summary.
    QVERIFY(!wizard->pbSummary);
    QCOMPARE(m_prompts->messages().size(), 1);
    QVERIFY2(m_prompts->messages().first().text.contains(QStringLiteral("cancelled")),
             qPrintable(m_prompts->messages().first().text));
    // Items, movements and locations all match their counts from before the import.
    QCOMPARE(Items(), itemsBefore);
    QCOMPARE(Rows(QStringLiteral("select count(*) from MaterialAction")), movementsBefore);
    QCOMPARE(Rows(QStringLiteral("select count(*) from Location")), locationsBefore);
}

QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"

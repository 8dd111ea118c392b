/*
 * Tests the helpers that show records in widgets, against a fresh copy of the template database.
 * The areas covered are grids filled from RecordSet queries, drop-down selection by item data,
 * yes/no questions, database error display, named colours, finding open windows, first-control
 * focus, and list controls backed by small files. init copies the database, points the connection
 * string at the copy, marks a user as logged in and installs ScriptedPrompts, so every prompt must
 * be queued by the test. Grid tests create and fill tables with SQL, query them into a RecordSet,
 * hand it to FillGrid or FillGridRow, and read cells back through the view's model.
 */
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "shell/GridModel.h"
#include "shell/RecordWidgets.h"
#include "shell/Twips.h"

#include "ScriptedPrompts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

void Execute(const QString &sql)
{
    // The statement itself is the failure message, so a bad SQL string shows up in the log.
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

QByteArray FileBytes(const QString &fileName)
{
    QFile file(TestHome::path(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(TestHome::path(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString CellText(const QTableView &grid, int row, int column)
{
    return grid.model()->index(row, column).data().toString();
}

QStringList ListTexts(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// Records which named controls receive the focus, in order.
class FocusLog : public QObject
{
public:
    QStringList names;

protected:
    // Only focus-in events of named widgets are logged, which leaves out unnamed inner editors.
    // Returning false lets every event reach its target as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && !watched->objectName().isEmpty())
            names << watched->objectName();
        return false;
    }
};

} // namespace

class TestRecordWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void gridCellByFieldType_data();
    void gridCellByFieldType();
    void gridNumbersInLocale_data();
    void gridNumbersInLocale();
    void gridReadsRecordSetOnDemand();
    void gridRowRefilledAfterEdit();
    void gridRefusesClosedRecordSet();

    void selectByItemData_data();
    void selectByItemData();

    void questions_data();
    void questions();
    void dbErrorsShown();

    void colourByName_data();
    void colourByName();

    void openWindows();
    void focusFirstControls();

    void listFileLoaded();
    void addToListFile_data();
    void addToListFile();
    void itemDataFile();

private:
    // Created in init and reset in cleanup, so each test row gets its own queue and the Qt prompts
    // return between rows.
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TestRecordWidgets::init()
{
    // Every test row gets its own copy of the template database, so tables created and rows
    // inserted do not reach the next row. Connections from the last row are closed before the new
    // string is set. A fresh logged-in user and a login function that does nothing keep the data
    // calls from asking for a login.
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
    DataHooks::setLoginFunction([] {});
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void TestRecordWidgets::cleanup()
{
    // A prompt that no test queued fails the row, and the message lists those calls one per line.
    if (m_prompts)
        QVERIFY2(m_prompts->unscripted().isEmpty(),
                 qPrintable(m_prompts->unscripted().join(QLatin1Char('\n'))));
    m_prompts.reset();
    DataHooks::setLoginFunction(nullptr);
}

// --- Grids ------------------------------------------------------------------------------

void TestRecordWidgets::gridCellByFieldType_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthTwips");

    // Date-only cells use the locale's short format, so the expected text is built the same way
    // instead of being fixed.
    const QString shortDate = QLocale().toString(QDate(2006, 3, 5), QLocale::ShortFormat);
    // Null numbers of every numeric type show as 0, while null currency, boolean, text and dates
    // show as empty.
    QTest::newRow("null small integer") << "SMALLINT"
                                        << "null" << false << "0" << 1200;
    QTest::newRow("null integer") << "INTEGER"
                                  << "null" << false << "0" << 1200;
    QTest::newRow("integer") << "INTEGER"
                             << "42" << false << "42" << 1200;
    QTest::newRow("null single") << "SINGLE"
                                 << "null" << false << "0" << 1200;
    QTest::newRow("single") << "SINGLE"
                            << "2.5" << false << "2.5" << 1200;
    QTest::newRow("null double") << "DOUBLE"
                                 << "null" << false << "0" << 1200;
    QTest::newRow("double") << "DOUBLE"
                            << "-12.75" << false << "-12.75" << 1200;
    // The database works out 0.1 + 0.2, and the grid shows 0.3: the noise past fifteen significant
    // digits is rounded off. 123456789.012345 keeps all fifteen digits, and a million shows
    // without an exponent.
    QTest::newRow("sum noise rounded away") << "DOUBLE"
                                            << "0.1 + 0.2" << false << "0.3" << 1200;
    QTest::newRow("whole million without exponent") << "DOUBLE"
                                                    << "1000000" << false << "1000000" << 1200;
    QTest::newRow("fifteen digits kept") << "DOUBLE"
                                         << "123456789.012345" << false << "123456789.012345" << 1200;
    // Currency always shows two decimals, 3.5 as 3.50 and 1.1 * 3 as 3.30, in a column of 1700
    // twips instead of 1200.
    QTest::newRow("currency sum noise rounded away") << "CURRENCY"
                                                     << "1.1 * 3" << false << "3.30" << 1700;
    QTest::newRow("null currency") << "CURRENCY"
                                   << "null" << false << "" << 1700;
    QTest::newRow("currency") << "CURRENCY"
                              << "3.5" << false << "3.50" << 1700;
    QTest::newRow("null boolean") << "BOOLEAN"
                                  << "null" << false << "" << 1700;
    QTest::newRow("boolean") << "BOOLEAN"
                             << "1" << false << "True" << 1700;
    QTest::newRow("null text") << "TEXT"
                               << "null" << false << "" << 1700;
    QTest::newRow("text") << "TEXT"
                          << "'Hammer'" << false << "Hammer" << 1700;
    // A date-like string in a TEXT column is shown as stored even with times asked for; only the
    // declared type makes a cell a date.
    QTest::newRow("text like a date") << "TEXT"
                                      << "'2006-03-05 14:30:00'" << true << "2006-03-05 14:30:00" << 1700;
    QTest::newRow("long text") << "LONGTEXT"
                               << "'Notes'" << false << "Notes" << 1700;
    // Binary data shows as an empty cell.
    QTest::newRow("binary") << "BLOB"
                            << "X'FFD8FF'" << false << "" << 1700;
    // Dates with times show as day, month name and year with a 24-hour clock to the minute.
    // Seconds are cut, not rounded: 09:05:59 shows as 09:05.
    QTest::newRow("date with time") << "DATETIME"
                                    << "'2006-03-05 14:30:00'" << true << "05-Mar-2006 14:30" << 1200;
    QTest::newRow("date without time") << "DATETIME"
                                       << "'2006-03-05 14:30:00'" << false << shortDate << 1200;
    QTest::newRow("morning date with time") << "DATETIME"
                                            << "'2006-11-25 09:05:59'" << true << "25-Nov-2006 09:05" << 1200;
    QTest::newRow("null date") << "DATETIME"
                               << "null" << true << "" << 1200;
    // A DATETIME value that does not read as a date shows as empty, like a null.
    QTest::newRow("date field not a date") << "DATETIME"
                                           << "'soon'" << true << "" << 1200;
}

void TestRecordWidgets::gridCellByFieldType()
{
    QFETCH(QString, declared);
    QFETCH(QString, literal);
    QFETCH(bool, withTime);
    QFETCH(QString, text);
    QFETCH(int, widthTwips);

    // The declared type of the column decides how the grid formats the cell, so each row creates
    // its own one-column table in its fresh database copy.
    Execute(QStringLiteral("create table GridCase (PKey INTEGER PRIMARY KEY, Shown %1)").arg(declared));
    // The literal goes into the SQL as written, so expressions such as 0.1 + 0.2 are worked out by
    // the database before the grid sees them.
    Execute(QStringLiteral("insert into GridCase (PKey, Shown) values (7, %1)").arg(literal));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey,Shown from GridCase"));
    QVERIFY(records.isOpen());

    QTableView grid;
    // withTime matters only for DATETIME columns, as the TEXT row with a date string shows.
    FillGrid(records, &grid, withTime);

    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->columnCount(), 2);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("PKey"));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Shown"));
    QCOMPARE(CellText(grid, 0, 0), QStringLiteral("7"));
    QCOMPARE(CellText(grid, 0, 1), text);
    // Widths are given in twips and converted with the grid's own resolution: 1200 for the integer
    // key, numbers and dates, and 1700 for currency, boolean and text.
    QCOMPARE(grid.horizontalHeader()->sectionSize(0), TwipsToPixelsX(1200, &grid));
    QCOMPARE(grid.horizontalHeader()->sectionSize(1), TwipsToPixelsX(widthTwips, &grid));
}

void TestRecordWidgets::gridNumbersInLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("onHand");
    QTest::addColumn<QString>("editedPrice");
    // German and French use a comma, and money keeps two decimals, so 12.5 shows as 12,50. OnHand
    // shows as 1234,25, with no thousands separator.
    QTest::newRow("C") << "C" << "12.50" << "1234.25" << "8.00";
    QTest::newRow("German") << "de_DE" << "12,50" << "1234,25" << "8,00";
    QTest::newRow("French") << "fr_FR" << "12,50" << "1234,25" << "8,00";
}

// Figures in the user's locale, money with two decimals, numbers to the
// right, also in a row re-read after an edit.
void TestRecordWidgets::gridNumbersInLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, price);
    QFETCH(QString, onHand);
    QFETCH(QString, editedPrice);
    Execute(QStringLiteral("insert into Material (PKey,MaterialName,SalesPrice,OnHand) values (5,'Saw',12.5,1234.25)"));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey,MaterialName,SalesPrice,OnHand from Material"));
    // The locale is changed after the query but before the fill, and restored before any check, so
    // a failure does not leave later rows in another locale.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    QTableView grid;
    FillGrid(records, &grid, false);
    const QString priceShown = CellText(grid, 0, 2);
    const QString onHandShown = CellText(grid, 0, 3);
    // The change is read into a second set and written into row 0 only; 8 must show as 8.00 in the
    // locale's form.
    Execute(QStringLiteral("update Material set SalesPrice=8 where PKey=5"));
    RecordSet edited;
    OpenQuery(edited, QStringLiteral("select PKey,MaterialName,SalesPrice,OnHand from Material"));
    FillGridRow(edited, &grid, 0, false);
    const QString editedShown = CellText(grid, 0, 2);
    QLocale::setDefault(before);

    QCOMPARE(priceShown, price);
    QCOMPARE(onHandShown, onHand);
    QCOMPARE(editedShown, editedPrice);
    // Only the horizontal alignment bits are compared. The name column must be left-aligned and
    // both number columns right-aligned.
    const auto alignment = [&grid](int column) {
        return Qt::Alignment(grid.model()->index(0, column).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(1), Qt::AlignLeft);
    QCOMPARE(alignment(2), Qt::AlignRight);
    QCOMPARE(alignment(3), Qt::AlignRight);
}

void TestRecordWidgets::gridReadsRecordSetOnDemand()
{
    for (const char *name : {"Saw", "Drill", "Anvil", "Bolt"})
        Execute(QStringLiteral("insert into Material (MaterialName,Cost) values ('%1',1)")
                    .arg(QLatin1String(name)));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey,MaterialName,Cost,Warranty from Material"));

    QTableView grid;
    FillGrid(records, &grid, false);
    // FillGrid puts a GridModel on the view. The model tester then checks the model's consistency
    // until the end of the test.
    auto *model = qobject_cast<GridModel *>(grid.model());
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 4);

    // The same model follows the set through a re-fill after a sort.
    records.sort(QStringLiteral("MaterialName asc"));
    // A view that already holds a GridModel keeps the same model through a new fill.
    FillGrid(records, &grid, false);
    QCOMPARE(grid.model(), model);
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << CellText(grid, row, 1);
    QCOMPARE(names, (QStringList{"Anvil", "Bolt", "Drill", "Saw"}));
    // keyAt gives the record key behind a row, which matches column 0 of the sorted set.
    QCOMPARE(model->keyAt(0), records.valueAt(0, 0));

    // Cells are read when shown, not copied at the fill.
    records.moveFirst();
    // After moveFirst, the current record is the first row, Anvil after the ascending sort.
    // Changing it in the set shows in the cell at once.
    records.setValue(QStringLiteral("MaterialName"), QStringLiteral("Anvil 2"));
    QCOMPARE(CellText(grid, 0, 1), QStringLiteral("Anvil 2"));

    // A header caption set by the list window stays until the next fill.
    QVERIFY(model->setHeaderData(1, Qt::Horizontal, QStringLiteral("Item Name")));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Item Name"));
    // A fill resets every caption to its field name.
    FillGrid(records, &grid, false);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("MaterialName"));

    // A sort in memory moves the rows only: the caption, the column widths
    // and the hidden column stay; a row's texts shown in place of its values
    // are dropped, since the row now holds another record.
    QVERIFY(model->setHeaderData(1, Qt::Horizontal, QStringLiteral("Item Name")));
    grid.setColumnWidth(2, 77);
    grid.setColumnHidden(0, true);
    // Gives row 0 texts to show in place of its values, for the second column, so the test can see
    // them dropped after the sort.
    model->setRowTexts(0, {QString(), QStringLiteral("shown instead")});
    records.sort(QStringLiteral("MaterialName desc"));
    // recordsReordered tells the model that the set's order changed, without a fill. The rows then
    // read Saw, Drill, Bolt, Anvil 2, where Anvil 2 is the earlier rename.
    model->recordsReordered();
    names.clear();
    for (int row = 0; row < model->rowCount(); ++row)
        names << CellText(grid, row, 1);
    QCOMPARE(names, (QStringList{"Saw", "Drill", "Bolt", "Anvil 2"}));
    // The key of row 0 follows the new order, matching the set's first record.
    QCOMPARE(model->keyAt(0), records.valueAt(0, 0));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Item Name"));
    QCOMPARE(grid.columnWidth(2), 77);
    QVERIFY(grid.isColumnHidden(0));

    // A set closed behind the grid's back shows nothing instead of failing.
    records.close();
    QCOMPARE(CellText(grid, 0, 1), QString());
}

void TestRecordWidgets::gridRowRefilledAfterEdit()
{
    for (const char *name : {"Saw", "Drill", "Anvil"})
        Execute(QStringLiteral("insert into Material (MaterialName,Cost,Warranty) values ('%1',1,null)")
                    .arg(QLatin1String(name)));
    const QString select = QStringLiteral("select PKey,MaterialName,Cost,Warranty from Material");
    RecordSet list;
    OpenQuery(list, select);
    QTableView grid;
    FillGrid(list, &grid, false);
    // The key is taken from the second row's shown text and reused in the update and in the
    // one-row query.
    const QString drillKey = CellText(grid, 1, 0);

    // Setting Cost to null and giving Warranty a date with a time lets the row check both a null
    // money cell and a date cell.
    Execute(
        QStringLiteral("update Material set MaterialName='Drill XL',Cost=null,Warranty='2007-01-02 08:00:00' "
                       "where PKey=") +
        drillKey);
    RecordSet single;
    OpenQuery(single, select + QStringLiteral(" where PKey=") + drillKey);
    // The single set's record is written into row 1, with times shown.
    FillGridRow(single, &grid, 1, true);

    QCOMPARE(CellText(grid, 1, 1), QStringLiteral("Drill XL"));
    // A null Cost in this Material grid shows as 0.00, while a null CURRENCY cell in
    // gridCellByFieldType shows as empty.
    QCOMPARE(CellText(grid, 1, 2), QStringLiteral("0.00"));
    QCOMPARE(CellText(grid, 1, 3), QStringLiteral("02-Jan-2007 08:00"));
    // Rows that were not refilled keep their values.
    QCOMPARE(CellText(grid, 0, 1), QStringLiteral("Saw"));
    QCOMPARE(CellText(grid, 2, 1), QStringLiteral("Anvil"));

    // A record that is gone leaves the row as it was.
    RecordSet none;
    OpenQuery(none, select + QStringLiteral(" where PKey=-1"));
    FillGridRow(none, &grid, 2, false);
    QCOMPARE(CellText(grid, 2, 1), QStringLiteral("Anvil"));
}

void TestRecordWidgets::gridRefusesClosedRecordSet()
{
    Execute(QStringLiteral("insert into Material (MaterialName) values ('Saw')"));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey,MaterialName from Material"));
    QTableView grid;
    FillGrid(records, &grid, false);

    RecordSet closed;
    // FillGrid throws DataError for a set that was never opened. The view keeps its old model and
    // rows.
    QVERIFY_THROWS_EXCEPTION(DataError, FillGrid(closed, &grid, false));
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(CellText(grid, 0, 1), QStringLiteral("Saw"));
}

// --- Drop-down lists ---------------------------------------------------------------------

void TestRecordWidgets::selectByItemData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("valueAfter");
    QTest::addColumn<qint32>("selectedData");

    // The list holds 5, 7, an item without data read as 0, 12, and 7 again. The first match wins,
    // so 7 selects index 1, not 4. The text "5" is matched as the number 5, and 12.0 as 12. A
    // value not in the list selects -1 and is left as passed. Letters and null are changed to 0 in
    // the passed variant and select the item without data.
    QTest::newRow("number") << QVariant(7) << 1 << QVariant(7) << 7;
    QTest::newRow("number as text") << QVariant(QStringLiteral("5")) << 0 << QVariant(QStringLiteral("5"))
                                    << 5;
    QTest::newRow("double") << QVariant(12.0) << 3 << QVariant(12.0) << 12;
    QTest::newRow("not carried") << QVariant(99) << -1 << QVariant(99) << 0;
    QTest::newRow("letters look for 0") << QVariant(QStringLiteral("abc")) << 2 << QVariant(0) << 0;
    QTest::newRow("null looks for 0") << QVariant() << 2 << QVariant(0) << 0;
}

void TestRecordWidgets::selectByItemData()
{
    QFETCH(QVariant, value);
    QFETCH(int, index);
    QFETCH(QVariant, valueAfter);
    QFETCH(qint32, selectedData);

    QComboBox list;
    list.addItem(QStringLiteral("Five"), 5);
    list.addItem(QStringLiteral("Seven"), 7);
    list.addItem(QStringLiteral("No number")); // counts as 0
    list.addItem(QStringLiteral("Twelve"), 12);
    list.addItem(QStringLiteral("Seven again"), 7);
    // Starting on the last item shows that a failed search clears the selection to -1 instead of
    // keeping it.
    list.setCurrentIndex(4);

    QCOMPARE(SelectByItemData(&list, value), index);
    QCOMPARE(list.currentIndex(), index);
    QCOMPARE(value, valueAfter);
    // With no item selected, SelectedItemData gives 0.
    QCOMPARE(SelectedItemData(&list), selectedData);
}

// --- Questions ------------------------------------------------------------------------------

void TestRecordWidgets::questions_data()
{
    QTest::addColumn<int>("question"); // 0 AskDelete, 1 AskYesNo, 2 AskSave
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("result");

    const QString deleteText = QStringLiteral("Are you sure you want to delete this record?");
    const QString saveText = QStringLiteral("Save or don't save?");
    const QString own = QStringLiteral("Update the item's cost?");
    const int yes = static_cast<int>(PromptAnswer::Yes);
    const int no = static_cast<int>(PromptAnswer::No);
    // AskDelete has its own text under the title "Close without save ". AskYesNo shows the
    // caller's text, and AskSave a fixed one, both under "Save or not ", with the trailing spaces
    // kept.
    QTest::newRow("delete yes") << 0 << yes << deleteText << "Close without save " << true;
    QTest::newRow("delete no") << 0 << no << deleteText << "Close without save " << false;
    QTest::newRow("yes/no yes") << 1 << yes << own << "Save or not " << true;
    QTest::newRow("yes/no no") << 1 << no << own << "Save or not " << false;
    QTest::newRow("save yes") << 2 << yes << saveText << "Save or not " << true;
    QTest::newRow("save no") << 2 << no << saveText << "Save or not " << false;
}

void TestRecordWidgets::questions()
{
    QFETCH(int, question);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(bool, result);

    m_prompts->queueAnswer(static_cast<PromptAnswer>(answer));
    // For all three questions, Yes gives true and No gives false.
    const bool given = question == 0 ? AskDelete() : question == 1 ? AskYesNo(text) : AskSave();
    QCOMPARE(given, result);
    QCOMPARE(m_prompts->messages().size(), 1);
    const PromptMessage &shown = m_prompts->messages().first();
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.title, title);
    // All three show Yes and No with a question icon and No as the default.
    QCOMPARE(shown.buttons, PromptButtons::YesNo);
    QCOMPARE(shown.icon, PromptIcon::Question);
    QCOMPARE(shown.defaultButton, PromptAnswer::No);
}

void TestRecordWidgets::dbErrorsShown()
{
    RecordSet records;
    // A query that names an unknown column leaves the set closed and fills the connection's error
    // list.
    OpenQuery(records, QStringLiteral("select NoSuchColumn from Material"));
    QVERIFY(!records.isOpen());
    const QStringList errors = CurrentConnectionErrors();
    QVERIFY(!errors.isEmpty());

    m_prompts->queueAnswer(PromptAnswer::Ok);
    ShowDbErrors();
    QCOMPARE(m_prompts->messages().size(), 1);
    // The message is the errors joined by newlines with one more newline at the end, so errors "a"
    // and "b" give "a\nb\n".
    QCOMPARE(m_prompts->messages().first().text, errors.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(m_prompts->messages().first().text.contains(QLatin1String("NoSuchColumn")));
    QCOMPARE(m_prompts->messages().first().buttons, PromptButtons::Ok);

    // After a query that worked there is nothing to show.
    CurrentUser.LoggedIn = true;
    OpenQuery(records, QStringLiteral("select PKey from Material"));
    QVERIFY(records.isOpen());
    // With no errors pending, ShowDbErrors throws DataError and shows nothing, so the message
    // count stays at 1.
    QVERIFY_THROWS_EXCEPTION(DataError, ShowDbErrors());
    QCOMPARE(m_prompts->messages().size(), 1);
}

// --- Colours ---------------------------------------------------------------------------------

void TestRecordWidgets::colourByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QColor>("colour");

    // Names are matched regardless of case, and each known name maps to a fixed value that
    // ColourOfValue turns into the listed colour; black gives the grey value.
    QTest::newRow("blue") << "blue" << 16695740 << QColor(188, 193, 254);
    QTest::newRow("red") << "red" << 14149631 << QColor(255, 231, 215);
    QTest::newRow("green in capitals") << "GREEN" << 14810821 << QColor(197, 254, 225);
    QTest::newRow("black is grey") << "Black" << 12632256 << QColor(192, 192, 192);
    QTest::newRow("brown") << "brown" << 8438015 << QColor(255, 192, 128);
    QTest::newRow("yellow") << "yellow" << 12254206 << QColor(254, 251, 186);
    QTest::newRow("violet") << "violet" << 16692452 << QColor(228, 180, 254);
    QTest::newRow("turkuoise") << "turkuoise" << 15464906 << QColor(202, 249, 235);
    QTest::newRow("amaranth") << "amaranth" << 15908602 << QColor(250, 190, 242);
    // Unknown names, among them grey, the spelling turquoise and the empty name, give 0, which
    // ColourOfValue turns into black.
    QTest::newRow("grey unknown") << "grey" << 0 << QColor(0, 0, 0);
    QTest::newRow("turquoise spelled right") << "turquoise" << 0 << QColor(0, 0, 0);
    QTest::newRow("empty") << "" << 0 << QColor(0, 0, 0);
}

void TestRecordWidgets::colourByName()
{
    QFETCH(QString, name);
    QFETCH(qint32, value);
    QFETCH(QColor, colour);

    QCOMPARE(ColourByName(name), value);
    QCOMPARE(ColourOfValue(value), colour);
}

// --- Open windows ---------------------------------------------------------------------------

void TestRecordWidgets::openWindows()
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // Each editor carries its record key in the record-key property, 0 included, and sits in its
    // own shown sub-window.
    auto addEditor = [area](const QString &name, qint32 key) {
        auto *editor = new QWidget;
        editor->setObjectName(name);
        editor->setProperty(kRecordKeyProperty, key);
        QMdiSubWindow *sub = area->addSubWindow(editor);
        sub->show();
        return sub;
    };
    QMdiSubWindow *item5 = addEditor(QStringLiteral("MaterialEdit"), 5);
    QMdiSubWindow *newItem = addEditor(QStringLiteral("MaterialEdit"), 0);
    QMdiSubWindow *company5 = addEditor(QStringLiteral("CompanyEdit"), 5);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("frmList"));
    list->setProperty(kWindowTagProperty, QStringLiteral("Material"));
    area->addSubWindow(list)->show();
    // A top-level widget outside the MDI area, not shown until the end of the test.
    QWidget hiddenList;
    hiddenList.setObjectName(QStringLiteral("frmList"));
    hiddenList.setProperty(kWindowTagProperty, QStringLiteral("Company"));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Matching needs both the object name and the tag, and the tag compares with case. The Company
    // list does not count while it is hidden.
    QVERIFY(IsFormOpenWithTag(QStringLiteral("frmList"), QStringLiteral("Material")));
    QVERIFY(!IsFormOpenWithTag(QStringLiteral("frmList"), QStringLiteral("material")));
    QVERIFY(!IsFormOpenWithTag(QStringLiteral("frmList"), QStringLiteral("Company")));
    QVERIFY(!IsFormOpenWithTag(QStringLiteral("frmOther"), QStringLiteral("Material")));

    // The company editor is made active first, so the change to the matching sub-window can be
    // seen.
    area->setActiveSubWindow(company5);
    QVERIFY(ShowOpenEditor(QStringLiteral("MaterialEdit"), 5));
    QCOMPARE(area->activeSubWindow(), item5);
    QVERIFY(ShowOpenEditor(QStringLiteral("MaterialEdit"), 0));
    QCOMPARE(area->activeSubWindow(), newItem);
    QVERIFY(!ShowOpenEditor(QStringLiteral("MaterialEdit"), 9));
    // A key not held by any editor finds nothing, and a window with no record key does not match
    // key 0.
    QVERIFY(!ShowOpenEditor(QStringLiteral("frmList"), 0));

    // A minimized editor is restored as well as made active.
    item5->showMinimized();
    QVERIFY(ShowOpenEditor(QStringLiteral("MaterialEdit"), 5));
    QVERIFY(!item5->isMinimized());
    QCOMPARE(area->activeSubWindow(), item5);

    // A closed editor is no longer open.
    newItem->close();
    // After the close, the key-0 editor is no longer found.
    QVERIFY(!ShowOpenEditor(QStringLiteral("MaterialEdit"), 0));

    // A top-level window counts as well.
    hiddenList.show();
    QVERIFY(IsFormOpenWithTag(QStringLiteral("frmList"), QStringLiteral("Company")));
}

void TestRecordWidgets::focusFirstControls()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto add = [&](QWidget *control, const char *name) {
        control->setObjectName(QLatin1String(name));
        layout->addWidget(control);
        return control;
    };
    add(new QComboBox, "cmbFirst");
    QWidget *disabled = add(new QComboBox, "cmbDisabled");
    disabled->setEnabled(false);
    add(new QComboBox, "cmbHidden")->hide();
    auto *editable = static_cast<QComboBox *>(add(new QComboBox, "cmbEditable"));
    editable->setEditable(true);
    // The inner line edits get names so the focus log shows whether focus passes through them.
    editable->lineEdit()->setObjectName(QStringLiteral("cmbEditableText"));
    auto *spin = static_cast<QSpinBox *>(add(new QSpinBox, "spnQty"));
    spin->findChild<QLineEdit *>()->setObjectName(QStringLiteral("spnQtyText"));
    add(new QLineEdit, "txtHidden")->hide();
    QWidget *first = add(new QLineEdit, "txtFirst");
    add(new QLineEdit, "txtSecond");

    FocusLog log;
    // The filter goes on every child, inner editors included, before the dialog is shown.
    for (QWidget *control : dialog.findChildren<QWidget *>())
        control->installEventFilter(&log);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Focus starts on txtSecond, and the log is cleared so that only the moves made by
    // FocusFirstControls are recorded.
    dialog.findChild<QWidget *>(QStringLiteral("txtSecond"))->setFocus();
    log.names.clear();

    FocusFirstControls(&dialog);

    // Focus ends on the first line edit that is shown, txtFirst. On the way it starts at cmbFirst
    // and also visits the disabled combo, which ends up disabled again. It skips hidden controls
    // and the spin box's editor, and never returns to txtSecond.
    QCOMPARE(dialog.focusWidget(), first);
    QVERIFY(!disabled->isEnabled());
    QVERIFY2(log.names.startsWith(QStringLiteral("cmbFirst")), qPrintable(log.names.join(QLatin1Char(' '))));
    QVERIFY(log.names.contains(QStringLiteral("cmbDisabled")));
    QVERIFY(!log.names.contains(QStringLiteral("cmbHidden")));
    QVERIFY(!log.names.contains(QStringLiteral("spnQtyText")));
    QVERIFY(!log.names.contains(QStringLiteral("txtSecond")));
    QCOMPARE(log.names.last(), QStringLiteral("txtFirst"));
}

// --- List controls backed by files -------------------------------------------------------------

void TestRecordWidgets::listFileLoaded()
{
    // Entries are CR LF terminated lines, one entry per line.
    WriteFile(QStringLiteral("afcity.dat"), "Boston\r\nNew York\r\n");
    QListWidget list;
    // The list is given a bare name and the combo a full path, and both load the file from the
    // test home folder.
    LoadListFile(&list, QStringLiteral("afcity.dat"));
    QCOMPARE(ListTexts(list), (QStringList{"Boston", "New York"}));
    QCOMPARE(list.currentRow(), 0);

    QComboBox combo;
    LoadListFile(&combo, TestHome::path(QStringLiteral("afcity.dat")));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("Boston"));

    QListWidget empty;
    // A missing file gives an empty list with no current row.
    LoadListFile(&empty, QStringLiteral("afnothing.dat"));
    QCOMPARE(empty.count(), 0);
    QCOMPARE(empty.currentRow(), -1);
}

void TestRecordWidgets::addToListFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QByteArray>("file"); // "<missing>" when none is written

    // Typed text that starts an entry, or equals an entry apart from case, selects that entry
    // instead of adding one: "new" selects New York at row 1. The file is still written with the
    // list as it stands.
    QTest::newRow("beginning of an entry")
        << "new" << QStringList{"Boston", "New York"} << 1 << QByteArray("Boston\r\nNew York\r\n");
    QTest::newRow("whole entry in capitals")
        << "BOSTON" << QStringList{"Boston", "New York"} << 0 << QByteArray("Boston\r\nNew York\r\n");
    // Text is trimmed before it is added, and "New York City" is longer than New York, so it is
    // added as a new entry and selected.
    QTest::newRow("new entry trimmed") << "  Chicago " << QStringList{"Boston", "New York", "Chicago"} << 2
                                       << QByteArray("Boston\r\nNew York\r\nChicago\r\n");
    QTest::newRow("longer than an entry")
        << "New York City" << QStringList{"Boston", "New York", "New York City"} << 2
        << QByteArray("Boston\r\nNew York\r\nNew York City\r\n");
    // Blank text adds nothing, keeps row 0 selected and writes no file.
    QTest::newRow("blank") << "   " << QStringList{"Boston", "New York"} << 0 << QByteArray("<missing>");
}

void TestRecordWidgets::addToListFile()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QByteArray, file);

    // The file is removed first so each row shows whether AddToListFile wrote it.
    QFile::remove(TestHome::path(QStringLiteral("afcity.dat")));
    QListWidget list;
    list.addItems({QStringLiteral("Boston"), QStringLiteral("New York")});
    list.setCurrentRow(0);
    QLineEdit box(typed);
    // Every row returns true, the blank one included.
    QVERIFY(AddToListFile(&list, &box, QStringLiteral("afcity.dat")));
    QCOMPARE(ListTexts(list), entries);
    QCOMPARE(list.currentRow(), selected);
    QCOMPARE(FileBytes(QStringLiteral("afcity.dat")), file);

    // The drop-down form learns the same way.
    QFile::remove(TestHome::path(QStringLiteral("afcity.dat")));
    QComboBox combo;
    combo.addItems({QStringLiteral("Boston"), QStringLiteral("New York")});
    // The same line edit is used again with its text unchanged.
    QVERIFY(AddToListFile(&combo, &box, QStringLiteral("afcity.dat")));
    QCOMPARE(combo.count(), entries.size());
    QCOMPARE(combo.currentIndex(), selected);
    QCOMPARE(FileBytes(QStringLiteral("afcity.dat")), file);
}

void TestRecordWidgets::itemDataFile()
{
    QStringList captions;
    for (int index = 0; index < 26; ++index)
        captions << QStringLiteral("Caption %1").arg(index);

    QListWidget shown;
    // Each entry stores its caption number in the user role. The file keeps those numbers in list
    // order, one per CR LF line.
    for (int number : {3, 1, 12}) {
        auto *entry = new QListWidgetItem(captions.at(number), &shown);
        entry->setData(Qt::UserRole, number);
    }
    QVERIFY(SaveItemDataFile(QStringLiteral("MaterialList.ini"), &shown));
    QCOMPARE(FileBytes(QStringLiteral("MaterialList.ini")), QByteArray("3\r\n1\r\n12\r\n"));

    // An empty list leaves the file as it was.
    QListWidget empty;
    QVERIFY(SaveItemDataFile(QStringLiteral("MaterialList.ini"), &empty));
    QCOMPARE(FileBytes(QStringLiteral("MaterialList.ini")), QByteArray("3\r\n1\r\n12\r\n"));

    QListWidget loaded;
    // The leftover entry shows that loading replaces the list's contents.
    loaded.addItem(QStringLiteral("left over"));
    // Each stored number picks its caption by index, so 3, 1 and 12 give Caption 3, Caption 1 and
    // Caption 12.
    LoadItemDataFile(QStringLiteral("MaterialList.ini"), &loaded, captions);
    QCOMPARE(ListTexts(loaded), (QStringList{"Caption 3", "Caption 1", "Caption 12"}));
    QCOMPARE(loaded.item(2)->data(Qt::UserRole).toInt(), 12);

    // Numbers past the last caption index are skipped.
    LoadItemDataFile(QStringLiteral("MaterialList.ini"), &loaded, captions.mid(0, 12));
    // With twelve captions the valid indexes run from 0 to 11, so 12 is dropped.
    QCOMPARE(ListTexts(loaded), (QStringList{"Caption 3", "Caption 1"}));

    // A missing file leaves the list empty.
    LoadItemDataFile(QStringLiteral("nosuch.ini"), &loaded, captions);
    QCOMPARE(loaded.count(), 0);
}

QTEST_MAIN(TestRecordWidgets)
#include "tst_recordwidgets.moc"

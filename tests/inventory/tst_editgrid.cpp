/*
 * Tests the query grid, which shows a record set under a header row, computes amount columns from
 * other columns and keeps a total; its item model and its CSV export are tested too. Each test
 * opens a fresh database, adds priced movements for an item and shows them through Show_Recordset.
 * It then checks the grid's text matrix, colours, widths in twips and total boxes. Grid rows count
 * the header as row 0, so grid row r is model row r - 1. Blank rows added with setRows follow the
 * records and hold only text typed into them.
 */
#include "InventoryFixture.h"
#include "data/CsvWriter.h"
#include "reports/EditGrid.h"
#include "reports/EditGridModel.h"
#include "shell/GridExport.h"
#include "shell/Twips.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace InventoryFixture;

namespace {

// Key, date, quantity, price, amount and a mark: the shape of a history query.
QString MovementsOf(qint32 item)
{
    // Amount is a dummy 0.0 that the grid replaces with its computed amount; Mark gives 'Rent' for
    // rented movements and an empty text otherwise.
    return QStringLiteral("select PKey,DateAct,Quantity,Price,0.0 as Amount,iif(Rent=1,'Rent','') as Mark "
                          "from MaterialAction where MaterialKey=%1 order by PKey")
        .arg(item);
}

qint32 AddPricedMovement(qint32 item, double quantity, double price, int rent = 0)
{
    // AddMovement stores the quantity, and a separate update sets the price, so any price can be
    // given.
    const qint32 key = AddMovement(item, 0, quantity, 0, 0, rent);
    Execute(QStringLiteral("update MaterialAction set Price=%1 where PKey=%2").arg(price).arg(key));
    return key;
}

QColor Foreground(const EditGrid &grid, int row, int column)
{
    // Takes a grid row number, which counts the header, so the model row is one lower.
    return grid.view()->model()->index(row - 1, column).data(Qt::ForegroundRole).value<QColor>();
}

} // namespace

class TestEditGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { OpenFreshDatabase(); }

    void showsRowsWithAmountsAndTotal();
    void emptyResultShowsOneBlankRow();
    void failedQueryKeepsTheGrid();
    void drawsNegativeNumbersInTheNegativeColour();
    void amountColumnsOutsideTheQueryGiveNoAmounts();
    void blankRowsCaptionsColoursAndWidths();
    void findKeySelectsTheRecord_data();
    void findKeySelectsTheRecord();
    void totalBoxIsPlacedAfterItsCaption();
    void reportContentsFollowTheGrid();
    void doubleClickAndKeysAreSignalled();
    void modelPassesTheModelTester();
    void exportsWhatItShows();
};

void TestEditGrid::showsRowsWithAmountsAndTotal()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 10, 2.5);
    AddPricedMovement(item, 3, 1.125);
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(item));

    // One header row plus the two movements; all six query columns are kept, the hidden key
    // included.
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.Cols(), 6);
    QCOMPARE(grid.TextMatrix(0, 2), QStringLiteral("Quantity"));
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("10"));
    // Short date without the time of day.
    QCOMPARE(grid.TextMatrix(1, 1), QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    // The query's own amount is replaced by quantity × price.
    QCOMPARE(grid.TextMatrix(1, 4), QStringLiteral("25.00"));
    // 3 × 1.125 = 3.375 shows with two decimals; the total of 25 and 3.375 shows as 28.38. No
    // estimate columns were set, so the estimate is 0.00.
    QCOMPARE(grid.TextMatrix(2, 4), QStringLiteral("3.38"));
    QCOMPARE(grid.totalText(), QStringLiteral("28.38"));
    QCOMPARE(grid.estimateText(), QStringLiteral("0.00"));
    // The key column is hidden.
    QCOMPARE(grid.ColWidth(0), 0);
    QVERIFY(grid.view()->isColumnHidden(0));
}

void TestEditGrid::emptyResultShowsOneBlankRow()
{
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(AddItem(QStringLiteral("Unused"))));
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("DateAct"));
    for (int column = 0; column < grid.Cols(); ++column)
        QCOMPARE(grid.TextMatrix(1, column), QString());
    QCOMPARE(grid.totalText(), QStringLiteral("0.00"));
}

void TestEditGrid::failedQueryKeepsTheGrid()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 2, 4);
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(item));
    int logins = 0;
    // The failing query calls the login hook once, and the grid keeps the rows and total of the
    // last good query.
    DataHooks::setLoginFunction([&logins] { ++logins; });
    grid.Show_Recordset(QStringLiteral("select * from NoSuchQuery"));
    QCOMPARE(logins, 1);
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.TextMatrix(1, 4), QStringLiteral("8.00"));
    QCOMPARE(grid.totalText(), QStringLiteral("8.00"));
}

void TestEditGrid::drawsNegativeNumbersInTheNegativeColour()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, -3, 2);
    AddPricedMovement(item, 1, 2);
    EditGrid grid;
    // Row 1 has quantity -3 and amount -3 × 2 = -6, both drawn in the negative colour. Row 2, with
    // quantity 1, gets the positive colour, and the total is -6 + 2 = -4.
    grid.NegativeColor = QColor(0, 0, 255);
    grid.PositiveColor = QColor(0, 128, 0);
    grid.Show_Recordset(MovementsOf(item));

    QCOMPARE(Foreground(grid, 1, 2), QColor(0, 0, 255));
    QCOMPARE(Foreground(grid, 1, 4), QColor(0, 0, 255));
    QCOMPARE(Foreground(grid, 2, 2), QColor(0, 128, 0));
    QCOMPARE(grid.TextMatrix(1, 4), QStringLiteral("-6.00"));
    QCOMPARE(grid.totalText(), QStringLiteral("-4.00"));
    // Integer and text columns keep the view's colour.
    QVERIFY(!grid.view()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(!grid.view()->model()->index(0, 5).data(Qt::ForegroundRole).isValid());
}

void TestEditGrid::amountColumnsOutsideTheQueryGiveNoAmounts()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 2, 4);
    EditGrid grid;
    // Amount column 9 lies beyond the six query columns, so nothing is computed: column 4 keeps
    // the query's 0.0 and the total stays 0.00.
    grid.ActNumber = 3;
    grid.ActRateNumber = 4;
    grid.ActAmountNumber = 9;
    grid.Show_Recordset(MovementsOf(item));
    QCOMPARE(grid.TextMatrix(1, 4), QStringLiteral("0.00"));
    QCOMPARE(grid.totalText(), QStringLiteral("0.00"));

    // A second total from other columns when asked for.
    grid.ActNumber = 2;
    grid.ActRateNumber = 3;
    grid.ActAmountNumber = 4;
    // With quantity as both estimate columns the estimate is 2 × 2 = 4.00, while quantity 2 ×
    // price 4 fills the amount column.
    grid.EstNumber = 2;
    grid.EstRateNumber = 2;
    grid.Show_Recordset(MovementsOf(item));
    QCOMPARE(grid.estimateText(), QStringLiteral("4.00"));
}

void TestEditGrid::blankRowsCaptionsColoursAndWidths()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 1, 1, 1);
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(item));
    grid.setRowColor(1, QColor(0xFF, 0xFF, 0xC0));
    // One header, one record and two blank rows.
    grid.setRows(grid.Rows() + 2);
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(grid.TextMatrix(3, 2), QString());
    grid.setTextMatrix(3, 5, QStringLiteral("note"));
    QCOMPARE(grid.TextMatrix(3, 5), QStringLiteral("note"));
    // Removing blank rows forgets what they held.
    grid.setRows(3);
    grid.setRows(4);
    QCOMPARE(grid.TextMatrix(3, 5), QString());
    // Records are never removed by setRows.
    grid.setRows(1);
    QCOMPARE(grid.Rows(), 2);

    QCOMPARE(grid.RowColor(1), QColor(0xFF, 0xFF, 0xC0));
    QVERIFY(!grid.RowColor(0).isValid());
    // The colour set for grid row 1 is the background of model row 0.
    QCOMPARE(grid.view()->model()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(),
             QColor(0xFF, 0xFF, 0xC0));

    grid.setTextMatrix(0, 1, QStringLiteral("Date"));
    QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("Date"));
    // A written caption reaches the view's horizontal header too.
    QCOMPARE(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));

    // Widths are given in twips and turned into pixels for the view. A width of 0 hides the
    // column, and a later nonzero width shows it again.
    grid.setColWidth(3, 1100);
    QCOMPARE(grid.ColWidth(3), 1100);
    QCOMPARE(grid.view()->columnWidth(3), TwipsToPixelsX(1100, grid.view()));
    grid.setColWidth(5, 0);
    QVERIFY(grid.view()->isColumnHidden(5));
    grid.setColWidth(5, 500);
    QVERIFY(!grid.view()->isColumnHidden(5));
}

void TestEditGrid::findKeySelectsTheRecord_data()
{
    QTest::addColumn<int>("wanted"); // index of the movement sought, -1 for a key of 0
    QTest::addColumn<int>("row");    // the current row afterwards
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("further down") << 19 << 20;
    QTest::newRow("key 0 does nothing") << -1 << 2;
}

void TestEditGrid::findKeySelectsTheRecord()
{
    QFETCH(int, wanted);
    QFETCH(int, row);
    const qint32 item = AddItem(QStringLiteral("Drill"));
    QList<qint32> keys;
    // Forty records make the grid taller than its 200-pixel window, so finding a record further
    // down needs scrolling.
    for (int index = 0; index < 40; ++index)
        keys << AddPricedMovement(item, 1, 1);
    EditGrid grid;
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.Show_Recordset(MovementsOf(item));
    // Adds a blank row after the records and starts at row 2, column 2; key 0 leaves that cell
    // where it is.
    grid.setRows(grid.Rows() + 1);
    grid.setRow(2);
    grid.setCol(2);

    // Record index 19 is grid row 20 because of the header row; only the row changes, and the
    // column stays 2.
    grid.FindKey(wanted < 0 ? 0 : keys.at(wanted));
    QCOMPARE(grid.Row(), row);
    QCOMPARE(grid.Col(), 2);
    if (wanted >= 0) {
        // The found record is scrolled to the top of the view, and focus moves to the view.
        QCOMPARE(grid.view()->rowAt(0), row - 1);
        QVERIFY(grid.view()->hasFocus());
    }
}

void TestEditGrid::totalBoxIsPlacedAfterItsCaption()
{
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(0));
    // Places the total box 3200 twips from the left and 1100 twips wide; with 0 as the second
    // argument the estimate box stays hidden.
    grid.TotalPos(QStringLiteral("Total cost: "), 0, 1100, 3200);
    auto *caption = grid.findChild<QLabel *>(QStringLiteral("lblTotal"));
    auto *total = grid.findChild<QLineEdit *>(QStringLiteral("txtTotal"));
    auto *estimate = grid.findChild<QLineEdit *>(QStringLiteral("txtEstimate"));
    QVERIFY(caption && total && estimate);
    QCOMPARE(caption->text(), QStringLiteral("Total cost: "));
    QCOMPARE(total->geometry().left(), TwipsToPixelsX(3200, &grid));
    QCOMPARE(total->width(), TwipsToPixelsX(1100, &grid));
    QVERIFY(caption->geometry().right() < total->geometry().left());
    QVERIFY(estimate->isHidden());

    // A second argument of 900 shows the estimate box, placed between the caption and the total
    // box.
    grid.TotalPos(QStringLiteral("Total cost: "), 900, 1100, 3200);
    QVERIFY(!estimate->isHidden());
    QVERIFY(estimate->geometry().right() < total->geometry().left());
    QVERIFY(caption->geometry().right() < estimate->geometry().left());

    grid.TotalVisible = false;
    grid.Show_Recordset(MovementsOf(0));
    // With TotalVisible false, Show_Recordset hides the container of the total boxes.
    QVERIFY(total->parentWidget()->isHidden());
}

void TestEditGrid::reportContentsFollowTheGrid()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 2, 3);
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(item));
    grid.setTextMatrix(0, 2, QStringLiteral("Quantity"));
    grid.setColWidth(2, 1000);
    grid.setTextMatrix(0, 5, QString());
    grid.setRows(grid.Rows() + 1);

    // The contents list all six columns, the hidden key with width 0, each with its typed heading,
    // width in twips and the field's type code. The added blank row comes through as six empty
    // texts.
    const GridReportContents contents = grid.reportContents();
    QCOMPARE(contents.columns.size(), 6);
    QCOMPARE(contents.columns.at(0).width, 0);
    QCOMPARE(contents.columns.at(0).field, QStringLiteral("PKey"));
    QCOMPARE(contents.columns.at(0).type, 3);
    QCOMPARE(contents.columns.at(1).type, 7);
    QCOMPARE(contents.columns.at(2).heading, QStringLiteral("Quantity"));
    QCOMPARE(contents.columns.at(2).field, QStringLiteral("Quantity"));
    QCOMPARE(contents.columns.at(2).width, 1000);
    QCOMPARE(contents.columns.at(2).type, 5);
    QCOMPARE(contents.columns.at(5).heading, QString());
    QCOMPARE(contents.columns.at(5).type, 202);
    QCOMPARE(contents.rows.size(), 2);
    // Row 0, column 4 is the computed 2 × 3 = 6.00.
    QCOMPARE(contents.rows.at(0).at(4), QStringLiteral("6.00"));
    QCOMPARE(contents.rows.at(1), QStringList(6, QString()));
}

void TestEditGrid::doubleClickAndKeysAreSignalled()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 2, 3);
    EditGrid grid;
    grid.resize(400, 200);
    grid.show();
    grid.Show_Recordset(MovementsOf(item));
    grid.setColWidth(1, 1000);
    QSignalSpy clicks(&grid, &EditGrid::DblClick);
    QSignalSpy keys(&grid, &EditGrid::KeyDown);

    QTableView *view = grid.view();
    const QPoint cell = view->visualRect(view->model()->index(0, 1)).center();
    // A double click arrives after the press of its first click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    // The click pair gives one DblClick, and the clicked record, grid row 1, becomes current.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.Row(), 1);

    view->setFocus();
    // Return in the view is passed on as one KeyDown whose first argument is the key code.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.at(0).at(0).toInt(), int(Qt::Key_Return));
}

void TestEditGrid::modelPassesTheModelTester()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 2, 3);
    EditGridModel model;
    // The tester checks every model change below against the item model rules and reports failures
    // through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordSet records;
    OpenQuery(records, MovementsOf(item));
    model.setRecords(std::move(records));
    // Blank rows go to 3 and back to 1, so the model holds the one record plus one blank row;
    // unlike the grid, it has no header row.
    model.setBlankRows(3);
    model.setBlankRows(1);
    model.setRowColor(0, Qt::yellow);
    model.setText(1, 2, QStringLiteral("x"));
    // A computed column takes one value per record; 1.5 shows with two decimals.
    model.setComputedColumn(4, {1.5});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.text(0, 4), QStringLiteral("1.50"));
}

// The history grid exports its shown columns with their captions, the
// computed amounts and written texts as numbers and text, and no blank rows.
void TestEditGrid::exportsWhatItShows()
{
    const qint32 item = AddItem(QStringLiteral("Drill"));
    AddPricedMovement(item, 10, 2.5, 1);
    AddPricedMovement(item, 3, 1.125);
    EditGrid grid;
    grid.Show_Recordset(MovementsOf(item));
    grid.setTextMatrix(0, 1, QStringLiteral("Date"));
    grid.setTextMatrix(2, 5, QStringLiteral("-note"));
    grid.setRows(grid.Rows() + 1);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    // Writes only the shown columns, so the hidden key is left out and the blank row gives no
    // line. Dates come out as year-month-day and numbers without the grid's rounding (3.375), and
    // the text '-note' gets a leading apostrophe.
    WriteViewCsv(*grid.view(), writer);
    QCOMPARE(QString::fromUtf8(buffer.data()), QStringLiteral("Date,Quantity,Price,Amount,Mark\r\n"
                                                              "2024-03-05,10,2.5,25,Rent\r\n"
                                                              "2024-03-05,3,1.125,3.375,'-note\r\n"));
    auto *exportAction = grid.view()->findChild<QAction *>(QStringLiteral("actExportCsv"));
    // The export is also offered as an action on the view itself.
    QVERIFY(exportAction && grid.view()->actions().contains(exportAction));
}

QTEST_MAIN(TestEditGrid)
#include "tst_editgrid.moc"

// Column widths and row height of grids in ProjectGr.ini.

#include "ListTestFiles.h"
#include "lists/ColumnWidths.h"
#include "settings/SettingsFile.h"
#include "shell/Twips.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace ListTestFiles;

namespace {

// A grid as the lists show it: column 0 the hidden key, rows of data.
struct Grid
{
    // Builds a table laid out like the lists. Column 0 is hidden, every other column is 50 pixels
    // wide, and the first row is 20 pixels high when there is a row.
    explicit Grid(int rows, int columns = 5) : model(rows, columns)
    {
        view.setModel(&model);
        // A minimum of 1 lets small row heights be set and read back without being raised to the
        // header's default minimum.
        view.verticalHeader()->setMinimumSectionSize(1);
        view.setColumnHidden(0, true);
        for (int column = 1; column < columns; ++column)
            view.setColumnWidth(column, 50);
        if (rows > 0)
            view.setRowHeight(0, 20);
    }

    QStandardItemModel model;
    QTableView view;
};

QString Stored(const QString &section, const QString &key)
{
    // An absent key reads as "missing", so tests can tell an unwritten value from any stored one.
    return ReadSetting(ColumnWidthsFilePath(), section, key, "missing");
}

void Store(const QString &section, const QString &key, const QString &value)
{
    QVERIFY(WriteSetting(ColumnWidthsFilePath(), section, key, value));
}

QString Twips(int pixels, bool vertical = false)
{
    // Expected stored values are pixel sizes converted to twips and rounded to whole numbers.
    // Vertical sizes use the Y conversion.
    return QString::number(qRound(vertical ? PixelsToTwipsY(pixels) : PixelsToTwipsX(pixels)));
}

} // namespace

class TestColumnWidths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void saveWritesVisibleColumnsAndRowHeight();
    void savedWidthsApplyByPositionToAnotherGrid();
    void gridWithoutDataRowKeepsItsRowHeight();
    void storedValues_data();
    void storedValues();
};

void TestColumnWidths::init()
{
    // Each test starts without ProjectGr.ini, so no widths carry over from one test to the next.
    Remove({"ProjectGr.ini"});
}

void TestColumnWidths::saveWritesVisibleColumnsAndRowHeight()
{
    QCOMPARE(ColumnWidthsFilePath(), TestHome::path("ProjectGr.ini"));
    Grid grid(3);
    grid.view.setColumnWidth(1, 80);
    // Column 2 with width 0 is not written, just like hidden column 0.
    grid.view.setColumnWidth(2, 0);
    grid.view.setColumnWidth(4, 133);
    grid.view.setRowHeight(0, 24);
    SaveColumnWidths(&grid.view, "MaterialList");

    const QString section = "GridColumnMaterialList";
    QCOMPARE(Stored(section, "Column0"), QStringLiteral("missing"));
    QCOMPARE(Stored(section, "Column1"), Twips(80));
    QCOMPARE(Stored(section, "Column2"), QStringLiteral("missing"));
    QCOMPARE(Stored(section, "Column3"), Twips(50));
    QCOMPARE(Stored(section, "Column4"), Twips(133));
    // The grid has columns 0 to 4, so there is no Column5.
    QCOMPARE(Stored(section, "Column5"), QStringLiteral("missing"));
    QCOMPARE(Stored(section, "RowHeight"), Twips(24, true));
    // Only whole twips are stored, so no decimal point appears anywhere in the file.
    QVERIFY(!Read("ProjectGr.ini").contains("."));
}

void TestColumnWidths::savedWidthsApplyByPositionToAnotherGrid()
{
    Grid list(2);
    list.view.setColumnWidth(1, 70);
    list.view.setColumnWidth(3, 120);
    list.view.setRowHeight(0, 31);
    SaveColumnWidths(&list.view, "MaterialList");

    // The picker of the same kind shows other fields in the same positions.
    Grid picker(4, 4);
    LoadColumnWidths(&picker.view, "MaterialList");
    QCOMPARE(picker.view.columnWidth(1), 70);
    QCOMPARE(picker.view.columnWidth(2), 50);
    QCOMPARE(picker.view.columnWidth(3), 120);
    QCOMPARE(picker.view.rowHeight(0), 31);
    // Loading leaves column 0 hidden.
    QVERIFY(picker.view.isColumnHidden(0));

    // Another grid name has its own section.
    Grid other(2);
    LoadColumnWidths(&other.view, "CompanyList");
    QCOMPARE(other.view.columnWidth(3), 50);
}

void TestColumnWidths::gridWithoutDataRowKeepsItsRowHeight()
{
    // With no rows there is no row height to save, so only the column widths are written.
    Grid empty(0);
    SaveColumnWidths(&empty.view, "UserList");
    QCOMPARE(Stored("GridColumnUserList", "Column1"), Twips(50));
    QCOMPARE(Stored("GridColumnUserList", "RowHeight"), QStringLiteral("missing"));

    Store("GridColumnUserList", "RowHeight", "600");
    Grid rows(1);
    LoadColumnWidths(&rows.view, "UserList");
    // A stored row height is converted from twips and applied to the first row.
    QCOMPARE(rows.view.rowHeight(0), TwipsToPixelsY(600));
}

void TestColumnWidths::storedValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("whole number") << "1500" << TwipsToPixelsX(1500) << false;
    QTest::newRow("blanks around") << " 900 " << TwipsToPixelsX(900) << false;
    // A stored 0 hides the column instead of setting its width to 0.
    QTest::newRow("zero hides") << "0" << 0 << true;
    // Text, fractions, separators, negatives, an empty value and a number too large are all
    // ignored. The column then keeps the 50 pixels set by Grid.
    QTest::newRow("text") << "wide" << 50 << false;
    QTest::newRow("fraction") << "1200.5" << 50 << false;
    QTest::newRow("separator") << "1,200" << 50 << false;
    QTest::newRow("negative") << "-300" << 50 << false;
    QTest::newRow("empty") << "" << 50 << false;
    QTest::newRow("too large") << "99999999999" << 50 << false;
}

void TestColumnWidths::storedValues()
{
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(bool, hidden);

    Store("GridColumnCompanyList", "Column2", value);
    // The same value goes into RowHeight, so each row also checks how a row height is read.
    Store("GridColumnCompanyList", "RowHeight", value);
    Grid grid(2);
    LoadColumnWidths(&grid.view, "CompanyList");
    QCOMPARE(grid.view.isColumnHidden(2), hidden);
    if (!hidden)
        QCOMPARE(grid.view.columnWidth(2), width);
    // Column 1 has no stored value and keeps the 50 pixels set by Grid.
    QCOMPARE(grid.view.columnWidth(1), 50);
    // A width of 50 marks a value that was ignored, and the row then keeps its 20 pixels.
    // Otherwise the trimmed value is converted, so "0" expects TwipsToPixelsY(0).
    QCOMPARE(grid.view.rowHeight(0), width == 50 ? 20 : TwipsToPixelsY(value.trimmed().toInt()));
}

// The dialogs and grids are widgets, so a full application object is created.
QTEST_MAIN(TestColumnWidths)
#include "tst_columnwidths.moc"

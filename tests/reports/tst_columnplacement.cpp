// Placing report columns: portrait while the columns fit, the whole report
// landscape once one does not, a new line of columns when even landscape is
// too narrow; and what a placement does to the report and the printer.

#include "reports/ColumnPlacement.h"
#include "reports/PrinterControl.h"
#include "reports/RptList.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTest>

namespace {

// A page whose printable area is 11000 wide and 15000 high in portrait.
constexpr int kWidth = 11000;
// Widths and lefts use the same units as these two sizes; in landscape the 15000 becomes the
// usable width, which is why a column that misses 11000 can still fit.
constexpr int kHeight = 15000;

using Column = QList<int>; // left, heading top, detail top, line

} // namespace

class TestColumnPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placesColumns_data();
    void placesColumns();
    void wrapMovesTheRules();
    void appliesToReportAndPrinter();
};

void TestColumnPlacement::placesColumns_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("minimumWidth");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<Column>>("expected");

    // Each left is the previous left plus its width plus the gap of 50 passed below: 20, then 20 +
    // 2000 + 50 = 2070, then 2070 + 3000 + 50 = 5120.
    QTest::newRow("portrait") << QList<int>{2000, 3000, 1000} << 1 << false
                              << QList<Column>{{20, 420, 45, 0}, {2070, 420, 45, 0}, {5120, 420, 45, 0}};
    // left + width + 1500 equal to the printable width still fits.
    QTest::newRow("portrait edge") << QList<int>{9480} << 1 << false << QList<Column>{{20, 420, 45, 0}};
    // 20 + 9481 + 1500 = 11001 exceeds 11000, so the report turns landscape while the column keeps
    // its place.
    QTest::newRow("one twip over") << QList<int>{9481} << 1 << true << QList<Column>{{20, 420, 45, 0}};
    // The third column at 8120 needs 8120 + 4000 + 1500 = 13620, over the portrait 11000 but
    // within the landscape 15000.
    QTest::newRow("third column turns landscape")
        << QList<int>{4000, 4000, 4000} << 1 << true
        << QList<Column>{{20, 420, 45, 0}, {4070, 420, 45, 0}, {8120, 420, 45, 0}};
    // The fourth column at 12170 would need 17670 even in landscape, so it starts a new line at
    // left 20; each new line moves heading tops down by 260 and detail tops by 275.
    QTest::newRow("wrap") << QList<int>{4000, 4000, 4000, 4000, 1000} << 1 << true
                          << QList<Column>{{20, 420, 45, 0},
                                           {4070, 420, 45, 0},
                                           {8120, 420, 45, 0},
                                           {20, 680, 320, 1},
                                           {4070, 680, 320, 1}};
    // The second column at 7070 would need 15570, over 15000, so every 7000 column gets a line of
    // its own: heading tops 420, 680, 940 and detail tops 45, 320, 595.
    QTest::newRow("two wraps") << QList<int>{7000, 7000, 7000} << 1 << true
                               << QList<Column>{{20, 420, 45, 0}, {20, 680, 320, 1}, {20, 940, 595, 2}};
    // Wider than a landscape page: the report wraps before its first column,
    // as the placement rule reads.
    QTest::newRow("wider than landscape")
        << QList<int>{20000, 500} << 1 << true << QList<Column>{{20, 680, 320, 1}, {20, 940, 595, 2}};
    // A width that is not set keeps the template's 270 for the next left.
    QTest::newRow("no width") << QList<int>{0, -5, 1000} << 1 << false
                              << QList<Column>{{20, 420, 45, 0}, {340, 420, 45, 0}, {660, 420, 45, 0}};
    // With a minimum of 11 the width 10 counts as unset and takes 270 (20 + 270 + 50 = 340), while
    // 11 is kept (340 + 11 + 50 = 401).
    QTest::newRow("grid minimum 11") << QList<int>{10, 11, 100} << 11 << false
                                     << QList<Column>{{20, 420, 45, 0}, {340, 420, 45, 0}, {401, 420, 45, 0}};
    // No widths give no placed columns and keep portrait.
    QTest::newRow("no columns") << QList<int>{} << 1 << false << QList<Column>{};
}

void TestColumnPlacement::placesColumns()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, minimumWidth);
    QFETCH(bool, landscape);
    QFETCH(QList<Column>, expected);

    const ColumnPlacement placement = PlaceColumns(widths, kWidth, kHeight, 50, minimumWidth);
    QCOMPARE(placement.landscape, landscape);
    QList<Column> actual;
    for (const PlacedColumn &column : placement.columns)
        actual << Column{column.left, column.headingTop, column.detailTop, column.line};
    // Turning each placed column into a list of its four values lets one comparison check every
    // column in order.
    QCOMPARE(actual, expected);
}

void TestColumnPlacement::wrapMovesTheRules()
{
    // Two 1000 columns stay on one line, so the first rule keeps its fixed top of 700 and the
    // fifth rule stays hidden.
    const ColumnPlacement flat = PlaceColumns({1000, 1000}, kWidth, kHeight);
    QCOMPARE(flat.line1Top, 700);
    QVERIFY(!flat.line5Visible);
    QCOMPARE(flat.lineCount, 1);

    // These are the widths of the two wraps row: three lines, so the rules move below the last
    // line's heading top 940 and detail top 595.
    const ColumnPlacement wrapped = PlaceColumns({7000, 7000, 7000}, kWidth, kHeight);
    QCOMPARE(wrapped.lineCount, 3);
    QCOMPARE(wrapped.line1Top, 940 + 240 + 40);
    QCOMPARE(wrapped.line5Top, 595 + 255 + 20);
    QVERIFY(wrapped.line5Visible);
}

void TestColumnPlacement::appliesToReportAndPrinter()
{
    // The test takes a real portrait page from the program's printer; its height must exceed its
    // width because the landscape case uses the height as the width.
    const PrintableSize page = PortraitPrintableSize();
    QVERIFY(page.width > 0 && page.height > page.width);

    RptList report;
    PrinterControl printer;
    // Two narrow columns fit in portrait, so the printer control reports 1 and the program
    // printer's page layout stays portrait.
    ApplyPlacement(report, PlaceColumns({2000, 1500}, page.width, page.height), page, printer);
    QCOMPARE(printer.orientation(), 1);
    QCOMPARE(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    QVERIFY(report.heading(2).visible && report.textBox(2).visible);
    // Only two widths were placed, so a third text box is either hidden or left at the template's
    // left.
    QVERIFY(!report.textBox(3).visible || report.textBox(3).left == RptList::kTextLeft);
    QCOMPARE(report.textBox(2).left, 2070);
    QCOMPARE(report.heading(2).width, 1500);
    // The wide rules span the printable width less 1500, the same margin the fit rule keeps.
    QCOMPARE(report.line(QStringLiteral("Line3"))->width, page.width - 1500);
    QCOMPARE(report.line(QStringLiteral("Line6"))->top, report.line(QStringLiteral("Line1"))->top + 20);

    RptList wide;
    // A page-wide second column forces landscape and a page-high third column then wraps; the
    // rules follow the third line, and in landscape the rule width comes from the page height.
    ApplyPlacement(wide, PlaceColumns({2000, page.width, page.height}, page.width, page.height), page,
                   printer);
    QCOMPARE(printer.orientation(), 2);
    QCOMPARE(ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(wide.landscape);
    QCOMPARE(wide.line(QStringLiteral("Line4"))->width, page.height - 1500);
    QVERIFY(wide.line(QStringLiteral("Line5"))->visible);
    QCOMPARE(wide.line(QStringLiteral("Line5"))->top, wide.textBox(3).top + 255 + 20);
    QCOMPARE(wide.line(QStringLiteral("Line1"))->top, wide.heading(3).top + 240 + 40);

    // Closing a list window that printed in portrait leaves landscape.
    printer.ChngOrientationPortrait();
    printer.ReSetOrientation();
    QCOMPARE(ProgramPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(ProgramPrinter().duplex(), QPrinter::DuplexNone);
    // A control that never placed anything reports portrait (1) after a reset.
    PrinterControl fresh;
    fresh.ReSetOrientation();
    QCOMPARE(fresh.orientation(), 1);
}

QTEST_MAIN(TestColumnPlacement)
#include "tst_columnplacement.moc"

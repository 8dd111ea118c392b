/*
 * Checks LabelLayout: where each numbered label sits on a sheet, that the presets fit their pages,
 * how PlaceLabels spreads copies over pages from a first position, the text problem() gives for a
 * sheet that cannot work, and how CopiesForQuantity turns a stock quantity into a label count.
 * Layout() resolves a row's layout name to either the hand-built small sheet or a preset, so every
 * data row can name either. Positions are counted from 1, along a row and then down.
 */
#include "labels/LabelLayout.h"

#include <QTest>

namespace {

// qFatal ends the run when a data row names a preset that does not exist.
LabelLayout Preset(const QString &name)
{
    const std::optional<LabelLayout> layout = LabelLayout::preset(name);
    if (!layout)
        qFatal("no preset %s", qPrintable(name));
    return *layout;
}

// A small sheet with margins and gaps both ways: 2 rows of 3 labels.
LabelLayout SmallSheet()
{
    // With these sizes the pitch is 30 + 3 = 33 mm across and 25 + 5 = 30 mm down, from a first
    // label at (2, 4).
    LabelLayout layout;
    layout.name = QStringLiteral("small");
    layout.pageMm = QSizeF(100, 60);
    layout.rows = 2;
    layout.columns = 3;
    layout.labelMm = QSizeF(30, 25);
    layout.leftMarginMm = 2;
    layout.topMarginMm = 4;
    layout.horizontalGapMm = 3;
    layout.verticalGapMm = 5;
    return layout;
}

LabelLayout Layout(const QString &name)
{
    return name == QLatin1String("small") ? SmallSheet() : Preset(name);
}

} // namespace

class TestLabelLayout : public QObject
{
    Q_OBJECT

private slots:
    void labelRects_data();
    void labelRects();
    void presetsFitTheirPages();
    void placement_data();
    void placement();
    void problems_data();
    void problems();
    void copiesForQuantity_data();
    void copiesForQuantity();
};

void TestLabelLayout::labelRects_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRectF>("rect");

    // On A4 3 x 8 a label is 70 x 37 mm with no gaps and 0.5 mm above the first row: position 4
    // starts the second row at 0.5 + 37 = 37.5, position 24 at 0.5 + 7 x 37 = 259.5.
    QTest::newRow("A4 3x8 first") << "A4 3 x 8" << 1 << QRectF(0, 0.5, 70, 37);
    QTest::newRow("A4 3x8 end of first row") << "A4 3 x 8" << 3 << QRectF(140, 0.5, 70, 37);
    QTest::newRow("A4 3x8 second row") << "A4 3 x 8" << 4 << QRectF(0, 37.5, 70, 37);
    QTest::newRow("A4 3x8 last") << "A4 3 x 8" << 24 << QRectF(140, 259.5, 70, 37);
    QTest::newRow("A4 3x7 last") << "A4 3 x 7" << 21 << QRectF(140, 254.25, 70, 42.3);
    // The name in lower case is still expected to find the preset. Letter labels are 66.675 wide
    // with a 3.175 gap: 4.7625 + 66.675 + 3.175 = 74.6125 for the second, and the thirtieth is on
    // row 10 at 12.7 + 9 x 25.4 = 241.3.
    QTest::newRow("Letter first") << "letter 3 x 10" << 1 << QRectF(4.7625, 12.7, 66.675, 25.4);
    QTest::newRow("Letter second") << "Letter 3 x 10" << 2 << QRectF(74.6125, 12.7, 66.675, 25.4);
    QTest::newRow("Letter last") << "Letter 3 x 10" << 30 << QRectF(144.4625, 241.3, 66.675, 25.4);
    QTest::newRow("roll") << "Roll 62 x 29 mm" << 1 << QRectF(0, 0, 62, 29);
    // Position 5 is row 2, column 2: x = 2 + 30 + 3 = 35, y = 4 + 25 + 5 = 34; position 6 moves
    // one more pitch to 68.
    QTest::newRow("gaps both ways") << "small" << 5 << QRectF(35, 34, 30, 25);
    QTest::newRow("gaps, last") << "small" << 6 << QRectF(68, 34, 30, 25);
}

void TestLabelLayout::labelRects()
{
    QFETCH(QString, layout);
    QFETCH(int, position);
    QFETCH(QRectF, rect);
    const QRectF actual = Layout(layout).labelRect(position);
    // Compared to a thousandth of a millimetre: the sizes are sums of decimals.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.001; };
    QVERIFY2(near(actual.x(), rect.x()) && near(actual.y(), rect.y()) && near(actual.width(), rect.width()) &&
                 near(actual.height(), rect.height()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(actual.x())
                            .arg(actual.y())
                            .arg(actual.width())
                            .arg(actual.height())));
}

void TestLabelLayout::presetsFitTheirPages()
{
    const QList<LabelLayout> presets = LabelLayout::presets();
    // Exactly four presets, each without a problem and with its last label inside the page to
    // within 0.01 mm.
    QCOMPARE(presets.size(), 4);
    for (const LabelLayout &layout : presets) {
        QVERIFY2(layout.problem().isEmpty(),
                 qPrintable(layout.name + QLatin1String(": ") + layout.problem()));
        const QRectF page(QPointF(0, 0), layout.pageMm);
        const QRectF last = layout.labelRect(layout.labelsPerPage());
        QVERIFY2(page.adjusted(-0.01, -0.01, 0.01, 0.01).contains(last), qPrintable(layout.name));
    }
    // An unknown name gives no preset.
    QVERIFY(!LabelLayout::preset(QStringLiteral("A4 4 x 9")));
}

void TestLabelLayout::placement_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<int>>("copies");
    QTest::addColumn<int>("firstPosition");
    // Each page as "position:item" of its labels.
    QTest::addColumn<QStringList>("pages");

    // Items are indexes into copies, each repeated as many times as its count and placed in order
    // from firstPosition.
    QTest::newRow("one each") << "small" << QList<int>{1, 1, 1} << 1 << QStringList{"1:0 2:1 3:2"};
    QTest::newRow("copies") << "small" << QList<int>{2, 3} << 1 << QStringList{"1:0 2:0 3:1 4:1 5:1"};
    QTest::newRow("full sheet, nothing more")
        << "small" << QList<int>{6} << 1 << QStringList{"1:0 2:0 3:0 4:0 5:0 6:0"};
    // 8 labels on a 6-label sheet: the sixth fills page one and the rest start page two at
    // position 1.
    QTest::newRow("over the page") << "small" << QList<int>{4, 4} << 1
                                   << QStringList{"1:0 2:0 3:0 4:0 5:1 6:1", "1:1 2:1"};
    // Starting at 5 leaves two places on the first page; the third label goes to position 1 of the
    // next.
    QTest::newRow("partly used sheet") << "small" << QList<int>{1, 2} << 5 << QStringList{"5:0 6:1", "1:1"};
    QTest::newRow("last free label") << "small" << QList<int>{2} << 6 << QStringList{"6:0", "1:0"};
    // A start outside 1 to 6 falls back to position 1.
    QTest::newRow("start past the sheet") << "small" << QList<int>{1} << 7 << QStringList{"1:0"};
    QTest::newRow("start before the sheet") << "small" << QList<int>{1} << 0 << QStringList{"1:0"};
    // Items with 0 or negative copies are skipped but keep their indexes, so the labels are of
    // items 1 and 3.
    QTest::newRow("no copies, negative copies")
        << "small" << QList<int>{0, 2, -3, 1} << 1 << QStringList{"1:1 2:1 3:3"};
    // No labels means no pages at all.
    QTest::newRow("nothing to print") << "small" << QList<int>{0} << 3 << QStringList{};
    QTest::newRow("A4 3x8 from the last row")
        << "A4 3 x 8" << QList<int>{3, 1} << 22 << QStringList{"22:0 23:0 24:0", "1:1"};
    // A roll has one label per page, always at position 1, whatever the start.
    QTest::newRow("roll ignores the start")
        << "Roll 62 x 29 mm" << QList<int>{2, 1} << 4 << QStringList{"1:0", "1:0", "1:1"};
}

void TestLabelLayout::placement()
{
    QFETCH(QString, layout);
    QFETCH(QList<int>, copies);
    QFETCH(int, firstPosition);
    QFETCH(QStringList, pages);

    const LabelLayout sheet = Layout(layout);
    const QList<QList<PlacedLabel>> placed = PlaceLabels(sheet, copies, firstPosition);
    QStringList actual;
    for (const QList<PlacedLabel> &page : placed) {
        QStringList labels;
        for (const PlacedLabel &label : page) {
            labels << QStringLiteral("%1:%2").arg(label.position).arg(label.item);
            // Each placed label also carries the rectangle of its position.
            QCOMPARE(label.rectMm, sheet.labelRect(label.position));
        }
        actual << labels.join(QLatin1Char(' '));
    }
    QCOMPARE(actual, pages);
}

void TestLabelLayout::problems_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("problem");

    QTest::newRow("fits") << ""
                          << "";
    // With the left margin at 4, 4 + 90 + 6 = 100 mm exactly fills the width and still fits; a
    // margin of 4.5 or a gap of 4.1 (2 + 90 + 8.2 = 100.2) does not.
    QTest::newRow("margin to the page's edge") << "left=4"
                                               << "";
    QTest::newRow("one column too many") << "columns=4"
                                         << "The labels are wider than the page.";
    QTest::newRow("wider margin") << "left=4.5"
                                  << "The labels are wider than the page.";
    QTest::newRow("wider gap") << "hgap=4.1"
                               << "The labels are wider than the page.";
    // A 10 mm row gap makes 4 + 50 + 10 = 64 of 60 mm, a 6 mm top margin 6 + 50 + 5 = 61.
    QTest::newRow("taller gap") << "vgap=10"
                                << "The labels are taller than the page.";
    QTest::newRow("top margin") << "top=6"
                                << "The labels are taller than the page.";
    QTest::newRow("no rows") << "rows=0"
                             << "A sheet needs at least one row and one column of labels.";
    QTest::newRow("no label width") << "width=0"
                                    << "The page and the labels need a width and a height.";
    QTest::newRow("negative gap") << "vgap=-1"
                                  << "Margins and gaps cannot be negative.";
}

void TestLabelLayout::problems()
{
    QFETCH(QString, change);
    QFETCH(QString, problem);

    // The small sheet filled to its edges: 2 + 3 * 30 + 2 * 3 = 98 of 100 mm
    // wide, 4 + 2 * 25 + 5 = 59 of 60 mm high.
    LabelLayout layout = SmallSheet();
    // The empty "fits" row matches no field name, so the sheet stays as it is; a missing value
    // reads as 0.
    const QStringList parts = change.split(QLatin1Char('='));
    const double value = parts.value(1).toDouble();
    if (parts[0] == QLatin1String("columns"))
        layout.columns = int(value);
    else if (parts[0] == QLatin1String("rows"))
        layout.rows = int(value);
    else if (parts[0] == QLatin1String("left"))
        layout.leftMarginMm = value;
    else if (parts[0] == QLatin1String("top"))
        layout.topMarginMm = value;
    else if (parts[0] == QLatin1String("hgap"))
        layout.horizontalGapMm = value;
    else if (parts[0] == QLatin1String("vgap"))
        layout.verticalGapMm = value;
    else if (parts[0] == QLatin1String("width"))
        layout.labelMm.setWidth(value);
    QCOMPARE(layout.problem(), problem);
}

void TestLabelLayout::copiesForQuantity_data()
{
    QTest::addColumn<double>("onHand");
    QTest::addColumn<int>("copies");

    // Any part of a unit takes a whole label: 2.25 gives 3.
    QTest::newRow("whole") << 3.0 << 3;
    QTest::newRow("part unit") << 2.25 << 3;
    // The floating-point sum need not be exactly 3, yet the expected count is 3, not 4.
    QTest::newRow("sum with noise") << 0.1 + 0.2 + 2.7 << 3;
    QTest::newRow("nothing") << 0.0 << 0;
    // Negative stock and NaN give no labels.
    QTest::newRow("negative") << -4.0 << 0;
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestLabelLayout::copiesForQuantity()
{
    QFETCH(double, onHand);
    QFETCH(int, copies);
    QCOMPARE(CopiesForQuantity(onHand), copies);
}

QTEST_GUILESS_MAIN(TestLabelLayout)
#include "tst_labellayout.moc"

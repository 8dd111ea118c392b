/*
 * Writes nine labels, covering every symbol kind, through WriteLabelsPdf onto three preset sheets,
 * then checks the PDF with outside tools. pdfinfo gives the page count and page size, zbar reads
 * each label at the position PlaceLabels gives it, and pdftotext gives the printed words. A second
 * test checks two refusals: a file in a folder that does not exist, and a sheet wider than its
 * page.
 */
#include "LabelDecoding.h"
#include "labels/LabelSheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace LabelDecoding;

namespace {

double PointsToMm(double points)
{
    // There are 72 points and 25.4 mm to the inch, so the 595.28 pt width of an A4 page gives
    // 595.28 × 25.4 / 72 ≈ 210.0 mm.
    return points * 25.4 / 72;
}

} // namespace

class TestLabelSheet : public QObject
{
    Q_OBJECT

private slots:
    void everySymbolDecodes_data();
    void everySymbolDecodes();
    void unwritableFile();
};

void TestLabelSheet::everySymbolDecodes_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("firstPosition");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QSizeF>("pageMm");

    // The A4 sheet starts on its last row, so the labels run onto a second page.
    QTest::newRow("A4 3 x 8") << "A4 3 x 8" << 22 << 2 << QSizeF(210, 297);
    QTest::newRow("Letter 3 x 10") << "Letter 3 x 10" << 1 << 1 << QSizeF(215.9, 279.4);
    QTest::newRow("roll") << "Roll 62 x 29 mm" << 1 << 9 << QSizeF(62, 29);
}

void TestLabelSheet::everySymbolDecodes()
{
    QFETCH(QString, layout);
    QFETCH(int, firstPosition);
    QFETCH(int, pages);
    QFETCH(QSizeF, pageMm);

    // Each item's label and what a scanner must read from it.
    const QList<LabelContent> labels{
        {QStringLiteral("Hex nut M8, zinc"), QStringLiteral("4006381333931"), QStringLiteral("0.12 / pc"), 1},
        {QStringLiteral("Washer"), QStringLiteral("96385074"), QStringLiteral("0.05 / pc"), 2},
        {QStringLiteral("Drill 6 mm"), QStringLiteral("036000291452"), QString(), 1},
        {QStringLiteral("In-store item"), QStringLiteral("2000000000008"), QStringLiteral("3.00 / m"), 1},
        {QStringLiteral("Check digit wrong"), QStringLiteral("4006381333932"), QString(), 1},
        {QStringLiteral("Letters"), QStringLiteral("AB-1234-xy"), QStringLiteral("12.50 / box"), 1},
        {QStringLiteral("Twenty characters"), QStringLiteral("ABCDEFGHIJ0123456789"), QString(), 1},
        {QStringLiteral("Twenty, mixed case"), QStringLiteral("Shelf7-Bin12/Row3abc"), QString(), 1},
        {QStringLiteral("Nothing printed"), QStringLiteral("96385074"), QString(), 0},
    };
    // Each entry matches the label at the same index, because PlacedLabel::item indexes both
    // lists. The code with the wrong check digit is expected as CODE-128, not EAN-13. The last
    // entry is never looked up, since its label has no copies.
    const QStringList symbols{
        QStringLiteral("EAN-13:4006381333931"),
        QStringLiteral("EAN-8:96385074"),
        QStringLiteral("UPC-A:036000291452"),
        QStringLiteral("EAN-13:2000000000008"),
        QStringLiteral("CODE-128:4006381333932"),
        QStringLiteral("CODE-128:AB-1234-xy"),
        QStringLiteral("CODE-128:ABCDEFGHIJ0123456789"),
        QStringLiteral("CODE-128:Shelf7-Bin12/Row3abc"),
        QStringLiteral("EAN-8:96385074"),
    };

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("labels.pdf"));
    const std::optional<LabelLayout> sheet = LabelLayout::preset(layout);
    QVERIFY(sheet);
    // An empty string from WriteLabelsPdf means the file was written.
    QCOMPARE(WriteLabelsPdf(pdf, *sheet, labels, firstPosition), QString());

    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    // The pattern needs the whole count followed by the line end, so "Pages: 12" does not match an
    // expected 2.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))),
             qPrintable(info));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // A half-millimetre tolerance absorbs the rounding of the point sizes that pdfinfo prints.
    QVERIFY2(std::abs(PointsToMm(size.captured(1).toDouble()) - pageMm.width()) < 0.5, qPrintable(info));
    QVERIFY2(std::abs(PointsToMm(size.captured(2).toDouble()) - pageMm.height()) < 0.5, qPrintable(info));

    QList<int> copies;
    for (const LabelContent &label : labels)
        copies << label.copies;
    // The placement is rebuilt with the same copies and first position given to WriteLabelsPdf, so
    // the expected order comes from PlaceLabels and is not written out by hand.
    const QList<QList<PlacedLabel>> placed = PlaceLabels(*sheet, copies, firstPosition);
    QStringList expected;
    for (const QList<PlacedLabel> &page : placed) {
        for (const PlacedLabel &label : page)
            expected << symbols[label.item];
    }
    // Nine placed labels confirm that the label with zero copies was skipped and the washer placed
    // twice: 1+2+1+1+1+1+1+1+0.
    QCOMPARE(expected.size(), 9);
    QCOMPARE(DecodedLabels(pdf, folder.path(), placed), expected);

    // The names and the lines below are text of the pages.
    const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Washer")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("12.50 / box")), qPrintable(text));
}

void TestLabelSheet::unwritableFile()
{
    QTemporaryDir folder;
    // QTemporaryDir creates only its own folder, so the "missing" subfolder does not exist and the
    // file cannot be opened.
    const QString pdf = folder.filePath(QStringLiteral("missing/labels.pdf"));
    const QString error =
        WriteLabelsPdf(pdf, *LabelLayout::preset(QStringLiteral("A4 3 x 8")),
                       {{QStringLiteral("Washer"), QStringLiteral("96385074"), QString(), 1}});
    QVERIFY2(error.contains(pdf), qPrintable(error));

    LabelLayout tooWide = *LabelLayout::preset(QStringLiteral("A4 3 x 8"));
    tooWide.columns = 4;
    // Four columns on the A4 3 x 8 preset exceed its width. The sheet is refused with no labels
    // given, and the later check shows no file is left behind.
    QCOMPARE(WriteLabelsPdf(folder.filePath(QStringLiteral("wide.pdf")), tooWide, {}),
             QStringLiteral("The labels are wider than the page."));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("wide.pdf"))));
}

QTEST_MAIN(TestLabelSheet)
#include "tst_labelsheet.moc"

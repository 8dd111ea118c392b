// Record cards: rows of caption and value pairs placed from the left and
// top, footer lines, the portrait page and the modal preview.

#include "ReportPdf.h"
#include "ScriptedPrompts.h"
#include "reports/ColumnPlacement.h"
#include "reports/PrinterControl.h"
#include "reports/RecordCard.h"
#include "reports/ReportPreview.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

class TestRecordCard : public QObject
{
    Q_OBJECT

private slots:
    void placesPairsInRows();
    void printsCard();
    void longValuesStayOnThePage();
};

void TestRecordCard::placesPairsInRows()
{
    // The title given here is the first text the card prints, as printsCard shows with "Acme Ltd".
    RecordCard card("Bolt");
    // Looked up once all are added: a later pair may move the earlier ones.
    card.addPair("On Hand", "12", RecordCard::kNumberWidth);
    // No width is passed, so this value takes the default width; it stays on the first row, beside
    // "On Hand".
    card.addPair(" Unit", "pcs");
    // The next pair starts a new row: back at left 20, one row lower.
    card.addRow();
    card.addPair("Sales price", "2.5", RecordCard::kNumberWidth);
    const RptList &report = card.report();
    // Value boxes are named txtCard1, txtCard2 and so on, in the order the pairs were added,
    // counting on across rows.
    QVERIFY(report.control("txtCard1") && report.control("txtCard2") && report.control("txtCard3"));
    const RptControl &onHand = *report.control("txtCard1");
    const RptControl &unit = *report.control("txtCard2");
    const RptControl &price = *report.control("txtCard3");

    const RptControl *caption = report.control("lblCard1");
    QVERIFY(caption);
    // The first caption is placed at left 20 and top 50; captions are bold and values are not.
    QCOMPARE(caption->left, 20);
    QCOMPARE(caption->top, 50);
    QVERIFY(caption->font.bold());
    QVERIFY(!onHand.font.bold());
    // The value follows its caption's width with a 200-twip gap.
    QCOMPARE(onHand.left, caption->left + caption->width + 200);
    QCOMPARE(onHand.width, 1700);
    // The second caption follows the first value's 1700 width with the same 200 gap: onHand.left +
    // 1900.
    QCOMPARE(report.control("lblCard2")->left, onHand.left + 1700 + 200);
    QCOMPARE(unit.top, 50);
    // The second row sits one line of 255 plus 100 below the first: 50 + 355 = 405.
    QCOMPARE(price.top, 50 + 255 + 100);
    QCOMPARE(report.control("lblCard3")->left, 20);
    // The caption box is at least as wide as its text measured in the caption's own bold font.
    QVERIFY(caption->width >= QFontMetricsF(caption->font).horizontalAdvance("On Hand"));
    // The card's rule runs the portrait printable width less 1500.
    QCOMPARE(report.line("Line3")->width, PortraitPrintableSize().width - 1500);
    // A card prints no column headings.
    QVERIFY(!report.heading(1).visible);
}

void TestRecordCard::printsCard()
{
    // Modal dialogs and file prompts are answered by scripts queued on this object instead of
    // waiting for a user.
    ScriptedPrompts prompts;
    RecordCard card("Acme Ltd");
    card.addPair("Contact", "Ann Lee");
    card.addPair("Phone:", "555 0100");
    card.addRow();
    card.addPair("Bank", "First Bank");
    card.addFooterHeading("Billing Address");
    card.addFooterText("1 Main Street");
    // The second argument is the box width of this footer line.
    card.addFooterText("Lakeside, 12345", 4000);

    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(card.report(), folder);
    // The whole card, rows and footer, must fit on one page.
    QCOMPARE(ReportPdf::PageCount(pdf), 1);
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    // "Page 1" stands at the right of the first row.
    QVERIFY2(
        text.startsWith("Acme Ltd Contact Ann Lee Phone: 555 0100 Page 1 Bank First Bank Billing Address 1 "
                        "Main Street Lakeside, 12345"),
        qPrintable(text));

    PrinterControl printer;
    // The control is set to landscape before the card is shown. The card still prints portrait,
    // and the control keeps its own setting.
    printer.ChngOrientationLandscape();
    QString title;
    // Records the preview's title and rejects it, so show() returns.
    prompts.queueModal([&](QDialog &dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    card.show(printer);
    // The window title is the card's title followed by " -Report".
    QCOMPARE(title, QString("Acme Ltd -Report"));
    QCOMPARE(printer.orientation(), 1);
    QCOMPARE(ProgramPrinter().pageLayout().orientation(), QPageLayout::Portrait);
}

// The item card's last row with a description longer than the page is wide,
// and a note line longer than its 4000-twip box.
void TestRecordCard::longValuesStayOnThePage()
{
    QString description;
    // Forty words end with a marker, so the text check can tell whether the end of the description
    // printed.
    for (int word = 1; word <= 40; ++word)
        description += QStringLiteral("part%1 ").arg(word);
    description += QStringLiteral("DESCEND");
    QString note;
    // Thirty words are far longer than a 4000-twip line and must wrap.
    for (int word = 1; word <= 30; ++word)
        note += QStringLiteral("note%1 ").arg(word);
    note += QStringLiteral("NOTEEND");

    RecordCard card("Drill");
    card.addPair("On Hand", "12", RecordCard::kNumberWidth);
    card.addRow();
    // A description wider than the page, with another pair after it on the same row.
    card.addPair(" Description", description);
    card.addPair("Bar code", "4006381333931");
    card.addFooterHeading("Notes");
    card.addFooterText(note, 4000);
    card.addFooterText("last line", 4000);
    const RptList &report = card.report();

    const int pageWidth = PortraitPrintableSize().width;
    // Only visible boxes with a width are checked, in the page header and the report footer.
    for (const RptSectionId id : {RptSectionId::PageHeader, RptSectionId::ReportFooter}) {
        for (const RptControl &control : report.section(id).controls) {
            if (control.visible && control.width > 0)
                QVERIFY2(control.left + control.width <= pageWidth, qPrintable(control.name));
        }
    }
    // The wrapped note pushes the next line down.
    const RptControl *wrapped = report.control("lblFooter2");
    const RptControl *next = report.control("lblFooter3");
    QVERIFY(wrapped && next);
    // The box keeps the given 4000 width and grows taller than one 255-twip line instead.
    QCOMPARE(wrapped->width, 4000);
    QVERIFY(wrapped->height > 255);
    QVERIFY(next->top >= wrapped->top + wrapped->height);

    QTemporaryDir folder;
    const QString pdf = ReportPdf::Save(report, folder);
    QCOMPARE(ReportPdf::PageCount(pdf), 1);
    const QString text = ReportPdf::Simplified(ReportPdf::Text(pdf));
    // Markers from the start and the end of both long values must reach the PDF, so neither is cut
    // off or lost off the page.
    for (const char *expected :
         {"Bar code", "4006381333931", "part1", "DESCEND", "note1", "NOTEEND", "last line"})
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(QStringLiteral("%1 in: %2").arg(expected, text)));
}

QTEST_MAIN(TestRecordCard)
#include "tst_recordcard.moc"

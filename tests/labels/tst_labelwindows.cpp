// Labels through the windows: the item list's Labels command with its
// dialog, the report preview's Save as PDF and the sheet editor, and the
// in-store codes command. What the PDF holds is read back with zbar.

#include "../lists/ListWindowFixture.h"
#include "LabelDecoding.h"
#include "ScriptedPrompts.h"
#include "labels/LabelQueries.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace ListWindowFixture;
using namespace LabelDecoding;

namespace {

qint32 AddCodedItem(const QString &name, const QString &code)
{
    Execute(QStringLiteral(
                "insert into Material (MaterialName,BarCode,SalesPrice,MUnit) values ('%1',%2,2.5,'pc')")
                .arg(QuoteSql(name), code.isEmpty() ? QStringLiteral("null") : "'" + QuoteSql(code) + "'"));
    return LastKey(QStringLiteral("Material"));
}

void Receive(qint32 item, double quantity)
{
    Execute(QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Price) "
                           "values (%1,0,'2024-01-01 00:00:00',%2,0)")
                .arg(item)
                .arg(quantity));
}

void ClickRow(ListGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

ReportPreview *OpenPreview()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("RptList") && window->isVisible())
            return qobject_cast<ReportPreview *>(window);
    }
    return nullptr;
}

// Every position of every page, with what zbar must read there: the codes
// in order on the placed labels, nothing on the free ones.
void ExpectSheet(const LabelLayout &layout, const QList<int> &copies, int firstPosition,
                 const QStringList &symbols, QList<QList<PlacedLabel>> &everyPosition, QStringList &expected)
{
    const QList<QList<PlacedLabel>> placed = PlaceLabels(layout, copies, firstPosition);
    for (const QList<PlacedLabel> &page : placed) {
        QList<PlacedLabel> all;
        for (int position = 1; position <= layout.labelsPerPage(); ++position) {
            all.append({position, -1, layout.labelRect(position)});
            expected << QString();
            for (const PlacedLabel &label : page) {
                if (label.position == position)
                    expected.last() = symbols.at(label.item);
            }
        }
        everyPosition << all;
    }
}

// What zbar reads on each label, nothing as the empty text.
QStringList Decoded(const QString &pdf, const QString &folder, const QList<QList<PlacedLabel>> &positions)
{
    QStringList decoded = DecodedLabels(pdf, folder, positions);
    decoded.replaceInStrings(QRegularExpression("^<nothing read>$"), QString());
    return decoded;
}

} // namespace

class TestLabelWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectedRowsThroughThePreview();
    void allItemsOnARollAsPdf();
    void noLabelWithoutABarCode();
    void sheetEditorRefusesThenSaves();
    void inStoreCodesFromTheList();

private:
    // Anchor, Bracket, Clamp (codes), Dowel (none), in the grid in that order.
    void seedItems();
    QList<qint32> m_items;
    int m_logins = 0;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TestLabelWindows::init()
{
    FreshProgramFolder(m_logins);
    m_prompts = std::make_unique<ScriptedPrompts>();
    seedItems();
}

void TestLabelWindows::cleanup()
{
    if (ReportPreview *preview = OpenPreview())
        preview->close();
    m_prompts.reset();
}

void TestLabelWindows::seedItems()
{
    m_items = {AddCodedItem("Anchor", "96385074"), AddCodedItem("Bracket", "AB-1234-xy"),
               AddCodedItem("Clamp", "4006381333931"), AddCodedItem("Dowel", QString())};
}

// Two rows selected in the item list, two copies each from the third label
// of an A4 3 x 7 sheet: the preview's PDF holds those four labels there and
// nothing else.
void TestLabelWindows::selectedRowsThroughThePreview()
{
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    QCOMPARE(list.names(), (QStringList{"Anchor", "Bracket", "Clamp", "Dowel"}));
    ClickRow(list.grid(), 1);
    ClickRow(list.grid(), 2, Qt::ShiftModifier);

    QString selectedText;
    m_prompts->queueModal([&selectedText](QDialog &dialog) {
        selectedText = Control<QRadioButton>(dialog, "optSelected")->text();
        auto *layouts = Control<QComboBox>(dialog, "cmbLayout");
        layouts->setCurrentIndex(layouts->findText("A4 3 x 7"));
        Control<QSpinBox>(dialog, "spnCopies")->setValue(2);
        Control<QSpinBox>(dialog, "spnPosition")->setValue(3);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdPreview"), Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(list.button("cmdLabels"), Qt::LeftButton);
    QCOMPARE(selectedText, QString("The 2 &selected items"));
    ReportPreview *preview = OpenPreview();
    QVERIFY(preview);
    // Printed from the paper's corner on the sheet's paper; the reports'
    // printer keeps its own page set-up.
    QVERIFY(preview->printer() != &ProgramPrinter());
    QVERIFY(preview->printer()->fullPage());
    QCOMPARE(preview->printer()->pageLayout().margins(QPageLayout::Millimeter), QMarginsF());
    QCOMPARE(preview->printer()->pageLayout().pageSize().size(QPageSize::Millimeter), QSizeF(210, 297));

    QTemporaryDir folder;
    const QString pdf = folder.filePath("labels.pdf");
    m_prompts->queueFileName(pdf);
    preview->savePdfAction()->trigger();
    QVERIFY2(m_prompts->messageTexts().isEmpty(), qPrintable(m_prompts->messageTexts().join('\n')));

    const LabelLayout sheet = *LabelLayout::preset("A4 3 x 7");
    QList<QList<PlacedLabel>> positions;
    QStringList expected;
    ExpectSheet(sheet, {2, 2}, 3, {"EAN-8:96385074", "CODE-128:AB-1234-xy"}, positions, expected);
    QCOMPARE(positions.size(), 1);
    QCOMPARE(Decoded(pdf, folder.path(), positions), expected);

    // The next labels start on the same sheet.
    QString sheetAgain;
    m_prompts->queueModal([&sheetAgain](QDialog &dialog) {
        sheetAgain = Control<QComboBox>(dialog, "cmbLayout")->currentText();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(list.button("cmdLabels"), Qt::LeftButton);
    QCOMPARE(sheetAgain, QString("A4 3 x 7"));
}

// All items of the list on a roll, one label per unit on hand, with the
// price: an item without a code or with nothing on hand gets none.
void TestLabelWindows::allItemsOnARollAsPdf()
{
    Receive(m_items[0], 1);
    Receive(m_items[2], 1.5);
    Receive(m_items[3], 4);
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    ClickRow(list.grid(), 1);

    m_prompts->queueModal([](QDialog &dialog) {
        Control<QRadioButton>(dialog, "optAll")->setChecked(true);
        auto *layouts = Control<QComboBox>(dialog, "cmbLayout");
        layouts->setCurrentIndex(layouts->findText("Roll 62 x 29 mm"));
        // A roll has no used labels to skip.
        if (Control<QSpinBox>(dialog, "spnPosition")->isEnabled())
            return int(QDialog::Rejected);
        Control<QRadioButton>(dialog, "optOnHand")->setChecked(true);
        Control<QCheckBox>(dialog, "chkPrice")->setChecked(true);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdSavePdf"), Qt::LeftButton);
        return dialog.result();
    });
    QTemporaryDir folder;
    const QString pdf = folder.filePath("roll.pdf");
    m_prompts->queueFileName(pdf);
    QTest::mouseClick(list.button("cmdLabels"), Qt::LeftButton);
    QVERIFY(m_prompts->allScriptsUsed());
    QVERIFY2(m_prompts->messageTexts().isEmpty(), qPrintable(m_prompts->messageTexts().join('\n')));
    QVERIFY(!OpenPreview());

    QList<QList<PlacedLabel>> positions;
    QStringList expected;
    ExpectSheet(*LabelLayout::preset("Roll 62 x 29 mm"), {1, 0, 2}, 1,
                {"EAN-8:96385074", "-", "EAN-13:4006381333931"}, positions, expected);
    QCOMPARE(expected.size(), 3);
    QCOMPARE(Decoded(pdf, folder.path(), positions), expected);
    const QString text = Run("pdftotext", {pdf, "-"});
    QVERIFY2(text.contains("Clamp") && text.contains("2.50 / pc"), qPrintable(text));
    QVERIFY2(!text.contains("Dowel"), qPrintable(text));
}

void TestLabelWindows::noLabelWithoutABarCode()
{
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    ClickRow(list.grid(), 4);
    m_prompts->queueModal([](QDialog &dialog) {
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdSavePdf"), Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(list.button("cmdLabels"), Qt::LeftButton);
    QCOMPARE(m_prompts->messageTexts(), QStringList{"None of the items has a bar code: no label to print."});
    QVERIFY(m_prompts->fileRequests().isEmpty());
}

// The sheet editor, opened from the labels dialog, refuses a sheet wider
// than its page with the reason, saves it once it fits, and the labels
// dialog then offers it, chosen.
void TestLabelWindows::sheetEditorRefusesThenSaves()
{
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    QString chosenAfter;
    m_prompts->queueModal([&chosenAfter](QDialog &dialog) {
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdLayouts"), Qt::LeftButton);
        chosenAfter = Control<QComboBox>(dialog, "cmbLayout")->currentText();
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        return dialog.result();
    });
    m_prompts->queueModal([](QDialog &dialog) {
        auto *name = Control<QComboBox>(dialog, "cmbName");
        name->setEditText("Shelf");
        // Started from A4 3 x 8: four 70 mm columns pass 210 mm.
        Control<QSpinBox>(dialog, "spnColumns")->setValue(4);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdSave"), Qt::LeftButton);
        Control<QDoubleSpinBox>(dialog, "txtLabelWidth")->setValue(52.5);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdSave"), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdClose"), Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(list.button("cmdLabels"), Qt::LeftButton);
    QCOMPARE(m_prompts->modalDialogs(), (QStringList{"LabelPrintDialog", "LabelLayoutDialog"}));
    QCOMPARE(m_prompts->messageTexts(), QStringList{"The labels are wider than the page."});
    QCOMPARE(chosenAfter, QString("Shelf"));
    const QList<LabelLayout> stored = ReadStoredLayouts();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].columns, 4);
    QCOMPARE(stored[0].labelMm, QSizeF(52.5, 37));
    QCOMPARE(stored[0].pageMm, QSizeF(210, 297));
}

// The context menu's command gives the selected items without a code one,
// after the user agreed, and keeps the others' codes.
void TestLabelWindows::inStoreCodesFromTheList()
{
    ListWindow list("Material");
    QVERIFY(list.clickNode("gr"));
    ClickRow(list.grid(), 3);
    ClickRow(list.grid(), 4, Qt::ShiftModifier);
    auto *command = list.grid()->findChild<QAction *>("actInStoreCodes");
    QVERIFY(command && command->isVisible());

    m_prompts->queueAnswer(PromptAnswer::No);
    command->trigger();
    QVERIFY(ReadLabelItems({m_items[3]}).value(0).code.isEmpty());

    m_prompts->queueAnswer(PromptAnswer::Yes);
    command->trigger();
    QCOMPARE(m_prompts->messageTexts().last(),
             QString("1 items got an in-store bar code; 1 kept their own."));
    const QList<LabelItem> items = ReadLabelItems(m_items);
    QCOMPARE(items[2].code, QString("4006381333931"));
    QCOMPARE(items[3].code, QString("2000000000008"));
    QCOMPARE(items[0].code, QString("96385074"));
    QCOMPARE(m_logins, 0);
}

QTEST_MAIN(TestLabelWindows)
#include "tst_labelwindows.moc"

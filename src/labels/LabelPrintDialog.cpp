/*
 * Asks how item labels are to be printed and then prints them, and also hands out in-store bar
 * codes. LabelPrintDialog offers the presets followed by the stored layouts, restores the last
 * sheet and price choice from the settings file, and on Preview or PDF copies its choices into the
 * pb fields and writes the two settings back. PrintItemLabels shows the dialog, reads the items
 * and turns them into label contents with their copies, then either passes a paint function to the
 * report preview or saves the pages as a PDF. GiveItemsInStoreCodes asks first, then lets
 * AssignInStoreCodes give codes and reports the counts.
 */
#include "LabelPrintDialog.h"

#include "LabelLayoutDialog.h"
#include "LabelSheet.h"
#include "reports/BusyCursor.h"
#include "reports/ReportPreview.h"
#include "shell/CommandErrors.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/Prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Labels");
// The sheet and the price choice last printed with, kept in the settings:
// the next labels most often go on the same sheet.
const QString SettingsSection = QStringLiteral("Labels");

// "3 x 8 labels of 70 x 37 mm on 210 x 297 mm".
QString SheetText(const LabelLayout &layout)
{
    const QLocale locale;
    // Six significant digits in the user's locale: the Letter preset reads "3 x 10 labels of
    // 66.675 x 25.4 mm on 215.9 x 279.4 mm".
    const auto mm = [&locale](double value) { return locale.toString(value, 'g', 6); };
    return QStringLiteral("%1 x %2 labels of %3 x %4 mm on %5 x %6 mm")
        .arg(layout.columns)
        .arg(layout.rows)
        .arg(mm(layout.labelMm.width()), mm(layout.labelMm.height()), mm(layout.pageMm.width()),
             mm(layout.pageMm.height()));
}

} // namespace

LabelPrintDialog::LabelPrintDialog(int pbSelectedCount, int pbAllCount, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LabelPrintDialog"));
    setWindowTitle(Title);

    // The text takes the singular for one item and the count for more.
    m_selected = Named(new QRadioButton(pbSelectedCount == 1
                                            ? QStringLiteral("The &selected item")
                                            : QStringLiteral("The %1 &selected items").arg(pbSelectedCount),
                                        this),
                       QStringLiteral("optSelected"));
    m_all = Named(new QRadioButton(QStringLiteral("&All %1 items of the list").arg(pbAllCount), this),
                  QStringLiteral("optAll"));
    auto *items = new QButtonGroup(this);
    items->addButton(m_selected);
    items->addButton(m_all);
    // Without a selection that choice is disabled and All is checked, so pbAllItems is true in
    // that case.
    m_selected->setEnabled(pbSelectedCount > 0);
    (pbSelectedCount > 0 ? m_selected : m_all)->setChecked(true);
    auto *itemsColumn = new QVBoxLayout;
    itemsColumn->addWidget(m_selected);
    itemsColumn->addWidget(m_all);

    m_layout = Named(new QComboBox(this), QStringLiteral("cmbLayout"));
    auto *editLayouts =
        Named(new QPushButton(QStringLiteral("La&youts..."), this), QStringLiteral("cmdLayouts"));
    // Otherwise pressing Enter in the dialog could open the layouts dialog in place of the
    // preview.
    editLayouts->setAutoDefault(false);
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(m_layout, 1);
    layoutRow->addWidget(editLayouts);
    m_sheet = Named(new QLabel(this), QStringLiteral("lblSheet"));

    m_position = Named(new QSpinBox(this), QStringLiteral("spnPosition"));
    m_copiesNumber =
        Named(new QRadioButton(QStringLiteral("&Copies of each:"), this), QStringLiteral("optCopies"));
    m_copies = Named(new QSpinBox(this), QStringLiteral("spnCopies"));
    m_copies->setRange(1, 999);
    m_copiesOnHand =
        Named(new QRadioButton(QStringLiteral("One per unit &on hand"), this), QStringLiteral("optOnHand"));
    auto *copies = new QButtonGroup(this);
    copies->addButton(m_copiesNumber);
    copies->addButton(m_copiesOnHand);
    m_copiesNumber->setChecked(true);
    // The copies number can only be edited while its choice is checked; one per unit on hand
    // disables it.
    connect(m_copiesNumber, &QRadioButton::toggled, m_copies, &QSpinBox::setEnabled);
    auto *copiesColumn = new QVBoxLayout;
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(m_copiesNumber);
    copiesRow->addWidget(m_copies);
    copiesRow->addStretch(1);
    copiesColumn->addLayout(copiesRow);
    copiesColumn->addWidget(m_copiesOnHand);
    m_price = Named(new QCheckBox(QStringLiteral("Sales &price and unit"), this), QStringLiteral("chkPrice"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Items:"), itemsColumn);
    fields->addRow(Caption(QStringLiteral("lblLayout"), QStringLiteral("S&heet:"), m_layout, this),
                   layoutRow);
    fields->addRow(QString(), m_sheet);
    fields->addRow(
        Caption(QStringLiteral("lblPosition"), QStringLiteral("&First free label:"), m_position, this),
        m_position);
    fields->addRow(QStringLiteral("Labels:"), copiesColumn);
    fields->addRow(QString(), m_price);

    QPushButton *preview =
        MakeDialogButton(*this, QStringLiteral("cmdPreview"), QStringLiteral("P&review"), true);
    QPushButton *pdf =
        MakeDialogButton(*this, QStringLiteral("cmdSavePdf"), QStringLiteral("Save as P&DF..."));
    QPushButton *cancel = MakeDialogButton(*this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    LayOutDialog(*this, fields, {preview, pdf, cancel});
    ApplyFormFont(*this);
    connect(preview, &QPushButton::clicked, this, [this] { finish(Output::Preview); });
    connect(pdf, &QPushButton::clicked, this, [this] { finish(Output::Pdf); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(editLayouts, &QPushButton::clicked, this, &LabelPrintDialog::editLayouts);
    // Connected before fillLayouts, which blocks this signal while it fills the list and then
    // calls layoutChosen once itself.
    connect(m_layout, &QComboBox::currentIndexChanged, this, &LabelPrintDialog::layoutChosen);
    const QString settings = SettingsFilePath();
    // An empty or unknown name leaves the first preset chosen.
    fillLayouts(ReadSetting(settings, SettingsSection, QStringLiteral("Layout"), QString()));
    // Only the text "1" checks the price; any other stored value leaves it unchecked.
    m_price->setChecked(ReadSetting(settings, SettingsSection, QStringLiteral("Price"), QStringLiteral("0")) ==
                        QLatin1String("1"));
}

void LabelPrintDialog::fillLayouts(const QString &current)
{
    // Presets come first, so list indexes up to the preset count are always the program's sheets.
    m_layouts = LabelLayout::presets();
    // If the stored layouts cannot be read, only the presets are offered.
    RunShowingErrors([&] { m_layouts += ReadStoredLayouts(); });
    const QSignalBlocker quiet(m_layout);
    m_layout->clear();
    // Index 0, the first preset, is used when no name matches; when several names match, the last
    // one wins.
    int chosen = 0;
    for (const LabelLayout &layout : std::as_const(m_layouts)) {
        if (layout.name.compare(current, Qt::CaseInsensitive) == 0)
            chosen = m_layout->count();
        m_layout->addItem(layout.name);
    }
    // This call runs while the signal is still blocked, which is why layoutChosen is called by
    // hand on the next line.
    m_layout->setCurrentIndex(chosen);
    layoutChosen();
}

void LabelPrintDialog::layoutChosen()
{
    const int index = m_layout->currentIndex();
    if (index < 0 || index >= m_layouts.size())
        return;
    const LabelLayout &layout = m_layouts.at(index);
    m_sheet->setText(SheetText(layout));
    // A roll has no used labels to skip.
    m_position->setRange(1, std::max(1, layout.labelsPerPage()));
    // One label per page leaves the field disabled, and finish then uses position 1.
    m_position->setEnabled(layout.labelsPerPage() > 1);
}

void LabelPrintDialog::editLayouts()
{
    const int index = m_layout->currentIndex();
    // With no sheet chosen (index -1) the layouts dialog starts from the first preset.
    LabelLayoutDialog dialog(m_layouts.value(index, LabelLayout::presets().first()), this);
    ShowModal(dialog);
    // The list is refilled because layouts may have been saved or deleted; a layout saved in the
    // dialog becomes the choice, otherwise the previous one is kept, and a deleted one falls back
    // to the first preset.
    fillLayouts(dialog.pbSavedName.isEmpty() ? m_layout->currentText() : dialog.pbSavedName);
}

void LabelPrintDialog::finish(Output output)
{
    const int index = m_layout->currentIndex();
    if (index < 0 || index >= m_layouts.size())
        return;
    pbAllItems = m_all->isChecked();
    pbLayout = m_layouts.at(index);
    // A disabled position field (a single-label sheet) always gives position 1.
    pbFirstPosition = m_position->isEnabled() ? m_position->value() : 1;
    pbCopies.perUnitOnHand = m_copiesOnHand->isChecked();
    // The count is copied even when copies are per unit on hand; LabelsFor ignores it in that
    // case.
    pbCopies.count = m_copies->value();
    pbCopies.showPrice = m_price->isChecked();
    pbOutput = output;
    const QString settings = SettingsFilePath();
    // The settings are written before accept, so they are kept even if printing fails later.
    WriteSetting(settings, SettingsSection, QStringLiteral("Layout"), pbLayout.name);
    WriteSetting(settings, SettingsSection, QStringLiteral("Price"),
                 pbCopies.showPrice ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

void PrintItemLabels(const QList<qint32> &selectedKeys, const QList<qint32> &allKeys, QWidget *parent)
{
    LabelPrintDialog dialog(int(selectedKeys.size()), int(allKeys.size()), parent);
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    RunShowingErrors([&] {
        QList<LabelContent> labels;
        {
            const BusyCursor busy;
            // LabelsFor drops items without a bar code and gives each of the rest its number of
            // copies.
            labels = LabelsFor(ReadLabelItems(dialog.pbAllItems ? allKeys : selectedKeys), dialog.pbCopies);
        }
        int count = 0;
        for (const LabelContent &label : std::as_const(labels))
            count += label.copies;
        // No labels at all means no item had a bar code. Labels that add up to zero copies can
        // only come from one per unit on hand, since the fixed count is at least 1.
        if (count == 0) {
            ShowMessage(labels.isEmpty()
                            ? QStringLiteral("None of the items has a bar code: no label to print.")
                            : QStringLiteral("None of the items is on hand: no label to print."),
                        Title, PromptIcon::Information);
            return;
        }
        const LabelLayout layout = dialog.pbLayout;
        const int firstPosition = dialog.pbFirstPosition;
        PreviewPages pages;
        pages.caption = QStringLiteral("Labels - %1").arg(layout.name);
        pages.fileName = QStringLiteral("Labels");
        pages.pageLayout = LabelPageLayout(layout);
        // Layout, labels and first position are captured by value, so the paint function holds its
        // own copies and does not refer to the dialog or to these locals.
        pages.paint = [layout, labels, firstPosition](QPagedPaintDevice &device) {
            return PaintLabelPages(device, layout, labels, firstPosition);
        };
        if (dialog.pbOutput == LabelPrintDialog::Output::Preview) {
            ShowPreviewPages(std::move(pages), parent);
            return;
        }
        FileDialogRequest request;
        request.title = QStringLiteral("Save as PDF");
        request.filter = QStringLiteral("PDF files (*.pdf);;All files (*)");
        request.defaultSuffix = QStringLiteral("pdf");
        request.directory = QDir::homePath();
        request.fileName = QStringLiteral("Labels.pdf");
        request.confirmOverwrite = true;
        request.parent = parent;
        const QString path = Prompts::instance().saveFileName(request);
        // An empty path means the user cancelled the file dialog.
        if (path.isEmpty())
            return;
        QString error;
        bool saved = false;
        {
            const BusyCursor busy;
            saved = SavePreviewPagesPdf(pages, path, &error);
        }
        if (!saved)
            ShowMessage(QStringLiteral("The PDF file could not be written: %1").arg(error), Title,
                        PromptIcon::Critical);
    });
}

int GiveItemsInStoreCodes(const QList<qint32> &keys, QWidget *parent)
{
    // With no keys, no question is asked and 0 is returned.
    if (keys.isEmpty())
        return 0;
    PromptMessage question;
    question.text =
        QStringLiteral("Give each of the %1 chosen items that has no bar code an in-store bar code?")
            .arg(keys.size());
    question.title = QStringLiteral("In-store bar codes");
    question.buttons = PromptButtons::YesNo;
    question.icon = PromptIcon::Question;
    // No is the default answer, so pressing Enter changes nothing.
    question.defaultButton = PromptAnswer::No;
    question.parent = parent;
    if (Prompts::instance().message(question) != PromptAnswer::Yes)
        return 0;
    int assigned = 0;
    RunShowingErrors([&] {
        AssignedCodes result;
        {
            const BusyCursor busy;
            result = AssignInStoreCodes(keys);
        }
        // Set only when AssignInStoreCodes returns; if it throws, 0 is returned and the caller has
        // nothing to show again.
        assigned = result.assigned;
        ShowMessage(QStringLiteral("%1 items got an in-store bar code; %2 kept their own.")
                        .arg(result.assigned)
                        .arg(result.kept),
                    QStringLiteral("In-store bar codes"), PromptIcon::Information);
    });
    return assigned;
}

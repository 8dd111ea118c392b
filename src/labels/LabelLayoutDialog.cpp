/*
 * Lets the user edit, save and delete named label sheets kept in the database, next to the presets
 * the program has. The constructor fills the fields from a starting sheet; reloadNames reads the
 * stored layouts into m_stored and the name list in the same order, so nameChosen can map a list
 * index straight to a stored layout. save builds a LabelLayout from the fields with layout(), lets
 * SaveStoredLayout refuse it or replace the row of that name, and records the name in pbSavedName.
 * The calling dialog reads pbSavedName afterwards to pick the sheet just saved.
 */
#include "LabelLayoutDialog.h"

#include "LabelQueries.h"
#include "shell/CommandErrors.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QDoubleSpinBox *MmBox(const QString &name, QWidget *parent)
{
    // Zero is allowed here, so a page or label of 0 mm is only refused by problem() when the sheet
    // is saved; no margin or gap can go below 0.
    auto *box = Named(new QDoubleSpinBox(parent), name);
    box->setDecimals(2);
    box->setRange(0, 2000);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

QSpinBox *CountBox(const QString &name, QWidget *parent)
{
    auto *box = Named(new QSpinBox(parent), name);
    // At least one row and one column, which matches the minimum problem() asks for.
    box->setRange(1, 100);
    return box;
}

} // namespace

LabelLayoutDialog::LabelLayoutDialog(const LabelLayout &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LabelLayoutDialog"));
    setWindowTitle(QStringLiteral("Label Layouts"));
    m_name = EditableList(QStringLiteral("cmbName"), this);
    m_name->setMinimumContentsLength(24);
    m_name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pageWidth = MmBox(QStringLiteral("txtPageWidth"), this);
    m_pageHeight = MmBox(QStringLiteral("txtPageHeight"), this);
    m_rows = CountBox(QStringLiteral("spnRows"), this);
    m_columns = CountBox(QStringLiteral("spnColumns"), this);
    m_labelWidth = MmBox(QStringLiteral("txtLabelWidth"), this);
    m_labelHeight = MmBox(QStringLiteral("txtLabelHeight"), this);
    m_leftMargin = MmBox(QStringLiteral("txtLeftMargin"), this);
    m_topMargin = MmBox(QStringLiteral("txtTopMargin"), this);
    m_horizontalGap = MmBox(QStringLiteral("txtHorizontalGap"), this);
    m_verticalGap = MmBox(QStringLiteral("txtVerticalGap"), this);

    auto *fields = new QFormLayout;
    const auto row = [&](const char *name, const QString &text, QWidget *field) {
        fields->addRow(Caption(QString::fromLatin1(name), text, field, this), field);
    };
    row("lblName", QStringLiteral("&Name:"), m_name);
    row("lblPageWidth", QStringLiteral("Page &width:"), m_pageWidth);
    row("lblPageHeight", QStringLiteral("Page &height:"), m_pageHeight);
    row("lblRows", QStringLiteral("&Rows:"), m_rows);
    row("lblColumns", QStringLiteral("&Columns:"), m_columns);
    row("lblLabelWidth", QStringLiteral("&Label width:"), m_labelWidth);
    row("lblLabelHeight", QStringLiteral("Label h&eight:"), m_labelHeight);
    row("lblLeftMargin", QStringLiteral("Le&ft margin:"), m_leftMargin);
    row("lblTopMargin", QStringLiteral("&Top margin:"), m_topMargin);
    row("lblHorizontalGap", QStringLiteral("Gap between c&olumns:"), m_horizontalGap);
    row("lblVerticalGap", QStringLiteral("Gap between ro&ws:"), m_verticalGap);

    QPushButton *saveButton =
        MakeDialogButton(*this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), true);
    QPushButton *deleteButton =
        MakeDialogButton(*this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    QPushButton *closeButton = MakeDialogButton(*this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    LayOutDialog(*this, fields, {saveButton, deleteButton, closeButton});
    ApplyFormFont(*this);
    connect(saveButton, &QPushButton::clicked, this, &LabelLayoutDialog::save);
    connect(deleteButton, &QPushButton::clicked, this, &LabelLayoutDialog::remove);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The numbers are shown before the names are loaded; showLayout never touches the name field,
    // which reloadNames sets on its own.
    showLayout(start);
    // A preset's name is blanked, because SaveStoredLayout would refuse it; a stored sheet's name
    // stays, so Save replaces it.
    reloadNames(LabelLayout::preset(start.name) ? QString() : start.name);
    // Connected last, and to activated rather than to an index change, so that filling the list in
    // reloadNames does not overwrite the numbers taken from start.
    connect(m_name, &QComboBox::activated, this, &LabelLayoutDialog::nameChosen);
}

LabelLayout LabelLayoutDialog::layout() const
{
    LabelLayout layout;
    // Trimmed here; SaveStoredLayout trims again before it checks the name.
    layout.name = m_name->currentText().trimmed();
    layout.pageMm = QSizeF(m_pageWidth->value(), m_pageHeight->value());
    layout.rows = m_rows->value();
    layout.columns = m_columns->value();
    layout.labelMm = QSizeF(m_labelWidth->value(), m_labelHeight->value());
    layout.leftMarginMm = m_leftMargin->value();
    layout.topMarginMm = m_topMargin->value();
    layout.horizontalGapMm = m_horizontalGap->value();
    layout.verticalGapMm = m_verticalGap->value();
    return layout;
}

void LabelLayoutDialog::showLayout(const LabelLayout &layout)
{
    m_pageWidth->setValue(layout.pageMm.width());
    m_pageHeight->setValue(layout.pageMm.height());
    m_rows->setValue(layout.rows);
    m_columns->setValue(layout.columns);
    m_labelWidth->setValue(layout.labelMm.width());
    m_labelHeight->setValue(layout.labelMm.height());
    m_leftMargin->setValue(layout.leftMarginMm);
    m_topMargin->setValue(layout.topMarginMm);
    m_horizontalGap->setValue(layout.horizontalGapMm);
    m_verticalGap->setValue(layout.verticalGapMm);
}

void LabelLayoutDialog::reloadNames(const QString &current)
{
    // m_stored is only replaced when the read completes, so if it throws, the list is rebuilt from
    // the layouts read before.
    RunShowingErrors([&] { m_stored = ReadStoredLayouts(); });
    m_name->clear();
    for (const LabelLayout &stored : m_stored)
        m_name->addItem(stored.name);
    // No stored item is left selected; the edit text alone carries the name, so the fields keep
    // their numbers.
    m_name->setCurrentIndex(-1);
    m_name->setEditText(current);
}

void LabelLayoutDialog::nameChosen(int index)
{
    // The list items were added in the order of m_stored, so an index inside that range points at
    // the matching layout.
    if (index >= 0 && index < m_stored.size())
        showLayout(m_stored.at(index));
}

void LabelLayoutDialog::save()
{
    const LabelLayout sheet = layout();
    RunShowingErrors([&] {
        const QString refused = SaveStoredLayout(sheet);
        if (!refused.isEmpty()) {
            // A refusal (no name, a preset's name, or the reason from problem()) is shown and
            // leaves pbSavedName and the list as they were.
            ShowMessage(refused, QStringLiteral("Label Layouts"), PromptIcon::Warning);
            return;
        }
        pbSavedName = sheet.name;
        // Reloading shows the saved name in the edit field again, so a second Save replaces the
        // same row.
        reloadNames(sheet.name);
    });
}

void LabelLayoutDialog::remove()
{
    const QString name = m_name->currentText().trimmed();
    // Without a name there is no row to delete.
    if (name.isEmpty())
        return;
    RunShowingErrors([&] {
        DeleteStoredLayout(name);
        // Clearing this keeps the caller from looking for a layout that no longer exists.
        if (pbSavedName.compare(name, Qt::CaseInsensitive) == 0)
            pbSavedName.clear();
        reloadNames(QString());
    });
}

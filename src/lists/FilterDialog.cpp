/*
 * Builds a filter dialog from a FilterDefinition: one grid row per criterion, with each row's
 * check box, operator list and text boxes registered in three hashes under their settings keys.
 * fields() and setFields() convert between those controls and a FilterFields map. load() reads
 * that map from the settings file, and ok() writes it back before FilterCondition turns it into
 * pbFilter_String. Every close runs through done(), which marks the dialog for a fresh load() on
 * its next show, so edits not confirmed with OK are dropped.
 */
#include "FilterDialog.h"

#include "FilterCompany.h"
#include "FilterMaterial.h"
#include "FilterPerson.h"

#include "settings/ProgramFolder.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/RecordWidgets.h"
#include "shell/TextContrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The busy pointer for the length of a scope.
class BusyPointer
{
public:
    // Sets the wait cursor on construction and restores it on destruction; Qt keeps override
    // cursors on a stack, so each object must undo exactly its own push.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted because a copy would restore the cursor a second time when it went out of
    // scope.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// Colours the Base palette role, the one text entry widgets paint their background with;
// FixBackground changes a copy of the palette, which is then applied.
void SetFieldColour(QWidget *field, const QColor &colour)
{
    QPalette palette = field->palette();
    FixBackground(palette, QPalette::Base, colour);
    field->setPalette(palette);
}

QLineEdit *TextBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// The definition is held by reference, and the row toggle handlers hold references into its
// criteria, so it must outlive the dialog.
FilterDialog::FilterDialog(const FilterDefinition &definition, QWidget *parent)
    : QDialog(parent), m_definition(definition)
{
    setWindowTitle(definition.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto *grid = new QGridLayout(this);
    // The fixed size constraint sizes the dialog to its contents and keeps the user from resizing
    // it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    int row = 0;
    for (const FilterCriterion &criterion : definition.criteria)
        addCriterionRow(criterion, row++);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter confirms; Cancel is not auto-default, so Enter still
    // means OK even while Cancel has the focus.
    okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    m_cancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, row, 0, 1, 4);

    connect(okButton, &QPushButton::clicked, this, &FilterDialog::ok);
    connect(m_cancelButton, &QPushButton::clicked, this, &FilterDialog::cancel);

    // Fills the fields now and leaves m_loadOnShow false, so the first show does not read the
    // settings again.
    load();
}

void FilterDialog::addCriterionRow(const FilterCriterion &criterion, int row)
{
    // The dialog's layout is the grid made in the constructor, which must exist before any row is
    // added.
    auto *grid = static_cast<QGridLayout *>(layout());
    auto *check = new QCheckBox(criterion.caption, this);
    check->setObjectName(criterion.checkKey);
    // QHash::insert replaces, so two criteria with the same check key would leave only the later
    // check box reachable through the hash.
    m_checkBoxes.insert(criterion.checkKey, check);
    grid->addWidget(check, row, 0);

    // A name range gets a "from" box under fromKey and a "to" box under textKey; every other kind
    // gets an editable operator list and one text box spanning the last two columns.
    if (criterion.kind == CriterionKind::NameRange) {
        QLineEdit *from = TextBox(criterion.fromKey, this);
        QLineEdit *to = TextBox(criterion.textKey, this);
        m_textBoxes.insert(criterion.fromKey, from);
        m_textBoxes.insert(criterion.textKey, to);
        grid->addWidget(from, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("to:"), this), row, 2);
        grid->addWidget(to, row, 3);
    } else {
        QComboBox *operatorBox = EditableList(criterion.operatorKey, this);
        operatorBox->addItems(criterion.operators);
        m_operatorBoxes.insert(criterion.operatorKey, operatorBox);
        QLineEdit *text = TextBox(criterion.textKey, this);
        m_textBoxes.insert(criterion.textKey, text);
        grid->addWidget(operatorBox, row, 1);
        grid->addWidget(text, row, 2, 1, 2);
    }
    connect(check, &QCheckBox::toggled, this, [this, &criterion] { applyEnabledState(criterion); });
}

QColor FilterDialog::enabledFieldColour()
{
    return QColor(255, 255, 255);
}

QColor FilterDialog::disabledFieldColour()
{
    return QColor(192, 192, 255);
}

void FilterDialog::applyEnabledState(const FilterCriterion &criterion)
{
    // Only criteria added by addCriterionRow reach here, so the check box is always in the hash;
    // keys under which no control was registered yield nullptr below and are skipped.
    const bool enabled = m_checkBoxes.value(criterion.checkKey)->isChecked();
    QList<QWidget *> controls;
    for (const QString &key : {criterion.fromKey, criterion.textKey}) {
        if (QLineEdit *box = m_textBoxes.value(key))
            controls << box;
    }
    if (QComboBox *box = m_operatorBoxes.value(criterion.operatorKey))
        controls << box;
    for (QWidget *control : std::as_const(controls)) {
        control->setEnabled(enabled);
        SetFieldColour(control, enabled ? enabledFieldColour() : disabledFieldColour());
    }
}

FilterFields FilterDialog::fields() const
{
    FilterFields values;
    for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it)
        values.insert(it.key(), it.value()->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (auto it = m_operatorBoxes.cbegin(); it != m_operatorBoxes.cend(); ++it)
        values.insert(it.key(), it.value()->currentText());
    for (auto it = m_textBoxes.cbegin(); it != m_textBoxes.cend(); ++it)
        values.insert(it.key(), it.value()->text());
    return values;
}

void FilterDialog::setFields(const FilterFields &values)
{
    // A missing key reads as an empty string, leaving the box unchecked and the text fields empty.
    for (auto it = m_checkBoxes.cbegin(); it != m_checkBoxes.cend(); ++it)
        it.value()->setChecked(values.value(it.key()) == QLatin1String("1"));
    for (auto it = m_operatorBoxes.cbegin(); it != m_operatorBoxes.cend(); ++it) {
        // A typed operator that is none of the offered ones is kept as text.
        QComboBox *box = it.value();
        const QString text = values.value(it.key());
        // findText gives -1 for text that is not offered, and index -1 clears any earlier
        // selection before the edit text is set.
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
        box->setEditText(text);
    }
    for (auto it = m_textBoxes.cbegin(); it != m_textBoxes.cend(); ++it)
        it.value()->setText(values.value(it.key()));
    // setChecked emits toggled only on a change, so a box that stays unchecked would never grey
    // its row; applying every criterion here covers that, e.g. the first load of an all-off
    // filter.
    for (const FilterCriterion &criterion : m_definition.criteria)
        applyEnabledState(criterion);
}

void FilterDialog::load()
{
    pbCurrent_Form = m_definition.section;
    setFields(ReadFilterFields(m_definition, SettingsFilePath()));
    ApplyFormFont(*this);
    m_loadOnShow = false;
}

void FilterDialog::ok()
{
    {
        // The inner scope ends the busy pointer before accept(), so the wait cursor is gone when
        // the dialog closes.
        const BusyPointer busy;
        FilterFields values = fields();
        // The fields are written before the condition is built from the same values, so the stored
        // settings and pbFilter_String describe the same filter.
        WriteFilterFields(m_definition, values, SettingsFilePath());
        pbFilter_String = FilterCondition(m_definition, values);
        // Shows the open upper bound a name range took.
        setFields(values);
    }
    accept();
    pbFilterIni = true;
}

void FilterDialog::cancel()
{
    // Only the status is written; the stored criteria stay as they were and come back through the
    // reload that done() arranges.
    WriteFilterStatus(m_definition.section, false, SettingsFilePath());
    pbFilterIni = false;
    pbFilter_String.clear();
    reject();
}

void FilterDialog::showEvent(QShowEvent *event)
{
    if (m_loadOnShow)
        load();
    QDialog::showEvent(event);
    FocusFirstControls(this);
}

void FilterDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc is the Cancel button; only the close box leaves everything as it was.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the button runs cancel(), so Esc also writes the status off; QDialog's own Esc
        // handling would call reject() and skip that.
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FilterDialog::done(int result)
{
    // OK, Cancel, Esc and the close box all end here, so any close makes the next show re-read the
    // settings.
    m_loadOnShow = true;
    QDialog::done(result);
}

std::unique_ptr<FilterDialog> CreateFilterDialog(const QString &kind, QWidget *parent)
{
    if (kind == QLatin1String("Company"))
        return std::make_unique<FilterCompany>(parent);
    if (kind == QLatin1String("Material"))
        return std::make_unique<FilterMaterial>(parent);
    if (kind == QLatin1String("Person"))
        return std::make_unique<FilterPerson>(parent);
    return nullptr;
}

QString StoredFilterCondition(const QString &kind)
{
    const FilterDefinition *definition = FilterDefinitionOfKind(kind);
    // Nothing is replayed unless the kind has a definition and its stored status reads exactly
    // "On".
    if (!definition || ReadFilterStatus(definition->section, SettingsFilePath()) != QLatin1String("On"))
        return {};
    // The constructor loads the stored fields; ok() writes them back and builds the condition
    // without the dialog being shown, and the dialog is destroyed on return.
    const std::unique_ptr<FilterDialog> dialog = CreateFilterDialog(kind);
    dialog->ok();
    return dialog->pbFilterIni ? dialog->pbFilter_String : QString();
}

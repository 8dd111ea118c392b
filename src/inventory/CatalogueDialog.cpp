/*
 * A base dialog for naming a catalogue entry and choosing its parent, which a subclass fills
 * through load(). Each showing by the program clears both fields, shows the parent row again,
 * calls load() and then sets the form font and focus. openEntry is the helper load() can use: it
 * picks the title from tekKey, fills the parent list without the entry's own subtree and, when the
 * entry exists, its name and parent. OK copies the trimmed name and the parent key into pbName and
 * pbParent and sets pbOk; every other way out leaves pbOk false.
 */
#include "inventory/CatalogueDialog.h"

#include "data/DataError.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/EntryLists.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CatalogueDialog::CatalogueDialog(const QString &objectName, const QString &designCaption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(objectName);
    setWindowTitle(designCaption);
    setModal(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setMinimumWidth(260);
    auto *nameLabel = new QLabel(QStringLiteral("Name"), this);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    nameLabel->setBuddy(m_name);
    m_parent = new QComboBox(this);
    m_parent->setObjectName(QStringLiteral("cmbParent"));
    m_parentLabel = new QLabel(QStringLiteral("Parent"), this);
    m_parentLabel->setObjectName(QStringLiteral("lblParent"));
    m_parentLabel->setBuddy(m_parent);

    m_ok = MakeDialogButton(*this, QStringLiteral("OKButton"), QStringLiteral("OK"), true);
    m_cancel = MakeDialogButton(*this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));

    auto *fields = new QFormLayout;
    fields->addRow(nameLabel, m_name);
    fields->addRow(m_parentLabel, m_parent);
    LayOutDialog(*this, fields, {m_ok, m_cancel});

    connect(m_ok, &QPushButton::clicked, this, &CatalogueDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CatalogueDialog::reject);
}

void CatalogueDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised, so
    // only a show by the program resets the dialog and a restored one keeps what the user typed.
    if (event->spontaneous())
        return;
    // Reset before load() so each showing starts from defaults, even when a subclass hid the
    // parent row last time or leaves a field untouched.
    pbOk = false;
    m_name->clear();
    m_parent->clear();
    showParent(true);
    // A DataError from load() is shown as a message and the dialog still opens, possibly with
    // empty fields.
    try {
        load();
    } catch (const DataError &error) {
        ShowMessage(error.description());
    }
    ApplyFormFont(*this);
    m_name->setFocus();
}

void CatalogueDialog::openEntry(const QString &table, const QString &newTitle, const QString &editTitle)
{
    setWindowTitle(tekKey <= 0 ? newTitle : editTitle);
    // An entry cannot move below itself: it and its descendants are not offered.
    FillEntries(m_parent, CatalogueTree(table, tekKey));
    // A new entry has nothing to read; the name stays empty because showEvent cleared it.
    if (tekKey <= 0)
        return;
    const std::optional<CatalogueEntry> entry = ReadCatalogueEntry(table, tekKey);
    // A key that is not found leaves the dialog as for a new entry, but under the edit title.
    if (!entry)
        return;
    m_name->setText(entry->name);
    SelectByItemData(m_parent, entry->parent);
}

void CatalogueDialog::showParent(bool shown)
{
    m_parent->setVisible(shown);
    m_parentLabel->setVisible(shown);
}

void CatalogueDialog::okClicked()
{
    pbOk = true;
    pbName = m_name->text().trimmed();
    // A hidden parent row yields 0 whatever the combo holds, so a subclass that hides it always
    // gets no parent.
    pbParent = m_parent->isHidden() ? 0 : SelectedItemData(m_parent);
    accept();
}

void CatalogueDialog::reject()
{
    // Escape and the window's close button also end in reject(), so pbOk is true only after OK.
    pbOk = false;
    QDialog::reject();
}

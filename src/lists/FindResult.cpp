/*
 * Lists the records a search found by name, keeping each record's key in its item's Qt::UserRole
 * data. OK or a double click stores the current item's key in pbKey and accepts. Cancel, Esc and
 * the close box all go through the reject() override, which zeroes pbKey.
 */
#include "FindResult.h"

#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/Prompts.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FindResult::FindResult(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FindResult"));
    setWindowTitle(QStringLiteral("Search result"));
    setModal(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setMinimumSize(320, 220);
    QPushButton *ok = MakeDialogButton(*this, QStringLiteral("cmdOK"), QStringLiteral("OK"), true);
    QPushButton *cancel = MakeDialogButton(*this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));

    auto *fields = new QVBoxLayout;
    fields->addWidget(m_list);
    LayOutDialog(*this, fields, {ok, cancel});
    ApplyFormFont(*this);

    connect(ok, &QPushButton::clicked, this, &FindResult::okClicked);
    connect(cancel, &QPushButton::clicked, this, &FindResult::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &FindResult::okClicked);
}

void FindResult::setEntries(const QList<FoundRecord> &records)
{
    m_list->clear();
    for (const FoundRecord &record : records) {
        auto *entry = new QListWidgetItem(record.name, m_list);
        entry->setData(Qt::UserRole, record.key);
    }
    // Selecting the first row lets OK pick it without a click; an empty list leaves no current
    // item.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

qint32 FindResult::choose(const QList<FoundRecord> &records, QWidget *parent)
{
    // A fresh dialog starts with pbKey 0, so OK with no current item also returns 0.
    FindResult dialog(parent);
    dialog.setEntries(records);
    ShowModal(dialog);
    return dialog.pbKey;
}

void FindResult::okClicked()
{
    if (const QListWidgetItem *entry = m_list->currentItem())
        pbKey = entry->data(Qt::UserRole).toInt();
    accept();
}

void FindResult::reject()
{
    pbKey = 0;
    QDialog::reject();
}

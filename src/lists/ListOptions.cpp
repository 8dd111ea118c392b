/*
 * Runs the column options dialog of one list kind. It has two lists: the available fields kept
 * sorted by caption and the shown fields in display order, each entry carrying its column index as
 * Qt::UserRole data. Every show calls load, which rebuilds the column table, fills the shown list
 * from the kind's column file and offers every captioned column not already shown. The arrow
 * buttons move entries between the lists and Up and Down swap neighbours. Only OK writes anything
 * (the settings keys of both lists and the column file) and sets pbOk.
 */
#include "ListOptions.h"

#include "ColumnFile.h"
#include "ReminderPause.h"

#include "shell/FormFont.h"
#include "settings/ProgramFolder.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "settings/SettingsFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keys List1Item0 .. List1Item24 and List2Item0 .. List2Item24.
constexpr int kListKeyCount = 25;

QPushButton *Button(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Not auto-default, so Enter presses only OK, the one default button, whichever button has
    // focus.
    button->setAutoDefault(false);
    return button;
}

QListWidget *List(const QString &name, bool sorted, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSortingEnabled(sorted);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

void AddEntry(QListWidget *list, const QString &caption, int index)
{
    auto *entry = new QListWidgetItem(caption);
    // The column index rides along as item data; WriteListKeys writes it back.
    entry->setData(Qt::UserRole, index);
    list->addItem(entry);
}

// The selected entry, or -1.
int SelectedRow(const QListWidget *list)
{
    const QListWidgetItem *entry = list->currentItem();
    // A current item need not be selected, so it counts only when it is.
    return entry && entry->isSelected() ? list->row(entry) : -1;
}

void WriteListKeys(const QString &section, const QString &prefix, const QListWidget *list)
{
    for (int position = 0; position < kListKeyCount; ++position) {
        // All 25 keys are written each time: with 3 shown entries, List2Item0 to List2Item2 get
        // their indexes and List2Item3 to List2Item24 get -1. Entries past the 25th are not
        // written.
        const int number = position < list->count() ? list->item(position)->data(Qt::UserRole).toInt() : -1;
        WriteSetting(SettingsFilePath(), section, prefix + QString::number(position),
                     QString::number(number));
    }
}

} // namespace

ListOptions::ListOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ListOptions"));
    setWindowTitle(QStringLiteral("List Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    m_available = List(QStringLiteral("List1"), true, this);
    m_shown = List(QStringLiteral("List2"), false, this);
    auto *selectButton = Button(QStringLiteral("cmdSelect"), QStringLiteral(">"), this);
    auto *unselectButton = Button(QStringLiteral("cmdUnSelect"), QStringLiteral("<"), this);
    auto *upButton = Button(QStringLiteral("cmdUP"), QStringLiteral("Up"), this);
    auto *downButton = Button(QStringLiteral("cmdDown"), QStringLiteral("Down"), this);
    auto *okButton = Button(QStringLiteral("OKButton"), QStringLiteral("OK"), this);
    auto *cancelButton = Button(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), this);
    okButton->setDefault(true);

    auto *grid = new QGridLayout(this);
    // The dialog takes the layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(QStringLiteral("Fields:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Show Fields:"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    auto *moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    moveButtons->addWidget(selectButton);
    moveButtons->addWidget(unselectButton);
    moveButtons->addStretch();
    grid->addLayout(moveButtons, 1, 1);
    grid->addWidget(m_shown, 1, 2);
    auto *orderButtons = new QVBoxLayout;
    orderButtons->addStretch();
    orderButtons->addWidget(upButton);
    orderButtons->addWidget(downButton);
    orderButtons->addStretch();
    grid->addLayout(orderButtons, 1, 3);
    // Tab goes across as the columns stand: the move buttons sit between the lists.
    setTabOrder(m_available, selectButton);
    setTabOrder(selectButton, unselectButton);
    setTabOrder(unselectButton, m_shown);
    setTabOrder(m_shown, upButton);
    auto *closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(okButton);
    closeButtons->addWidget(cancelButton);
    grid->addLayout(closeButtons, 2, 0, 1, 4);

    connect(selectButton, &QPushButton::clicked, this, &ListOptions::selectField);
    connect(unselectButton, &QPushButton::clicked, this, &ListOptions::unselectField);
    connect(upButton, &QPushButton::clicked, this, [this] { moveShownField(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveShownField(1); });
    connect(okButton, &QPushButton::clicked, this, &ListOptions::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &ListOptions::cancel);
}

bool ListOptions::run(const QString &kind, bool onLocation, QWidget *parent)
{
    // The pause lives until run returns, so it spans the whole modal loop.
    const ReminderPause pause;
    ListOptions dialog(parent);
    dialog.pbRegim = kind;
    dialog.OnLocation = onLocation;
    ShowModal(dialog);
    // Only confirm sets pbOk; closing by the title bar or Cancel leaves the false that load set.
    return dialog.pbOk;
}

void ListOptions::showEvent(QShowEvent *event)
{
    // Loading before the base show fills the lists before they appear; each show reloads, so moves
    // left without OK are dropped.
    load();
    QDialog::showEvent(event);
}

void ListOptions::load()
{
    pbOk = false;
    // A fresh table, so a second load keeps no captions from the first.
    m_table = ColumnTable();
    LoadColumnTable(pbRegim, m_table, OnLocation);

    // A missing file leaves the shown list empty; indexes 1 to 25 only.
    LoadItemDataFile(ColumnFileName(pbRegim), m_shown, m_table.ColumnCaptions);

    QList<int> shown;
    for (int row = 0; row < m_shown->count(); ++row)
        shown << m_shown->item(row)->data(Qt::UserRole).toInt();
    m_available->clear();
    // Only columns with a caption are offered, and none already in the shown list; e.g. index 5
    // with a caption and absent from the shown list becomes an available entry.
    for (int index = 0; index < kColumnTableSize; ++index) {
        if (!m_table.ColumnCaptions.at(index).isEmpty() && !shown.contains(index))
            AddEntry(m_available, m_table.ColumnCaptions.at(index), index);
    }
    ApplyFormFont(*this);
}

void ListOptions::selectField()
{
    const int row = SelectedRow(m_available);
    if (row < 0)
        return;
    // The entry moves over whole and is appended at the end of the shown list.
    m_shown->addItem(m_available->takeItem(row));
}

void ListOptions::unselectField()
{
    const int row = SelectedRow(m_shown);
    if (row < 0)
        return;
    // Back in the available list it takes its place in caption order.
    m_available->addItem(m_shown->takeItem(row));
}

void ListOptions::moveShownField(int step)
{
    const int row = SelectedRow(m_shown);
    const int target = row + step;
    // At the top with step -1 the target is -1, and at the bottom with +1 it equals the count;
    // both leave the order unchanged.
    if (row < 0 || target < 0 || target >= m_shown->count())
        return;
    // The two entries swap their captions and column indexes instead of moving. The current row
    // follows the target, so repeated clicks keep moving the same field.
    QListWidgetItem *entry = m_shown->item(row);
    QListWidgetItem *neighbour = m_shown->item(target);
    const QString caption = entry->text();
    const QVariant number = entry->data(Qt::UserRole);
    entry->setText(neighbour->text());
    entry->setData(Qt::UserRole, neighbour->data(Qt::UserRole));
    neighbour->setText(caption);
    neighbour->setData(Qt::UserRole, number);
    m_shown->setCurrentRow(target);
}

void ListOptions::confirm()
{
    // E.g. "MaterialList" for the item list.
    const QString section = pbRegim + QStringLiteral("List");
    WriteListKeys(section, QStringLiteral("List1Item"), m_available);
    WriteListKeys(section, QStringLiteral("List2Item"), m_shown);
    // An empty shown list leaves the old column file in place.
    SaveItemDataFile(ColumnFileName(pbRegim), m_shown);
    pbOk = true;
    accept();
}

void ListOptions::cancel()
{
    pbOk = false;
    reject();
}

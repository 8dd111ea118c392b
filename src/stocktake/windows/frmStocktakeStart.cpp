/*
 * Lets the user either start a new stocktake for a location, with or without its sub-locations and
 * optionally limited to one category, or choose an existing stocktake to continue. Nothing is read
 * in the constructor: load fills the location and category lists and the stocktake list, once, on
 * the first show or when called directly. fillStocktakes rebuilds the list from StocktakeBook and
 * runs again when Show closed is toggled. Start and Continue both accept with pbNumber set, and
 * pbStarted tells which was used; any refusal shows a warning and leaves the dialog open.
 */
#include "frmStocktakeStart.h"

#include "StocktakeBook.h"
#include "StocktakeHelp.h"
#include "StocktakeReports.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/EntryLists.h"
#include "reports/BusyCursor.h"
#include "shell/DialogLayout.h"
#include "shell/HelpViewer.h"
#include "shell/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every refusal and data error is shown as a warning titled Stocktake, in front of this dialog.
void ShowRefusal(const QString &text, QWidget *parent)
{
    PromptMessage message;
    message.text = text;
    message.title = QStringLiteral("Stocktake");
    message.icon = PromptIcon::Warning;
    message.parent = parent;
    Prompts::instance().message(message);
}

} // namespace

frmStocktakeStart::frmStocktakeStart(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStocktakeStart"));
    setWindowTitle(QStringLiteral("Stocktake"));
    setProperty("helpTopic", kStocktakeHelpTopic);

    m_location = Named(new QComboBox(this), QStringLiteral("cboLocation"));
    m_withSub = Named(new QCheckBox(QStringLiteral("With its &sub-locations"), this),
                      QStringLiteral("chkSubLocations"));
    m_category = Named(new QComboBox(this), QStringLiteral("cboCategory"));
    // Each row keeps its stocktake number as Qt::UserRole data in column 0, which continueChosen
    // reads instead of parsing the text.
    m_stocktakes = Named(new QTreeWidget(this), QStringLiteral("lstStocktakes"));
    m_stocktakes->setRootIsDecorated(false);
    m_stocktakes->setAllColumnsShowFocus(true);
    m_stocktakes->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Location"),
                                   QStringLiteral("Category"), QStringLiteral("Started"),
                                   QStringLiteral("Counted"), QStringLiteral("Status")});
    m_stocktakes->setMinimumSize(520, 140);
    m_showClosed = Named(new QCheckBox(QStringLiteral("Show c&losed stocktakes"), this),
                         QStringLiteral("chkShowClosed"));

    auto *fields = new QVBoxLayout;
    auto *scope = new QFormLayout;
    scope->addRow(Caption(QStringLiteral("lblLocation"), QStringLiteral("&Location:"), m_location, this),
                  m_location);
    scope->addRow(QString(), m_withSub);
    scope->addRow(Caption(QStringLiteral("lblCategory"), QStringLiteral("C&ategory:"), m_category, this),
                  m_category);
    fields->addLayout(scope);
    fields->addSpacing(8);
    fields->addWidget(Caption(QStringLiteral("lblStocktakes"), QStringLiteral("Stocktakes s&tarted before:"),
                              m_stocktakes, this));
    fields->addWidget(m_stocktakes);
    fields->addWidget(m_showClosed);

    QPushButton *startButton =
        MakeDialogButton(*this, QStringLiteral("cmdStart"), QStringLiteral("&Start"), true);
    m_continue = MakeDialogButton(*this, QStringLiteral("cmdContinue"), QStringLiteral("C&ontinue"));
    QPushButton *cancel = MakeDialogButton(*this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    QPushButton *help = MakeDialogButton(*this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    LayOutDialog(*this, fields, {startButton, m_continue, cancel}, {help});

    connect(startButton, &QPushButton::clicked, this, &frmStocktakeStart::start);
    connect(m_continue, &QPushButton::clicked, this, &frmStocktakeStart::continueChosen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kStocktakeHelpTopic); });
    // Toggling Show closed rebuilds the whole list, and its current row moves back to the first.
    connect(m_showClosed, &QCheckBox::toggled, this, &frmStocktakeStart::fillStocktakes);
    connect(m_stocktakes, &QTreeWidget::itemDoubleClicked, this, &frmStocktakeStart::continueChosen);
    // Continue stays enabled only while a row is current.
    connect(m_stocktakes, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { m_continue->setEnabled(current != nullptr); });
}

void frmStocktakeStart::showEvent(QShowEvent *event)
{
    // m_loaded makes this run once, even if the dialog is shown again; a direct call to load
    // before showing also sets it, so the lists are not read twice.
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
}

void frmStocktakeStart::load()
{
    // The flag is set before reading, so a load that fails is not retried on a later show.
    m_loaded = true;
    try {
        const BusyCursor busy;
        // If a catalogue read throws, the rest of the try block is skipped, but the location
        // choice and the stocktake list below are still set up.
        FillEntries(m_location, CatalogueTree(QStringLiteral("Location")));
        m_category->clear();
        // Key 0 stands for every category, and start passes it on as is in the scope.
        m_category->addItem(QStringLiteral("(every category)"), 0);
        for (const ListEntry &entry : CatalogueTree(QStringLiteral("MaterialGroup")))
            m_category->addItem(entry.caption, entry.key);
        m_category->setCurrentIndex(0);
    } catch (const DataError &error) {
        ShowRefusal(error.description(), this);
    }
    const int chosen = m_location->findData(pbLocation);
    // pbLocation is preselected when the list has it; otherwise the first location is chosen, or
    // none (-1) when the list is empty. In that case, currentData is invalid, toInt gives 0 and
    // start refuses.
    m_location->setCurrentIndex(chosen >= 0 ? chosen : (m_location->count() > 0 ? 0 : -1));
    fillStocktakes();
}

void frmStocktakeStart::fillStocktakes()
{
    // The list is cleared first, so after a failed read it shows no rows and Continue is disabled.
    m_stocktakes->clear();
    QList<StocktakeInfo> stocktakes;
    try {
        stocktakes = StocktakeBook::instance().list();
    } catch (const DataError &error) {
        ShowRefusal(error.description(), this);
    }
    const QLocale locale;
    for (const StocktakeInfo &info : stocktakes) {
        const bool open = info.status == StocktakeStatus::Open;
        // Closed stocktakes are skipped unless the box is checked; any status other than Open is
        // shown as Applied.
        if (!open && !m_showClosed->isChecked())
            continue;
        auto *row = new QTreeWidgetItem(m_stocktakes);
        row->setData(0, Qt::UserRole, info.number);
        row->setText(0, QString::number(info.number));
        row->setText(1,
                     info.locationPath +
                         (info.scope.withSubLocations ? QStringLiteral(" (with sub-locations)") : QString()));
        row->setText(2, info.categoryPath);
        row->setText(3, locale.toString(info.started, QLocale::ShortFormat));
        // For example, 5 lines counted out of 20 reads "5 of 20".
        row->setText(4, QStringLiteral("%1 of %2").arg(info.countedLines).arg(info.lines));
        row->setText(5, open ? QStringLiteral("Open") : QStringLiteral("Applied"));
    }
    // Columns are sized after all rows exist, so each fits its longest text.
    for (int column = 0; column < m_stocktakes->columnCount(); ++column)
        m_stocktakes->resizeColumnToContents(column);
    if (m_stocktakes->topLevelItemCount() > 0)
        m_stocktakes->setCurrentItem(m_stocktakes->topLevelItem(0));
    // This is set explicitly so that the empty-list case also ends with Continue disabled.
    m_continue->setEnabled(m_stocktakes->currentItem() != nullptr);
}

void frmStocktakeStart::start()
{
    StocktakeScope scope;
    scope.location = m_location->currentData().toInt();
    scope.withSubLocations = m_withSub->isChecked();
    scope.category = m_category->currentData().toInt();
    // No location chosen (0, or an invalid entry read as 0) is refused before the book is asked,
    // and focus goes to the location box.
    if (scope.location <= 0) {
        ShowRefusal(QStringLiteral("Choose the location to count."), this);
        m_location->setFocus();
        return;
    }
    try {
        const BusyCursor busy;
        // The book may refuse the scope, for example when a stocktake is already open there; its
        // reason is shown and pbNumber keeps its earlier value.
        pbNumber = StocktakeBook::instance().start(scope);
    } catch (const DataError &error) {
        ShowRefusal(error.description(), this);
        return;
    }
    pbStarted = true;
    accept();
}

void frmStocktakeStart::continueChosen()
{
    QTreeWidgetItem *chosen = m_stocktakes->currentItem();
    // Nothing happens without a current row; a double-click always supplies one.
    if (!chosen)
        return;
    pbNumber = chosen->data(0, Qt::UserRole).toInt();
    // Cleared explicitly, so a value left over from an earlier use of the dialog cannot suggest a
    // new start.
    pbStarted = false;
    accept();
}

/*
 * Builds an MDI child list window on top of ListWindowCore: a splitter holds the view combo, tree
 * and group buttons on one side and the command bar and grid on the other, with a status bar
 * below. The window loads itself on its first show after being created or closed. loadWindow sets
 * up the kind and restores the stored view, and the overridden hooks show the node text, the
 * counts and the buttons. A static registry of open windows lets other code find a loaded window
 * of a kind or reload them all. Closing stores the view, the node and the column widths; closing
 * the item list also calls the end-of-program function.
 */
#include "lists/PersonListF.h"

#include "CommandKeys.h"
#include "CommandPictures.h"
#include "FilterDialog.h"
#include "ListGrid.h"
#include "ListNavigator.h"
#include "ListOptions.h"
#include "ListSidePanel.h"
#include "ListTree.h"
#include "access/Login.h"
#include "data/DataOperations.h"
#include "data/ItemMinimum.h"
#include "shell/FormFont.h"
#include "shell/GridExport.h"
#include "shell/HelpViewer.h"
#include "shell/MainForm1.h"
#include "shell/OverdueRents.h"
#include "shell/RecordWidgets.h"
#include "shell/ScanInput.h"
#include "shell/Twips.h"

#include <QAbstractButton>
#include <QAction>
#include <tuple>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lengths of the layout, in twips.
constexpr double kEdge = 20;       // tree left, tops of the panels
constexpr double kGridRight = 50;  // between the grid and the window's right edge
constexpr double kGridBottom = 10; // between the grid and the status bar
constexpr double kNavigatorBottom = 220;
constexpr double kNavigatorRight = 500;
// The tree side goes back to this width at every load.
constexpr double kDesignTreeWidth = 4000;

// The function stays empty until setEndProgramFunction is called; closeEvent falls back to the
// main form then.
std::function<void()> &EndProgramFunction()
{
    static std::function<void()> endProgram;
    return endProgram;
}

// QPointer entries turn null when a window is deleted, so the lookups skip them.
QList<QPointer<PersonListF>> &OpenWindows()
{
    static QList<QPointer<PersonListF>> windows;
    return windows;
}

} // namespace

PersonListF::PersonListF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PersonListF"));
    // Closing only hides the window; closeEvent sets m_loadPending so that the next show loads it
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    OpenWindows().append(this);
}

PersonListF::~PersonListF()
{
    // Both this window and any entries already nulled are removed.
    OpenWindows().removeAll(QPointer<PersonListF>(this));
    OpenWindows().removeAll(QPointer<PersonListF>());
}

PersonListF *PersonListF::openWindowOfKind(const QString &kind)
{
    for (const QPointer<PersonListF> &window : std::as_const(OpenWindows())) {
        // A window of the kind is returned only while it is loaded.
        if (window && window->pbRegim == kind && window->isLoaded())
            return window;
    }
    return nullptr;
}

void PersonListF::reloadOpenWindows()
{
    // The loop runs over a copy, so the registry can change during a reload without disturbing it.
    const QList<QPointer<PersonListF>> windows = OpenWindows();
    for (const QPointer<PersonListF> &window : windows) {
        if (window)
            window->reloadFromDatabase();
    }
}

void PersonListF::reloadFromDatabase()
{
    // Closed or unloaded windows are skipped.
    if (!isLoaded())
        return;
    // The view is selected again where the user stands, as a new load would
    // open it: the groups may have changed as well as the records.
    storeView();
    // The view and the node are written first, so that SelectView reads back where the user was.
    storeNodeKey();
    SelectView();
}

void PersonListF::setEndProgramFunction(std::function<void()> endProgram)
{
    EndProgramFunction() = std::move(endProgram);
}

QIcon PersonListF::listPicture(const QString &key)
{
    return ListPicture(key);
}

// --- Controls ----------------------------------------------------------------------

QToolButton *PersonListF::addCommandButton(const char *name, const QString &toolTip, const QString &iconKey,
                                           void (PersonListF::*command)())
{
    auto *button = new QToolButton(m_commandBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    // An empty icon key gives the standard file icon; every caller here passes an empty key and
    // then sets its own icon.
    button->setIcon(iconKey.isEmpty() ? StandardPicture(QStyle::SP_FileIcon) : listPicture(iconKey));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // A null command leaves the button unconnected; the export button is wired by
    // InstallCsvExport, and the hidden buttons have no command.
    if (command)
        connect(button, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
    m_commandBar->layout()->addWidget(button);
    // Buttons are found by object name; installKeys and commandButton use this map.
    m_commandButtons.insert(button->objectName(), button);
    return button;
}

void PersonListF::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splList"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);
    outer->addWidget(m_splitter, 1);

    // Left: the view combo, the tree, the group buttons.
    m_side = new ListSidePanel(m_splitter);
    // Each group button of the side panel calls its member function through the captured pointer.
    for (const auto &[name, command] : {std::pair{"cmdNewGroup", &PersonListF::cmdNewGroup_Click},
                                        std::pair{"cmdEditGroup", &PersonListF::cmdEditGroup_Click},
                                        std::pair{"cmdDeleteGroup", &PersonListF::cmdDeleteGroup_Click}}) {
        connect(m_side->groupButton(name), &QToolButton::clicked, this,
                [this, groupCommand = command] { (this->*groupCommand)(); });
    }
    ListTree *tree = m_side->tree();
    QComboBox *viewCombo = m_side->viewCombo();

    // Right: the command bar above the grid.
    auto *right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("pctGrid"));
    auto *rightColumn = new QVBoxLayout(right);
    // The margins are given in twips and converted for this widget's screen.
    rightColumn->setContentsMargins(0, TwipsToPixelsY(kEdge, this), TwipsToPixelsX(kGridRight, this),
                                    TwipsToPixelsY(kGridBottom, this));
    rightColumn->setSpacing(TwipsToPixelsY(kEdge, this));
    m_commandBar = new QWidget(right);
    m_commandBar->setObjectName(QStringLiteral("picButtons"));
    auto *commandRow = new QHBoxLayout(m_commandBar);
    commandRow->setContentsMargins(0, 0, 0, 0);
    commandRow->setSpacing(2);
    addCommandButton("cmdNew", QStringLiteral("New "), QString(), &PersonListF::cmdNew_Click)
        ->setIcon(CommandPicture(ListCommand::New));
    addCommandButton("cmdEdit", QStringLiteral("Edit record"), QString(), &PersonListF::cmdEdit_Click)
        ->setIcon(CommandPicture(ListCommand::Edit));
    addCommandButton("cmdDelete", QStringLiteral("Delete "), QString(), &PersonListF::cmdDelete_Click)
        ->setIcon(CommandPicture(ListCommand::Delete));
    addCommandButton("cmdFind", QStringLiteral("Find"), QString(), &PersonListF::cmdFind_Click)
        ->setIcon(CommandPicture(ListCommand::Find));
    addCommandButton("cmdReceiv", QStringLiteral("Item Receiving"), QString(), &PersonListF::cmdReceiv_Click)
        ->setIcon(CommandPicture(ListCommand::Receive));
    addCommandButton("cmdSend", QStringLiteral("Item Shipping"), QString(), &PersonListF::cmdSend_Click)
        ->setIcon(CommandPicture(ListCommand::Ship));
    addCommandButton("cmdTransfer", QStringLiteral("Transfer item between locations"), QString(),
                     &PersonListF::cmdTransfer_Click)
        ->setIcon(CommandPicture(ListCommand::Transfer));
    addCommandButton("cmdPrint", QStringLiteral("Print List"), QString(), &PersonListF::cmdPrint_Click)
        ->setIcon(CommandPicture(ListCommand::Print));
    addCommandButton("cmdLabels", QStringLiteral("Print Labels"), QString(), &PersonListF::cmdLabels_Click)
        ->setIcon(CommandPicture(ListCommand::Labels));
    // This button gets no command here; InstallCsvExport below connects it.
    QToolButton *exportCsv =
        addCommandButton("cmdExportCsv", QStringLiteral("Export to CSV"), QString(), nullptr);
    exportCsv->setIcon(CommandPicture(ListCommand::ExportCsv));
    addCommandButton("cmdFilter", QStringLiteral("Filter"), QString(), &PersonListF::cmdFilter_Click)
        ->setIcon(CommandPicture(ListCommand::Filter));
    addCommandButton("cmdOptions", QStringLiteral(" Screen Options"), QString(),
                     &PersonListF::cmdOptions_Click)
        ->setIcon(CommandPicture(ListCommand::Options));
    addCommandButton("cmdHelp", QStringLiteral("Help, F1"), QString(), &PersonListF::cmdHelp_Click)
        ->setIcon(CommandPicture(ListCommand::Help));
    // The display modes of time sheets and Gantt charts are not part of
    // this program: their buttons stay hidden.
    for (const char *name : {"chkTimeSheet", "chkGantt", "chkGanttP"})
        addCommandButton(name, QString(), QString(), nullptr)->hide();
    commandRow->addStretch(1);
    rightColumn->addWidget(m_commandBar);
    // This must run after all command buttons exist, because it copies m_commandButtons.
    installKeys();
    auto *grid = new ListGrid(right);
    grid->setDragIcon(listPicture(QStringLiteral("const")).pixmap(32, 32));
    // The file name comes from the window title; the extra minimum columns are computed when the
    // export runs.
    InstallCsvExport(
        grid, [this] { return windowTitle() + QStringLiteral(".csv"); }, exportCsv,
        [this] { return exportedMinimumColumns(); });
    // The item list's own commands in the grid's context menu.
    for (const auto &[name, caption, command] :
         {std::tuple{"actLabels", "Print labels...", &PersonListF::cmdLabels_Click},
          std::tuple{"actInStoreCodes", "Give in-store bar codes...", &PersonListF::cmdInStoreCodes_Click}}) {
        // Both actions start hidden; showNodeButtons shows them for item rows.
        auto *action = new QAction(QString::fromLatin1(caption), grid);
        action->setObjectName(QString::fromLatin1(name));
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, itemCommand = command] { (this->*itemCommand)(); });
        grid->addAction(action);
    }
    rightColumn->addWidget(grid, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusNode = new QLabel(m_statusBar);
    m_statusNode->setObjectName(QStringLiteral("StatusPanel1"));
    m_statusCell = new QLabel(m_statusBar);
    m_statusCell->setObjectName(QStringLiteral("StatusPanel2"));
    // The overdue and below-minimum panels start hidden and show once a load reports a count of 0
    // or more.
    m_statusOverdue = new QLabel(m_statusBar);
    m_statusOverdue->setObjectName(QStringLiteral("StatusOverdue"));
    m_statusOverdue->hide();
    m_statusBelowMinimum = new QLabel(m_statusBar);
    m_statusBelowMinimum->setObjectName(QStringLiteral("StatusBelowMinimum"));
    m_statusBelowMinimum->hide();
    m_statusBar->addWidget(m_statusNode, 1);
    m_statusBar->addWidget(m_statusCell, 2);
    m_statusBar->addPermanentWidget(m_statusOverdue);
    m_statusBar->addPermanentWidget(m_statusBelowMinimum);
    outer->addWidget(m_statusBar);

    // The grid side takes any extra width; the tree side keeps its size.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    if (QSplitterHandle *handle = m_splitter->handle(1))
        handle->setObjectName(QStringLiteral("picDivider1"));

    // attachWidgets needs the tree, the grid, the combo and the navigator, so it runs after all of
    // them exist.
    auto *navigator = new ListNavigator(grid, this);
    attachWidgets(this, tree, grid, viewCombo, navigator);

    connect(tree, &ListTree::rowDropped, this, &PersonListF::TreeView1_DragDrop);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // nodeMenu may return null, in which case no menu opens; the unique_ptr deletes the menu after
    // exec returns.
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const std::unique_ptr<QMenu> menu(nodeMenu(this->tree()->itemAt(position)));
        if (menu)
            menu->exec(this->tree()->viewport()->mapToGlobal(position));
    });
    // The window's own eventFilter turns Enter on the tree into a node load.
    tree->installEventFilter(this);
    // Installed after the window's own filter, so it sees a scan's Enter first.
    m_scan = new ScanInput(this);
    m_scan->watch(grid);
    m_scan->watch(tree);
    connect(m_scan, &ScanInput::scanned, this, &PersonListF::findScannedCode);
    // The grid's edit request runs the same command as the Edit button.
    connect(grid, &ListGrid::editRequested, this, &PersonListF::cmdEdit_Click);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            gridDoubleClicked();
    });
    // A pressed cell shows the text of its own column in the second panel, whereas ShowCount shows
    // column 1.
    connect(grid, &ListGrid::cellPressed, this, [this](int, int column) {
        const int row = this->grid()->currentRow();
        if (row > 0)
            showCellText(this->grid()->cellText(row, column));
    });
}

void PersonListF::installKeys()
{
    // The buttons are copied into a map of QAbstractButton pointers, the type InstallCommandKeys
    // takes.
    QHash<QString, QAbstractButton *> commands;
    for (auto entry = m_commandButtons.cbegin(); entry != m_commandButtons.cend(); ++entry)
        commands.insert(entry.key(), entry.value());
    InstallCommandKeys(*this, commands);

    const auto addKey = [this](const char *name, QKeySequence::StandardKey key, auto command) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(key);
        // The shortcut fires only while the focus is in this window or one of its children, so
        // each open list refreshes only itself.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, command);
        addAction(action);
    };
    // F5 reloads the selected node, as after an edit.
    addKey("keyRefresh", QKeySequence::Refresh, [this] { RefereshGrid(); });
}

QToolButton *PersonListF::commandButton(const char *name) const
{
    return m_commandButtons.value(QString::fromLatin1(name));
}

void PersonListF::applyKindLook()
{
    ApplyKindLook(this, m_splitter, m_side, grid(), *kind());
}

// --- Life cycle ----------------------------------------------------------------------

bool PersonListF::loadWindow()
{
    // While the window is unloaded, combo signals during setup do nothing, because SelectView
    // checks the flag.
    setLoaded(false);
    // A failed login or an unknown kind leaves the window unloaded and returns false.
    if (!RequireLogin())
        return false;
    if (!setUpKind(ListKindOf(pbRegim)))
        return false;
    // Only items carry bar codes; the other lists keep every key as typed.
    m_scan->setActive(pbRegim == QLatin1String("Material"));
    applyKindLook();
    ApplyFormFont(*this);
    setProperty(kWindowTagProperty, pbRegim);
    // The split is back at its design width at every load.
    const int treeWidth = TwipsToPixelsX(kDesignTreeWidth, this);
    // For example, if the window is narrower than the tree width, the grid side still gets at
    // least 1 pixel.
    m_splitter->setSizes({treeWidth, std::max(1, m_splitter->width() - treeWidth)});
    // The window must be marked loaded before restoreView, or SelectView would return at once.
    setLoaded(true);
    restoreView();
    return true;
}

void PersonListF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The frame and its workspace are known by the time the window shows; the connection is made
    // only once.
    connectActivation();
    if (m_loadPending) {
        m_loadPending = false;
        // The frame may have become active before it showed its contents;
        // that activation is run once the window is loaded. Later shows are
        // no activation: the workspace hides and shows a child while it
        // maximises it.
        if (loadWindow() && isActiveFrame()) {
            m_frameActive = true;
            activateList();
        }
    }
    // The navigator is placed at every show, because the window's size may have changed while it
    // was hidden.
    placeNavigator();
}

void PersonListF::connectActivation()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The connection is made once, and only inside an MDI frame that belongs to a workspace.
    if (m_activationConnected || !frame || !frame->mdiArea())
        return;
    m_activationConnected = true;
    connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
        // No active child while the program itself is in the background:
        // coming back to it is no activation of a child window.
        if (!active)
            return;
        // Switching from another child to this one gives true once. A later signal for the same
        // frame, while m_frameActive is already set, does not activate the list again.
        const bool becameActive = active == frame && !m_frameActive;
        m_frameActive = active == frame;
        if (becameActive && isLoaded())
            activateList();
    });
}

bool PersonListF::isActiveFrame() const
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    return frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame;
}

void PersonListF::activateList()
{
    // The main form's button named by the kind is marked active, and the help topic follows the
    // kind.
    auto *mainForm = qobject_cast<MainForm1 *>(window());
    if (mainForm && kind())
        mainForm->ActiveButton(mainForm->findChild<QAbstractButton *>(kind()->activeButton));
    if (kind())
        setProperty("helpTopic", kind()->helpTopic);
    // The company list has no transfer; its frame leaves the maximised or minimised state and
    // returns to normal size.
    if (kindName() == QLatin1String("Company")) {
        commandButton("cmdTransfer")->hide();
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
                frame->showNormal();
        }
    }
    // The grid takes the focus, so keys go to the rows at once.
    grid()->setFocus();
}

void PersonListF::closeEvent(QCloseEvent *event)
{
    // Widths are saved before the window is marked unloaded.
    saveColumnWidths();
    // A list report that turned the printer round turns it back.
    if (m_printerControl) {
        // A printer control whose orientation is not 0 is turned back before it is released.
        if (m_printerControl->orientation() != 0)
            m_printerControl->ReSetOrientation();
        m_printerControl.reset();
    }
    // The view and the node are stored only for a window that finished loading.
    if (isLoaded()) {
        storeView();
        storeNodeKey();
    }
    // This is read before setLoaded(false): only a loaded item list ends the program.
    const bool endsProgram = isLoaded() && pbRegim == QLatin1String("Material");
    setLoaded(false);
    // The next show loads the window afresh and runs its activation again.
    m_loadPending = true;
    m_frameActive = false;
    event->accept();
    if (!endsProgram)
        return;
    // A function set through setEndProgramFunction comes first; otherwise the main form is told
    // that the item list closed.
    if (EndProgramFunction()) {
        EndProgramFunction()();
    } else if (auto *mainForm = qobject_cast<MainForm1 *>(window())) {
        mainForm->itemListClosed();
    }
}

void PersonListF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNavigator();
}

void PersonListF::placeNavigator()
{
    ListNavigator *bar = navigator();
    bar->adjustSize();
    const int barTop = m_statusBar->geometry().top();
    int top = bar->y();
    int left = bar->x();
    // The navigator moves to 220 twips above the status bar only when the bar's top leaves its
    // height plus 100 twips; it moves to 500 twips from the right edge only when the width exceeds
    // its width plus 550 twips. Otherwise it keeps its old coordinate.
    if (barTop > bar->height() + TwipsToPixelsY(100, this))
        top = barTop - TwipsToPixelsY(kNavigatorBottom, this) - bar->height();
    if (width() > bar->width() + TwipsToPixelsX(550, this))
        left = width() - TwipsToPixelsX(kNavigatorRight, this) - bar->width();
    bar->move(left, top);
    bar->raise();
    // The status bar is raised after the navigator so that it stays drawn on top of it.
    m_statusBar->raise();
}

void PersonListF::keyPressEvent(QKeyEvent *event)
{
    // F1 opens the kind's help and goes no further.
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PersonListF::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a tree node loads it, as a click does.
    if (watched == tree() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            treeClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Reloads the editors ask for ----------------------------------------------------

void PersonListF::AfterEdit(const QString &lastNodeKey, qint32 recordKey, qint32 topRow, bool refreshTree)
{
    // An empty key or an unloaded window does nothing.
    if (lastNodeKey.isEmpty() || !isLoaded())
        return;
    // With refreshTree set, SelectView rebuilds the tree and loads the stored node before the
    // editor's node is selected.
    if (refreshTree)
        SelectView();
    // If the editor's node is gone from the tree, nothing more is loaded.
    if (!selectNodeByKey(lastNodeKey))
        return;
    LoadNode();
    FormatGridHeader();
    // A row of 0 means the record is not in this node's list.
    const int row = grid()->rowOfKey(recordKey);
    if (row == 0)
        return;
    grid()->selectRow(row);
    RecordSet record;
    // The record is read again by key and written into its row; FillGridRow gets the row counted
    // from 0, so it gets row - 1.
    OpenQuery(record, RecordQueryText(BaseQuery, TreeSource, recordKey));
    if (record.isOpen() && !record.eof())
        FillGridRow(record, grid(), row - 1, false);
    // A top row of 0 or less puts the edited record's row at the top.
    grid()->setTopRow(topRow > 0 ? topRow : row);
    ShowCount();
}

void PersonListF::RefereshGrid()
{
    if (isLoaded())
        reloadKeepingPosition();
}

// --- What a node load shows -----------------------------------------------------------

QString PersonListF::viewSection() const
{
    // The window keeps its view id in the same section as its node keys.
    return listSection();
}

void PersonListF::showGroupButtons(bool shown)
{
    m_side->groupButtons()->setVisible(shown);
}

void PersonListF::showNodeButtons(const NodeQuery &query)
{
    const bool movements = kind()->hasMovements;
    // Visibility is set again at every load: the common buttons are shown, then the kind and the
    // tree adjust the rest.
    for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdFilter", "cmdOptions"})
        commandButton(name)->show();
    commandButton("cmdReceiv")->setVisible(movements);
    commandButton("cmdSend")->setVisible(movements);
    commandButton("cmdTransfer")->setVisible(kind()->hasTransfer);
    // Labels and in-store codes are for item rows (the rent view lists movements).
    const bool items = kindName() == QLatin1String("Material") && TreeSource != QLatin1String("RentGroup");
    commandButton("cmdLabels")->setVisible(items);
    for (const char *name : {"actLabels", "actInStoreCodes"}) {
        if (auto *action = grid()->findChild<QAction *>(QString::fromLatin1(name)))
            action->setVisible(items);
    }
    // The rent tree hides editing, transfer, filter and options; receive and ship follow the node
    // query.
    if (TreeSource == QLatin1String("RentGroup")) {
        for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdTransfer", "cmdFilter", "cmdOptions"})
            commandButton(name)->hide();
        commandButton("cmdReceiv")->setVisible(query.showReceive);
        commandButton("cmdSend")->setVisible(query.showShip);
    }
    // Rows can be dragged, except in letter tables and the Company tree.
    grid()->setDragAllowed(!IsLetterTable(TreeSource) && TreeSource != QLatin1String("Company"));
}

void PersonListF::showNodeText(const QString &text)
{
    m_statusNode->setText(text);
}

void PersonListF::showFilterState(bool inForce)
{
    PaintFilterButton(commandButton("cmdFilter"), inForce);
}

void PersonListF::showCellText(const QString &text)
{
    m_statusCell->setText(text);
}

void PersonListF::showOverdueCount(int count)
{
    // A count of -1 hides the panel and clears its text.
    m_statusOverdue->setVisible(count >= 0);
    m_statusOverdue->setText(count >= 0 ? OverdueCountText(count) : QString());
}

QList<CsvExtraColumn> PersonListF::exportedMinimumColumns()
{
    QList<CsvExtraColumn> columns;
    // Other lists and the rent view export no extra columns.
    if (pbRegim != QLatin1String("Material") || TreeSource == QLatin1String("RentGroup"))
        return columns;
    // The minimums are read once per export, and every column function shares them.
    auto minimums = std::make_shared<const QHash<qint32, ItemMinimumValues>>(ReadItemMinimums());
    ListGrid *list = grid();
    const auto add = [&](const QString &field, const QString &caption, QVariant ItemMinimumValues::*value) {
        // A field already shown in the grid is exported with the grid's columns, not as an extra
        // column.
        if (ShownFields.contains(field))
            return;
        columns << CsvExtraColumn{caption, FieldType::Double, [minimums, list, value](int modelRow) {
                                      // Export rows are counted from 0 and grid rows from 1. An
                                      // item with no stored minimum exports an empty value.
                                      const auto found = minimums->constFind(list->rowKey(modelRow + 1));
                                      return found == minimums->constEnd() ? QVariant() : (*found).*value;
                                  }};
    };
    add(QStringLiteral("Minimum"), QStringLiteral("Minimum"), &ItemMinimumValues::minimum);
    add(QStringLiteral("OrderQuantity"), QStringLiteral("Order quantity"), &ItemMinimumValues::orderQuantity);
    return columns;
}

void PersonListF::showBelowMinimumCount(int count)
{
    m_statusBelowMinimum->setVisible(count >= 0);
    m_statusBelowMinimum->setText(count >= 0 ? BelowMinimumCountText(count) : QString());
}

// --- Events of the tree and the grid --------------------------------------------------

void PersonListF::treeClicked()
{
    LoadNode();
}

void PersonListF::gridDoubleClicked()
{
    // In the rent tree a double click receives if the receive button is visible, and ships
    // otherwise.
    if (TreeSource == QLatin1String("RentGroup")) {
        if (!commandButton("cmdReceiv")->isHidden())
            cmdReceiv_Click();
        else
            cmdSend_Click();
        return;
    }
    cmdEdit_Click();
}

void PersonListF::cmdOptions_Click()
{
    // The base query is rebuilt only when the options dialog reports a change.
    if (ListOptions::run(pbRegim, TreeSource == QLatin1String("Location"), this))
        rebuildBaseQuery();
}

void PersonListF::cmdHelp_Click()
{
    // Without a kind there is no help topic, and nothing opens.
    if (kind())
        ShowHelpTopic(kind()->helpTopic);
}

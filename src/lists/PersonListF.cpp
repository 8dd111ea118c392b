#include "lists/PersonListF.h"

#include "FilterDialog.h"
#include "ListGrid.h"
#include "ListNavigator.h"
#include "ListOptions.h"
#include "ListTree.h"
#include "access/Login.h"
#include "data/DataOperations.h"
#include "shell/FormFont.h"
#include "shell/HelpViewer.h"
#include "shell/MainForm1.h"
#include "shell/RecordWidgets.h"
#include "shell/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lengths of the layout, in twips.
constexpr double kEdge = 20;       // tree left, tops of the panels
constexpr double kGridRight = 50;  // between the grid and the window's right edge
constexpr double kGridBottom = 10; // between the grid and the status bar
constexpr double kGroupGap = 5;    // between the tree and the group buttons
constexpr double kNavigatorBottom = 220;
constexpr double kNavigatorRight = 500;
constexpr double kSplitMinimum = 120; // the splitter's leftmost position
constexpr double kDesignTreeWidth = 3000;

const QColor kFilterOn(0, 255, 0);
const QColor kFilterOff(192, 192, 192);

std::function<void()> &EndProgramFunction()
{
    static std::function<void()> endProgram;
    return endProgram;
}

QList<QPointer<PersonListF>> &OpenWindows()
{
    static QList<QPointer<PersonListF>> windows;
    return windows;
}

void PaintBackground(QWidget *widget, const QColor &colour, QPalette::ColorRole role = QPalette::Window)
{
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

} // namespace

PersonListF::PersonListF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PersonListF"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    OpenWindows().append(this);
}

PersonListF::~PersonListF()
{
    OpenWindows().removeAll(QPointer<PersonListF>(this));
    OpenWindows().removeAll(QPointer<PersonListF>());
}

PersonListF *PersonListF::openWindowOfKind(const QString &kind)
{
    for (const QPointer<PersonListF> &window : std::as_const(OpenWindows())) {
        if (window && window->pbRegim == kind && window->isLoaded())
            return window;
    }
    return nullptr;
}

void PersonListF::setEndProgramFunction(std::function<void()> endProgram)
{
    EndProgramFunction() = std::move(endProgram);
}

QIcon PersonListF::listPicture(const QString &key)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("const"), QStyle::SP_FileLinkIcon},
        {QStringLiteral("user"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("dollar"), QStyle::SP_DriveFDIcon},
        {QStringLiteral("enum"), QStyle::SP_FileDialogListView},
        {QStringLiteral("product2"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("person"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("product"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("project"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("company"), QStyle::SP_ComputerIcon},
        {QStringLiteral("lt"), QStyle::SP_ArrowLeft},
    };
    const auto picture = pictures.constFind(key);
    if (picture == pictures.constEnd())
        return QIcon();
    return QApplication::style()->standardIcon(picture.value());
}

// --- Controls ----------------------------------------------------------------------

QToolButton *PersonListF::addCommandButton(const char *name, const QString &toolTip, const QString &iconKey,
                                           void (PersonListF::*command)())
{
    auto *button = new QToolButton(m_commandBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    if (!iconKey.isEmpty())
        button->setIcon(listPicture(iconKey));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (command)
        connect(button, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
    m_commandBar->layout()->addWidget(button);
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
    auto *left = new QWidget(m_splitter);
    left->setObjectName(QStringLiteral("pctTree"));
    left->setMinimumWidth(TwipsToPixelsX(kSplitMinimum, this));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(TwipsToPixelsX(kEdge, this), TwipsToPixelsY(kEdge, this), 0,
                                   TwipsToPixelsY(kGroupGap, this));
    leftColumn->setSpacing(0);
    m_viewPanel = new QWidget(left);
    m_viewPanel->setObjectName(QStringLiteral("picGroup"));
    auto *viewRow = new QHBoxLayout(m_viewPanel);
    viewRow->setContentsMargins(0, 0, 0, 0);
    auto *viewCombo = new QComboBox(m_viewPanel);
    viewCombo->setObjectName(QStringLiteral("cmbGroup"));
    viewCombo->setToolTip(QStringLiteral("Show only department or group"));
    viewCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    viewCombo->setMinimumContentsLength(4);
    viewRow->addWidget(viewCombo);
    leftColumn->addWidget(m_viewPanel);
    auto *tree = new ListTree(left);
    tree->setExpandsOnDoubleClick(false);
    leftColumn->addWidget(tree, 1);
    leftColumn->addSpacing(TwipsToPixelsY(kGroupGap, this));
    m_groupButtons = new QWidget(left);
    m_groupButtons->setObjectName(QStringLiteral("pctButtonGroup2"));
    auto *groupRow = new QHBoxLayout(m_groupButtons);
    groupRow->setContentsMargins(0, 0, 0, 0);
    const auto addGroupButton = [this, groupRow](const char *name, const QString &caption,
                                                 void (PersonListF::*command)()) {
        auto *button = new QToolButton(m_groupButtons);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setToolTip(caption);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
        groupRow->addWidget(button);
    };
    addGroupButton("cmdNewGroup", QStringLiteral("New Group"), &PersonListF::cmdNewGroup_Click);
    addGroupButton("cmdEditGroup", QStringLiteral("Rename Group"), &PersonListF::cmdEditGroup_Click);
    addGroupButton("cmdDeleteGroup", QStringLiteral("Delete Group"), &PersonListF::cmdDeleteGroup_Click);
    leftColumn->addWidget(m_groupButtons);

    // Right: the command bar above the grid.
    auto *right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("pctGrid"));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, TwipsToPixelsY(kEdge, this), TwipsToPixelsX(kGridRight, this),
                                    TwipsToPixelsY(kGridBottom, this));
    rightColumn->setSpacing(TwipsToPixelsY(kEdge, this));
    m_commandBar = new QWidget(right);
    m_commandBar->setObjectName(QStringLiteral("picButtons"));
    auto *commandRow = new QHBoxLayout(m_commandBar);
    commandRow->setContentsMargins(0, 0, 0, 0);
    commandRow->setSpacing(2);
    addCommandButton("cmdNew", QStringLiteral("New "), QString(), &PersonListF::cmdNew_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    addCommandButton("cmdEdit", QStringLiteral("Edit record"), QString(), &PersonListF::cmdEdit_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addCommandButton("cmdDelete", QStringLiteral("Delete "), QString(), &PersonListF::cmdDelete_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    addCommandButton("cmdFind", QStringLiteral("Find"), QString(), &PersonListF::cmdFind_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    addCommandButton("cmdReceiv", QStringLiteral("Item Receiving"), QString(), &PersonListF::cmdReceiv_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    addCommandButton("cmdSend", QStringLiteral("Item Shipping"), QString(), &PersonListF::cmdSend_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    addCommandButton("cmdTransfer", QStringLiteral("Transfer item between locations"), QString(),
                     &PersonListF::cmdTransfer_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    addCommandButton("cmdPrint", QStringLiteral("Print List"), QString(), &PersonListF::cmdPrint_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    addCommandButton("cmdFilter", QStringLiteral("Filter"), QString(), &PersonListF::cmdFilter_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    addCommandButton("cmdOptions", QStringLiteral(" Screen Options"), QString(),
                     &PersonListF::cmdOptions_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    addCommandButton("cmdHelp", QStringLiteral("Help, F1"), QString(), &PersonListF::cmdHelp_Click)
        ->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    // The display modes of time sheets and Gantt charts are not part of
    // this program: their buttons stay hidden.
    for (const char *name : {"chkTimeSheet", "chkGantt", "chkGanttP"})
        addCommandButton(name, QString(), QString(), nullptr)->hide();
    m_commandButtons.value(QStringLiteral("cmdFilter"))->setAutoFillBackground(true);
    commandRow->addStretch(1);
    rightColumn->addWidget(m_commandBar);
    auto *grid = new ListGrid(right);
    grid->setDragIcon(listPicture(QStringLiteral("const")).pixmap(32, 32));
    rightColumn->addWidget(grid, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusNode = new QLabel(m_statusBar);
    m_statusNode->setObjectName(QStringLiteral("StatusPanel1"));
    m_statusCell = new QLabel(m_statusBar);
    m_statusCell->setObjectName(QStringLiteral("StatusPanel2"));
    m_statusBar->addWidget(m_statusNode, 1);
    m_statusBar->addWidget(m_statusCell, 2);
    outer->addWidget(m_statusBar);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    if (QSplitterHandle *handle = m_splitter->handle(1))
        handle->setObjectName(QStringLiteral("picDivider1"));

    auto *navigator = new ListNavigator(grid, this);
    attachWidgets(this, tree, grid, viewCombo, navigator);

    connect(viewCombo, &QComboBox::currentIndexChanged, this, [this] { SelectView(); });
    connect(tree, &QTreeWidget::itemClicked, this, [this] { treeClicked(); });
    connect(tree, &QTreeWidget::itemCollapsed, this, [this] { LoadNode(); });
    connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        if (IsCategoryNodeKey(ListTree::keyOf(node)))
            ExpandCategory(node);
    });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { treeDoubleClicked(); });
    connect(tree, &ListTree::rowDropped, this, &PersonListF::TreeView1_DragDrop);
    tree->installEventFilter(this);
    connect(grid, &ListGrid::editRequested, this, &PersonListF::cmdEdit_Click);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            gridDoubleClicked();
    });
    connect(grid, &ListGrid::headerPressed, this, &PersonListF::headerPressed);
    connect(grid, &ListGrid::cellPressed, this, [this](int, int column) {
        const int row = this->grid()->currentRow();
        if (row > 0)
            showCellText(this->grid()->cellText(row, column));
    });
    connect(grid, &ListGrid::currentRowChanged, this, [this] { ShowCount(); });
    connect(grid, &ListGrid::scrolled, this, [this] { this->navigator()->raise(); });
}

QToolButton *PersonListF::commandButton(const char *name) const
{
    return m_commandButtons.value(QString::fromLatin1(name));
}

void PersonListF::applyKindLook()
{
    const ListKind &look = *kind();
    setWindowTitle(look.caption);
    setWindowIcon(listPicture(look.iconKey));
    setProperty("helpTopic", look.helpTopic);
    const QColor background =
        look.background.isValid() ? look.background : ColourOfValue(ColourByName(look.backgroundName));
    PaintBackground(this, background);
    PaintBackground(m_splitter, background);
    PaintBackground(m_viewPanel, background);
    PaintBackground(m_groupButtons, background);
    PaintBackground(viewCombo(), background, QPalette::Button);
    // The grid's empty area; the cells stay white.
    PaintBackground(grid()->viewport(), background, QPalette::Base);
}

// --- Life cycle ----------------------------------------------------------------------

bool PersonListF::loadWindow()
{
    setLoaded(false);
    if (!RequireLogin())
        return false;
    if (!setUpKind(pbRegim))
        return false;
    applyKindLook();
    ApplyFormFont(*this, false);
    QFont comboFont = viewCombo()->font();
    comboFont.setBold(true);
    viewCombo()->setFont(comboFont);
    setProperty(kWindowTagProperty, pbRegim);
    // The split is back at its design width at every load.
    const int treeWidth = TwipsToPixelsX(kDesignTreeWidth, this);
    m_splitter->setSizes({treeWidth, std::max(1, m_splitter->width() - treeWidth)});
    setLoaded(true);
    restoreView();
    return true;
}

void PersonListF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_activationConnected) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            if (QMdiArea *area = frame->mdiArea()) {
                m_activationConnected = true;
                connect(area, &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
                    if (active == frame && isLoaded())
                        activateList();
                });
            }
        }
    }
    if (m_loadPending) {
        m_loadPending = false;
        loadWindow();
    }
    placeNavigator();
    // A frame shown by the main window may have become active before it
    // showed its contents.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame && isLoaded())
            activateList();
    }
}

void PersonListF::activateList()
{
    auto *mainForm = qobject_cast<MainForm1 *>(window());
    if (mainForm && kind())
        mainForm->ActiveButton(mainForm->findChild<QAbstractButton *>(kind()->activeButton));
    if (kind())
        setProperty("helpTopic", kind()->helpTopic);
    if (kindName() == QLatin1String("Company")) {
        commandButton("cmdTransfer")->hide();
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            if (frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
                frame->showNormal();
        }
    }
    grid()->setFocus();
}

void PersonListF::closeEvent(QCloseEvent *event)
{
    saveColumnWidths();
    // A list report that turned the printer round turns it back.
    if (m_printerControl) {
        if (m_printerControl->orientation() != 0)
            m_printerControl->ReSetOrientation();
        m_printerControl.reset();
    }
    if (isLoaded())
        storeViewAndNode();
    const bool endsProgram = isLoaded() && pbRegim == QLatin1String("Material");
    setLoaded(false);
    m_loadPending = true;
    event->accept();
    if (!endsProgram)
        return;
    if (EndProgramFunction()) {
        EndProgramFunction()();
    } else if (auto *mainForm = qobject_cast<MainForm1 *>(window())) {
        mainForm->endProgramAtOnce();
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
    if (barTop > bar->height() + TwipsToPixelsY(100, this))
        top = barTop - TwipsToPixelsY(kNavigatorBottom, this) - bar->height();
    if (width() > bar->width() + TwipsToPixelsX(550, this))
        left = width() - TwipsToPixelsX(kNavigatorRight, this) - bar->width();
    bar->move(left, top);
    bar->raise();
    m_statusBar->raise();
}

void PersonListF::keyPressEvent(QKeyEvent *event)
{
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
    if (lastNodeKey.isEmpty() || !isLoaded())
        return;
    if (refreshTree)
        SelectView();
    if (!selectNodeByKey(lastNodeKey))
        return;
    LoadNode();
    FormatGridHeader();
    const int row = grid()->rowOfKey(recordKey);
    if (row == 0)
        return;
    grid()->selectRow(row);
    RecordSet record;
    OpenQuery(record, RecordQueryText(BaseQuery, TreeSource, recordKey));
    if (record.isOpen() && !record.eof())
        FillGridRow(record, grid(), row - 1, false);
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
    return listSection();
}

void PersonListF::showGroupButtons(bool shown)
{
    m_groupButtons->setVisible(shown);
}

void PersonListF::showNodeButtons(const NodeQuery &query)
{
    const bool movements = kind()->hasMovements;
    for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdFilter", "cmdOptions"})
        commandButton(name)->show();
    commandButton("cmdReceiv")->setVisible(movements);
    commandButton("cmdSend")->setVisible(movements);
    commandButton("cmdTransfer")->setVisible(kind()->hasTransfer);
    if (TreeSource == QLatin1String("RentGroup")) {
        for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdTransfer", "cmdFilter", "cmdOptions"})
            commandButton(name)->hide();
        commandButton("cmdReceiv")->setVisible(query.showReceive);
        commandButton("cmdSend")->setVisible(query.showShip);
    }
    grid()->setDragAllowed(!IsLetterTable(TreeSource) && TreeSource != QLatin1String("Company"));
}

void PersonListF::showNodeText(const QString &text)
{
    m_statusNode->setText(text);
}

void PersonListF::showFilterState(bool inForce)
{
    QToolButton *filter = commandButton("cmdFilter");
    QPalette colours = filter->palette();
    colours.setColor(QPalette::Button, inForce ? kFilterOn : kFilterOff);
    filter->setPalette(colours);
}

void PersonListF::showCellText(const QString &text)
{
    m_statusCell->setText(text);
}

// --- Events of the tree and the grid --------------------------------------------------

void PersonListF::treeClicked()
{
    LoadNode();
}

void PersonListF::gridDoubleClicked()
{
    if (TreeSource == QLatin1String("RentGroup")) {
        if (!commandButton("cmdReceiv")->isHidden())
            cmdReceiv_Click();
        else
            cmdSend_Click();
        return;
    }
    cmdEdit_Click();
}

void PersonListF::headerPressed(int column)
{
    if (grid()->sortByColumn(column, ShownFields))
        ShowCount();
}

void PersonListF::cmdOptions_Click()
{
    if (ListOptions::run(pbRegim, TreeSource == QLatin1String("Location"), this))
        rebuildBaseQuery();
}

void PersonListF::cmdHelp_Click()
{
    if (kind())
        ShowHelpTopic(kind()->helpTopic);
}

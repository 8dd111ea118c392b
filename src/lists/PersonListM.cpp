/*
 * Builds and runs the modal picker: a splitter with the side panel (tree, view combo, group
 * buttons) on the left and the grid with a row of command buttons on the right. Construction only
 * builds widgets; loadWindow runs from showEvent whenever the window is not loaded. It logs in,
 * sizes the window, sets up the kind named by pbRegim, restores the view and selects the row of
 * pbTekKey. Commands either write the chosen key into pbTekKey and close, or reload the current
 * node after an editor, filter or drop. done saves sizes, column widths and the view and marks the
 * window unloaded, so the next show loads again.
 */
#include "lists/PersonListM.h"

#include "CommandKeys.h"
#include "CommandPictures.h"
#include "FilterDialog.h"
#include "ListGrid.h"
#include "ListNavigator.h"
#include "ListOptions.h"
#include "ListSidePanel.h"
#include "ListTree.h"
#include "ReminderPause.h"
#include "access/Login.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/Values.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/CommandErrors.h"
#include "shell/EditorServices.h"
#include "shell/FormFont.h"
#include "shell/HelpViewer.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lengths of the layout, in twips.
constexpr double kEdge = 20;
constexpr double kGridRight = 50;
constexpr double kGridAboveButtons = 10;
constexpr double kNavigatorLeft = 7560;
constexpr double kNavigatorTop = 5400;
constexpr double kDefaultHeight = 6000;
constexpr double kDefaultWidth = 10000;
constexpr double kDesignTreeWidth = 3000;

// Reads a length in twips from the settings file; text that does not parse as a number, or parses
// to zero or less, yields the default, so a stored "0" or "abc" for MWidth gives 10000.
double StoredLength(const QString &section, const QString &key, double defaultValue)
{
    bool ok = false;
    const double value =
        ReadSetting(SettingsFilePath(), section, key, QString::number(defaultValue)).trimmed().toDouble(&ok);
    return ok && value > 0 ? value : defaultValue;
}

} // namespace

PersonListM::PersonListM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PersonListM"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    buildControls();
}

PersonListM::~PersonListM() = default;

// The picker lives on the stack: done writes its settings when ShowModal returns, and pbTekKey is
// read afterwards. Select overwrites it with the current row's key, while Close leaves the key
// that was given.
qint32 PersonListM::pick(const QString &kind, qint32 currentKey, QWidget *parent)
{
    PersonListM picker(parent);
    picker.pbRegim = kind;
    picker.pbTekKey = currentKey;
    ShowModal(picker);
    return picker.pbTekKey;
}

// Command buttons take no focus and never become the auto default, so Enter reaches only the
// explicit default (Select). The object name is the key under which commandButton and the command
// keys find the button.
QPushButton *PersonListM::addCommandButton(const char *name, const QString &toolTip,
                                           void (PersonListM::*command)())
{
    auto *button = new QPushButton(m_commandBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
    m_commandBar->layout()->addWidget(button);
    m_commandButtons.insert(button->objectName(), button);
    return button;
}

QPushButton *PersonListM::commandButton(const char *name) const
{
    // QHash::value yields nullptr for a name that buildControls did not add.
    return m_commandButtons.value(QString::fromLatin1(name));
}

void PersonListM::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splList"));
    m_splitter->setChildrenCollapsible(false);
    outer->addWidget(m_splitter, 1);

    // The side panel is the splitter's first widget (index 0) and the right column its second,
    // which the stretch factors and handle 1 below rely on.
    m_side = new ListSidePanel(m_splitter);
    // The picker's Delete Group does not exist.
    m_side->groupButton("cmdDeleteGroup")->hide();
    connect(m_side->groupButton("cmdNewGroup"), &QToolButton::clicked, this, &PersonListM::cmdNewGroup_Click);
    connect(m_side->groupButton("cmdEditGroup"), &QToolButton::clicked, this,
            &PersonListM::cmdEditGroup_Click);

    // Right: the grid on top, the command bar below it.
    auto *right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("pctGrid"));
    auto *rightColumn = new QVBoxLayout(right);
    // No left margin, kEdge above and below, kGridRight on the right, each converted from twips
    // for this widget's screen.
    rightColumn->setContentsMargins(0, TwipsToPixelsY(kEdge, this), TwipsToPixelsX(kGridRight, this),
                                    TwipsToPixelsY(kEdge, this));
    rightColumn->setSpacing(TwipsToPixelsY(kGridAboveButtons, this));
    auto *grid = new ListGrid(right);
    rightColumn->addWidget(grid, 1);
    m_commandBar = new QWidget(right);
    m_commandBar->setObjectName(QStringLiteral("picButtons"));
    auto *commandRow = new QHBoxLayout(m_commandBar);
    commandRow->setContentsMargins(0, 0, 0, 0);
    addCommandButton("cmdNew", QStringLiteral("New "), &PersonListM::cmdNew_Click)
        ->setIcon(CommandPicture(ListCommand::New));
    addCommandButton("cmdEdit", QStringLiteral("Edit record"), &PersonListM::cmdEdit_Click)
        ->setIcon(CommandPicture(ListCommand::Edit));
    addCommandButton("cmdFind", QStringLiteral("Find"), &PersonListM::cmdFind_Click)
        ->setIcon(CommandPicture(ListCommand::Find));
    // Select is the dialog's default button, so Enter chooses the current row.
    QPushButton *select =
        addCommandButton("cmdSelect", QStringLiteral("Select  "), &PersonListM::cmdSelect_Click);
    select->setText(QStringLiteral("Select  "));
    select->setDefault(true);
    addCommandButton("cmdFilter", QStringLiteral("Filter"), &PersonListM::cmdFilter_Click)
        ->setIcon(CommandPicture(ListCommand::Filter));
    addCommandButton("cmdOptions", QStringLiteral(" Options"), &PersonListM::cmdOptions_Click)
        ->setIcon(CommandPicture(ListCommand::Options));
    QPushButton *help = addCommandButton("cmdHelp", QStringLiteral("Help, F1"), nullptr);
    help->setIcon(CommandPicture(ListCommand::Help));
    // Help shows the current kind's topic; while kind() is null nothing is shown.
    connect(help, &QPushButton::clicked, this, [this] {
        if (kind())
            ShowHelpTopic(kind()->helpTopic);
    });
    QPushButton *cancel =
        addCommandButton("cmdCancel", QStringLiteral("Close"), &PersonListM::cmdCancel_Click);
    cancel->setText(QStringLiteral("Close"));
    commandRow->addStretch(1);
    rightColumn->addWidget(m_commandBar);

    // The bar stays hidden, but showNodeText still writes each node's text to it.
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->hide();
    outer->addWidget(m_statusBar);

    // Only the grid column grows when the dialog is resized; the tree keeps the width it was
    // given.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    if (QSplitterHandle *handle = m_splitter->handle(1))
        handle->setObjectName(QStringLiteral("picDivider1"));

    // attachWidgets hands the tree, grid, view combo and navigator to the shared ListWindowCore,
    // so every widget must exist by this point.
    auto *navigator = new ListNavigator(grid, this);
    ListTree *tree = m_side->tree();
    attachWidgets(this, tree, grid, m_side->viewCombo(), navigator);

    connect(tree, &ListTree::rowDropped, this, &PersonListM::TreeView1_DragDrop);
    // The command keys take QAbstractButton pointers, so the QPushButton map is copied entry by
    // entry.
    QHash<QString, QAbstractButton *> commands;
    for (auto entry = m_commandButtons.cbegin(); entry != m_commandButtons.cend(); ++entry)
        commands.insert(entry.key(), entry.value());
    InstallCommandKeys(*this, commands);
    // In the picker, opening a row means choosing it; a double-click outside any row gives an
    // invalid index and is ignored.
    connect(grid, &ListGrid::editRequested, this, &PersonListM::cmdSelect_Click);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            cmdSelect_Click();
    });
}

void PersonListM::applyKindLook()
{
    ApplyKindLook(this, m_splitter, m_side, grid(), *kind());
}

// The size section per kind: "Company" gives "CompanyListM".
QString PersonListM::pickerSection() const
{
    return pbRegim + QStringLiteral("ListM");
}

// --- Life cycle ----------------------------------------------------------------------

bool PersonListM::loadWindow()
{
    // The window is unloaded until every step has passed; a failed login or kind setup returns
    // false and leaves it unloaded, so the next show tries again.
    setLoaded(false);
    pbSelect = true;
    if (!RequireLogin())
        return false;
    // A geometry set through setCallerGeometry wins over the stored size; done clears the flag, so
    // it holds for one show.
    if (!m_sizedByCaller)
        resize(TwipsToPixelsX(StoredLength(pickerSection(), QStringLiteral("MWidth"), kDefaultWidth), this),
               TwipsToPixelsY(StoredLength(pickerSection(), QStringLiteral("MHeight"), kDefaultHeight), this));
    if (!setUpKind(PickerKindOf(pbRegim)))
        return false;
    applyKindLook();
    // New is shown for every kind but Company, and for Company only when CurrentUser.CompanyNew is
    // 1.
    commandButton("cmdNew")->setVisible(pbRegim != QLatin1String("Company") || CurrentUser.CompanyNew == 1);
    ApplyFormFont(*this);
    // The tree gets its design width of 3000 twips and the grid the rest, at least 1 pixel even
    // when the window is narrower than the tree.
    const int treeWidth = TwipsToPixelsX(kDesignTreeWidth, this);
    m_splitter->setSizes({treeWidth, std::max(1, width() - treeWidth)});
    // The stored sort of an earlier use is gone: the window loads anew.
    grid()->SortClause.clear();
    grid()->SortDirection.clear();
    setLoaded(true);
    restoreView();
    // A key of 0 or less selects nothing; a key with no row in the restored node leaves the grid
    // as the load left it.
    if (pbTekKey > 0)
        selectRowOfKey(pbTekKey);
    return true;
}

void PersonListM::setCallerGeometry(const QRect &geometry)
{
    setGeometry(geometry);
    m_sizedByCaller = true;
}

void PersonListM::showEvent(QShowEvent *event)
{
    // The base show runs first, then the load, which happens only on the first show after a done;
    // the navigator is placed on every show.
    QDialog::showEvent(event);
    if (!isLoaded())
        loadWindow();
    // The navigator keeps its design place, inside the window.
    ListNavigator *bar = navigator();
    bar->adjustSize();
    // The navigator keeps its design place unless that would push it off the window: left stops 4
    // pixels inside the right edge, top just above the command bar, and neither goes below 0. With
    // a window 400 wide and a navigator 150 wide, left is at most 246.
    const int left = std::min(TwipsToPixelsX(kNavigatorLeft, this), width() - bar->width() - 4);
    const int top = std::min(TwipsToPixelsY(kNavigatorTop, this),
                             m_commandBar->mapTo(this, QPoint()).y() - bar->height());
    bar->move(std::max(0, left), std::max(0, top));
    // The navigator is a child of the dialog lying over the grid, so it is raised above it.
    bar->raise();
}

void PersonListM::done(int result)
{
    // Only a loaded window writes; the size is stored in whole twips under the keys the load
    // reads.
    if (isLoaded()) {
        saveColumnWidths();
        const QString settings = SettingsFilePath();
        WriteSetting(settings, pickerSection(), QStringLiteral("MHeight"),
                     QString::number(qRound(PixelsToTwipsY(height(), this))));
        WriteSetting(settings, pickerSection(), QStringLiteral("MWidth"),
                     QString::number(qRound(PixelsToTwipsX(width(), this))));
        // The node key is the node loads' to write: a category node of a
        // record tree loads nothing and must not become the stored node.
        storeView();
        setLoaded(false);
    }
    // Cleared on every close, also when nothing was loaded.
    m_sizedByCaller = false;
    QDialog::done(result);
}

// The view settings get their own section, so the picker's view stays apart from the list
// window's.
QString PersonListM::viewSection() const
{
    return SectionWord + QStringLiteral("ListM");
}

void PersonListM::showGroupButtons(bool shown)
{
    m_side->groupButtons()->setVisible(shown);
}

// Rows can be dragged only for the Person and Company kinds, and only while the tree's source name
// ends in "Group" or "Type"; the query itself is not used.
void PersonListM::showNodeButtons(const NodeQuery &)
{
    // Only persons and companies are re-filed by a drop on a group or type.
    const bool refiles = pbRegim == QLatin1String("Person") || pbRegim == QLatin1String("Company");
    grid()->setDragAllowed(refiles && (TreeSource.endsWith(QLatin1String("Group")) ||
                                       TreeSource.endsWith(QLatin1String("Type"))));
}

void PersonListM::showNodeText(const QString &text)
{
    m_statusBar->showMessage(text);
}

void PersonListM::showFilterState(bool inForce)
{
    PaintFilterButton(commandButton("cmdFilter"), inForce);
}

bool PersonListM::selectRowOfKey(qint32 key)
{
    // rowOfKey returns 0 when no row holds the key, so rows count from 1 here; a found row is
    // selected, scrolled into view and the count is shown again.
    const int row = grid()->rowOfKey(key);
    if (row == 0)
        return false;
    grid()->selectRow(row);
    grid()->scrollCurrentRowIntoView();
    ShowCount();
    return true;
}

void PersonListM::showCategory(qint32 category)
{
    // The combo is switched under a signal blocker so that its change signal does not load the
    // view; SelectView then loads it once.
    if (selectedViewId() != ViewCategories) {
        {
            const QSignalBlocker quiet(viewCombo());
            SelectByItemData(viewCombo(), static_cast<qint32>(ViewCategories));
        }
        SelectView();
    }
    // Category 0 means the root node key itself; 5 gives kRootNodeKey + "5". The node loads only
    // when the tree has it.
    const QString key = category == 0 ? kRootNodeKey : kRootNodeKey + QString::number(category);
    if (selectNodeByKey(key))
        LoadNode();
}

// --- Commands ------------------------------------------------------------------------

void PersonListM::cmdSelect_Click()
{
    // With no current row (0) the picker returns 0, not the key it was given.
    const int row = grid()->currentRow();
    pbTekKey = row > 0 ? grid()->rowKey(row) : 0;
    accept();
}

void PersonListM::cmdCancel_Click()
{
    reject();
}

void PersonListM::cmdNew_Click()
{
    // The Person kind and any kind without an editor create nothing here.
    if (pbRegim == QLatin1String("Person") || !HasEditor(pbRegim))
        return;
    EditorRequest request;
    // A new record starts filed under the selected node of the Categories or Types view.
    if (isView(ViewCategories))
        request.pbCategory = selectedNodeId();
    else if (isView(ViewTypes))
        request.pbType = selectedNodeId();
    const EditorOutcome outcome = RunEditorModal(pbRegim, request);
    if (!outcome.pbOk)
        return;
    // The sort is dropped so that the node reloads in its default order. The view then moves to
    // the new record's node: in the Types view the node of its type (type 0 is the root),
    // otherwise its category in the Categories view.
    grid()->SortClause.clear();
    grid()->SortDirection.clear();
    if (isView(ViewTypes)) {
        const QString key =
            outcome.pbType == 0 ? kRootNodeKey : kRootNodeKey + QString::number(outcome.pbType);
        if (selectNodeByKey(key))
            LoadNode();
    } else {
        showCategory(outcome.pbCategory);
    }
    selectRowOfKey(outcome.pbTekKey);
}

void PersonListM::cmdEdit_Click()
{
    const int row = grid()->currentRow();
    const qint32 key = row > 0 ? grid()->rowKey(row) : 0;
    // m_editing stops a second editor from opening while one runs; no current row, a key of 0 or
    // less, or the Person kind does nothing.
    if (key <= 0 || m_editing || pbRegim == QLatin1String("Person"))
        return;
    m_editing = true;
    // The wait pointer covers only building the request and is restored before the modal editor
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EditorRequest request;
    request.pbTekKey = key;
    request.pbLastKey = selectedNodeKey();
    QApplication::restoreOverrideCursor();
    const EditorOutcome outcome = RunEditorModal(pbRegim, request);
    m_editing = false;
    if (!outcome.pbOk)
        return;
    // After a save the node is selected again and reloaded; a sort in force is applied again with
    // its header, before the edited row is found again.
    if (!selectedNodeKey().isEmpty())
        selectNodeByKey(selectedNodeKey());
    LoadNode();
    if (!grid()->SortClause.isEmpty()) {
        grid()->showRecords(grid()->SortClause);
        FormatGridHeader();
    }
    selectRowOfKey(key);
}

void PersonListM::cmdNewGroup_Click()
{
    // The group commands do nothing before the load; RunShowingErrors handles what they throw.
    if (isLoaded())
        RunShowingErrors([this] { newGroup(); });
}

void PersonListM::cmdEditGroup_Click()
{
    if (isLoaded())
        RunShowingErrors([this] { renameSelectedGroup(); });
}

void PersonListM::cmdFind_Click()
{
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("frmNew"));
    ask.setWindowTitle(QStringLiteral("Search"));
    ask.setLabelText(QStringLiteral("Search by Name or Bar code"));
    ask.setOkButtonText(QStringLiteral("Search"));
    if (ShowModal(ask) != QDialog::Accepted)
        return;
    const QString text = ask.textValue().trimmed();
    // Empty text, or a grid whose records are not open, searches nothing.
    if (text.isEmpty() || !grid()->records().isOpen())
        return;
    try {
        const QString condition = SearchCondition(grid()->records(), text);
        // A condition shorter than 3 characters counts as no condition, and the search stops
        // silently.
        if (condition.size() < 3)
            return;
        RecordSet found;
        // The first column of the first match is taken as its key. When that row is not in the
        // current node, the record's category is looked up, shown, and the row sought again.
        OpenQuery(found, BaseQuery + QStringLiteral(" where ") + condition);
        if (!found.isOpen())
            return;
        if (found.eof()) {
            ShowMessage(QStringLiteral("No match found"));
            return;
        }
        const qint32 key = ToLong(found.value(0));
        if (selectRowOfKey(key))
            return;
        RecordSet category;
        OpenQuery(category, RecordCategoryQuery(TablePrefix, key));
        if (category.isOpen() && !category.eof()) {
            showCategory(ToLong(category.value(0)));
            if (selectRowOfKey(key))
                return;
        }
        ShowMessage(QStringLiteral("No match found"));
    } catch (const DataError &error) {
        // A data error or any other exception ends the search with its message only.
        QApplication::restoreOverrideCursor();
        ShowMessage(error.description());
    } catch (const std::exception &error) {
        QApplication::restoreOverrideCursor();
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

void PersonListM::cmdFilter_Click()
{
    const std::unique_ptr<FilterDialog> dialog = CreateFilterDialog(pbRegim, this);
    if (!dialog || pbRegim == QLatin1String("Person"))
        return;
    {
        // The reminder timer stays off while the filter dialog is open and returns to its state
        // when the block ends.
        const ReminderPause pause;
        ShowModal(*dialog);
    }
    // OK stored the filter as in force, Cancel as off: the node load takes
    // it from there.
    LoadNode();
}

void PersonListM::cmdOptions_Click()
{
    // The base query is rebuilt only when the options dialog reports true.
    if (ListOptions::run(pbRegim, false, this))
        rebuildBaseQuery();
}

void PersonListM::TreeView1_DragDrop(const QString &targetNodeKey)
{
    // The dragged record is the grid's current row. The drop needs a positive key and a positive
    // target node id, and a target that is not a category node.
    const int row = grid()->currentRow();
    const qint32 key = row > 0 ? grid()->rowKey(row) : 0;
    const qint32 target = NodeIdOfKey(targetNodeKey);
    if (key <= 0 || target <= 0 || IsCategoryNodeKey(targetNodeKey))
        return;
    if (pbRegim != QLatin1String("Person") && pbRegim != QLatin1String("Company"))
        return;
    QString linkField;
    // The tree's source decides the field: TablePrefix + "Group" sets "Categories", TablePrefix +
    // "Type" sets "cType"; any other tree re-files nothing.
    if (TreeSource == TablePrefix + QStringLiteral("Group"))
        linkField = QStringLiteral("Categories");
    else if (TreeSource == TablePrefix + QStringLiteral("Type"))
        linkField = QStringLiteral("cType");
    else
        return;
    try {
        RefileRecord(RecordTableOf(*kind()), key, linkField, target);
    } catch (const std::exception &) {
        // A drop that cannot be saved changes nothing.
    }
    // The node reloads whether or not the save succeeded.
    LoadNode();
}

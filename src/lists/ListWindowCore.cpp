/*
 * Holds the state and steps that a list window and a picker share: the kind, the view combo, the
 * tree, the node query and the grid. The usual path is setUpKind, then restoreView, then
 * SelectView, which builds the tree, selects the stored node and calls LoadNode. LoadNode opens
 * the node's query, moves the records into the grid, marks warning rows and remembers the node key
 * in the settings file. The subclass reports what differs through the virtual show hooks. m_loaded
 * gates every view change, so SelectView does nothing until the window has set it.
 */
#include "ListWindowCore.h"

#include "CategoryPaths.h"
#include "ColumnWidths.h"
#include "FilterConditions.h"
#include "FilterDialog.h"
#include "ListGrid.h"
#include "ListNavigator.h"
#include "ListTree.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/DialogServices.h"
#include "shell/GridModel.h"
#include "shell/OverdueRents.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "shell/SubgroupsOption.h"

#include <QComboBox>
#include <QSet>
#include <QSignalBlocker>

#include <exception>
#include <memory>

namespace {

const QString kProjCategory = QStringLiteral("ProjCategory");

// A DataError gives its own description; any other exception shows its what() text, read as UTF-8.
void ShowError(const std::exception &error)
{
    const auto *dataError = dynamic_cast<const DataError *>(&error);
    ShowMessage(dataError ? dataError->description() : QString::fromUtf8(error.what()));
}

} // namespace

ListWindowCore::~ListWindowCore()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

QString ListWindowCore::kindName() const
{
    // m_kind is null before setUpKind or after it was given nullptr; the name is then empty.
    return m_kind ? m_kind->regim : QString();
}

int ListWindowCore::selectedViewId() const
{
    return m_viewCombo ? SelectedItemData(m_viewCombo) : 0;
}

qint32 ListWindowCore::selectedNodeId() const
{
    return NodeIdOfKey(m_selectedNodeKey);
}

QString ListWindowCore::listSection() const
{
    // A SectionWord of "X" gives the section "XList"; the node keys and the column widths use it.
    return SectionWord + QStringLiteral("List");
}

QString ListWindowCore::viewSection() const
{
    return listSection();
}

QString ListWindowCore::viewKey() const
{
    // The key is "Group" followed by SectionWord, inside viewSection().
    return QStringLiteral("Group") + SectionWord;
}

// The base versions of these three hooks ignore their value; a window with status panels overrides
// them.
void ListWindowCore::showCellText(const QString &)
{
}

void ListWindowCore::showOverdueCount(int)
{
}

void ListWindowCore::showBelowMinimumCount(int)
{
}

void ListWindowCore::markOverdueRents()
{
    // Outside the RentGroup tree the column is -1, and a negative index for DateBack is treated
    // the same way, so the item check runs instead.
    const int dateBackColumn = TreeSource == QLatin1String("RentGroup")
                                   ? m_grid->records().fieldIndex(QStringLiteral("DateBack"))
                                   : -1;
    if (dateBackColumn < 0) {
        showOverdueCount(-1);
        markItemsBelowMinimum();
        return;
    }
    // The two counts never show together: the rent view hides the below-minimum panel.
    showBelowMinimumCount(-1);
    // The rent view lists the rents not yet returned; the day is the day of
    // the load, as the rows are.
    const QDate today = QDate::currentDate();
    ListGrid *grid = m_grid;
    // The predicate holds the grid pointer, the column and the day by value, because setRowWarning
    // keeps it and calls it after this method returns.
    const auto overdue = [grid, dateBackColumn, today](int row) {
        return IsOverdue(grid->cellValue(row, dateBackColumn), false, today);
    };
    int count = 0;
    // Data rows are numbered from 1 to dataRowCount(), as the row > 0 checks elsewhere also
    // assume.
    for (int row = 1; row <= grid->dataRowCount(); ++row)
        count += overdue(row) ? 1 : 0;
    grid->setRowWarning(overdue);
    showOverdueCount(count);
}

void ListWindowCore::markItemsBelowMinimum()
{
    // Only item rows qualify: the Material kind outside the rent tree.
    const bool itemRows =
        m_kind && m_kind->regim == QLatin1String("Material") && TreeSource != QLatin1String("RentGroup");
    if (!itemRows) {
        // Any other list drops the previous warning predicate, so rows from an earlier load stay
        // unmarked.
        m_grid->setRowWarning(nullptr);
        showBelowMinimumCount(-1);
        return;
    }
    // One small read per load: the items with a minimum, not every row.
    auto below = std::make_shared<QSet<qint32>>();
    RecordSet keys;
    OpenQuery(keys, BelowMinimumKeysQuery());
    // When the query fails the set stays empty: no row is marked and the count is 0.
    if (keys.isOpen()) {
        for (keys.moveFirst(); !keys.eof(); keys.moveNext())
            below->insert(ToLong(keys.value(QStringLiteral("MatKey"))));
    }
    ListGrid *grid = m_grid;
    // Column 0 is the record key, because ShownFields starts with PKey.
    grid->setRowWarning([grid, below](int row) { return below->contains(ToLong(grid->cellValue(row, 0))); });
    // The count is the number of keys the query returned, not the number of marked rows. If three
    // items are below minimum and one of them is shown, the panel says 3.
    showBelowMinimumCount(static_cast<int>(below->size()));
}

void ListWindowCore::attachWidgets(QWidget *window, ListTree *tree, ListGrid *grid, QComboBox *viewCombo,
                                   ListNavigator *navigator)
{
    m_window = window;
    m_tree = tree;
    m_grid = grid;
    m_viewCombo = viewCombo;
    m_navigator = navigator;

    // The events both windows answer alike. The core is destroyed before the
    // window's QWidget part deletes these controls, and a control still emits
    // while it is deleted (the grid scrolls back when its rows go): the
    // connections end with the core.
    m_connections << QObject::connect(viewCombo, &QComboBox::currentIndexChanged, window,
                                      [this] { SelectView(); });
    // A click or a collapse both load the node under the selection.
    m_connections << QObject::connect(tree, &QTreeWidget::itemClicked, window, [this] { LoadNode(); });
    m_connections << QObject::connect(tree, &QTreeWidget::itemCollapsed, window, [this] { LoadNode(); });
    // Expanding a category node adds its records; other nodes only expand.
    m_connections << QObject::connect(tree, &QTreeWidget::itemExpanded, window,
                                      [this](QTreeWidgetItem *node) {
                                          if (IsCategoryNodeKey(ListTree::keyOf(node)))
                                              ExpandCategory(node);
                                      });
    m_connections << QObject::connect(tree, &QTreeWidget::itemDoubleClicked, window,
                                      [this] { treeDoubleClicked(); });
    // The count is refreshed only when sortByColumn reports that it sorted.
    m_connections << QObject::connect(grid, &ListGrid::headerPressed, window, [this](int column) {
        if (m_grid->sortByColumn(column, ShownFields))
            ShowCount();
    });
    m_connections << QObject::connect(grid, &ListGrid::currentRowChanged, window, [this] { ShowCount(); });
    // After a scroll the navigator is raised so that it stays drawn over the grid.
    m_connections << QObject::connect(grid, &ListGrid::scrolled, window, [this] { m_navigator->raise(); });
    // View > Include subgroups changes what a category or location node lists.
    m_connections << QObject::connect(
        &SubgroupsOption::instance(), &SubgroupsOption::changed, window, [this] {
            // The reload only runs in a loaded window whose tree takes subgroups into account, and
            // only while a node is selected.
            if (m_kind && m_loaded && SubtreeApplies(*m_kind, TreeSource) && m_tree->selectedNode())
                reloadKeepingPosition();
        });
}

bool ListWindowCore::setUpKind(const ListKind *kind)
{
    m_kind = kind;
    if (!m_kind)
        return false;
    TablePrefix = m_kind->TablePrefix;
    SectionWord = m_kind->SectionWord;
    // The settings are read afresh at every load of the window.
    m_storedNodeKeys.clear();
    m_filterReadAt.reset();
    // The column table is loaded before baseQuery, which is built from Columns.
    LoadColumnTable(m_kind->regim, Columns, false);
    m_kindBase = m_kind->baseQuery(Columns);
    BaseQuery = m_kindBase.query;
    ShownFields = m_kindBase.ShownFields;
    // The blocker keeps currentIndexChanged from running SelectView while the combo is refilled.
    // Index -1 leaves no entry selected until restoreView.
    const QSignalBlocker quiet(m_viewCombo);
    m_viewCombo->clear();
    for (const ListView &view : ListViewsOf(*m_kind))
        m_viewCombo->addItem(view.entryText, view.id);
    m_viewCombo->setCurrentIndex(-1);
    return true;
}

void ListWindowCore::restoreView()
{
    // With no stored id, view 1 is used.
    QVariant viewId = ReadSetting(SettingsFilePath(), viewSection(), viewKey(), QStringLiteral("1"));
    {
        // The signal is blocked and SelectView is called once below. Without the blocker a changed
        // index would run it twice, and an unchanged one would not run it at all.
        const QSignalBlocker quiet(m_viewCombo);
        SelectByItemData(m_viewCombo, viewId);
    }
    SelectView();
}

void ListWindowCore::SelectView()
{
    // Nothing happens before setLoaded(true) or with no entry selected; an id unknown to the kind
    // also returns.
    if (!m_kind || !m_loaded || m_viewCombo->currentIndex() < 0)
        return;
    const std::optional<ListView> view = ListViewOf(*m_kind, selectedViewId());
    if (!view)
        return;
    try {
        // The group buttons are shown first and hidden again only if the view has none.
        showGroupButtons(true);
        // The full window reloads the item columns at every view change; the Locations and Rent
        // views then put their own columns over them.
        if (m_kind->regim == QLatin1String("Material") && !m_kind->picker)
            LoadMaterialColumns(Columns, false);
        TreeSource = view->TreeSource;
        TreeCaption = view->TreeCaption;
        if (!view->groupButtons)
            showGroupButtons(false);
        if (view->id == ViewLocations)
            LoadMaterialColumns(Columns, true);
        else if (view->id == ViewRent)
            LoadRentColumns(Columns);
        TreeQuery = TreeQueryOf(TreeSource);

        BuildTree();
        if (IsRecordTree(TreeSource)) {
            // In trees of records, a stored category is selected and expanded before the stored
            // node is looked up.
            const QString category = ReadSetting(SettingsFilePath(), viewSection(), kProjCategory, QString());
            if (!category.isEmpty()) {
                // A stored category that names nothing ends the view change.
                if (!selectNodeByKey(category))
                    return;
                treeDoubleClicked();
            }
        }
        // Node keys are stored per TreeSource. An empty key falls back to the root. A stored key
        // is noted so that LoadNode does not write it back.
        QString nodeKey = ReadSetting(SettingsFilePath(), listSection(), TreeSource, QString());
        if (nodeKey.isEmpty())
            nodeKey = kRootNodeKey;
        else
            m_storedNodeKeys.insert(TreeSource, nodeKey);
        // Widths are saved before clearRecords, since saveColumnWidths needs the records open.
        saveColumnWidths();
        m_grid->clearRecords();
        ShowCount();
        // When the key names no node, the grid stays empty.
        if (selectNodeByKey(nodeKey))
            LoadNode();
    } catch (const std::exception &error) {
        ShowError(error);
    }
}

void ListWindowCore::BuildTree()
{
    try {
        // A failing tree build is reported but not rethrown, so the leading nodes and the root
        // expansion still follow.
        m_tree->BuildTree(TreeSource, TreeCaption, CurrentUser.UserKey);
    } catch (const std::exception &error) {
        ShowError(error);
    }
    if (m_kind && HasAllItemsNode(*m_kind, TreeSource)) {
        // Each goes on top: "All items" first, then "Below minimum".
        m_tree->addLeadingNode(kBelowMinimumNodeKey, kBelowMinimumNodeText);
        m_tree->addLeadingNode(kAllItemsNodeKey, kAllItemsNodeText);
    }
    if (QTreeWidgetItem *root = m_tree->root())
        root->setExpanded(true);
}

bool ListWindowCore::ExpandCategory(QTreeWidgetItem *node)
{
    return m_tree->ExpandCategory(node, TreeSource);
}

void ListWindowCore::treeDoubleClicked()
{
    QTreeWidgetItem *node = m_tree->selectedNode();
    // The test is short-circuited: ExpandCategory runs only for category nodes, and the node is
    // coloured only when it gained records.
    if (node && IsCategoryNodeKey(ListTree::keyOf(node)) && ExpandCategory(node)) {
        node->setExpanded(true);
        node->setForeground(0, QColor(192, 0, 192));
    }
    // LoadNode always runs; for a category node it only records the key.
    LoadNode();
}

bool ListWindowCore::selectNodeByKey(const QString &key)
{
    return m_tree->selectNode(key);
}

void ListWindowCore::LoadNode()
{
    if (!m_kind)
        return;
    // Widths are saved before the grid's records change, and only in a loaded window.
    if (m_grid->records().isOpen() && m_loaded)
        saveColumnWidths();
    try {
        QTreeWidgetItem *node = m_tree->selectedNode();
        if (!node)
            return;
        const QString nodeKey = ListTree::keyOf(node);
        // The key is recorded before the category test. A category node thus becomes the selected
        // node while the grid keeps the previous node's records.
        m_selectedNodeKey = nodeKey;
        if (IsCategoryNodeKey(nodeKey))
            return;
        NodeSubtree subtree;
        // When the Include subgroups option applies and is on, the query covers the ids of the
        // groups below the node.
        if (SubtreeApplies(*m_kind, TreeSource) && SubgroupsOption::instance().isOn()) {
            subtree.include = true;
            subtree.groupIds = m_tree->groupIdsUnder(nodeKey);
        }
        const NodeQuery query =
            NodeQueryOf(*m_kind, TreeSource, nodeKey, node->text(0), Columns, m_kindBase, subtree);
        showNodeText(node->text(0));
        showNodeButtons(query);
        // A filter is used only when the kind has a filterKind and the node query allows one.
        const QString filter =
            m_kind->filterKind.isEmpty() || !query.filterApplies ? QString() : storedFilter();
        BaseQuery = query.BaseQuery;
        NodeCondition = query.NodeCondition;
        ShownFields = query.ShownFields;
        m_filterInForce = !filter.isEmpty();
        showFilterState(m_filterInForce);

        // The new records replace the shown ones only once they are there:
        // a failing query leaves the grid as it was.
        RecordSet records;
        OpenQuery(records, ListQueryText(query, filter));
        if (!records.isOpen())
            return;
        // The grid takes ownership of the new records only after they opened.
        m_grid->records() = std::move(records);
        // The picker does not sort a new node as the last header click did.
        m_grid->showRecords(m_kind->picker ? QString() : m_grid->SortClause);
        // The export writes an item's category as its path; read when exported.
        if (m_kind->regim == QLatin1String("Material"))
            m_grid->gridModel()->setExportValue(QStringLiteral("Category"), ItemCategoryPathLookup());
        markOverdueRents();
        FormatGridHeader();
        ShowCount();
        // Rewriting the file with the value it holds would only cost a sync.
        if (m_storedNodeKeys.value(TreeSource) != nodeKey) {
            if (ReadSetting(SettingsFilePath(), listSection(), TreeSource, QString()) != nodeKey)
                WriteSetting(SettingsFilePath(), listSection(), TreeSource, nodeKey);
            m_storedNodeKeys.insert(TreeSource, nodeKey);
        }
    } catch (const std::exception &error) {
        ShowError(error);
    }
}

QString ListWindowCore::storedFilter()
{
    // After setUpKind, m_filterReadAt is empty and so never equal to a count, so the first call
    // reads the filter. If it was read at count 3 and a filter was then written, the count is 4
    // and the filter is read again.
    if (m_filterReadAt != FilterWriteCount()) {
        m_filterCondition = StoredFilterCondition(m_kind->filterKind);
        m_filterReadAt = FilterWriteCount();
    }
    return m_filterCondition;
}

void ListWindowCore::FormatGridHeader()
{
    // The flag is set for the Location tree; the last argument is false for the picker.
    m_grid->FormatGridHeader(Columns, TreeSource == QLatin1String("Location"), listSection(),
                             !m_kind->picker);
}

void ListWindowCore::ShowCount()
{
    // The picker passes false, any other window passes true.
    m_navigator->ShowCount(!m_kind || !m_kind->picker);
    const int row = m_grid->currentRow();
    // The second panel shows column 1 of the current row, or nothing when no row is current.
    showCellText(row > 0 ? m_grid->cellText(row, 1) : QString());
}

void ListWindowCore::reloadKeepingPosition()
{
    // The rows are read before the reload. If row 12 was current and the reload brings 10 rows, no
    // row is selected, though the top row is still restored.
    const int row = m_grid->currentRow();
    const int top = m_grid->topRow();
    // The stored key is selected again, since the tree selection may have moved since that node
    // was loaded.
    if (!m_selectedNodeKey.isEmpty())
        selectNodeByKey(m_selectedNodeKey);
    LoadNode();
    FormatGridHeader();
    m_grid->setTopRow(top);
    if (row > 0 && row <= m_grid->dataRowCount())
        m_grid->selectRow(row);
    ShowCount();
}

void ListWindowCore::storeView()
{
    const QString settings = SettingsFilePath();
    // The view id is written only while a combo entry is selected.
    if (m_viewCombo && m_viewCombo->currentIndex() >= 0)
        WriteSetting(settings, viewSection(), viewKey(), QString::number(selectedViewId()));
    // Trees of records also store the category that encloses the selected node, which SelectView
    // reads back.
    if (IsRecordTree(TreeSource))
        WriteSetting(settings, viewSection(), kProjCategory,
                     ListTree::EnclosingCategoryKey(m_tree->node(m_selectedNodeKey)));
}

void ListWindowCore::storeNodeKey()
{
    // Nothing is written until a tree source and a node are both known.
    if (!TreeSource.isEmpty() && !m_selectedNodeKey.isEmpty())
        WriteSetting(SettingsFilePath(), listSection(), TreeSource, m_selectedNodeKey);
}

void ListWindowCore::saveColumnWidths()
{
    // Widths are written only when records are open and a size changed since the last save.
    if (!m_grid->records().isOpen() || !m_grid->sizesChangedSinceStored())
        return;
    SaveColumnWidths(m_grid, listSection());
    m_grid->markSizesStored();
}

void ListWindowCore::rebuildBaseQuery()
{
    if (!m_kind)
        return;
    // Only the company list reloads its column table before the base query is rebuilt.
    if (m_kind->regim == QLatin1String("Company"))
        LoadCompanyColumns(Columns);
    m_kindBase = m_kind->baseQuery(Columns);
    BaseQuery = m_kindBase.query;
    ShownFields = m_kindBase.ShownFields;
    LoadNode();
    FormatGridHeader();
}

// --- Groups of the tree ----------------------------------------------------------------

GroupTree ListWindowCore::groupTree() const
{
    return {kindName(), TreeSource, TreeQuery, BaseQuery};
}

qint32 ListWindowCore::selectedTreeNodeId() const
{
    const QTreeWidgetItem *node = m_tree->selectedNode();
    // The result is 0 when no node is selected.
    return node ? NodeIdOfKey(ListTree::keyOf(node)) : 0;
}

void ListWindowCore::showGroup(qint32 id)
{
    BuildTree();
    // Group nodes have the key "gr" followed by the id, so id 42 is looked up as "gr42". The grid
    // is not reloaded.
    if (QTreeWidgetItem *node = m_tree->node(QStringLiteral("gr") + QString::number(id))) {
        selectNodeByKey(ListTree::keyOf(node));
        m_tree->scrollToItem(node);
    }
}

void ListWindowCore::newGroup()
{
    // An id of 0 asks the dialog for a new group.
    const CatalogueDialogOutcome named = RunCatalogueDialog({TreeSource, 0, false, QString()});
    // A cancelled dialog or a blank name leaves everything unchanged.
    if (!named.pbOk || named.pbName.trimmed().isEmpty())
        return;
    const qint32 id = AddGroup(groupTree(), named.pbName, named.pbParent);
    // AddGroup returns 0 when it stored nothing.
    if (id == 0) {
        ShowMessage(QStringLiteral("Group is not added"));
        return;
    }
    showGroup(id);
}

void ListWindowCore::renameSelectedGroup()
{
    const qint32 id = selectedTreeNodeId();
    // The root, category nodes and an empty selection give 0, so there is nothing to rename.
    if (id == 0)
        return;
    const CatalogueDialogOutcome named = RunCatalogueDialog({TreeSource, id, false, QString()});
    if (!named.pbOk || named.pbName.trimmed().isEmpty())
        return;
    // Only BelowItself is refused; every other status rebuilds the tree and shows the group.
    if (RenameGroup(groupTree(), id, named.pbName, named.pbParent) == RenameStatus::BelowItself) {
        ShowMessage(QStringLiteral("A group cannot be placed below itself or one of its subgroups."));
        return;
    }
    showGroup(id);
}

#pragma once

#include "ColumnTable.h"
#include "ListCommands.h"
#include "ListKinds.h"
#include "ListViews.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ListGrid;
class ListNavigator;
class ListTree;
class QComboBox;
class QTreeWidgetItem;
class QWidget;

// The state and operations that the list window and the picker share: the
// kind, the view, the tree, the node query and the grid. The window builds
// the controls and hands them over; what differs (settings names, which
// buttons a node shows, what a status line says) is asked through the
// virtual functions.
class ListWindowCore
{
public:
    virtual ~ListWindowCore();

    // --- Window state ------------------------------------------------------
    QString TablePrefix;
    QString SectionWord;
    QString TreeSource;
    QString TreeCaption;
    QString TreeQuery;
    QString BaseQuery;
    QString NodeCondition;
    QStringList ShownFields; // entry 0 is "PKey"
    ColumnTable Columns;     // ColumnCaptions, ColumnFields

    const ListKind *kind() const { return m_kind; }
    QString kindName() const;
    bool isLoaded() const { return m_loaded; }
    // The view id of the selected combo entry; 0 when none is selected.
    int selectedViewId() const;
    bool isView(int viewId) const { return selectedViewId() == viewId; }
    // Key of the node whose records are shown, and its id.
    const QString &selectedNodeKey() const { return m_selectedNodeKey; }
    qint32 selectedNodeId() const;
    // The section SectionWord + "List".
    QString listSection() const;
    // Whether a filter was applied by the last node load.
    bool filterInForce() const { return m_filterInForce; }

    // --- Operations --------------------------------------------------------
    // Sets up the kind (ListKindOf or PickerKindOf): column table, base
    // query, combo entries. False for nullptr.
    bool setUpKind(const ListKind *kind);
    // Selects the stored view and runs SelectView.
    void restoreView();
    // Runs when the selected view changes.
    void SelectView();
    void BuildTree();
    // Adds the records of a "grcat" node; false when it has none.
    bool ExpandCategory(QTreeWidgetItem *node);
    // Loads the records of the selected node.
    void LoadNode();
    void FormatGridHeader();
    void ShowCount();
    // Selects the node with the key without loading it; false when none.
    bool selectNodeByKey(const QString &key);
    // Double click on the tree: a "grcat" node gains its records (expanded,
    // purple), then LoadNode.
    void treeDoubleClicked();
    // Reloads the selected node, keeping the current row and the top row.
    void reloadKeepingPosition();
    // Writes the view id and, in the trees of records, ProjCategory (close).
    void storeView();
    // Writes the selected node key under TreeSource (the list window's
    // close; node loads write it as well).
    void storeNodeKey();
    // After the column options: the kind's base query again (the company
    // list reloads its column table first), LoadNode, FormatGridHeader.
    void rebuildBaseQuery();
    // Saves the grid's column widths (close, and before a node load).
    void saveColumnWidths();

    // --- Groups of the tree -----------------------------------------------
    // The tree's table and queries, for the group commands.
    GroupTree groupTree() const;
    // The id of the node selected in the tree; 0 for the root, "grcat"
    // nodes and no selection.
    qint32 selectedTreeNodeId() const;
    // Rebuilds the tree and selects the group's node, without loading it.
    void showGroup(qint32 id);
    // New Group: the catalogue dialog names the group and its parent; the
    // new group is stored and selected, the grid keeps its records. Throws
    // DataError.
    void newGroup();
    // Rename Group: the same for the selected group's name and parent; a
    // parent below the group itself is refused with a message. Throws
    // DataError.
    void renameSelectedGroup();

    // The widgets.
    ListTree *tree() const { return m_tree; }
    ListGrid *grid() const { return m_grid; }
    QComboBox *viewCombo() const { return m_viewCombo; }
    ListNavigator *navigator() const { return m_navigator; }

protected:
    void attachWidgets(QWidget *window, ListTree *tree, ListGrid *grid, QComboBox *viewCombo,
                       ListNavigator *navigator);
    void setLoaded(bool loaded) { m_loaded = loaded; }

    // Settings section and key of the view id (the picker keeps its own).
    virtual QString viewSection() const;
    virtual QString viewKey() const;
    // The group-button panel shown or hidden by the view.
    virtual void showGroupButtons(bool shown) = 0;
    // The command buttons of a node load.
    virtual void showNodeButtons(const NodeQuery &query) = 0;
    // The text of the selected node (the status bar's first panel).
    virtual void showNodeText(const QString &text) = 0;
    // The Filter button's colour after a node load.
    virtual void showFilterState(bool inForce) = 0;
    // The cell text of the status bar's second panel.
    virtual void showCellText(const QString &text);
    // The number of overdue rents and loans the rent view shows; -1 outside
    // the rent view.
    virtual void showOverdueCount(int count);
    // The number of items below their minimum after a load of the item
    // list; -1 in other lists and in the rent view.
    virtual void showBelowMinimumCount(int count);

private:
    // In the rent view, marks the overdue rows and reports their number.
    void markOverdueRents();
    // In the item list, marks the items below their minimum and reports
    // their number.
    void markItemsBelowMinimum();

    // The stored filter's condition, read again only after a filter was
    // written in this program (every node load applies it).
    QString storedFilter();

    QWidget *m_window = nullptr;
    ListTree *m_tree = nullptr;
    ListGrid *m_grid = nullptr;
    QComboBox *m_viewCombo = nullptr;
    ListNavigator *m_navigator = nullptr;
    QList<QMetaObject::Connection> m_connections; // to the controls above
    const ListKind *m_kind = nullptr;
    ListBaseQuery m_kindBase;
    QString m_selectedNodeKey;
    // Per tree source, the node key the settings file is known to hold: a
    // node loaded again needs neither a read nor a write of the file.
    QHash<QString, QString> m_storedNodeKeys;
    QString m_filterCondition;
    std::optional<quint64> m_filterReadAt; // FilterWriteCount when read
    bool m_loaded = false;
    bool m_filterInForce = false;
};

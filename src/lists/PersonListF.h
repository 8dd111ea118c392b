#pragma once

#include "ListWindowCore.h"
#include "reports/PrinterControl.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FilterDialog;
class ListNavigator;
class ListSidePanel;
class QLabel;
class QMenu;
class QTreeWidgetItem;
class QSplitter;
class ScanInput;
class QStatusBar;
struct CsvExtraColumn;
class QToolButton;

// The list window: a tree of groups beside a grid of records, for one list
// kind ("Material", "Company", "Person", "User", "Document"). The main window
// sets pbRegim and shows it; it loads when first shown (and again when shown
// after closing). The views, trees and node queries are shared with the
// picker through ListWindowCore; the commands live in PersonListFCommands.cpp.
class PersonListF : public QWidget, public ListWindowCore
{
    Q_OBJECT

public:
    explicit PersonListF(QWidget *parent = nullptr);
    ~PersonListF() override;

    // The open list window of a kind, or nullptr when none is open.
    static PersonListF *openWindowOfKind(const QString &kind);

    // Reloads the node `lastNodeKey` (rebuilding the tree first when
    // refreshTree is set) and reselects the saved record.
    void AfterEdit(const QString &lastNodeKey, qint32 recordKey, qint32 topRow, bool refreshTree);

    // Reloads the selected node and keeps the grid position.
    void RefereshGrid();

    // Reloads the tree and the records of the view and node in use, from a
    // database file that was replaced under the window (a restore).
    void reloadFromDatabase();
    // reloadFromDatabase for every loaded list window.
    static void reloadOpenWindows();

    QString pbRegim;
    bool pbSelect = false;
    qint32 pbTekKey = 0;

    // The load steps; run by the first show after pbRegim is set. False when
    // nobody logged in or the kind is unknown: the window stays empty.
    bool loadWindow();
    // Activation: the main window's button, the help topic, the company
    // list's normal state, the focus on the grid.
    void activateList();

    // The picture of a key of the window's picture list ("const", "user",
    // "dollar", "enum", "product2", "person", "product", "project",
    // "company", "lt").
    static QIcon listPicture(const QString &key);

    // The commands of a tree node's context menu (the caller owns it): a
    // location node of the item list offers "Stocktake..." (mnuNodeStocktake)
    // when the program has the command. nullptr when the node has none.
    QMenu *nodeMenu(QTreeWidgetItem *node);

    // Replaces what closing the item list does (ending the program); tests.
    static void setEndProgramFunction(std::function<void()> endProgram);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString viewSection() const override;
    void showGroupButtons(bool shown) override;
    void showNodeButtons(const NodeQuery &query) override;
    void showNodeText(const QString &text) override;
    void showFilterState(bool inForce) override;
    void showCellText(const QString &text) override;
    void showOverdueCount(int count) override;
    void showBelowMinimumCount(int count) override;

private:
    void buildControls();
    QToolButton *addCommandButton(const char *name, const QString &toolTip, const QString &iconKey,
                                  void (PersonListF::*command)());
    // The commands' keyboard shortcuts.
    void installKeys();
    void applyKindLook();
    // Runs the activation whenever the frame becomes the workspace's active
    // child window.
    void connectActivation();
    bool isActiveFrame() const;
    void placeNavigator();
    void gridDoubleClicked();
    void treeClicked();
    void cmdOptions_Click();
    void cmdHelp_Click();
    QToolButton *commandButton(const char *name) const;
    // The item list's CSV export carries every item's minimum and order
    // quantity, after the shown columns unless they are shown; none for the
    // other lists and the rent view, whose rows are movements.
    QList<CsvExtraColumn> exportedMinimumColumns();

    // The command bar (picButtons), by objectName.
    QHash<QString, QToolButton *> m_commandButtons;
    QWidget *m_commandBar = nullptr; // picButtons
    ListSidePanel *m_side = nullptr; // view combo, tree, group buttons
    QSplitter *m_splitter = nullptr;
    QStatusBar *m_statusBar = nullptr;      // StatusBar1
    QLabel *m_statusNode = nullptr;         // panel 1: the selected node
    QLabel *m_statusCell = nullptr;         // panel 2: the cell information
    QLabel *m_statusOverdue = nullptr;      // the rent view's overdue rents and loans
    QLabel *m_statusBelowMinimum = nullptr; // the item list's items below their minimum
    bool m_loadPending = true;
    bool m_activationConnected = false;
    // Whether the frame is the active child window, as last activated.
    bool m_frameActive = false;

    // --- State the commands use.
    // The list report's printer orientation, kept until the window closes.
    std::unique_ptr<PrinterControl> m_printerControl;
    // One filter dialog per window, so its close box keeps the last values.
    std::unique_ptr<FilterDialog> m_filterDialog;
    // The last search text of Find.
    QString m_lastSearchText;
    // Scans into the grid or the tree of an item list.
    ScanInput *m_scan = nullptr;

    // --- Commands of the command bar, the group buttons and drag and drop;
    // defined in PersonListFCommands.cpp.
public:
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    // A bar code scanned while the grid or the tree had the focus: selects
    // the item that holds it, as Find does; an unknown code is named in the
    // status bar and changes nothing.
    void findScannedCode(const QString &code);
    void cmdReceiv_Click();
    void cmdSend_Click();
    void cmdTransfer_Click();
    void cmdPrint_Click();
    // Labels of the selected items or of every item of the node.
    void cmdLabels_Click();
    // In-store bar codes for the selected items that have none.
    void cmdInStoreCodes_Click();
    void cmdFilter_Click();
    void cmdNewGroup_Click();
    void cmdEditGroup_Click();
    void cmdDeleteGroup_Click();
    // A grid row dropped on the tree node targetNodeKey.
    void TreeView1_DragDrop(const QString &targetNodeKey);

private:
    void runMovement(const QString &mode);
    // The item keys of the selected rows and of every row, in grid order.
    QList<qint32> selectedItemKeys() const;
    QList<qint32> allItemKeys() const;
    // --- end of commands
};

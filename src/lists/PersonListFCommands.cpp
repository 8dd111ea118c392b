/*
 * Each command returns at once when the window is not loaded, and most also need the grid's record
 * set open; the rest of the work runs inside RunShowingErrors, except the tree drop, which catches
 * std::exception itself. Commands that change records end the same way: LoadNode and
 * FormatGridHeader reload the selected node, the saved top row and current row are put back when
 * still in range, and ShowCount refreshes the count. Find and the bar-code scan share the helpers
 * below. A match already in the open grid is selected where it is. Otherwise NodeOfRecord locates
 * the record's node, which is then selected and loaded before its row is made current.
 */
#include "lists/PersonListF.h"

#include "FilterDialog.h"
#include "FindResult.h"
#include "ListCommands.h"
#include "ListGrid.h"
#include "ListReport.h"
#include "ListTree.h"
#include "ListViews.h"
#include "ReminderPause.h"
#include "data/BarCodeQueries.h"
#include "data/DataError.h"
#include "labels/LabelPrintDialog.h"
#include "shell/BusyPointer.h"
#include "shell/CommandErrors.h"
#include "shell/DialogServices.h"
#include "shell/EditorServices.h"
#include "shell/MainForm1.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "shell/StocktakeService.h"
#include "shell/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>
#include <exception>

// The list window's commands: the command bar, the group buttons, the drop
// of a grid row on the tree.

namespace {

// The editor window of a list kind; empty for the lists without one.
QString EditorName(const QString &kind)
{
    // Only these three kinds get an editor; Person and Document get an empty name, so New and Edit
    // do nothing for them.
    if (kind == QLatin1String("Material"))
        return QStringLiteral("MaterialEdit");
    if (kind == QLatin1String("Company"))
        return QStringLiteral("CompanyEdit");
    if (kind == QLatin1String("User"))
        return QStringLiteral("UserEdit");
    return QString();
}

// Selects the node that holds a found record: by key, or in an alphabetical
// tree the first node with the record's letter as its text.
bool SelectRecordNode(PersonListF &list, const RecordNode &place)
{
    if (!place.byText)
        return list.selectNodeByKey(place.key);
    // An alphabetical tree is searched by the letter's text, then that node is selected by its own
    // key; a missing node gives false.
    const QTreeWidgetItem *node = list.tree()->findNode(place.text);
    return node && list.selectNodeByKey(ListTree::keyOf(node));
}

// Makes the grid row current and the top row.
void ShowRecordRow(PersonListF &list, int row)
{
    list.grid()->selectRow(row);
    // Setting the top row after the selection scrolls the grid so the found row is the first one
    // visible.
    list.grid()->setTopRow(row);
    list.ShowCount();
}

// Selects the node that holds the record, loads it and makes the record's
// row current; false when the tree the list shows has no node for it.
bool ShowRecordInItsNode(PersonListF &list, qint32 key)
{
    // The node depends on both the kind and TreeSource, so one record sits in different nodes in
    // different views; no value means this view has no node for it.
    const std::optional<RecordNode> place = NodeOfRecord(list.pbRegim, list.TreeSource, key);
    if (!place || !SelectRecordNode(list, *place))
        return false;
    list.LoadNode();
    list.FormatGridHeader();
    // rowOfKey gives 0 when the loaded node lacks the key; the node stays selected and the result
    // is still true.
    if (const int row = list.grid()->rowOfKey(key))
        ShowRecordRow(list, row);
    return true;
}

// How long the status bar names an unknown code.
constexpr int kScanMessageMs = 10000;

} // namespace

// --- New, Edit --------------------------------------------------------------------

void PersonListF::cmdNew_Click()
{
    const QString editor = EditorName(pbRegim);
    if (!isLoaded() || editor.isEmpty())
        return;
    RunShowingErrors([&] {
        EditorRequest request;
        request.pbLastKey = selectedNodeKey();
        const qint32 id = selectedNodeId();
        // The new record is preset with the selected node's id in the field the current view
        // groups by. For example, in the locations view a node with id 7 gives pbLocation 7. Any
        // other view presets only pbLastKey.
        switch (selectedViewId()) {
        case ViewCategories:
            request.pbCategory = id;
            break;
        case ViewTypes:
            request.pbType = id;
            break;
        case ViewCompanies:
            request.pbVendor = id;
            break;
        case ViewLocations:
            request.pbLocation = id;
            break;
        default:
            break;
        }
        // An editor that is already open is brought forward for a new record (key 0). Only when
        // ShowOpenEditor reports none is a new editor opened.
        if (!ShowOpenEditor(editor, 0))
            OpenEditor(pbRegim, request);
    });
}

void PersonListF::cmdEdit_Click()
{
    const QString editor = EditorName(pbRegim);
    // Edit needs at least one data row, because it sends the current row's key.
    if (!isLoaded() || editor.isEmpty() || grid()->dataRowCount() == 0)
        return;
    RunShowingErrors([&] {
        BusyPointer busy;
        EditorRequest request;
        request.pbTekKey = grid()->rowKey(grid()->currentRow());
        // The top row and node key travel with the request, so the editor can later hand them back
        // to AfterEdit, which reloads the node and restores the position.
        request.pbTopRow = grid()->topRow();
        request.pbLastKey = selectedNodeKey();
        if (pbRegim == QLatin1String("Material") && isView(ViewLocations))
            request.pbLocation = selectedNodeId();
        if (!ShowOpenEditor(editor, request.pbTekKey))
            OpenEditor(pbRegim, request);
    });
}

// --- Delete -------------------------------------------------------------------------

void PersonListF::cmdDelete_Click()
{
    if (!isLoaded() || !grid()->records().isOpen())
        return;
    RunShowingErrors([&] {
        // Taken before the prompt, so the scroll position can be restored after the reload.
        const int topRow = grid()->topRow();
        if (!AskDelete())
            return;
        // The selection is one range of rows; the row it started on is the
        // one made current again after the reload.
        const auto [first, last] = grid()->selectedRowRange();
        const int startRow = grid()->selectionStartRow();
        int targetRow = 0;
        {
            BusyPointer busy;
            for (int row = first; row <= last; ++row) {
                const qint32 key = grid()->rowKey(row);
                // Rows without a record key are skipped.
                if (key < 1)
                    continue;
                // The user list deletes nothing; it is only reloaded.
                if (const std::optional<GuardedDelete> deletion = RecordDeletion(pbRegim, key)) {
                    const DeleteOutcome outcome = RunGuardedDelete(*deletion);
                    // NotRun stops the loop, so later rows in the range are left alone. Any other
                    // outcome shows its message, if any, and goes on to the next row.
                    if (outcome.status == DeleteStatus::NotRun)
                        break;
                    if (!outcome.message.isEmpty())
                        ShowMessage(outcome.message);
                }
                // The target is worked out again after each row against the current row count.
                // Start row 5 of 8 rows gives 5. Start row 5 of 5 rows gives 4. Start row 1 of 1
                // row leaves 0, so no row is selected.
                if (startRow != grid()->dataRowCount())
                    targetRow = startRow;
                else if (startRow >= 2)
                    targetRow = startRow - 1;
            }
        }
        LoadNode();
        FormatGridHeader();
        grid()->setTopRow(topRow);
        // The reloaded node may hold fewer rows, so the target is only selected when it still
        // exists.
        if (targetRow > 0 && targetRow <= grid()->dataRowCount())
            grid()->selectRow(targetRow);
        ShowCount();
    });
}

// --- Movements ----------------------------------------------------------------------

void PersonListF::cmdReceiv_Click()
{
    runMovement(QStringLiteral("Receiving"));
}

void PersonListF::cmdSend_Click()
{
    runMovement(QStringLiteral("Shipping"));
}

void PersonListF::cmdTransfer_Click()
{
    if (pbRegim == QLatin1String("Material"))
        runMovement(QStringLiteral("Transfer"));
}

void PersonListF::runMovement(const QString &mode)
{
    if (!isLoaded() || !grid()->records().isOpen())
        return;
    RunShowingErrors([&] {
        const qint32 key = grid()->rowKey(grid()->currentRow());
        const int topRow = grid()->topRow();
        MovementDialogRequest request;
        // The dialog's mode comes from the button, while the list's own kind decides which field
        // the current row's key fills.
        request.pbRegim = mode;
        if (pbRegim == QLatin1String("Material")) {
            if (key <= 0)
                return;
            // In the rent view, Receiving and Shipping act on the movement row itself, whereas
            // Transfer treats the key as an item.
            if (TreeSource == QLatin1String("RentGroup") && mode != QLatin1String("Transfer")) {
                // The rows of the rent view are movements.
                request.pbActKey = key;
            } else {
                request.pbMatKey = key;
                // The location is only passed from the locations view; otherwise it is 0.
                request.pbLocation = isView(ViewLocations) ? selectedNodeId() : 0;
            }
        } else if (pbRegim == QLatin1String("Company")) {
            request.pbVendor = key;
        } else {
            return; // no movement of persons, users or documents
        }
        const MovementDialogOutcome outcome = RunMovementDialog(request);
        // The node is reloaded only when the dialog's outcome tests true, but the notice is shown
        // in every case.
        if (outcome)
            AfterEdit(selectedNodeKey(), key, topRow, false);
        ShowCommandStatus(this, outcome.pbNotice);
    });
}

// --- Print, Filter ----------------------------------------------------------------------

void PersonListF::cmdPrint_Click()
{
    if (!isLoaded() || !grid()->records().isOpen())
        return;
    RunShowingErrors([&] {
        // The PrinterControl is created on first use and then kept, so the chosen orientation
        // carries over to later prints from this window.
        if (!m_printerControl)
            m_printerControl = std::make_unique<PrinterControl>();
        ListReportInput input(*m_printerControl);
        input.kind = pbRegim;
        if (const QTreeWidgetItem *node = tree()->selectedNode())
            input.nodeText = node->text(0);
        input.onLocation = TreeSource == QLatin1String("Location");
        input.records = &grid()->records();
        for (int column = 0; column < grid()->model()->columnCount(); ++column)
            input.columnWidths << qRound(PixelsToTwipsX(grid()->columnWidth(column), grid()));
        input.parent = this;
        ShowListReport(input);
    });
}

QList<qint32> PersonListF::selectedItemKeys() const
{
    QList<qint32> keys;
    const auto [first, last] = grid()->selectedRowRange();
    // Because of the row >= 1 test, a range that starts at 0 or below ends the loop at once and
    // yields no keys.
    for (int row = first; row >= 1 && row <= last; ++row) {
        if (const qint32 key = grid()->rowKey(row); key > 0)
            keys << key;
    }
    return keys;
}

QList<qint32> PersonListF::allItemKeys() const
{
    QList<qint32> keys;
    for (int row = 1; row <= grid()->dataRowCount(); ++row) {
        if (const qint32 key = grid()->rowKey(row); key > 0)
            keys << key;
    }
    return keys;
}

void PersonListF::cmdLabels_Click()
{
    if (!isLoaded() || !grid()->records().isOpen() || kindName() != QLatin1String("Material"))
        return;
    ReminderPause pause;
    // Both lists are passed, so the dialog can label either the selection or the whole node.
    PrintItemLabels(selectedItemKeys(), allItemKeys(), this);
}

void PersonListF::cmdInStoreCodes_Click()
{
    if (!isLoaded() || !grid()->records().isOpen() || kindName() != QLatin1String("Material"))
        return;
    ReminderPause pause;
    // The grid is reloaded only when at least one item received a code.
    if (GiveItemsInStoreCodes(selectedItemKeys(), this) > 0)
        RefereshGrid();
}

void PersonListF::cmdFilter_Click()
{
    if (!isLoaded())
        return;
    RunShowingErrors([&] {
        ReminderPause pause;
        // The dialog is created once and reused. If creation yields null, the command does
        // nothing, and the next click tries again.
        if (!m_filterDialog)
            m_filterDialog = CreateFilterDialog(pbRegim, this);
        if (!m_filterDialog)
            return;
        ShowModal(*m_filterDialog);
        // The node load applies the filter the dialog left in force, through
        // the same grid as every node load.
        LoadNode();
        FormatGridHeader();
        ShowCount();
    });
}

// --- Groups -------------------------------------------------------------------------------

void PersonListF::cmdNewGroup_Click()
{
    if (isLoaded())
        RunShowingErrors([&] { newGroup(); });
}

void PersonListF::cmdEditGroup_Click()
{
    if (isLoaded())
        RunShowingErrors([&] { renameSelectedGroup(); });
}

void PersonListF::cmdDeleteGroup_Click()
{
    if (!isLoaded())
        return;
    RunShowingErrors([&] {
        if (!AskDelete())
            return;
        // The view id is saved before the deletion so the same view can be reselected afterwards;
        // SelectView then rebuilds the tree.
        const qint32 view = SelectedItemData(viewCombo());
        const QTreeWidgetItem *node = tree()->selectedNode();
        const qint32 id = selectedTreeNodeId();
        // An id of 0 or no selected node means there is no group to delete.
        if (id == 0 || !node)
            return;
        const std::optional<GuardedDelete> deletion = GroupDeletion(groupTree(), id, node->text(0));
        if (!deletion)
            return;
        const DeleteOutcome outcome = RunGuardedDelete(*deletion);
        if (outcome.status == DeleteStatus::NotRun)
            return;
        if (!outcome.message.isEmpty())
            ShowMessage(outcome.message);
        // A refused deletion shows its message but leaves the tree as it is.
        if (outcome.status == DeleteStatus::Refused)
            return;
        SelectByItemData(viewCombo(), view);
        SelectView();
    });
}

// --- Drop on the tree ------------------------------------------------------------------

QMenu *PersonListF::nodeMenu(QTreeWidgetItem *node)
{
    // The menu is offered only by the item list in the locations view, not while picking
    // (pbSelect), and only when stocktake is available.
    if (!node || pbSelect || pbRegim != QLatin1String("Material") || !isView(ViewLocations) ||
        !HasStocktakeCommand())
        return nullptr;
    const qint32 location = NodeIdOfKey(ListTree::keyOf(node));
    if (location <= 0)
        return nullptr;
    // Parenting to the window means the menu is deleted with the window at the latest.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuTreeNode"));
    QAction *stocktake = menu->addAction(QStringLiteral("Stocktake..."));
    stocktake->setObjectName(QStringLiteral("mnuNodeStocktake"));
    // The location id is captured by value, so the action does not depend on the node that was
    // clicked.
    connect(stocktake, &QAction::triggered, this, [location] { RunStocktakeCommand(location); });
    return menu;
}

void PersonListF::TreeView1_DragDrop(const QString &targetNodeKey)
{
    if (!isLoaded() || !grid()->records().isOpen())
        return;
    const int topRow = grid()->topRow();
    const int currentRow = grid()->currentRow();
    grid()->selectRow(currentRow);

    const qint32 key = grid()->rowKey(currentRow);
    const qint32 sourceId = selectedNodeId();
    const qint32 targetId = NodeIdOfKey(targetNodeKey);
    if (key <= 0 || targetNodeKey.isEmpty() || targetId <= 0)
        return;
    // Errors of a drop are ignored: the list is shown again as it is stored.
    try {
        // The table prefix and tree source decide the drop. Transfer moves stock from the selected
        // location to the target through the movement dialog; any other action refiles the record
        // under the target node.
        const DropAction action = DropActionOf(TablePrefix, TreeSource);
        if (action == DropAction::Transfer) {
            // Dropping on the node the row came from runs no transfer, only the reload.
            if (targetId != sourceId) {
                MovementDialogRequest transfer;
                transfer.pbRegim = QStringLiteral("Transfer");
                transfer.pbMatKey = key;
                transfer.pbLocation = sourceId;
                transfer.pbLocationTo = targetId;
                ShowCommandStatus(this, RunMovementDialog(transfer).pbNotice);
            }
        } else {
            RefileRecord(pbRegim, key, action, targetId);
        }
        // The node load sorts the records again as the last header click did.
        LoadNode();
        FormatGridHeader();
        // The dropped record may have left this node, so both positions are bounds-checked before
        // they are restored.
        if (topRow > 0 && topRow <= grid()->dataRowCount())
            grid()->setTopRow(topRow);
        if (currentRow > 0 && currentRow <= grid()->dataRowCount())
            grid()->selectRow(currentRow);
        ShowCount();
    } catch (const std::exception &) {
    }
}

// --- Find -------------------------------------------------------------------------------------

void PersonListF::cmdFind_Click()
{
    if (!isLoaded())
        return;
    RunShowingErrors([&] {
        const CatalogueDialogOutcome prompt = RunCatalogueDialog({TreeSource, 0, true, m_lastSearchText});
        // The trimmed text is kept even when the dialog is cancelled, and it prefills the next
        // Find.
        m_lastSearchText = prompt.pbName.trimmed();
        if (m_lastSearchText.isEmpty() || !prompt.pbOk)
            return;

        if (grid()->records().isOpen()) {
            // Grid rows count from 1 and model rows from 0, and the search starts at the current
            // row's model index. For example, from grid row 3 it starts at model row 2; a match at
            // model row 6 becomes grid row 7.
            const int row = FindInGrid(*grid()->model(), grid()->currentRow() - 1, m_lastSearchText);
            if (row >= 0) {
                ShowRecordRow(*this, row + 1);
                return;
            }
        }

        const QList<FoundRecord> found = SearchDatabase(pbRegim, TreeSource, m_lastSearchText);
        if (found.isEmpty()) {
            ShowMessage(QStringLiteral("No match found"));
            return;
        }
        // A single match is taken directly. Several matches are offered in a choice, and a key of
        // 0 from the choice ends the command.
        const qint32 key = found.size() == 1 ? found.first().key : FindResult::choose(found, this);
        if (key != 0)
            ShowRecordInItsNode(*this, key);
    });
}

void PersonListF::findScannedCode(const QString &code)
{
    if (!isLoaded() || pbRegim != QLatin1String("Material"))
        return;
    RunShowingErrors([&] {
        // One bar code can belong to several items, so each one becomes a choice.
        const QList<ItemOfBarCode> items = ItemsWithBarCode(code);
        if (items.isEmpty()) {
            // An unknown code is named for kScanMessageMs and changes nothing else.
            m_statusBar->showMessage(QStringLiteral("No item with the bar code %1").arg(code),
                                     kScanMessageMs);
            return;
        }
        // Clears any earlier unknown-code message.
        m_statusBar->clearMessage();
        QList<FoundRecord> found;
        for (const ItemOfBarCode &item : items)
            found.append({item.key, item.name});
        const qint32 key = found.size() == 1 ? found.first().key : FindResult::choose(found, this);
        if (key == 0)
            return;
        // A row the grid shows is selected where it is, as Find takes a
        // match in the grid before it searches the database.
        if (const int row = grid()->records().isOpen() ? grid()->rowOfKey(key) : 0) {
            ShowRecordRow(*this, row);
            return;
        }
        if (!ShowRecordInItsNode(*this, key)) {
            // The chosen key comes from the found list, which is built from items, so this lookup
            // finds its name.
            const auto item = std::find_if(items.cbegin(), items.cend(),
                                           [key](const ItemOfBarCode &each) { return each.key == key; });
            m_statusBar->showMessage(
                QStringLiteral("%1 (bar code %2) is not in this view").arg(item->name, code), kScanMessageMs);
        }
    });
}

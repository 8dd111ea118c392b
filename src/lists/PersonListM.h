#pragma once

#include "ListWindowCore.h"

#include <QDialog>
#include <QHash>

class ListSidePanel;
class QPushButton;
class QSplitter;
class QStatusBar;

// The picker: the list window's modal twin, sharing its views, trees, node
// queries, grid, sorting and navigator. The caller sets pbRegim ("Company",
// "Person", "Material") and pbTekKey (the key its field holds, 0 for none),
// shows it modally and reads pbTekKey: the key of the row selected, or the
// key given when the user closed without selecting. The picker loads again
// at every show; its view is kept apart from the list window's, the node of
// each view is shared with it.
class PersonListM : public QDialog, public ListWindowCore
{
    Q_OBJECT

public:
    explicit PersonListM(QWidget *parent = nullptr);
    ~PersonListM() override;

    QString pbRegim;
    qint32 pbTekKey = 0;
    bool pbSelect = false;

    // Sets the kind and the key, shows the picker modally and returns the
    // key chosen (the given one when the user closed it).
    static qint32 pick(const QString &kind, qint32 currentKey, QWidget *parent = nullptr);

    // The load steps; run by every show.
    bool loadWindow();

    // Sizes and places the picker before it is shown (its inner area, in
    // screen pixels): the size given by the caller takes precedence over the
    // stored size the load reads. For the next show only.
    void setCallerGeometry(const QRect &geometry);

    // The commands.
    void cmdSelect_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdFind_Click();
    void cmdNewGroup_Click();
    void cmdEditGroup_Click();
    void cmdFilter_Click();
    void cmdOptions_Click();
    // A grid row dropped on the tree node targetNodeKey: persons and
    // companies take the node's category or type.
    void TreeView1_DragDrop(const QString &targetNodeKey);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

    QString viewSection() const override;
    void showGroupButtons(bool shown) override;
    void showNodeButtons(const NodeQuery &query) override;
    void showNodeText(const QString &text) override;
    void showFilterState(bool inForce) override;

private:
    void buildControls();
    QPushButton *addCommandButton(const char *name, const QString &toolTip, void (PersonListM::*command)());
    QPushButton *commandButton(const char *name) const;
    void applyKindLook();
    // Makes the row holding the key current; false when no row does.
    bool selectRowOfKey(qint32 key);
    // The view "Categories" (switching to it when another view is shown),
    // then the node "gr" + category loaded.
    void showCategory(qint32 category);
    QString pickerSection() const;

    ListSidePanel *m_side = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_commandBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QHash<QString, QPushButton *> m_commandButtons;
    bool m_editing = false;
    bool m_sizedByCaller = false;
};

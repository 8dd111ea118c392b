#pragma once

#include <QString>
#include <QWidget>

// The list window: a tree of groups beside a grid of records, for one list
// kind ("Material", "Company", "Person", "User", "Document").
//
// Placeholder until the window itself lands: the public operations that the
// editors and the movement dialog call are fixed here.
class PersonListF : public QWidget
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

    QString pbRegim;
    bool pbSelect = false;
    qint32 pbTekKey = 0;

    // --- Commands of the command bar, the group buttons and drag and drop;
    // defined in PersonListFCommands.cpp.
public:
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdReceiv_Click();
    void cmdSend_Click();
    void cmdTransfer_Click();
    void cmdPrint_Click();
    void cmdFilter_Click();
    void cmdNewGroup_Click();
    void cmdEditGroup_Click();
    void cmdDeleteGroup_Click();
    // --- end of commands
};

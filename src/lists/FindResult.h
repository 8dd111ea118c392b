#pragma once

#include "ListCommands.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

// "Search result": the records a search found, by name; the user picks one.
// The caller fills the list, shows the dialog modally and reads pbKey.
class FindResult : public QDialog
{
    Q_OBJECT

public:
    explicit FindResult(QWidget *parent = nullptr);

    qint32 pbKey = 0; // out: the key of the chosen entry; 0 after Cancel

    // Replaces the entries (each carries its record's key) and selects the first.
    void setEntries(const QList<FoundRecord> &records);

    // Shows the records modally and returns the key chosen, 0 when cancelled.
    static qint32 choose(const QList<FoundRecord> &records, QWidget *parent);

    void reject() override;

private:
    void okClicked();

    QListWidget *m_list;
};

#pragma once

#include "ColumnTable.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// The column options of a list kind: which columns of the kind's column table
// the list shows and in which order. List1 holds the available fields sorted
// by caption, List2 the shown fields in display order; every entry carries its
// column index as item data (Qt::UserRole). OK writes the "List1Item" and
// "List2Item" keys of the section pbRegim + "List" and, when List2 is not
// empty, the kind's column file.
class ListOptions : public QDialog
{
    Q_OBJECT

public:
    explicit ListOptions(QWidget *parent = nullptr);

    QString pbRegim;         // in: the list kind
    bool OnLocation = false; // in: the item table with its "On Location" entry
    bool pbOk = false;       // out: true after OK

    // Shows the dialog modally for a kind with the reminder timer paused;
    // true after OK.
    static bool run(const QString &kind, bool onLocation, QWidget *parent = nullptr);

    // Fills both lists from the column table and the column file; showing the
    // dialog runs it.
    void load();

    const ColumnTable &columnTable() const { return m_table; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectField();
    void unselectField();
    void moveShownField(int step);
    void confirm();
    void cancel();

    ColumnTable m_table;
    QListWidget *m_available = nullptr;
    QListWidget *m_shown = nullptr;
};

#pragma once

#include <QWidget>

class EditGrid;

// One history page of the company editor: the movements received from the
// company or shipped to it, in the history grid. A double click opens the
// movement (a blank row: a new one) in the movement dialog.
class CompanyHistory : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Received, Shipped };

    CompanyHistory(Kind kind, QWidget *parent = nullptr);

    // Loads the grid for the company (0: a company not saved yet, which has
    // no movements).
    void load(qint32 companyKey);
    bool isLoaded() const { return m_loaded; }

    // Prints the grid with its total under the amounts.
    void print(const QString &companyName);
    QString reportTitle(const QString &companyName) const;

    EditGrid *grid() const { return m_grid; }

Q_SIGNALS:
    // A movement was saved from this page.
    void movementSaved();

private:
    void openMovement();

    Kind m_kind;
    EditGrid *m_grid;
    qint32 m_companyKey = 0;
    bool m_loaded = false;
};

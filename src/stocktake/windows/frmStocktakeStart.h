#pragma once

#include "stocktake/Stocktake.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

// Starts a stocktake of a location (with its sub-locations, of one category)
// or picks a stocktake started before to continue it. A start that the
// stocktakes refuse (one is open there already) shows their reason and
// stays open.
class frmStocktakeStart : public QDialog
{
    Q_OBJECT

public:
    explicit frmStocktakeStart(QWidget *parent = nullptr);

    // Input: the location chosen at first (a location node's); 0 for none.
    qint32 pbLocation = 0;
    // Results: the stocktake to open (0 when cancelled) and whether it was
    // started here.
    StocktakeNumber pbNumber = 0;
    bool pbStarted = false;

    // Fills the lists; shown through the modal hook it is called on showing.
    void load();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillStocktakes();
    void start();
    void continueChosen();

    QComboBox *m_location = nullptr;
    QCheckBox *m_withSub = nullptr;
    QComboBox *m_category = nullptr;
    QTreeWidget *m_stocktakes = nullptr;
    QCheckBox *m_showClosed = nullptr;
    QPushButton *m_continue = nullptr;
    bool m_loaded = false;
};

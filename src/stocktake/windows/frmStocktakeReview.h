#pragma once

#include "stocktake/Stocktake.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class StocktakeLinesModel;
struct StocktakeReportContents;

// The review of a stocktake: per counted line the quantity expected at the
// start, what moved since, the quantity on hand now, the count and the
// difference; the lines not counted apart, counted as 0 or left out as the
// user chooses; the differences at cost; and Apply, which writes the
// adjustments once (after a question) and leaves the stocktake read-only.
class frmStocktakeReview : public QDialog
{
    Q_OBJECT

public:
    explicit frmStocktakeReview(QWidget *parent = nullptr);

    // Input: the stocktake reviewed.
    StocktakeNumber pbNumber = 0;
    // Result: it was applied here.
    bool pbApplied = false;

    // Reads the stocktake, its lines and differences; false when it could
    // not be read (said to the user).
    bool load();

    UncountedLines uncountedChoice() const;
    StocktakeReportContents differencesReport() const;

private:
    void showDifferences();
    void apply();
    QString fileName() const;

    StocktakeInfo m_info;
    StocktakeDifferences m_differences;
    StocktakeLinesModel *m_counted = nullptr;
    StocktakeLinesModel *m_uncounted = nullptr;
    QLabel *m_scope = nullptr;
    QLabel *m_uncountedCaption = nullptr;
    QComboBox *m_uncountedChoice = nullptr;
    QLabel *m_totals = nullptr;
    QTableView *m_countedGrid = nullptr;
    QTableView *m_uncountedGrid = nullptr;
    QPushButton *m_apply = nullptr;
};

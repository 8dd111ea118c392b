#pragma once

#include "StocktakeReports.h"

#include <QDialog>

class QCheckBox;

// The count sheet of a stocktake: previewed, printed, saved as PDF or CSV,
// with or without the expected quantities (a blind count).
class frmCountSheet : public QDialog
{
    Q_OBJECT

public:
    explicit frmCountSheet(QWidget *parent = nullptr);

    // Inputs, set before showing.
    StocktakeInfo pbStocktake;
    QList<StocktakeLine> pbLines;
    bool pbBlind = false;

    StocktakeReportContents contents() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString fileName() const;

    QCheckBox *m_blind = nullptr;
};

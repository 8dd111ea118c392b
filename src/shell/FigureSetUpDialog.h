#pragma once

#include "data/StockFigures.h"

#include <QPointer>
#include <QProgressDialog>

// The progress of a set-up of the stock figures, shown when it takes longer
// than a moment, with a Cancel button that rolls it back. Installed with
// StockFigures::setSetUpProgress at start-up.
class FigureSetUpDialog : public StockFigures::SetUpProgress
{
public:
    // showAfterMs: how long a set-up runs before the dialog appears.
    explicit FigureSetUpDialog(int showAfterMs = 700);
    ~FigureSetUpDialog() override;

    void started(const QString &path) override;
    bool advanced(int done, int total) override;
    void finished() override;

    // The dialog while a set-up runs, else null.
    QProgressDialog *dialog() const { return m_dialog; }

private:
    int m_showAfterMs;
    QPointer<QProgressDialog> m_dialog;
    bool m_arrowPointer = false; // the arrow pushed over the busy pointer
};

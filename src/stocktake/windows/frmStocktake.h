#pragma once

#include "stocktake/Stocktake.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StocktakeLinesModel;

// The counting window of a stocktake: its lines in a grid whose Counted
// column is typed into, and a scan box that a bar code scanner types into
// (a code and Enter: one more of that item). Every count is saved as it is
// entered, so the window can be closed and the count continued later. A
// closed stocktake is shown read-only.
class frmStocktake : public QWidget
{
    Q_OBJECT

public:
    explicit frmStocktake(QWidget *parent = nullptr);

    // Input: the stocktake shown.
    StocktakeNumber pbNumber = 0;

    // Reads the stocktake and its lines again (also what other workstations
    // counted meanwhile); false when it could not be read (said to the user).
    bool load();

    const StocktakeInfo &stocktake() const { return m_info; }
    bool isReadOnly() const { return m_info.status == StocktakeStatus::Closed; }

Q_SIGNALS:
    // The stocktake was applied from this window's review.
    void applied(StocktakeNumber number);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void scanned();
    bool countTyped(const StocktakeLine &line, std::optional<double> quantity);
    void showLines(qint32 currentLineKey);
    void updateProgress();
    void applyLineFilter();
    void showCountSheet();
    void showReview();
    void closeWindow();

    StocktakeInfo m_info;
    StocktakeLinesModel *m_model = nullptr;
    QLabel *m_scope = nullptr;
    QLineEdit *m_scan = nullptr;
    QLabel *m_scanResult = nullptr;
    QCheckBox *m_notCountedOnly = nullptr;
    QCheckBox *m_blind = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_progress = nullptr;
    QPushButton *m_review = nullptr;
};

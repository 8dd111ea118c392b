#pragma once

#include "LabelLayout.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// Defines label sheets and saves them by name (LabelLayoutDialog): the
// page, the rows and columns, the label size, margins and gaps in
// millimetres. A sheet whose labels do not fit its page is refused with the
// reason. Choosing a saved name shows its sheet.
class LabelLayoutDialog : public QDialog
{
    Q_OBJECT

public:
    // Starts with the given sheet's numbers (a preset's name is left out:
    // presets cannot be overwritten).
    explicit LabelLayoutDialog(const LabelLayout &start, QWidget *parent = nullptr);

    // The name of the last layout saved; empty when none was.
    QString pbSavedName;

    // The sheet as the fields hold it.
    LabelLayout layout() const;
    void showLayout(const LabelLayout &layout);

private:
    void save();
    void remove();
    void reloadNames(const QString &current);
    void nameChosen(int index);

    QComboBox *m_name = nullptr;
    QDoubleSpinBox *m_pageWidth = nullptr;
    QDoubleSpinBox *m_pageHeight = nullptr;
    QSpinBox *m_rows = nullptr;
    QSpinBox *m_columns = nullptr;
    QDoubleSpinBox *m_labelWidth = nullptr;
    QDoubleSpinBox *m_labelHeight = nullptr;
    QDoubleSpinBox *m_leftMargin = nullptr;
    QDoubleSpinBox *m_topMargin = nullptr;
    QDoubleSpinBox *m_horizontalGap = nullptr;
    QDoubleSpinBox *m_verticalGap = nullptr;
    QList<LabelLayout> m_stored;
};

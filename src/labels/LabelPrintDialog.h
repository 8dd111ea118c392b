#pragma once

#include "LabelLayout.h"
#include "LabelQueries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// Asks how labels are printed (LabelPrintDialog): which items (the selected
// ones or all of the list), the sheet (presets and stored layouts), the
// first free label of a partly used sheet, the copies per item (a number or
// one per unit on hand) and whether the sales price shows. The caller sets
// the pb inputs, shows it and reads the results after Accepted.
class LabelPrintDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Output { Preview, Pdf };

    // pbSelectedCount and pbAllCount: the items of the two choices; without
    // selected items the dialog offers all of them only.
    LabelPrintDialog(int pbSelectedCount, int pbAllCount, QWidget *parent = nullptr);

    // Results.
    bool pbAllItems = false;
    LabelLayout pbLayout;
    int pbFirstPosition = 1;
    LabelCopies pbCopies;
    Output pbOutput = Output::Preview;

private:
    void fillLayouts(const QString &current);
    void layoutChosen();
    void editLayouts();
    void finish(Output output);

    QRadioButton *m_selected = nullptr;
    QRadioButton *m_all = nullptr;
    QComboBox *m_layout = nullptr;
    QLabel *m_sheet = nullptr;
    QSpinBox *m_position = nullptr;
    QRadioButton *m_copiesNumber = nullptr;
    QSpinBox *m_copies = nullptr;
    QRadioButton *m_copiesOnHand = nullptr;
    QCheckBox *m_price = nullptr;
    QList<LabelLayout> m_layouts;
};

// The labels command of the item lists and the item editor: asks with the
// dialog, reads the items and shows the sheet in the report preview (print,
// Save as PDF) or writes the PDF at once. Errors are shown as messages.
void PrintItemLabels(const QList<qint32> &selectedKeys, const QList<qint32> &allKeys,
                     QWidget *parent = nullptr);

// The in-store bar code command: each of the items without a bar code gets
// one, after the user agreed; says how many in a message. Returns how many
// items got a code (the caller shows them again).
int GiveItemsInStoreCodes(const QList<qint32> &keys, QWidget *parent = nullptr);

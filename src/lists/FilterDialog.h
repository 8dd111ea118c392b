#pragma once

#include "FilterConditions.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// A filter dialog: one row per criterion, each switched on by its check box;
// every control is named after its settings key. The dialog loads its fields
// from its settings section when it is made and whenever it is shown again
// after closing. OK stores the fields and builds pbFilter_String; Cancel
// switches the filter off; the close box changes nothing.
class FilterDialog : public QDialog
{
    Q_OBJECT

public:
    // The settings section; set by load().
    QString pbCurrent_Form;
    // True after OK: the filter is in force.
    bool pbFilterIni = false;
    // The condition of the last OK; empty after Cancel.
    QString pbFilter_String;

    // Fills every field from the settings section and enables the criteria
    // whose check box is on.
    void load();
    // Stores every field and FilterStatus "On", builds pbFilter_String and
    // closes the dialog (also when it is not shown).
    void ok();
    // Stores FilterStatus "Off", clears the result and closes.
    void cancel();

    FilterFields fields() const;
    void setFields(const FilterFields &fields);

    const FilterDefinition &definition() const { return m_definition; }

    // The colours of an enabled and a disabled field.
    static QColor enabledFieldColour();
    static QColor disabledFieldColour();

protected:
    FilterDialog(const FilterDefinition &definition, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void addCriterionRow(const FilterCriterion &criterion, int row);
    void applyEnabledState(const FilterCriterion &criterion);

    const FilterDefinition &m_definition;
    QHash<QString, QCheckBox *> m_checkBoxes;
    QHash<QString, QComboBox *> m_operatorBoxes;
    QHash<QString, QLineEdit *> m_textBoxes;
    QPushButton *m_cancelButton = nullptr;
    bool m_loadOnShow = false;
};

// The filter dialog of a list kind ("Company", "Material", "Person");
// nullptr for a kind without one.
std::unique_ptr<FilterDialog> CreateFilterDialog(const QString &kind, QWidget *parent = nullptr);

// The condition of the kind's stored filter: when its FilterStatus is "On",
// the kind's filter dialog is loaded and confirmed without being shown and
// its condition returned. Empty when no filter is in force.
QString StoredFilterCondition(const QString &kind);

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The criteria of the filter dialogs and the SQL condition they make. The
// fields of a dialog are held by control name (which is also the settings
// key): a check box as "0" or "1", a text box or operator box as its text.
using FilterFields = QHash<QString, QString>;

enum class CriterionKind {
    NameRange, // check box, lower bound (fromKey), upper bound (textKey)
    Text,      // check box, operator box, text box: a quoted text value
    Number,    // check box, operator box, text box: a number
};

struct FilterCriterion
{
    CriterionKind kind = CriterionKind::Text;
    QString caption;     // of the check box
    QString checkKey;    // chk...
    QString operatorKey; // cmb...; empty for a name range
    QString fromKey;     // txt...From; only for a name range
    QString textKey;     // txt...: the text, or the upper bound of a name range
    QString column;      // the list query's column
    // The Department fragments have a blank after "=" and "<>".
    bool blankAfterOperator = false;
    // A null in the column counts as 0 (on hand: an item never received).
    bool nullIsZero = false;
    QStringList operators; // offered, in order
};

struct FilterDefinition
{
    QString section; // pbCurrent_Form: the settings section
    QString caption; // of the dialog
    QList<FilterCriterion> criteria;
    QStringList keys; // every settings key but FilterStatus, in the order written
};

const FilterDefinition &CompanyFilterDefinition();
const FilterDefinition &MaterialFilterDefinition();
const FilterDefinition &PersonFilterDefinition();
// The definition whose section is "Filter" + kind; nullptr for a kind without
// a filter dialog.
const FilterDefinition *FilterDefinitionOfKind(const QString &kind);

// The upper bound a name range takes when its own is blank.
inline const QString kOpenUpperBound = QStringLiteral("ZZZZZZZZZZZZZZ");

// The fragment of one criterion, beginning with a blank; empty when the
// criterion does not apply. A name range that applies with a blank upper
// bound gets kOpenUpperBound written into the fields first. Text values have
// their apostrophes doubled; a number is written in its canonical form; a
// column whose null counts as 0 is read as "iif(isnull(column),0,column)".
QString CriterionFragment(const FilterCriterion &criterion, FilterFields &fields);

// The fragments of all criteria in order, joined by " AND".
QString FilterCondition(const FilterDefinition &definition, FilterFields &fields);

// Reads every field from the settings file (check boxes default "0", others
// empty) / writes every field and then FilterStatus "On".
FilterFields ReadFilterFields(const FilterDefinition &definition, const QString &settingsFile);
void WriteFilterFields(const FilterDefinition &definition, const FilterFields &fields,
                       const QString &settingsFile);

// FilterStatus of a filter section: "On" while the filter is in force.
QString ReadFilterStatus(const QString &section, const QString &settingsFile);
void WriteFilterStatus(const QString &section, bool on, const QString &settingsFile);

// Counts the writes of filter fields and status in this program: a list
// window keeps the stored filter it read until the count moves.
quint64 FilterWriteCount();

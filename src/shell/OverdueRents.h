#pragma once

#include <QColor>
#include <QDate>
#include <QVariant>

// Rents and loans whose return date has passed: the rent view and the item's
// histories mark them alike.

// The date of a stored date value (a date, a date and time, or its ISO
// text); invalid for a null or a text that is no date.
QDate DateOfStoredValue(const QVariant &value);

// Whether a rent or loan is overdue on the day `today`: it has not been
// returned and its return date lies before that day. A rent due today is not
// overdue yet; one without a return date never is.
bool IsOverdue(const QVariant &dateBack, bool returned, const QDate &today);

// The colours of an overdue row: a light red background and a text colour
// that reads on it.
struct WarningColours
{
    QColor background;
    QColor text;
};
const WarningColours &OverdueColours();

// The status bar text of the rent view: "3 overdue".
QString OverdueCountText(int count);

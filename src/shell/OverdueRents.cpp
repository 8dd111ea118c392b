/*
 * Decides whether a rent or loan is overdue from its stored return date, which may come as a date,
 * a date and time, or text, and supplies the colours and status text used to show it.
 */
#include "OverdueRents.h"

#include <QDateTime>
#include <QString>

QDate DateOfStoredValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDate();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // "YYYY-MM-DD" with or without the time of day.
        return QDate::fromString(text.left(10), Qt::ISODate);
    }
    default:
        // Any other type, such as a number, gives an invalid date, so such a rent is never
        // overdue.
        return QDate();
    }
}

bool IsOverdue(const QVariant &dateBack, bool returned, const QDate &today)
{
    if (returned)
        return false;
    const QDate due = DateOfStoredValue(dateBack);
    return due.isValid() && due < today;
}

const WarningColours &OverdueColours()
{
    // Built once, on the first call, and shared by every caller.
    static const WarningColours colours{QColor(255, 190, 190), QColor(0, 0, 0)};
    return colours;
}

QString OverdueCountText(int count)
{
    return QString::number(count) + QStringLiteral(" overdue");
}

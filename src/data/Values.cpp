#include "Values.h"

#include "DataError.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Reads a number from text: the C locale first (what the program writes and
// what SQL returns), then the current locale (what a user may type).
bool ParseNumber(const QString &text, double &number)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale().toDouble(trimmed, &ok);
    return ok && std::isfinite(number);
}

bool NumberOf(const QVariant &value, double &number)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        // The original engine's true is -1.
        number = value.toBool() ? -1.0 : 0.0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        return std::isfinite(number);
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ParseNumber(value.toString(), number);
    default:
        return false;
    }
}

} // namespace

QVariant TextOrEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value;
}

QVariant ValueOrZero(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    return value;
}

bool IsNumeric(const QVariant &value)
{
    double number = 0;
    return NumberOf(value, number);
}

qint32 ToLong(const QVariant &value)
{
    double number = 0;
    if (!NumberOf(value, number))
        return 0;
    // Halves go to the even neighbour (banker's rounding) in the default
    // floating-point rounding mode.
    const double rounded = std::nearbyint(number);
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throw OverflowError();
    return static_cast<qint32>(rounded);
}

double ToDouble(const QVariant &value)
{
    double number = 0;
    return NumberOf(value, number) ? number : 0.0;
}

QString QuoteSql(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return text;
}

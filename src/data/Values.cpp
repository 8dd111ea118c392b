#include "Values.h"

#include "DataError.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

bool ReadWithoutGroups(QLocale locale, const QString &text, double &number)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    number = locale.toDouble(text, &ok);
    return ok && std::isfinite(number);
}

// The group separator as the locale writes it and as a keyboard types it: a
// locale that groups with a (narrow) no-break space also takes a plain blank,
// one that groups with a right single quote also takes an apostrophe.
QString TypedGroupSeparators(const QString &text, const QString &group)
{
    if (group.size() != 1)
        return text;
    const QChar separator = group.front();
    QString typed = text;
    if (separator.isSpace()) {
        for (QChar &c : typed) {
            if (c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F))
                c = separator;
        }
    } else if (separator == QChar(0x2019)) {
        typed.replace(u'\'', separator);
    }
    return typed;
}

// Whether the integer digits stand in valid groups: a first group of one to
// three digits that does not start with 0, then groups of exactly three.
bool ValidGroups(QStringView digits, const QString &group)
{
    const QList<QStringView> groups = digits.split(group);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView part = groups.at(i);
        const bool sizeOk = i == 0 ? part.size() >= 1 && part.size() <= 3 : part.size() == 3;
        if (!sizeOk || (i == 0 && part.front() == u'0'))
            return false;
        for (const QChar c : part) {
            if (!c.isDigit())
                return false;
        }
    }
    return true;
}

// Reads text as a number written in one locale. Group separators count only
// in the integer part and only between valid groups; they are taken out
// before the locale reads the rest, so the locale's own laxer grouping rules
// never apply.
bool ReadInLocale(const QLocale &locale, const QString &text, double &number)
{
    const QString group = locale.groupSeparator();
    const QString typed = TypedGroupSeparators(text, group);
    if (group.isEmpty() || !typed.contains(group))
        return ReadWithoutGroups(locale, typed, number);

    qsizetype integerStart = 0;
    for (const QString &sign :
         {locale.negativeSign(), locale.positiveSign(), QStringLiteral("-"), QStringLiteral("+")}) {
        if (!sign.isEmpty() && typed.startsWith(sign)) {
            integerStart = sign.size();
            break;
        }
    }
    qsizetype integerEnd = typed.size();
    for (const QString &mark :
         {locale.decimalPoint(), locale.exponential(), locale.exponential().toUpper()}) {
        const qsizetype at = mark.isEmpty() ? -1 : typed.indexOf(mark, integerStart);
        if (at >= 0 && at < integerEnd)
            integerEnd = at;
    }
    const QStringView integerPart = QStringView(typed).mid(integerStart, integerEnd - integerStart);
    if (QStringView(typed).mid(integerEnd).contains(group) || !ValidGroups(integerPart, group))
        return false;
    QString plain = typed;
    plain.remove(integerStart, integerEnd - integerStart);
    plain.insert(integerStart, integerPart.toString().remove(group));
    return ReadWithoutGroups(locale, plain, number);
}

// Reads a number from text: in the current locale first (what the user
// types), then in the C locale (what the program writes and SQL returns) for
// text the current locale cannot read.
bool ParseNumber(const QString &text, double &number)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    return ReadInLocale(QLocale(), trimmed, number) || ReadInLocale(QLocale::c(), trimmed, number);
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

QString LocaleNumberText(double value, char format, int precision)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value + 0.0, format, precision);
}

QString FigureText(double value)
{
    // Adding 0.0 turns -0 into 0; a value that rounds to -0 is written 0 too.
    const QString text = LocaleNumberText(value, 'g', 15);
    const QLocale locale;
    return text == locale.negativeSign() + locale.zeroDigit() ? QString(locale.zeroDigit()) : text;
}

QString MoneyText(double value)
{
    // Two decimals hold only below 10^13, within the 15 digits a double
    // holds; a larger amount is shown as any other figure.
    if (!(std::fabs(value) < 1e13))
        return FigureText(value);
    const QString text = LocaleNumberText(value, 'f', 2);
    // Rounding a small negative amount to two decimals must not show a sign.
    return ToDouble(text) == 0.0 ? LocaleNumberText(0.0, 'f', 2) : text;
}

bool IsMoneyField(FieldType type, const QString &name)
{
    if (type == FieldType::Currency)
        return true;
    if (type != FieldType::Double && type != FieldType::Single)
        return false;
    static const QStringList moneyNames = {
        QStringLiteral("Cost"),       QStringLiteral("SalesPrice"), QStringLiteral("Price"),
        QStringLiteral("EstPrice"),   QStringLiteral("Amount"),     QStringLiteral("EstAmount"),
        QStringLiteral("AmountRate"), QStringLiteral("CreditLimit"), QStringLiteral("HourlyRate"),
        QStringLiteral("ActRate"),    QStringLiteral("EstRate"),
    };
    return moneyNames.contains(name, Qt::CaseInsensitive);
}

QString ValueText(const QVariant &value, bool money)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return money ? MoneyText(value.toDouble()) : FigureText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return money ? MoneyText(value.toDouble()) : value.toString();
    default:
        return value.toString();
    }
}

QString QuoteSql(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    // The engines end a statement's text at a NUL: one inside a literal would
    // cut the statement there.
    text.remove(QChar(u'\0'));
    return text;
}

#pragma once

#include <QString>

#include <stdexcept>

// An error of the data layer that goes to the caller's own error handling:
// a failed write-back, a conflict, the use of a closed result set, a value
// that does not fit its field. Commands catch it and show description().
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }

    const QString &description() const { return m_description; }

private:
    QString m_description;
};

// A number outside the 32-bit range handed to ToLong.
class OverflowError : public DataError
{
public:
    OverflowError() : DataError(QStringLiteral("Overflow")) {}
};

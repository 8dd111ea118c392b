#pragma once

#include <QSet>
#include <QString>

#include <optional>

// Hands out EAN-13 codes from the in-store range (prefixes 20 to 29), which
// no manufacturer is given, for items that have no bar code of their own.
// Codes come in ascending order from the lowest free one and are never one of
// the codes in use nor one handed out before by the same object.
class InStoreCodes
{
public:
    // codesInUse: the bar codes items hold already (surrounding blanks are
    // ignored).
    explicit InStoreCodes(const QSet<QString> &codesInUse);

    // The next free code with its check digit; nothing once the range is
    // exhausted.
    std::optional<QString> next();

private:
    QSet<QString> m_inUse;
    qint64 m_nextBody; // the first 12 digits of the next candidate
};

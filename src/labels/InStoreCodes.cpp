/*
 * Walks the in-store EAN-13 range upward, appending each candidate's check digit and skipping
 * codes already held.
 */
#include "InStoreCodes.h"

#include "SymbolChoice.h"

namespace {

// The 12 digits before the check digit: prefix 20 up to prefix 29.
constexpr qint64 FirstBody = 200000000000;
// EndBody is exclusive: the last body tried is 299999999999.
constexpr qint64 EndBody = 300000000000;

} // namespace

InStoreCodes::InStoreCodes(const QSet<QString> &codesInUse) : m_nextBody(FirstBody)
{
    m_inUse.reserve(codesInUse.size());
    for (const QString &code : codesInUse)
        m_inUse.insert(code.trimmed());
}

std::optional<QString> InStoreCodes::next()
{
    while (m_nextBody < EndBody) {
        const QString body = QString::number(m_nextBody++);
        const QString code = body + QString::number(RetailCheckDigit(body));
        if (!m_inUse.contains(code)) {
            m_inUse.insert(code);
            return code;
        }
    }
    return std::nullopt;
}

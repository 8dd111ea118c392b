/*
 * Builds the SQL behind the company editor's reads and runs its lookups on the Company table.
 * These are the row itself, the row carrying a creation tag in UserRecord, and a walk up the
 * Parent links. Keys go into the SQL text as plain numbers.
 */
#include "contacts/CompanyQueries.h"

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QSet>

namespace {

QString Key(qint32 key)
{
    return QString::number(key);
}

} // namespace

void OpenCompanyRow(RecordSet &records, qint32 companyKey)
{
    OpenQuery(records, QStringLiteral("select * from Company where PKey=") + Key(companyKey));
}

qint32 CompanyKeyOfTag(qint32 tag)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from company where UserRecord=") + Key(tag));
    // Only the first matching row is read; no match gives 0.
    return records.eof() ? 0 : ToLong(records.value(QStringLiteral("PKey")));
}

qint32 TakeCompanyTag(qint32 tag)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select pkey,UserRecord from company where UserRecord=") + Key(tag));
    // An unopened or empty result returns 0 without saving anything.
    if (!records.isOpen() || records.eof())
        return 0;
    const qint32 key = ToLong(records.value(QStringLiteral("PKey")));
    // Clearing the tag means a later search for the same tag cannot find this row again.
    records.setValue(QStringLiteral("UserRecord"), 0);
    SaveChanges(records);
    return key;
}

bool IsCompanyOrDescendant(qint32 candidateKey, qint32 companyKey)
{
    if (companyKey <= 0)
        return false;
    QSet<qint32> seen;
    // Walks upward from the candidate through its parents. For example, candidate 7 with parent 5,
    // whose parent is 3, checked against company 3, visits 7, then 5, then 3 and returns true. The
    // seen set ends a stored loop such as 7→5→7. A missing row or an empty parent turns the key
    // into 0, which also ends the walk.
    for (qint32 key = candidateKey; key > 0 && !seen.contains(key);) {
        if (key == companyKey)
            return true;
        seen.insert(key);
        RecordSet records;
        OpenQuery(records, QStringLiteral("select Parent from Company where PKey=") + Key(key));
        key = records.eof() ? 0 : ToLong(ValueOrZero(records.value(0)));
    }
    return false;
}

namespace {

// A company not saved yet has no movements: movements without a company
// carry 0 and must not show up as its own.
QString HistorySql(const QString &query, qint32 companyKey)
{
    // "where 1=0" keeps the view's columns for the grid but returns no rows.
    if (companyKey <= 0)
        return QStringLiteral("select * from ") + query + QStringLiteral(" where 1=0");
    return QStringLiteral("select * from ") + query + QStringLiteral(" where Company=") + Key(companyKey);
}

} // namespace

QString ReceivedFromCompanySql(qint32 companyKey)
{
    return HistorySql(QStringLiteral("MaterialReceivCompany"), companyKey);
}

QString ShippedToCompanySql(qint32 companyKey)
{
    return HistorySql(QStringLiteral("MaterialShipCompany"), companyKey);
}

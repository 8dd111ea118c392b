#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

// The statements of the item editor and the reads built on them. Failed
// queries are handled by OpenQuery; a reader then throws DataError to the
// caller.

// The item row: "select * from Material where PKey=" and the key.
QString ItemSql(qint32 itemKey);

// The new item found again by its creation tag.
QString ItemByTagSql(qint32 tag);

// The item's minimum and order quantity: MatKey, Minimum, OrderQuantity of
// ItemMinimum (no row when it has neither).
QString ItemMinimumSql(qint32 itemKey);

// The statements that replace the item's minimum and order quantity (null
// values: none; both none removes its row), run by the item's own save.
QStringList ItemMinimumStatements(qint64 itemKey, const QVariant &minimum, const QVariant &orderQuantity);

// The item's total on hand from the stored query MaterialOnHand.
QString OnHandTotalSql(qint32 itemKey);

// On hand of the item in every location where it is not 0: the location key
// (GroupID) and On_Location.
QString OnHandByLocationSql(qint32 itemKey);

// One history page of the item, newest first: historyQuery is
// "MaterialReceiv", "MaterialShipp" or "MaterialTransfer".
QString ItemHistorySql(const QString &historyQuery, qint32 itemKey);

// SumQuantity of MaterialOnHand for the item as the query gives it (a null
// sum, or no row, gives an invalid value).
QVariant OnHandTotal(qint32 itemKey);

struct LocationOnHand
{
    qint32 location = 0;
    QString path; // the location's full path, ancestors first, joined by ":"
    QVariant quantity;
};

// The item's on-hand figures per location, by path.
QList<LocationOnHand> OnHandByLocation(qint32 itemKey);

// The item's rents and loans: movement key, kind and return date.
QString ItemRentsSql(qint32 itemKey);

// The keys of the item's rents and loans that are overdue on the day
// `today` (not returned, return date before that day).
QSet<qint32> OverdueRentKeys(qint32 itemKey, const QDate &today);

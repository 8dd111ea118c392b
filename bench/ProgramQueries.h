#pragma once

#include <QString>
#include <QtGlobal>

// The item editor's statements, written here until the editor offers them as
// functions of its own: the benchmark must time the very texts the editor
// sends.
namespace ProgramQueries {

// On hand of one item in every location where it is not 0.
QString OnHandByLocationSql(qint32 itemKey);

// One history page of an item, newest first: historyQuery is
// "MaterialReceiv", "MaterialShipp" or "MaterialTransfer".
QString ItemHistorySql(const QString &historyQuery, qint32 itemKey);

// The on-location statements as they were before the figures were kept:
// the location's figure summed from the movements into and out of it at every
// load. The location view is the program's text (locationViewSql) with its
// figure and FROM part replaced; OnLocationQuantity's statement is whole.
QString LocationViewFromMovementsSql(const QString &locationViewSql, qint32 locationKey);
QString OnLocationFromMovementsSql(qint32 itemKey, qint32 locationKey);

} // namespace ProgramQueries

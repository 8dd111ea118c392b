#pragma once

#include <QString>
#include <QtGlobal>

// Statements the program no longer sends, kept for the benchmark's
// reference rows.
namespace ProgramQueries {

// The item list's default columns with each item's total summed from its
// movements at every load, as the stored query did before the figures were
// kept.
QString ItemListFromMovementsSql();

// The on-location statements as they were before the figures were kept:
// the location's figure summed from the movements into and out of it at every
// load. The location view is the program's text (locationViewSql) with its
// figure and FROM part replaced; OnLocationQuantity's statement is whole.
QString LocationViewFromMovementsSql(const QString &locationViewSql, qint32 locationKey);
QString OnLocationFromMovementsSql(qint32 itemKey, qint32 locationKey);

} // namespace ProgramQueries

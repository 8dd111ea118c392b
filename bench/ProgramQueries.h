#pragma once

#include <QString>
#include <QtGlobal>

// Statements the benchmark compares the program's own with.
namespace ProgramQueries {

// The on-location statements as they were before the figures were kept:
// the location's figure summed from the movements into and out of it at every
// load. The location view is the program's text (locationViewSql) with its
// figure and FROM part replaced; OnLocationQuantity's statement is whole.
QString LocationViewFromMovementsSql(const QString &locationViewSql, qint32 locationKey);
QString OnLocationFromMovementsSql(qint32 itemKey, qint32 locationKey);

} // namespace ProgramQueries

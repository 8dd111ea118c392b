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

} // namespace ProgramQueries

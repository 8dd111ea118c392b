#pragma once

class SqliteConnection;

// The label sheets users defined and saved by name, kept in the program's
// own table LabelLayouts (Name, PageWidth, PageHeight, LabelRows,
// LabelColumns, LabelWidth, LabelHeight, LeftMargin, TopMargin,
// HorizontalGap, VerticalGap; all sizes in millimetres), so that every
// workstation of a shared database or server prints on the same sheets.
namespace LabelLayoutTable {

inline constexpr char kTable[] = "LabelLayouts";

// Creates LabelLayouts in a stock database that has none (a file made before
// it). A read-only file gets an empty temporary table for the connection; a
// file without Material is left alone. Throws DataError when the table
// cannot be made.
void EnsureTable(SqliteConnection &connection);

} // namespace LabelLayoutTable

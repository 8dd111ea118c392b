#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// stocklane-cli stocktake SUBCOMMAND ...: stocktakes from the command line and
// handheld scanners' exports, on the database the connection string names.
//
//   start --location PATH [--with-sub] [--category PATH]   prints the number
//   count N FILE.csv        bar code or item name, quantity[, location path]
//   review N [--csv]        the lines with expected, moved, on hand, counted, difference
//   apply N [--uncounted-zero]
//   list [--csv]
//
// arguments are those after the subcommand and the database. Exit status: 0
// done, 1 refused or failed (one line on standard error), 2 a count file of
// which some rows were refused (each named on standard error, the others
// counted).
int RunStocktakeCommand(const QString &subcommand, const QStringList &arguments, QTextStream &out,
                        QTextStream &err);

// The usage lines of the subcommands, for the tool's usage text; `database`
// is DBFILE or SERVER.
QString StocktakeUsage(const QString &database);

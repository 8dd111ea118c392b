// A counting workstation for the race test: scans one bar code into a
// stocktake again and again, each scan a count of its own.
//
//   stocklane_count_adder NUMBER CODE SCANS LOCATION
//
// The database is the connection string in STOCKLANE_COUNT_CONNECTION. It
// answers "ready", waits for the line "go" so that the workstations start
// together, and answers "done" or "error: ...".

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "stocktake/Stocktake.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    CurrentUser.LoggedIn = true;
    SetConnectionString(qEnvironmentVariable("STOCKLANE_COUNT_CONNECTION"));
    QTextStream in(stdin);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    QString line;
    if (!in.readLineInto(&line) || line != QLatin1String("go"))
        return 2;
    try {
        for (int scan = 0; scan < args[3].toInt(); ++scan)
            Stocktakes::AddCountByBarCode(args[1].toInt(), args[2], 1, args[4].toInt());
    } catch (const DataError &error) {
        out << "error: " << error.description() << Qt::endl;
        return 1;
    }
    out << "done" << Qt::endl;
    return 0;
}

// A workstation for the backup test: saves COUNT new locations named
// "NAME COUNTER", one save at a time through the program's own record sets, on
// the database of the connection string in STOCKLANE_WRITER_CONNECTION. It
// prints one line "saved S failed F" and, after a failure, the first error
// with the step (query or save) that failed.

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    CurrentUser.LoggedIn = true;
    // A failed query would ask for a login: here it counts as a failure.
    DataHooks::setLoginFunction([] { CurrentUser.LoggedIn = true; });
    SetConnectionString(qEnvironmentVariable("STOCKLANE_WRITER_CONNECTION"));
    const int count = args[1].toInt();
    int saved = 0;
    int failed = 0;
    QString firstError;
    for (int i = 0; i < count; ++i) {
        const char *stage = "query";
        try {
            RecordSet location;
            OpenQuery(location,
                      QStringLiteral("select GroupID, GroupName, Parent from Location where GroupID=0"));
            if (!location.isOpen())
                throw DataError(CurrentConnectionErrors().value(0, QStringLiteral("the query did not run")));
            location.addNew();
            location.setValue(QStringLiteral("GroupName"), args[2] + QLatin1Char(' ') + QString::number(i));
            location.setValue(QStringLiteral("Parent"), 0);
            stage = "save";
            SaveChanges(location);
            ++saved;
        } catch (const DataError &error) {
            if (failed++ == 0)
                firstError = QString::fromLatin1(stage) + QStringLiteral(": ") + error.description();
        }
    }
    QTextStream out(stdout);
    out << "saved " << saved << " failed " << failed << Qt::endl;
    if (!firstError.isEmpty())
        out << firstError << Qt::endl;
    return 0;
}

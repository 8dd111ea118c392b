// A workstation for the race test: ships through the movement rules, one
// shipping per line read from standard input ("ITEM LOCATION QUANTITY"). It
// opens the movement, answers "ready" and waits for the line "go", so that two
// workstations press OK at the same moment; then it answers "saved", "stopped"
// or "error: ...".
// The database is the connection string in STOCKLANE_RACE_CONNECTION.

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "inventory/StockMovement.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CurrentUser.LoggedIn = true;
    // A slow workstation: every data operation starts a little late (the busy
    // pointer shows as each begins), so that the two workstations' reads of
    // the stock come before either one's save unless the save itself holds
    // the stock.
    DataHooks::setBusyPointerFunction([](bool busy) {
        if (busy)
            QThread::msleep(10);
    });
    SetConnectionString(qEnvironmentVariable("STOCKLANE_RACE_CONNECTION"));
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 3)
            break;
        try {
            StockMovement movement;
            movement.open({MovementKind::Shipping, 0, words[0].toInt(), words[1].toInt(), 0, 0});
            out << "ready" << Qt::endl;
            if (!in.readLineInto(&line) || line != QLatin1String("go"))
                break;
            MovementEntry entry;
            entry.date = QDate(2025, 1, 2);
            entry.item.key = words[0].toInt();
            entry.source.key = words[1].toInt();
            entry.destination.typed = QStringLiteral("Customer");
            entry.quantity = words[2];
            entry.price = QStringLiteral("0");
            const MovementResult result = movement.submit(entry, [](const QString &) { return false; });
            out << (result.outcome == MovementResult::Outcome::Saved ? "saved" : "stopped") << Qt::endl;
        } catch (const DataError &error) {
            out << "error: " << error.description() << Qt::endl;
        }
    }
    return 0;
}

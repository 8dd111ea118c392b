#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the command-line tool named by STOCKLANE_CLI, for the tests of
// its commands.
struct CliRun
{
    int exitCode = -1; // -1 when it crashed or did not end in time
    QString out;
    QString err;
};

// Runs the tool with the server test database's password in libpq's own
// variable, as a user's ~/.pgpass or PGPASSWORD would give it. prepare may
// change the environment and the process (a home of the test's own, a
// working folder, no screen) before the start.
CliRun RunCli(const QStringList &arguments,
              const std::function<void(QProcessEnvironment &, QProcess &)> &prepare = {});

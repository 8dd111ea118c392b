/*
 * Starts the tool named by STOCKLANE_CLI once and waits for it, returning its exit code and both
 * output streams as UTF-8 text.
 */
#include "CliRun.h"

#include "ServerTestDatabase.h"

CliRun RunCli(const QStringList &arguments, const std::function<void(QProcessEnvironment &, QProcess &)> &prepare)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (ServerTestDatabase::configured())
        environment.insert(QStringLiteral("PGPASSWORD"), ServerTestDatabase::password());
    // Called after the password is set, so a test can override or remove it.
    if (prepare)
        prepare(environment, process);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("STOCKLANE_CLI"), arguments);
    // On timeout this is returned untouched: exit code -1 and no output.
    CliRun run;
    // Generous: the suite runs beside the sanitizer build on a busy machine.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

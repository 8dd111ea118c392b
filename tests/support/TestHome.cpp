/*
 * Builds paths in the test's program folder from STOCKLANE_HOME and copies template databases from
 * STOCKLANE_TEMPLATES into it; folder() stops the program when the home is unset.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace TestHome {

QString folder()
{
    const QString home = qEnvironmentVariable("STOCKLANE_HOME");
    if (home.isEmpty())
        qFatal("STOCKLANE_HOME is not set: run the test through ctest");
    return home;
}

QString path(const QString &fileName)
{
    return QDir(folder()).filePath(fileName);
}

QString templatePath(const QString &templateName)
{
    return QDir(qEnvironmentVariable("STOCKLANE_TEMPLATES")).filePath(templateName);
}

QString copyTemplate(const QString &targetName, const QString &templateName)
{
    const QString source = templatePath(templateName);
    const QString target = path(targetName);
    // QFile::copy refuses to overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        qFatal("cannot copy template %s to %s", qPrintable(source), qPrintable(target));
    // Owner write is granted so the copy can be opened for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

} // namespace TestHome

/*
 * Gives fuzz targets one scratch folder per process, writes input files into it, and aborts with a
 * message when a checked property breaks.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

QString FuzzFolder()
{
    // A function-local static, so the folder is made on the first call and shared by every later
    // call.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/stocklane-fuzz-XXXXXX"));
    if (!folder.isValid())
        FuzzFailure("cannot make a temporary folder");
    return folder.path();
}

QString WriteFuzzFile(const QString &name, const QByteArray &bytes)
{
    const QString path = FuzzFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzFailure("cannot write the input file", path);
    return path;
}

void FuzzFailure(const char *what, const QString &detail)
{
    std::fprintf(stderr, "Fuzz property broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small databases and archives made fresh in each test.
namespace FileFixtures {

// A database copied from the template into the program folder, with rows
// Location rows (names with non-ASCII letters and quotes) and, when ballast is
// given, that many bytes of random data in a table of its own (random, so a
// ZIP archive of it stays as large).
QString MakeDatabase(const QString &fileName, int rows, qint64 ballast = 0);

void Execute(const QString &database, const QString &sql);

// What a database holds: the row count and a digest of every Location row and
// of the ballast, so a lost or changed row shows.
QString Contents(const QString &database);
int LocationRows(const QString &database);

// An archive made with the program's own ZIP code: (entry name, source file)
// pairs, in order.
void MakeArchive(const QString &archive, const QList<QPair<QString, QString>> &entries);

QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &content);

// Files in a folder, recursively, relative to it and sorted.
QStringList FilesUnder(const QString &folder);

} // namespace FileFixtures

/*
 * Builds and reads back the files the backup tests work on. MakeDatabase copies the template, then
 * adds Location rows and optional random ballast inside one transaction. Contents reduces a
 * database to its Location row count plus a SHA-1 taken over every Location column and every
 * ballast blob in a fixed order, so any lost, added or altered row changes the result.
 * LocationRows counts rows. MakeArchive, ReadFile, WriteFile and FilesUnder handle ZIP archives
 * and plain files. MakeArchive and WriteFile report failures through QTest macros, so they belong
 * inside a running test function.
 */
#include "FileFixtures.h"

#include "TestHome.h"
#include "data/SqliteConnection.h"
#include "data/ZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

namespace FileFixtures {

// Rows are numbered from 1 to rows inclusive; with rows 0 only the template's own content remains,
// plus any ballast.
QString MakeDatabase(const QString &fileName, int rows, qint64 ballast)
{
    const QString path = TestHome::copyTemplate(fileName, QStringLiteral("stocklan.ddb"));
    SqliteConnection connection(path);
    // One explicit transaction around all inserts; without it SQLite commits each insert on its
    // own, which is far slower for 1500 rows.
    connection.execute(QStringLiteral("BEGIN"));
    SqliteStatement insert(connection.handle(),
                           QStringLiteral("insert into Location (GroupName, Fullname) values (?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        // The names carry a non-ASCII letter and an apostrophe and are bound as parameters, so
        // they reach the table unchanged without any SQL quoting.
        insert.bind(1, QStringLiteral("Shelf %1 Großlager O'Brien").arg(i));
        insert.bind(2, QStringLiteral("Hall/Shelf %1").arg(i));
        insert.step();
        // Reset after each step so the same prepared statement can take the next row's bindings.
        insert.reset();
    }
    if (ballast > 0) {
        connection.execute(QStringLiteral("create table Ballast (Data blob)"));
        // Ballast goes in 256 KiB blobs, and the loop rounds up to whole chunks: 512 KiB gives 2
        // inserts, while 300 KiB would also give 2 inserts (512 KiB).
        constexpr qint64 chunk = 256 * 1024;
        for (qint64 done = 0; done < ballast; done += chunk)
            connection.execute(QStringLiteral("insert into Ballast values (randomblob(%1))").arg(chunk));
    }
    connection.execute(QStringLiteral("COMMIT"));
    return path;
}

void Execute(const QString &database, const QString &sql)
{
    // A temporary connection, opened and closed within this one statement.
    SqliteConnection(database).execute(sql);
}

namespace {

QString Text(sqlite3_stmt *statement, int column)
{
    // sqlite3_column_text returns integer columns such as GroupID in their text form, so every
    // column can be hashed as text.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
}

} // namespace

QString Contents(const QString &database)
{
    SqliteConnection connection(database);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    int rows = 0;
    SqliteStatement locations(
        connection.handle(),
        QStringLiteral("select GroupID, GroupName, Fullname from Location order by GroupID"));
    while (locations.step()) {
        ++rows;
        for (int c = 0; c < 3; ++c)
            digest.addData(Text(locations.handle(), c).toUtf8() + '\x1f');
    }
    // The Ballast table exists only when MakeDatabase was given ballast, so its presence is looked
    // up in sqlite_master before it is read.
    SqliteStatement hasBallast(connection.handle(),
                               QStringLiteral("select count(*) from sqlite_master where name = 'Ballast'"));
    if (hasBallast.step() && sqlite3_column_int(hasBallast.handle(), 0) > 0) {
        SqliteStatement ballast(connection.handle(),
                                QStringLiteral("select Data from Ballast order by rowid"));
        while (ballast.step()) {
            // Blobs are hashed by their byte count and not as text, because random bytes contain
            // zeros.
            const auto *data = static_cast<const char *>(sqlite3_column_blob(ballast.handle(), 0));
            digest.addData(QByteArrayView(data, sqlite3_column_bytes(ballast.handle(), 0)));
        }
    }
    // The result reads like "1500 rows, " followed by the 40 hex digits of the SHA-1.
    return QStringLiteral("%1 rows, %2").arg(rows).arg(QString::fromLatin1(digest.result().toHex()));
}

int LocationRows(const QString &database)
{
    SqliteConnection connection(database);
    SqliteStatement count(connection.handle(), QStringLiteral("select count(*) from Location"));
    // Returns -1 when the count query yields no row.
    return count.step() ? sqlite3_column_int(count.handle(), 0) : -1;
}

void MakeArchive(const QString &archive, const QList<QPair<QString, QString>> &entries)
{
    // Opens the archive in Update mode; each pair is (entry name, source file), so addFile takes
    // the source path first and the entry name second.
    ZipArchive zip(archive, ZipArchive::Mode::Update);
    for (const auto &entry : entries)
        zip.addFile(entry.second, entry.first);
    QVERIFY(zip.commit());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &content)
{
    // Creates the parent folder first, so WriteFile can write into folders that do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Fails the test when fewer bytes were written than given.
    QCOMPARE(file.write(content), content.size());
}

QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    // Hidden and System entries are included, so dot files and stray work files are counted too;
    // relative paths, sorted, make two listings comparable whatever order the iterator walks in.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace FileFixtures

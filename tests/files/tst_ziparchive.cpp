/*
 * Tests ZipArchive against archives built on disk under TestHome. It covers replacing entries in
 * Update mode with commit, extracting entries by file name only, never overwriting existing files,
 * rejecting damaged or missing archives with a DataError that names the path, and refusing an
 * entry declared larger than the free disk. Each test writes its source files through Source,
 * builds an archive with MakeArchive, then reopens it with ZipArchive. cleanup deletes the
 * archive, the output folder and the sources after every test and data row, so no case sees
 * another's files.
 */
#include "FileFixtures.h"
#include "TestHome.h"
#include "data/DataError.h"
#include "data/ZipArchive.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using namespace FileFixtures;

namespace {

// Writes content to a file under the test home's src folder and returns that path, to serve as an
// archive entry's source. Calling it twice with the same name overwrites the earlier file.
QString Source(const QString &name, const QByteArray &content)
{
    const QString path = TestHome::path(QStringLiteral("src/") + name);
    WriteFile(path, content);
    return path;
}

// An archive whose one entry declares an uncompressed size of a petabyte
// (ZIP64 sizes) over two bytes of deflate data.
QByteArray ArchiveDeclaringHugeEntry(const QByteArray &name)
{
    const QByteArray data("\x03\x00", 2); // an empty final deflate block
    // This value does not fit the 32-bit size fields. The headers therefore store 0xffffffff
    // there, and the real sizes go into the ZIP64 extra field built below.
    const quint64 huge = quint64(1) << 50;
    QByteArray zip64;
    const auto put16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](QByteArray &out, quint32 v) {
        put16(out, quint16(v & 0xffff));
        put16(out, quint16(v >> 16));
    };
    const auto put64 = [&](QByteArray &out, quint64 v) {
        put32(out, quint32(v & 0xffffffffu));
        put32(out, quint32(v >> 32));
    };
    // The ZIP64 extra field is header id 1 and a 16-byte payload holding the uncompressed size
    // (huge) and then the compressed size (2), each in 8 bytes, for 20 bytes in all.
    put16(zip64, 0x0001);
    put16(zip64, 16);
    put64(zip64, huge);
    put64(zip64, quint64(data.size()));

    QByteArray out;
    // Local file header: signature, version needed 45 for ZIP64, flags 0, deflate, time 0 and date
    // 0x21. The CRC is 0, which matches empty output, and both 32-bit sizes are set to 0xffffffff
    // so that readers use the extra field.
    put32(out, 0x04034b50);
    put16(out, 45);
    put16(out, 0);
    put16(out, 8); // deflate
    put16(out, 0);
    put16(out, 0x21);
    put32(out, 0);
    put32(out, 0xffffffffu);
    put32(out, 0xffffffffu);
    put16(out, quint16(name.size()));
    put16(out, quint16(zip64.size()));
    out += name + zip64 + data;

    // The central directory begins right after the single local entry; its offset and size go into
    // the end record.
    const auto centralStart = quint32(out.size());
    put32(out, 0x02014b50);
    put16(out, 45);
    put16(out, 45);
    put16(out, 0);
    put16(out, 8);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, 0);
    put32(out, 0xffffffffu);
    put32(out, 0xffffffffu);
    put16(out, quint16(name.size()));
    put16(out, quint16(zip64.size()));
    // Comment length, disk number, internal attributes and external attributes are all zero. The
    // local header offset is 0 because the local header starts the file.
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, 0);
    out += name + zip64;
    const auto centralSize = quint32(out.size()) - centralStart;

    // End of central directory record: both disk numbers are 0, there is one entry on this disk
    // and one in total, then the directory's size and offset, and no comment. Counts and offsets
    // fit in 32 bits, so no ZIP64 end record is written.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, centralSize);
    put32(out, centralStart);
    put16(out, 0);
    return out;
}

} // namespace

class TestZipArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void addingUpdatesInPlace();
    void extractsByFileNameOnly_data();
    void extractsByFileNameOnly();
    void neverOverwrites();
    void badArchives_data();
    void badArchives();
    void entryLargerThanTheFreeDisk();

private:
    // Fixed paths shared by every test; cleanup clears them between runs.
    QString m_archive = TestHome::path(QStringLiteral("test.zip"));
    QString m_out = TestHome::path(QStringLiteral("TMP"));
};

void TestZipArchive::cleanup()
{
    QFile::remove(m_archive);
    QDir(m_out).removeRecursively();
    QDir(TestHome::path(QStringLiteral("src"))).removeRecursively();
}

void TestZipArchive::addingUpdatesInPlace()
{
    MakeArchive(m_archive, {{QStringLiteral("notes.txt"), Source(QStringLiteral("notes.txt"), "keep me")},
                            {QStringLiteral("stock.mdb"), Source(QStringLiteral("old.mdb"), "old data")}});
    {
        ZipArchive zip(m_archive, ZipArchive::Mode::Update);
        // Replaces the 8-byte stock.mdb with 100000 bytes. The listing checked below shows that
        // the entry keeps its place, notes.txt is untouched and more.mdb is appended last.
        zip.addFile(Source(QStringLiteral("new.mdb"), QByteArray(100000, 'n')), QStringLiteral("stock.mdb"));
        zip.addFile(Source(QStringLiteral("more.mdb"), "more"), QStringLiteral("more.mdb"));
        QVERIFY(zip.commit());
    }
    ZipArchive zip(m_archive, ZipArchive::Mode::Read);
    QCOMPARE(zip.entryNames(), (QStringList{"notes.txt", "stock.mdb", "more.mdb"}));
    QVERIFY(!zip.extractAll(m_out).cancelled);
    QCOMPARE(ReadFile(m_out + "/notes.txt"), QByteArray("keep me"));
    QCOMPARE(ReadFile(m_out + "/stock.mdb"), QByteArray(100000, 'n'));

    // Changes not committed never reach the file; a cancelled commit neither.
    const QByteArray before = ReadFile(m_archive);
    {
        // Destroyed without commit, so the archive must still equal before.
        ZipArchive dropped(m_archive, ZipArchive::Mode::Update);
        dropped.addFile(Source(QStringLiteral("x.mdb"), "x"), QStringLiteral("stock.mdb"));
    }
    ZipArchive cancelled(m_archive, ZipArchive::Mode::Update);
    // A 1 MiB source under the old name. The progress callback returns false on every call, and
    // commit must then report failure.
    cancelled.addFile(Source(QStringLiteral("y.mdb"), QByteArray(1 << 20, 'y')), QStringLiteral("stock.mdb"));
    QVERIFY(!cancelled.commit([](double) { return false; }));
    QCOMPARE(ReadFile(m_archive), before);
    // Hidden files are included in the listing, so a temporary file left next to test.zip by the
    // dropped or cancelled update would show up here.
    QCOMPARE(QDir(TestHome::folder()).entryList({"test.zip*"}, QDir::Files | QDir::Hidden),
             QStringList{"test.zip"});
}

void TestZipArchive::extractsByFileNameOnly_data()
{
    QTest::addColumn<QStringList>("entries");
    // Entry i holds the text of i. In the row "folder entries and dot names skipped", only ok.mdb
    // at index 4 is written, which gives "ok.mdb=4".
    QTest::addColumn<QStringList>("expected"); // files in the folder, each holding its entry's index

    QTest::newRow("climbing out") << QStringList{"../../x.mdb"} << QStringList{"x.mdb=0"};
    QTest::newRow("absolute") << QStringList{"/etc/x.mdb"} << QStringList{"x.mdb=0"};
    QTest::newRow("folders dropped") << QStringList{"a/b/c.mdb", "d\\e\\f.txt"}
                                     << QStringList{"c.mdb=0", "f.txt=1"};
    QTest::newRow("folder entries and dot names skipped")
        << QStringList{"dir/", ".", "..", "dir/..", "ok.mdb"} << QStringList{"ok.mdb=4"};
    QTest::newRow("same file name twice: the first wins")
        << QStringList{"one/x.mdb", "two/x.mdb"} << QStringList{"x.mdb=0"};
}

void TestZipArchive::extractsByFileNameOnly()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    QList<QPair<QString, QString>> sources;
    for (int i = 0; i < entries.size(); ++i)
        sources << qMakePair(entries[i], Source(QString::number(i), QByteArray::number(i)));
    MakeArchive(m_archive, sources);

    const QString folder = m_out + "/deep/work"; // created when missing
    ZipArchive zip(m_archive, ZipArchive::Mode::Read);
    QCOMPARE(zip.entryNames(), entries);
    const ZipArchive::Extraction extraction = zip.extractAll(folder);

    QStringList found;
    for (const QString &file : FilesUnder(folder))
        found << file + "=" + QString::fromUtf8(ReadFile(folder + "/" + file));
    QCOMPARE(found, expected);
    // written lists only the files that were actually created, so skipped and duplicate entries
    // are not counted.
    QCOMPARE(extraction.written.size(), expected.size());
    // Nothing anywhere else in the program folder.
    QCOMPARE(FilesUnder(m_out).size(), expected.size());
    QVERIFY(!QFile::exists(TestHome::path("x.mdb")));
    QVERIFY(!QFile::exists(QDir(TestHome::folder()).filePath("../x.mdb")));
}

void TestZipArchive::neverOverwrites()
{
    MakeArchive(m_archive, {{QStringLiteral("stock.mdb"), Source(QStringLiteral("a"), "from archive")},
                            {QStringLiteral("other.mdb"), Source(QStringLiteral("b"), "other")}});
    // A file already at the target path must be left alone and kept out of written.
    WriteFile(m_out + "/stock.mdb", "left over");
    const ZipArchive::Extraction extraction = ZipArchive(m_archive, ZipArchive::Mode::Read).extractAll(m_out);
    QCOMPARE(extraction.written, QStringList{m_out + "/other.mdb"});
    QCOMPARE(ReadFile(m_out + "/stock.mdb"), QByteArray("left over"));
}

void TestZipArchive::badArchives_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a ZIP") << "text";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("entry data damaged") << "flipped";
    QTest::newRow("missing") << "missing";
}

void TestZipArchive::badArchives()
{
    QFETCH(QString, damage);
    // 300000 bytes from fixed seed 7 are the same on every run and barely compress. The stored
    // entry stays large, so cutting the file in half and flipping byte 5000 both hit entry data.
    QByteArray content(300000, '\0');
    QRandomGenerator random(7);
    for (char &byte : content)
        byte = char(random.bounded(256));
    MakeArchive(m_archive, {{QStringLiteral("stock.mdb"), Source(QStringLiteral("a"), content)}});
    QByteArray bytes = ReadFile(m_archive);
    if (damage == "text")
        bytes = "this is not an archive\n";
    else if (damage == "truncated")
        bytes.truncate(bytes.size() / 2);
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "flipped")
        bytes[5000] = char(bytes[5000] ^ 0x55); // inside the entry's data
    if (damage == "missing")
        QFile::remove(m_archive);
    else
        WriteFile(m_archive, bytes);

    // Either the constructor or extractAll may throw. A DataError is accepted from either, as long
    // as its description contains the archive path.
    try {
        ZipArchive zip(m_archive, ZipArchive::Mode::Read);
        zip.extractAll(m_out);
        QFAIL("no error for a bad archive");
    } catch (const DataError &error) {
        QVERIFY2(error.description().contains(m_archive), qPrintable(error.description()));
    }
    QCOMPARE(FilesUnder(m_out), QStringList{}); // no partial file left
    // A damaged archive is neither rewritten nor deleted by the failed read.
    if (damage != "missing")
        QCOMPARE(ReadFile(m_archive), bytes);
}

void TestZipArchive::entryLargerThanTheFreeDisk()
{
    // The archive's directory is valid, so entryNames lists the entry. Only extraction, with its
    // 2^50-byte declared size, has to fail, and it must do so before any output file is created.
    WriteFile(m_archive, ArchiveDeclaringHugeEntry("stock.mdb"));
    ZipArchive zip(m_archive, ZipArchive::Mode::Read);
    QCOMPARE(zip.entryNames(), QStringList{"stock.mdb"});
    try {
        zip.extractAll(m_out);
        QFAIL("no error for an entry larger than the free disk");
    } catch (const DataError &error) {
        QVERIFY2(error.description().startsWith("Not enough free disk space"),
                 qPrintable(error.description()));
    }
    QCOMPARE(FilesUnder(m_out), QStringList{});
}

// Runs the tests without a GUI application; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"

/*
 * Pins down, through QTest, how ReadSetting and WriteSetting treat an INI-style settings file, and
 * how the program-folder helpers pick folders and paths. init deletes the shared fixture file
 * before every test, so each case starts without one. The table-driven tests write raw bytes with
 * writeBytes, call the function under test and compare the result or the file's bytes read back
 * with readBytes; neither helper goes through the code under test. AddressSpaceLimit,
 * FileSizeLimit and EnvironmentOverride are built inside their own blocks, so each limit or
 * override holds only within its block.
 */
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include "TestEnvironment.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

#include <new>

#include <unistd.h>

namespace {

// Passed as the default to every read, so a result equal to it means the entry was not found,
// while an empty result means a present but empty value.
const QString Default = QStringLiteral("<default>");

// A byte array of a literal that may hold NUL bytes.
template <qsizetype N> QByteArray bytes(const char (&literal)[N])
{
    // N counts the literal's terminating NUL, and N - 1 drops only that one while keeping embedded
    // NULs: bytes("a\0b") holds 3 bytes, where the plain char pointer constructor would stop at 1.
    return QByteArray(literal, N - 1);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate keeps the tail of an earlier, longer fixture from surviving. A short write also
    // counts as failure, and qFatal ends the run because a test on a wrong fixture would prove
    // nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which then fails any comparison with
    // expected bytes that are not empty.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void read_data();
    void read();
    void readUnreadableFileGivesDefault();
    void readWithEmptyNameGivesEmptyText();
    void readTakesMemoryForTheFileOnly();

    void write_data();
    void write();
    void writeRoundTrip();
    void writeRejectsBadNames_data();
    void writeRejectsBadNames();

    void writeWhereParentIsAFile();
    void writeOverDirectory();
    void writeFailingHalfWayKeepsOldFile();
    void writeIntoReadOnlyFolder();
    void writeOverUnreadableFileKeepsIt();

    void garbageDoesNotBreakReadingOrWriting();

    void programFolderFromEnvironment();
    void programFolderWithoutEnvironment();
    void programFolderOfInstalledProgram();
    void shippedFiles();
    void userStorePath();
    void storedUserName();

private:
    // Path of stocklan.ini in the test home. Most tests use it, and init resets it before each
    // one.
    QString m_file;
};

void TestSettingsFile::init()
{
    m_file = TestHome::path(QStringLiteral("stocklan.ini"));
    // QTest calls init before every test function and before every data row, so "creates the file"
    // and the missing-file read really start with no file.
    QFile::remove(m_file);
}

void TestSettingsFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QByteArray &content, const QString &section,
                        const QString &key, const QString &expected) {
        QTest::newRow(name) << content << section << key << expected;
    };
    // x250 is longer than the 199-character cap on values, and x199 is what must remain of it.
    const QByteArray x250(250, 'x');
    const QString x199(199, u'x');

    row("plain value", "[ProjectMain]\nDatabase=stock.mdb\n", "ProjectMain", "Database", "stock.mdb");
    row("single quotes removed", "[ProjectMain]\nDatabase='C:\\data\\stock.mdb'\n", "ProjectMain", "Database",
        "C:\\data\\stock.mdb");
    row("double quotes removed", "[A]\nk=\"a b\"\n", "A", "k", "a b");
    row("mismatched quotes kept", "[A]\nk='abc\"\n", "A", "k", "'abc\"");
    row("opening quote only kept", "[A]\nk='abc\n", "A", "k", "'abc");
    row("lone quote kept", "[A]\nk='\n", "A", "k", "'");
    row("only one pair removed", "[A]\nk=''abc''\n", "A", "k", "'abc'");
    row("quote inside kept", "[A]\nk=it's\n", "A", "k", "it's");
    // The trim comes first and quote removal second: "  ' a b '  " loses its outer blanks, then
    // the quotes, and the blanks inside the quotes survive.
    row("blanks trimmed, then quotes removed, inner blanks kept", "[A]\nk =  ' a b '  \n", "A", "k", " a b ");
    row("tabs trimmed", "[A]\nk=\tv w\t\n", "A", "k", "v w");
    // A key that is present but empty must not fall back to the default.
    row("empty value is not the default", "[ProjectMain]\nMainTop=\n", "ProjectMain", "MainTop", "");
    row("blank value is empty", "[A]\nk=   \n", "A", "k", "");
    row("empty quotes are empty", "[A]\nk=''\n", "A", "k", "");
    row("missing key", "[A]\nk=1\n", "A", "other", Default);
    row("missing section", "[A]\nk=1\n", "B", "k", Default);
    row("key of another section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", Default);
    row("key before any section", "k=1\n[A]\nj=2\n", "A", "k", Default);
    row("empty file", "", "A", "k", Default);
    // Section and key names match without regard to letter case, and the non-ASCII row shows that
    // this covers more than ASCII.
    row("key name case", "[CompanyListM]\nMHeight=6500\n", "CompanyListM", "Mheight", "6500");
    row("section name case", "[projectmain]\nUSN=ann\n", "ProjectMain", "usn", "ann");
    row("non-ASCII names fold case", "[Größe]\nÄnderung=1\n", "GRÖßE", "änderung", "1");
    // Names are trimmed both in the file and in the arguments before they are compared.
    row("blanks around names", "[ ProjectMain ]\n  Database  = x \n", " ProjectMain", "Database ", "x");
    row("value holding equals signs", "[A]\ncs=Provider=X;Data Source=y\n", "A", "cs",
        "Provider=X;Data Source=y");
    row("first key wins", "[A]\nk=1\nK=2\n", "A", "k", "1");
    // A later header that names the same section, in any case, continues it. The first [A] has no
    // k, so the k of [a] is found.
    row("repeated section read as one", "[A]\nx=1\n[B]\nk=b\n[a]\nk=2\nx=3\n", "A", "k", "2");
    row("repeated section, first key wins", "[A]\nx=1\n[B]\nk=b\n[a]\nk=2\nx=3\n", "A", "x", "1");
    row("line without equals ignored", "[A]\nk\nk=1\n", "A", "k", "1");
    row("line without equals is not a key", "[A]\nk\n", "A", "k", Default);
    // A line that starts with '[' but has no ']' opens no section, so k is not under A.
    row("header without closing bracket", "[A\nk=1\n", "A", "k", Default);
    row("text after header ignored", "[A] ; main\nk=1\n", "A", "k", "1");
    row("commented-out key", "[A]\n;k=1\n", "A", "k", Default);
    row("CR LF file", "[A]\r\nk=v\r\nj=w\r\n", "A", "k", "v");
    row("unterminated last line", "[A]\nk=v", "A", "k", "v");
    row("UTF-8 value", "[A]\nCity=Z\xc3\xbcrich\n", "A", "City", QString::fromUtf8("Z\xc3\xbcrich"));
    // The UTF-8 byte order mark in front of the first header must not become part of the section
    // name.
    row("byte order mark before first section", "\xef\xbb\xbf[A]\nk=v\n", "A", "k", "v");
    row("250 characters cut to 199", "[A]\nk=" + x250 + "\n", "A", "k", x199);
    // The quotes come off first, so the 252-character quoted value becomes 250 characters and then
    // 199; a cut before the unquoting would keep the opening quote.
    row("quotes removed before the cut", "[A]\nk='" + x250 + "'\n", "A", "k", x199);
    row("199 characters kept", "[A]\nk=" + QByteArray(199, 'y') + "\n", "A", "k", QString(199, u'y'));
    // The emoji takes two UTF-16 units, at positions 199 and 200, so a cut at 199 would keep half
    // a pair; the whole pair goes, leaving 198 characters.
    row("cut does not split a surrogate pair", "[A]\nk=" + QByteArray(198, 'x') + "\xf0\x9f\x98\x80zz\n", "A",
        "k", QString(198, u'x'));
}

void TestSettingsFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeBytes(m_file, content);
    QCOMPARE(ReadSetting(m_file, section, key, Default), expected);
}

// Three ways to fail: the file init removed, an empty path, and a path that names a folder. Each
// one gives the default.
void TestSettingsFile::readUnreadableFileGivesDefault()
{
    QCOMPARE(ReadSetting(m_file, QStringLiteral("A"), QStringLiteral("k"), Default), Default);
    QCOMPARE(ReadSetting(QString(), QStringLiteral("A"), QStringLiteral("k"), Default), Default);
    QCOMPARE(ReadSetting(TestHome::folder(), QStringLiteral("A"), QStringLiteral("k"), Default), Default);
}

void TestSettingsFile::readWithEmptyNameGivesEmptyText()
{
    writeBytes(m_file, "[A]\nk=1\n");
    // An empty section or a blank key gives an empty string, not the default, even though the file
    // holds [A] k.
    QCOMPARE(ReadSetting(m_file, QString(), QStringLiteral("k"), Default), QString());
    QCOMPARE(ReadSetting(m_file, QStringLiteral("A"), QStringLiteral("  "), Default), QString());
}

// Settings are read many times a session; each read takes memory for the file
// it reads, not for the largest file it would accept.
void TestSettingsFile::readTakesMemoryForTheFileOnly()
{
    writeBytes(m_file, "[A]\nk=1\n");
    QString value;
    bool outOfMemory = false;
    {
        // A 4 MiB cap on the address space, held only inside this block. Twenty reads in a row
        // would hit it if a read allocated far more than the small file needs.
        const AddressSpaceLimit limit(4 * 1024 * 1024);
        if (!limit.isActive())
            QSKIP("cannot limit the address space");
        try {
            for (int i = 0; i < 20; ++i)
                value = ReadSetting(m_file, QStringLiteral("A"), QStringLiteral("k"), Default);
        } catch (const std::bad_alloc &) {
            // Catching bad_alloc turns running out of memory into a recorded failure instead of
            // ending the process.
            outOfMemory = true;
        }
    }
    // The checks run after the block has lifted the cap, so reporting a failure is not itself
    // starved of memory.
    QVERIFY(!outOfMemory);
    QCOMPARE(value, QStringLiteral("1"));
}

void TestSettingsFile::write_data()
{
    QTest::addColumn<QByteArray>("before"); // a null array: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const auto row = [](const char *name, const QByteArray &before, const QString &section,
                        const QString &key, const QString &value, const QByteArray &after) {
        QTest::newRow(name) << before << section << key << value << after;
    };

    row("creates the file", QByteArray(), "ProjectMain", "Database", "x.mdb",
        "[ProjectMain]\nDatabase=x.mdb\n");
    // An empty but non-null array, so the file exists with no bytes, unlike the null array in the
    // row above.
    row("fills an empty file", "", "A", "k", "v", "[A]\nk=v\n");
    row("appends a new section", "[A]\nk=1\n", "B", "j", "2", "[A]\nk=1\n[B]\nj=2\n");
    row("ends an unterminated last line", "[A]\nk=1", "B", "j", "2", "[A]\nk=1\n[B]\nj=2\n");
    // A new key goes after the last non-blank line of its section, so the blank line that
    // separates it from [B] stays in place.
    row("new key before blank lines and the next section", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
        "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    // A comment line inside a section counts as part of it, so the new key follows the comment.
    row("new key after a comment of its section", "[A]\nx=1\n; end of A\n[B]\n", "A", "z", "3",
        "[A]\nx=1\n; end of A\nz=3\n[B]\n");
    row("new key under a bare header", "[A]\n", "A", "k", "v", "[A]\nk=v\n");
    row("new key in an unterminated last section", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n");
    // Only the value of the matching line changes. The key keeps its spelling, MHeight, although
    // it was asked for as mheight, and the MHeight of [Other] is untouched.
    row("replaces in place, keeps other lines and the key's spelling",
        "; note\n[ProjectMain]\n# comment\nMHeight=100\nMWidth=200\n\n[Other]\nMHeight=1\n", "projectmain",
        "mheight", "300",
        "; note\n[ProjectMain]\n# comment\nMHeight=300\nMWidth=200\n\n[Other]\nMHeight=1\n");
    // Everything up to and including '=' is kept as it stands, blanks too, and everything after it
    // is replaced.
    row("keeps the text before the equals sign", "[A]\n  Key = old  \n", "A", "key", "new",
        "[A]\n  Key =new\n");
    row("replaces the first of repeated keys", "[A]\nk=1\nk=2\n", "A", "k", "9", "[A]\nk=9\nk=2\n");
    row("replaces a key of a repeated section", "[A]\nx=1\n[B]\n[a]\nk=1\n", "A", "k", "2",
        "[A]\nx=1\n[B]\n[a]\nk=2\n");
    // With a repeated section, a new key goes to its first occurrence, while the read tests show
    // that keys of later occurrences are still found.
    row("new key goes to the first of repeated sections", "[A]\nx=1\n[B]\n[A]\ny=1\n", "A", "z", "2",
        "[A]\nx=1\nz=2\n[B]\n[A]\ny=1\n");
    // A key above the first header belongs to no section, so A gets a k of its own.
    row("keys before any section are not in it", "k=1\n[A]\n", "A", "k", "2", "k=1\n[A]\nk=2\n");
    // A file that already uses CR LF gets CR LF on every added line, including the header and the
    // line end that was missing.
    row("CR LF file gets CR LF lines", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    row("CR LF kept on replacing", "[A]\r\nx=1\r\ny=2\r\n", "A", "x", "5", "[A]\r\nx=5\r\ny=2\r\n");
    row("unterminated CR LF file", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n");
    // The value is written exactly as given, with its blanks and quotes. Taking them off is left
    // to the reader.
    row("value written unchanged", QByteArray(), "ProjectMain", "Database", " 'C:\\data\\stock.mdb' ",
        "[ProjectMain]\nDatabase= 'C:\\data\\stock.mdb' \n");
    row("empty value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n");
    // Each line break becomes one blank, whichever form it takes: "a\r\nb\nc\rd" gives "a b c d",
    // and CR LF counts as one break.
    row("line breaks in the value become blanks", QByteArray(), "A", "k", "a\r\nb\nc\rd", "[A]\nk=a b c d\n");
    row("names trimmed", QByteArray(), " A ", "\tk ", "v", "[A]\nk=v\n");
    row("UTF-8 value", QByteArray(), "A", "City", QString::fromUtf8("Z\xc3\xbcrich"),
        "[A]\nCity=Z\xc3\xbcrich\n");
    row("byte order mark kept", "\xef\xbb\xbf[A]\nx=1\n", "A", "x", "2", "\xef\xbb\xbf[A]\nx=2\n");
    // bytes() keeps the embedded NULs. Lines that are not valid UTF-8 must come back byte for
    // byte, so the file cannot simply be decoded and encoded again.
    row("invalid UTF-8 and NUL bytes kept byte for byte",
        bytes("[A]\n\xff\xfe junk\n\0\0=\0\nx=1\n\xc3(=\xa0\n"), "A", "x", "2",
        bytes("[A]\n\xff\xfe junk\n\0\0=\0\nx=2\n\xc3(=\xa0\n"));
}

void TestSettingsFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    // A null before means this row starts with no file; init has already removed it.
    if (!before.isNull())
        writeBytes(m_file, before);
    QVERIFY(WriteSetting(m_file, section, key, value));
    QCOMPARE(readBytes(m_file), after);
}

void TestSettingsFile::writeRoundTrip()
{
    writeBytes(m_file, "; kept\n[ProjectMain]\nWeb=0\n\n[Main_Font]\nFontSize=8\n");
    QMap<QPair<QString, QString>, QString> expected;
    expected[{QStringLiteral("ProjectMain"), QStringLiteral("Web")}] = QStringLiteral("0");
    expected[{QStringLiteral("Main_Font"), QStringLiteral("FontSize")}] = QStringLiteral("8");

    const QStringList sections{QStringLiteral("ProjectMain"), QStringLiteral("Main_Font"),
                               QStringLiteral("MaterialList"), QStringLiteral("FilterCompany")};
    const QStringList keys{QStringLiteral("MainTop"), QStringLiteral("FontSize"), QStringLiteral("Web"),
                           QStringLiteral("GroupMaterial"), QStringLiteral("FilterStatus")};
    // The fixed seed makes the 60 writes the same on every run, so the counts asserted below are
    // repeatable.
    QRandomGenerator random(17);
    for (int i = 0; i < 60; ++i) {
        const QString section = sections[random.bounded(int(sections.size()))];
        const QString key = keys[random.bounded(int(keys.size()))];
        // Every value holds " = ", which shows that an '=' inside a value neither splits the entry
        // nor adds one. It has no outer blanks, so trimming on read leaves it unchanged.
        const QString value = QStringLiteral("v%1 = %2").arg(i).arg(random.bounded(1000));
        // Names are written in changing letter case: they must still name one entry.
        QVERIFY(
            WriteSetting(m_file, i % 2 ? section.toUpper() : section, i % 3 ? key : key.toLower(), value));
        // The map keeps the last value written for each pair, starting from the two entries the
        // fixture already holds.
        expected[{section, key}] = value;
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(ReadSetting(m_file, it.key().first, it.key().second, Default), it.value());

    const QList<QByteArray> lines = readBytes(m_file).split('\n');
    // The comment line in front of the first section must survive all 60 rewrites.
    QCOMPARE(lines.first(), QByteArray("; kept"));
    QCOMPARE(lines.count(QByteArray("[ProjectMain]")), 1);
    int headers = 0;
    int entries = 0;
    for (const QByteArray &line : lines) {
        headers += line.startsWith('[');
        entries += line.contains('=');
    }
    // Four headers means each of the four sections got exactly one header, whatever case its name
    // was written in.
    QCOMPARE(headers, 4);
    // One line holding '=' per distinct pair proves that no rewrite added a duplicate entry.
    QCOMPARE(entries, int(expected.size()));

    // Quotes are the reader's business: a quoted value comes back without them.
    QVERIFY(WriteSetting(m_file, QStringLiteral("ProjectMain"), QStringLiteral("Database"),
                         QStringLiteral("'/srv/stock.mdb'")));
    QCOMPARE(ReadSetting(m_file, QStringLiteral("ProjectMain"), QStringLiteral("Database"), Default),
             QStringLiteral("/srv/stock.mdb"));
}

void TestSettingsFile::writeRejectsBadNames_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    const auto row = [](const char *name, const QString &section, const QString &key) {
        QTest::newRow(name) << section << key;
    };
    // Each row is a name that could not be read back as the same entry, or that would break the
    // layout of lines and headers.
    row("empty section", "", "k");
    row("blank key", "A", "  ");
    row("bracket in section", "A]B", "k");
    row("line break in section", "A\nB", "k");
    row("equals sign in key", "A", "a=b");
    row("line break in key", "A", "a\nb");
    row("key looking like a header", "A", "[B");
}

void TestSettingsFile::writeRejectsBadNames()
{
    QFETCH(QString, section);
    QFETCH(QString, key);

    const QByteArray before("[A]\nk=1\n");
    writeBytes(m_file, before);
    // A refused write must leave the file byte for byte as it was.
    QVERIFY(!WriteSetting(m_file, section, key, QStringLiteral("]x")));
    QCOMPARE(readBytes(m_file), before);
}

void TestSettingsFile::writeWhereParentIsAFile()
{
    const QByteArray before("[A]\nk=1\n");
    writeBytes(m_file, before);
    // A path whose parent is a regular file: the write must fail without touching that file, and
    // reading the path gives the default.
    const QString inside = m_file + QStringLiteral("/stocklan.ini");

    QVERIFY(!WriteSetting(inside, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
    QCOMPARE(readBytes(m_file), before);
    QCOMPARE(ReadSetting(inside, QStringLiteral("A"), QStringLiteral("k"), Default), Default);
}

void TestSettingsFile::writeOverDirectory()
{
    const QString folder = TestHome::path(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(folder));
    // The folder gets content, so the test can tell that it survived and was not replaced by a
    // file.
    writeBytes(folder + QStringLiteral("/inside.txt"), "keep");

    QVERIFY(!WriteSetting(folder, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(readBytes(folder + QStringLiteral("/inside.txt")), QByteArray("keep"));
}

void TestSettingsFile::writeFailingHalfWayKeepsOldFile()
{
    const QString folder = TestHome::path(QStringLiteral("halfway"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/stocklan.ini");
    const QByteArray before("[ProjectMain]\nDatabase=old.mdb\nWeb=0\n");
    writeBytes(file, before);

    bool written = true;
    {
        // A 64-byte limit on file size, held only inside this block. The 37-byte fixture fits, but
        // a 300-character value cannot, so the write fails part way.
        const FileSizeLimit limit(64);
        if (!limit.isActive())
            QSKIP("cannot limit the file size");
        // The result is kept in written and checked after the block, once the limit is lifted.
        written =
            WriteSetting(file, QStringLiteral("ProjectMain"), QStringLiteral("Database"), QString(300, u'n'));
    }
    QVERIFY(!written);
    QCOMPARE(readBytes(file), before);
    // The unfinished copy is gone too.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stocklan.ini")});
}

void TestSettingsFile::writeIntoReadOnlyFolder()
{
    // Permission bits do not stop root, so under root the write would succeed.
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    const QString folder = TestHome::path(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/stocklan.ini");
    const QByteArray before("[A]\nk=1\n");
    writeBytes(file, before);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    const bool written = WriteSetting(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
    // The permissions are restored before QVERIFY, because a failed QVERIFY returns at once and
    // would leave a folder that cannot be written or cleaned up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(readBytes(file), before);
}

void TestSettingsFile::writeOverUnreadableFileKeepsIt()
{
    if (geteuid() == 0)
        QSKIP("root reads every file");
    const QByteArray before("[A]\nk=1\nother=2\n");
    writeBytes(m_file, before);
    // Write-only: the file can be replaced but not read, so a rewrite based on an empty read would
    // lose other=2.
    QVERIFY(QFile::setPermissions(m_file, QFile::WriteOwner));

    QCOMPARE(ReadSetting(m_file, QStringLiteral("A"), QStringLiteral("k"), Default), Default);
    const bool written = WriteSetting(m_file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
    // Restored before QVERIFY, for the same reason as in the read-only folder test.
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!written);
    QCOMPARE(readBytes(m_file), before);
}

void TestSettingsFile::garbageDoesNotBreakReadingOrWriting()
{
    QByteArray garbage;
    // The fixed seed makes the 20000 bytes the same on every run. About one byte in three comes
    // from the characters that have meaning to the reader, the rest from all 256 values.
    QRandomGenerator random(4711);
    for (int i = 0; i < 20000; ++i) {
        // Mostly the characters that mean something to the reader.
        static const char meaningful[] = {'[', ']', '=', '\'', '"', '\n', '\r', ' ', '\0'};
        garbage.append(random.bounded(3) == 0 ? meaningful[random.bounded(int(sizeof meaningful))]
                                              : char(random.bounded(256)));
    }
    // Two huge lines: a header of 2,000,000 '=' that never gets its ']', and a key of 3,000,000
    // 'k'. Both lie before [Mine].
    const QByteArray longLine = "[" + QByteArray(2'000'000, '=') + "\n" + QByteArray(3'000'000, 'k') + "=v\n";
    const QByteArray before = garbage + "\n" + longLine + "[Mine]\nkey = 'v'\n" + garbage;
    writeBytes(m_file, before);

    QCOMPARE(ReadSetting(m_file, QStringLiteral("Mine"), QStringLiteral("key"), Default),
             QStringLiteral("v"));
    // The huge key is not in Mine, so even looking it up by its full name gives the default.
    QCOMPARE(ReadSetting(m_file, QStringLiteral("Mine"), QString(3'000'000, u'k'), Default), Default);

    QVERIFY(WriteSetting(m_file, QStringLiteral("Mine"), QStringLiteral("key"), QStringLiteral("w")));
    const QByteArray after = readBytes(m_file);
    // Everything before the entry stays byte for byte. The key line keeps "key =", and only 'v' is
    // replaced, by w.
    QVERIFY(after.startsWith(garbage + "\n" + longLine + "[Mine]\nkey =w\n"));
    QCOMPARE(ReadSetting(m_file, QStringLiteral("Mine"), QStringLiteral("key"), Default),
             QStringLiteral("w"));

    // A file of only NUL bytes holds no sections, so the read gives the default.
    writeBytes(m_file, QByteArray(4096, '\0'));
    QCOMPARE(ReadSetting(m_file, QStringLiteral("A"), QStringLiteral("k"), Default), Default);
}

void TestSettingsFile::programFolderFromEnvironment()
{
    const QString home = QDir(TestHome::folder()).absolutePath();
    // With the test environment in place, the program folder is the test home's absolute path.
    // ProgramFile and SettingsFilePath join names to it with '/'.
    QCOMPARE(ProgramFolder(), home);
    QCOMPARE(ProgramFile(QStringLiteral("afcity.dat")), home + QStringLiteral("/afcity.dat"));
    QCOMPARE(SettingsFilePath(), home + QStringLiteral("/stocklan.ini"));
}

void TestSettingsFile::programFolderWithoutEnvironment()
{
    {
        // Whether STOCKLANE_HOME is unset or empty, the program falls back to the folder of the
        // executable.
        const EnvironmentOverride unset("STOCKLANE_HOME", nullptr);
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    }
    {
        const QByteArray empty("");
        const EnvironmentOverride blank("STOCKLANE_HOME", &empty);
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
        QCOMPARE(SettingsFilePath(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/stocklan.ini"));
    }
}

void TestSettingsFile::programFolderOfInstalledProgram()
{
    const QString executableFolder = TestHome::path(QStringLiteral("usr/bin"));
    const QString dataHome = TestHome::path(QStringLiteral("home/.local/share"));
    QVERIFY(QDir().mkpath(executableFolder));

    // A writable executable folder (a build, a copied program) is the program folder.
    QCOMPARE(ChooseProgramFolder(QString(), executableFolder, dataHome), executableFolder);
    QCOMPARE(ChooseProgramFolder(TestHome::folder(), executableFolder, dataHome),
             QDir(TestHome::folder()).absolutePath());

    // A read-only one sends the files to the per-user data folder, created on
    // first use; STOCKLANE_HOME still wins.
    QVERIFY(QFile::setPermissions(executableFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                        QFile::ExeGroup | QFile::ReadOther |
                                                        QFile::ExeOther));
    QVERIFY(!IsWritableFolder(executableFolder));
    const QString perUser = dataHome + QStringLiteral("/stocklane");
    QVERIFY(!QFileInfo::exists(perUser));
    // perUser did not exist before this call, so ChooseProgramFolder creates it, and the next
    // lines check that it is a writable folder.
    QCOMPARE(ChooseProgramFolder(QString(), executableFolder, dataHome), perUser);
    QVERIFY(QFileInfo(perUser).isDir());
    QVERIFY(IsWritableFolder(perUser));
    QCOMPARE(ChooseProgramFolder(TestHome::folder(), executableFolder, dataHome),
             QDir(TestHome::folder()).absolutePath());
    // A folder that does not exist counts as not writable.
    QVERIFY(!IsWritableFolder(TestHome::path(QStringLiteral("missing"))));
    // The executable folder is made writable again before the prefix case, which must show that
    // being writable is not enough.
    QFile::setPermissions(executableFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // perUser is removed, so the prefix case below has to create it again.
    QVERIFY(QDir(perUser).removeRecursively());

    // Installed under a prefix (share/stocklane beside the executable's folder),
    // the program never keeps its files beside the executable, even where it
    // could write there (run by root); STOCKLANE_HOME still wins.
    QVERIFY(IsWritableFolder(executableFolder));
    QVERIFY(QDir().mkpath(TestHome::path(QStringLiteral("usr/share/stocklane"))));
    QCOMPARE(ChooseProgramFolder(QString(), executableFolder, dataHome), perUser);
    QVERIFY(QFileInfo(perUser).isDir());
    QCOMPARE(ChooseProgramFolder(TestHome::folder(), executableFolder, dataHome),
             QDir(TestHome::folder()).absolutePath());
    // A share folder of another program does not make it installed.
    QVERIFY(QDir(TestHome::path(QStringLiteral("usr/share/stocklane"))).removeRecursively());
    QVERIFY(QDir().mkpath(TestHome::path(QStringLiteral("usr/share/other"))));
    // Only a share/stocklane folder marks the program as installed, so a writable executable
    // folder is chosen again.
    QCOMPARE(ChooseProgramFolder(QString(), executableFolder, dataHome), executableFolder);

    // The per-user data folder follows XDG_DATA_HOME when it is absolute.
    const QByteArray xdg = QFile::encodeName(dataHome);
    const QByteArray home = QFile::encodeName(TestHome::path(QStringLiteral("home")));
    // HOME is set for the rest of the test, because the relative XDG_DATA_HOME below is ignored
    // and HOME/.local/share is used in its place.
    const EnvironmentOverride homeOverride("HOME", &home);
    {
        const EnvironmentOverride xdgOverride("XDG_DATA_HOME", &xdg);
        QCOMPARE(UserDataFolder(), dataHome);
    }
    const QByteArray relative("relative/share");
    const EnvironmentOverride xdgOverride("XDG_DATA_HOME", &relative);
    QCOMPARE(UserDataFolder(), QFile::decodeName(home) + QStringLiteral("/.local/share"));
}

void TestSettingsFile::shippedFiles()
{
    const QString programFolder = TestHome::path(QStringLiteral("user"));
    const QString executableFolder = TestHome::path(QStringLiteral("usr/bin"));
    const QString shared = TestHome::path(QStringLiteral("usr/share/stocklane"));
    QVERIFY(QDir().mkpath(programFolder) && QDir().mkpath(executableFolder) &&
            QDir().mkpath(shared + QStringLiteral("/help")));
    const QString name = QStringLiteral("help/index.html");

    // Missing everywhere: the program folder's path.
    QCOMPARE(ShippedFile(programFolder, executableFolder, name), programFolder + QLatin1Char('/') + name);
    writeBytes(shared + QStringLiteral("/help/index.html"), "installed");
    QCOMPARE(ShippedFile(programFolder, executableFolder, name), shared + QStringLiteral("/help/index.html"));
    // A copy beside the executable (a build) comes before the installed one,
    // the program folder's own copy before both.
    QVERIFY(QDir().mkpath(executableFolder + QStringLiteral("/help")));
    writeBytes(executableFolder + QLatin1Char('/') + name, "build");
    QCOMPARE(ShippedFile(programFolder, executableFolder, name), executableFolder + QLatin1Char('/') + name);
    QVERIFY(QDir().mkpath(programFolder + QStringLiteral("/help")));
    writeBytes(programFolder + QLatin1Char('/') + name, "own");
    QCOMPARE(ShippedFile(programFolder, executableFolder, name), programFolder + QLatin1Char('/') + name);
}

void TestSettingsFile::userStorePath()
{
    const QByteArray config = QFile::encodeName(TestHome::path(QStringLiteral("cfg")));
    const QByteArray home = QFile::encodeName(TestHome::path(QStringLiteral("home")));
    const EnvironmentOverride homeOverride("HOME", &home);
    {
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", &config);
        QCOMPARE(UserStorePath(), QFile::decodeName(config) + QStringLiteral("/stocklane/user.ini"));
    }
    {
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", nullptr);
        QCOMPARE(UserStorePath(), QFile::decodeName(home) + QStringLiteral("/.config/stocklane/user.ini"));
    }
    {
        const QByteArray relative("relative/cfg");
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", &relative);
        QCOMPARE(UserStorePath(), QFile::decodeName(home) + QStringLiteral("/.config/stocklane/user.ini"));
    }
}

void TestSettingsFile::storedUserName()
{
    const QByteArray config = QFile::encodeName(TestHome::path(QStringLiteral("usercfg")));
    const EnvironmentOverride xdg("XDG_CONFIG_HOME", &config);
    const QString store = UserStorePath();
    // The store path must lie under the overridden folder, so the writes below never reach the
    // real user's config.
    QVERIFY(store.startsWith(QFile::decodeName(config)));

    // With no store file yet, the stored user name is admin.
    QCOMPARE(StoredUserName(), QStringLiteral("admin"));
    QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
    writeBytes(store, "[Settings]\nUserName = 'clerk'\n");
    QCOMPARE(StoredUserName(), QStringLiteral("clerk"));
    writeBytes(store, "[settings]\nusername=\n");
    // Names match in any case, and an empty value gives an empty name, not admin.
    QCOMPARE(StoredUserName(), QString());
}

// Starts a QCoreApplication without a GUI, which applicationDirPath in the folder tests needs.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"

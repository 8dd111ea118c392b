/*
 * Qt test suite that runs RecordSet against a small SQLite fixture file. It covers field type
 * mapping, sorting, finding, navigation, editing, saving with conflict detection, value
 * conversion, reuse of kept statements across schema changes, and page cache sizing. init()
 * recreates the file with five known rows before each test and points the data layer at it.
 * OtherWorkstation opens a second, raw sqlite3 handle on the same file, both to make changes
 * behind the record set's back and to read back what a save wrote. Column walks a record set in
 * its current order, so most expected results are lists of PKey values traced from the five init
 * rows.
 */
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/SqliteConnection.h"
#include "data/TextFolding.h"
#include "data/Values.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// A direct connection to the fixture, standing for another workstation.
class OtherWorkstation
{
public:
    // Opens its own sqlite3 handle, separate from any connection the data layer holds. Changes
    // made here reach a record set only through the file.
    explicit OtherWorkstation(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~OtherWorkstation() { sqlite3_close(m_db); }
    // Runs one or more semicolon-separated statements. On error, QFAIL marks the running test
    // failed and returns from exec, not from the test.
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is copied into a QString before sqlite3_free releases SQLite's buffer.
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            QFAIL(qPrintable(message));
        }
    }
    // Returns the first column of the first row as SQLite renders it as text, so a REAL 99 reads
    // back as "99.0". Returns an empty string when there is no row or the cell is NULL.
    QString text(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        QString result;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Moves to the first row, so the record set is left at eof afterwards. Values come in the record
// set's current order, which is how the sort tests observe an ordering.
QStringList Column(RecordSet &records, const QString &name)
{
    QStringList values;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        const QVariant v = records.value(name);
        // "<null>" keeps a NULL apart from an empty text in the compared lists.
        values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return values;
}

} // namespace

// Each private slot is one test; QTest calls init before every slot, so no test sees another's
// edits to the fixture.
class TestRecordSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fieldTypes_data();
    void fieldTypes();
    void computedColumnTypes();
    void sortOrders_data();
    void sortOrders();
    void sortUnknownField();
    void sortLeavesDeletedRowsOut();
    void sortFoldsEachTextAlone_data();
    void sortFoldsEachTextAlone();
    void sortLongSharedPrefixes_data();
    void sortLongSharedPrefixes();
    void findForwardAndBackward();
    void findTextWithoutRegardToCase_data();
    void findTextWithoutRegardToCase();
    void positions();
    void closedRecordSetThrows();
    void addNewPutsKeyBack();
    void updateWritesChangedColumnsOnly();
    void deleteAndNavigation();
    void conflictFailsWholeBatch();
    void assignmentConversions();
    void mixedStorageAndUnicode();
    void typedReadingMatchesValues();
    void keptStatementFollowsSchemaChanges_data();
    void keptStatementFollowsSchemaChanges();
    void keptStatementFollowsMovedKey();
    void pageCacheSizing_data();
    void pageCacheSizing();
    void keptConnectionTakesSizedPageCache();

private:
    // Path of the fixture file, set fresh by init before each test.
    QString m_path;
};

// The file is removed first, so every test starts from the same five rows. Those rows are 1 'beta'
// Qty 2, 2 'Alpha' Qty NULL, 3 'alpha' Qty 5, 4 NULL Qty 1 and 5 'Gamma' Qty 3. Only rows 1 and 3
// have an Added date.
void TestRecordSet::init()
{
    m_path = TestHome::path(QStringLiteral("fixture.db"));
    QFile::remove(m_path);
    OtherWorkstation setup(m_path);
    // SQLite keeps declared type names such as CURRENCY, SINGLE or LONGTEXT as written. fieldTypes
    // checks the type the record set derives from each of them.
    setup.exec("CREATE TABLE Item (PKey INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE,"
               " Qty DOUBLE, Count INTEGER DEFAULT 0, Small SMALLINT, Price CURRENCY, Added DATETIME,"
               " Notes LONGTEXT, Photo BLOB, Flag BOOLEAN, Ratio SINGLE)");
    // Count is given explicitly in every row here; addNewPutsKeyBack relies on its DEFAULT 0 for
    // rows it adds.
    setup.exec("INSERT INTO Item (PKey, Name, Qty, Count, Added) VALUES"
               " (1, 'beta', 2, 1, '2024-03-01 10:00:00'), (2, 'Alpha', NULL, 2, NULL),"
               " (3, 'alpha', 5, 3, '2023-01-01 00:00:00'), (4, NULL, 1, 4, NULL), (5, 'Gamma', 3, 5, NULL)");
    CurrentUser.LoggedIn = true;
    // All OpenQuery, SaveChanges and ExecuteStatement calls in the tests go through this
    // connection string to the fixture file.
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), m_path, {}, {}, {}));
}

// Expected type codes per column, compared as plain ints against the enum returned by
// field().type().
void TestRecordSet::fieldTypes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::newRow("key") << "PKey" << 3;
    QTest::newRow("text") << "Name" << 202;
    QTest::newRow("double") << "Qty" << 5;
    QTest::newRow("small integer") << "Small" << 2;
    QTest::newRow("currency") << "Price" << 6;
    QTest::newRow("date") << "Added" << 7;
    QTest::newRow("long text") << "Notes" << 203;
    QTest::newRow("binary") << "Photo" << 205;
    QTest::newRow("boolean") << "Flag" << 11;
    QTest::newRow("single") << "Ratio" << 4;
}

void TestRecordSet::fieldTypes()
{
    QFETCH(QString, field);
    QFETCH(int, type);
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item"));
    QVERIFY(records.isOpen());
    QCOMPARE(static_cast<int>(records.field(field).type()), type);
    // Looking the field up by its upper-cased name still finds it, and name() gives back the case
    // used in the table.
    QCOMPARE(records.field(field.toUpper()).name(), field);
}

// The select returns a single aggregate row.
void TestRecordSet::computedColumnTypes()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select sum(Qty) AS Total, count(*) AS N, max(Notes) AS NoNotes,"
                                      " iif(PKey>0, 'x', 'y') AS Mark from Item"));
    QVERIFY(records.isOpen());
    QCOMPARE(records.field(QStringLiteral("Total")).type(), FieldType::Double);
    // sum skips the NULL Qty of row 2: 2 + 5 + 1 + 3 = 11.
    QCOMPARE(records.value(QStringLiteral("Total")).toDouble(), 11.0);
    QCOMPARE(records.field(QStringLiteral("N")).type(), FieldType::Integer);
    QCOMPARE(records.field(QStringLiteral("NoNotes")).type(), FieldType::Double); // all null: a number
    QCOMPARE(records.field(QStringLiteral("Mark")).type(), FieldType::Text);
    // Added is not in the select list, so reading it throws rather than returning null.
    QVERIFY_THROWS_EXCEPTION(DataError, records.value(QStringLiteral("Added")));
}

// Expected orders traced from the init rows. Name asc puts NULL (4) first, then the case-only tie
// Alpha/alpha in fetched order 2, 3, then beta (1), Gamma (5). Name desc reverses the texts but
// keeps the tie as 2, 3 and puts the NULL last. Qty with no direction is ascending with NULL
// first: 2, 4, 1, 5, 3. With Qty desc as the second key, the alpha tie becomes 3 (Qty 5) before 2
// (Qty NULL). Dates desc lists 1 (2024) and 3 (2023), then the three NULLs in fetched order.
void TestRecordSet::sortOrders_data()
{
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text asc, nulls first, stable for equal text")
        << "Name asc"
        << "PKey" << QStringList{"4", "2", "3", "1", "5"};
    QTest::newRow("text desc") << "Name desc"
                               << "PKey" << QStringList{"5", "1", "2", "3", "4"};
    QTest::newRow("number without direction") << "Qty"
                                              << "PKey" << QStringList{"2", "4", "1", "5", "3"};
    QTest::newRow("two keys") << "Name asc, Qty desc"
                              << "PKey" << QStringList{"4", "3", "2", "1", "5"};
    QTest::newRow("dates") << "[Added] desc"
                           << "PKey" << QStringList{"1", "3", "2", "4", "5"};
    QTest::newRow("empty clause restores fetched order") << ""
                                                         << "PKey" << QStringList{"1", "2", "3", "4", "5"};
}

void TestRecordSet::sortOrders()
{
    QFETCH(QString, clause);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item"));
    // Without this check a stable second sort could inherit the first. Starting from "Qty desc"
    // order, the Alpha/alpha tie would come out 3, 2 instead of the fetched 2, 3.
    records.sort(QStringLiteral("Qty desc")); // a previous order must not leak into the next
    records.sort(clause);
    QCOMPARE(Column(records, field), expected);
    // sortClause returns the clause exactly as passed, including an empty one and the bracketed
    // field name.
    QCOMPARE(records.sortClause(), clause);
}

void TestRecordSet::sortLongSharedPrefixes_data()
{
    QTest::addColumn<QString>("clause");
    QTest::newRow("text asc") << "Name";
    QTest::newRow("text desc") << "Name desc";
    QTest::newRow("text asc, number desc") << "Name asc, Qty desc";
    QTest::newRow("text desc, number asc") << "Name desc, Qty";
}

// Checks the sort against an independently computed order on 2000 generated rows.
void TestRecordSet::sortLongSharedPrefixes()
{
    // Names far longer than one step of the radix sort, sharing long
    // prefixes in every letter case, with accents, texts that are prefixes of
    // others at the 7-, 8-, 14-, 16- and 21-byte steps, texts equal but for
    // case (ties) and nulls, and half of them with a serial number that
    // leaves many small groups and pairs; enough rows that groups are split
    // byte by byte several steps deep, not only sorted by insertion.
    QFETCH(QString, clause);
    const QStringList heads = {"Blue battery 1 kg (",
                               "BLUE BATTERY 1 KG (",
                               "Blue battery 1 kg",
                               "blue battery 1 kg (0",
                               "Blüe battery 1 kg (",
                               "BLÜE BATTERY 1 KG (",
                               "Ärmel aus Wolle, groß ",
                               "ärmel aus wolle, GROß ",
                               "xxxxxxxx",
                               "XXXXXXXXxxxxxxxx",
                               "xxxxxxxxxxxxxxxxxxxxxxxx",
                               "Zürich Zürich Zürich ",
                               "xxxxxxx",
                               "XXXXXXXxxxxxxx",
                               "xxxxxxxxxxxxxxxxxxxxx"};
    const QStringList tails = {"000559)", "0559)", "", "a)", "A)", "ÿ", "Ÿ"};
    // A fixed seed makes the same 2000 rows every run, so a failure can be reproduced.
    QRandomGenerator random(7);
    struct Row
    {
        std::optional<QString> name;
        int qty;
    };
    std::vector<Row> rows;
    OtherWorkstation setup(m_path);
    setup.exec("DELETE FROM Item");
    QString insert = QStringLiteral("INSERT INTO Item (PKey, Name, Qty) VALUES ");
    for (int key = 1; key <= 2000; ++key) {
        // Qty takes only 0, 1 or 2, so many rows tie on it. About one row in twenty keeps a NULL
        // name.
        Row row{std::nullopt, int(random.bounded(3))};
        // Half the names get a tail from the list, half a six-digit zero-padded number and ")". No
        // head or tail holds an apostrophe, so wrapping in single quotes needs no escaping.
        if (random.bounded(20) != 0)
            row.name = heads[int(random.bounded(heads.size()))] +
                       (random.bounded(2) == 0
                            ? tails[int(random.bounded(tails.size()))]
                            : QString::number(random.bounded(100000)).rightJustified(6, '0') + ")");
        // All rows go into one INSERT; only the first value group has no leading comma. The PKey
        // equals the loop key, so row index i has PKey i + 1.
        insert += QStringLiteral("%1(%2, %3, %4)")
                      .arg(key == 1 ? "" : ",")
                      .arg(key)
                      .arg(row.name ? "'" + *row.name + "'" : QStringLiteral("NULL"))
                      .arg(row.qty);
        rows.push_back(row);
    }
    setup.exec(insert.toUtf8().constData());

    // The order the sort must give: nulls first, texts by their case-folded
    // UTF-8 bytes, the number next, the fetched order for full ties.
    const bool nameDescending = clause.startsWith("Name desc");
    // 1 for Qty ascending, -1 for descending, 0 when Qty is not a sort key.
    const int qtyDirection = clause.contains("Qty desc") ? -1 : (clause.contains("Qty") ? 1 : 0);
    std::vector<int> expected(rows.size());
    std::iota(expected.begin(), expected.end(), 0);
    // std::nullopt compares below any value, so NULL names come first ascending and last
    // descending. QByteArray's operator< compares the folded UTF-8 bytes. Returning false on a
    // full tie lets stable_sort keep fetched order in both directions, as the record set must.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const auto key = [&](int i) {
            return rows[i].name ? std::optional(rows[i].name->toCaseFolded().toUtf8()) : std::nullopt;
        };
        const auto x = key(a);
        const auto y = key(b);
        if (x != y)
            return nameDescending ? y < x : x < y;
        if (qtyDirection != 0 && rows[a].qty != rows[b].qty)
            return qtyDirection > 0 ? rows[a].qty < rows[b].qty : rows[a].qty > rows[b].qty;
        return false;
    });
    QStringList keys;
    for (int i : expected)
        keys << QString::number(i + 1);

    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item"));
    // As in sortOrders, a prior sort must not carry its order into this one.
    records.sort(QStringLiteral("Qty desc"));
    records.sort(clause);
    QCOMPARE(Column(records, QStringLiteral("PKey")), keys);
}

// A deleted row is still stored until the changes are saved; sorting must
// not bring it back.
void TestRecordSet::sortLeavesDeletedRowsOut()
{
    // Position 2 is PKey 2. Sorting by Name gives NULL (4), alpha (3), beta (1), Gamma (5).
    // Clearing the sort gives fetched order without the deleted row.
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item order by PKey"));
    records.setAbsolutePosition(2);
    records.deleteCurrent();
    records.sort(QStringLiteral("Name"));
    QCOMPARE(Column(records, QStringLiteral("PKey")), (QStringList{"4", "3", "1", "5"}));
    records.sort(QString());
    QCOMPARE(Column(records, QStringLiteral("PKey")), (QStringList{"1", "3", "4", "5"}));
}

void TestRecordSet::sortFoldsEachTextAlone_data()
{
    // Each name is raw bytes, stored unchanged so that text which is not valid UTF-8 can be
    // tested. Some rows split one multi-byte sequence across two names, so folding them joined
    // would differ from folding each alone.
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QByteArray>("firstNameEdited"); // empty: no edit
    QTest::newRow("Latin-1 letters fold in place") << QList<QByteArray>{"\xC3\x84rger b",    "\xC3\xA4rger a",
                                                                        "ZO\xC3\x8B",        "zoe",
                                                                        "\xC3\x86R\xC3\x98", "a"}
                                                   << QByteArray();
    QTest::newRow("the Kelvin sign folds shorter")
        << QList<QByteArray>{"\xE2\x84\xAA b", "k a", "K c", "\xE2\x84\xAA"} << QByteArray();
    QTest::newRow("one text ends in a lead byte, the next begins with a continuation byte")
        << QList<QByteArray>{"a\xC3", "\x89z", "\x95", "a\xC3\x89"} << QByteArray();
    QTest::newRow("an edited name's old bytes end in a lead byte")
        << QList<QByteArray>{"a\xC3", "\x89z", "\x95"} << QByteArray("x");
    QTest::newRow("an edited name lies apart from the others") << QList<QByteArray>{"b", "c", "D", "e"}
                                                               << QByteArray("\xC3\x89"
                                                                             "cole");
}

// Texts are folded for the sort all at once where that gives what folding
// each alone gives; the order must always be that of each text folded alone.
void TestRecordSet::sortFoldsEachTextAlone()
{
    // The expected order comes from FoldedText applied to each name alone, stable so equal folds
    // keep PKey order.
    QFETCH(QList<QByteArray>, names);
    QFETCH(QByteArray, firstNameEdited);
    OtherWorkstation setup(m_path);
    setup.exec("DELETE FROM Item");
    // CAST(X'..' AS TEXT) stores the hex bytes as given, with no re-encoding or validation.
    for (qsizetype i = 0; i < names.size(); ++i)
        setup.exec(QStringLiteral("INSERT INTO Item (PKey, Name) VALUES (%1, CAST(X'%2' AS TEXT))")
                       .arg(i + 1)
                       .arg(QString::fromLatin1(names[i].toHex()))
                       .toUtf8()
                       .constData());
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, Name from Item order by PKey"));
    // The edit is made before sorting, and names[0] is replaced so the expected order uses the new
    // text, not the stored bytes.
    if (!firstNameEdited.isEmpty()) {
        records.setValue(QStringLiteral("Name"), QString::fromUtf8(firstNameEdited));
        names[0] = firstNameEdited;
    }
    QStringList expected;
    std::vector<qsizetype> order(static_cast<size_t>(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return FoldedText(names[a]) < FoldedText(names[b]); });
    for (qsizetype i : order)
        expected << QString::number(i + 1);
    records.sort(QStringLiteral("Name"));
    QCOMPARE(Column(records, QStringLiteral("PKey")), expected);
}

void TestRecordSet::sortUnknownField()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, Name from Item"));
    // Qty is not in this select list, so naming it in a sort clause throws.
    QVERIFY_THROWS_EXCEPTION(DataError, records.sort(QStringLiteral("Qty asc")));
}

void TestRecordSet::findForwardAndBackward()
{
    // The search starts from the current row, which is the first row after opening. The default
    // skip of 0 lets the current row itself match.
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item order by PKey"));
    // 'ALPHA' matches row 2 'Alpha' because text is compared without regard to case.
    QVERIFY(records.find(QStringLiteral("Name='ALPHA'")));
    QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), 2);
    // From the current row: skipping it finds the next match.
    QVERIFY(records.find(QStringLiteral("Name='alpha'"), 1));
    QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), 3);
    // Searching backward from row 3 reaches PKey 1 at absolute position 1.
    QVERIFY(records.find(QStringLiteral("PKey=1"), 0, RecordSet::Direction::Backward));
    QCOMPARE(records.absolutePosition(), 1);
    // A failed forward search leaves the record set at eof.
    QVERIFY(!records.find(QStringLiteral("Name='delta'")));
    QVERIFY(records.eof());
    records.moveLast();
    // A failed backward search leaves it at bof.
    QVERIFY(!records.find(QStringLiteral("Qty>10"), 0, RecordSet::Direction::Backward));
    QVERIFY(records.bof());
    records.moveFirst();
    QVERIFY(records.find(QStringLiteral("Name like 'gam%'")));
    QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), 5);
    records.moveFirst();
    QVERIFY(records.find(QStringLiteral("Qty >= 5")));
    QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), 3);
    // An unknown column and a criterion without an operator both throw instead of returning false.
    QVERIFY_THROWS_EXCEPTION(DataError, records.find(QStringLiteral("Missing=1")));
    QVERIFY_THROWS_EXCEPTION(DataError, records.find(QStringLiteral("no operator")));
}

void TestRecordSet::findTextWithoutRegardToCase_data()
{
    // The test first sets row 1's name to NULL and adds rows 6 to 9, so the expected keys refer to
    // those rows.
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QString>("editedName"); // the name of row 5 changed first, when not empty
    QTest::addColumn<int>("expectedKey");    // 0: not found
    const QString longName = QString(300, QChar(u'é')) + QStringLiteral(" End");
    QTest::newRow("accents and a sharp s") << "Name='ärger STRAßE'"
                                           << "" << 6;
    QTest::newRow("a sign that folds to one ASCII letter") << "Name='kelvin'"
                                                           << "" << 7;
    QTest::newRow("longer than the short buffer") << "Name='" + longName.toUpper() + "'"
                                                  << "" << 8;
    QTest::newRow("prefix only is no match") << "Name='Gamm'"
                                             << "" << 0;
    // Row 1 is NULL and does not satisfy <>. Row 2 'Alpha' is the first row whose name differs
    // from 'beta'.
    QTest::newRow("not equal skips nulls") << "Name<>'beta'"
                                           << "" << 2;
    // The doubled apostrophe stands for one, so the search text is o'neill and matches row 9
    // 'O''Neill' without regard to case.
    QTest::newRow("apostrophe doubled in the literal") << "Name='o''neill'"
                                                       << "" << 9;
    // Row 5, 'Gamma', is renamed to Delta in the record set only. The search must read the pending
    // value, not the stored one.
    QTest::newRow("a changed cell is found by its new text") << "Name='DELTA'"
                                                             << "Delta" << 5;
    QTest::newRow("and no longer by its old one") << "Name='gamma'"
                                                  << "Delta" << 0;
}

void TestRecordSet::findTextWithoutRegardToCase()
{
    QFETCH(QString, criterion);
    QFETCH(QString, editedName);
    QFETCH(int, expectedKey);
    {
        OtherWorkstation setup(m_path);
        setup.exec("UPDATE Item SET Name = NULL WHERE PKey = 1");
        // The 300 repeated two-byte letters make a name of over 600 bytes, matched against its
        // upper-cased form.
        const QString longName = QString(300, QChar(u'é')) + QStringLiteral(" End");
        setup.exec(
            QStringLiteral("INSERT INTO Item (PKey, Name) VALUES (6, 'Ärger Straße'), (7, '\u212Aelvin'),"
                           " (8, '%1'), (9, 'O''Neill')")
                .arg(longName)
                .toUtf8()
                .constData());
    }
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item order by PKey"));
    if (!editedName.isEmpty()) {
        // Position 5 is PKey 5 under "order by PKey".
        records.setAbsolutePosition(5);
        records.setValue(QStringLiteral("Name"), editedName);
    }
    // The edit leaves the cursor on row 5, so the test moves back to the first row before
    // searching.
    records.moveFirst();
    const bool found = records.find(criterion);
    QCOMPARE(found, expectedKey != 0);
    if (found)
        QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), expectedKey);
}

void TestRecordSet::positions()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item order by PKey"));
    QCOMPARE(records.recordCount(), 5);
    // Positions are 1-based and the open record set starts on its first row.
    QCOMPARE(records.absolutePosition(), 1);
    records.setAbsolutePosition(4);
    QCOMPARE(records.value(0).toInt(), 4);
    records.moveNext();
    records.moveNext();
    QVERIFY(records.eof());
    // At eof absolutePosition reports -3; at bof it reports -2. Neither is a valid row number.
    QCOMPARE(records.absolutePosition(), -3);
    // Reading a value or moving further past eof throws.
    QVERIFY_THROWS_EXCEPTION(DataError, records.value(0));
    QVERIFY_THROWS_EXCEPTION(DataError, records.moveNext());
    records.moveFirst();
    records.movePrevious();
    QVERIFY(records.bof());
    QCOMPARE(records.absolutePosition(), -2);
    // Valid positions are 1 to recordCount; 0 and 6 are both out of range for five rows.
    QVERIFY_THROWS_EXCEPTION(DataError, records.setAbsolutePosition(0));
    QVERIFY_THROWS_EXCEPTION(DataError, records.setAbsolutePosition(6));

    RecordSet empty;
    OpenQuery(empty, QStringLiteral("select * from Item where PKey=99"));
    QVERIFY(empty.isOpen());
    // An empty result is open but sits at bof and eof at once.
    QVERIFY(empty.eof() && empty.bof());
    QCOMPARE(empty.recordCount(), 0);
}

void TestRecordSet::closedRecordSetThrows()
{
    // A record set that was never opened throws on navigation, on adding and on saving.
    RecordSet records;
    QVERIFY(!records.isOpen());
    QVERIFY_THROWS_EXCEPTION(DataError, records.eof());
    QVERIFY_THROWS_EXCEPTION(DataError, records.moveFirst());
    QVERIFY_THROWS_EXCEPTION(DataError, records.addNew());
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(records));
    records.close(); // closing a closed record set is allowed
}

// The where clause matches no row, which gives an empty record set that can still add rows.
void TestRecordSet::addNewPutsKeyBack()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item where PKey=0"));
    records.addNew();
    records.setValue(QStringLiteral("Name"), QStringLiteral("Delta's"));
    // The text "7.5" is converted to the number 7.5 for the Qty column.
    records.setValue(QStringLiteral("Qty"), QStringLiteral("7.5"));
    // A QDate is written as a date with a midnight time, as the read-back at the end of the test
    // shows.
    records.setValue(QStringLiteral("Added"), QDate(2025, 2, 3));
    records.addNew();
    records.setValue(QStringLiteral("Name"), QStringLiteral("Epsilon"));
    QVERIFY(records.hasPendingChanges());
    SaveChanges(records);
    QVERIFY(!records.hasPendingChanges());
    records.moveFirst();
    // After the save each added row holds the key SQLite assigned. The AUTOINCREMENT key continues
    // after 5, giving 6 and 7.
    QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), 6);
    records.moveNext();
    QCOMPARE(records.value(QStringLiteral("PKey")).toInt(), 7);

    OtherWorkstation check(m_path);
    QCOMPARE(check.text("select Name || '|' || Qty || '|' || Added || '|' || Count from Item where PKey=6"),
             QStringLiteral("Delta's|7.5|2025-02-03 00:00:00|0")); // Count took its column default
    SaveChanges(records);                                          // nothing pending: writes nothing
    QCOMPARE(check.text("select count(*) from Item"), QStringLiteral("7"));
}

// The record set reads row 1 before the other handle sets Qty to 99. Because the save writes only
// Name, the other change survives and is not treated as a conflict: "Beta 2|99.0".
void TestRecordSet::updateWritesChangedColumnsOnly()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, Name, Qty from Item where PKey=1"));
    OtherWorkstation other(m_path);
    // Another workstation changes a column this record set does not change.
    other.exec("UPDATE Item SET Qty=99 WHERE PKey=1");
    records.setValue(QStringLiteral("Name"), QStringLiteral("Beta 2"));
    SaveChanges(records);
    QCOMPARE(other.text("select Name || '|' || Qty from Item where PKey=1"), QStringLiteral("Beta 2|99.0"));
}

void TestRecordSet::deleteAndNavigation()
{
    // Position 2 is PKey 2.
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item order by PKey"));
    records.setAbsolutePosition(2);
    records.deleteCurrent();
    QVERIFY_THROWS_EXCEPTION(DataError, records.value(0)); // on the deleted row
    records.moveNext();
    QCOMPARE(records.value(0).toInt(), 3); // the row after the deleted one
    // recordCount leaves the deleted row out: 5 - 1 = 4.
    QCOMPARE(records.recordCount(), 4);
    records.addNew();
    records.deleteCurrent(); // an added row that is deleted is never written
    SaveChanges(records);
    OtherWorkstation check(m_path);
    // Only the deletion of PKey 2 reaches the file; the added and then deleted row leaves no
    // trace.
    QCOMPARE(check.text("select group_concat(PKey) from Item"), QStringLiteral("1,3,4,5"));
}

void TestRecordSet::conflictFailsWholeBatch()
{
    // One batch holds an update to row 1, a delete of row 3, an update to row 4 and a new row.
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item order by PKey"));
    records.setValue(QStringLiteral("Qty"), 10); // row 1: written before the conflict
    records.setAbsolutePosition(3);
    records.deleteCurrent(); // row 3: deleted before the conflict
    // From the deleted row 3 the next row is PKey 4.
    records.moveNext();
    QCOMPARE(records.value(0).toInt(), 4);
    records.setValue(QStringLiteral("Qty"), 11); // row 4: changed meanwhile by the other workstation
    records.addNew();
    records.setValue(QStringLiteral("Name"), QStringLiteral("New row"));

    OtherWorkstation other(m_path);
    // Row 4 changes on disk after it was read, so its update conflicts.
    other.exec("UPDATE Item SET Qty=42 WHERE PKey=4");
    // The save throws and none of the batch is written. The count stays 5, row 1 keeps Qty 2.0,
    // row 4 keeps 42.0 and row 3 still exists.
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(records));
    QCOMPARE(other.text("select count(*) from Item"), QStringLiteral("5"));
    QCOMPARE(other.text("select Qty from Item where PKey=1"), QStringLiteral("2.0"));
    QCOMPARE(other.text("select Qty from Item where PKey=4"), QStringLiteral("42.0"));
    QCOMPARE(other.text("select count(*) from Item where PKey=3"), QStringLiteral("1"));
    QVERIFY(records.hasPendingChanges()); // kept for the caller to decide

    // A row deleted by the other workstation is a conflict as well.
    RecordSet again;
    // Row 5 is read first and then deleted on disk, so updating it finds no row to write to.
    OpenQuery(again, QStringLiteral("select * from Item where PKey=5"));
    other.exec("DELETE FROM Item WHERE PKey=5");
    again.setValue(QStringLiteral("Name"), QStringLiteral("late"));
    QVERIFY_THROWS_EXCEPTION(DataError, SaveChanges(again));
}

void TestRecordSet::assignmentConversions()
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select * from Item where PKey=1"));
    // A text holding a fraction assigned to the INTEGER Count reads back as the whole number 12.
    records.setValue(QStringLiteral("Count"), QStringLiteral("12.5"));
    QCOMPARE(records.value(QStringLiteral("Count")), QVariant(12));
    // An empty string assigned to a number column becomes NULL.
    records.setValue(QStringLiteral("Qty"), QString());
    QVERIFY(records.value(QStringLiteral("Qty")).isNull());
    // Text that cannot be read as a number or a date throws, leaving the earlier assignments in
    // place.
    QVERIFY_THROWS_EXCEPTION(DataError, records.setValue(QStringLiteral("Qty"), QStringLiteral("ten")));
    QVERIFY_THROWS_EXCEPTION(DataError, records.setValue(QStringLiteral("Added"), QStringLiteral("someday")));
    // A number assigned to the text Name is stored as the text "42".
    records.setValue(QStringLiteral("Name"), 42);
    QCOMPARE(records.value(QStringLiteral("Name")), QVariant(QStringLiteral("42")));
    const QDateTime when(QDate(2024, 3, 1), QTime(10, 0));
    // The unchanged Added cell reads as the QDateTime stored by init.
    QCOMPARE(records.value(QStringLiteral("Added")).toDateTime(), when);
    SaveChanges(records);
    OtherWorkstation check(m_path);
    // The file holds the converted values: Count 12, Qty NULL, Name 42.
    QCOMPARE(check.text("select Count || '|' || ifnull(Qty, 'null') || '|' || Name from Item where PKey=1"),
             QStringLiteral("12|null|42"));
}

void TestRecordSet::mixedStorageAndUnicode()
{
    // Rows 6 to 10 each store a value of a kind that differs from the column's declared type.
    OtherWorkstation setup(m_path);
    // SQLite columns may hold any value: text in an integer column, a real in
    // an integer column, a number in a text column, bytes in a text column.
    setup.exec("INSERT INTO Item (PKey, Name, Count, Small, Photo) VALUES"
               " (6, '\xC3\x89mile', 'many', 2.5, X'00FF'), (7, 'zo\xC3\xAB', 7, 1, NULL),"
               " (8, 'EMILE', 8, 1, NULL), (9, 12, 9, 1, NULL), (10, X'4142', 10, 1, NULL)");
    RecordSet records;
    OpenQuery(records, QStringLiteral("select PKey, Name, Count, Small, Photo from Item where PKey>5"));
    QVERIFY(records.isOpen());
    QVERIFY(records.find(QStringLiteral("PKey=6")));
    // Each value is read back in the kind it was stored as, not converted to the declared type. So
    // Count gives the text "many", Small the real 2.5, and Photo the two raw bytes.
    QCOMPARE(records.value(QStringLiteral("Name")), QVariant(QString::fromUtf8("\xC3\x89mile")));
    QCOMPARE(records.value(QStringLiteral("Count")), QVariant(QStringLiteral("many")));
    QCOMPARE(records.value(QStringLiteral("Small")), QVariant(2.5));
    QCOMPARE(records.value(QStringLiteral("Photo")), QVariant(QByteArray("\x00\xFF", 2)));
    QVERIFY(records.find(QStringLiteral("PKey=9")));
    // Through the TEXT column, the number 12 is stored and read back as the text "12".
    QCOMPARE(records.value(QStringLiteral("Name")), QVariant(QStringLiteral("12")));
    QVERIFY(records.find(QStringLiteral("PKey=10")));
    // A blob in the text column stays a blob, read back as the bytes "AB".
    QCOMPARE(records.value(QStringLiteral("Name")), QVariant(QByteArray("AB")));

    // Accented and capital letters sort without regard to case.
    records.sort(QStringLiteral("Name"));
    QCOMPARE(Column(records, QStringLiteral("PKey")),
             (QStringList{"9", "10", "8", "7", "6"})); // "12", "AB", "EMILE", "zoë", "émile"

    // A changed text is read back, also after a sort, and written.
    records.moveFirst();
    records.setValue(QStringLiteral("Name"), QString::fromUtf8("\xC3\x85se"));
    // The PKey sort moves the edited row; find must still see its pending value.
    records.sort(QStringLiteral("PKey desc"));
    QVERIFY(records.find(QStringLiteral("PKey=9")));
    QCOMPARE(records.value(QStringLiteral("Name")), QVariant(QString::fromUtf8("\xC3\x85se")));
    SaveChanges(records);
    QCOMPARE(setup.text("select Name from Item where PKey=9"), QString::fromUtf8("\xC3\x85se"));
}

// Reading a cell straight from its column gives what reading it through its
// QVariant gives, for every kind a cell can be stored as and after edits.
void TestRecordSet::typedReadingMatchesValues()
{
    // With the five init rows this gives 8 rows, the count checked at the end. 3000000000 does not
    // fit in 32 bits, so wholeNumber must carry it as a 64-bit value.
    OtherWorkstation setup(m_path);
    setup.exec("INSERT INTO Item (PKey, Name, Count, Small, Photo, Flag, Price, Notes) VALUES"
               " (6, '\xC3\x89mile', 'many', 2.5, X'00FF', 1, 3, 'long'), (7, 12, 7, 1, NULL, 0, 2.5, NULL),"
               " (8, X'4142', 3000000000, NULL, NULL, NULL, NULL, '')");
    RecordSet records;
    // Twice and Shout are computed columns, read with the same checks as stored ones.
    OpenQueryDirect(records, QStringLiteral("select *, Count * 2 AS Twice, Name || '!' AS Shout from Item"));
    records.moveFirst();
    // Edits to the first and last rows make the typed readers see pending values as well as stored
    // cells.
    records.setValue(QStringLiteral("Name"), 42);
    records.setValue(QStringLiteral("Count"), QStringLiteral("7"));
    records.moveLast();
    records.setValue(QStringLiteral("Notes"), QStringLiteral("edited"));
    const int key = records.fieldIndex(QStringLiteral("PKey"));
    int cells = 0;
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        QVERIFY(records.wholeNumber(key).has_value());
        for (int c = 0; c < records.fieldCount(); ++c) {
            const QVariant value = records.value(c);
            const QString where =
                QStringLiteral("row %1, %2").arg(records.absolutePosition()).arg(records.fieldName(c));
            // text(c) must give the same string as the QVariant path, with TextOrEmpty handling
            // cells that have no text.
            QVERIFY2(records.text(c) == TextOrEmpty(value).toString(), qPrintable(where));
            // wholeNumber must give a value only for cells whose QVariant holds an int or a long
            // long, and then the same number.
            if (const std::optional<qint64> number = records.wholeNumber(c)) {
                QVERIFY2(value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong,
                         qPrintable(where));
                QCOMPARE(*number, value.toLongLong());
            }
            ++cells;
        }
    }
    QCOMPARE(cells, 8 * records.fieldCount());
}

// The same text run before and after the table changed, by this program or by
// another workstation, reads the table as it is now.
void TestRecordSet::keptStatementFollowsSchemaChanges_data()
{
    // Each row names a schema change, whether it runs through this program or the other handle,
    // and the field names and first row expected afterwards.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byOtherWorkstation");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("firstRow");
    const QString added = QStringLiteral("ALTER TABLE Extra ADD COLUMN C INTEGER DEFAULT 7");
    QTest::newRow("column added") << added << false << QStringList{"A", "B", "C"}
                                  << QStringList{"1", "x", "7"};
    QTest::newRow("column added elsewhere")
        << added << true << QStringList{"A", "B", "C"} << QStringList{"1", "x", "7"};
    // The remade table swaps column order and holds a single row, so stale column positions would
    // show in both lists.
    QTest::newRow("table made again elsewhere")
        << QStringLiteral("DROP TABLE Extra; CREATE TABLE Extra (Z TEXT, A INTEGER PRIMARY KEY);"
                          " INSERT INTO Extra VALUES ('z', 3)")
        << true << QStringList{"Z", "A"} << QStringList{"z", "3"};
    QTest::newRow("column dropped elsewhere")
        << QStringLiteral("ALTER TABLE Extra DROP COLUMN B") << true << QStringList{"A"} << QStringList{"1"};
}

void TestRecordSet::keptStatementFollowsSchemaChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, byOtherWorkstation);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, firstRow);
    // The record set opens once on the table as created here, then opens again with the same text
    // after the change.
    OtherWorkstation other(m_path);
    other.exec(
        "CREATE TABLE Extra (A INTEGER PRIMARY KEY, B TEXT); INSERT INTO Extra VALUES (1, 'x'), (2, 'y')");
    const QString sql = QStringLiteral("select * from Extra order by A");
    RecordSet records;
    OpenQueryDirect(records, sql);
    QCOMPARE(records.fieldCount(), 2);
    if (byOtherWorkstation)
        other.exec(change.toUtf8().constData());
    else
        QVERIFY(ExecuteStatement(change));

    // The second open must describe the table as it is now, not as the earlier open saw it.
    OpenQueryDirect(records, sql);
    QStringList names;
    QStringList values;
    for (int c = 0; c < records.fieldCount(); ++c) {
        names << records.fieldName(c);
        values << records.value(c).toString();
    }
    QCOMPARE(names, fields);
    QCOMPARE(values, firstRow);
}

// The primary key a save writes by is the table's key now, not the one the
// connection saw before the table was made again.
void TestRecordSet::keptStatementFollowsMovedKey()
{
    // The table is first keyed by K, then remade with A as the key and two rows sharing K = 5.
    OtherWorkstation other(m_path);
    other.exec("CREATE TABLE Extra (K INTEGER PRIMARY KEY, A INTEGER, B TEXT);"
               " INSERT INTO Extra VALUES (5, 1, 'x')");
    const QString sql = QStringLiteral("select * from Extra order by A");
    RecordSet records;
    OpenQueryDirect(records, sql);
    other.exec("DROP TABLE Extra; CREATE TABLE Extra (K INTEGER, A INTEGER PRIMARY KEY, B TEXT);"
               " INSERT INTO Extra VALUES (5, 1, 'x'), (5, 2, 'x')");
    OpenQueryDirect(records, sql);
    QVERIFY(records.find(QStringLiteral("A=2")));
    records.setValue(QStringLiteral("B"), QStringLiteral("edited"));
    // A write keyed on K = 5 would change both rows. The expected "x,edited" shows that only the
    // row with A = 2 changed.
    SaveChanges(records);
    QCOMPARE(other.text("select group_concat(B, ',') from (select B from Extra order by A)"),
             QStringLiteral("x,edited"));
}

// Expected sizes are in KiB, traced from the row names. A 100 KiB file keeps 2000. A 40 MB file
// with 16 GB of memory gets the whole file, 40 * 1024 = 40960. A 900 MB file with 24 GB is capped
// at 256 MB = 262144. With 1 GB of memory it gets an eighth of that, 128 MB = 131072. A memory
// size of 0 keeps 2000.
void TestRecordSet::pageCacheSizing_data()
{
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<qint64>("ramBytes");
    QTest::addColumn<qint64>("kib");
    constexpr qint64 MB = 1024 * 1024;
    constexpr qint64 GB = 1024 * MB;
    QTest::newRow("small file keeps the default") << 100 * 1024LL << 16 * GB << 2000LL;
    QTest::newRow("whole file") << 40 * MB << 16 * GB << 40 * 1024LL;
    QTest::newRow("large file, at most 256 MB") << 900 * MB << 24 * GB << 256 * 1024LL;
    QTest::newRow("little memory, an eighth of it") << 900 * MB << GB << 128 * 1024LL;
    QTest::newRow("memory unknown") << 900 * MB << 0LL << 2000LL;
}

void TestRecordSet::pageCacheSizing()
{
    QFETCH(qint64, fileBytes);
    QFETCH(qint64, ramBytes);
    QFETCH(qint64, kib);
    QCOMPARE(PageCacheKib(fileBytes, ramBytes), kib);
}

// The 6 MiB blob makes the file big enough that the computed size is above the 2000 default. The
// scope closes the other handle before the size is measured.
void TestRecordSet::keptConnectionTakesSizedPageCache()
{
    {
        OtherWorkstation other(m_path);
        other.exec("CREATE TABLE Bulk (Data BLOB); INSERT INTO Bulk VALUES (zeroblob(6 * 1024 * 1024))");
    }
    // The expected size uses the same function and inputs the connection setup gets: the file's
    // current size and the machine's memory.
    const qint64 expected = PageCacheKib(QFileInfo(m_path).size(), PhysicalMemoryBytes());
    QVERIFY(expected > 2000);
    RecordSet records;
    OpenQueryDirect(records, QStringLiteral("select PKey from Item"));
    // The connection the read gave back is the one the next operation takes.
    std::unique_ptr<SqliteConnection> kept = Engine::connect(ConnectionString());
    RecordSet setting;
    // In SQLite a negative cache_size is a size in KiB, hence the comparison with -expected.
    setting.load(*kept, QStringLiteral("PRAGMA cache_size"));
    QCOMPARE(setting.value(0).toLongLong(), -expected);
    // The connection goes back to be kept for the next operation.
    Engine::release(std::move(kept));
}

// Builds a main that runs every slot with a QCoreApplication and no GUI. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"

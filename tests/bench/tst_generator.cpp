/*
 * Builds one small database from the template with a fixed seed, keeps a raw SQLite handle on it,
 * and checks it almost entirely with SQL counts that must come out as the expected figure, usually
 * zero. The data-driven tests keep each rule as a query or condition in their table, so adding a
 * rule is adding a row. initTestCase must run first, since every test reads m_db or m_path. The
 * tree test instead points the program's own connection at the file and closes it again. The seed
 * and refusal tests generate further files next to it.
 */
#include "Generator.h"
#include "RawSqlite.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordFunctions.h"
#include "data/RecordSet.h"

#include <QCryptographicHash>
#include <QTest>

#include <memory>

namespace {

// Seed 7 by default; theSeedDecidesTheContent passes seed + 1 to get a database that differs only
// in its seed.
GeneratorOptions TinyOptions(std::uint64_t seed = 7)
{
    GeneratorOptions options;
    // The lookup result is dereferenced directly, so "tiny" must be a size that FindGeneratorSize
    // knows.
    options.size = *FindGeneratorSize("tiny");
    options.seed = seed;
    // datesEndOnTheEndDate checks the movement dates against this day.
    options.endDate = "2024-06-30";
    return options;
}

QString Generate(const QString &name, const GeneratorOptions &options)
{
    const QString path = TestHome::path(name);
    GenerateDatabase(TestHome::templatePath().toStdString(), path.toStdString(), options);
    return path;
}

// Every value of every row of the tables, hashed in key order.
QByteArray ContentDigest(RawDatabase &db)
{
    // Each value is read as text, with "<null>" for SQL NULL and a "|" after every value, so
    // neighbouring values cannot merge: "ab","c" and "a","bc" hash differently. Ordering by key
    // makes the digest independent of storage order.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *sql :
         {"select * from Material order by PKey", "select * from MaterialAction order by PKey",
          "select * from Company order by PKey", "select * from Person order by PKey",
          "select * from Location order by GroupID", "select * from MaterialGroup order by GroupID"}) {
        RawStatement statement(db, sql);
        while (statement.step()) {
            for (int c = 0; c < sqlite3_column_count(statement.handle()); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), c));
                hash.addData(text ? QByteArrayView(text) : QByteArrayView("<null>"));
                hash.addData("|");
            }
        }
    }
    return hash.result();
}

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test, which all read the database built here.
    void initTestCase()
    {
        m_options = TinyOptions();
        m_path = Generate(QStringLiteral("tiny.db"), m_options);
        m_db = std::make_unique<RawDatabase>(m_path.toStdString());
    }
    // Releases the handle that initTestCase opened.
    void cleanupTestCase() { m_db.reset(); }

    void countsMatchTheSize();
    void everyLinkPointsAtAnExistingRow_data();
    void everyLinkPointsAtAnExistingRow();
    void movementsFollowTheRulesOfTheirKind_data();
    void movementsFollowTheRulesOfTheirKind();
    void everyKindOfMovementOccurs();
    void onHandComesFromKnownLocationsAndNeverDropsBelowZero();
    void treesAreThreeLevelsDeepInTheProgramsTreeOrder_data();
    void treesAreThreeLevelsDeepInTheProgramsTreeOrder();
    void namesCarryAccentsAndApostrophes_data();
    void namesCarryAccentsAndApostrophes();
    void datesEndOnTheEndDate();
    void theSeedDecidesTheContent();
    void aSizeTooSmallForThreeLevelsIsRefused();

private:
    // Shorthand used where the query is a fixed literal.
    qint64 scalar(const char *sql) { return m_db->scalar(sql); }

    GeneratorOptions m_options;
    QString m_path;
    std::unique_ptr<RawDatabase> m_db;
};

void TestGenerator::countsMatchTheSize()
{
    const GeneratorSize &size = m_options.size;
    QCOMPARE(scalar("select count(*) from Material"), size.items);
    QCOMPARE(scalar("select count(*) from MaterialAction"), size.movements);
    QCOMPARE(scalar("select count(*) from Location"), size.locations);
    QCOMPARE(scalar("select count(*) from MaterialGroup"), size.categories);
    QCOMPARE(scalar("select count(*) from MaterialType"), size.types);
    QCOMPARE(scalar("select count(*) from Manufacturer"), size.manufacturers);
    QCOMPARE(scalar("select count(*) from Company"), size.companies);
    // The template's fixed rows stay, and no user is added: the first start does that.
    QCOMPARE(scalar("select count(*) from RentGroup"), 2);
    QCOMPARE(scalar("select count(*) from users"), 0);
}

// Each row is a query counting rows whose link is non-zero yet names no row of the target table,
// so 0 means either no link or a valid one.
void TestGenerator::everyLinkPointsAtAnExistingRow_data()
{
    QTest::addColumn<QString>("orphans");
    const auto link = [](const char *name, const QString &table, const QString &column, const QString &target,
                         const QString &key) {
        // "%2" appears twice and is filled both times. For example, "movement item" becomes
        // "select count(*) from MaterialAction where MaterialKey <> 0 and MaterialKey not in
        // (select PKey from Material)".
        QTest::newRow(name) << QStringLiteral(
                                   "select count(*) from %1 where %2 <> 0 and %2 not in (select %4 from %3)")
                                   .arg(table, column, target, key);
    };
    link("movement item", "MaterialAction", "MaterialKey", "Material", "PKey");
    link("movement company", "MaterialAction", "Company", "Company", "PKey");
    link("movement source", "MaterialAction", "FromLocation", "Location", "GroupID");
    link("movement destination", "MaterialAction", "ToLocation", "Location", "GroupID");
    link("item category", "Material", "Categories", "MaterialGroup", "GroupID");
    link("item type", "Material", "CType", "MaterialType", "GroupID");
    link("item maker", "Material", "Manufacturer", "Manufacturer", "GroupID");
    link("item vendor", "Material", "Vendor", "Company", "PKey");
    link("company category", "Company", "Categories", "CompanyGroup", "GroupID");
    link("company type", "Company", "CType", "CompanyType", "GroupID");
    link("company contact", "Company", "ContactKey", "Person", "PKey");
    link("person company", "Person", "CompanyKey", "Company", "PKey");
    // A tree's Parent must be a GroupID of the same table, or 0.
    for (const char *tree : {"Location", "MaterialGroup", "MaterialType", "CompanyGroup"})
        link(tree, QString::fromLatin1(tree), QStringLiteral("Parent"), QString::fromLatin1(tree),
             QStringLiteral("GroupID"));
    // The rows above skip 0, so this row separately requires every movement to name an item.
    QTest::newRow("movement without item")
        << QStringLiteral("select count(*) from MaterialAction where MaterialKey = 0 or MaterialKey is null");
}

void TestGenerator::everyLinkPointsAtAnExistingRow()
{
    QFETCH(QString, orphans);
    QCOMPARE(m_db->scalar(orphans.toStdString()), 0);
}

// Each row is a condition that matches the movements breaking the rule its name states. TypeAct 0
// receives, 1 ships, 2 transfers, and 10 and 11 are returned rents.
void TestGenerator::movementsFollowTheRulesOfTheirKind_data()
{
    QTest::addColumn<QString>("violations");
    QTest::newRow("receiving into a location only")
        << QStringLiteral("TypeAct = 0 and (ToLocation = 0 or FromLocation <> 0 or Quantity <= 0)");
    QTest::newRow("shipping stored negated from a location only")
        << QStringLiteral("TypeAct = 1 and (FromLocation = 0 or ToLocation <> 0 or Quantity >= 0)");
    QTest::newRow("transfer between two locations")
        << QStringLiteral("TypeAct = 2 and (FromLocation = 0 or ToLocation = 0 or FromLocation = ToLocation "
                          "or Quantity <= 0 or Company <> 0 or Rent <> 0)");
    // A returned rent keeps quantity 0, holds its amount in EstQuantity, and has Rent 1 and price
    // 0.
    QTest::newRow("returned rent keeps its quantity aside") << QStringLiteral(
        "TypeAct in (10, 11) and (Quantity <> 0 or EstQuantity <= 0 or Rent <> 1 or Price <> 0)");
    QTest::newRow("returned receiving rent keeps its destination")
        << QStringLiteral("TypeAct = 10 and (ToLocation = 0 or FromLocation <> 0)");
    QTest::newRow("returned loan keeps its source")
        << QStringLiteral("TypeAct = 11 and (FromLocation = 0 or ToLocation <> 0)");
    QTest::newRow("no other kinds") << QStringLiteral("TypeAct not in (0, 1, 2, 10, 11)");
    QTest::newRow("rents come back after they left")
        << QStringLiteral("Rent = 1 and (DateBack is null or DateBack <= DateAct)");
}

// The row is appended after "where", so it must be a whole boolean expression.
void TestGenerator::movementsFollowTheRulesOfTheirKind()
{
    QFETCH(QString, violations);
    QCOMPARE(m_db->scalar("select count(*) from MaterialAction where " + violations.toStdString()), 0);
}

void TestGenerator::everyKindOfMovementOccurs()
{
    for (int kind : {0, 1, 2, 10, 11})
        QVERIFY2(m_db->scalar("select count(*) from MaterialAction where TypeAct = " + std::to_string(kind)) >
                     0,
                 qPrintable(QStringLiteral("kind %1").arg(kind)));
    // Besides every kind occurring, at least one receiving or shipping must be marked as a rent.
    QVERIFY(scalar("select count(*) from MaterialAction where Rent = 1 and TypeAct in (0, 1)") > 0);
}

// Ins are added through ToLocation, and outs through FromLocation, negated only for transfers,
// since shipping is already stored negative. For example, receiving 10 into A, shipping -3 from A
// and transferring 4 from A to B leaves A at 10 - 3 - 4 = 3 and B at 4.
void TestGenerator::onHandComesFromKnownLocationsAndNeverDropsBelowZero()
{
    // On hand per item and location by the movement arithmetic, from the
    // movements alone (no join that could hide a missing location).
    const char *perLocation =
        "select MaterialKey, Location, sum(Qty) as OnHand from ("
        " select MaterialKey, ToLocation as Location, Quantity as Qty from MaterialAction"
        "  where ToLocation <> 0"
        " union all select MaterialKey, FromLocation,"
        "  case when TypeAct = 2 then -Quantity else Quantity end from MaterialAction"
        "  where FromLocation <> 0) group by MaterialKey, Location";
    const std::string fromMovements(perLocation);
    // A non-empty result keeps the checks below from passing vacuously.
    QVERIFY(m_db->scalar("select count(*) from (" + fromMovements + ")") > 0);
    QCOMPARE(m_db->scalar("select count(*) from (" + fromMovements +
                          ") where Location not in (select GroupID from Location)"),
             0);
    QCOMPARE(m_db->scalar("select count(*) from (" + fromMovements + ") where OnHand < 0"), 0);
    // Every unit of an item's total is in some location.
    QCOMPARE(m_db->scalar(
                 "select count(*) from MaterialOnHand as t left join (select MaterialKey, sum(OnHand) as s "
                 "from (" +
                 fromMovements +
                 ") group by MaterialKey) as p on p.MaterialKey = t.MaterialKey "
                 "where abs(coalesce(t.SumQuantity, 0) - coalesce(p.s, 0)) > 1e-9"),
             0);
    // The stored figure of each item agrees with the movements.
    QCOMPARE(scalar("select count(*) from Material as m join MaterialOnHand as t on t.MaterialKey = m.PKey "
                    "where abs(m.OnHand - coalesce(t.SumQuantity, 0)) > 1e-9"),
             0);
}

void TestGenerator::treesAreThreeLevelsDeepInTheProgramsTreeOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("locations") << QStringLiteral("Location");
    QTest::newRow("categories") << QStringLiteral("MaterialGroup");
    QTest::newRow("types") << QStringLiteral("MaterialType");
}

// Orders the rows with the program's own HierarchyOrder, which reads through the program's
// connection, so that connection is set to the generated file here and closed at the end.
void TestGenerator::treesAreThreeLevelsDeepInTheProgramsTreeOrder()
{
    QFETCH(QString, table);
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), m_path, QString(), QString(), QString()));
    CurrentUser.LoggedIn = true;
    RecordSet groups;
    OpenQuery(groups, QStringLiteral("select * from ") + table);
    QVERIFY(groups.isOpen());
    // Throws when a parent is missing or comes after its child.
    HierarchyOrder(groups, QStringLiteral("GroupID"), QStringLiteral("GroupName"), QStringLiteral("Parent"),
                   QStringLiteral("Ierarch"));
    QSet<int> depths;
    for (groups.moveFirst(); !groups.eof(); groups.moveNext())
        depths.insert(static_cast<int>(groups.value(QStringLiteral("Ierarch")).toString().size() + 1) / 7);
    // All three depths must occur and none deeper.
    QCOMPARE(depths, (QSet<int>{1, 2, 3}));
    CloseDatabaseConnections();
}

void TestGenerator::namesCarryAccentsAndApostrophes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Only items and companies need distinct names; people may share one.
    QTest::addColumn<bool>("unique");
    QTest::newRow("items") << QStringLiteral("Material") << QStringLiteral("MaterialName") << true;
    QTest::newRow("companies") << QStringLiteral("Company") << QStringLiteral("CompanyName") << true;
    QTest::newRow("people") << QStringLiteral("Person") << QStringLiteral("Fullname") << false;
}

void TestGenerator::namesCarryAccentsAndApostrophes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, unique);
    const auto count = [&](const QString &condition) {
        return m_db->scalar(
            QStringLiteral("select count(*) from %1 where %2").arg(table, condition).toStdString());
    };
    // The doubled quote is an apostrophe inside the SQL literal, so this counts the names that
    // contain one.
    QVERIFY(count(column + QStringLiteral(" like '%''%'")) > 0);
    // More UTF-8 bytes than characters: letters outside ASCII.
    QVERIFY(count(QStringLiteral("length(cast(%1 as blob)) > length(%1)").arg(column)) > 0);
    if (unique) {
        // Zero only when no value repeats: 5 rows with 4 distinct values give 1.
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) - count(distinct %2) from %1")
                                  .arg(table, column)
                                  .toStdString()),
                 0);
    }
}

void TestGenerator::datesEndOnTheEndDate()
{
    // min and max work on text here because the glob below requires one fixed-width format, in
    // which text order is time order.
    RawStatement range(*m_db, "select min(DateAct), max(DateAct) from MaterialAction");
    QVERIFY(range.step());
    const QString first =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(range.handle(), 0)));
    const QString last =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(range.handle(), 1)));
    // Five years up to the end date, spread to its last days.
    const QDate firstDay = QDate::fromString(first.left(10), Qt::ISODate);
    const QDate lastDay = QDate::fromString(last.left(10), Qt::ISODate);
    // Five years before the end date is 2019-06-30, and the first movement must fall within the
    // ten days after it.
    QVERIFY2(firstDay >= QDate(2019, 6, 30) && firstDay < QDate(2019, 7, 10), qPrintable(first));
    QVERIFY2(lastDay <= QDate(2024, 6, 30) && lastDay > QDate(2024, 6, 20), qPrintable(last));
    // Any DateAct that is not exactly "YYYY-MM-DD HH:MM:SS" is counted.
    QCOMPARE(scalar("select count(*) from MaterialAction where DateAct not glob "
                    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
             0);
}

// The same options written to a second file must give the same digest, and the next seed a
// different one.
void TestGenerator::theSeedDecidesTheContent()
{
    RawDatabase same(Generate(QStringLiteral("same.db"), m_options).toStdString());
    RawDatabase other(Generate(QStringLiteral("other.db"), TinyOptions(m_options.seed + 1)).toStdString());
    const QByteArray digest = ContentDigest(*m_db);
    QCOMPARE(ContentDigest(same), digest);
    QVERIFY(ContentDigest(other) != digest);
}

// Two locations cannot form a three-level tree, so generation must throw std::runtime_error.
void TestGenerator::aSizeTooSmallForThreeLevelsIsRefused()
{
    GeneratorOptions options = m_options;
    options.size.locations = 2;
    const QString path = TestHome::path(QStringLiteral("small.db"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, GenerateDatabase(TestHome::templatePath().toStdString(),
                                                                  path.toStdString(), options));
    // A refused generation must leave no file behind.
    QVERIFY(!QFile::exists(path));
}

// The tests need no widgets, so no GUI application is started.
QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"

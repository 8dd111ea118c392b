/*
 * Checks the stock and catalogue queries against a fresh database that init opens before each
 * test, with locations A, B and C already added and their keys kept by name. MovementScript enters
 * movements through StockMovement, opening each one and submitting an entry, so onHand goes
 * through the same save path and then reads the results back with OnLocationQuantity and
 * TotalOnHand. The find-or-create tests share one data-driven body that receives each lookup
 * function as an integer column and casts it back. The path and parent-list tests build location
 * trees with AddLocation and compare the joined names or the keys returned.
 */
#include "InventoryFixture.h"
#include "data/DataError.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/FindOrCreate.h"
#include "inventory/StockMovement.h"
#include "inventory/StockQueries.h"

#include "ScriptedPrompts.h"

#include <QTest>

#include <functional>

using namespace InventoryFixture;

namespace {

// Enters movements as the dialog does, from a script of steps separated by
// ";": "R A 10" receive 10 into A, "S A 3" ship 3 from A, "T A B 4"
// transfer 4 from A to B, "RR A 4" rent 4 in to A and return it, "SR A 2"
// lend 2 out of A and return it.
class MovementScript
{
public:
    // item is the key every movement of the script is for; location turns a script name into a
    // location key, and the lookup onHand passes gives 0 for a name not in m_locations.
    MovementScript(qint32 item, std::function<qint32(const QString &)> location)
        : m_item(item), m_location(std::move(location))
    {
    }

    void run(const QString &script)
    {
        // Empty parts are dropped, so the empty script of the "nothing" row runs no step and a
        // trailing ";" adds none.
        const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &step : steps)
            runStep(step.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }

private:
    // The verb picks the movement kind and which words are locations, and the last word is the
    // quantity, passed on as text. RR and SR first enter a rented movement and then return it
    // through the key of the row just saved.
    void runStep(const QStringList &words)
    {
        const QString &verb = words[0];
        if (verb == QLatin1String("R"))
            enter(MovementKind::Receiving, 0, m_location(words[1]), words[2], false);
        else if (verb == QLatin1String("S"))
            enter(MovementKind::Shipping, m_location(words[1]), 0, words[2], false);
        else if (verb == QLatin1String("T"))
            enter(MovementKind::Transfer, m_location(words[1]), m_location(words[2]), words[3], false);
        else if (verb == QLatin1String("RR"))
            returnRent(MovementKind::Receiving,
                       enter(MovementKind::Receiving, 0, m_location(words[1]), words[2], true));
        else if (verb == QLatin1String("SR"))
            returnRent(MovementKind::Shipping,
                       enter(MovementKind::Shipping, m_location(words[1]), 0, words[2], true));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + verb));
    }

    // A receiving movement has no source and a shipping one no destination, so the entry sets
    // those to 0, and open() is given the destination when receiving and the source otherwise.
    // Example: "S A 3" opens with A, source A, destination 0, quantity "3".
    qint32 enter(MovementKind kind, qint32 from, qint32 to, const QString &quantity, bool rent)
    {
        StockMovement movement;
        movement.open({kind, 0, m_item, kind == MovementKind::Receiving ? to : from, to, 0});
        MovementEntry entry;
        entry.date = QDate(2024, 3, 5);
        entry.item = {m_item, QString()};
        entry.source = {kind == MovementKind::Receiving ? 0 : from, QString()};
        entry.destination = {kind == MovementKind::Shipping ? 0 : to, QString()};
        entry.quantity = quantity;
        entry.price = QStringLiteral("0");
        entry.rent = rent;
        // Every question the submit asks is answered no. A refused step only logs a warning, so
        // the row then fails on the quantities it compares rather than stopping here.
        const MovementResult result = movement.submit(entry, [](const QString &) { return false; });
        if (result.outcome != MovementResult::Outcome::Saved)
            qWarning("step refused: %s", qPrintable(result.message));
        // Gives the newest MaterialAction key, which returnRent uses to reopen the movement just
        // saved.
        return LastKey(QStringLiteral("MaterialAction"));
    }

    // Reopens a saved rent movement by its key, expects a return to be offered, answers yes to its
    // question and requires the outcome Returned.
    static void returnRent(MovementKind kind, qint32 key)
    {
        StockMovement movement;
        movement.open({kind, key, 0, 0, 0, 0});
        QVERIFY(movement.returnOffered());
        QCOMPARE(movement.returnRent([](const QString &) { return true; }), ReturnOutcome::Returned);
    }

    qint32 m_item;
    std::function<qint32(const QString &)> m_location;
};

} // namespace

class TestStockQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void onHand_data();
    void onHand();
    void onLocationQuantityOfOtherItemsAndKeyZero();

    void findOrCreate_data();
    void findOrCreate();
    void findOrCreateKeepsNameAsTyped_data();
    void findOrCreateKeepsNameAsTyped();
    void newRowsCarryTheirFields();

    void locationPath();
    void locationPathStopsOnLoop();
    void locationPathKeepsEveryLevelOfADeepTree();

    void parentListLeavesOutEntryAndDescendants();

private:
    // Made in init and deleted in cleanup, so each test gets its own.
    ScriptedPrompts *m_prompts = nullptr;
    // Script names A, B and C mapped to the keys init gave them in the current database.
    QHash<QString, qint32> m_locations;
};

void TestStockQueries::init()
{
    // The database comes first so the locations added next belong to it.
    OpenFreshDatabase();
    m_prompts = new ScriptedPrompts;
    m_locations.clear();
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        m_locations.insert(name, AddLocation(name));
}

void TestStockQueries::cleanup()
{
    delete m_prompts;
    m_prompts = nullptr;
    // Clears any login function a test installed, so it does not carry into the next test.
    DataHooks::setLoginFunction(nullptr);
}

// --- On-hand arithmetic -------------------------------------------------------------

void TestStockQueries::onHand_data()
{
    // Each row is a MovementScript followed by the expected quantity of the item at A, B and C and
    // its total.
    QTest::addColumn<QString>("movements");
    QTest::addColumn<double>("atA");
    QTest::addColumn<double>("atB");
    QTest::addColumn<double>("atC");
    QTest::addColumn<double>("total");

    QTest::newRow("nothing") << "" << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("receiving adds at its destination") << "R A 10;R A 2.5" << 12.5 << 0.0 << 0.0 << 12.5;
    QTest::newRow("shipping subtracts at its source") << "R A 10;S A 3" << 7.0 << 0.0 << 0.0 << 7.0;
    QTest::newRow("shipping everything leaves 0") << "R A 2;S A 2" << 0.0 << 0.0 << 0.0 << 0.0;
    // 10 received at A, 4 moved to B and 3 shipped from B leave A 10 - 4 = 6, B 4 - 3 = 1 and a
    // total of 7.
    QTest::newRow("transfer moves between locations") << "R A 10;T A B 4;S B 3" << 6.0 << 1.0 << 0.0 << 7.0;
    QTest::newRow("transfer chain") << "R A 5;T A B 5;T B C 2" << 0.0 << 3.0 << 2.0 << 5.0;
    // The move out of A and back into A cancel, leaving the 5 received.
    QTest::newRow("same-location transfer changes nothing") << "R A 5;T A A 3" << 5.0 << 0.0 << 0.0 << 5.0;
    // Once the 4 rented in are returned, A holds its 10 again.
    QTest::newRow("returned rent in leaves the stock") << "R A 10;RR A 4" << 10.0 << 0.0 << 0.0 << 10.0;
    QTest::newRow("returned loan is back in stock") << "R A 10;SR A 4" << 10.0 << 0.0 << 0.0 << 10.0;
    // Shipping a negative quantity adds it back at the source: 1 - (-2) = 3.
    QTest::newRow("negative shipping adds at its source") << "R A 1;S A -2" << 3.0 << 0.0 << 0.0 << 3.0;
    // Even at B, with nothing on hand, the negative shipment is expected to be saved and leave 2.
    QTest::newRow("negative quantity is shipped from an empty location")
        << "S B -2" << 0.0 << 2.0 << 0.0 << 2.0;
}

void TestStockQueries::onHand()
{
    QFETCH(QString, movements);
    QFETCH(double, atA);
    QFETCH(double, atB);
    QFETCH(double, atC);
    QFETCH(double, total);

    const qint32 item = AddItem(QStringLiteral("Drill"));
    // A second item in the same database means the quantities must be counted for the one item
    // only.
    AddItem(QStringLiteral("Other"));
    MovementScript(item, [this](const QString &name) { return m_locations.value(name); }).run(movements);

    QCOMPARE(OnLocationQuantity(item, m_locations[QStringLiteral("A")]), atA);
    QCOMPARE(OnLocationQuantity(item, m_locations[QStringLiteral("B")]), atB);
    QCOMPARE(OnLocationQuantity(item, m_locations[QStringLiteral("C")]), atC);
    QCOMPARE(TotalOnHand(item), total);
}

// Two items move at the same location and are read per item; an item with no rows and the item key
// 0 both give 0.
void TestStockQueries::onLocationQuantityOfOtherItemsAndKeyZero()
{
    const qint32 a = m_locations[QStringLiteral("A")];
    const qint32 drill = AddItem(QStringLiteral("Drill"));
    const qint32 saw = AddItem(QStringLiteral("Saw"));
    AddMovement(drill, 0, 10, 0, a);
    AddMovement(saw, 0, 4, 0, a);
    AddMovement(saw, 1, -1, a, 0);

    // The saw's rows do not touch the drill's 10, and the saw's two rows leave it 3 at A.
    QCOMPARE(OnLocationQuantity(drill, a), 10.0);
    QCOMPARE(OnLocationQuantity(saw, a), 3.0);
    // An item key with no rows gives 0.
    QCOMPARE(OnLocationQuantity(9999, a), 0.0);

    // Item key 0 asks nothing, even with no database at all.
    SetConnectionString(QString());
    CurrentUser.LoggedIn = false;
    QCOMPARE(OnLocationQuantity(0, a), 0.0);
}

// --- Find-or-create ---------------------------------------------------------------------

using FindOrCreateFunction = qint32 (*)(const QString &, bool);

namespace {
// Fits FindOrCreateCompany to the two-argument FindOrCreateFunction type, its NewCompanyFields
// left at their defaults.
qint32 CompanyWithDefaults(const QString &name, bool create)
{
    return FindOrCreateCompany(name, create);
}
} // namespace

void TestStockQueries::findOrCreate_data()
{
    // The lookup function travels as an integer so the column has a type QTest already stores;
    // findOrCreate casts it back.
    QTest::addColumn<quintptr>("function");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("name");

    const auto row = [](const char *tag, FindOrCreateFunction function, const char *table, const char *column,
                        const QString &name) {
        QTest::newRow(tag) << reinterpret_cast<quintptr>(function) << QString::fromLatin1(table)
                           << QString::fromLatin1(column) << name;
    };
    row("item", FindOrCreateItem, "Material", "MaterialName", QStringLiteral("Bolt"));
    // Apostrophes and a double quote in the name must survive both the search and the insert.
    row("item with apostrophe", FindOrCreateItem, "Material", "MaterialName",
        QStringLiteral("O'Brien's 3/8\""));
    row("location with apostrophe", FindOrCreateLocation, "Location", "GroupName",
        QStringLiteral("Joe's shelf"));
    row("location with percent", FindOrCreateLocation, "Location", "GroupName", QStringLiteral("100% dry"));
    row("manufacturer", FindOrCreateManufacturer, "Manufacturer", "GroupName", QStringLiteral("D'Arcy"));
    row("category", FindOrCreateItemGroup, "MaterialGroup", "GroupName", QStringLiteral("Tools"));
    row("type", FindOrCreateItemType, "MaterialType", "GroupName", QStringLiteral("Power'tool"));
    row("company with apostrophe", CompanyWithDefaults, "Company", "CompanyName",
        QStringLiteral("Smith's & Co"));
    // 499 letters and a closing apostrophe: 500 characters, with the quote at the very end.
    row("500 characters", FindOrCreateItem, "Material", "MaterialName", QString(499, QLatin1Char('x')) + "'");
}

void TestStockQueries::findOrCreate()
{
    QFETCH(quintptr, function);
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, name);
    const auto findOrCreate = reinterpret_cast<FindOrCreateFunction>(function);
    // Count takes a table name or a table with a where clause; this one counts the rows carrying
    // exactly this name, which goes through QuoteSql before it is put between the quotes.
    const QString ofName = table + QStringLiteral(" where ") + nameColumn + QStringLiteral("='") +
                           QuoteSql(name) + QLatin1Char('\'');
    // Rows already in the table, so the test checks only how many it adds.
    const int before = Count(table);

    // Neither a missing name without create nor a blank name with create makes a row: both give 0
    // and the table count stays where it was.
    QCOMPARE(findOrCreate(name, false), 0);
    QCOMPARE(findOrCreate(QStringLiteral("   "), true), 0);
    QCOMPARE(Count(table), before);

    // Creating gives a positive key and exactly one row of that name; asking again, with or
    // without create, returns the same key and adds no second row.
    const qint32 created = findOrCreate(name, true);
    QVERIFY(created > 0);
    QCOMPARE(Count(ofName), 1);
    QCOMPARE(findOrCreate(name, true), created);
    QCOMPARE(findOrCreate(name, false), created);
    QCOMPARE(Count(table), before + 1);
}

void TestStockQueries::findOrCreateKeepsNameAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks on both ends") << QStringLiteral("  Box A  ");
    QTest::newRow("trailing blank") << QStringLiteral("Box A ");
}

// Blanks around a name are kept: the padded name becomes a location of its own, distinct from "Box
// A", is stored exactly as typed and is found again by the same padded text.
void TestStockQueries::findOrCreateKeepsNameAsTyped()
{
    QFETCH(QString, name);
    const qint32 plain = FindOrCreateLocation(QStringLiteral("Box A"), true);
    const qint32 typed = FindOrCreateLocation(name, true);
    QVERIFY(typed != plain);
    QCOMPARE(Scalar(QStringLiteral("select GroupName from Location where GroupID=%1").arg(typed)).toString(),
             name);
    QCOMPARE(FindOrCreateLocation(name, false), typed);
}

// Checks the columns a new row gets besides its name: a location's Fullname equals its name and
// its Parent is 0, a manufacturer's Fullname equals its name, and a company takes the fields
// passed in while one not set, such as Email, stays empty.
void TestStockQueries::newRowsCarryTheirFields()
{
    const qint32 location = FindOrCreateLocation(QStringLiteral("Store"), true);
    RecordSet row;
    OpenQuery(row, QStringLiteral("select * from Location where GroupID=%1").arg(location));
    QCOMPARE(row.value(QStringLiteral("GroupName")).toString(), QStringLiteral("Store"));
    QCOMPARE(row.value(QStringLiteral("Fullname")).toString(), QStringLiteral("Store"));
    QCOMPARE(ToLong(row.value(QStringLiteral("Parent"))), 0);

    const qint32 maker = FindOrCreateManufacturer(QStringLiteral("Acme"), true);
    QCOMPARE(
        Scalar(QStringLiteral("select Fullname from Manufacturer where GroupID=%1").arg(maker)).toString(),
        QStringLiteral("Acme"));

    NewCompanyFields fields;
    fields.categories = 2;
    fields.billingCity = QStringLiteral("Ghent");
    fields.contact = QStringLiteral("Ann");
    const qint32 company = FindOrCreateCompany(QStringLiteral("Buyer"), true, fields);
    OpenQuery(row, QStringLiteral("select * from Company where PKey=%1").arg(company));
    QCOMPARE(row.value(QStringLiteral("FullName")).toString(), QStringLiteral("Buyer"));
    QCOMPARE(ToLong(row.value(QStringLiteral("Categories"))), 2);
    QCOMPARE(row.value(QStringLiteral("BillingCity")).toString(), QStringLiteral("Ghent"));
    QCOMPARE(row.value(QStringLiteral("Contact")).toString(), QStringLiteral("Ann"));
    QCOMPARE(row.value(QStringLiteral("Email")).toString(), QString());
}

// --- Location paths and parent lists ----------------------------------------------------

void TestStockQueries::locationPath()
{
    // Store > Shelf 2 > Box A: a path lists the names from the top down, joined by ":"; keys 0,
    // negative or unknown give an empty path.
    const qint32 store = AddLocation(QStringLiteral("Store"));
    const qint32 shelf = AddLocation(QStringLiteral("Shelf 2"), store);
    const qint32 box = AddLocation(QStringLiteral("Box A"), shelf);

    QCOMPARE(LocationPath(store), QStringLiteral("Store"));
    QCOMPARE(LocationPath(box), QStringLiteral("Store:Shelf 2:Box A"));
    QCOMPARE(LocationPath(0), QString());
    QCOMPARE(LocationPath(-3), QString());
    QCOMPARE(LocationPath(9999), QString());
}

void TestStockQueries::locationPathStopsOnLoop()
{
    const qint32 first = AddLocation(QStringLiteral("X"));
    const qint32 second = AddLocation(QStringLiteral("Y"), first);
    // X's parent becomes Y while Y's parent is X, a loop of two locations.
    Execute(QStringLiteral("update Location set Parent=%1 where GroupID=%2").arg(second).arg(first));
    // Each name once, the walk ending where a key comes again.
    QCOMPARE(LocationPath(second), QStringLiteral("X:Y"));
    QCOMPARE(LocationPath(first), QStringLiteral("Y:X"));
}

void TestStockQueries::locationPathKeepsEveryLevelOfADeepTree()
{
    QStringList expected;
    qint32 parent = 0;
    // Each new level is the child of the one before, giving a chain L1 to L105 whose deepest key
    // ends in parent.
    for (int level = 1; level <= 105; ++level) {
        expected << QStringLiteral("L%1").arg(level);
        parent = AddLocation(expected.last(), parent);
    }
    // The path of the deepest location must name all 105 levels, top first.
    QCOMPARE(LocationPath(parent), expected.join(QLatin1Char(':')));
}

// CatalogueTree given an entry key leaves out that entry and everything under it.
void TestStockQueries::parentListLeavesOutEntryAndDescendants()
{
    // Store > Shelf > Box, Store > Bin; Yard apart.
    const qint32 store = AddLocation(QStringLiteral("Store"));
    const qint32 shelf = AddLocation(QStringLiteral("Shelf"), store);
    AddLocation(QStringLiteral("Box"), shelf);
    const qint32 bin = AddLocation(QStringLiteral("Bin"), store);
    const qint32 yard = AddLocation(QStringLiteral("Yard"));

    const auto keys = [](const QList<ListEntry> &entries) {
        QList<qint32> list;
        for (const ListEntry &entry : entries)
            list << entry.key;
        return list;
    };
    const QList<qint32> all = keys(CatalogueTree(QStringLiteral("Location")));
    QCOMPARE(all.size(), 8); // A, B, C and the five above

    // Leaving out Shelf and the Box below it: 8 - 2 = 6 remain, Store, Bin and Yard among them.
    const QList<qint32> forShelf = keys(CatalogueTree(QStringLiteral("Location"), shelf));
    QCOMPARE(forShelf.size(), 6);
    QVERIFY(!forShelf.contains(shelf));
    QVERIFY(forShelf.contains(store) && forShelf.contains(bin) && forShelf.contains(yard));

    // Store takes its whole branch with it, Shelf, Box and Bin, so 8 - 4 remain.
    const QList<qint32> forStore = keys(CatalogueTree(QStringLiteral("Location"), store));
    QCOMPARE(forStore.size(), 4); // A, B, C, Yard

    // A loop already stored ends the walk.
    const QList<qint32> loop = EntryAndDescendants({{1, 2}, {2, 1}, {3, 2}}, 1);
    QCOMPARE(loop.size(), 3);
}

QTEST_MAIN(TestStockQueries)
#include "tst_stockqueries.moc"

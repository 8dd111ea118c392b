// The rules behind the list commands, run on a fresh database: guarded
// deletes of records and groups, adding and renaming groups, re-filing a
// dropped record, the grid and database searches, and the search result dialog.

#include "../inventory/InventoryFixture.h"
#include "ScriptedPrompts.h"
#include "TestWidgets.h"
#include "data/RecordFunctions.h"
#include "lists/FindResult.h"
#include "lists/ListCommands.h"
#include "lists/ListQueries.h"

#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <functional>

using namespace InventoryFixture;

// Registers the enums with Qt's metatype system, so they can serve as QTest data columns and be
// read back with QFETCH.
Q_DECLARE_METATYPE(DeleteStatus)
Q_DECLARE_METATYPE(DropAction)

namespace {

using Setup = std::function<qint32()>; // seeds the rows and returns the key to act on

// Builds the base item query from the Material column table. The false flag matches what
// groupDelete passes for every tree except Location.
QString ItemBase()
{
    ColumnTable table;
    LoadColumnTable(QStringLiteral("Material"), table, false);
    return QueryStringMaterial(table).query;
}

// Builds a Material GroupTree over one group table, with a select-all on that table as its node
// query. The default base query is rebuilt on each call, so it needs the database that init opens.
GroupTree Tree(const QString &source, const QString &baseQuery = ItemBase())
{
    return {QStringLiteral("Material"), source, QStringLiteral("select * from ") + source, baseQuery};
}

// Adds a group row and returns its GroupID. Pass parent 0 for a top-level row.
qint32 AddGroupRow(const QString &table, const QString &name, qint32 parent = 0)
{
    // The two-argument arg fills %1 and %2, and the chained arg then fills %3. The name goes
    // through QuoteSql, so names such as "O'" stay valid SQL.
    Execute(QStringLiteral("insert into %1 (GroupName,Parent) values ('%2',%3)")
                .arg(table, QuoteSql(name))
                .arg(parent));
    return LastKey(table, QStringLiteral("GroupID"));
}

// Writes value.toString() unquoted into the update. Every call here passes an integer key, which
// is written as a plain number.
void SetField(const QString &table, qint32 key, const QString &field, const QVariant &value)
{
    Execute(QStringLiteral("update %1 set %2=%3 where PKey=%4").arg(table, field, value.toString()).arg(key));
}

QString Key(qint32 key)
{
    return QString::number(key);
}

} // namespace

// Each slot runs against a database that init opens fresh. Cleanup then clears the hooks that some
// slots replace, so the next slot does not inherit them.
class TestListCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recordDelete_data();
    void recordDelete();
    void userListDeletesNothing();
    void movementAddedBetweenGuardAndDelete();

    void groupDelete_data();
    void groupDelete();

    void addGroupTakesNoOtherRowWithTheSameTag();
    void renameGroup();

    void dropAction_data();
    void dropAction();
    void refile_data();
    void refile();

    void findInGrid_data();
    void findInGrid();
    void databaseSearch_data();
    void databaseSearch();
    void nodeOfRecord_data();
    void nodeOfRecord();

    void findResultDialog();
};

void TestListCommands::init()
{
    // Every test starts from empty tables, so keys depend only on the rows the test itself adds;
    // nodeOfRecord relies on this.
    OpenFreshDatabase();
}

void TestListCommands::cleanup()
{
    // Clears the busy-pointer hook and the record-tag hooks that
    // movementAddedBetweenGuardAndDelete and addGroupTakesNoOtherRowWithTheSameTag install.
    DataHooks::setBusyPointerFunction(nullptr);
    RecordTagHooks::setClockFunction(nullptr);
    RecordTagHooks::setRandomFunction(nullptr);
    RecordTagHooks::setMachineNumberFunction(nullptr);
}

// Each row names the record table, a setup that seeds rows and returns the key to delete, the
// expected status and the exact message. An empty message goes with Deleted.
void TestListCommands::recordDelete_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<DeleteStatus>("status");
    QTest::addColumn<QString>("message");

    // A single movement referencing the item is enough to refuse its deletion.
    QTest::newRow("item with a movement") << "Material" << Setup([] {
        const qint32 item = AddItem("Drill");
        AddMovement(item, 0, 2, 0, AddLocation("Shelf"));
        return item;
    }) << DeleteStatus::Refused << "You can't delete. You have actions for this Material";
    QTest::newRow("item without movements")
        << "Material" << Setup([] { return AddItem("Drill"); }) << DeleteStatus::Deleted << "";
    // The company is linked to the movement only through MaterialAction.Company, which is set
    // after the movement is created.
    QTest::newRow("company in a movement") << "Company" << Setup([] {
        const qint32 company = AddCompany("Acme");
        Execute("update MaterialAction set Company=" + Key(company) +
                " where PKey=" + Key(AddMovement(AddItem("Drill"), 0, 1, 0, 0)));
        return company;
    }) << DeleteStatus::Refused << "You can't delete. Company use in material action";
    // The company is referenced only as an item's Vendor. The expected message ends with a space,
    // and QCOMPARE checks it exactly.
    QTest::newRow("company as preferred vendor") << "Company" << Setup([] {
        const qint32 company = AddCompany("Acme");
        SetField("Material", AddItem("Drill"), "Vendor", company);
        return company;
    }) << DeleteStatus::Refused << "You can't delete. Company use in prefer vendor for material ";
    QTest::newRow("free company") << "Company" << Setup([] { return AddCompany("Acme"); })
                                  << DeleteStatus::Deleted << "";
    // The person is referenced only as a project's Manager, through the single-argument LastKey
    // form.
    QTest::newRow("person managing a project") << "Person" << Setup([] {
        Execute("insert into Person (LastName) values ('Kern')");
        const qint32 person = LastKey("Person");
        Execute("insert into Project (ProjectName,Manager) values ('Hall'," + Key(person) + ")");
        return person;
    }) << DeleteStatus::Refused << "You can't delete. Manager use in project";
}

// Seeds the rows, builds the guarded delete for the key and runs it. It then checks that the
// record row is gone exactly when the status is Deleted and still there when the delete is
// refused.
void TestListCommands::recordDelete()
{
    QFETCH(QString, kind);
    QFETCH(Setup, setup);
    QFETCH(DeleteStatus, status);
    QFETCH(QString, message);

    const qint32 key = setup();
    const std::optional<GuardedDelete> deletion = RecordDeletion(kind, key);
    QVERIFY(deletion);
    const DeleteOutcome outcome = RunGuardedDelete(*deletion);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.message, message);
    // A refused delete must leave exactly one row with that key.
    QCOMPARE(Count(kind + " where PKey=" + Key(key)), status == DeleteStatus::Deleted ? 0 : 1);
}

void TestListCommands::userListDeletesNothing()
{
    // No guarded delete is built for the User list, so the empty optional is the whole result.
    QVERIFY(!RecordDeletion("User", 1));
}

// Uses the busy-pointer hook as the moment between the guard query and the delete. The expected
// refusal shows that a movement appearing in that gap still blocks the delete and keeps the item
// row.
void TestListCommands::movementAddedBetweenGuardAndDelete()
{
    const qint32 item = AddItem("Drill");
    // Another workstation adds a movement right after the guard query ran.
    bool added = false;
    // Fires only on the first call with busy false. The added flag stops later busy toggles from
    // adding more movements, and lets the test confirm the hook ran at all.
    DataHooks::setBusyPointerFunction([&](bool busy) {
        if (!busy && !added) {
            added = true;
            AddMovement(item, 0, 1, 0, 0);
        }
    });
    const DeleteOutcome outcome = RunGuardedDelete(*RecordDeletion("Material", item));
    QVERIFY(added);
    QCOMPARE(outcome.status, DeleteStatus::Refused);
    QCOMPARE(outcome.message, QString("You can't delete. You have actions for this Material"));
    QCOMPARE(Count("Material where PKey=" + Key(item)), 1);
}

// The nodeText column is the node label handed to GroupDeletion. Only the letter rows set it; the
// others pass an empty string.
void TestListCommands::groupDelete_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("nodeText");
    QTest::addColumn<DeleteStatus>("status");
    QTest::addColumn<QString>("message");

    // A category that has a child category is refused before its items are looked at; no items are
    // seeded here.
    QTest::newRow("category with a child") << "MaterialGroup" << Setup([] {
        const qint32 tools = AddGroupRow("MaterialGroup", "Tools");
        AddGroupRow("MaterialGroup", "Drills", tools);
        return tools;
    }) << "" << DeleteStatus::Refused << "You cannot delete this category. It has child categories.";
    // An item filed under the category through Material.Categories is enough to refuse the delete.
    QTest::newRow("category with items") << "MaterialGroup" << Setup([] {
        const qint32 tools = AddGroupRow("MaterialGroup", "Tools");
        SetField("Material", AddItem("Drill"), "Categories", tools);
        return tools;
    }) << "" << DeleteStatus::Refused << "You cannot delete this Category. Category has items";
    QTest::newRow("empty category") << "MaterialGroup"
                                    << Setup([] { return AddGroupRow("MaterialGroup", "Tools"); }) << ""
                                    << DeleteStatus::Deleted << "";
    QTest::newRow("type with a child") << "MaterialType" << Setup([] {
        const qint32 power = AddGroupRow("MaterialType", "Power");
        AddGroupRow("MaterialType", "Battery", power);
        return power;
    }) << "" << DeleteStatus::Refused << "You cannot delete this type. It has child types.";
    // The node text carries spaces around "A", while the stored group name is "A". The row expects
    // "Anvil" still to count as an item under that letter.
    QTest::newRow("letter with items") << "MaterialABC" << Setup([] {
        AddItem("Anvil");
        return AddGroupRow("MaterialABC", "A");
    }) << " A " << DeleteStatus::Refused
                                       << "You cannot delete this Letter. Letter has items";
    // "Bolt" does not start with A, so the letter has no items and is deleted.
    QTest::newRow("letter without items") << "MaterialABC" << Setup([] {
        AddItem("Bolt");
        return AddGroupRow("MaterialABC", "A");
    }) << "A" << DeleteStatus::Deleted << "";
    // The letter itself is "O'". The item "O'Brien clamp" must still be matched, so the apostrophe
    // has to survive into the item query.
    QTest::newRow("letter renamed to an apostrophe") << "MaterialABC" << Setup([] {
        AddItem("O'Brien clamp");
        return AddGroupRow("MaterialABC", "O'");
    }) << "O'" << DeleteStatus::Refused << "You cannot delete this Letter. Letter has items";
    QTest::newRow("manufacturer in use") << "Manufacturer" << Setup([] {
        const qint32 maker = AddGroupRow("Manufacturer", "Bosk");
        SetField("Material", AddItem("Drill"), "Manufacturer", maker);
        return maker;
    }) << "" << DeleteStatus::Refused << "You cannot delete this Manufacturer. It is in use.";
    // Locations are seeded through AddLocation, and the second call makes Shelf a child of Hall.
    QTest::newRow("location with a child") << "Location" << Setup([] {
        const qint32 hall = AddLocation("Hall");
        AddLocation("Shelf", hall);
        return hall;
    }) << "" << DeleteStatus::Refused << "You cannot delete this location. It has child locations.";
    QTest::newRow("location with stock") << "Location" << Setup([] {
        const qint32 hall = AddLocation("Hall");
        AddMovement(AddItem("Drill"), 0, 3, 0, hall);
        return hall;
    }) << "" << DeleteStatus::Refused << "You cannot delete this Location. Location has items";
    // Three units move in and the same three move out again, so nothing is left on hand. The
    // expected refusal shows that a location with past movements still counts as having items.
    QTest::newRow("location emptied by its movements") << "Location" << Setup([] {
        const qint32 hall = AddLocation("Hall");
        const qint32 item = AddItem("Drill");
        AddMovement(item, 0, 3, 0, hall);
        AddMovement(item, 1, -3, hall, 0);
        return hall;
    }) << "" << DeleteStatus::Refused << "You cannot delete this Location. Location has items";
    QTest::newRow("unused location") << "Location" << Setup([] { return AddLocation("Hall"); }) << ""
                                     << DeleteStatus::Deleted << "";
}

// Location trees get their base query from QueryStringMaterialLocation for the group being
// deleted, with the column table loaded with the flag true. Every other tree uses the plain item
// query.
void TestListCommands::groupDelete()
{
    QFETCH(QString, source);
    QFETCH(Setup, setup);
    QFETCH(QString, nodeText);
    QFETCH(DeleteStatus, status);
    QFETCH(QString, message);

    const qint32 id = setup();
    ColumnTable table;
    LoadColumnTable("Material", table, source == "Location");
    const QString base = source == "Location" ? QueryStringMaterialLocation(table, id).query
                                              : QueryStringMaterial(table).query;
    const std::optional<GuardedDelete> deletion = GroupDeletion(Tree(source, base), id, nodeText);
    QVERIFY(deletion);
    const DeleteOutcome outcome = RunGuardedDelete(*deletion);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.message, message);
    // Group tables are keyed by GroupID, so the leftover check counts on that column rather than
    // PKey.
    QCOMPARE(Count(source + " where GroupID=" + Key(id)), status == DeleteStatus::Deleted ? 0 : 1);
}

void TestListCommands::addGroupTakesNoOtherRowWithTheSameTag()
{
    // Pins machine number, random value and clock, so MakeRecordTag returns a fixed tag. AddGroup,
    // run under the same hooks, would generate the same one.
    RecordTagHooks::setMachineNumberFunction([] { return 4000; });
    RecordTagHooks::setRandomFunction([] { return 0.0f; });
    RecordTagHooks::setClockFunction([] { return QTime(10, 0, 7); });
    const qint32 tag = MakeRecordTag();
    // Another workstation's new group that still carries the same tag.
    const qint32 other = AddGroupRow("MaterialGroup", "Theirs");
    // Gives the other row that tag as its Code, as another workstation's unfinished insert would.
    Execute("update MaterialGroup set Code=" + Key(tag) + " where GroupID=" + Key(other));
    const qint32 parent = AddGroupRow("MaterialGroup", "Tools");

    // AddGroup must create its own row and not pick up the other row that carries the shared tag.
    const qint32 id = AddGroup(Tree("MaterialGroup"), "Drills", parent);

    // A larger key shows a new row was inserted. The name and parent checks show it is the right
    // row, and it is expected to end with Code 1.
    QVERIFY(id > other);
    QCOMPARE(Scalar("select GroupName from MaterialGroup where GroupID=" + Key(id)).toString(),
             QString("Drills"));
    QCOMPARE(ToLong(Scalar("select Parent from MaterialGroup where GroupID=" + Key(id))), parent);
    QCOMPARE(ToLong(Scalar("select Code from MaterialGroup where GroupID=" + Key(id))), 1);
    // The other workstation's row must keep its name.
    QCOMPARE(Scalar("select GroupName from MaterialGroup where GroupID=" + Key(other)).toString(),
             QString("Theirs"));
}

// Builds the chain Tools > Drills > Bits and sets every Code to 77, so the checks can see which
// rows RenameGroup rewrites.
void TestListCommands::renameGroup()
{
    const qint32 tools = AddGroupRow("MaterialGroup", "Tools");
    const qint32 drills = AddGroupRow("MaterialGroup", "Drills", tools);
    const qint32 bits = AddGroupRow("MaterialGroup", "Bits", drills);
    Execute("update MaterialGroup set Code=77");
    const GroupTree tree = Tree("MaterialGroup");

    // Giving a group itself as the new parent renames it and puts it at the top level (Parent 0).
    // Its Code is expected to become 1.
    QCOMPARE(RenameGroup(tree, drills, "Drills 2", drills), RenameStatus::Renamed);
    QCOMPARE(Scalar("select GroupName from MaterialGroup where GroupID=" + Key(drills)).toString(),
             QString("Drills 2"));
    QCOMPARE(ToLong(Scalar("select Parent from MaterialGroup where GroupID=" + Key(drills))), 0);
    QCOMPARE(ToLong(Scalar("select Code from MaterialGroup where GroupID=" + Key(drills))), 1);

    // Below its own descendant: refused, nothing changed.
    QCOMPARE(RenameGroup(tree, tools, "Tools", bits), RenameStatus::Renamed);
    // Drills is now an ancestor of Bits, so putting Drills under Bits would form a loop. The
    // rename is refused, and Parent stays 0.
    QCOMPARE(RenameGroup(tree, drills, "Loop", bits), RenameStatus::BelowItself);
    QCOMPARE(ToLong(Scalar("select Parent from MaterialGroup where GroupID=" + Key(drills))), 0);
    // A key with no group row reports Missing.
    QCOMPARE(RenameGroup(tree, 999, "Gone", 0), RenameStatus::Missing);

    // Locations keep their code.
    const qint32 hall = AddLocation("Hall");
    // Unlike categories, a renamed location keeps its Code of 55 instead of being reset.
    Execute("update Location set Code=55 where GroupID=" + Key(hall));
    QCOMPARE(RenameGroup(Tree("Location"), hall, "Hall A", 0), RenameStatus::Renamed);
    QCOMPARE(ToLong(Scalar("select Code from Location where GroupID=" + Key(hall))), 55);
}

// Maps a list prefix and a tree source to what dropping a record on a node does. The rent and
// vendor trees accept no drop.
void TestListCommands::dropAction_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("source");
    QTest::addColumn<DropAction>("action");
    QTest::newRow("item categories") << "Material"
                                     << "MaterialGroup" << DropAction::Category;
    QTest::newRow("company types") << "Company"
                                   << "CompanyType" << DropAction::Type;
    QTest::newRow("manufacturers") << "Material"
                                   << "Manufacturer" << DropAction::Manufacturer;
    QTest::newRow("locations") << "Material"
                               << "Location" << DropAction::Transfer;
    QTest::newRow("rent") << "Material"
                          << "RentGroup" << DropAction::None;
    QTest::newRow("vendors") << "Material"
                             << "Company" << DropAction::None;
}

void TestListCommands::dropAction()
{
    QFETCH(QString, prefix);
    QFETCH(QString, source);
    QFETCH(DropAction, action);
    QCOMPARE(DropActionOf(prefix, source), action);
}

// Each row pairs the drop action with the record column it is expected to write. Companies also
// file their category under Categories.
void TestListCommands::refile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<DropAction>("action");
    QTest::addColumn<QString>("field");
    QTest::newRow("item to a category") << "Material" << DropAction::Category << "Categories";
    QTest::newRow("item to a type") << "Material" << DropAction::Type << "CType";
    QTest::newRow("item to a manufacturer") << "Material" << DropAction::Manufacturer << "Manufacturer";
    QTest::newRow("company to a category") << "Company" << DropAction::Category << "Categories";
}

// Files a fresh record to group key 7 and reads the column back. No group row 7 exists, and the
// refile is still expected to succeed.
void TestListCommands::refile()
{
    QFETCH(QString, kind);
    QFETCH(DropAction, action);
    QFETCH(QString, field);
    const qint32 key = kind == "Material" ? AddItem("Drill") : AddCompany("Acme");
    QVERIFY(RefileRecord(kind, key, action, 7));
    QCOMPARE(ToLong(Scalar("select " + field + " from " + kind + " where PKey=" + Key(key))), 7);
    // On a fresh database with one record, key+100 has no row, so the refile reports false.
    QVERIFY(!RefileRecord(kind, key + 100, action, 7));
    // Transfer is not a refile action and reports false even for an existing record.
    QVERIFY(!RefileRecord(kind, key, DropAction::Transfer, 8));
}

// Each row gives the current row, the search text and the expected row, with -1 for no match. The
// search starts below the current row and wraps round to it. Matching ignores case: "DRILL" from
// row 0 skips Saw and finds "drill bit" at row 2.
void TestListCommands::findInGrid_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    // Rows: 0 Drill/"12", 1 Saw, 2 drill bit, 3 Hammer; column 0 holds keys.
    QTest::newRow("below the current row") << 0 << "DRILL" << 2;
    // From row 2, row 3 (Hammer) fails, and the search wraps to row 0, Drill.
    QTest::newRow("wraps to the top") << 2 << "drill" << 0;
    QTest::newRow("from the last row starts at the top") << 3 << "saw" << 1;
    // From row 1 the search covers rows 2, 3 and 0, then comes back to row 1 itself.
    QTest::newRow("only the current row matches") << 1 << "saw" << 1;
    // Rows 2 and 3 hold "5" in column 2, so the search wraps to row 0, which holds "12".
    QTest::newRow("a second column") << 1 << "12" << 0;
    // The keys 904 to 907 sit only in column 0, so not finding 904 shows that column is skipped.
    QTest::newRow("keys are not searched") << 0 << "904" << -1;
    QTest::newRow("no match") << 0 << "nail" << -1;
}

// Builds a 4x3 grid: keys from 904 in column 0, names in column 1, and "12" or "5" in column 2.
void TestListCommands::findInGrid()
{
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(int, found);
    QStandardItemModel model(4, 3);
    const QStringList names{"Drill", "Saw", "drill bit", "Hammer"};
    for (int row = 0; row < 4; ++row) {
        model.setItem(row, 0, new QStandardItem(QString::number(904 + row)));
        model.setItem(row, 1, new QStandardItem(names[row]));
        model.setItem(row, 2, new QStandardItem(row == 0 ? "12" : "5"));
    }
    QCOMPARE(FindInGrid(model, current, text), found);
}

// Rows are matched against the records that databaseSearch seeds. The names list is compared in
// order, and an empty list means nothing is found.
void TestListCommands::databaseSearch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // "rill" finds both Drill names, so matching is not limited to the start of the name.
    QTest::newRow("name part") << "Material"
                               << "MaterialGroup"
                               << "rill" << QStringList{"Drill", "Drill 50%"};
    // The Saw's name does not contain this text; it is found through its bar code.
    QTest::newRow("bar code") << "Material"
                              << "Location"
                              << "4006381333931" << QStringList{"Saw"};
    QTest::newRow("apostrophe") << "Material"
                                << "MaterialGroup"
                                << "O'Brien" << QStringList{"O'Brien clamp"};
    // "50%" finds only "Drill 50%", so the percent sign is not a wildcard.
    QTest::newRow("percent is literal") << "Material"
                                        << "MaterialGroup"
                                        << "50%" << QStringList{"Drill 50%"};
    // "_" finds Bit_3 but not "Bit 4", so the underscore is not a single-character wildcard.
    QTest::newRow("underscore is literal") << "Material"
                                           << "MaterialGroup"
                                           << "_" << QStringList{"Bit_3"};
    // An over-long search text must simply find nothing.
    QTest::newRow("300 characters") << "Material"
                                    << "MaterialGroup" << QString(300, 'x') << QStringList{};
    // The rent tree yields no results even though Drill exists.
    QTest::newRow("rent view") << "Material"
                               << "RentGroup"
                               << "Drill" << QStringList{};
    // The lower-case "acme" still finds the company "Acme".
    QTest::newRow("companies by name") << "Company"
                                       << "CompanyABC"
                                       << "acme" << QStringList{"Acme"};
    QTest::newRow("persons") << "Person"
                             << "PersonGroup"
                             << "Drill" << QStringList{};
}

// Seeds six items and two companies. One item gets a bar code that matches none of the names.
void TestListCommands::databaseSearch()
{
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    AddItem("Drill");
    AddItem("Drill 50%");
    AddItem("O'Brien clamp");
    AddItem("Bit_3");
    AddItem("Bit 4");
    Execute("update Material set BarCode='4006381333931' where PKey=" + Key(AddItem("Saw")));
    AddCompany("Acme");
    AddCompany("Bolt & Co");

    QStringList foundNames;
    for (const FoundRecord &record : SearchDatabase(kind, source, text)) {
        // Every returned key must name an existing row of the searched table.
        QCOMPARE(Scalar("select count(*) from " + kind + " where PKey=" + Key(record.key)).toInt(), 1);
        foundNames << record.name;
    }
    QCOMPARE(foundNames, names);
}

// The key column is the expected node key: "gr" plus the group id, bare "gr" for the root, or "-"
// for no node at all. The text column is set only for nodes found by their label.
void TestListCommands::nodeOfRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("location with stock") << "Material"
                                         << "Location"
                                         << "gr2"
                                         << "";
    // Key 9 matches the Categories value nodeOfRecord writes; no category row 9 exists.
    QTest::newRow("category") << "Material"
                              << "MaterialGroup"
                              << "gr9"
                              << "";
    QTest::newRow("no type: the root") << "Material"
                                       << "MaterialType"
                                       << "gr"
                                       << "";
    // Key 3 matches the Vendor value nodeOfRecord writes; no company row 3 exists.
    QTest::newRow("vendor") << "Material"
                            << "Company"
                            << "gr3"
                            << "";
    // A name is found under the letter it is filed under: "drill" under "D".
    QTest::newRow("letter") << "Material"
                            << "MaterialABC"
                            << ""
                            << "D";
    QTest::newRow("company letter") << "Company"
                                    << "CompanyABC"
                                    << ""
                                    << "A";
    // A Zerolevel source gives the record no node.
    QTest::newRow("no placement") << "Material"
                                  << "Zerolevel"
                                  << "-"
                                  << "";
}

// Seeds two locations and either an item or a company, then asks NodeOfRecord where the record
// sits in the given tree. byText must be set exactly when a label is expected.
void TestListCommands::nodeOfRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(QString, key);
    QFETCH(QString, text);
    const qint32 hall = AddLocation("Hall");
    const qint32 shelf = AddLocation("Shelf");
    // The "gr2" expectation names the shelf, so this pins the shelf's key to 2.
    QCOMPARE(shelf, 2);
    qint32 record = 0;
    if (kind == "Material") {
        record = AddItem("drill");
        // Four units go into Hall, then all four move from Hall to Shelf. The location node
        // expected is therefore the shelf, not the hall.
        AddMovement(record, 0, 4, 0, hall);
        AddMovement(record, 2, 4, hall, shelf); // all moved on: on hand only at the shelf
        // Writes the category and vendor keys directly, matching "gr9" and "gr3" without seeding
        // those rows.
        Execute("update Material set Categories=9, Vendor=3 where PKey=" + Key(record));
    } else {
        // The company branch seeds only Acme, which is why the company letter row expects "A".
        record = AddCompany("Acme");
    }

    const std::optional<RecordNode> node = NodeOfRecord(kind, source, record);
    if (key == "-") {
        QVERIFY(!node);
        return;
    }
    QVERIFY(node);
    QCOMPARE(node->key, key);
    QCOMPARE(node->text, text);
    QCOMPARE(node->byText, !text.isEmpty());
}

// Each queued handler drives the next modal dialog that FindResult::choose opens. It reads the
// list, selects a row and accepts or cancels. choose returns the chosen record's key, or 0 on
// cancel.
void TestListCommands::findResultDialog()
{
    ScriptedPrompts prompts;
    const QList<FoundRecord> records{{11, "Drill"}, {12, ""}, {13, "Drill bit"}};
    QStringList shown;
    QString title;
    int firstSelected = -1;
    // Records what the dialog shows on opening: names in order, the empty name as an empty row,
    // the title and the preselected row 0. It then accepts row 2.
    prompts.queueModal([&](QDialog &dialog) {
        auto *list = Control<QListWidget>(dialog, "List1");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        title = dialog.windowTitle();
        firstSelected = list->currentRow();
        list->setCurrentRow(2);
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        return dialog.result();
    });
    // Row 2 holds the record with key 13.
    QCOMPARE(FindResult::choose(records, nullptr), 13);
    QCOMPARE(shown, (QStringList{"Drill", "", "Drill bit"}));
    QCOMPARE(title, QString("Search result"));
    QCOMPARE(firstSelected, 0);

    // Cancelling returns 0 rather than any record key.
    prompts.queueModal([](QDialog &dialog) {
        QTest::mouseClick(Control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        return dialog.result();
    });
    QCOMPARE(FindResult::choose(records, nullptr), 0);

    prompts.queueModal([](QDialog &dialog) {
        auto *list = Control<QListWidget>(dialog, "List1");
        const QRect second = list->visualItemRect(list->item(1));
        // The first click makes row 1 current, and the double-click on it then closes the dialog
        // without pressing OK.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        return dialog.result();
    });
    // Row 1 is the record with an empty name, and its key 12 is still returned.
    QCOMPARE(FindResult::choose(records, nullptr), 12);
}

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"

// stocklane-bench-import: items with opening stock imported from a CSV file
// into an empty database, against the same rows written by a prepared insert
// loop in one transaction (target: within 2x), and the import's peak memory.
//
//   stocklane-bench-import [--items N] [--runs N] [--template FILE]
//
// The file has the item list export's columns and a location: nested
// categories and locations, types, vendors, a bar code and an opening
// quantity on every row. Each run starts from a fresh copy of the template.

#include "BenchTable.h"
#include "RawSqlite.h"
#include "ResidentMemory.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "importing/ImportEngine.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <map>
#include <vector>

namespace {

// One row of the file, with what the reference loop needs to write it.
struct Row
{
    QString name;
    double cost = 0;
    double price = 0;
    double quantity = 0;
    int category = 0; // into the category paths
    // Index from 0 to kTypes - 1 into the types that RawLoop makes; in the file it is written as
    // "Type N".
    int type = 0;
    int vendor = 0;
    int location = 0;
    QString barCode;
    QString reference;
};

// MakeRows takes type and vendor indices modulo these counts, and RawLoop makes exactly this many
// of each, so every index has a row to point at.
constexpr int kTypes = 20;
constexpr int kVendors = 50;

// Three colon-separated levels. Index 37 gives Group 1:Sub 4:Leaf 1 (37 / 20 = 1, 37 / 4 = 9 and 9
// % 5 = 4, 37 % 4 = 1), and indices 0 to 99 give 5 x 5 x 4 = 100 distinct leaves.
QString CategoryPath(int index)
{
    return QStringLiteral("Group %1:Sub %2:Leaf %3").arg(index / 20).arg(index / 4 % 5).arg(index % 4);
}
constexpr int kCategories = 100;

// Two levels. Index 37 gives Store 3:Shelf 7, and indices 0 to 99 cover 10 stores of 10 shelves
// each.
QString LocationPath(int index)
{
    return QStringLiteral("Store %1:Shelf %2").arg(index / 10).arg(index % 10);
}
constexpr int kLocations = 100;

// Each field depends only on i, so the two calls in main build the same rows for the file and for
// the reference loop. For i = 5: cost 1.25 + 0.25 = 1.5, price 2.25, quantity 6, category 35, type
// 5, vendor 15, location 55, bar code 4100000000005, reference REF-6.
std::vector<Row> MakeRows(int count)
{
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Row row;
        row.name = QStringLiteral("Item %1 of the catalogue, size %2").arg(i + 1).arg(i % 13);
        row.cost = (i % 997) / 4.0 + 0.25;
        row.price = row.cost * 1.5;
        row.quantity = i % 50 + 1;
        row.category = (i * 7) % kCategories;
        row.type = i % kTypes;
        row.vendor = (i * 3) % kVendors;
        row.location = (i * 11) % kLocations;
        row.barCode = QStringLiteral("4%1").arg(100000000000LL + i);
        row.reference = QStringLiteral("REF-%1").arg(i + 1);
        rows.push_back(row);
    }
    return rows;
}

// The header must match the one that main splits for the mapping, column for column. Rows end in
// CRLF, and the name is quoted because it contains a comma.
bool WriteFile(const QString &path, const std::vector<Row> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("Item Name,Unit,Cost,On Hand,Sales Price,Category,Bar Code,Description,Type,Vendor,Reference No,"
               "Location\r\n");
    for (const Row &row : rows) {
        // Each single-value arg fills the lowest remaining placeholder, and the two-value calls
        // fill two at once: category and bar code go to %5 and %6, reference and location to %9
        // and %10.
        file.write(QStringLiteral("\"%1\",pcs,%2,%3,%4,%5,%6,A line of description,Type %7,Vendor %8,%9,%10\r\n")
                       .arg(row.name)
                       .arg(row.cost)
                       .arg(row.quantity)
                       .arg(row.price)
                       .arg(CategoryPath(row.category), row.barCode)
                       .arg(row.type)
                       .arg(row.vendor)
                       .arg(row.reference, LocationPath(row.location))
                       .toUtf8());
    }
    return file.flush();
}

// The reference: the same catalogue, location, company, item and movement
// rows through prepared inserts in one transaction, values at hand.
void RawLoop(const std::string &path, const std::vector<Row> &rows)
{
    RawDatabase db(path);
    // IMMEDIATE takes the write lock at the start, and every insert below shares the single COMMIT
    // at the end.
    db.execute("BEGIN IMMEDIATE");
    RawStatement group(db, "INSERT INTO MaterialGroup (GroupName, Parent, Code) VALUES (?1, ?2, 1)");
    // Fullname receives the same ?1 as GroupName, so it holds only the level's own name, not the
    // whole path.
    RawStatement location(db, "INSERT INTO Location (GroupName, Parent, Code, Fullname) VALUES (?1, ?2, 1, ?1)");
    RawStatement type(db, "INSERT INTO MaterialType (GroupName, Parent, Code) VALUES (?1, 0, 1)");
    RawStatement company(db, "INSERT INTO Company (CompanyName, FullName, Email, Categories, UserRecord) "
                             "VALUES (?1, ?1, '', 1, 0)");
    RawStatement item(db, "INSERT INTO Material (MaterialName, MUnit, MaterialLabel, Cost, SalesPrice, BarCode, "
                          "MaterialID, Size, Color, Model, Notes, Categories, CType, Manufacturer, Vendor, "
                          "Warranty, OnHand, UserRecord, TimeRecord) VALUES (?1, 'pcs', 'A line of description', "
                          "?2, ?3, ?4, ?5, '', '', '', '', ?6, ?7, 0, ?8, NULL, ?9, 0, '2024-05-06 12:00:00')");
    RawStatement movement(db, "INSERT INTO MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, "
                              "Company, FromLocation, ToLocation, Rent, DateBack, EstQuantity, EstPrice, TaskKey) "
                              "VALUES (?1, 0, '2024-05-06 00:00:00', ?2, ?3, ?4, 0, ?5, 0, "
                              "'2024-05-06 00:00:00', 0, 0, 0)");
    // Paths level by level, each level once.
    const auto makePath = [&db](RawStatement &insert, const QString &levels, std::map<QString, sqlite3_int64> &made) {
        sqlite3_int64 parent = 0;
        QString sofar;
        for (const QString &level : levels.split(QLatin1Char(':'))) {
            // Keying by the whole prefix rather than by the level name keeps "Leaf 1" under
            // different subs as separate rows.
            sofar += QLatin1Char(':') + level;
            const auto found = made.find(sofar);
            if (found != made.end()) {
                parent = found->second;
                continue;
            }
            insert.bind(1, Text(level));
            insert.bind(2, std::int64_t(parent));
            insert.run();
            // The new row's key becomes the parent of the next level down.
            parent = sqlite3_last_insert_rowid(db.handle());
            made.emplace(sofar, parent);
        }
        return parent;
    };
    std::map<QString, sqlite3_int64> madeGroups;
    std::map<QString, sqlite3_int64> madeLocations;
    std::vector<sqlite3_int64> categories;
    std::vector<sqlite3_int64> locations;
    std::vector<sqlite3_int64> types;
    std::vector<sqlite3_int64> vendors;
    // categories[i] holds the leaf key for CategoryPath(i), which is how Row::category finds it.
    // This makes 5 groups, 25 subs and 100 leaves; the locations below make 10 stores and 100
    // shelves.
    for (int i = 0; i < kCategories; ++i)
        categories.push_back(makePath(group, CategoryPath(i), madeGroups));
    for (int i = 0; i < kLocations; ++i)
        locations.push_back(makePath(location, LocationPath(i), madeLocations));
    for (int i = 0; i < kTypes; ++i) {
        type.bind(1, Text(QStringLiteral("Type %1").arg(i)));
        type.run();
        types.push_back(sqlite3_last_insert_rowid(db.handle()));
    }
    for (int i = 0; i < kVendors; ++i) {
        company.bind(1, Text(QStringLiteral("Vendor %1").arg(i)));
        company.run();
        vendors.push_back(sqlite3_last_insert_rowid(db.handle()));
    }
    for (const Row &row : rows) {
        item.bind(1, Text(row.name));
        item.bind(2, row.cost);
        item.bind(3, row.price);
        item.bind(4, Text(row.barCode));
        item.bind(5, Text(row.reference));
        item.bind(6, std::int64_t(categories[size_t(row.category)]));
        item.bind(7, std::int64_t(types[size_t(row.type)]));
        item.bind(8, std::int64_t(vendors[size_t(row.vendor)]));
        item.bind(9, row.quantity);
        item.run();
        // The item's key is read before the movement insert, which would replace the last insert
        // rowid.
        movement.bind(1, std::int64_t(sqlite3_last_insert_rowid(db.handle())));
        movement.bind(2, row.quantity);
        movement.bind(3, row.cost);
        // The movement's company is the row's vendor, and it goes to the row's location with
        // FromLocation 0.
        movement.bind(4, std::int64_t(vendors[size_t(row.vendor)]));
        movement.bind(5, std::int64_t(locations[size_t(row.location)]));
        movement.run();
    }
    db.execute("COMMIT");
}

// Median processor time of a piece of work in milliseconds (this process,
// user and system): what the machine's load leaves alone.
double MedianCpuMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        work();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        // A negative nanosecond difference is balanced by the seconds: a start at 1.9 s and an end
        // at 2.1 s give 1000 - 800 = 200 ms.
        times.push_back(double(end.tv_sec - start.tv_sec) * 1000.0 + double(end.tv_nsec - start.tv_nsec) / 1e6);
    }
    return Median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int count = 100000;
    int runs = 3;
    QString templateFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("basestk.ddb"));
    // Arguments are read in pairs, so a lone last argument is ignored. toInt gives 0 for text that
    // is not a number.
    for (int index = 1; index + 1 < arguments.size(); index += 2) {
        if (arguments.at(index) == QLatin1String("--items"))
            count = arguments.at(index + 1).toInt();
        else if (arguments.at(index) == QLatin1String("--runs"))
            runs = arguments.at(index + 1).toInt();
        else if (arguments.at(index) == QLatin1String("--template"))
            templateFile = arguments.at(index + 1);
        else
            return Fail(QStringLiteral("usage: stocklane-bench-import [--items N] [--runs N] [--template FILE]"));
    }
    if (!QFileInfo(templateFile).isFile())
        return Fail(QStringLiteral("no template database ") + templateFile);

    QTemporaryDir home;
    // The program's home is the temporary folder, which is removed when home goes out of scope at
    // the end of main.
    qputenv("STOCKLANE_HOME", home.path().toLocal8Bit());
    CurrentUser.LoggedIn = true;
    const QString csv = home.filePath(QStringLiteral("items.csv"));
    const QString database = home.filePath(QStringLiteral("stock.mdb"));
    ImportOptions options;
    // The C locale reads the '.' decimals that QString::arg wrote into the file.
    options.locale = QLocale::c();
    // Same day as the dates that RawLoop writes, so both sides store the same movement date.
    options.importDay = QDate(2024, 5, 6);
    options.backupFolder = home.filePath(QStringLiteral("backups"));
    {
        if (!WriteFile(csv, MakeRows(count)))
            return Fail(QStringLiteral("cannot write ") + csv);
    }
    // Connections are closed before the file is replaced, so the next open uses the fresh copy.
    // The backups from the last import are removed, and the copy is made owner-writable. Both
    // measured sides call this, so the copy time counts on each.
    const auto freshDatabase = [&] {
        CloseDatabaseConnections();
        QFile::remove(database);
        QDir(options.backupFolder).removeRecursively();
        if (!QFile::copy(templateFile, database))
            qFatal("cannot copy the template");
        QFile(database).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, QString(), QString(), QString()));
    const QString header = QStringLiteral("Item Name,Unit,Cost,On Hand,Sales Price,Category,Bar Code,Description,Type,"
                                          "Vendor,Reference No,Location");
    // Built from the same header text that WriteFile writes, so each column maps by name.
    const ImportMapping mapping(ImportKind::Items, header.split(QLatin1Char(',')));

    // The import's memory, before anything else of the bench is held.
    qint64 added = 0;
    // options is captured by reference, so the import uses whatever existing mode is set when it
    // runs. A DataError ends the program through qFatal.
    const auto import = [&] {
        freshDatabase();
        try {
            added = WriteImport(csv, mapping, options).added;
        } catch (const DataError &error) {
            qFatal("import failed: %s", qPrintable(error.description()));
        }
    };
    Print(QStringLiteral("file: %1 items, %2 MB").arg(count).arg(QFileInfo(csv).size() / 1048576.0, 0, 'f', 1));
    // One pass per mode. Each pass resets the peak and takes its own baseline, and added keeps the
    // count from the last pass (Update) for the check below.
    for (const ExistingRecords existing : {ExistingRecords::Add, ExistingRecords::Update}) {
        options.existing = existing;
        ResidentMemory::resetPeak();
        const qint64 base = ResidentMemory::currentKb();
        import();
        Print(QStringLiteral("import with existing records %1: peak RSS %2 MB (+%3 MB over the %4 MB before)")
                  .arg(existing == ExistingRecords::Add ? QStringLiteral("added") : QStringLiteral("matched"))
                  .arg(ResidentMemory::peakKb() / 1024.0, 0, 'f', 1)
                  .arg((ResidentMemory::peakKb() - base) / 1024.0, 0, 'f', 1)
                  .arg(base / 1024.0, 0, 'f', 1));
    }
    if (added != count)
        return Fail(QStringLiteral("the import added %1 of %2 items").arg(added).arg(count));

    // The rows are built again only now, after the memory passes.
    const std::vector<Row> rows = MakeRows(count);
    std::vector<BenchRow> table;
    // Set before the pair is timed, since import reads options when it is called.
    options.existing = ExistingRecords::Update;
    // Both sides start from freshDatabase, and the row reports whether the import stays within 2.0
    // times the insert loop.
    table.push_back(WithinRatioRow(QStringLiteral("import items with opening stock (matched by bar code or name)"),
                                   count,
                                   MedianPairMs(
                                       runs, import,
                                       [&] {
                                           freshDatabase();
                                           RawLoop(Text(database), rows);
                                       }),
                                   2.0));
    options.existing = ExistingRecords::Add;
    table.push_back(WithinRatioRow(QStringLiteral("import items with opening stock (every row added)"), count,
                                   MedianPairMs(
                                       runs, import,
                                       [&] {
                                           freshDatabase();
                                           RawLoop(Text(database), rows);
                                       }),
                                   2.0));
    // The check must read all count rows, or the program stops.
    const double checkMs = MedianMs(runs, [&] {
        if (CheckImportFile(csv, mapping, options, 20).rowCount != count)
            qFatal("the check read a different count");
    });
    // Only the program time is set for this row, as it has no reference loop to compare with.
    BenchRow check;
    check.operation = QStringLiteral("check of the file before the import (no limit)");
    check.rows = count;
    check.programMs = checkMs;
    table.push_back(check);
    Print(FormatTable(table));
    // The same on processor time, which the other programs on the machine do
    // not stretch (the disk's waits left out on both sides).
    options.existing = ExistingRecords::Update;
    // Process CPU time counts the in-process SQLite work on both sides. Time spent waiting on the
    // disk is not counted.
    const double importCpu = MedianCpuMs(runs, import);
    const double rawCpu = MedianCpuMs(runs, [&] {
        freshDatabase();
        RawLoop(Text(database), rows);
    });
    const double checkCpu = MedianCpuMs(runs, [&] { CheckImportFile(csv, mapping, options, 20); });
    Print(QStringLiteral("processor time (median of %1): import %2 ms, insert loop %3 ms, ratio %4; "
                         "the check alone %5 ms")
              .arg(runs)
              .arg(importCpu, 0, 'f', 0)
              .arg(rawCpu, 0, 'f', 0)
              .arg(importCpu / rawCpu, 0, 'f', 2)
              .arg(checkCpu, 0, 'f', 0));
    // Closed before the temporary folder holding the database is removed.
    CloseDatabaseConnections();
    return 0;
}

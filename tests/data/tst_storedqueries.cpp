// The template database: tables, columns, defaults, fixed rows and the stored
// queries (views) with the columns, orders and figures the windows read.
// Talks to SQLite directly through the C API, so it checks the schema and not
// the data layer.

#include "TestHome.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace {

// Everything Database::query reads from one statement. ok is set only when stepping ended with
// SQLITE_DONE. error holds the SQLite message or a local one otherwise. columns are the result
// names in select order, and each row holds one QVariant per column in that same order. A failure
// after some rows keeps the rows already read.
struct QueryResult
{
    bool ok = false;
    QString error;
    QStringList columns;
    // One entry per result row; a SQL NULL becomes an invalid QVariant, so isNull() on that cell
    // is true.
    QList<QVariantList> rows;
};

// One connection to a test database; the raw handle stays in here.
class Database
{
public:
    // Opens an existing file only: without SQLITE_OPEN_CREATE, a missing path makes the open fail
    // instead of creating an empty database. A wrong path therefore shows up as an open error, not
    // as a blank schema. On failure SQLite usually still hands back a handle carrying the message,
    // which is read and then closed here; a null handle means not even that could be allocated.
    explicit Database(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            // Left null so isOpen reports the failure and query refuses to run.
            m_db = nullptr;
        }
    }
    // sqlite3_close_v2 defers the release if a statement were still open; query finalizes each of
    // its statements itself before returning.
    ~Database()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    // Copying is deleted because two copies would close the same handle twice.
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // The message saved by the constructor; empty when the open worked.
    QString openError() const { return m_error; }

    // Compiles and steps a single statement, collecting every row. The tail pointer is ignored, so
    // only the first statement in sql is compiled and text after a semicolon never runs. Errors
    // found at prepare time, such as a missing table or column, come back with ok false and no
    // rows. This is how columnsExist and viewExistsAndSelects catch bad names without needing any
    // data.
    QueryResult query(const QString &sql) const
    {
        QueryResult result;
        if (!m_db) {
            result.error = QStringLiteral("not open");
            return result;
        }
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        // The byte length is passed so SQLite need not scan for a terminator.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return result;
        }
        // A text holding only whitespace or comments prepares without error but yields no
        // statement; it is reported as an error rather than as an empty success.
        if (!stmt) {
            result.error = QStringLiteral("empty statement");
            return result;
        }
        // Column names are read before stepping, so a statement that returns no rows (limit 0, an
        // empty table) still reports its columns.
        const int count = sqlite3_column_count(stmt);
        for (int i = 0; i < count; ++i)
            result.columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < count; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_TEXT:
                    // The text pointer stays valid only until the next step, so it is copied into
                    // a QString at once.
                    row << QVariant(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
                    break;
                case SQLITE_BLOB:
                    row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                               sqlite3_column_bytes(stmt, i)));
                    break;
                default:
                    // The remaining type is SQLITE_NULL, kept as an invalid QVariant.
                    row << QVariant();
                }
            }
            result.rows << row;
        }
        // Any result other than SQLITE_DONE, such as a constraint or busy error, ends the loop and
        // leaves ok false; rows read before it stay in the result.
        if (rc != SQLITE_DONE)
            result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        else
            result.ok = true;
        // Finalized on both outcomes, so the connection holds no open statement when it is reused
        // or closed.
        sqlite3_finalize(stmt);
        return result;
    }

    // Runs a statement that returns no rows; gives the new row's key.
    qint64 exec(const QString &sql) const
    {
        // Goes through query, so only the first statement of sql runs. A failure calls qFatal,
        // which aborts the whole test binary rather than failing one row. A broken setup insert
        // therefore can never let a test go on checking half-built data.
        const QueryResult result = query(sql);
        if (!result.ok)
            qFatal("statement failed: %s\n%s", qPrintable(result.error), qPrintable(sql));
        // The connection's last insert rowid. After an update or delete it still names the latest
        // earlier insert, so the value is only meaningful right after an insert.
        return sqlite3_last_insert_rowid(m_db);
    }

    // The single value of a one-row, one-column query.
    QVariant value(const QString &sql) const
    {
        const QueryResult result = query(sql);
        // Anything other than exactly one row with exactly one column aborts the run, zero rows
        // included. A lookup that may find nothing must call query instead, as location does.
        if (!result.ok || result.rows.size() != 1 || result.rows.first().size() != 1)
            qFatal("expected one value from %s (%s, %lld rows)", qPrintable(sql), qPrintable(result.error),
                   qlonglong(result.rows.size()));
        return result.rows.first().first();
    }

private:
    // Owned by this object; null whenever the open failed.
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// Makes a SQL string literal by doubling each single quote and wrapping the result in quotes:
// O'Neil becomes 'O''Neil'. The literal is pasted into the statement text; no statement in this
// file binds parameters.
QString sqlText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// One stock movement as MaterialAction stores it.
struct Movement
{
    // Written to MaterialAction.TypeAct as is. As their names say, the test rows use 0 for
    // receipts, 1 for shippings, 2 for transfers, and 10 and 11 for a returned rent and a returned
    // loan.
    int typeAct = 0;
    double quantity = 0; // as stored: shippings negated, returned rents 0
    QString from;        // location name or empty
    QString to;
    // 1 marks a rent or loan; the history views then show Rent or Loan in their mark column.
    int rent = 0;
    // Written to EstQuantity; the test rows set it only on returned rents and loans.
    double estQuantity = 0;
};

// The per-location statement in SQLite form: derived tables in
// parentheses, isnull(x) as ((x) IS NULL).
QString perLocationQuery(qint64 itemKey)
{
    // The key is pasted as digits into both derived tables, and each one filters MaterialAction to
    // this item before grouping.
    const QString key = QString::number(itemKey);
    // One row per location whose figure for the item is not zero. The first derived table sums
    // Quantity by ToLocation. The second sums by FromLocation with transfers (TypeAct 2) negated;
    // shippings need no sign change because they are stored negative. NULL from a side with no
    // movements reads as 0. Example: receive 10 to A, transfer 4 from A to B, ship -3 from B gives
    // A = 10 + -4 = 6 and B = 4 + -3 = 1. The sum repeated in the where clause drops a location
    // netting 0, such as 2 received and -2 shipped.
    return QStringLiteral(
               "select Location.GroupID,iif(((MaterialLocation.To_Location) IS NULL),0,MaterialLocation."
               "To_Location)+iif(((MaterialLocfrom.From_Location) IS NULL),0,MaterialLocfrom.From_Location) "
               "As On_Location from (Location ") +
           QStringLiteral(
               " LEFT JOIN (SELECT Sum(MaterialAction.Quantity) AS To_Location, MaterialAction.ToLocation "
               "from MaterialAction Where MaterialAction.MaterialKey = ") +
           key +
           QStringLiteral(" GROUP BY MaterialAction.ToLocation) AS MaterialLocation ON Location.GroupID = "
                          "MaterialLocation.ToLocation)") +
           QStringLiteral(" LEFT JOIN (SELECT Sum(iif(MaterialAction.TypeAct=2, -MaterialAction.Quantity,"
                          "MaterialAction.Quantity)) AS From_Location, MaterialAction.FromLocation from "
                          "MaterialAction Where MaterialAction.MaterialKey = ") +
           key +
           QStringLiteral(" GROUP BY MaterialAction.FromLocation) AS MaterialLocfrom ON Location.GroupID = "
                          "MaterialLocfrom.FromLocation") +
           QStringLiteral(
               " where iif(((MaterialLocation.To_Location) IS NULL),0,MaterialLocation.To_Location)+iif("
               "((MaterialLocfrom.From_Location) IS NULL),0,MaterialLocfrom.From_Location) <> 0");
}

// OnLocationQuantity in SQLite form: one item at one location,
// joined through MaterialList.
// The item list joined with what arrived at and what left the location.
QString ItemsWithLocationSums(qint64 locationKey)
{
    // Both derived tables filter on this location but group by item, the reverse of
    // perLocationQuery. Each MaterialList row thus gets what reached the location and what left
    // it, NULL where nothing did.
    const QString loc = QString::number(locationKey);
    // Returns only a FROM fragment, with no select list or where clause, so onLocationQuery and
    // locationListQuery wrap their own figure and filter around the same joins.
    return QStringLiteral(
               "(MaterialList  LEFT JOIN (SELECT Sum(MaterialAction.Quantity) AS To_Location, "
               "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.ToLocation = ") +
           loc +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey) AS MaterialLocation ON MaterialList.PKey = "
                          "MaterialLocation.MaterialKey)") +
           QStringLiteral(
               " LEFT JOIN (SELECT Sum(iif(MaterialAction.TypeAct=2, -MaterialAction.Quantity,"
               "MaterialAction.Quantity)) AS From_Location, MaterialAction.MaterialKey from MaterialAction "
               "Where MaterialAction.FromLocation = ") +
           loc +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey) AS MaterialLocfrom ON MaterialList.PKey = "
                          "MaterialLocfrom.MaterialKey");
}

QString onLocationQuery(qint64 itemKey, qint64 locationKey)
{
    // Filters by item only, not by the figure, so an item that nets to zero still gives one row
    // with 0. The gadget that received 2 and shipped -2 at B reads 0 here, while locationListQuery
    // leaves it out. An item missing from MaterialList would give no row and make value() abort.
    return QStringLiteral(
               "select iif(((MaterialLocation.To_Location) IS NULL),0,MaterialLocation.To_Location)+iif(("
               "(MaterialLocfrom.From_Location) IS NULL),0,MaterialLocfrom.From_Location) As On_Location "
               "from ") +
           ItemsWithLocationSums(locationKey) + QStringLiteral(" where MaterialList.PKey=") +
           QString::number(itemKey);
}

// QueryStringMaterialLocation (default columns) in SQLite form.
QString locationListQuery(qint64 locationKey)
{
    // One string serves both as the On_Location column and as the filter, so the listed figure and
    // the test for zero are the same expression.
    const QString onLocation = QStringLiteral(
        "iif(((MaterialLocation.To_Location) IS NULL),0,MaterialLocation.To_Location)+iif(((MaterialLocfrom."
        "From_Location) IS NULL),0,MaterialLocfrom.From_Location)");
    // Items that net to zero at the location are left out: with the widget at 1 and the gadget at
    // 0 at B, only the widget is listed.
    return QStringLiteral("select PKey , MaterialName, MUnit, Cost,") + onLocation +
           QStringLiteral(" As On_Location from ") + ItemsWithLocationSums(locationKey) +
           QStringLiteral(" where ") + onLocation + QStringLiteral(" <> 0");
}

// The stored queries the windows read; viewExistsAndSelects turns each name into one data row. The
// function-local static builds the list once, on first use.
const QStringList &specifiedViews()
{
    static const QStringList views = {
        // inventory
        QStringLiteral("MaterialList"),
        QStringLiteral("MaterialOnHand"),
        QStringLiteral("MaterialReceiv"),
        QStringLiteral("MaterialShipp"),
        QStringLiteral("MaterialTransfer"),
        QStringLiteral("MaterialReceivCompany"),
        QStringLiteral("MaterialShipCompany"),
        QStringLiteral("MaterialActRecRent"),
        QStringLiteral("MaterialActShipRent"),
        QStringLiteral("CompanyList"),
        QStringLiteral("PersonList"),
        QStringLiteral("UserList"),
        // project features
        QStringLiteral("DocumentList"),
        QStringLiteral("ProjectList"),
        QStringLiteral("TaskList"),
        QStringLiteral("MonAccountList"),
        QStringLiteral("MoneyActionList"),
        QStringLiteral("MaterialStock"),
        QStringLiteral("MaterialUsage"),
        QStringLiteral("MaterialUsageEstAct"),
        QStringLiteral("MatActionSumTask"),
        QStringLiteral("PersonUsage"),
        QStringLiteral("PersonUsageAct"),
        QStringLiteral("PredTaskO"),
        QStringLiteral("ProjTaskName"),
        QStringLiteral("CalendarRepr"),
        QStringLiteral("MaterialListRecRent"),
    };
    return views;
}

// Splits a space-separated list and skips empty parts, so doubled or trailing spaces in the
// literals add no empty names; Latin-1 covers every identifier used here.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Registers Movement with the meta-type system, which QTest needs before QList<Movement> can be a
// data column read back with QFETCH.
Q_DECLARE_METATYPE(Movement)

class TestStoredQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before and cleanup after every test function and every data row, so each
    // run works on its own connection.
    void init();
    void cleanup();

    // Each _data slot declares columns and adds rows, and QtTest runs the matching test slot once
    // per row.
    void templatesAreBuilt_data();
    void templatesAreBuilt();
    void bothTemplatesHoldTheSameSchema();
    void viewExistsAndSelects_data();
    void viewExistsAndSelects();
    void columnsExist_data();
    void columnsExist();
    void viewColumnOrder_data();
    void viewColumnOrder();
    void usersTableIsEmptyWithDefaults();
    void rentGroupHasItsRows();
    void linkAndGroupDefaultsAreZero_data();
    void linkAndGroupDefaultsAreZero();
    void onHandArithmetic_data();
    void onHandArithmetic();
    void locationListAndOnLocationQuantity();
    void zeroLevelAndFilterConditions_data();
    void zeroLevelAndFilterConditions();
    void historyViewsByPosition();
    void companyHistoryViewsByPosition();
    void rentViewsListOpenRents();
    void textComparesWithoutCase_data();
    void textComparesWithoutCase();
    void deleteGuardsAndStatementsRun_data();
    void deleteGuardsAndStatementsRun();

private:
    // Helpers that add rows on m_db and return the found or new key; a failing insert aborts the
    // run through exec.
    qint64 location(const QString &name);
    qint64 company(const QString &name);
    qint64 item(const QString &name);
    qint64 addMovement(qint64 itemKey, const Movement &movement,
                       const QString &date = QStringLiteral("2024-03-01 00:00:00"), qint64 companyKey = 0,
                       double price = 0);
    // Maps location names to the item's per-location figures; see perLocation below.
    QMap<QString, double> perLocation(qint64 itemKey);

    // Recreated in init and reset in cleanup. The tests that need other databases open their own
    // Database object instead.
    std::unique_ptr<Database> m_db;
};

void TestStoredQueries::init()
{
    // A copy of the stocklan.ddb template is opened for this run. The checks that expect first
    // keys depend on that copy holding only the template's rows: Acme must become company 1, and a
    // new RentGroup row must become 3.
    m_db = std::make_unique<Database>(
        TestHome::copyTemplate(QStringLiteral("stocklan.mdb"), QStringLiteral("stocklan.ddb")));
    // A failed open fails this row before the test slot runs.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->openError()));
}

void TestStoredQueries::cleanup()
{
    // Closes the connection before the next init copies the template again.
    m_db.reset();
}

qint64 TestStoredQueries::location(const QString &name)
{
    // The name is looked up first, so repeated calls for A or B, from addMovement or from a test,
    // return the same key. A query error counts as not found and falls through to the insert.
    const QueryResult found =
        m_db->query(QStringLiteral("select GroupID from Location where GroupName=") + sqlText(name));
    if (found.ok && !found.rows.isEmpty())
        return found.rows.first().first().toLongLong();
    // GroupName and Fullname both get the name, since %1 appears twice and arg fills every copy.
    return m_db->exec(
        QStringLiteral("insert into Location (GroupName, Fullname) values (%1, %1)").arg(sqlText(name)));
}

qint64 TestStoredQueries::company(const QString &name)
{
    // Inserts without a lookup, so two calls with one name give two companies. The returned key is
    // what Vendor and the movements' Company column point at.
    return m_db->exec(
        QStringLiteral("insert into Company (CompanyName, FullName) values (%1, %1)").arg(sqlText(name)));
}

qint64 TestStoredQueries::item(const QString &name)
{
    // Every item gets unit pcs and cost 1.5; the filter row Cost >1 expects all three items
    // because of this 1.5.
    return m_db->exec(
        QStringLiteral("insert into Material (MaterialName, MUnit, Cost) values (%1, 'pcs', 1.5)")
            .arg(sqlText(name)));
}

qint64 TestStoredQueries::addMovement(qint64 itemKey, const Movement &movement, const QString &date,
                                      qint64 companyKey, double price)
{
    // An empty name gives key 0 instead of a location, the same value the location columns default
    // to when no location is named.
    const qint64 from = movement.from.isEmpty() ? 0 : location(movement.from);
    const qint64 to = movement.to.isEmpty() ? 0 : location(movement.to);
    // QString::arg replaces the lowest-numbered placeholder left, every copy of it, on each call.
    // The date therefore fills both %3 places, DateAct and DateBack, and %10 is read as its own
    // placeholder after %9. The returned rowid is what the history tests compare with each view's
    // first column.
    return m_db->exec(
        QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, "
                       "Company, FromLocation, ToLocation, Rent, DateBack, EstQuantity) values "
                       "(%1, %2, '%3', %4, %5, %6, %7, %8, %9, '%3', %10)")
            .arg(itemKey)
            .arg(movement.typeAct)
            .arg(date)
            .arg(movement.quantity)
            .arg(price)
            .arg(companyKey)
            .arg(from)
            .arg(to)
            .arg(movement.rent)
            .arg(movement.estQuantity));
}

QMap<QString, double> TestStoredQueries::perLocation(qint64 itemKey)
{
    // Turns the per-location rows into name-to-figure pairs, so tests compare names instead of
    // keys that depend on insert order. QMap keeps its keys sorted, which is why each expected
    // location list is written in sorted order.
    QMap<QString, double> figures;
    const QueryResult result = m_db->query(perLocationQuery(itemKey));
    // A failed statement aborts the run, since no figures could be compared without it.
    if (!result.ok)
        qFatal("per-location query failed: %s", qPrintable(result.error));
    for (const QVariantList &row : result.rows) {
        // One lookup per row; value() aborts if a GroupID has no Location row. Two locations with
        // one name would collapse into one key, with the later row's figure kept.
        const QString name = m_db->value(QStringLiteral("select GroupName from Location where GroupID=") +
                                         QString::number(row.at(0).toLongLong()))
                                 .toString();
        figures.insert(name, row.at(1).toDouble());
    }
    return figures;
}

void TestStoredQueries::templatesAreBuilt_data()
{
    // Both templates go through the same checks.
    QTest::addColumn<QString>("name");
    QTest::newRow("stocklan.ddb") << QStringLiteral("stocklan.ddb");
    QTest::newRow("basestk.ddb") << QStringLiteral("basestk.ddb");
}

void TestStoredQueries::templatesAreBuilt()
{
    QFETCH(QString, name);
    // The template itself must exist at its path before a copy of it is opened.
    const QString path = TestHome::templatePath(name);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QString copy = TestHome::copyTemplate(QStringLiteral("check.mdb"), name);
    Database db(copy);
    QVERIFY2(db.isOpen(), qPrintable(db.openError()));
    // A rollback journal: the file is complete whenever no write runs.
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    // integrity_check gives the single row ok when it finds nothing wrong. With problems it gives
    // one row per problem, which makes value() abort.
    QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // No file named after the template with .tmp appended may be left beside it.
    QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
}

void TestStoredQueries::bothTemplatesHoldTheSameSchema()
{
    // Ordering by type and name makes the comparison independent of creation order. The sql column
    // holds each object's CREATE text, so even one definition spelled differently fails.
    const QString schemaSql = QStringLiteral("select type, name, sql from sqlite_master order by type, name");
    Database a(TestHome::copyTemplate(QStringLiteral("a.mdb"), QStringLiteral("stocklan.ddb")));
    Database b(TestHome::copyTemplate(QStringLiteral("b.mdb"), QStringLiteral("basestk.ddb")));
    const QueryResult ra = a.query(schemaSql);
    const QueryResult rb = b.query(schemaSql);
    QVERIFY(ra.ok && rb.ok);
    // Keeps two empty schemas from comparing equal; a query on an unopened Database returns ok
    // false and fails the check above.
    QVERIFY(ra.rows.size() > 100);
    QCOMPARE(ra.rows, rb.rows);
}

void TestStoredQueries::viewExistsAndSelects_data()
{
    QTest::addColumn<QString>("view");
    // The view name doubles as the row tag.
    for (const QString &view : specifiedViews())
        QTest::newRow(qPrintable(view)) << view;
}

void TestStoredQueries::viewExistsAndSelects()
{
    QFETCH(QString, view);
    // value() needs exactly one sqlite_master row, so a missing view aborts the whole run rather
    // than failing this row. A table with that name fails the compare.
    QCOMPARE(
        m_db->value(QStringLiteral("select type from sqlite_master where name=") + sqlText(view)).toString(),
        QStringLiteral("view"));
    // Selecting all columns expands the whole view definition, so a view naming a dropped table or
    // column fails here even though sqlite_master lists it.
    const QueryResult result = m_db->query(QStringLiteral("select * from ") + view);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!result.columns.isEmpty());
}

void TestStoredQueries::columnsExist_data()
{
    // Each row names one table or view and the columns the program reads from it. Rows built in a
    // loop share one column list across tables of the same shape.
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QStringList>("columns");

    // Tables, with the spellings the program uses (names compare
    // without regard to case).
    QTest::newRow("Material")
        << "Material"
        << words("PKey MaterialName MaterialID MaterialLabel BarCode MUnit Cost SalesPrice OnHand "
                 "Categories CType cType Manufacturer Vendor Color Size Model Warranty Notes Photo "
                 "UserRecord TimeRecord");
    QTest::newRow("MaterialAction")
        << "MaterialAction"
        << words("PKey MaterialKey TypeAct DateAct Quantity Price Company FromLocation "
                 "ToLocation Rent DateBack EstQuantity EstPrice TaskKey UserRecord TimeRecord");
    // The group and type tables share one shape; every spelling the program uses for a name is
    // listed, so each one is tried against the schema.
    for (const char *table : {"MaterialGroup", "Materialgroup", "MaterialType", "CompanyGroup", "CompanyType",
                              "PersonGroup", "PersonType", "UsersGroup", "UsersType", "RentGroup",
                              "ProjectGroup", "DocumentGroup", "Documentgroup", "DocumentType"})
        QTest::newRow(table) << table << words("GroupID GroupName Parent Ierarch Code code");
    QTest::newRow("Location") << "Location"
                              << words("GroupID GroupName Parent Ierarch Code Fullname FullName");
    QTest::newRow("Manufacturer") << "Manufacturer"
                                  << words("GroupID GroupName Parent Ierarch Code Fullname");
    for (const char *table : {"MaterialABC", "CompanyABC", "PersonABC", "UsersABC", "DocumentABC"})
        QTest::newRow(table) << table << words("GroupID GroupName Parent Ierarch Code TimeRecord UserRecord");
    QTest::newRow("Company")
        << "Company"
        << words("PKey CompanyName FullName Fullname Parent Categories CType cType "
                 "BillingAddress1 BillingAddress2 BillingAddress3 BillingAddress4 BillingCity "
                 "BillingState BillingCountry BillingPostalCode ShippAddress1 ShippAddress2 "
                 "ShippAddress3 ShippAddress4 ShippCity ShippState ShippCountry ShippPostalCode "
                 "Phone1 Phone2 Fax Email WebPage Webpage Contact ContactKey AltContact "
                 "AltContactKey PaymentTerm CreditLimit ResaleNumber AccountNumber Bank Comments "
                 "InActive UserRecord");
    QTest::newRow("Person")
        << "Person"
        << words("PKey Title FirstName MiddleName LastName Suffix Fullname CompanyKey Department "
                 "JobTitle Street Street2 Street3 City State PostalCode Country Phone Phone2 "
                 "MobilePhone Fax Birthday EmailAddress WebPage HourlyRate Categories CType Parent "
                 "UserRecord TimeRecord");
    QTest::newRow("users")
        << "users"
        << words("PKey UserName UPassword Status PersonKey Categories CType MaterialNew "
                 "MaterialEdit MaterialShow CompanyNew CompanyEdit CompanyShow PersonNew PersonEdit "
                 "PersonShow DocumentNew DocumentEdit DocumentShow DocumentShowOnly ProjectNew "
                 "ProjectEdit ProjectShow TaskNew TaskEdit TaskShow TaskShowOnly AccountNew "
                 "AccountEdit AccountShow UserRecord TimeRecord");
    QTest::newRow("Users") << "Users" << words("PKey UserName");
    QTest::newRow("Project")
        << "Project"
        << words("PKey ProjectName PrFullName StartDate DeliveryDate Parent Manager Percent "
                 "Categories");
    QTest::newRow("Task") << "Task"
                          << words(
                                 "PKey TskName StartDate DeliveryDate PercentComplete Project Status Notes");
    QTest::newRow("Predecessor") << "Predecessor" << words("PKey TaskKey PredTask PredType");
    for (const char *table : {"PersonJob", "PersonJobEst"})
        QTest::newRow(table)
            << table
            << words("PKey PersonKey TaskKey DateFrom DateTo JobHours ActRate EstJobHours EstRate "
                     "Company");
    QTest::newRow("Document") << "Document"
                              << words(
                                     "PKey DocumentName Subject DateCreate DateRec DateRepl Categories CType "
                                     "PersonFrom PersonTo CompanyFrom CompanyTo ProjectKey ParentD");
    QTest::newRow("DocumentAssign") << "DocumentAssign" << words("PKey DocumentKey");
    QTest::newRow("DocumentFiles") << "DocumentFiles" << words("PKey DocumentKey");
    QTest::newRow("MonAccount") << "MonAccount" << words("PKey");
    QTest::newRow("MonAccountAction")
        << "MonAccountAction" << words("PKey AccountKey CurrRate DateAct TaskKey");
    QTest::newRow("Calendar")
        << "Calendar" << words("PKey ESubject StartDate FinishDate Notes Remind RemDate RemPeriod RemUnit");
    QTest::newRow("Department") << "Department" << words("DepartmentDesc Parent Ierarch");
    QTest::newRow("Statusn") << "Statusn" << words("StatusDesc");
    QTest::newRow("StatusRepl") << "StatusRepl" << words("ReplDesc");
    QTest::newRow("Priority") << "Priority" << words("PriorityDesc");

    // Views: the columns the lists show, filter on and guard deletes with.
    QTest::newRow("MaterialList")
        << "MaterialList"
        << words("PKey MaterialName MUnit Cost SumQuantity SalesPrice Category BarCode "
                 "MaterialLabel MaterialType CompanyName MaterialID Categories CType cType "
                 "Manufacturer Vendor");
    QTest::newRow("MaterialOnHand") << "MaterialOnHand" << words("MaterialKey SumQuantity");
    for (const char *view : {"MaterialReceiv", "MaterialShipp", "MaterialTransfer"})
        QTest::newRow(view) << view << words("PKey MaterialKey DateAct");
    for (const char *view : {"MaterialReceivCompany", "MaterialShipCompany"})
        QTest::newRow(view) << view << words("PKey Company DateAct");
    QTest::newRow("CompanyList")
        << "CompanyList"
        << words("PKey CompanyName FullName BillingAddress1 BillingAddress2 BillingAddress3 "
                 "BillingAddress4 BillingCity BillingState BillingCountry BillingPostalCode "
                 "Phone1 Phone2 Fax Email WebPage AccountNumber Bank CreditLimit CurrBalance "
                 "Contact AltContact CompanyType ResaleNumber Category Categories CType cType");
    QTest::newRow("PersonList")
        << "PersonList"
        << words("PKey Title FirstName MiddleName LastName Suffix CompanyName Department "
                 "JobTitle Street Street2 Street3 City State PostalCode Country Phone Phone2 "
                 "MobilePhone Fax Birthday EmailAddress WebPage Category PersonType HourlyRate "
                 "Categories CType CompanyKey Company");
    QTest::newRow("UserList") << "UserList"
                              << words("PKey UserName PersonName Category UserType Categories CType");
    QTest::newRow("DocumentList")
        << "DocumentList"
        << words("PKey DocumentName Subject DateCreate DateRec DateRepl Category PersonFromN "
                 "CompanyFromN DocumentType StatusDesc PriorityDesc ProjectName TskName "
                 "PersonToN CompanytoN ReplDesc Categories CType CompanyFrom CompanyTo "
                 "PersonFrom PersonTo ProjectKey");
}

void TestStoredQueries::columnsExist()
{
    QFETCH(QString, relation);
    QFETCH(QStringList, columns);
    // Each column is prepared on its own, so a failure message names the relation and the column.
    // QVERIFY2 returns at the first bad name, leaving the rest of that row's list unchecked.
    for (const QString &column : columns) {
        const QueryResult result =
            m_db->query(QStringLiteral("select %1 from %2 limit 0").arg(column, relation));
        QVERIFY2(result.ok,
                 qPrintable(relation + QLatin1Char('.') + column + QStringLiteral(": ") + result.error));
    }
}

void TestStoredQueries::viewColumnOrder_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QStringList>("leadingColumns");

    // The rent lists show every field: exactly these six.
    QTest::newRow("MaterialActRecRent")
        << "MaterialActRecRent" << 6 << words("PKey DateAct MaterialName Quantity CompanyName DateBack");
    QTest::newRow("MaterialActShipRent")
        << "MaterialActShipRent" << 6 << words("PKey DateAct MaterialName Quantity CompanyName DateBack");
    // Item histories: 11 columns read by position.
    QTest::newRow("MaterialReceiv") << "MaterialReceiv" << 11 << words("PKey DateAct Quantity Price Amount");
    QTest::newRow("MaterialShipp") << "MaterialShipp" << 11 << words("PKey DateAct Quantity Price Amount");
    QTest::newRow("MaterialTransfer")
        << "MaterialTransfer" << 11 << words("PKey DateAct Quantity Price Amount");
    // Company histories: 9 columns read by position, Company last.
    QTest::newRow("MaterialReceivCompany")
        << "MaterialReceivCompany" << 9 << words("PKey DateAct MaterialName Quantity Price Amount");
    QTest::newRow("MaterialShipCompany")
        << "MaterialShipCompany" << 9 << words("PKey DateAct MaterialName Quantity Price Amount");
    // Exactly the key and the sum, in that order.
    QTest::newRow("MaterialOnHand") << "MaterialOnHand" << 2 << words("MaterialKey SumQuantity");
    // The item column table's fields in its order.
    QTest::newRow("MaterialList")
        << "MaterialList" << -1
        << words("PKey MaterialName MUnit Cost SumQuantity SalesPrice Category BarCode "
                 "MaterialLabel MaterialType CompanyName MaterialID");
}

void TestStoredQueries::viewColumnOrder()
{
    QFETCH(QString, view);
    QFETCH(int, columnCount);
    QFETCH(QStringList, leadingColumns);
    const QueryResult result = m_db->query(QStringLiteral("select * from ") + view);
    QVERIFY2(result.ok, qPrintable(result.error));
    // A negative count means only the leading names are checked.
    if (columnCount >= 0)
        QCOMPARE(result.columns.size(), columnCount);
    // mid returns fewer names when the view has fewer columns than listed, so the compare fails in
    // that case too.
    QCOMPARE(result.columns.mid(0, leadingColumns.size()), leadingColumns);
    // Holds for MaterialReceivCompany and MaterialShipCompany, whose last column is the company
    // key that the company history queries filter on.
    if (view.endsWith(QStringLiteral("Company")))
        QCOMPARE(result.columns.last(), QStringLiteral("Company"));
}

void TestStoredQueries::usersTableIsEmptyWithDefaults()
{
    // The template ships with no users, so after the insert below the admin is the only row.
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from users")).toLongLong(), 0);
    // The first start adds "admin" naming only these columns; the
    // defaults must make it an administrator without a person and rights.
    m_db->exec(QStringLiteral("insert into users (UserName, UPassword) values ('admin', '')"));
    const QueryResult row = m_db->query(
        QStringLiteral("select Status, PersonKey, CompanyNew, CompanyEdit, MaterialNew from users"));
    QVERIFY(row.ok);
    QCOMPARE(row.rows.size(), 1);
    // Each of the five columns must be a real 0. A NULL would also convert to 0, which is why
    // isNull is checked first.
    for (const QVariant &value : row.rows.first()) {
        QVERIFY(!value.isNull());
        QCOMPARE(value.toLongLong(), 0);
    }
    // UserName is stored as admin; matching ADMIN here and Admin through UserList needs
    // comparisons on that column to ignore case, in the table and in the view.
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from users where UserName='ADMIN'")).toLongLong(),
             1);
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from UserList where UserName='Admin'")).toLongLong(),
             1);
}

void TestStoredQueries::rentGroupHasItsRows()
{
    // Sorted only for a stable order; the map below keys by GroupID anyway.
    const QueryResult result = m_db->query(
        QStringLiteral("select GroupID, GroupName, Parent, Code from RentGroup order by Parent, GroupName"));
    QVERIFY(result.ok);
    QMap<qlonglong, QString> rows;
    for (const QVariantList &row : result.rows) {
        QCOMPARE(row.at(2).toLongLong(), 0); // top-level nodes
        rows.insert(row.at(0).toLongLong(), row.at(1).toString());
    }
    // The root (id 0) and the node 1 list the items rented in, the node 2 the
    // items lent out.
    QCOMPARE(rows.keys(), (QList<qlonglong>{1, 2}));
    QCOMPARE(rows.value(1), QStringLiteral("Received on rent"));
    QCOMPARE(rows.value(2), QStringLiteral("Shipped on loan"));
    // Groups added later are numbered after the fixed rows.
    const qint64 added = m_db->exec(QStringLiteral("insert into RentGroup (GroupName) values ('x')"));
    // The new row takes 3, one past the highest fixed id 2.
    QCOMPARE(added, 3);
}

void TestStoredQueries::linkAndGroupDefaultsAreZero_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("check");

    // Each group table gets a row naming only GroupName, so Parent must come from its column
    // default.
    for (const char *table :
         {"Location", "Manufacturer", "MaterialGroup", "MaterialType", "CompanyGroup", "CompanyType",
          "PersonGroup", "PersonType", "UsersGroup", "UsersType", "MaterialABC", "CompanyABC", "PersonABC",
          "UsersABC", "ProjectGroup", "DocumentGroup", "DocumentType"})
        QTest::newRow(table)
            << QStringLiteral("insert into %1 (GroupName) values ('g')").arg(QLatin1String(table))
            << QStringLiteral("select Parent from %1 where GroupName='g'").arg(QLatin1String(table));
    for (const char *column : {"Categories", "CType", "Manufacturer", "Vendor"})
        QTest::newRow(qPrintable(QStringLiteral("Material.") + QLatin1String(column)))
            << QStringLiteral("insert into Material (MaterialName) values ('m')")
            << QStringLiteral("select %1 from Material where MaterialName='m'").arg(QLatin1String(column));
    for (const char *column : {"Parent", "Categories", "CType", "ContactKey", "AltContactKey", "InActive"})
        QTest::newRow(qPrintable(QStringLiteral("Company.") + QLatin1String(column)))
            << QStringLiteral("insert into Company (CompanyName) values ('c')")
            << QStringLiteral("select %1 from Company where CompanyName='c'").arg(QLatin1String(column));
    // MaterialKey 77 appears in both statements only so the select finds the row just inserted.
    for (const char *column :
         {"Company", "FromLocation", "ToLocation", "Rent", "EstQuantity", "EstPrice", "TaskKey"})
        QTest::newRow(qPrintable(QStringLiteral("MaterialAction.") + QLatin1String(column)))
            << QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, Quantity) values (77, 0, 1)")
            << QStringLiteral("select %1 from MaterialAction where MaterialKey=77")
                   .arg(QLatin1String(column));
    QTest::newRow("Person.CompanyKey") << QStringLiteral("insert into Person (LastName) values ('p')")
                                       << QStringLiteral("select CompanyKey from Person where LastName='p'");
}

void TestStoredQueries::linkAndGroupDefaultsAreZero()
{
    QFETCH(QString, insert);
    QFETCH(QString, check);
    // The insert names only some columns, so the checked column takes its default.
    m_db->exec(insert);
    const QVariant value = m_db->value(check);
    // Checked before the number because a NULL would also convert to 0.0.
    QVERIFY2(!value.isNull(), "column default is null");
    QCOMPARE(value.toDouble(), 0.0);
}

void TestStoredQueries::onHandArithmetic_data()
{
    // Each Movement is given in field order: typeAct, quantity, from, to, rent, estQuantity;
    // omitted fields stay 0 or empty.
    QTest::addColumn<QList<Movement>>("movements");
    QTest::addColumn<QVariant>("total"); // null: no movement
    QTest::addColumn<QStringList>("locations");
    QTest::addColumn<QList<double>>("figures");

    QTest::newRow("no movement") << QList<Movement>{} << QVariant() << QStringList{} << QList<double>{};
    // A gets 10 in and 4 out by transfer, 6; B gets 4 in and -3 shipped, 1. The total leaves the
    // transfer out: 10 + -3 = 7.
    QTest::newRow("receive 10 at A, transfer 4 A to B, ship 3 from B")
        << QList<Movement>{{0, 10, {}, QStringLiteral("A")},
                           {2, 4, QStringLiteral("A"), QStringLiteral("B")},
                           {1, -3, QStringLiteral("B"), {}}}
        << QVariant(7.0) << QStringList{QStringLiteral("A"), QStringLiteral("B")} << QList<double>{6, 1};
    // The return's quantity 0 adds nothing anywhere, so A and the total stay 10.
    QTest::newRow("returned receiving rent counts nowhere")
        << QList<Movement>{{0, 10, {}, QStringLiteral("A")}, {10, 0, {}, QStringLiteral("A"), 1, 4}}
        << QVariant(10.0) << QStringList{QStringLiteral("A")} << QList<double>{10};
    QTest::newRow("returned loan counts nowhere")
        << QList<Movement>{{0, 10, {}, QStringLiteral("A")}, {11, 0, QStringLiteral("A"), {}, 1, 3}}
        << QVariant(10.0) << QStringList{QStringLiteral("A")} << QList<double>{10};
    // The open rent adds 4 and the open loan -3, just like ordinary movements: 10 + 4 - 3 = 11, at
    // A and in total.
    QTest::newRow("open rent and open loan count")
        << QList<Movement>{{0, 10, {}, QStringLiteral("A")},
                           {0, 4, {}, QStringLiteral("A"), 1},
                           {1, -3, QStringLiteral("A"), {}, 1}}
        << QVariant(11.0) << QStringList{QStringLiteral("A")} << QList<double>{11};
    // 2 + -2 = 0 at A, so the where clause drops A. The total is 0, not null, because movements
    // exist.
    QTest::newRow("location that cancels out is not listed")
        << QList<Movement>{{0, 2, {}, QStringLiteral("A")}, {1, -2, QStringLiteral("A"), {}}} << QVariant(0.0)
        << QStringList{} << QList<double>{};
    // A transfer from A to A adds 2 on the ToLocation side and -2 on the FromLocation side,
    // netting 0.
    QTest::newRow("transfer within one location changes nothing")
        << QList<Movement>{{0, 5, {}, QStringLiteral("A")}, {2, 2, QStringLiteral("A"), QStringLiteral("A")}}
        << QVariant(5.0) << QStringList{QStringLiteral("A")} << QList<double>{5};
    // The shipping is stored as a positive 2, so it adds at A: 1 + 2 = 3.
    QTest::newRow("negative shipping adds at its source")
        << QList<Movement>{{0, 1, {}, QStringLiteral("A")}, {1, 2, QStringLiteral("A"), {}}} << QVariant(3.0)
        << QStringList{QStringLiteral("A")} << QList<double>{3};
    // An item with movements but only transfers has the total 0, not null:
    // null stays reserved for "no movement at all".
    QTest::newRow("only transfers: total 0")
        << QList<Movement>{{2, 5, QStringLiteral("A"), QStringLiteral("B")}} << QVariant(0.0)
        << QStringList{QStringLiteral("A"), QStringLiteral("B")} << QList<double>{-5, 5};
}

void TestStoredQueries::onHandArithmetic()
{
    QFETCH(QList<Movement>, movements);
    QFETCH(QVariant, total);
    QFETCH(QStringList, locations);
    QFETCH(QList<double>, figures);

    // A second item with movements at the same locations must not leak in.
    const qint64 other = item(QStringLiteral("Other"));
    addMovement(other, {0, 100, {}, QStringLiteral("A")});
    addMovement(other, {0, 50, {}, QStringLiteral("B")});

    const qint64 widget = item(QStringLiteral("Widget"));
    for (const Movement &movement : movements)
        addMovement(widget, movement);

    const QString key = QString::number(widget);
    // value() on both views also demands exactly one row for the widget, even when it has no
    // movements.
    const QVariant listed =
        m_db->value(QStringLiteral("select SumQuantity from MaterialList where PKey=") + key);
    const QVariant onHand =
        m_db->value(QStringLiteral("select SumQuantity from MaterialOnHand where MaterialKey=") + key);
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from MaterialOnHand where MaterialKey=") + key)
                 .toLongLong(),
             1);
    // A null total means no movement, and both views must then give NULL, not 0.
    if (total.isNull()) {
        QVERIFY(listed.isNull());
        QVERIFY(onHand.isNull());
    } else {
        QVERIFY(!listed.isNull());
        QCOMPARE(listed.toDouble(), total.toDouble());
        QCOMPARE(onHand.toDouble(), total.toDouble());
    }

    const QMap<QString, double> actual = perLocation(widget);
    // A location the where clause wrongly keeps or drops changes this sorted list of names.
    QCOMPARE(actual.keys(), locations);
    for (int i = 0; i < locations.size(); ++i)
        QCOMPARE(actual.value(locations.at(i)), figures.at(i));

    // The sum over the locations is the total.
    double sum = 0;
    for (double figure : figures)
        sum += figure;
    // Ties the two figures together: the per-location figures add up to the on-hand total, or to 0
    // when there is none.
    QCOMPARE(sum, total.isNull() ? 0.0 : total.toDouble());

    // The other item keeps its 100 + 50, whatever the row did to the widget.
    QCOMPARE(m_db->value(QStringLiteral("select SumQuantity from MaterialList where PKey=") +
                         QString::number(other))
                 .toDouble(),
             150.0);
}

void TestStoredQueries::locationListAndOnLocationQuantity()
{
    const qint64 widget = item(QStringLiteral("Widget"));
    const qint64 gadget = item(QStringLiteral("Gadget"));
    // The same moves as the onHandArithmetic example: widget 6 at A and 1 at B; gadget 2 - 2 = 0
    // at B.
    addMovement(widget, {0, 10, {}, QStringLiteral("A")});
    addMovement(widget, {2, 4, QStringLiteral("A"), QStringLiteral("B")});
    addMovement(widget, {1, -3, QStringLiteral("B"), {}});
    addMovement(gadget, {0, 2, {}, QStringLiteral("B")});
    addMovement(gadget, {1, -2, QStringLiteral("B"), {}});
    // location() finds the keys addMovement created instead of inserting new ones.
    const qint64 a = location(QStringLiteral("A"));
    const qint64 b = location(QStringLiteral("B"));

    QCOMPARE(m_db->value(onLocationQuery(widget, a)).toDouble(), 6.0);
    QCOMPARE(m_db->value(onLocationQuery(widget, b)).toDouble(), 1.0);
    // The per-item query still returns a row for a zero figure; only the list below drops it.
    QCOMPARE(m_db->value(onLocationQuery(gadget, b)).toDouble(), 0.0);

    const QueryResult atB = m_db->query(locationListQuery(b));
    QVERIFY2(atB.ok, qPrintable(atB.error));
    // Names come from the select list and the On_Location alias, in that order.
    QCOMPARE(atB.columns, words("PKey MaterialName MUnit Cost On_Location"));
    QCOMPARE(atB.rows.size(), 1); // the gadget's 0 is not listed
    QCOMPARE(atB.rows.first().at(0).toLongLong(), widget);
    QCOMPARE(atB.rows.first().at(4).toDouble(), 1.0);
}

void TestStoredQueries::zeroLevelAndFilterConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("names");

    // Node conditions and filter fragments.
    QTest::newRow("zero level") << " where SumQuantity=0 or SumQuantity is null" << words("Empty Nothing");
    QTest::newRow("zero level with filter")
        << " where (SumQuantity=0 or SumQuantity is null) AND  CompanyName ='acme'" << words("Nothing");
    QTest::newRow("on hand filter") << " where  SumQuantity >5" << words("Stocked");
    // SQLite's LIKE ignores ASCII case by default, so %CM% matches Acme, the vendor of Nothing and
    // Stocked.
    QTest::newRow("vendor like") << " where  CompanyName LIKE '%CM%'" << words("Nothing Stocked");
    // Empty and Nothing fall between a and o only when case is ignored; byte-wise E and N sort
    // before a. Stocked falls outside either way.
    QTest::newRow("name range") << " where  MaterialName  Between 'a' AND 'o'" << words("Empty Nothing");
    QTest::newRow("letter") << " where MaterialName Like 's%'" << words("Stocked");
    // Categories defaults to 0 for all three items.
    QTest::newRow("category root") << " where Categories=0" << words("Empty Nothing Stocked");
    QTest::newRow("vendor node") << " where Vendor=1" << words("Nothing Stocked");
    // item() gives every item cost 1.5, so all three pass.
    QTest::newRow("cost") << " where  Cost >1" << words("Empty Nothing Stocked");
}

void TestStoredQueries::zeroLevelAndFilterConditions()
{
    QFETCH(QString, condition);
    QFETCH(QStringList, names);

    // Acme must be company 1 because the update below and the vendor node row both use the literal
    // key 1.
    const qint64 acme = company(QStringLiteral("Acme"));
    QCOMPARE(acme, 1);
    item(QStringLiteral("Empty"));
    const qint64 nothing = item(QStringLiteral("Nothing"));
    const qint64 stocked = item(QStringLiteral("Stocked"));
    // Only Nothing and Stocked get Acme as vendor; Empty keeps the default 0.
    m_db->exec(
        QStringLiteral("update Material set Vendor=1 where PKey in (%1, %2)").arg(nothing).arg(stocked));
    // Empty has no movements (SumQuantity NULL), Nothing nets 3 - 3 = 0, and Stocked has 8.
    addMovement(nothing, {0, 3, {}, QStringLiteral("A")});
    addMovement(nothing, {1, -3, QStringLiteral("A"), {}});
    addMovement(stocked, {0, 8, {}, QStringLiteral("A")});

    // Each condition is appended after the view name, the way node conditions and filters are
    // appended; the leading space in each fragment keeps the words apart.
    const QueryResult result = m_db->query(
        QStringLiteral("select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList ") +
        condition);
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList found;
    for (const QVariantList &row : result.rows)
        found << row.at(1).toString();
    // Sorted so the view's row order does not matter. QStringList::sort is case-sensitive, and
    // every expected name starts with a capital.
    found.sort();
    QCOMPARE(found, names);
}

void TestStoredQueries::historyViewsByPosition()
{
    const qint64 acme = company(QStringLiteral("Acme"));
    const qint64 widget = item(QStringLiteral("Widget"));
    // Each movement has its own date so the desc order is fixed; text in the form YYYY-MM-DD
    // hh:mm:ss sorts in time order.
    const qint64 older = addMovement(widget, {0, 10, {}, QStringLiteral("A")},
                                     QStringLiteral("2024-01-05 00:00:00"), acme, 2.5);
    const qint64 rent = addMovement(widget, {0, 4, {}, QStringLiteral("A"), 1},
                                    QStringLiteral("2024-02-01 00:00:00"), acme, 1);
    const qint64 loan = addMovement(widget, {1, -3, QStringLiteral("A"), {}, 1},
                                    QStringLiteral("2024-02-03 00:00:00"), acme, 2);
    // The returned loan carries quantity 0 and estQuantity 2.
    const qint64 returned = addMovement(widget, {11, 0, QStringLiteral("A"), {}, 1, 2},
                                        QStringLiteral("2024-02-04 00:00:00"), acme, 0);
    const qint64 transfer = addMovement(widget, {2, 4, QStringLiteral("A"), QStringLiteral("B")},
                                        QStringLiteral("2024-02-05 00:00:00"));
    // Another item's movements stay out of the widget's history.
    addMovement(item(QStringLiteral("Other")), {0, 1, {}, QStringLiteral("A")});

    // This item's rows, newest first.
    const QString tail = QStringLiteral(" where  MaterialKey=") + QString::number(widget) +
                         QStringLiteral(" order by DateAct desc");

    const QueryResult receiv = m_db->query(QStringLiteral("select * from MaterialReceiv") + tail);
    QVERIFY2(receiv.ok, qPrintable(receiv.error));
    // Receipts only: the rent and the older receipt. The loan, its return, the transfer and the
    // other item's receipt are not here.
    QCOMPARE(receiv.rows.size(), 2);
    const QVariantList &r0 = receiv.rows.at(0); // newest first: the rent
    QCOMPARE(r0.at(0).toLongLong(), rent);
    QCOMPARE(r0.at(1).toString(), QStringLiteral("2024-02-01 00:00:00"));
    QCOMPARE(r0.at(2).toDouble(), 4.0);
    QCOMPARE(r0.at(3).toDouble(), 1.0);
    // Column 4 is quantity times price: 4 * 1 = 4 here, and 10 * 2.5 = 25 in the next row.
    QCOMPARE(r0.at(4).toDouble(), 4.0);
    // For receipts, column 5 holds the company name and column 8 the location received into.
    QCOMPARE(r0.at(5).toString(), QStringLiteral("Acme"));
    QCOMPARE(r0.at(8).toString(), QStringLiteral("A"));
    // Column 10 is the rent mark: Rent for a rented receipt, empty for an ordinary one.
    QCOMPARE(r0.at(10).toString(), QStringLiteral("Rent"));
    const QVariantList &r1 = receiv.rows.at(1);
    QCOMPARE(r1.at(0).toLongLong(), older);
    QCOMPARE(r1.at(2).toDouble(), 10.0);
    QCOMPARE(r1.at(4).toDouble(), 25.0);
    QCOMPARE(r1.at(10).toString(), QString());

    const QueryResult shipp = m_db->query(QStringLiteral("select * from MaterialShipp") + tail);
    QVERIFY2(shipp.ok, qPrintable(shipp.error));
    // The loan and its return both count as shippings; the transfer does not.
    QCOMPARE(shipp.rows.size(), 2);
    const QVariantList &s0 = shipp.rows.at(0); // the returned loan: quantity 0
    QCOMPARE(s0.at(0).toLongLong(), returned);
    // The stored 0 is shown negated like every shipping, and the sign-bit check below catches a
    // -0, which compares equal to 0.
    QCOMPARE(s0.at(2).toDouble(), 0.0);
    QVERIFY(!std::signbit(s0.at(2).toDouble())); // never "-0"
    QCOMPARE(s0.at(10).toString(), QStringLiteral("Loan"));
    const QVariantList &s1 = shipp.rows.at(1);
    QCOMPARE(s1.at(0).toLongLong(), loan);
    QCOMPARE(s1.at(2).toDouble(), 3.0); // shown positive
    QCOMPARE(s1.at(3).toDouble(), 2.0);
    // 3 * 2 = 6, computed from the positive quantity.
    QCOMPARE(s1.at(4).toDouble(), 6.0);
    QCOMPARE(s1.at(5).toString(), QStringLiteral("Acme"));
    QCOMPARE(s1.at(8).toString(), QStringLiteral("A"));
    QCOMPARE(s1.at(10).toString(), QStringLiteral("Loan"));

    const QueryResult moved = m_db->query(QStringLiteral("select * from MaterialTransfer") + tail);
    QVERIFY2(moved.ok, qPrintable(moved.error));
    QCOMPARE(moved.rows.size(), 1);
    const QVariantList &t0 = moved.rows.at(0);
    QCOMPARE(t0.at(0).toLongLong(), transfer);
    QCOMPARE(t0.at(2).toDouble(), 4.0);
    // For a transfer, column 5 holds the source location and column 8 the destination, in the
    // places where receipts put a company and a location.
    QCOMPARE(t0.at(5).toString(), QStringLiteral("A"));
    QCOMPARE(t0.at(8).toString(), QStringLiteral("B"));
    QCOMPARE(t0.at(10).toString(), QString());

    // The item's location rows agree with the histories: A 10+4-3-4 = 7, B 4.
    QMap<QString, double> expected{{QStringLiteral("A"), 7}, {QStringLiteral("B"), 4}};
    QCOMPARE(perLocation(widget), expected);
}

void TestStoredQueries::companyHistoryViewsByPosition()
{
    const qint64 acme = company(QStringLiteral("Acme"));
    const qint64 other = company(QStringLiteral("Other"));
    const qint64 widget = item(QStringLiteral("Widget"));
    // Acme has two receipts and one loan; the 9 received from the other company must not appear
    // under Acme.
    const qint64 rent = addMovement(widget, {0, 4, {}, QStringLiteral("A"), 1},
                                    QStringLiteral("2024-02-01 00:00:00"), acme, 1.5);
    const qint64 newer =
        addMovement(widget, {0, 2, {}, QStringLiteral("B")}, QStringLiteral("2024-03-01 00:00:00"), acme, 3);
    const qint64 loan = addMovement(widget, {1, -3, QStringLiteral("A"), {}, 1},
                                    QStringLiteral("2024-02-03 00:00:00"), acme, 2);
    addMovement(widget, {0, 9, {}, QStringLiteral("A")}, QStringLiteral("2024-02-03 00:00:00"), other, 2);

    const QueryResult received = m_db->query(
        QStringLiteral("select * from MaterialReceivCompany where Company=") + QString::number(acme));
    QVERIFY2(received.ok, qPrintable(received.error));
    QCOMPARE(received.rows.size(), 2);
    // The select has no order by, so newest first must come from the view itself: 2024-03-01
    // before 2024-02-01.
    QCOMPARE(received.rows.at(0).at(0).toLongLong(), newer); // newest first
    const QVariantList &r = received.rows.at(1);
    QCOMPARE(r.at(0).toLongLong(), rent);
    QCOMPARE(r.at(1).toString(), QStringLiteral("2024-02-01 00:00:00"));
    QCOMPARE(r.at(2).toString(), QStringLiteral("Widget"));
    QCOMPARE(r.at(3).toDouble(), 4.0);
    QCOMPARE(r.at(4).toDouble(), 1.5);
    // Column 5 is the amount, 4 * 1.5 = 6; columns 6, 7 and 8 are the location, the mark and the
    // company key.
    QCOMPARE(r.at(5).toDouble(), 6.0);
    QCOMPARE(r.at(6).toString(), QStringLiteral("A"));
    QCOMPARE(r.at(7).toString(), QStringLiteral("Rent"));
    QCOMPARE(r.at(8).toLongLong(), acme);
    // The newer, ordinary receipt has an empty mark.
    QCOMPARE(received.rows.at(0).at(7).toString(), QString());

    const QueryResult shipped = m_db->query(
        QStringLiteral("select * from MaterialShipCompany where Company=") + QString::number(acme));
    QVERIFY2(shipped.ok, qPrintable(shipped.error));
    // Only the loan: no other movement for Acme is a shipping.
    QCOMPARE(shipped.rows.size(), 1);
    const QVariantList &s = shipped.rows.at(0);
    QCOMPARE(s.at(0).toLongLong(), loan);
    QCOMPARE(s.at(2).toString(), QStringLiteral("Widget"));
    QCOMPARE(s.at(3).toDouble(), 3.0);
    // 3 * 2 = 6, again from the positive quantity.
    QCOMPARE(s.at(5).toDouble(), 6.0);
    QCOMPARE(s.at(6).toString(), QStringLiteral("A"));
    QCOMPARE(s.at(7).toString(), QStringLiteral("Loan"));
}

void TestStoredQueries::rentViewsListOpenRents()
{
    const qint64 acme = company(QStringLiteral("Acme"));
    const qint64 widget = item(QStringLiteral("Widget"));
    // The plain receipt of 10 has rent 0 and must not be listed.
    addMovement(widget, {0, 10, {}, QStringLiteral("A")}, QStringLiteral("2024-01-01 00:00:00"), acme, 1);
    const qint64 rentedIn = addMovement(widget, {0, 4, {}, QStringLiteral("A"), 1},
                                        QStringLiteral("2024-01-02 00:00:00"), acme, 1);
    // TypeAct 10 with rent set and quantity 0; this row itself is not listed.
    addMovement(widget, {10, 0, {}, QStringLiteral("A"), 1, 5}, QStringLiteral("2024-01-03 00:00:00"), acme,
                0);
    const qint64 lentOut = addMovement(widget, {1, -3, QStringLiteral("A"), {}, 1},
                                       QStringLiteral("2024-01-04 00:00:00"), acme, 1);
    addMovement(widget, {11, 0, QStringLiteral("A"), {}, 1, 2}, QStringLiteral("2024-01-05 00:00:00"), acme,
                0);
    // An ordinary shipping with rent 0 stays out of the loan list.
    addMovement(widget, {1, -1, QStringLiteral("A"), {}}, QStringLiteral("2024-01-06 00:00:00"), acme, 1);

    const QueryResult in = m_db->query(QStringLiteral("select * from MaterialActRecRent"));
    QVERIFY2(in.ok, qPrintable(in.error));
    // Only the rented receipt. Its columns are read by position: 0 key, 2 item, 3 quantity, 4
    // company.
    QCOMPARE(in.rows.size(), 1);
    QCOMPARE(in.rows.first().at(0).toLongLong(), rentedIn);
    QCOMPARE(in.rows.first().at(2).toString(), QStringLiteral("Widget"));
    QCOMPARE(in.rows.first().at(3).toDouble(), 4.0);
    QCOMPARE(in.rows.first().at(4).toString(), QStringLiteral("Acme"));

    const QueryResult out = m_db->query(QStringLiteral("select * from MaterialActShipRent"));
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(out.rows.first().at(0).toLongLong(), lentOut);
    // The stored -3 is shown as 3.
    QCOMPARE(out.rows.first().at(3).toDouble(), 3.0);

    const QueryResult rentedItems = m_db->query(QStringLiteral("select PKey from MaterialListRecRent"));
    QVERIFY2(rentedItems.ok, qPrintable(rentedItems.error));
    // Only the widget has a rented receipt, so one row.
    QCOMPARE(rentedItems.rows.size(), 1);
}

void TestStoredQueries::textComparesWithoutCase_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qlonglong>("count");

    QTest::newRow("table =") << "select count(*) from Material where MaterialName = 'WIDGET'" << 1LL;
    QTest::newRow("table <>")
        << "select count(*) from Material where MaterialName <> 'wIdGeT' and MaterialName <> 'APPLE'" << 0LL;
    QTest::newRow("view name") << "select count(*) from MaterialList where MaterialName = 'widget'" << 1LL;
    QTest::newRow("view vendor") << "select count(*) from MaterialList where CompanyName = 'ACME'" << 1LL;
    QTest::newRow("view category") << "select count(*) from MaterialList where Category = 'TOOLS'" << 1LL;
    // Widget lies between V and x only when case is ignored; apple does not.
    QTest::newRow("view between")
        << "select count(*) from MaterialList where MaterialName Between 'V' AND 'x'" << 1LL;
    QTest::newRow("company") << "select count(*) from Company where CompanyName = 'acme'" << 1LL;
    QTest::newRow("company list") << "select count(*) from CompanyList where FullName = 'ACME LTD'" << 1LL;
    QTest::newRow("location") << "select count(*) from Location where GroupName = 'store a'" << 1LL;
    QTest::newRow("person filter") << "select count(*) from PersonList where Company = 'ACME'" << 1LL;
    QTest::newRow("user name") << "select count(*) from users where UserName = 'ADMIN'" << 1LL;
    QTest::newRow("user person name") << "select count(*) from UserList where PersonName = 'JANE DOE'" << 1LL;
    QTest::newRow("history mark") << "select count(*) from MaterialReceiv where CompanyName = 'acme'" << 1LL;
    // -1 marks the one row checked by value instead of by count.
    QTest::newRow("order by") << "select MaterialName from Material order by MaterialName limit 1" << -1LL;
}

void TestStoredQueries::textComparesWithoutCase()
{
    QFETCH(QString, sql);
    QFETCH(qlonglong, count);

    // Acme is Widget's vendor, the company of its receipt and of the person row, so one company
    // shows up in several views.
    const qint64 acme =
        m_db->exec(QStringLiteral("insert into Company (CompanyName, FullName) values ('Acme', 'Acme Ltd')"));
    const qint64 tools = m_db->exec(QStringLiteral("insert into MaterialGroup (GroupName) values ('Tools')"));
    const qint64 widget = m_db->exec(
        QStringLiteral("insert into Material (MaterialName, Vendor, Categories) values ('Widget', %1, %2)")
            .arg(acme)
            .arg(tools));
    m_db->exec(QStringLiteral("insert into Material (MaterialName) values ('apple')"));
    const qint64 store = m_db->exec(QStringLiteral("insert into Location (GroupName) values ('Store A')"));
    m_db->exec(
        QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, Quantity, Company, ToLocation) "
                       "values (%1, 0, 1, %2, %3)")
            .arg(widget)
            .arg(acme)
            .arg(store));
    const qint64 jane = m_db->exec(
        QStringLiteral(
            "insert into Person (FirstName, LastName, Fullname, CompanyKey) values ('Jane', 'Doe', "
            "'Jane Doe', %1)")
            .arg(acme));
    // The user is linked to the person row so UserList can show that person's full name.
    m_db->exec(QStringLiteral("insert into users (UserName, PersonKey) values ('admin', %1)").arg(jane));

    const QVariant value = m_db->value(sql);
    // A negative count selects the order check.
    if (count < 0)
        QCOMPARE(value.toString(),
                 QStringLiteral("apple")); // not 'Widget' first, as a binary order would give
    else
        QCOMPARE(value.toLongLong(), count);
}

void TestStoredQueries::deleteGuardsAndStatementsRun_data()
{
    QTest::addColumn<QString>("sql");

    // Delete guards (in SQLite form: top 1 as LIMIT 1) and the delete
    // statements (the field list dropped); with empty tables they pass.
    QTest::newRow("item guard") << "select PKey from MaterialAction where MaterialKey=1 LIMIT 1";
    QTest::newRow("company movement guard") << "select PKey from MaterialAction where Company=1 LIMIT 1";
    QTest::newRow("company vendor guard") << "select PKey from MaterialList where Vendor=1 LIMIT 1";
    QTest::newRow("person work guard") << "select PKey from PersonJob where PersonKey=1 LIMIT 1";
    QTest::newRow("manager guard") << "select PKey from Project where Manager=1 LIMIT 1";
    QTest::newRow("document assign guard") << "select PKey from DocumentAssign where DocumentKey=1 LIMIT 1";
    QTest::newRow("document parent guard") << "select PKey from Document where ParentD=1 LIMIT 1";
    QTest::newRow("document files guard") << "select PKey from DocumentFiles where DocumentKey=1 LIMIT 1";
    QTest::newRow("child category") << "select Parent from MaterialGroup where Parent=1";
    QTest::newRow("manufacturer in use") << "select Manufacturer from Material where Manufacturer=1";
    QTest::newRow("company tree")
        << "select * from Company where Categories = 0  order by Parent, CompanyName ";
    QTest::newRow("person tree") << "select * from Person where Categories = 0  order by LastName ";
    QTest::newRow("project tree")
        << "select * from Project where Categories = 0  order by Parent, ProjectName ";
    QTest::newRow("project categories") << "select * from ProjectGroup order by Parent, GroupName";
    QTest::newRow("categories by key") << "select categories from Material where PKey=1";
    // A delete on a key with no row succeeds and returns no rows, so these rows check only that
    // the statement's names resolve.
    QTest::newRow("delete item") << "delete from Material where PKey=1";
    QTest::newRow("delete company") << "delete from Company where PKey=1";
    QTest::newRow("delete person") << "delete from Person where PKey=1";
    QTest::newRow("delete document") << "delete from Document where PKey=1";
    QTest::newRow("delete group") << "delete from MaterialGroup where GroupID=5";
}

void TestStoredQueries::deleteGuardsAndStatementsRun()
{
    QFETCH(QString, sql);
    // Each statement runs on the fresh template copy, which holds no matching rows. A select must
    // find nothing and a delete returns no rows, so any row or error fails.
    const QueryResult result = m_db->query(sql);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.rows.isEmpty());
}

// Creates a QCoreApplication with no GUI and runs every private slot of TestStoredQueries, once
// per data row where a _data slot exists.
QTEST_GUILESS_MAIN(TestStoredQueries)
#include "tst_storedqueries.moc"

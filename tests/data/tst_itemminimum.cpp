/*
 * Tests the stock minimum helpers at two levels: pure calculations and locale-aware parsing fed by
 * data-driven rows, and the database side, where opening a file is expected to add the ItemMinimum
 * table. Calculation rows pass texts through Number(), so an empty cell stands for a null value.
 * The database tests work on template copies from TestHome and check the schema with HasTable.
 * HasTable opens with StockUpkeep::Leave so that the check itself does not add the table a default
 * open would create. The read-only test builds its file in a set order: set up, drop the table,
 * then write-protect.
 */
#include "TestHome.h"

#include "data/ItemMinimum.h"
#include "data/SqliteConnection.h"

#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// True only when sqlite_master lists exactly one table of that name; the connection and statement
// close when the function returns, so later opens see the file as it is on disk.
bool HasTable(const QString &path, const QString &table)
{
    SqliteConnection db(path, SqliteConnection::StockUpkeep::Leave);
    SqliteStatement statement(
        db.handle(),
        QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'").arg(table));
    // step() is false when no row comes back, which also counts as "no table".
    return statement.step() && sqlite3_column_int64(statement.handle(), 0) == 1;
}

QVariant Number(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text.toDouble());
}

} // namespace

class TestItemMinimum : public QObject
{
    Q_OBJECT

private slots:
    void belowMinimumAndQuantityToOrder_data();
    void belowMinimumAndQuantityToOrder();
    void typedQuantitiesAreReadInTheLocale_data();
    void typedQuantitiesAreReadInTheLocale();
    void olderFileGetsTheTableOnOpen();
    void readOnlyFileIsLeftAlone();
};

void TestItemMinimum::belowMinimumAndQuantityToOrder_data()
{
    // Empty texts are null values (no movements, no minimum, no order quantity).
    QTest::addColumn<QString>("onHand");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("orderQuantity");
    QTest::addColumn<bool>("below");
    QTest::addColumn<double>("toOrder");
    // Null stock counts as zero: 0 against a minimum of 5 is below, and 5 is to be ordered.
    QTest::newRow("no movements") << ""
                                  << "5"
                                  << "" << true << 5.0;
    // Being below is strict: stock equal to the minimum needs no order.
    QTest::newRow("exactly at minimum") << "5"
                                        << "5"
                                        << "" << false << 0.0;
    QTest::newRow("below") << "3"
                           << "5"
                           << "" << true << 2.0;
    // With an order quantity set, the expected order is that quantity (12), not the shortfall of
    // 2.
    QTest::newRow("below, ordered in twelves") << "3"
                                               << "5"
                                               << "12" << true << 12.0;
    QTest::newRow("above") << "8"
                           << "5"
                           << "12" << false << 0.0;
    // The shortfall counts from negative stock: 5 - (-2) = 7.
    QTest::newRow("negative stock") << "-2"
                                    << "5"
                                    << "" << true << 7.0;
    QTest::newRow("fractional minimum") << "0.5"
                                        << "0.75"
                                        << "" << true << 0.25;
    // Without a minimum nothing is below, whatever the order quantity.
    QTest::newRow("no minimum") << "0"
                                << ""
                                << "10" << false << 0.0;
    QTest::newRow("minimum 0, stock negative") << "-1"
                                               << "0"
                                               << "" << true << 1.0;
    // An order quantity of 0 acts like none, so the plain shortfall 4 - 1 = 3 is expected.
    QTest::newRow("order quantity 0 means none") << "1"
                                                 << "4"
                                                 << "0" << true << 3.0;
}

void TestItemMinimum::belowMinimumAndQuantityToOrder()
{
    QFETCH(QString, onHand);
    QFETCH(QString, minimum);
    QFETCH(QString, orderQuantity);
    QFETCH(bool, below);
    QFETCH(double, toOrder);
    QCOMPARE(IsBelowMinimum(Number(onHand), Number(minimum)), below);
    QCOMPARE(QuantityToOrder(Number(onHand), Number(minimum), Number(orderQuantity)), toOrder);
}

void TestItemMinimum::typedQuantitiesAreReadInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("shownAgain");
    // Blank input is a valid entry holding a null value, shown again as an empty text; "words" and
    // "number and unit" give no entry at all.
    QTest::newRow("empty is none") << "C"
                                   << "  " << true << QVariant() << "";
    QTest::newRow("C decimal point") << "C"
                                     << "2.5" << true << QVariant(2.5) << "2.5";
    QTest::newRow("German decimal comma") << "de_DE"
                                          << "2,5" << true << QVariant(2.5) << "2,5";
    // The group separator is accepted on input, but the value is shown again without it, as
    // "1500".
    QTest::newRow("German thousands") << "de_DE"
                                      << "1.500" << true << QVariant(1500.0) << "1500";
    QTest::newRow("words") << "C"
                           << "ten" << false << QVariant() << "";
    QTest::newRow("number and unit") << "C"
                                     << "5 pcs" << false << QVariant() << "";
}

void TestItemMinimum::typedQuantitiesAreReadInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, number);
    QFETCH(QVariant, read);
    QFETCH(QString, shownAgain);
    // The current default is kept first so the guard below can put it back even when a QCOMPARE
    // returns early, keeping later rows and tests free of this row's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    const std::optional<QVariant> entry = ReadQuantityEntry(typed);
    QCOMPARE(entry.has_value(), number);
    if (!entry)
        return;
    // An empty entry must stay null rather than become 0.
    QCOMPARE(entry->isNull(), read.isNull());
    if (!read.isNull())
        QCOMPARE(entry->toDouble(), read.toDouble());
    QCOMPARE(QuantityEntryText(*entry), shownAgain);
}

void TestItemMinimum::olderFileGetsTheTableOnOpen()
{
    // The templates stay as they are: the table comes with the first open.
    for (const QString &name : {QStringLiteral("basestk.ddb"), QStringLiteral("stocklan.ddb")})
        QVERIFY2(!HasTable(TestHome::templatePath(name), QStringLiteral("ItemMinimum")), qPrintable(name));
    const QString path = TestHome::copyTemplate(QStringLiteral("older.ddb"));
    {
        // A default open has to create the table, or this insert fails.
        SqliteConnection db(path);
        db.execute(
            QStringLiteral("insert into ItemMinimum (MatKey, Minimum, OrderQuantity) values (1, 2.5, 10)"));
    }
    QVERIFY(HasTable(path, QStringLiteral("ItemMinimum")));
    // Opening again keeps what was stored.
    SqliteConnection again(path);
    SqliteStatement stored(again.handle(), QStringLiteral("select Minimum, OrderQuantity from ItemMinimum"));
    QVERIFY(stored.step());
    QCOMPARE(sqlite3_column_double(stored.handle(), 0), 2.5);
    QCOMPARE(sqlite3_column_double(stored.handle(), 1), 10.0);
}

void TestItemMinimum::readOnlyFileIsLeftAlone()
{
    // The superuser can write to write-protected files, so the check would not hold.
    if (geteuid() == 0)
        QSKIP("root writes into write-protected files");
    const QString path = TestHome::copyTemplate(QStringLiteral("readonly.ddb"));
    {
        // A first default open sets the file up as in normal use.
        SqliteConnection stock(path);
    } // the stock figures set up, as on a file used before
    {
        // Leave mode removes the table without the connection adding it back, giving a used file
        // that predates ItemMinimum.
        SqliteConnection db(path, SqliteConnection::StockUpkeep::Leave);
        db.execute(QStringLiteral("drop table ItemMinimum"));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    // Write permission comes back when the test ends so the copy can be replaced or removed.
    const auto writable =
        qScopeGuard([&] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });
    SqliteConnection db(path);
    // Opening a write-protected file must not add the table to it.
    QVERIFY(!HasTable(path, QStringLiteral("ItemMinimum")));
    // The statements that read minimums still run, and find none.
    SqliteStatement minimums(db.handle(), QStringLiteral("select count(*) from ItemMinimum"));
    QVERIFY(minimums.step());
    // The query against ItemMinimum still prepares and counts zero rows, though the file holds no
    // such table.
    QCOMPARE(sqlite3_column_int64(minimums.handle(), 0), 0);
}

QTEST_GUILESS_MAIN(TestItemMinimum)
#include "tst_itemminimum.moc"

// stocklane-bench-server: times the program's own data operations on a
// database server and, beside each, the same statement run straight on libpq.
//
//   stocklane-bench-server --server HOST[:PORT] --database NAME [--user ROLE] [--runs N]
//
// The server database is one that `stocklane-cli server-import` filled from a
// generated file (bench/run-server.sh does both). The saves add movements
// marked with TaskKey -1 and take them out again at the end. The password is
// libpq's own (~/.pgpass, PGPASSWORD).

#include "BenchTable.h"
#include "ProgramStatements.h"

#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/MemoryReuse.h"
#include "data/PgConnection.h"
#include "data/RecordSet.h"
#include "data/SqlDialect.h"
#include "inventory/StockQueries.h"
#include "lists/ColumnTable.h"
#include "lists/ListQueries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cstdio>
#include <stdexcept>

namespace {

// A libpq connection of its own for the limits: every value of the result is
// touched, as a program reading it would.
class RawServer
{
public:
    explicit RawServer(const QString &connectionString)
        : m_connection(ParseConnectionString(connectionString), PgConnection::SchemaCheck::Skip)
    {
    }
    size_t readEveryValue(const QByteArray &sql)
    {
        PGresult *result = PQexec(m_connection.handle(), sql.constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error("raw query failed: " + message);
        }
        size_t bytes = 0;
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                bytes += static_cast<size_t>(PQgetlength(result, row, column)) +
                         (PQgetvalue(result, row, column)[0] != 0);
        }
        PQclear(result);
        return bytes;
    }
    void execute(const char *sql)
    {
        PGresult *result = PQexec(m_connection.handle(), sql);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("raw statement failed: ") + sql);
    }
    qint64 scalar(const QString &sql)
    {
        const PgResult result = m_connection.execute(sql);
        return result.rows() > 0 ? result.text(0, 0).toLongLong() : 0;
    }

private:
    PgConnection m_connection;
};

struct Subjects
{
    qint32 busiestItem = 0;
    qint64 busiestItemMovements = 0;
    qint32 busiestLocation = 0;
    qint64 busiestLocationMovements = 0;
    qint64 items = 0;
    qint64 movements = 0;
};

class ServerBenchmark
{
public:
    ServerBenchmark(const QString &connectionString, int runs) : m_raw(connectionString), m_runs(runs)
    {
        const auto pair = [this](const char *sql, qint32 &key, qint64 &count) {
            RecordSet records;
            OpenOrFail(records, QString::fromLatin1(sql));
            if (!records.eof()) {
                key = records.value(0).toInt();
                count = records.value(1).toLongLong();
            }
        };
        pair("select MaterialKey, count(*) AS N from MaterialAction group by MaterialKey order by 2 desc, 1",
             m_subjects.busiestItem, m_subjects.busiestItemMovements);
        pair("select Location, count(*) AS N from [select ToLocation AS Location from MaterialAction where "
             "ToLocation <> 0 union all select FromLocation from MaterialAction where FromLocation <> 0]. AS "
             "x "
             "group by Location order by 2 desc, 1",
             m_subjects.busiestLocation, m_subjects.busiestLocationMovements);
        m_subjects.items = m_raw.scalar(QStringLiteral("select count(*) from Material"));
        m_subjects.movements = m_raw.scalar(QStringLiteral("select count(*) from MaterialAction"));
        LoadMaterialColumns(m_itemColumns, false);
        LoadMaterialColumns(m_locationColumns, true);
    }

    const Subjects &subjects() const { return m_subjects; }

    void measureQueries()
    {
        queryRow(QStringLiteral("item list, all items"), QueryStringMaterial(m_itemColumns).query);
        queryRow(LocationViewOperation(m_subjects.busiestLocation, m_subjects.busiestLocationMovements),
                 QueryStringMaterialLocation(m_locationColumns, m_subjects.busiestLocation).query);
        for (const NamedStatement &statement :
             ItemEditorStatements(m_subjects.busiestItem, m_subjects.busiestItemMovements))
            queryRow(statement.operation, statement.sql);
        queryRow(QStringLiteral("OnLocationQuantity(busiest item %1, busiest location %2)")
                     .arg(m_subjects.busiestItem)
                     .arg(m_subjects.busiestLocation),
                 OnLocationQuantitySql(m_subjects.busiestItem, m_subjects.busiestLocation));
    }

    // The server writes a changed row anew after the others, so after edits
    // an unsorted list comes out of key order and the program puts it back
    // in key order as it reads it (a file gives it in key order). Every
    // tenth item is edited, then the item list is measured again.
    void measureEditedList()
    {
        m_raw.execute("UPDATE material SET cost = cost WHERE pkey % 10 = 0");
        queryRow(QStringLiteral("item list, all items, after every tenth item was edited (read in key order)"),
                 QueryStringMaterial(m_itemColumns).query);
    }

    // 1,000 saves of one new movement each, as the movement dialog saves;
    // the limit is the same select and one-row transaction on libpq.
    void measureSaves()
    {
        constexpr int kSaves = 1000;
        const QByteArray select = TranslateSql(kNewMovementSql, SqlTarget::PostgreSql).toUtf8();
        const QByteArray insert =
            QStringLiteral(
                "INSERT INTO materialaction (materialkey, typeact, dateact, quantity, price, "
                "tolocation, taskkey) VALUES (%1, 0, '2026-01-02 00:00:00', 1, 0, %2, -1) RETURNING pkey")
                .arg(m_subjects.busiestItem)
                .arg(m_subjects.busiestLocation)
                .toUtf8();
        const MedianPair times = MedianPairMs(
            m_runs,
            [&] {
                for (int n = 0; n < kSaves; ++n) {
                    RecordSet records;
                    OpenOrFail(records, kNewMovementSql);
                    records.addNew();
                    records.setValue(QStringLiteral("MaterialKey"), m_subjects.busiestItem);
                    records.setValue(QStringLiteral("TypeAct"), 0);
                    records.setValue(QStringLiteral("DateAct"), QDate(2026, 1, 2));
                    records.setValue(QStringLiteral("Quantity"), 1);
                    records.setValue(QStringLiteral("Price"), 0);
                    records.setValue(QStringLiteral("ToLocation"), m_subjects.busiestLocation);
                    records.setValue(QStringLiteral("TaskKey"), -1);
                    SaveChanges(records);
                }
            },
            [&] {
                for (int n = 0; n < kSaves; ++n) {
                    m_raw.readEveryValue(select);
                    m_raw.execute("BEGIN");
                    m_raw.readEveryValue(insert);
                    m_raw.execute("COMMIT");
                }
            });
        m_rows.push_back(WithinRatioRow(
            QStringLiteral("%1 single-movement saves, each OpenQuery + SaveChanges").arg(kSaves), kSaves,
            times));
        m_raw.execute("DELETE FROM materialaction WHERE taskkey = -1");
    }

    QString table() const { return FormatTable(m_rows); }

private:
    void queryRow(const QString &operation, const QString &sql)
    {
        qint64 rows = 0;
        {
            RecordSet records;
            OpenOrFail(records, sql);
            rows = records.recordCount();
        }
        const QByteArray translated = TranslateSql(sql, SqlTarget::PostgreSql).toUtf8();
        const MedianPair times = MedianPairMs(
            m_runs,
            [&] {
                RecordSet records;
                OpenOrFail(records, sql);
            },
            [&] { m_raw.readEveryValue(translated); });
        m_rows.push_back(WithinRatioRow(operation, rows, times));
    }

    RawServer m_raw;
    int m_runs;
    Subjects m_subjects;
    ColumnTable m_itemColumns;
    ColumnTable m_locationColumns;
    std::vector<BenchRow> m_rows;
};

int Usage()
{
    std::fputs(
        "usage: stocklane-bench-server --server HOST[:PORT] --database NAME [--user ROLE] [--runs N]\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's own memory settings, as its main() makes them.
    KeepFreedMemoryForReuse();
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString server;
    QString database;
    QString user;
    int runs = 5;
    while (arguments.size() >= 2) {
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == QLatin1String("--server"))
            server = value;
        else if (option == QLatin1String("--database"))
            database = value;
        else if (option == QLatin1String("--user"))
            user = value;
        else if (option == QLatin1String("--runs") && value.toInt() > 0)
            runs = value.toInt();
        else
            return Usage();
    }
    if (!arguments.isEmpty() || server.isEmpty() || database.isEmpty())
        return Usage();

    // A program folder of its own, as the start script gives the program
    // one (STOCKLANE_HOME): without it every operation looks the candidate
    // folders up again.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("STOCKLANE_HOME", home.path().toLocal8Bit());

    const QString connectionString =
        BuildConnectionString(QStringLiteral("2"), database, user, QString(), server);
    SetConnectionString(connectionString);
    CurrentUser.LoggedIn = true;
    try {
        ServerBenchmark benchmark(connectionString, runs);
        const Subjects &s = benchmark.subjects();
        std::printf("Server database %s: %lld items, %lld movements\n", Text(database).c_str(),
                    static_cast<long long>(s.items), static_cast<long long>(s.movements));
        std::printf("Medians of %d runs, program and libpq measured in alternation; %s\n\n",
                    runs, Text(QDateTime::currentDateTime().toString(Qt::ISODate)).c_str());
        benchmark.measureQueries();
        benchmark.measureSaves();
        benchmark.measureEditedList();
        std::printf("%s\n", Text(benchmark.table()).c_str());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stocklane-bench-server: %s\n", error.what());
        return 1;
    }
    CloseDatabaseConnections();
    return 0;
}

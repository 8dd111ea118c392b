#include "PgConnection.h"

#include "ConnectionString.h"
#include "DataError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <libpq-fe.h>

#include <algorithm>
#include <map>

#include <poll.h>

namespace {

// Type numbers fixed by the server's catalog.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kDate = 1082;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestampTz = 1184;
constexpr Oid kNumeric = 1700;

const QString kNoSchemaMessage =
    QStringLiteral("The server database '%1' has no Stocklane tables. Create them with "
                   "\"stocklane-cli server-init\".");

const QString kEmptyStatementMessage = QStringLiteral("Invalid SQL statement: the text holds no statement.");
const QString kCopyMessage = QStringLiteral(
    "COPY to or from the client (TO STDOUT, FROM STDIN) is not supported: select the rows instead.");

// One line: the server's primary message of a failed statement (without the
// LINE, caret, DETAIL and HINT lines that follow it), else libpq's text with
// its lines joined.
QString ErrorText(PGconn *conn, PGresult *result)
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return QString::fromUtf8(primary).trimmed();
    const char *message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message)
        message = PQerrorMessage(conn);
    QStringList lines = QString::fromUtf8(message).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QLatin1Char(' '));
}

// Ends a COPY that a statement started, so that the connection takes the next
// statement: the client's rows refused, the server's rows read and dropped.
void EndCopy(PGconn *conn, ExecStatusType status)
{
    if (status == PGRES_COPY_IN)
        PQputCopyEnd(conn, "not supported");
    if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        char *row = nullptr;
        while (PQgetCopyData(conn, &row, 0) > 0)
            PQfreemem(row);
    }
    while (PGresult *rest = PQgetResult(conn))
        PQclear(rest);
}

std::map<QString, std::unique_ptr<PgConnection>> &IdleConnections()
{
    static std::map<QString, std::unique_ptr<PgConnection>> idle;
    return idle;
}

} // namespace

// --- PgResult ----------------------------------------------------------------

void PgResult::Clear::operator()(pg_result *result) const
{
    PQclear(result);
}

int PgResult::rows() const
{
    return PQntuples(m_result.get());
}

int PgResult::columns() const
{
    return PQnfields(m_result.get());
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

QString PgResult::text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(m_result.get(), row, column),
                             PQgetlength(m_result.get(), row, column));
}

int PgResult::affectedRows() const
{
    return QByteArray(PQcmdTuples(m_result.get())).toInt();
}

QString PgResult::name(int column) const
{
    return QString::fromUtf8(PQfname(m_result.get(), column));
}

unsigned int PgResult::typeOid(int column) const
{
    return PQftype(m_result.get(), column);
}

unsigned int PgResult::tableOid(int column) const
{
    const Oid table = PQftable(m_result.get(), column);
    return table == InvalidOid ? 0 : table;
}

int PgResult::tableColumn(int column) const
{
    return PQftablecol(m_result.get(), column);
}

const char *PgResult::bytes(int row, int column) const
{
    return PQgetvalue(m_result.get(), row, column);
}

int PgResult::length(int row, int column) const
{
    return PQgetlength(m_result.get(), row, column);
}

// --- PgConnection ------------------------------------------------------------

void SplitServerAddress(const QString &server, QString &host, QString &port)
{
    host = server.trimmed();
    port.clear();
    static const QRegularExpression withPort(QStringLiteral("^(.*):([0-9]+)$"));
    const QRegularExpressionMatch match = withPort.match(host);
    if (match.hasMatch()) {
        host = match.captured(1);
        port = match.captured(2);
    }
}

PgConnection::PgConnection(const ConnectionTarget &target, SchemaCheck check)
{
    QString host;
    QString port;
    SplitServerAddress(target.dataSource, host, port);
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray portBytes = port.toUtf8();
    const QByteArray database = target.catalog.toUtf8();
    const QByteArray user = target.user.toUtf8();
    const QByteArray password = target.password.toUtf8();
    std::vector<const char *> keys;
    std::vector<const char *> values;
    const auto add = [&keys, &values](const char *key, const QByteArray &value) {
        if (value.isEmpty())
            return; // libpq's default: the environment, ~/.pgpass
        keys.push_back(key);
        values.push_back(value.constData());
    };
    add("host", hostBytes);
    add("port", portBytes);
    add("dbname", database);
    add("user", user);
    add("password", password);
    keys.insert(keys.end(), {"client_encoding", "application_name", "connect_timeout", "options", nullptr});
    // Standard strings whatever the database's default: the translator writes
    // '...' texts in which a backslash is a plain character.
    values.insert(values.end(),
                  {"UTF8", "stocklane", "10",
                   "-c DateStyle=ISO,YMD -c TimeZone=UTC -c standard_conforming_strings=on", nullptr});

    m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = m_conn ? ErrorText(m_conn, nullptr) : QStringLiteral("out of memory");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DataError(QStringLiteral("Cannot connect to the database server: %1").arg(message));
    }
    m_identity = QStringList{host, port, target.catalog, target.user}.join(QLatin1Char('\n'));

    if (check == SchemaCheck::Skip)
        return;
    bool hasSchema = false;
    try {
        hasSchema = execute(QStringLiteral("SELECT to_regclass('material') IS NOT NULL")).text(0, 0) ==
                    QLatin1String("t");
    } catch (const DataError &) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
    if (!hasSchema) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DataError(kNoSchemaMessage.arg(target.catalog));
    }
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

void PgConnection::fail(pg_result *result) const
{
    const ExecStatusType status = PQresultStatus(result);
    QString message;
    if (status == PGRES_EMPTY_QUERY) {
        message = kEmptyStatementMessage;
    } else if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        EndCopy(m_conn, status);
        message = kCopyMessage;
    } else {
        message = ErrorText(m_conn, result);
    }
    PQclear(result);
    if (message.isEmpty())
        message = QStringLiteral("The server gave no reason.");
    throw DataError(message);
}

void PgConnection::executeScript(const QString &script)
{
    PGresult *result = PQexec(m_conn, script.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    PQclear(result);
}

namespace {

// The parameters of one statement as libpq takes them: text, bytes as binary.
struct Parameters
{
    explicit Parameters(const std::vector<QVariant> &parameters);

    int count = 0;
    std::vector<QByteArray> held;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
};

Parameters::Parameters(const std::vector<QVariant> &parameters)
    : count(static_cast<int>(parameters.size())), held(parameters.size()), values(parameters.size(), nullptr),
      lengths(parameters.size(), 0), formats(parameters.size(), 0), types(parameters.size(), 0)
{
    for (int i = 0; i < count; ++i) {
        const QVariant &value = parameters[static_cast<size_t>(i)];
        if (!value.isValid() || value.isNull())
            continue;
        switch (value.typeId()) {
        case QMetaType::QByteArray:
            held[i] = value.toByteArray();
            formats[i] = 1;
            types[i] = kBytea;
            break;
        case QMetaType::Bool:
            held[i] = value.toBool() ? "1" : "0";
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            held[i] = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QDateTime:
            held[i] = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            break;
        default:
            held[i] = value.toString().toUtf8();
            break;
        }
        values[i] = held[i].constData();
        lengths[i] = static_cast<int>(held[i].size());
    }
}

bool Failed(PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

} // namespace

PgResult PgConnection::execute(const QString &sql, const std::vector<QVariant> &parameters)
{
    Parameters p(parameters);
    PGresult *result =
        run(sql.toUtf8(), p.count, p.types.data(), p.values.data(), p.lengths.data(), p.formats.data());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    return PgResult(result);
}

PGresult *PgConnection::run(const QByteArray &sql, int count, const Oid *types, const char *const *values,
                            const int *lengths, const int *formats)
{
    PGresult *result = PQexecParams(m_conn, sql.constData(), count, types, values, lengths, formats, 0);
    const bool firstOnKept = m_reused;
    m_reused = false;
    if (!firstOnKept || PQstatus(m_conn) != CONNECTION_BAD)
        return result;
    // The server ended the kept connection, most likely before this statement
    // reached it. A BEGIN or a read is safe to send again on a new connection;
    // any other statement might have run after all, so it fails as it did.
    static const QRegularExpression repeatable(QStringLiteral("^\\s*(begin|select)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (!repeatable.match(QString::fromUtf8(sql)).hasMatch())
        return result;
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return result;
    PQclear(result);
    return PQexecParams(m_conn, sql.constData(), count, types, values, lengths, formats, 0);
}

std::vector<PGresult *> PgConnection::sendBatch(const std::vector<Statement> &statements)
{
    std::vector<PGresult *> results(statements.size(), nullptr);
    if (!PQenterPipelineMode(m_conn))
        return results;
    size_t sent = 0;
    for (const Statement &statement : statements) {
        const Parameters p(statement.parameters);
        if (!PQsendQueryParams(m_conn, statement.sql.toUtf8().constData(), p.count, p.types.data(),
                               p.values.data(), p.lengths.data(), p.formats.data(), 0))
            break;
        ++sent;
    }
    if (sent == statements.size() && PQpipelineSync(m_conn)) {
        // Per statement its result, then a null; at the end the sync's.
        for (size_t i = 0; i < sent; ++i) {
            results[i] = PQgetResult(m_conn);
            if (!results[i])
                break;
            while (PGresult *more = PQgetResult(m_conn))
                PQclear(more);
        }
        while (PGresult *rest = PQgetResult(m_conn)) {
            const bool synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
            PQclear(rest);
            if (synced)
                break;
        }
    }
    if (!PQexitPipelineMode(m_conn) && PQstatus(m_conn) == CONNECTION_OK)
        PQreset(m_conn); // answers left unread: never the case on a sound connection
    return results;
}

std::vector<PgResult> PgConnection::executeBatch(const std::vector<Statement> &statements)
{
    std::vector<PGresult *> answers = sendBatch(statements);
    const bool firstOnKept = m_reused;
    m_reused = false;
    if (firstOnKept && PQstatus(m_conn) == CONNECTION_BAD && !statements.empty()) {
        static const QRegularExpression begin(QStringLiteral("^\\s*begin\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression commit(QStringLiteral("^\\s*(commit|end)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        const bool uncommitted =
            begin.match(statements.front().sql).hasMatch() &&
            std::none_of(statements.begin(), statements.end(),
                         [](const Statement &statement) { return commit.match(statement.sql).hasMatch(); });
        if (uncommitted) {
            PQreset(m_conn);
            if (PQstatus(m_conn) == CONNECTION_OK) {
                for (PGresult *answer : answers)
                    PQclear(answer);
                answers = sendBatch(statements);
            }
        }
    }
    std::vector<PgResult> results;
    results.reserve(answers.size());
    PGresult *failed = nullptr;
    for (PGresult *answer : answers) {
        if (!failed && (!answer || Failed(answer)))
            failed = answer ? answer : PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR);
        else
            results.emplace_back(answer);
    }
    if (failed)
        fail(failed); // the others are cleared with results
    return results;
}

bool PgConnection::isIdle() const
{
    return PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

bool PgConnection::stillConnected()
{
    // Whatever the server sent while the connection was kept (its last
    // message, then the end of the stream) is read; a few rounds at most.
    for (int round = 0; round < 4 && PQstatus(m_conn) == CONNECTION_OK; ++round) {
        pollfd waiting{PQsocket(m_conn), POLLIN, 0};
        if (waiting.fd < 0 || poll(&waiting, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(m_conn))
            break;
    }
    return PQstatus(m_conn) == CONNECTION_OK;
}

const PgConnection::BaseColumn &PgConnection::baseColumn(unsigned int tableOid, int columnNumber)
{
    const quint64 key = (static_cast<quint64>(tableOid) << 16) | static_cast<quint16>(columnNumber);
    const auto found = m_baseColumns.find(key);
    if (found != m_baseColumns.end())
        return found->second;
    BaseColumn column;
    if (tableOid != 0 && columnNumber > 0) {
        const PgResult result = execute(
            QStringLiteral("SELECT c.relname, a.attname, t.typname, c.relkind IN ('r', 'p'),"
                           " EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary"
                           " AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum)"
                           " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON "
                           "t.oid = a.atttypid"
                           " WHERE a.attrelid = $1 AND a.attnum = $2"),
            {QVariant(tableOid), QVariant(columnNumber)});
        if (result.rows() == 1) {
            column.relation = result.text(0, 0);
            column.column = result.text(0, 1);
            column.typeName = result.text(0, 2);
            if (result.text(0, 3) == QLatin1String("t")) {
                column.table = column.relation;
                column.isKey = result.text(0, 4) == QLatin1String("t");
            }
        }
    }
    return m_baseColumns.emplace(key, std::move(column)).first->second;
}

FieldType PgConnection::fieldTypeOf(unsigned int typeOid) const
{
    switch (typeOid) {
    case kBool:
        return FieldType::Boolean;
    case kBytea:
        return FieldType::LongBinary;
    case kInt2:
        return FieldType::SmallInt;
    case kInt4:
    case kInt8:
        return FieldType::Integer;
    case kFloat4:
        return FieldType::Single;
    case kFloat8:
    case kNumeric:
        return FieldType::Double;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldType::Date;
    default:
        return FieldType::Text;
    }
}

FieldType FieldTypeOfServerTypeName(const QString &typeName)
{
    if (typeName == QLatin1String("longtext"))
        return FieldType::LongText;
    if (typeName == QLatin1String("bool"))
        return FieldType::Boolean;
    if (typeName == QLatin1String("int2"))
        return FieldType::SmallInt;
    if (typeName == QLatin1String("int4") || typeName == QLatin1String("int8"))
        return FieldType::Integer;
    if (typeName == QLatin1String("float4"))
        return FieldType::Single;
    if (typeName == QLatin1String("float8") || typeName == QLatin1String("numeric"))
        return FieldType::Double;
    if (typeName == QLatin1String("money"))
        return FieldType::Currency;
    if (typeName.startsWith(QLatin1String("timestamp")) || typeName == QLatin1String("date"))
        return FieldType::Date;
    if (typeName == QLatin1String("bytea"))
        return FieldType::LongBinary;
    return FieldType::Text;
}

// --- ServerEngine --------------------------------------------------------------

namespace ServerEngine {

std::unique_ptr<PgConnection> connect(const QString &connectionString)
{
    // Every data operation asks with the same text: parsed once.
    static QString lastText;
    static ConnectionTarget target;
    static QString identity;
    if (connectionString != lastText || lastText.isEmpty()) {
        target = ParseConnectionString(connectionString);
        QString host;
        QString port;
        SplitServerAddress(target.dataSource, host, port);
        identity = QStringList{host, port, target.catalog, target.user}.join(QLatin1Char('\n'));
        lastText = connectionString;
    }
    if (!target.isServerProvider())
        throw DataError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
    auto &idle = IdleConnections();
    const auto found = idle.find(identity);
    if (found != idle.end()) {
        std::unique_ptr<PgConnection> connection = std::move(found->second);
        idle.erase(found);
        if (connection->stillConnected()) {
            connection->markReused();
            return connection;
        }
    }
    return std::make_unique<PgConnection>(target);
}

void release(std::unique_ptr<PgConnection> connection)
{
    if (!connection || !connection->isIdle())
        return; // broken, or a transaction left open: never reused
    const QString identity = connection->identity();
    IdleConnections()[identity] = std::move(connection);
}

void closeIdleConnections()
{
    IdleConnections().clear();
}

} // namespace ServerEngine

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

// The parameters of one statement as libpq takes them: text, bytes as binary.
struct PgConnection::Parameters
{
    explicit Parameters(const std::vector<QVariant> &parameters);
    // The statement text with which parameters are bytes: a kept statement's
    // parameter types are fixed when it is prepared.
    QByteArray key(const QByteArray &sql) const;

    int count = 0;
    std::vector<QByteArray> held;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
};

PgConnection::Parameters::Parameters(const std::vector<QVariant> &parameters)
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

QByteArray PgConnection::Parameters::key(const QByteArray &sql) const
{
    if (std::find(types.begin(), types.end(), kBytea) == types.end())
        return sql;
    QByteArray key = sql;
    key.append('\0');
    for (const Oid type : types)
        key.append(type == kBytea ? 'b' : '-');
    return key;
}

namespace {

bool Failed(PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

// The server refused a kept statement that a change of the schema made stale
// ("cached plan must not change result type"), or no longer has it.
bool StaleStatement(PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
}

} // namespace

PgConnection::KeptStatement *PgConnection::keptStatement(const QByteArray &key, bool inTransaction)
{
    if (inTransaction)
        return nullptr;
    const auto found = m_statements.find(key);
    if (found != m_statements.end()) {
        found->lastUse = ++m_statementUses;
        return &*found;
    }
    // First met: remembered, sent whole. A text met once (a key written into
    // it) is never prepared.
    if (m_statements.size() >= static_cast<qsizetype>(m_keptStatementLimit)) {
        const auto oldest = std::min_element(
            m_statements.begin(), m_statements.end(),
            [](const KeptStatement &a, const KeptStatement &b) { return a.lastUse < b.lastUse; });
        if (!oldest->name.isEmpty())
            m_unusedStatements.push_back(oldest->name);
        m_statements.erase(oldest);
    }
    m_statements.insert(key, KeptStatement{QByteArray(), ++m_statementUses});
    return nullptr;
}

void PgConnection::forgetStatement(const QByteArray &key)
{
    // Given up on the server; the text stays met, so it is prepared anew the
    // next time it is sent.
    const auto found = m_statements.find(key);
    if (found == m_statements.end() || found->name.isEmpty())
        return;
    m_unusedStatements.push_back(found->name);
    found->name.clear();
}

void PgConnection::forgetAllStatements()
{
    m_statements.clear();
    m_unusedStatements.clear();
}

void PgConnection::deallocateUnused()
{
    if (m_unusedStatements.empty() || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    // Rare: only when more texts than the limit are in use. A name the server
    // no longer has is no fault.
    for (const QByteArray &name : m_unusedStatements)
        PQclear(PQexec(m_conn, QByteArray("DEALLOCATE " + name).constData()));
    m_unusedStatements.clear();
}

PgResult PgConnection::execute(const QString &sql, const std::vector<QVariant> &parameters)
{
    const Parameters p(parameters);
    PGresult *result = run(sql.toUtf8(), p);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    return PgResult(result);
}

PGresult *PgConnection::send(const QByteArray &sql, const Parameters &p)
{
    deallocateUnused();
    const QByteArray key = p.key(sql);
    KeptStatement *kept = keptStatement(key, PQtransactionStatus(m_conn) != PQTRANS_IDLE);
    if (!kept)
        return PQexecParams(m_conn, sql.constData(), p.count, p.types.data(), p.values.data(), p.lengths.data(),
                            p.formats.data(), 0);
    if (kept->name.isEmpty()) {
        const QByteArray name = "stocklane_" + QByteArray::number(++m_statementNames);
        PGresult *prepared = PQprepare(m_conn, name.constData(), sql.constData(), p.count, p.types.data());
        if (Failed(prepared))
            return prepared; // the statement's own fault, as running it would have given
        PQclear(prepared);
        kept->name = name;
    }
    PGresult *result = PQexecPrepared(m_conn, kept->name.constData(), p.count, p.values.data(), p.lengths.data(),
                                      p.formats.data(), 0);
    if (!StaleStatement(result))
        return result;
    // Outside a transaction the refused statement changed nothing: sent once
    // more as text, prepared anew when met again.
    PQclear(result);
    forgetStatement(key);
    return PQexecParams(m_conn, sql.constData(), p.count, p.types.data(), p.values.data(), p.lengths.data(),
                        p.formats.data(), 0);
}

PGresult *PgConnection::run(const QByteArray &sql, const Parameters &p)
{
    PGresult *result = send(sql, p);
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
    forgetAllStatements();
    if (PQstatus(m_conn) != CONNECTION_OK)
        return result;
    PQclear(result);
    return send(sql, p);
}

std::vector<PGresult *> PgConnection::sendBatch(const std::vector<Statement> &statements, bool *keptAnswers)
{
    std::vector<PGresult *> results(statements.size(), nullptr);
    deallocateUnused();
    if (!PQenterPipelineMode(m_conn))
        return results;
    // Per statement whether its text is prepared in this batch, and which
    // kept statement answers it.
    std::vector<bool> preparing(statements.size(), false);
    std::vector<QByteArray> keys(statements.size());
    bool anyKept = false;
    // Once the first statement is sent the state reads "active": taken before.
    const bool inTransaction = PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    size_t sent = 0;
    for (const Statement &statement : statements) {
        const Parameters p(statement.parameters);
        const QByteArray sql = statement.sql.toUtf8();
        keys[sent] = p.key(sql);
        // A BEGIN in the batch does not change what is kept: a stale kept
        // statement after it aborts only what the batch sent, which is sent
        // again.
        KeptStatement *kept = keptStatement(keys[sent], inTransaction);
        bool queued = false;
        if (!kept) {
            queued = PQsendQueryParams(m_conn, sql.constData(), p.count, p.types.data(), p.values.data(),
                                       p.lengths.data(), p.formats.data(), 0);
        } else {
            if (kept->name.isEmpty()) {
                const QByteArray name = "stocklane_" + QByteArray::number(++m_statementNames);
                if (!PQsendPrepare(m_conn, name.constData(), sql.constData(), p.count, p.types.data()))
                    break;
                kept->name = name;
                preparing[sent] = true;
            }
            anyKept = true;
            queued = PQsendQueryPrepared(m_conn, kept->name.constData(), p.count, p.values.data(),
                                         p.lengths.data(), p.formats.data(), 0);
        }
        if (!queued)
            break;
        ++sent;
    }
    if (sent == statements.size() && PQpipelineSync(m_conn)) {
        // Per statement its result (after its PREPARE's), then a null; at
        // the end the sync's.
        const auto next = [this]() {
            PGresult *result = PQgetResult(m_conn);
            if (result) {
                while (PGresult *more = PQgetResult(m_conn))
                    PQclear(more);
            }
            return result;
        };
        for (size_t i = 0; i < sent; ++i) {
            if (preparing[i]) {
                PGresult *prepared = next();
                if (!prepared)
                    break;
                if (Failed(prepared)) {
                    // The statement's own fault: its answer, the run skipped.
                    m_statements.remove(keys[i]);
                    PQclear(next());
                    results[i] = prepared;
                    continue;
                }
                PQclear(prepared);
            }
            results[i] = next();
            if (!results[i])
                break;
        }
        while (PGresult *rest = PQgetResult(m_conn)) {
            const bool synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
            PQclear(rest);
            if (synced)
                break;
        }
    }
    if (!PQexitPipelineMode(m_conn) && PQstatus(m_conn) == CONNECTION_OK) {
        PQreset(m_conn); // answers left unread: never the case on a sound connection
        forgetAllStatements();
    }
    if (keptAnswers)
        *keptAnswers = anyKept;
    return results;
}

std::vector<PgResult> PgConnection::executeBatch(const std::vector<Statement> &statements)
{
    bool keptAnswers = false;
    std::vector<PGresult *> answers = sendBatch(statements, &keptAnswers);
    const bool firstOnKept = m_reused;
    m_reused = false;
    static const QRegularExpression commit(QStringLiteral("^\\s*(commit|end)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto commits = [](const Statement &statement) { return commit.match(statement.sql).hasMatch(); };
    const auto sendAgain = [&] {
        for (PGresult *answer : answers)
            PQclear(answer);
        answers = sendBatch(statements);
    };
    if (firstOnKept && PQstatus(m_conn) == CONNECTION_BAD && !statements.empty()) {
        static const QRegularExpression begin(QStringLiteral("^\\s*begin\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const bool uncommitted = begin.match(statements.front().sql).hasMatch() &&
                                 std::none_of(statements.begin(), statements.end(), commits);
        if (uncommitted) {
            PQreset(m_conn);
            forgetAllStatements();
            if (PQstatus(m_conn) == CONNECTION_OK)
                sendAgain();
        }
    } else if (keptAnswers) {
        // A kept statement gone stale fails and skips the rest of the batch.
        // The batch began outside a transaction, so what ran before it is
        // undone (its own transaction, or the one its BEGIN opened, now
        // aborted) unless a COMMIT came first: then it stays failed.
        const auto stale = std::find_if(answers.begin(), answers.end(),
                                        [](PGresult *answer) { return !answer || Failed(answer); });
        if (stale != answers.end() && StaleStatement(*stale) &&
            std::none_of(statements.begin(), statements.begin() + (stale - answers.begin()), commits)) {
            for (const Statement &statement : statements)
                forgetStatement(Parameters(statement.parameters).key(statement.sql.toUtf8()));
            if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
                PQclear(PQexec(m_conn, "ROLLBACK"));
            if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
                sendAgain();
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
        // Given back a moment ago (the next step of the same operation, a
        // save after its query): not looked at, a system call each time. A
        // server's end of it in that moment is met as one after the look is:
        // a read or an uncommitted batch goes to a new connection.
        constexpr auto kFresh = std::chrono::milliseconds(2);
        if (std::chrono::steady_clock::now() - connection->keptSince() < kFresh || connection->stillConnected()) {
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
    connection->markKept();
    IdleConnections()[identity] = std::move(connection);
}

void closeIdleConnections()
{
    IdleConnections().clear();
}

} // namespace ServerEngine

// The dialect translator reads SQL texts built from whatever the user typed.
// For both engines: it never crashes or hangs, and a text that the engine
// reads as one statement is never turned into two (or it is refused).

#include "FuzzSupport.h"
#include "SqlStatements.h"
#include "data/DataError.h"
#include "data/SqlDialect.h"

#include <QString>

#include <cstdint>

namespace {

void check(const QString &input, bool oneStatement, SqlTarget target, SqlEngine engine, const char *name)
{
    QString output;
    try {
        output = TranslateSql(input, target);
    } catch (const DataError &) {
        return; // not sent: nothing reaches the engine
    }
    if (!oneStatement || CountStatements(output, engine) <= 1)
        return;
    FuzzFailure(name, QStringLiteral("input:  %1\noutput: %2").arg(input, output));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The program's texts are read as SQLite reads them: brackets and
    // backquotes are names, and comments are comments.
    const bool oneStatement = CountStatements(input, SqlEngine::Sqlite) <= 1;
    check(input, oneStatement, SqlTarget::Sqlite, SqlEngine::Sqlite,
          "the SQLite translation holds a second statement");
    check(input, oneStatement, SqlTarget::PostgreSql, SqlEngine::PostgreSql,
          "the server translation holds a second statement");
    return 0;
}

// The filter dialogs keep their fields in the settings file, and the list
// query takes the condition built from them. Whatever the file holds, the
// condition stays one condition over the filter's own columns: every typed
// text stays inside its quotes, a number field brings only a number, and
// SQLite reads the whole of it as the WHERE clause of one statement.

#include "FuzzSupport.h"
#include "data/SqlDialect.h"
#include "lists/FilterConditions.h"

#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <cstdint>

namespace {

const QList<const FilterDefinition *> &Definitions()
{
    static const QList<const FilterDefinition *> definitions = {
        &CompanyFilterDefinition(), &MaterialFilterDefinition(), &PersonFilterDefinition()};
    return definitions;
}

// One table with every column a filter names.
sqlite3 *FilterDatabase()
{
    static sqlite3 *const db = [] {
        QStringList columns;
        for (const FilterDefinition *definition : Definitions()) {
            for (const FilterCriterion &criterion : definition->criteria) {
                if (!columns.contains(criterion.column))
                    columns << criterion.column;
            }
        }
        sqlite3 *handle = nullptr;
        const QByteArray create =
            QStringLiteral("CREATE TABLE t (%1)").arg(columns.join(QLatin1Char(','))).toUtf8();
        if (sqlite3_open(":memory:", &handle) != SQLITE_OK ||
            sqlite3_exec(handle, create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            FuzzFailure("cannot make the filter table");
        return handle;
    }();
    return db;
}

// Outside the quoted texts the condition holds only the filter's columns,
// the words and signs the criteria use, numbers and blanks.
void CheckWords(const FilterDefinition &definition, const QString &condition)
{
    // iif and isnull: an On hand figure counts an item without movements as 0.
    QSet<QString> words = {QStringLiteral("and"), QStringLiteral("like"), QStringLiteral("between"),
                           QStringLiteral("iif"), QStringLiteral("isnull")};
    for (const FilterCriterion &criterion : definition.criteria)
        words.insert(criterion.column.toLower());
    qsizetype pos = 0;
    while (pos < condition.size()) {
        const QChar c = condition[pos];
        if (c == u'\'') {
            const qsizetype close = condition.indexOf(u'\'', pos + 1);
            if (close < 0)
                FuzzFailure("a quote of the condition is never closed", condition);
            pos = close + 1;
            continue;
        }
        if (c.isLetter()) {
            qsizetype end = pos;
            while (end < condition.size() && (condition[end].isLetterOrNumber() || condition[end] == u'_'))
                ++end;
            if (!words.contains(condition.mid(pos, end - pos).toLower()))
                FuzzFailure("the condition holds a word of its own", condition);
            pos = end;
            continue;
        }
        if (c.isDigit()) {
            // 1, 2.5, 1e+300
            while (pos < condition.size() &&
                   (condition[pos].isDigit() || condition[pos] == u'.' || condition[pos] == u'e' ||
                    ((condition[pos] == u'+' || condition[pos] == u'-') && condition[pos - 1] == u'e')))
                ++pos;
            continue;
        }
        if (!QStringLiteral(" =<>-(),").contains(c))
            FuzzFailure("the condition holds a sign of its own", condition);
        ++pos;
    }
}

void CheckStatement(const QString &condition)
{
    // Translated as the program runs it.
    const QByteArray sql = TranslateSql(QStringLiteral("SELECT * FROM t WHERE 1=1 AND") + condition).toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int result = sqlite3_prepare_v2(FilterDatabase(), sql.constData(), static_cast<int>(sql.size()),
                                          &statement, &tail);
    sqlite3_finalize(statement);
    if (result != SQLITE_OK)
        FuzzFailure("SQLite does not read the condition",
                    condition + QLatin1Char('\n') + QString::fromUtf8(sqlite3_errmsg(FilterDatabase())));
    if (tail && *tail)
        FuzzFailure("the condition ends a statement early", condition);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = WriteFuzzFile(QStringLiteral("stocklan.ini"), FuzzBytes(data, size));
    for (const FilterDefinition *definition : Definitions()) {
        FilterFields fields = ReadFilterFields(*definition, file);
        const QString condition = FilterCondition(*definition, fields);
        if (condition.isEmpty())
            continue;
        CheckWords(*definition, condition);
        CheckStatement(condition);
    }
    return 0;
}

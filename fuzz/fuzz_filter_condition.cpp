// The filter dialogs keep their fields in the settings file, and the list
// query takes the condition built from them. Whatever the file holds, the
// condition stays one condition over the filter's own columns: every typed
// text stays inside its quotes, a number field brings only a number, and
// SQLite reads the whole of it as the WHERE clause of one statement.

#include "FuzzSupport.h"
#include "data/SqlDialect.h"
#include "lists/FilterConditions.h"

#include <QRegularExpression>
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
                // A column given as an expression (the item's minimum, read
                // from its own table) reads the tables made below.
                if (!columns.contains(criterion.column) && !criterion.column.contains(u'('))
                    columns << criterion.column;
            }
        }
        if (!columns.contains(QStringLiteral("PKey")))
            columns << QStringLiteral("PKey");
        sqlite3 *handle = nullptr;
        const QByteArray create =
            QStringLiteral("CREATE TABLE MaterialList (%1);"
                           "CREATE TABLE ItemMinimum (MatKey, Minimum, OrderQuantity)")
                .arg(columns.join(QLatin1Char(',')))
                .toUtf8();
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
    // The words and dots of the program's own column expressions too.
    bool dots = false;
    for (const FilterCriterion &criterion : definition.criteria) {
        for (const QString &word : criterion.column.split(QRegularExpression(QStringLiteral("\\W+")),
                                                          Qt::SkipEmptyParts))
            words.insert(word.toLower());
        dots = dots || criterion.column.contains(u'.');
    }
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
        if (!QStringLiteral(" =<>-(),").contains(c) && !(dots && c == u'.'))
            FuzzFailure("the condition holds a sign of its own", condition);
        ++pos;
    }
}

void CheckStatement(const QString &condition)
{
    // Translated as the program runs it.
    const QByteArray sql = TranslateSql(QStringLiteral("SELECT * FROM MaterialList WHERE 1=1 AND") + condition).toUtf8();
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

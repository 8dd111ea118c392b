/*
 * Works out, from the schema script's text, how each name is spelled, so that the lower-case names
 * the server reports can be shown with their capitals. ReadSpellings scans the script once. It
 * builds a column map for each table and view, taken from CREATE TABLE column lines and CREATE
 * VIEW select lists, plus a fallback of the first spelling met anywhere. SchemaSpelling builds
 * these on first use and checks the relation first, then the fallback.
 */
#include "ServerSchema.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Spellings
{
    QHash<QString, QString> anywhere;                   // lower-case word -> first spelling
    QHash<QString, QHash<QString, QString>> byRelation; // lower-case relation -> its columns
};

// For example, ItemNo counts as a name, while SELECT and itemno do not. All-lower names are never
// stored, and a lookup for one falls back to the same text.
bool IsName(const QString &word)
{
    // Names are spelled with capitals and small letters; keywords are all
    // capitals.
    return word != word.toLower() && word != word.toUpper();
}

// The output names of a view's select list: the alias after AS, or the last
// name of a column reference.
QStringList ViewColumns(const QString &selectList)
{
    // Commas split the list only outside parentheses. For example, f(a, b) AS X, t.Name yields the
    // items f(a, b) AS X and t.Name, and the regex then takes X and Name. An item ending in ) or *
    // gives no name.
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < selectList.size(); ++i) {
        const QChar c = selectList.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            items << selectList.mid(start, i - start);
            start = i + 1;
        }
    }
    items << selectList.mid(start);
    static const QRegularExpression lastName(QStringLiteral("([A-Za-z_][A-Za-z_0-9]*)\\s*$"));
    QStringList names;
    for (const QString &item : items) {
        const QRegularExpressionMatch match = lastName.match(item);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

Spellings ReadSpellings()
{
    Spellings spellings;
    const QString script = QString::fromUtf8(ServerSchemaScript());
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z_0-9]*"));
    for (auto it = word.globalMatch(script); it.hasNext();) {
        const QString name = it.next().captured();
        if (IsName(name) && !spellings.anywhere.contains(name.toLower()))
            spellings.anywhere.insert(name.toLower(), name);
    }
    // A table body holding a ; does not match. Within a body, every line that starts with
    // indentation counts as a column, and its first word is taken. Unlike the fallback map, a
    // later spelling of the same column replaces an earlier one.
    static const QRegularExpression table(QStringLiteral("\\nCREATE TABLE (\\w+) \\(([^;]*)\\);"));
    static const QRegularExpression column(QStringLiteral("\\n\\s+(\\w+)\\s"));
    for (auto it = table.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QHash<QString, QString> &columns = spellings.byRelation[match.captured(1).toLower()];
        for (auto c = column.globalMatch(QLatin1Char('\n') + match.captured(2)); c.hasNext();) {
            const QString name = c.next().captured(1);
            columns.insert(name.toLower(), name);
        }
    }
    static const QRegularExpression view(
        QStringLiteral("\\nCREATE VIEW (\\w+) AS\\s+SELECT\\s+([^;]*?)\\s+FROM\\s"));
    for (auto it = view.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QHash<QString, QString> &columns = spellings.byRelation[match.captured(1).toLower()];
        for (const QString &name : ViewColumns(match.captured(2)))
            columns.insert(name.toLower(), name);
    }
    return spellings;
}

} // namespace

QString SchemaSpelling(const QString &relation, const QString &lowerName)
{
    // The static local is built once, on the first call, and C++ guarantees it is initialized only
    // once even when several threads call.
    static const Spellings spellings = ReadSpellings();
    // An empty or unknown relation finds no column map and goes on to the fallback. A name that
    // neither map knows comes back unchanged.
    const auto inRelation = spellings.byRelation.constFind(relation);
    if (inRelation != spellings.byRelation.constEnd()) {
        const auto found = inRelation->constFind(lowerName);
        if (found != inRelation->constEnd())
            return found.value();
    }
    return spellings.anywhere.value(lowerName, lowerName);
}

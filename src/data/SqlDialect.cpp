#include "SqlDialect.h"

#include "DataError.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <optional>

// The translation works on tokens so that text inside literals, comments and
// bracketed names is never touched. One pass over the tokens; parenthesised groups and
// derived tables are translated recursively, so every select knows where it
// ends (for its LIMIT). Input that does not nest properly is returned as it
// came: SQLite then reports the error through the normal failure path. So is
// input nested deeper than kMaxNesting, far past what SQLite's parser takes,
// so that the recursion stays within a small stack. Each character is looked
// at a bounded number of times: the work grows linearly with the text.

namespace {

// Levels of "(" and "[" nesting the translator follows.
constexpr int kMaxNesting = 256;

enum class TokenKind {
    Space,
    Word,
    Number,
    Literal,    // 'text' or "text", quotes included
    Comment,    // -- to the end of the line, or /* ... */
    Identifier, // [name] or `name`, quotes included
    DerivedOpen,
    DerivedClose, // the "]." of a derived table
    OpenParen,
    CloseParen,
    Semicolon,
    Other,
    EndOfText, // never stored: the end a top-level group runs to
};

struct Token
{
    TokenKind kind;
    qsizetype start;
    qsizetype length;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class SqlLexer
{
public:
    explicit SqlLexer(const QString &text);

    // Empty when a literal or a bracket is not closed, a "]" or "]." closes
    // nothing, or the nesting goes deeper than kMaxNesting.
    std::optional<QList<Token>> tokenize();

private:
    enum class BracketKind { Identifier, Derived, Broken };
    struct Bracket
    {
        BracketKind kind;
        qsizetype close; // index of the closing ']'
    };

    // A bracket whose content starts with SELECT is a derived table when its ']'
    // is followed by "." and AS; its content must nest properly, or the bracket
    // is broken. Any other bracket is a name that ends at the first ']', as both
    // engines read it. Each bracket is scanned once: the outcome is kept, so a
    // derived table inside another costs nothing more when the tokens reach it.
    Bracket scanBracket(qsizetype open, int depth);
    bool startsWithSelect(qsizetype pos) const;
    bool isDerivedTail(qsizetype close) const;
    // Index just past the quote that closes the literal opened at `open`; -1 when
    // it is not closed. A doubled quote stands for one quote inside.
    qsizetype skipQuoted(qsizetype open) const;
    // Index just past the comment that starts at `pos`; -1 when none starts
    // there. A comment runs as SQLite reads the program's text, for either
    // target: "--" to the line feed, "/*" to the first "*/" or to the end of
    // the text.
    qsizetype skipComment(qsizetype pos) const;

    const QString &m_text;
    QList<qsizetype> m_nextClose; // for each index, the first ']' at or after it (-1: none)
    QHash<qsizetype, Bracket> m_scanned;
};

SqlLexer::SqlLexer(const QString &text)
    : m_text(text), m_nextClose(text.size() + 1, -1)
{
    for (qsizetype pos = text.size() - 1; pos >= 0; --pos)
        m_nextClose[pos] = text.at(pos) == u']' ? pos : m_nextClose[pos + 1];
}

bool SqlLexer::startsWithSelect(qsizetype pos) const
{
    const qsizetype n = m_text.size();
    while (pos < n && m_text.at(pos).isSpace())
        ++pos;
    static const QLatin1String select("select");
    if (pos + select.size() > n ||
        QStringView(m_text).mid(pos, select.size()).compare(select, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = pos + select.size();
    return after == n || !isWordChar(m_text.at(after));
}

bool SqlLexer::isDerivedTail(qsizetype close) const
{
    const qsizetype n = m_text.size();
    qsizetype pos = close + 1;
    if (pos >= n || m_text.at(pos) != u'.')
        return false;
    ++pos;
    while (pos < n && m_text.at(pos).isSpace())
        ++pos;
    if (pos + 2 > n || QStringView(m_text).mid(pos, 2).compare(QLatin1String("as"), Qt::CaseInsensitive) != 0)
        return false;
    return pos + 2 == n || !isWordChar(m_text.at(pos + 2));
}

qsizetype SqlLexer::skipQuoted(qsizetype open) const
{
    const QChar quote = m_text.at(open);
    const qsizetype n = m_text.size();
    qsizetype pos = open + 1;
    while (pos < n) {
        if (m_text.at(pos) == quote) {
            if (pos + 1 < n && m_text.at(pos + 1) == quote) {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return -1;
}

qsizetype SqlLexer::skipComment(qsizetype pos) const
{
    const qsizetype n = m_text.size();
    if (pos + 1 >= n)
        return -1;
    const QChar first = m_text.at(pos);
    const QChar second = m_text.at(pos + 1);
    if (first == u'-' && second == u'-') {
        pos += 2;
        while (pos < n && m_text.at(pos) != u'\n')
            ++pos;
        return pos;
    }
    if (first != u'/' || second != u'*')
        return -1;
    const qsizetype close = m_text.indexOf(QLatin1String("*/"), pos + 2);
    return close < 0 ? n : close + 2;
}

SqlLexer::Bracket SqlLexer::scanBracket(qsizetype open, int depth)
{
    const auto known = m_scanned.constFind(open);
    if (known != m_scanned.constEnd())
        return *known;
    const qsizetype firstClose = m_nextClose.at(open + 1);
    const Bracket name{firstClose < 0 ? BracketKind::Broken : BracketKind::Identifier, firstClose};
    if (!startsWithSelect(open + 1))
        return name;

    const Bracket broken{BracketKind::Broken, -1};
    if (depth > kMaxNesting)
        return broken;
    const qsizetype n = m_text.size();
    int parens = 0;
    qsizetype pos = open + 1;
    Bracket result = broken;
    while (pos < n) {
        const QChar c = m_text.at(pos);
        if (c == u'\'' || c == u'"' || c == u'`') {
            pos = skipQuoted(pos);
            if (pos < 0)
                break;
            continue;
        }
        if (const qsizetype commentEnd = skipComment(pos); commentEnd >= 0) {
            pos = commentEnd; // a "]" or ")" in a comment closes nothing
            continue;
        }
        if (c == u'[') {
            const Bracket inner = scanBracket(pos, depth + 1);
            if (inner.kind == BracketKind::Broken)
                break;
            pos = inner.close + (inner.kind == BracketKind::Derived ? 2 : 1);
            continue;
        }
        if (c == u';') {
            result = name; // a derived table is one select: the bracket is a name after all
            break;
        }
        if (c == u'(') {
            ++parens;
        } else if (c == u')') {
            if (parens == 0)
                break;
            --parens;
        } else if (c == u']') {
            // "[Select].[Name]" or "[select count]": a name after all.
            if (parens == 0)
                result = isDerivedTail(pos) ? Bracket{BracketKind::Derived, pos} : name;
            break;
        }
        ++pos;
    }
    m_scanned.insert(open, result);
    return result;
}

std::optional<QList<Token>> SqlLexer::tokenize()
{
    QList<Token> tokens;
    QList<qsizetype> openDerivedCloses; // innermost last
    int nesting = 0;
    const qsizetype n = m_text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype start = pos;
        const QChar c = m_text.at(pos);
        TokenKind kind = TokenKind::Other;
        if (const qsizetype commentEnd = skipComment(pos); commentEnd >= 0) {
            pos = commentEnd;
            kind = TokenKind::Comment;
        } else if (c.isSpace()) {
            while (pos < n && m_text.at(pos).isSpace())
                ++pos;
            kind = TokenKind::Space;
        } else if (c == u'\'' || c == u'"') {
            pos = skipQuoted(pos);
            if (pos < 0)
                return std::nullopt;
            kind = TokenKind::Literal;
        } else if (c == u'`') {
            pos = skipQuoted(pos);
            if (pos < 0)
                return std::nullopt;
            kind = TokenKind::Identifier;
        } else if (c == u'[') {
            const Bracket bracket = scanBracket(pos, 1);
            if (bracket.kind == BracketKind::Broken)
                return std::nullopt;
            if (bracket.kind == BracketKind::Derived) {
                openDerivedCloses.append(bracket.close);
                pos += 1;
                kind = TokenKind::DerivedOpen;
            } else {
                pos = bracket.close + 1;
                kind = TokenKind::Identifier;
            }
        } else if (c == u']') {
            if (openDerivedCloses.isEmpty() || openDerivedCloses.last() != pos)
                return std::nullopt;
            openDerivedCloses.removeLast();
            pos += 2;
            kind = TokenKind::DerivedClose;
        } else if (c.isDigit()) {
            while (pos < n && (isWordChar(m_text.at(pos)) || m_text.at(pos) == u'.'))
                ++pos;
            kind = TokenKind::Number;
        } else if (isWordChar(c)) {
            while (pos < n && isWordChar(m_text.at(pos)))
                ++pos;
            kind = TokenKind::Word;
        } else {
            ++pos;
            if (c == u'(')
                kind = TokenKind::OpenParen;
            else if (c == u')')
                kind = TokenKind::CloseParen;
            else if (c == u';')
                kind = TokenKind::Semicolon;
        }
        if (kind == TokenKind::OpenParen || kind == TokenKind::DerivedOpen) {
            if (++nesting > kMaxNesting)
                return std::nullopt;
        } else if (kind == TokenKind::CloseParen || kind == TokenKind::DerivedClose) {
            --nesting;
        }
        tokens.append({kind, start, pos - start});
    }
    return tokens;
}

class SqlTranslator
{
public:
    SqlTranslator(const QString &text, const QList<Token> &tokens, SqlTarget target)
        : m_text(text), m_tokens(tokens), m_target(target)
    {
    }

    // Empty when the tokens do not nest or a select cannot be expressed.
    std::optional<QString> translate();

private:
    // Translates tokens up to (not including) the next token of kind `end` at this
    // level and appends them to `out`; false on a structural fault. The places
    // in `out` of the commas of this level go to `commas` when given.
    bool translateGroup(TokenKind end, QString &out, QList<qsizetype> *commas = nullptr);
    // iif( at m_pos (the word): appends its CASE form; false on a fault.
    bool translateIif(QString &out);
    // Translates the group after an opening token at m_pos, appends it to `out`
    // between `before` and `after`, and consumes its closing token.
    bool translateEnclosed(TokenKind end, QLatin1String before, QLatin1String after, QString &out);
    // "select [distinct|all] top N": removes "top N" (and the blanks after it) and
    // returns N; empty when the select has no top. `fail` is set for "top N
    // percent", which has no counterpart.
    QString takeTop(QString &out, bool &fail);
    // "delete <fields> from": true when it wrote "delete " and moved to "from".
    bool dropDeleteFields(QString &out);
    // Inserts " LIMIT n" at `codeEnd`, the end of the select's last token other
    // than blanks and comments.
    static void appendLimit(QString &out, qsizetype codeEnd, QString &limit);
    // Appends a '...' literal; after an "e" a blank keeps the server from reading
    // an escape string, where a backslash would quote the closing quote.
    void appendQuoted(QString &out, QStringView literal) const;

    QStringView textOf(const Token &token) const
    {
        return QStringView(m_text).mid(token.start, token.length);
    }
    bool isWord(qsizetype index, QLatin1String word) const;
    TokenKind kindAt(qsizetype index) const;
    qsizetype skipSpace(qsizetype index) const;

    const QString &m_text;
    const QList<Token> &m_tokens;
    const SqlTarget m_target;
    qsizetype m_pos = 0;
};

// A [name] or `name` as a quoted server name, folded to lower case as the
// server folds the program's unquoted names.
QString ServerIdentifier(QStringView quoted)
{
    QString name = quoted.mid(1, quoted.size() - 2).toString().toLower();
    if (quoted.front() == u'`')
        name.replace(QLatin1String("``"), QLatin1String("`"));
    name.replace(u'"', QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A comment as the server reads it alike: there "--" also ends at a carriage
// return, and "/*" nests.
QString ServerComment(QStringView comment)
{
    QString text = comment.toString();
    if (text.startsWith(QLatin1String("--"))) {
        text.replace(u'\r', u' ');
        return text;
    }
    const bool closed = text.size() >= 4 && text.endsWith(QLatin1String("*/"));
    QString body = text.mid(2, text.size() - (closed ? 4 : 2));
    body.replace(QLatin1String("/*"), QLatin1String("/ *"));
    return QLatin1String("/*") + body + (closed ? QLatin1String("*/") : QLatin1String(""));
}

// A "text" literal as the server's 'text'.
QString ServerLiteral(QStringView doubleQuoted)
{
    QString text = doubleQuoted.mid(1, doubleQuoted.size() - 2).toString();
    text.replace(QLatin1String("\"\""), QLatin1String("\""));
    text.replace(u'\'', QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

TokenKind SqlTranslator::kindAt(qsizetype index) const
{
    return index < m_tokens.size() ? m_tokens.at(index).kind : TokenKind::EndOfText;
}

bool SqlTranslator::isWord(qsizetype index, QLatin1String word) const
{
    return kindAt(index) == TokenKind::Word &&
           textOf(m_tokens.at(index)).compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype SqlTranslator::skipSpace(qsizetype index) const
{
    while (kindAt(index) == TokenKind::Space)
        ++index;
    return index;
}

std::optional<QString> SqlTranslator::translate()
{
    QString out;
    out.reserve(m_text.size() + 32);
    if (!translateGroup(TokenKind::EndOfText, out))
        return std::nullopt;
    return out;
}

bool SqlTranslator::translateEnclosed(TokenKind end, QLatin1String before, QLatin1String after, QString &out)
{
    ++m_pos;
    out += before;
    if (!translateGroup(end, out) || kindAt(m_pos) != end)
        return false;
    out += after;
    ++m_pos;
    return true;
}

void SqlTranslator::appendLimit(QString &out, qsizetype codeEnd, QString &limit)
{
    if (limit.isEmpty())
        return;
    // Before the blanks and comments that end the select, so "... x -- c" becomes
    // "... x LIMIT 1 -- c".
    out.insert(codeEnd, QLatin1String(" LIMIT ") + limit);
    limit.clear();
}

void SqlTranslator::appendQuoted(QString &out, QStringView literal) const
{
    if (m_target == SqlTarget::PostgreSql && !out.isEmpty() && (out.back() == u'e' || out.back() == u'E'))
        out += u' ';
    out += literal;
}

QString SqlTranslator::takeTop(QString &out, bool &fail)
{
    qsizetype index = m_pos + 1;
    if (kindAt(index) != TokenKind::Space)
        return {};
    index = skipSpace(index);
    if (isWord(index, QLatin1String("distinct")) || isWord(index, QLatin1String("all"))) {
        if (kindAt(index + 1) != TokenKind::Space)
            return {};
        index = skipSpace(index + 1);
    }
    if (!isWord(index, QLatin1String("top")) || kindAt(index + 1) != TokenKind::Space)
        return {};
    const qsizetype numberIndex = skipSpace(index + 1);
    if (kindAt(numberIndex) != TokenKind::Number)
        return {};
    const QStringView number = textOf(m_tokens.at(numberIndex));
    for (const QChar c : number) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const qsizetype after = skipSpace(numberIndex + 1);
    if (isWord(after, QLatin1String("percent"))) {
        fail = true;
        return {};
    }
    // Keep "select" and any "distinct" with their blanks; drop "top N" and the
    // blanks after it.
    for (qsizetype i = m_pos; i < index; ++i)
        out += textOf(m_tokens.at(i));
    m_pos = after;
    return number.toString();
}

bool SqlTranslator::dropDeleteFields(QString &out)
{
    const qsizetype first = skipSpace(m_pos + 1);
    if (first == m_pos + 1 || isWord(first, QLatin1String("from")))
        return false;
    for (qsizetype i = first; i < m_tokens.size(); ++i) {
        const TokenKind kind = m_tokens.at(i).kind;
        if (kind == TokenKind::Word && isWord(i, QLatin1String("from"))) {
            out += textOf(m_tokens.at(m_pos));
            out += textOf(m_tokens.at(m_pos + 1));
            m_pos = i;
            return true;
        }
        // A field list: names, "*", ",", "." and blanks only.
        if (kind != TokenKind::Word && kind != TokenKind::Identifier && kind != TokenKind::Space &&
            kind != TokenKind::Other)
            return false;
    }
    return false;
}

bool SqlTranslator::translateIif(QString &out)
{
    const qsizetype word = m_pos;
    m_pos = skipSpace(m_pos + 1) + 1; // past "("
    QString inner;
    QList<qsizetype> commas;
    if (!translateGroup(TokenKind::CloseParen, inner, &commas) || kindAt(m_pos) != TokenKind::CloseParen)
        return false;
    ++m_pos;
    if (commas.size() != 2) {
        // Not the three-argument form: left for the server to report.
        out += textOf(m_tokens.at(word));
        out += QLatin1Char('(') + inner + QLatin1Char(')');
        return true;
    }
    out += QLatin1String("(CASE WHEN ") + inner.left(commas[0]) + QLatin1String(" THEN ") +
           inner.mid(commas[0] + 1, commas[1] - commas[0] - 1) + QLatin1String(" ELSE ") +
           inner.mid(commas[1] + 1) + QLatin1String(" END)");
    return true;
}

bool SqlTranslator::translateGroup(TokenKind end, QString &out, QList<qsizetype> *commas)
{
    const bool server = m_target == SqlTarget::PostgreSql;
    bool afterAs = false; // the last token other than blanks was AS: a "name" there is an alias
    const bool topLevel = end == TokenKind::EndOfText;
    QString limit;         // LIMIT owed by the select of this level
    bool compound = false; // a UNION, EXCEPT or INTERSECT seen at this level
    bool statementStart = topLevel;
    qsizetype codeEnd = out.size(); // where the last token other than blanks and comments ends
    bool lastWasCode = false;
    while (m_pos < m_tokens.size()) {
        const Token &token = m_tokens.at(m_pos);
        if (lastWasCode)
            codeEnd = out.size();
        if (token.kind == end)
            break;
        lastWasCode = token.kind != TokenKind::Space && token.kind != TokenKind::Comment;
        if (!lastWasCode) {
            out += server && token.kind == TokenKind::Comment ? ServerComment(textOf(token)) : textOf(token);
            ++m_pos;
            continue;
        }
        const bool aliasPlace = afterAs;
        if (server)
            afterAs = isWord(m_pos, QLatin1String("as"));
        switch (token.kind) {
        case TokenKind::CloseParen:
        case TokenKind::DerivedClose:
            return false; // closes a group that is not open here
        case TokenKind::OpenParen:
        case TokenKind::DerivedOpen: {
            const TokenKind close =
                token.kind == TokenKind::OpenParen ? TokenKind::CloseParen : TokenKind::DerivedClose;
            if (!translateEnclosed(close, QLatin1String("("), QLatin1String(")"), out))
                return false;
            statementStart = false;
            continue;
        }
        case TokenKind::Semicolon:
            appendLimit(out, codeEnd, limit);
            compound = false;
            out += u';';
            ++m_pos;
            statementStart = topLevel;
            continue;
        case TokenKind::Identifier:
            if (server) {
                out += ServerIdentifier(textOf(token));
                ++m_pos;
                statementStart = false;
                continue;
            }
            break;
        case TokenKind::Literal:
            if (server && m_text.at(token.start) == u'"' && !aliasPlace) {
                appendQuoted(out, ServerLiteral(textOf(token)));
                ++m_pos;
                statementStart = false;
                continue;
            }
            if (m_text.at(token.start) == u'\'') {
                appendQuoted(out, textOf(token));
                ++m_pos;
                statementStart = false;
                continue;
            }
            break;
        case TokenKind::Other:
            // The server reads "$" as a parameter or the start of a quoted
            // text; the program's statements never hold one.
            if (server && m_text.at(token.start) == u'$')
                return false;
            if (commas && m_text.at(token.start) == u',')
                commas->append(out.size());
            break;
        case TokenKind::Word: {
            if (server && isWord(m_pos, QLatin1String("iif")) &&
                kindAt(skipSpace(m_pos + 1)) == TokenKind::OpenParen) {
                if (!translateIif(out))
                    return false;
                statementStart = false;
                continue;
            }
            if (isWord(m_pos, QLatin1String("isnull"))) {
                // Function-call form only; "x ISNULL" is already SQLite.
                const qsizetype paren = skipSpace(m_pos + 1);
                if (kindAt(paren) == TokenKind::OpenParen) {
                    m_pos = paren;
                    if (!translateEnclosed(TokenKind::CloseParen, QLatin1String("(("),
                                           QLatin1String(") IS NULL)"), out))
                        return false;
                    statementStart = false;
                    continue;
                }
            } else if (isWord(m_pos, QLatin1String("select"))) {
                bool fail = false;
                QString top = takeTop(out, fail);
                if (fail)
                    return false;
                if (!top.isEmpty()) {
                    // A LIMIT inside a compound select is either refused by SQLite or
                    // limits the whole compound: neither is what TOP meant.
                    if (compound || !limit.isEmpty())
                        return false;
                    limit = std::move(top);
                    statementStart = false;
                    continue;
                }
            } else if (isWord(m_pos, QLatin1String("union")) || isWord(m_pos, QLatin1String("except")) ||
                       isWord(m_pos, QLatin1String("intersect"))) {
                if (!limit.isEmpty())
                    return false;
                compound = true;
            } else if (statementStart && isWord(m_pos, QLatin1String("delete"))) {
                statementStart = false;
                if (dropDeleteFields(out))
                    continue;
            }
            break;
        }
        default:
            break;
        }
        out += textOf(token);
        statementStart = false;
        ++m_pos;
    }
    if (!topLevel && m_pos >= m_tokens.size())
        return false; // the group is never closed
    if (lastWasCode && m_pos >= m_tokens.size())
        codeEnd = out.size();
    appendLimit(out, codeEnd, limit);
    return true;
}

} // namespace

QString TranslateSql(const QString &programSql)
{
    return TranslateSql(programSql, SqlTarget::Sqlite);
}

QString TranslateSql(const QString &programSql, SqlTarget target)
{
    std::optional<QString> translated;
    if (const std::optional<QList<Token>> tokens = SqlLexer(programSql).tokenize())
        translated = SqlTranslator(programSql, *tokens, target).translate();
    if (translated)
        return *translated;
    // SQLite reports the fault of a text it reads as it came, and so does the
    // server, unless the text holds a ";": the server reads brackets,
    // backquotes, comments and e'...' otherwise, so a ";" that SQLite reads
    // inside a name or text could end a statement there. Such a text is not sent.
    if (target == SqlTarget::PostgreSql && programSql.contains(u';'))
        throw DataError(QStringLiteral("Invalid SQL statement: the text cannot be read for the database server."));
    return programSql;
}

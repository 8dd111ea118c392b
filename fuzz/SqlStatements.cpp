#include "SqlStatements.h"

namespace {

bool isIdentifierChar(QChar c)
{
    // Both engines take letters, digits, "_" and, on the server, "$" after the
    // first character; every non-ASCII character is a letter to them.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Index just past the quote closing the one at `open` (a doubled quote stands
// for one); the text's end when it is never closed.
qsizetype skipDoubling(QStringView text, qsizetype open, QChar close, bool backslashEscapes)
{
    qsizetype pos = open + 1;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (backslashEscapes && c == u'\\') {
            pos += 2;
            continue;
        }
        if (c == close) {
            if (pos + 1 < text.size() && text[pos + 1] == close && close != u']') {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return text.size();
}

qsizetype skipLineComment(QStringView text, qsizetype pos)
{
    while (pos < text.size() && text[pos] != u'\n')
        ++pos;
    return pos;
}

qsizetype skipBlockComment(QStringView text, qsizetype pos, bool nested)
{
    int depth = 0;
    while (pos < text.size()) {
        if (text.mid(pos, 2) == u"/*") {
            depth = nested ? depth + 1 : 1;
            pos += 2;
        } else if (text.mid(pos, 2) == u"*/") {
            pos += 2;
            if (--depth == 0)
                return pos;
        } else {
            ++pos;
        }
    }
    return pos;
}

// A server dollar quote "$tag$" starting at pos: the length of its opening
// delimiter, or 0 when none starts there.
qsizetype dollarTagLength(QStringView text, qsizetype pos)
{
    qsizetype end = pos + 1;
    while (end < text.size() && text[end] != u'$') {
        const QChar c = text[end];
        const bool start = c.isLetter() || c == u'_' || c.unicode() >= 0x80;
        if (!start && !(end > pos + 1 && c.isDigit()))
            return 0;
        ++end;
    }
    return end < text.size() ? end + 1 - pos : 0;
}

} // namespace

int CountStatements(QStringView sql, SqlEngine engine)
{
    const bool server = engine == SqlEngine::PostgreSql;
    int statements = 0;
    bool content = false; // the current statement holds more than blanks and comments
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const QChar c = sql[pos];
        const bool tokenStart = pos == 0 || !isIdentifierChar(sql[pos - 1]);
        if (c.isSpace()) {
            ++pos;
            continue;
        }
        if (sql.mid(pos, 2) == u"--") {
            pos = skipLineComment(sql, pos);
            continue;
        }
        if (sql.mid(pos, 2) == u"/*") {
            pos = skipBlockComment(sql, pos, server);
            continue;
        }
        if (c == u';') {
            if (content)
                ++statements;
            content = false;
            ++pos;
            continue;
        }
        content = true;
        if (c == u'\'' || c == u'"') {
            pos = skipDoubling(sql, pos, c, false);
        } else if (!server && (c == u'`' || c == u'[')) {
            pos = skipDoubling(sql, pos, c == u'[' ? QChar(u']') : c, false);
        } else if (server && tokenStart && (c == u'e' || c == u'E') && pos + 1 < sql.size() &&
                   sql[pos + 1] == u'\'') {
            pos = skipDoubling(sql, pos + 1, u'\'', true);
        } else if (server && tokenStart && c == u'$' && dollarTagLength(sql, pos) > 0) {
            const qsizetype length = dollarTagLength(sql, pos);
            const qsizetype close = sql.indexOf(sql.mid(pos, length), pos + length);
            pos = close < 0 ? sql.size() : close + length;
        } else if (isIdentifierChar(c)) {
            while (pos < sql.size() && isIdentifierChar(sql[pos]))
                ++pos;
        } else {
            ++pos;
        }
    }
    return statements + (content ? 1 : 0);
}

#include "contacts/CompletionList.h"

#include "data/RecordFunctions.h"

#include <utility>

CompletionList::CompletionList(QString fileName) : m_fileName(std::move(fileName))
{
}

void CompletionList::load()
{
    m_entries = m_fileName.isEmpty() ? QStringList() : ReadListFile(m_fileName);
}

bool CompletionList::save() const
{
    return WriteListFile(m_fileName, m_entries);
}

int CompletionList::findPrefix(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (m_entries.at(index).startsWith(text, Qt::CaseInsensitive))
            return static_cast<int>(index);
    }
    return -1;
}

namespace {

// Each entry is one line of its file: a line break inside a value would make
// two entries of it, so each break (CR LF counting as one) becomes a blank.
QString OneLine(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029)})
        line.replace(lineBreak, QLatin1Char(' '));
    return line;
}

} // namespace

bool CompletionList::learn(const QString &text)
{
    const QString trimmed = OneLine(text.trimmed());
    if (trimmed.isEmpty() || findPrefix(trimmed) >= 0)
        return false;
    m_entries << trimmed;
    return true;
}

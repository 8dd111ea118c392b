#pragma once

#include <QString>
#include <QStringList>

// One completion list of the company editor: the values once typed into a kind
// of box (cities, states, ...), kept in a list file beside the program in the
// order they were learned.
class CompletionList
{
public:
    explicit CompletionList(QString fileName = QString());

    // Replaces the entries with the lines of the file; a missing file gives
    // an empty list.
    void load();
    // Rewrites the whole file in list order; false when it could not be
    // written (the old file then stays whole).
    bool save() const;

    // The first entry that begins with the text, ignoring case; -1 when none
    // does or the text is empty.
    int findPrefix(const QString &text) const;
    // The text, trimmed and with each line break inside it replaced by a
    // blank, is appended unless it is empty or an entry already begins with
    // it; true when it was appended.
    bool learn(const QString &text);

    const QString &fileName() const { return m_fileName; }
    const QStringList &entries() const { return m_entries; }

private:
    QString m_fileName;
    QStringList m_entries;
};

#include "ServerSchema.h"

#include <QHash>

QString SchemaSpelling(const QString &lowerName)
{
    static const QHash<QString, QString> spellings = [] {
        QHash<QString, QString> words;
        const QString script = QString::fromUtf8(ServerSchemaScript());
        qsizetype start = -1;
        for (qsizetype i = 0; i <= script.size(); ++i) {
            const bool wordChar =
                i < script.size() && (script.at(i).isLetterOrNumber() || script.at(i) == u'_');
            if (wordChar && start < 0) {
                start = i;
            } else if (!wordChar && start >= 0) {
                const QString word = script.mid(start, i - start);
                // Names are spelled with capitals and small letters; the
                // keywords are all capitals.
                if (word != word.toLower() && word != word.toUpper() && !words.contains(word.toLower()))
                    words.insert(word.toLower(), word);
                start = -1;
            }
        }
        return words;
    }();
    return spellings.value(lowerName, lowerName);
}

// List files (a list window's column file, the completion lists of the company
// editor) are plain text beside the program. Reading never crashes; what is
// read and written again reads back the same; a completion list keeps what it
// learned as one entry.

#include "FuzzSupport.h"
#include "contacts/CompletionList.h"
#include "data/RecordFunctions.h"
#include "lists/ColumnFile.h"

#include <QStringList>

#include <cstdint>

namespace {

void CheckListFile(const QString &file)
{
    const QStringList lines = ReadListFile(file);
    if (!WriteListFile(file, lines))
        FuzzFailure("a list file could not be written back", file);
    const QStringList again = ReadListFile(file);
    if (again != lines)
        FuzzFailure("a list file written back reads otherwise", lines.join(QLatin1String("|")) +
                                                                    QStringLiteral("\nbecame\n") +
                                                                    again.join(QLatin1String("|")));
}

void CheckColumnFile(const QString &file)
{
    const QList<qint32> columns = ReadColumnFile(file);
    if (!WriteColumnFile(file, columns) || ReadColumnFile(file) != columns)
        FuzzFailure("a column file written back reads otherwise", file);
}

// The first line of the input is typed into the editor's box ("\n" and "\r"
// in it stand for line breaks, as pasted text brings them), the rest is the
// list file.
void CheckCompletionList(const QByteArray &bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    QString typed = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    typed.replace(QLatin1String("\\n"), QLatin1String("\n"))
        .replace(QLatin1String("\\r"), QLatin1String("\r"));
    const QString file =
        WriteFuzzFile(QStringLiteral("afcity.dat"), newline < 0 ? QByteArray() : bytes.mid(newline + 1));
    CompletionList list(file);
    list.load();
    const bool learned = list.learn(typed);
    if (!list.save())
        FuzzFailure("a completion list could not be saved", file);
    CompletionList reloaded(file);
    reloaded.load();
    if (reloaded.entries() != list.entries())
        FuzzFailure(learned ? "a learned entry does not read back as one entry"
                            : "a completion list reads back otherwise",
                    list.entries().join(QLatin1String("|")) + QStringLiteral("\nbecame\n") +
                        reloaded.entries().join(QLatin1String("|")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    CheckListFile(WriteFuzzFile(QStringLiteral("afzip.dat"), bytes));
    CheckColumnFile(WriteFuzzFile(QStringLiteral("MaterialList.ini"), bytes));
    CheckCompletionList(bytes);
    return 0;
}

#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace {

// Settings files are a few kilobytes; anything far larger is not one of them
// and is treated like an unreadable file instead of being loaded whole.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

// Values are read into a buffer of 200 characters that ends with a zero.
constexpr qsizetype MaxValueLength = 199;

// One line of a settings file. Lines are kept as the bytes they were read as,
// so that lines the writer does not touch come out unchanged whatever they hold.
struct Line
{
    QByteArray text;   // without the line ending
    QByteArray ending; // "\n", "\r\n", or empty for an unterminated last line
};

enum class LineKind { Other, Section, Entry };

// What a line means to the reader: a section header, a key with a value, or
// anything else (ignored on reading, kept on writing).
struct LineShape
{
    LineKind kind = LineKind::Other;
    QString name;  // section or key name, blanks around it removed
    QString value; // raw text after the first "=", for entries
    bool blank = false;
};

enum class LoadResult { Loaded, Missing, Unreadable };

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

LoadResult loadFile(const QString &path, QByteArray *bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    // Directories, pipes and devices are never settings files; opening a pipe could block.
    if (!info.isFile() || info.size() > MaxFileSize)
        return LoadResult::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    // readAll takes memory for the file's size; read(MaxFileSize + 1) would
    // take the whole limit on every read. A file above the limit is not read.
    if (file.size() > MaxFileSize)
        return LoadResult::Unreadable;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes->size() > MaxFileSize)
        return LoadResult::Unreadable;
    return LoadResult::Loaded;
}

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.append({bytes.mid(start), {}});
            break;
        }
        qsizetype end = newline;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.append({bytes.mid(start, end - start), bytes.mid(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

// New lines take the ending of the file's first ended line; a new file uses LF.
QByteArray lineEndingOf(const QList<Line> &lines)
{
    for (const Line &line : lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
    return QByteArrayLiteral("\n");
}

LineShape shapeOf(const Line &line, bool firstLine)
{
    QString text = QString::fromUtf8(line.text);
    if (firstLine && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    LineShape shape;
    const QStringView trimmed = trimBlanks(text);
    shape.blank = trimmed.isEmpty();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close > 0) {
            shape.kind = LineKind::Section;
            shape.name = trimBlanks(trimmed.mid(1, close - 1)).toString();
            return shape;
        }
    }
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return shape;
    const QStringView key = trimBlanks(QStringView(text).left(equals));
    if (key.isEmpty())
        return shape;
    shape.kind = LineKind::Entry;
    shape.name = key.toString();
    shape.value = text.mid(equals + 1);
    return shape;
}

// Where a key lives in a file. Sections that occur more than once are read as
// one section in file order; new keys go to the first of them.
struct KeyPosition
{
    qsizetype keyLine = -1;     // the first entry of the key, or -1
    qsizetype sectionLine = -1; // the first header of the section, or -1
    qsizetype insertAt = -1;    // where a new key of the section goes
};

KeyPosition findKey(const QList<Line> &lines, QStringView section, QStringView key)
{
    KeyPosition position;
    bool inSection = false;
    bool inFirstSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineShape shape = shapeOf(lines[i], i == 0);
        if (shape.kind == LineKind::Section) {
            inSection = sameName(shape.name, section);
            inFirstSection = inSection && position.sectionLine < 0;
            if (inFirstSection) {
                position.sectionLine = i;
                position.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // A new key goes after the section's last non-blank line, so blank
        // lines that separate it from the next section stay where they are.
        if (inFirstSection && !shape.blank)
            position.insertAt = i + 1;
        if (shape.kind == LineKind::Entry && position.keyLine < 0 && sameName(shape.name, key))
            position.keyLine = i;
    }
    return position;
}

// Blanks around the value go first, then one pair of matching quotes around
// what is left; blanks inside the quotes stay.
QString readValue(const Line &line, bool firstLine)
{
    const LineShape shape = shapeOf(line, firstLine);
    QStringView value = trimBlanks(shape.value);
    if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value.size() > MaxValueLength) {
        qsizetype length = MaxValueLength;
        // Never leave half of a surrogate pair at the end.
        if (value[length - 1].isHighSurrogate())
            --length;
        value = value.left(length);
    }
    return value.toString();
}

bool isValidSectionName(QStringView name)
{
    return !name.isEmpty() && !name.contains(u']') && !name.contains(u'\n') && !name.contains(u'\r');
}

bool isValidKeyName(QStringView name)
{
    // A key starting with "[" could be read back as a section header.
    return !name.isEmpty() && !name.startsWith(u'[') && !name.contains(u'=') && !name.contains(u'\n') &&
           !name.contains(u'\r');
}

// A line break inside a value would split the entry and let the rest of the
// value be read as a line of its own, so each break becomes one blank.
QString singleLine(const QString &value)
{
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool saveLines(const QString &path, const QList<Line> &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Line &line : lines) {
        if (file.write(line.text) != line.text.size() || file.write(line.ending) != line.ending.size())
            return false; // the unfinished copy is discarded; the old file stays
    }
    // commit() does not notice a short write while it flushes (a full disk), and
    // would replace the old file with a cut copy: flush and check first.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QString ReadSetting(const QString &file, const QString &section, const QString &key,
                    const QString &defaultValue)
{
    const QStringView sectionName = trimBlanks(section);
    const QStringView keyName = trimBlanks(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return QString();

    QByteArray bytes;
    if (loadFile(file, &bytes) != LoadResult::Loaded)
        return defaultValue;
    const QList<Line> lines = splitLines(bytes);
    const KeyPosition position = findKey(lines, sectionName, keyName);
    if (position.keyLine < 0)
        return defaultValue;
    return readValue(lines[position.keyLine], position.keyLine == 0);
}

bool WriteSetting(const QString &file, const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = trimBlanks(section).toString();
    const QString keyName = trimBlanks(key).toString();
    if (!isValidSectionName(sectionName) || !isValidKeyName(keyName))
        return false;

    QByteArray bytes;
    // A file that exists but cannot be read is not overwritten: its other lines would be lost.
    if (loadFile(file, &bytes) == LoadResult::Unreadable)
        return false;
    QList<Line> lines = splitLines(bytes);
    const QByteArray ending = lineEndingOf(lines);
    const QByteArray valueBytes = singleLine(value).toUtf8();

    const KeyPosition position = findKey(lines, sectionName, keyName);
    if (position.keyLine >= 0) {
        // Everything up to the "=" stays as it is, including the key's spelling.
        Line &line = lines[position.keyLine];
        line.text = line.text.left(line.text.indexOf('=') + 1) + valueBytes;
    } else {
        const Line entry{keyName.toUtf8() + '=' + valueBytes, ending};
        if (position.sectionLine >= 0) {
            lines.insert(position.insertAt, entry);
        } else {
            lines.append({'[' + sectionName.toUtf8() + ']', ending});
            lines.append(entry);
        }
    }
    // Only the old last line can lack an ending, and a new line may now follow it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].ending.isEmpty())
            lines[i].ending = ending;
    }
    return saveLines(file, lines);
}

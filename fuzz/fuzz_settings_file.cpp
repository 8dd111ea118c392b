// Settings files are text that any editor may have changed. Reading never
// crashes, and a write changes the one key it names: afterwards that key reads
// the written value and every other key reads as before.

#include "FuzzSupport.h"
#include "settings/SettingsFile.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <utility>

namespace {

struct Probe
{
    QString section;
    QString key;
};

// The keys the file seems to hold, read with a parser of this target's own:
// where it reads a line differently from the settings reader, the probe finds
// a missing key, which reads the same before and after a write.
QList<Probe> ProbesOf(const QByteArray &bytes)
{
    QList<Probe> probes;
    QString section;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[') && line.contains(u']')) {
            section = line.mid(1, line.indexOf(u']') - 1);
        } else if (line.contains(u'=') && !section.isEmpty()) {
            probes.append({section, line.left(line.indexOf(u'='))});
            if (probes.size() == 8)
                break;
        }
    }
    probes.append({QStringLiteral("ProjectMain"), QStringLiteral("Provider")});
    return probes;
}

bool SameKey(const Probe &a, const Probe &b)
{
    return a.section.trimmed().compare(b.section.trimmed(), Qt::CaseInsensitive) == 0 &&
           a.key.trimmed().compare(b.key.trimmed(), Qt::CaseInsensitive) == 0;
}

QStringList ReadAll(const QString &file, const QList<Probe> &probes)
{
    QStringList values;
    for (const Probe &probe : probes)
        values << ReadSetting(file, probe.section, probe.key, QStringLiteral("<missing>"));
    return values;
}

void CheckWrite(const QString &file, const QList<Probe> &probes, const Probe &written, const QString &value)
{
    const QStringList before = ReadAll(file, probes);
    if (!WriteSetting(file, written.section, written.key, value))
        return; // a name that cannot be stored
    const QString readBack = ReadSetting(file, written.section, written.key, QStringLiteral("<missing>"));
    if (readBack != value)
        FuzzFailure("a written setting reads back otherwise",
                    QStringLiteral("[%1] %2: wrote '%3', read '%4'")
                        .arg(written.section, written.key, value, readBack));
    const QStringList after = ReadAll(file, probes);
    for (qsizetype i = 0; i < probes.size(); ++i) {
        if (!SameKey(probes[i], written) && after[i] != before[i])
            FuzzFailure("a write changed another setting",
                        QStringLiteral("[%1] %2: '%3' became '%4'")
                            .arg(probes[i].section, probes[i].key, before[i], after[i]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const QString file = WriteFuzzFile(QStringLiteral("stocklan.ini"), bytes);
    const QList<Probe> probes = ProbesOf(bytes);
    // An existing key is replaced in place, a new one is added to its section
    // or with a new section.
    CheckWrite(file, probes, probes.first(), QStringLiteral("written"));
    CheckWrite(file, probes, {probes.first().section, QStringLiteral("AddedKey")},
               QStringLiteral("added value"));
    CheckWrite(file, probes, {QStringLiteral("Added Section"), QStringLiteral("Key")}, QStringLiteral("new"));
    return 0;
}

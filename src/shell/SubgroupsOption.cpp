#include "SubgroupsOption.h"

#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("MaterialList");
const QString kKey = QStringLiteral("IncludeSubgroups");

// The file's path, time and size: another writer changes one of them.
QString Stamp(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return file;
    return file + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
           QLatin1Char('|') + QString::number(info.size());
}

} // namespace

SubgroupsOption &SubgroupsOption::instance()
{
    static SubgroupsOption option;
    return option;
}

bool SubgroupsOption::isOn()
{
    const QString file = SettingsFilePath();
    const QString stamp = Stamp(file);
    if (stamp != m_readFrom) {
        m_on = ReadSetting(file, kSection, kKey, QStringLiteral("False"))
                   .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        m_readFrom = stamp;
    }
    return m_on;
}

void SubgroupsOption::setOn(bool on)
{
    const bool was = isOn();
    WriteSetting(SettingsFilePath(), kSection, kKey, on ? QStringLiteral("True") : QStringLiteral("False"));
    m_on = on;
    m_readFrom = Stamp(SettingsFilePath());
    if (was != on)
        Q_EMIT changed(on);
}

#include "HelpViewer.h"

#include "settings/ProgramFolder.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

std::function<bool(const QUrl &)> g_opener;

} // namespace

QUrl HelpTopicUrl(int topic)
{
    const QString file = ShippedFile(QStringLiteral("help/index.html"));
    if (!QFileInfo(file).isFile())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(QString::number(topic));
    return url;
}

void ShowHelpTopic(int topic)
{
    const QUrl url = HelpTopicUrl(topic);
    if (url.isValid())
        OpenUrl(url);
}

void SetUrlOpener(std::function<bool(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}

bool OpenUrl(const QUrl &url)
{
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

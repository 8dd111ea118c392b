/*
 * Builds mailto links and sends each to the opener set by SetMailLinkOpener or, while none is set,
 * to QDesktopServices; the opener is a function-local static.
 */
#include "MailLink.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

std::function<void(const QString &)> &Opener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

QString Blanks(QString text)
{
    return text.replace(QLatin1Char(' '), QLatin1String("%20"));
}

} // namespace

QString MailLink(const QString &address, const QString &subject, const QString &body)
{
    const QString prefix = QStringLiteral("mailto:");
    // The prefix test ignores letter case, so "MAILTO:a@b" is kept as it is and "a@b" becomes
    // "mailto:a@b".
    QString link = address.left(prefix.size()).toLower() == prefix ? address : prefix + address;
    if (!subject.isEmpty())
        link += QStringLiteral("?subject=") + Blanks(subject);
    if (!body.isEmpty()) {
        QString text = body;
        // Carriage returns become "%20" before the blanks do, so "a\r\nb" ends as "a%20\nb".
        text.replace(QLatin1Char('\r'), QLatin1String("%20"));
        link += (subject.isEmpty() ? QStringLiteral("?") : QStringLiteral("&")) + QStringLiteral("body=") +
                Blanks(text);
    }
    return link;
}

void OpenMailMessage(const QString &address, const QString &subject, const QString &body)
{
    const QString link = MailLink(address, subject, body);
    if (Opener()) {
        Opener()(link);
        return;
    }
    // Tolerant parsing keeps the text as built where a URL can hold it.
    QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

void SetMailLinkOpener(std::function<void(const QString &link)> opener)
{
    Opener() = std::move(opener);
}

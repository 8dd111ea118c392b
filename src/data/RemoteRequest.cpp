/*
 * Builds the remote mode's statement address and fetches it with a blocking HTTP GET, keeping the
 * caller's event loop turning through the supplied callback.
 */
#include "RemoteRequest.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

QString RemoteStatementUrl(const QString &service, const QString &statement)
{
    return QStringLiteral("http://") + service + QStringLiteral("exedata.asp?ID=") +
           QString::fromLatin1(QUrl::toPercentEncoding(statement));
}

QString RemoteGet(const QString &url, const std::function<void()> &processEvents)
{
    // Strict parsing turns down a malformed address before any request is made, and the empty text
    // comes back.
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid())
        return QString();
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Stocklane"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(5000);

    QElapsedTimer clock;
    clock.start();
    // Each failed attempt is retried at once with a new reply, with no pause between attempts. The
    // clock is read only after an attempt fails, so a final attempt may start just under 5000 ms
    // and run past that limit.
    while (true) {
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        while (!reply->isFinished())
            processEvents();
        if (reply->error() == QNetworkReply::NoError)
            return QString::fromUtf8(reply->readAll());
        if (clock.elapsed() >= 5000)
            return QString();
    }
}

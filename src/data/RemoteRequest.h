#pragma once

#include <QString>

#include <functional>

// One HTTP GET of the remote mode: no proxy, nothing cached, retried for up to
// 5 seconds while it cannot be opened, with window events running meanwhile.
// Returns the body, or the empty text on any error.
QString RemoteGet(const QString &url, const std::function<void()> &processEvents);

// "http://" + service + "exedata.asp?ID=" + the statement, percent-encoded so
// that no character of the statement can change the address.
QString RemoteStatementUrl(const QString &service, const QString &statement);

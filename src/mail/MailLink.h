#pragma once

#include <QString>

#include <functional>

// The "mailto:" link that opens a new message: the address (with "mailto:" put
// in front unless it starts with it in any letter case), then "?subject=" and
// the subject, then "?" or "&", "body=" and the body. Only blanks become "%20",
// and in the body carriage returns too; every other character (line feeds,
// "&", "?", "#", "%") is kept as it is. Empty subject and body are left out.
QString MailLink(const QString &address, const QString &subject, const QString &body);

// Hands the mail link to the desktop, which opens a new message in the user's
// mail program. Failures are ignored: nothing is shown.
void OpenMailMessage(const QString &address, const QString &subject, const QString &body);

// What hands a link to the desktop (QDesktopServices unless replaced); tests
// install their own. An empty function restores the desktop's.
void SetMailLinkOpener(std::function<void(const QString &link)> opener);

#pragma once

#include <QString>

// The program folder a test runs in: STOCKLANE_HOME, made fresh for every test
// program by tools/run-test.sh.
namespace TestHome {

QString folder();
QString path(const QString &fileName);

// Copies a built template database (stocklan.ddb or basestk.ddb) into the
// program folder under targetName, replacing an earlier copy, and returns its
// path. Fails the running test when the template is missing.
QString copyTemplate(const QString &targetName, const QString &templateName = QStringLiteral("basestk.ddb"));

// Path of a built template database.
QString templatePath(const QString &templateName = QStringLiteral("basestk.ddb"));

} // namespace TestHome

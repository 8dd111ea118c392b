/*
 * Checks that BarCodesInUse reads back the set of bar codes held by Material rows in a fresh copy
 * of the template database. It starts from an empty result, then inserts padded, duplicate, blank
 * and null codes.
 */
#include "TestHome.h"
#include "data/BarCodeQueries.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"

#include <QTest>

class TestBarCodeQueries : public QObject
{
    Q_OBJECT

private slots:
    void codesInUse();
};

void TestBarCodeQueries::codesInUse()
{
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    // Any open connection is closed first, so the next query opens one on the fresh copy rather
    // than on an earlier file.
    CloseDatabaseConnections();
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;

    // A fresh copy of the template holds no bar codes yet.
    QVERIFY(BarCodesInUse().isEmpty());

    // Held codes come back without blanks; empty, blank and missing codes are
    // not codes in use.
    for (const char *code : {"'2000000000008'", "' AB-12 '", "''", "'   '", "null", "'2000000000008'"}) {
        const QString sql = QStringLiteral("insert into Material (MaterialName,BarCode) values ('x',%1)")
                                .arg(QLatin1String(code));
        QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
    }
    // The duplicate 2000000000008 counts once because the result is a set, and ' AB-12 ' comes
    // back trimmed to AB-12.
    QCOMPARE(BarCodesInUse(), QSet<QString>({QStringLiteral("2000000000008"), QStringLiteral("AB-12")}));
}

QTEST_GUILESS_MAIN(TestBarCodeQueries)
#include "tst_barcodequeries.moc"

#pragma once

#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QTest>

// A fresh database from the template, logged in, for every test function;
// small helpers to seed rows and read them back.
namespace InventoryFixture {

inline void OpenFreshDatabase()
{
    CloseDatabaseConnections();
    const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
    SetConnectionString(BuildConnectionString(QStringLiteral("1"), database, {}, {}, {}));
    CurrentUser = CurrentUserRecord();
    CurrentUser.LoggedIn = true;
    // A failing query must show up in the test, not open a login dialog.
    DataHooks::setLoginFunction([] {
        QFAIL(qPrintable(QStringLiteral("the login dialog was called: a query failed: ") +
                         CurrentConnectionErrors().join(QStringLiteral("; "))));
    });
}

inline void Execute(const QString &sql)
{
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

// The first value of the first row; an invalid value when there is no row.
inline QVariant Scalar(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    return records.eof() ? QVariant() : records.value(0);
}

inline int Count(const QString &tableAndCondition)
{
    return Scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toInt();
}

inline qint32 LastKey(const QString &table, const QString &keyField = QStringLiteral("PKey"))
{
    return ToLong(Scalar(QStringLiteral("select max(%1) from %2").arg(keyField, table)));
}

inline qint32 AddLocation(const QString &name, qint32 parent = 0)
{
    Execute(QStringLiteral("insert into Location (GroupName,Parent) values ('%1',%2)")
                .arg(QuoteSql(name))
                .arg(parent));
    return LastKey(QStringLiteral("Location"), QStringLiteral("GroupID"));
}

inline qint32 AddItem(const QString &name, double cost = 0, double salesPrice = 0)
{
    Execute(QStringLiteral("insert into Material (MaterialName,Cost,SalesPrice) values ('%1',%2,%3)")
                .arg(QuoteSql(name))
                .arg(cost)
                .arg(salesPrice));
    return LastKey(QStringLiteral("Material"));
}

inline qint32 AddCompany(const QString &name)
{
    Execute(
        QStringLiteral("insert into Company (CompanyName,FullName) values ('%1','%1')").arg(QuoteSql(name)));
    return LastKey(QStringLiteral("Company"));
}

// A movement row as stored: kind, signed quantity, locations.
inline qint32 AddMovement(qint32 item, qint32 type, double quantity, qint32 from, qint32 to, int rent = 0)
{
    Execute(
        QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Price,FromLocation,"
                       "ToLocation,Rent) values (%1,%2,'2024-03-05 00:00:00',%3,0,%4,%5,%6)")
            .arg(item)
            .arg(type)
            .arg(quantity)
            .arg(from)
            .arg(to)
            .arg(rent));
    return LastKey(QStringLiteral("MaterialAction"));
}

// The item's total on hand as the stored item list gives it.
inline double TotalOnHand(qint32 item)
{
    return ToDouble(Scalar(QStringLiteral("select SumQuantity from MaterialOnHand where MaterialKey=") +
                           QString::number(item)));
}

} // namespace InventoryFixture

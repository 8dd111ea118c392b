#pragma once

// A small stock for the stocktake tests, made through the program's own SQL
// on the connected database (a file or the server): a store with two shelves
// and a back room, two categories, a few items with bar codes and costs.
// Movements are plain MaterialAction rows; the kept figures follow through
// the database's triggers as for every movement.

#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"

#include <QDate>
#include <QTest>

namespace StocktakeFixture {

inline void Run(const QString &sql)
{
    if (!ExecuteStatement(sql))
        QFAIL(qPrintable(sql + QLatin1String(": ") + CurrentConnectionErrors().join(QLatin1Char(' '))));
}

inline QVariant Scalar(const QString &sql)
{
    RecordSet records;
    OpenQuery(records, sql);
    if (!records.isOpen() || records.eof())
        return QVariant();
    return records.value(0);
}

inline qint32 Key(const QString &sql)
{
    return ToLong(Scalar(sql));
}

inline qint32 AddGroup(const QString &table, const QString &name, qint32 parent = 0)
{
    Run(QStringLiteral("insert into %1 (GroupName, Parent, Code) values ('%2', %3, 1)")
            .arg(table, name)
            .arg(parent));
    return Key(QStringLiteral("select max(GroupID) from %1").arg(table));
}

inline qint32 AddItem(const QString &name, const QString &barCode, double cost, qint32 category)
{
    Run(QStringLiteral("insert into Material (MaterialName, BarCode, MUnit, Cost, Categories) "
                       "values ('%1', '%2', 'pcs', %3, %4)")
            .arg(name, barCode)
            .arg(cost)
            .arg(category));
    return Key(QStringLiteral("select max(PKey) from Material"));
}

// TypeAct 0 receiving into `to`, 1 shipping out of `from` (stored negated),
// 2 transfer from `from` to `to`.
inline qint32 Move(int kind, qint32 item, double quantity, qint32 from, qint32 to,
                   const QDate &date = QDate::currentDate())
{
    Run(QStringLiteral("insert into MaterialAction (MaterialKey, TypeAct, DateAct, Quantity, Price, Company, "
                       "FromLocation, ToLocation, Rent) values (%1, %2, '%3', %4, 0, 0, %5, %6, 0)")
            .arg(item)
            .arg(kind)
            .arg(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
            .arg(kind == 1 ? -quantity : quantity)
            .arg(from)
            .arg(to));
    return Key(QStringLiteral("select max(PKey) from MaterialAction"));
}

inline qint32 Receive(qint32 item, double quantity, qint32 to)
{
    return Move(0, item, quantity, 0, to);
}

inline qint32 Ship(qint32 item, double quantity, qint32 from)
{
    return Move(1, item, quantity, from, 0);
}

inline qint32 Transfer(qint32 item, double quantity, qint32 from, qint32 to)
{
    return Move(2, item, quantity, from, to);
}

// The kept figure of the item at the location (0 for none).
inline double Figure(qint32 item, qint32 location)
{
    return ToDouble(
        Scalar(QStringLiteral("select Quantity from StockOnLocation where MaterialKey=%1 and Location=%2")
                   .arg(item)
                   .arg(location)));
}

// The same summed from the movements, to check the kept figure against.
inline double SummedFigure(qint32 item, qint32 location)
{
    return ToDouble(
        Scalar(QStringLiteral("select Sum(iif(ToLocation=%2, Quantity, 0) + iif(FromLocation=%2, "
                              "iif(TypeAct=2, -Quantity, Quantity), 0)) from MaterialAction where "
                              "MaterialKey=%1")
                   .arg(item)
                   .arg(location)));
}

struct Stock
{
    qint32 store = 0;
    qint32 shelfA = 0; // beneath the store
    qint32 shelfB = 0; // beneath the store
    qint32 backRoom = 0;
    qint32 tools = 0;
    qint32 handTools = 0; // beneath tools
    qint32 screws = 0;
    qint32 drill = 0;  // tools, 10 at the store, 4 in the back room
    qint32 saw = 0;    // hand tools, 6 on shelf A
    qint32 screw = 0;  // screws, 100 on shelf B
    qint32 hammer = 0; // hand tools, no stock
};

inline Stock MakeStock()
{
    Stock stock;
    stock.store = AddGroup(QStringLiteral("Location"), QStringLiteral("Store"));
    stock.shelfA = AddGroup(QStringLiteral("Location"), QStringLiteral("Shelf A"), stock.store);
    stock.shelfB = AddGroup(QStringLiteral("Location"), QStringLiteral("Shelf B"), stock.store);
    stock.backRoom = AddGroup(QStringLiteral("Location"), QStringLiteral("Back room"));
    stock.tools = AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Tools"));
    stock.handTools = AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Hand tools"), stock.tools);
    stock.screws = AddGroup(QStringLiteral("MaterialGroup"), QStringLiteral("Screws"));
    stock.drill = AddItem(QStringLiteral("Drill"), QStringLiteral("4006381333931"), 40, stock.tools);
    stock.saw = AddItem(QStringLiteral("Saw"), QStringLiteral("222"), 12.5, stock.handTools);
    stock.screw = AddItem(QStringLiteral("Screw"), QStringLiteral("333"), 0.1, stock.screws);
    stock.hammer = AddItem(QStringLiteral("Hammer"), QStringLiteral("444"), 8, stock.handTools);
    Receive(stock.drill, 10, stock.store);
    Receive(stock.drill, 4, stock.backRoom);
    Receive(stock.saw, 6, stock.shelfA);
    Receive(stock.screw, 100, stock.shelfB);
    return stock;
}

} // namespace StocktakeFixture

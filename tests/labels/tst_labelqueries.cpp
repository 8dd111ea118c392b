// What the labels read and write in the database: the items of a label
// sheet, the stored sheets, and in-store codes for items without a bar code.

#include "../lists/ListTestFiles.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "labels/LabelQueries.h"
#include "labels/SymbolChoice.h"

#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(LabelLayout)

namespace {

void Execute(const QString &sql)
{
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

qint32 AddItem(const QString &name, const QVariant &code, const QString &extraColumns = {},
               const QString &extraValues = {})
{
    Execute(QStringLiteral("insert into Material (MaterialName,BarCode%1) values ('%2',%3%4)")
                .arg(extraColumns, QuoteSql(name),
                     code.isNull() ? QStringLiteral("null") : "'" + QuoteSql(code) + "'", extraValues));
    RecordSet records;
    OpenQuery(records, QStringLiteral("select max(PKey) from Material"));
    return ToLong(records.value(0));
}

QString CodeOf(qint32 key)
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select BarCode from Material where PKey=%1").arg(key));
    return records.value(0).isNull() ? QStringLiteral("<null>") : records.value(0).toString();
}

LabelLayout Sheet(const QString &name, int columns = 2, double labelWidth = 90)
{
    LabelLayout layout;
    layout.name = name;
    layout.pageMm = QSizeF(210, 297);
    layout.rows = 5;
    layout.columns = columns;
    layout.labelMm = QSizeF(labelWidth, 50.5);
    layout.leftMarginMm = 10.25;
    layout.topMarginMm = 12;
    layout.horizontalGapMm = 5;
    layout.verticalGapMm = 2.5;
    return layout;
}

} // namespace

class TestLabelQueries : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void itemsInTheGivenOrder();
    void labelsOfItems_data();
    void labelsOfItems();

    void storedLayoutRoundTrip();
    void storedLayoutRefused_data();
    void storedLayoutRefused();
    void olderFileGetsTheLayoutTable();

    void inStoreCodesForItemsWithout();

private:
    int m_logins = 0;
};

void TestLabelQueries::init()
{
    ListTestFiles::UseTemplateDatabase(m_logins);
}

// The sheet follows the list: the items come in the order of the keys, each
// once, and keys of no item are left out.
void TestLabelQueries::itemsInTheGivenOrder()
{
    const qint32 washer = AddItem("Washer", "96385074");
    const qint32 nut = AddItem("Nut", " 4006381333931 ");
    const qint32 bolt = AddItem("Bolt", QVariant());
    const QList<LabelItem> items = ReadLabelItems({bolt, nut, 9999, washer, nut});
    QStringList names;
    for (const LabelItem &item : items)
        names << item.name + ":" + item.code;
    QCOMPARE(names, (QStringList{"Bolt:", "Nut:4006381333931", "Washer:96385074"}));

    names.clear();
    for (const LabelItem &item : ReadItemsWithBarCode())
        names << item.name;
    QCOMPARE(names, (QStringList{"Nut", "Washer"}));
    QCOMPARE(m_logins, 0);
}

void TestLabelQueries::labelsOfItems_data()
{
    QTest::addColumn<bool>("perUnitOnHand");
    QTest::addColumn<bool>("showPrice");
    QTest::addColumn<QStringList>("expected"); // name|code|bottom line|copies, items without code left out

    QTest::newRow("two of each, no price")
        << false << false << QStringList{"Washer|96385074||2", "Nut|4006381333931||2", "Tape|ABC-1||2"};
    QTest::newRow("price and unit") << false << true
                                    << QStringList{"Washer|96385074|0.05 / pc|2", "Nut|4006381333931|12.50|2",
                                                   "Tape|ABC-1||2"};
    // 2.5 on hand is 3 labels; nothing on hand (no movements) none.
    QTest::newRow("per unit on hand")
        << true << false << QStringList{"Washer|96385074||3", "Nut|4006381333931||0", "Tape|ABC-1||0"};
}

void TestLabelQueries::labelsOfItems()
{
    QFETCH(bool, perUnitOnHand);
    QFETCH(bool, showPrice);
    QFETCH(QStringList, expected);

    const qint32 washer = AddItem("Washer", "96385074", ",SalesPrice,MUnit", ",0.05,'pc'");
    const qint32 nut = AddItem("Nut", "4006381333931", ",SalesPrice", ",12.5");
    const qint32 none = AddItem("No code", "  ", ",SalesPrice", ",1");
    const qint32 tape = AddItem("Tape", "ABC-1");
    Execute(QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Price) "
                           "values (%1,0,'2024-01-01 00:00:00',4,0)")
                .arg(washer));
    Execute(QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Price) "
                           "values (%1,1,'2024-01-02 00:00:00',-1.5,0)")
                .arg(washer));
    Execute(QStringLiteral("insert into MaterialAction (MaterialKey,TypeAct,DateAct,Quantity,Price) "
                           "values (%1,0,'2024-01-01 00:00:00',-1,0)")
                .arg(tape));

    LabelCopies copies;
    copies.perUnitOnHand = perUnitOnHand;
    copies.count = 2;
    copies.showPrice = showPrice;
    QStringList labels;
    for (const LabelContent &label : LabelsFor(ReadLabelItems({washer, nut, none, tape}), copies))
        labels << QStringList{label.name, label.code, label.bottomLine, QString::number(label.copies)}.join(
            '|');
    QCOMPARE(labels, expected);
}

// A sheet saved by name comes back with every number; saving the name again
// in other letters replaces it; deleting removes it.
void TestLabelQueries::storedLayoutRoundTrip()
{
    QCOMPARE(SaveStoredLayout(Sheet(" Shelf 2 x 5 ")), QString());
    QCOMPARE(SaveStoredLayout(Sheet("Bins")), QString());
    QList<LabelLayout> stored = ReadStoredLayouts();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].name, QString("Bins"));
    const LabelLayout &shelf = stored[1];
    const LabelLayout expected = Sheet("Shelf 2 x 5");
    QCOMPARE(shelf.name, expected.name);
    QCOMPARE(shelf.pageMm, expected.pageMm);
    QCOMPARE(shelf.rows, expected.rows);
    QCOMPARE(shelf.columns, expected.columns);
    QCOMPARE(shelf.labelMm, expected.labelMm);
    QCOMPARE(shelf.leftMarginMm, expected.leftMarginMm);
    QCOMPARE(shelf.topMarginMm, expected.topMarginMm);
    QCOMPARE(shelf.horizontalGapMm, expected.horizontalGapMm);
    QCOMPARE(shelf.verticalGapMm, expected.verticalGapMm);

    QCOMPARE(SaveStoredLayout(Sheet("SHELF 2 X 5", 1)), QString());
    stored = ReadStoredLayouts();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].name, QString("SHELF 2 X 5"));
    QCOMPARE(stored[1].columns, 1);

    // Found by name in any letters, beside the presets.
    QCOMPARE(FindLayout("shelf 2 x 5").value_or(LabelLayout()).columns, 1);
    QCOMPARE(FindLayout("a4 3 x 8").value_or(LabelLayout()).name, QString("A4 3 x 8"));
    QVERIFY(!FindLayout("Nowhere"));

    DeleteStoredLayout("shelf 2 x 5");
    stored = ReadStoredLayouts();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, QString("Bins"));
    QCOMPARE(m_logins, 0);
}

void TestLabelQueries::storedLayoutRefused_data()
{
    QTest::addColumn<LabelLayout>("layout");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no name") << Sheet("  ") << "A layout needs a name.";
    QTest::newRow("a preset's name")
        << Sheet("a4 3 X 8") << "\"a4 3 X 8\" is the name of a sheet the program has; choose another name.";
    // 10.25 + 3 x 90 + 2 x 5 is more than 210 mm.
    QTest::newRow("too wide") << Sheet("Wide", 3) << "The labels are wider than the page.";
    LabelLayout tall = Sheet("Tall");
    tall.rows = 6;
    QTest::newRow("too tall") << tall << "The labels are taller than the page.";
    // Exactly the page's width fits.
    QTest::newRow("fits to the edge") << Sheet("Edge", 2, 97.375) << QString();
}

void TestLabelQueries::storedLayoutRefused()
{
    QFETCH(LabelLayout, layout);
    QFETCH(QString, reason);
    QCOMPARE(SaveStoredLayout(layout), reason);
    QCOMPARE(ReadStoredLayouts().size(), reason.isEmpty() ? 1 : 0);
}

// A file made before stored layouts gets the table when it is opened again.
void TestLabelQueries::olderFileGetsTheLayoutTable()
{
    Execute("drop table LabelLayouts");
    CloseDatabaseConnections();
    QCOMPARE(ReadStoredLayouts().size(), 0);
    QCOMPARE(SaveStoredLayout(Sheet("After")), QString());
    QCOMPARE(ReadStoredLayouts().size(), 1);
    QCOMPARE(m_logins, 0);
}

// Only the chosen items without a code get one: codes from the in-store
// range with their check digit, none twice and none another item holds;
// existing codes stay as they are.
void TestLabelQueries::inStoreCodesForItemsWithout()
{
    // The lowest in-store code is taken already.
    const qint32 holder = AddItem("Holder", "2000000000008");
    const qint32 first = AddItem("First", QVariant());
    const qint32 blank = AddItem("Blank", "   ");
    const qint32 empty = AddItem("Empty", "");
    const qint32 retail = AddItem("Retail", "4006381333931");
    const qint32 other = AddItem("Not chosen", QVariant());

    const AssignedCodes result = AssignInStoreCodes({first, holder, blank, retail, empty, 9999});
    QCOMPARE(result.assigned, 3);
    QCOMPARE(result.kept, 2);
    QCOMPARE(CodeOf(holder), QString("2000000000008"));
    QCOMPARE(CodeOf(retail), QString("4006381333931"));
    QCOMPARE(CodeOf(other), QString("<null>"));
    QSet<QString> given;
    for (const qint32 key : {first, blank, empty}) {
        const QString code = CodeOf(key);
        QVERIFY2(code.size() == 13 && code.startsWith('2') && HasValidCheckDigit(code), qPrintable(code));
        QVERIFY2(SymbolKindFor(code) == SymbolKind::Ean13, qPrintable(code));
        given.insert(code);
    }
    QCOMPARE(given.size(), 3);
    QVERIFY(!given.contains("2000000000008"));

    // A second run gives nothing more; the next item gets a code of its own.
    QCOMPARE(AssignInStoreCodes({first, blank}).assigned, 0);
    QCOMPARE(AssignInStoreCodes({other}).assigned, 1);
    QVERIFY(!given.contains(CodeOf(other)));
    QCOMPARE(m_logins, 0);
}

QTEST_MAIN(TestLabelQueries)
#include "tst_labelqueries.moc"

/*
 * Checks TranslateSql, which rewrites the program's SQL dialect (top, iif, isnull(), bracketed
 * derived tables written "[...]. AS name", delete with a column list) for SQLite by default or for
 * the server with SqlTarget::PostgreSql. The Case rows come from three builders: programStatements
 * for texts the program sends, dialectShapes for edge shapes, and serverShapes for the places
 * where the server's text differs. allCases and serverCases combine them into tables for QtTest's
 * data-driven slots, and each *_data slot is paired with a slot that runs once per row. Rows
 * marked onSchema are also compiled against the template SQLite database, and when a server is
 * available they are run there inside a transaction that is rolled back. The SQLite handle and the
 * server database are created on first use and kept across rows until the run ends.
 */
#include "ServerTestDatabase.h"
#include "TestHome.h"
#include "data/ConnectionString.h"
#include "data/DataError.h"
#include "data/PgConnection.h"
#include "data/SqlDialect.h"

#include <QFileInfo>
#include <QList>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// One table row; the slots read name as the QTest row tag, feed input to TranslateSql and compare
// the result with expected.
struct Case
{
    // Every row built in this file points it at a string literal.
    const char *name;
    // Passed to TranslateSql exactly as written, blanks included.
    QString input;
    // Equal to input where the translator must leave the text alone; in serverShapes, kRefused
    // means TranslateSql must throw DataError instead of returning a text.
    QString expected;
    // Names only tables and columns of the program's own schema, so the
    // translation must prepare against the template database.
    bool onSchema;
};

// The on-location sum as the program writes it and as SQLite runs it.
const QString onLocation =
    QStringLiteral("iif(isnull(MaterialLocation.To_Location),0,MaterialLocation.To_Location)"
                   "+iif(isnull(MaterialLocfrom.From_Location),0,MaterialLocfrom.From_Location)");
// The same sum after translation: each isnull(x) becomes ((x) IS NULL), while iif is kept as it
// is, because SQLite has an iif function of its own.
const QString onLocationSqlite =
    QStringLiteral("iif(((MaterialLocation.To_Location) IS NULL),0,MaterialLocation.To_Location)"
                   "+iif(((MaterialLocfrom.From_Location) IS NULL),0,MaterialLocfrom.From_Location)");

// Items on hand at location 3, with the default columns of the location view.
QString locationViewQuery()
{
    // Builds the text from pieces the way the program concatenates it, so the pieces' own blanks
    // reach the input. "(MaterialList " followed by " LEFT JOIN" leaves two blanks, and the
    // expected text keeps both. Each "[SELECT ...]. AS name" must come back as "(SELECT ...) AS
    // name".
    return QStringLiteral("select PKey , MaterialName, MUnit, Cost,") + onLocation +
           QStringLiteral(" As On_Location from (MaterialList ") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, MaterialAction.MaterialKey "
               "from MaterialAction Where MaterialAction.ToLocation = ") +
           QStringLiteral("3") +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocation ON MaterialList.PKey = "
                          "MaterialLocation.MaterialKey)") +
           QStringLiteral(
               " LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, "
               "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
               "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.FromLocation = ") +
           QStringLiteral("3") +
           QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocfrom ON MaterialList.PKey = "
                          "MaterialLocfrom.MaterialKey") +
           QStringLiteral(" where ") + onLocation + QStringLiteral(" <> 0");
}

// The expected translation is written out whole, with the location value 3 inlined, so any change
// in spacing or in bracket handling shows as a mismatch.
const QString locationViewSqlite =
    QStringLiteral("select PKey , MaterialName, MUnit, Cost,") + onLocationSqlite +
    QStringLiteral(
        " As On_Location from (MaterialList  LEFT JOIN (SELECT Sum(MaterialAction.Quantity) AS "
        "To_Location, MaterialAction.MaterialKey from MaterialAction Where MaterialAction.ToLocation = 3 "
        "GROUP BY MaterialAction.MaterialKey) AS MaterialLocation ON MaterialList.PKey = "
        "MaterialLocation.MaterialKey) LEFT JOIN (SELECT Sum(iif(MaterialAction.TypeAct=2, "
        "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, MaterialAction.MaterialKey "
        "from MaterialAction Where MaterialAction.FromLocation = 3 GROUP BY MaterialAction.MaterialKey) AS "
        "MaterialLocfrom ON MaterialList.PKey = MaterialLocfrom.MaterialKey where ") +
    onLocationSqlite + QStringLiteral(" <> 0");

// Every row here has onSchema true, so each one is also prepared against the template schema and
// sent to the server.
QList<Case> programStatements()
{
    // The same joins keyed by location instead of by item: for item 5 it sums arrivals per
    // ToLocation and departures per FromLocation, with the quantity negated where TypeAct is 2,
    // and keeps only locations whose net is not zero.
    const QString perLocation =
        QStringLiteral("select Location.GroupID,") + onLocation +
        QStringLiteral(" As On_Location from (Location ") +
        QStringLiteral(
            " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, MaterialAction.ToLocation "
            "from MaterialAction Where MaterialAction.MaterialKey = ") +
        QStringLiteral("5") +
        QStringLiteral(" GROUP BY MaterialAction.ToLocation]. AS MaterialLocation ON Location.GroupID = "
                       "MaterialLocation.ToLocation)") +
        QStringLiteral(
            " LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, "
            "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
            "MaterialAction.FromLocation from MaterialAction Where MaterialAction.MaterialKey = ") +
        QStringLiteral("5") +
        QStringLiteral(" GROUP BY MaterialAction.FromLocation]. AS MaterialLocfrom ON Location.GroupID = "
                       "MaterialLocfrom.FromLocation") +
        QStringLiteral(" where ") + onLocation + QStringLiteral(" <> 0");
    // The expected text: both brackets become parentheses, the "]." before AS is dropped, and both
    // isnull calls become IS NULL tests.
    const QString perLocationSqlite =
        QStringLiteral("select Location.GroupID,") + onLocationSqlite +
        QStringLiteral(
            " As On_Location from (Location  LEFT JOIN (SELECT Sum(MaterialAction.Quantity) AS "
            "To_Location, MaterialAction.ToLocation from MaterialAction Where MaterialAction.MaterialKey "
            "= 5 GROUP BY MaterialAction.ToLocation) AS MaterialLocation ON Location.GroupID = "
            "MaterialLocation.ToLocation) LEFT JOIN (SELECT Sum(iif(MaterialAction.TypeAct=2, "
            "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
            "MaterialAction.FromLocation from MaterialAction Where MaterialAction.MaterialKey = 5 GROUP BY "
            "MaterialAction.FromLocation) AS MaterialLocfrom ON Location.GroupID = "
            "MaterialLocfrom.FromLocation where ") +
        onLocationSqlite + QStringLiteral(" <> 0");

    // The net quantity of item 5 at location 3. The where clause names the item instead of
    // filtering out zero totals, so onLocation appears only in the select list.
    const QString onLocationQuantity =
        QStringLiteral("select ") + onLocation + QStringLiteral(" As On_Location from (MaterialList ") +
        QStringLiteral(
            " LEFT JOIN [SELECT Sum(MaterialAction.Quantity) AS To_Location, MaterialAction.MaterialKey "
            "from MaterialAction Where MaterialAction.ToLocation = ") +
        QStringLiteral("3") +
        QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocation ON MaterialList.PKey = "
                       "MaterialLocation.MaterialKey)") +
        QStringLiteral(
            " LEFT JOIN [SELECT Sum(iif(MaterialAction.TypeAct=2, "
            "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
            "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.FromLocation = ") +
        QStringLiteral("3") +
        QStringLiteral(" GROUP BY MaterialAction.MaterialKey]. AS MaterialLocfrom ON MaterialList.PKey = "
                       "MaterialLocfrom.MaterialKey") +
        QStringLiteral(" where MaterialList.PKey=") + QStringLiteral("5");
    // The expected text differs from the input only in the derived tables and in isnull; the
    // trailing "PKey=5" is untouched.
    const QString onLocationQuantitySqlite =
        QStringLiteral("select ") + onLocationSqlite +
        QStringLiteral(
            " As On_Location from (MaterialList  LEFT JOIN (SELECT Sum(MaterialAction.Quantity) AS "
            "To_Location, MaterialAction.MaterialKey from MaterialAction Where MaterialAction.ToLocation = "
            "3 GROUP BY MaterialAction.MaterialKey) AS MaterialLocation ON MaterialList.PKey = "
            "MaterialLocation.MaterialKey) LEFT JOIN (SELECT Sum(iif(MaterialAction.TypeAct=2, "
            "-MaterialAction.Quantity,MaterialAction.Quantity)) AS From_Location, "
            "MaterialAction.MaterialKey from MaterialAction Where MaterialAction.FromLocation = 3 GROUP BY "
            "MaterialAction.MaterialKey) AS MaterialLocfrom ON MaterialList.PKey = "
            "MaterialLocfrom.MaterialKey where MaterialList.PKey=5");

    // Texts that SQLite already runs as they are.
    const auto same = [](const char *name, const char *sql) {
        // The expected text is the input itself. These rows check that doubled quotes, like
        // patterns, between ranges and calls to ucase, str and substr pass through unchanged.
        return Case{name, QString::fromUtf8(sql), QString::fromUtf8(sql), true};
    };

    // The rows fall into three groups: derived-table queries; "select top 1" guards, where top n
    // is removed and " LIMIT n" is appended at the end; and deletes, where the word or star
    // between delete and from is dropped while the keyword keeps its case.
    return {
        {"on hand per location of an item", perLocation, perLocationSqlite, true},
        {"location view", locationViewQuery(), locationViewSqlite, true},
        {"location view, one record", locationViewQuery() + QStringLiteral(" and PKey=7"),
         locationViewSqlite + QStringLiteral(" and PKey=7"), true},
        {"location view with a filter",
         locationViewQuery() + QStringLiteral(" AND  MaterialName  Between 'A' AND 'ZZZZZZZZZZZZZZ'"),
         locationViewSqlite + QStringLiteral(" AND  MaterialName  Between 'A' AND 'ZZZZZZZZZZZZZZ'"), true},
        {"on hand of an item at a location", onLocationQuantity, onLocationQuantitySqlite, true},

        {"item guard", QStringLiteral("select top 1 PKey from MaterialAction where MaterialKey=5"),
         QStringLiteral("select PKey from MaterialAction where MaterialKey=5 LIMIT 1"), true},
        {"company guard, movements", QStringLiteral("select top 1 PKey from MaterialAction where Company=7"),
         QStringLiteral("select PKey from MaterialAction where Company=7 LIMIT 1"), true},
        {"company guard, vendor", QStringLiteral("select top 1 PKey from MaterialList where Vendor=7"),
         QStringLiteral("select PKey from MaterialList where Vendor=7 LIMIT 1"), true},
        {"person guard, work", QStringLiteral("select top 1 PKey from PersonJob where PersonKey=4"),
         QStringLiteral("select PKey from PersonJob where PersonKey=4 LIMIT 1"), true},
        {"person guard, manager", QStringLiteral("select top 1 PKey from Project where Manager=4"),
         QStringLiteral("select PKey from Project where Manager=4 LIMIT 1"), true},
        {"document guard, assigned",
         QStringLiteral("select top 1 PKey from DocumentAssign where DocumentKey=9"),
         QStringLiteral("select PKey from DocumentAssign where DocumentKey=9 LIMIT 1"), true},
        {"document guard, child", QStringLiteral("select top 1 PKey from Document where ParentD=9"),
         QStringLiteral("select PKey from Document where ParentD=9 LIMIT 1"), true},
        {"document guard, files", QStringLiteral("select top 1 PKey from DocumentFiles where DocumentKey=9"),
         QStringLiteral("select PKey from DocumentFiles where DocumentKey=9 LIMIT 1"), true},

        {"delete item", QStringLiteral("Delete PKey from Material where PKey=5"),
         QStringLiteral("Delete from Material where PKey=5"), true},
        {"delete company", QStringLiteral("delete PKey from Company where PKey=7"),
         QStringLiteral("delete from Company where PKey=7"), true},
        {"delete person", QStringLiteral("delete PKey from Person where PKey=4"),
         QStringLiteral("delete from Person where PKey=4"), true},
        {"delete document", QStringLiteral("Delete PKey from Document where PKey=9"),
         QStringLiteral("Delete from Document where PKey=9"), true},
        {"delete category", QStringLiteral("delete * from MaterialGroup where GroupID=5"),
         QStringLiteral("delete from MaterialGroup where GroupID=5"), true},
        {"delete location", QStringLiteral("delete * from Location where GroupID=4"),
         QStringLiteral("delete from Location where GroupID=4"), true},

        same("login", "select * from users where ucase(UserName)='O''BRIEN'"),
        same("password user", "select * from users where UserName='o''brien'"),
        same("item search", "select * from Material where MaterialName like '%Joe''s%' OR BarCode='Joe''s'"),
        same("company search", "select * from Company where CompanyName like '%drill%'"),
        same(
            "quick search with str",
            "select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList  where MaterialName Like "
            "'%dr%'  OR MUnit Like '%dr%'   OR str(Cost) Like '%dr%'   OR str(SumQuantity) Like '%dr%' "),
        same(
            "item list with a filter",
            "select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList  where Categories=3 AND  "
            "MaterialName  Between 'A' AND 'M' AND CompanyName LIKE '%Joe''s%' AND Cost >10 AND SumQuantity "
            "<5"),
        same("company list with a filter", "select PKey , FullName, BillingCity, BillingState, Phone1 from "
                                           "CompanyList  where Categories=0 AND  "
                                           "FullName  Between 'A' AND 'ZZZZZZZZZZZZZZ' AND BillingCity LIKE "
                                           "'%York%' AND BillingCountry <>'USA'"),
        same("letter node", "select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList  where "
                            "MaterialName Like 'A%'"),
        same("letter node by first character",
             "select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList  where "
             "substr(MaterialName,1,1) in ('U','u','Ù','Ú','Û','Ü','ù','ú','û','ü')"),
        same("node after the letters",
             "select PKey , FullName, BillingCity, BillingState, Phone1 from CompanyList  where (FullName is null "
             "or substr(FullName,1,1) not in ('A','B','a','b','À','Æ','à','æ'))"),
        same("zero level node",
             "select PKey , MaterialName, MUnit, Cost, SumQuantity from MaterialList  where "
             "SumQuantity=0 or SumQuantity is null"),
        same("rentals", "select * from MaterialActShipRent"),
        same("tree of categories", "select * from CompanyGroup order by Parent, GroupName"),
        same("companies without category",
             "select * from Company where Categories = 0  order by Parent, CompanyName "),
        same("receiving history", "select * from MaterialReceiv where  MaterialKey=5 order by DateAct desc"),
        same("movement dialog items", "select PKey,MaterialName from Material Order by MaterialName"),
        same("group by tag", "select * from MaterialGroup where Code=123456"),
    };
}

// Edge shapes rather than program statements. Rows with onSchema false name tables outside the
// schema (t, x), hold several statements, or are texts the translator refuses to change, so they
// are compared only as strings.
QList<Case> dialectShapes()
{
    const auto row = [](const char *name, const char *input, const char *expected, bool onSchema) {
        return Case{name, QString::fromUtf8(input), QString::fromUtf8(expected), onSchema};
    };
    // The rows expect LIMIT n at the end of the select that holds the top, which puts it inside
    // that select's closing parenthesis and before a trailing semicolon or comment: "select top 2*
    // from Material" gives "select * from Material LIMIT 2". Top with percent, or with a union at
    // the same level, is left whole. Text inside literals, comments and quoted names is never
    // rewritten. Unbalanced quotes, brackets or parentheses make the translator return the input
    // unchanged.
    return {
        row("top in a derived table",
            "select m.PKey from [SELECT top 1 PKey from MaterialAction where MaterialKey=5]. AS m",
            "select m.PKey from (SELECT PKey from MaterialAction where MaterialKey=5 LIMIT 1) AS m", true),
        row("top in a subquery",
            "select PKey from Material where PKey in (select top 3 MaterialKey from MaterialAction order by "
            "DateAct "
            "desc ) order by PKey",
            "select PKey from Material where PKey in (select MaterialKey from MaterialAction order by "
            "DateAct desc "
            "LIMIT 3 ) order by PKey",
            true),
        row("distinct top before a semicolon",
            "SELECT DISTINCT TOP 10 MaterialKey FROM MaterialAction ORDER BY MaterialKey; ",
            "SELECT DISTINCT MaterialKey FROM MaterialAction ORDER BY MaterialKey LIMIT 10; ", true),
        row("top before a star", "select top 2* from Material", "select * from Material LIMIT 2", true),
        row("top in a subquery of a union",
            "select PKey from Material where PKey in (select top 1 PKey from Company) union select PKey from "
            "Person",
            "select PKey from Material where PKey in (select PKey from Company LIMIT 1) union select PKey "
            "from Person",
            true),
        row("column named top", "select top, x from t", "select top, x from t", false),
        row("top percent is refused", "select top 10 percent PKey from Material",
            "select top 10 percent PKey from Material", false),
        row("top before a union is refused", "select top 1 PKey from Material union select PKey from Company",
            "select top 1 PKey from Material union select PKey from Company", false),
        row("top after a union is refused", "select PKey from Material union select top 1 PKey from Company",
            "select PKey from Material union select top 1 PKey from Company", false),

        row("nested derived tables",
            "select b.k from [SELECT a.k from [SELECT MaterialKey AS k from MaterialAction]. AS a]. AS b",
            "select b.k from (SELECT a.k from (SELECT MaterialKey AS k from MaterialAction) AS a) AS b",
            true),
        row("derived table closed in lower case", "select x.k from [ select PKey AS k from Material]. as x",
            "select x.k from ( select PKey AS k from Material) as x", true),
        row("derived table closed without a blank", "select x.k from [select PKey AS k from Material].AS x",
            "select x.k from (select PKey AS k from Material)AS x", true),
        row("derived table holding names, parentheses and a bracket in a literal",
            "select m.q from [SELECT Sum(iif([MaterialAction].[TypeAct]=2, -([MaterialAction].Quantity),0)) "
            "AS q "
            "from [MaterialAction] where [MaterialAction].Quantity <> 0 and 'x]. AS y' <> '']. AS m",
            "select m.q from (SELECT Sum(iif([MaterialAction].[TypeAct]=2, -([MaterialAction].Quantity),0)) "
            "AS q "
            "from [MaterialAction] where [MaterialAction].Quantity <> 0 and 'x]. AS y' <> '') AS m",
            true),
        row("comments holding the end of a derived table",
            "select x.k from [select PKey AS k -- the key]. AS y\n /* ]. AS z */ from Material]. AS x",
            "select x.k from (select PKey AS k -- the key]. AS y\n /* ]. AS z */ from Material) AS x", true),
        row("a comment that runs past a derived table's end is left as it came",
            "select * from [select 1 --]. as x, [a\n; delete from Material]",
            "select * from [select 1 --]. as x, [a\n; delete from Material]", false),
        row("top before a trailing comment", "select top 1 PKey from Material -- the first\n",
            "select PKey from Material LIMIT 1 -- the first\n", true),
        row("top in a derived table ending in a comment",
            "select x.k from [select top 1 PKey AS k from Material -- first\n]. AS x",
            "select x.k from (select PKey AS k from Material LIMIT 1 -- first\n) AS x", true),
        row("quotes and brackets in comments",
            "select top 1 PKey /* it's [ */ from Material where MaterialName = 'x' -- ]",
            "select PKey /* it's [ */ from Material where MaterialName = 'x' LIMIT 1 -- ]", true),
        row("bracketed names",
            "select [PKey], [MaterialName] from [Material] where [Material].[PKey]=5 order by [MaterialName]",
            "select [PKey], [MaterialName] from [Material] where [Material].[PKey]=5 order by [MaterialName]",
            true),
        row("names that begin with select", "select [Select].[Name], [select count] from [Select]",
            "select [Select].[Name], [select count] from [Select]", false),

        row("isnull nested in iif inside isnull", "select isnull(iif(isnull(Cost),0,Cost)) from Material",
            "select ((iif(((Cost) IS NULL),0,Cost)) IS NULL) from Material", true),
        row("isnull in capitals with a blank", "select * from Material where ISNULL (Warranty)",
            "select * from Material where ((Warranty) IS NULL)", true),
        row("isnull as a postfix operator", "select * from Material where Warranty isnull",
            "select * from Material where Warranty isnull", true),
        row("isnull inside a longer name", "select xisnull(Cost), isnull_b from t",
            "select xisnull(Cost), isnull_b from t", false),

        row("literals holding the dialect",
            "select * from Material where MaterialName='select top 1 [x]. AS y' OR Model='isnull(' OR "
            "Color='delete * from Material' OR Size='it''s ]'",
            "select * from Material where MaterialName='select top 1 [x]. AS y' OR Model='isnull(' OR "
            "Color='delete * from Material' OR Size='it''s ]'",
            true),
        row("double-quoted texts", "select \"isnull(\" AS \"top 1]\" from Material",
            "select \"isnull(\" AS \"top 1]\" from Material", true),
        row("delete of a qualified star", "DELETE Material.* FROM Material WHERE PKey=5",
            "DELETE FROM Material WHERE PKey=5", true),
        row("delete after another statement",
            "select PKey from Material where MaterialName='a'; delete * from Material where PKey=5",
            "select PKey from Material where MaterialName='a'; delete from Material where PKey=5", false),
        row("delete without from", "delete PKey Material", "delete PKey Material", false),

        row("already SQLite",
            "select x.k from (select PKey AS k from Material where ((Cost) IS NULL) LIMIT 1) AS x; delete "
            "from "
            "Material where PKey=5",
            "select x.k from (select PKey AS k from Material where ((Cost) IS NULL) LIMIT 1) AS x; delete "
            "from "
            "Material where PKey=5",
            false),
        row("empty text", "", "", false),

        row("unclosed literal", "select top 1 PKey from Material where MaterialName='abc",
            "select top 1 PKey from Material where MaterialName='abc", false),
        row("unclosed name", "select top 1 [PKey from Material", "select top 1 [PKey from Material", false),
        row("unclosed parenthesis", "select iif(isnull(Cost,0,Cost) from Material",
            "select iif(isnull(Cost,0,Cost) from Material", false),
        row("stray closing parenthesis", "select isnull(Cost)) from Material",
            "select isnull(Cost)) from Material", false),
        row("stray closing bracket", "select top 1 PKey from Material]", "select top 1 PKey from Material]",
            false),
        // SQLite reads the bracket as a name up to its "]": the ";" stays in it.
        row("a semicolon makes a bracket a name", "select 1 from [select a;b]. AS x",
            "select 1 from [select a;b]. AS x", false),
        row("unclosed derived table", "select isnull(m.k) from [SELECT PKey AS k from Material. AS m",
            "select isnull(m.k) from [SELECT PKey AS k from Material. AS m", false),
        row("derived table with an unclosed parenthesis",
            "select isnull(m.k) from [SELECT top 1 PKey AS k from Material where (PKey=1]. AS m",
            "select isnull(m.k) from [SELECT top 1 PKey AS k from Material where (PKey=1]. AS m", false),
    };
}

// The expectation of a text the translator does not send to the server.
constexpr const char *kRefused = "<not sent>";

// Where the server's text differs from SQLite's.
QList<Case> serverShapes()
{
    const auto row = [](const char *name, const char *input, const char *expected, bool onSchema) {
        return Case{name, QString::fromUtf8(input), QString::fromUtf8(expected), onSchema};
    };
    return {
        row("bracketed names fold to lower case",
            "select [PKey], [MaterialName] from [Material] where [Material].[PKey]=5 order by [MaterialName]",
            "select \"pkey\", \"materialname\" from \"material\" where \"material\".\"pkey\"=5 order by "
            "\"materialname\"",
            true),
        row("a quote inside a bracketed name", "select 1 AS [say \"hi\"]", "select 1 AS \"say \"\"hi\"\"\"",
            false),
        row("double-quoted texts become literals",
            "select \"it's\" AS a, \"say \"\"x\"\"\" AS b from Material",
            "select 'it''s' AS a, 'say \"x\"' AS b from Material", true),
        row("iif", "select iif(Cost>10, 'dear', 'cheap') from Material",
            "select (CASE WHEN Cost>10 THEN  'dear' ELSE  'cheap' END) from Material", true),
        row("iif holding isnull and commas in calls",
            "select iif(isnull(Cost),coalesce(SalesPrice, 0),round(Cost, 2)) from Material",
            "select (CASE WHEN ((Cost) IS NULL) THEN coalesce(SalesPrice, 0) ELSE round(Cost, 2) END) from "
            "Material",
            true),
        row("iif inside iif", "select iif(Cost>1, iif(Cost>2, 2, 1), 0) from Material",
            "select (CASE WHEN Cost>1 THEN  (CASE WHEN Cost>2 THEN  2 ELSE  1 END) ELSE  0 END) from "
            "Material",
            true),
        row("iif in a derived table with top",
            "select m.q from [SELECT top 1 iif(TypeAct=2, -Quantity, Quantity) AS q from MaterialAction]. AS "
            "m",
            "select m.q from (SELECT (CASE WHEN TypeAct=2 THEN  -Quantity ELSE  Quantity END) AS q from "
            "MaterialAction LIMIT 1) AS m",
            true),
        row("iif of another argument count is left", "select iif(Cost>1, 2) from Material",
            "select iif(Cost>1, 2) from Material", false),
        row("iif as a name", "select iif from t", "select iif from t", false),
        row("unclosed iif", "select iif(Cost>1, 2, 3 from Material", "select iif(Cost>1, 2, 3 from Material",
            false),
        row("double-quoted text in a comment stays", "select \"it's\" AS a -- \"say\"\n from Material",
            "select 'it''s' AS a -- \"say\"\n from Material", true),
        // SQLite ends a comment at the first "*/" and "--" at a line feed only;
        // the server nests "/*" and ends "--" at a carriage return too.
        row("a comment ends where SQLite ends it", "select 1 /* a /* b */ AS n -- c\r; d\n",
            "select 1 /* a / * b */ AS n -- c ; d\n", true),
        row("backquoted names", "select `MaterialName`, `a;b``c` from Material",
            "select \"materialname\", \"a;b`c\" from Material", false),
        row("a broken bracket is not sent", "select (x from [a;b]", kRefused, false),
        row("a dollar sign is not sent", "select $a$ ' $a$; x' from t", kRefused, false),
        // The server reads e'...' as an escape string, where \' quotes the quote.
        row("a text after e stays a standard string", "select e\"\\';x\" from t, E'\\'",
            "select e '\\'';x' from t, E '\\'", false),
    };
}

// The program's statements and the shapes both engines read alike, as the
// server's text.
QList<Case> serverCases()
{
    // Built fresh on each call; the filter works on the input text alone, so a row whose expected
    // text holds a bracket is still kept if its input holds none.
    QList<Case> cases;
    // The two lists are joined before filtering, so dialect shapes and program statements are
    // judged by the same test.
    for (const Case &c : programStatements() + dialectShapes()) {
        const QString input = c.input;
        // The SQLite expectation where the server's differs only in the rules
        // serverShapes() shows.
        if (input.contains(QLatin1Char('[')) || input.contains(QLatin1Char('"')) ||
            input.contains(QLatin1String("iif"), Qt::CaseInsensitive))
            continue;
        // Kept rows expect the same text for both targets: "select top 1 PKey from MaterialAction
        // where MaterialKey=5" gives "... where MaterialKey=5 LIMIT 1" either way.
        cases << c;
    }
    // serverShapes is appended after the filter, so its bracket, quote and iif rows are not
    // dropped.
    return cases + serverShapes();
}

// The SQLite-target table. serverShapes is left out because its expected texts hold only for the
// server.
QList<Case> allCases()
{
    return programStatements() + dialectShapes();
}

// Stand-ins for the functions every connection registers: only their names and
// argument counts matter to prepare.
void passValue(sqlite3_context *context, int, sqlite3_value **values)
{
    // Returns its first argument as the result. It is registered for exactly one argument, so
    // values[0] is present on every call.
    sqlite3_result_value(context, values[0]);
}

} // namespace

// Each *_data slot fills a table from the case lists, and the slot of the same name without the
// suffix runs once per row with the values it fetches.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, after the last slot.
    void cleanupTestCase();
    void translate_data();
    void translate();
    void translationPreparesOnSchema_data();
    void translationPreparesOnSchema();
    void deepNesting_data();
    void deepNesting();
    void translateForServer_data();
    void translateForServer();
    void serverTranslationRunsOnServer_data();
    void serverTranslationRunsOnServer();
    // It has no data slot, so it runs once.
    void textAfterEStaysOneLiteral();

private:
    // Opened read-only by the first call of translationPreparesOnSchema_data and closed only in
    // cleanupTestCase. It stays null when the template database is missing.
    sqlite3 *m_database = nullptr;
    // Created by whichever server slot runs first and then kept, so both server slots use the same
    // server database.
    std::unique_ptr<ServerTestDatabase> m_server;
};

void TestSqlDialect::cleanupTestCase()
{
    // sqlite3_close treats a null handle as a no-op, so this also holds when the template was
    // never opened.
    sqlite3_close(m_database);
}

// The same rows feed deepNesting's comparison style, but the deep inputs are not among them.
void TestSqlDialect::translate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    for (const Case &c : allCases())
        QTest::newRow(c.name) << c.input << c.expected;
}

void TestSqlDialect::translate()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // With no target given, the call uses the SQLite translation. The comparison is exact, so a
    // single extra blank fails the row.
    QCOMPARE(TranslateSql(input), expected);
}

// The database is opened here, not in the test slot, because a QSKIP in a data function skips
// every row of the test at once.
void TestSqlDialect::translationPreparesOnSchema_data()
{
    const QString path = TestHome::templatePath();
    if (!QFileInfo::exists(path))
        QSKIP("the template database is not built");
    // The null check keeps the open to a single call, even if the data function runs again.
    if (!m_database) {
        const QByteArray file = path.toUtf8();
        // Read-only, so preparing statements can never change the template file.
        QCOMPARE(sqlite3_open_v2(file.constData(), &m_database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // The login and quick-search rows call ucase and str with one argument, and
        // sqlite3_prepare_v2 rejects a call to a function that is not registered under that name
        // with that argument count.
        for (const char *function : {"ucase", "str"})
            QCOMPARE(sqlite3_create_function_v2(m_database, function, 1, SQLITE_UTF8, nullptr, passValue,
                                                nullptr, nullptr, nullptr),
                     SQLITE_OK);
    }

    QTest::addColumn<QString>("input");
    for (const Case &c : allCases()) {
        // Only rows whose text names real schema objects are prepared; the others would fail on
        // unknown tables such as t.
        if (c.onSchema)
            QTest::newRow(c.name) << c.input;
    }
}

void TestSqlDialect::translationPreparesOnSchema()
{
    QFETCH(QString, input);
    // The translation is prepared without stepping. SQLite then resolves the tables, columns and
    // functions and checks the syntax, but reads no rows.
    const QByteArray sql = TranslateSql(input).toUtf8();
    sqlite3_stmt *statement = nullptr;
    // The tail pointer is null, so only the first statement of a text is compiled; in the
    // delete-after-select rows, everything after the semicolon is never checked.
    const int rc = sqlite3_prepare_v2(m_database, sql.constData(), int(sql.size()), &statement, nullptr);
    // Copied at once, because the pointer sqlite3_errmsg returns may be overwritten by the next
    // call on the handle.
    const QByteArray error = sqlite3_errmsg(m_database);
    // After a failed prepare the statement pointer is null, and sqlite3_finalize accepts a null
    // pointer as a no-op.
    sqlite3_finalize(statement);
    QVERIFY2(rc == SQLITE_OK, error.constData());
}

void TestSqlDialect::deepNesting_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // derived(2, "[select * from ") gives "[select * from [select * from Material]. AS t]. AS t":
    // the openings repeated, then the table name, then one closing per level.
    const auto derived = [](int levels, const char *open) {
        return QString::fromLatin1(open).repeated(levels) + QStringLiteral("Material") +
               QStringLiteral("]. AS t").repeated(levels);
    };
    // Past the depth the translator follows, the text goes to SQLite as it
    // came, and SQLite refuses it with its own error.
    const QString parentheses = QStringLiteral("select ") + QStringLiteral("(").repeated(60000);
    // The 60,000 unmatched parentheses are expected back untouched.
    QTest::newRow("60,000 parentheses") << parentheses << parentheses;
    const QString deepDerived = derived(4000, "[select * from ");
    QTest::newRow("4,000 nested derived tables") << deepDerived << deepDerived;
    // At a depth of 200 the translation still applies: isnull(x) becomes ((x) IS NULL), and all
    // 200 outer parentheses on each side are kept.
    QTest::newRow("200 parentheses around isnull")
        << QStringLiteral("select ") + QStringLiteral("(").repeated(200) + QStringLiteral("isnull(x)") +
               QStringLiteral(")").repeated(200)
        << QStringLiteral("select ") + QStringLiteral("(").repeated(200) + QStringLiteral("((x) IS NULL)") +
               QStringLiteral(")").repeated(200);
    // At each of the 100 levels, "top 2" is removed and " LIMIT 2" is placed before that level's
    // own closing parenthesis, so the expected text ends with " LIMIT 2) AS t" repeated 100 times.
    QTest::newRow("100 nested derived tables with top")
        << derived(100, "[select top 2 * from ")
        << QStringLiteral("(select * from ").repeated(100) + QStringLiteral("Material") +
               QStringLiteral(" LIMIT 2) AS t").repeated(100);
}

void TestSqlDialect::deepNesting()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // These rows are not in allCases, so they are never prepared against the schema or sent to the
    // server.
    QCOMPARE(TranslateSql(input), expected);
}

void TestSqlDialect::translateForServer_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The rows are serverCases: the target-neutral rows plus serverShapes.
    for (const Case &c : serverCases())
        QTest::newRow(c.name) << c.input << c.expected;
}

void TestSqlDialect::translateForServer()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // kRefused is a marker, not SQL. A row carrying it passes only if TranslateSql throws
    // DataError, and any other exception type fails the row.
    if (expected == QLatin1String(kRefused))
        QVERIFY_THROWS_EXCEPTION(DataError, TranslateSql(input, SqlTarget::PostgreSql));
    else
        QCOMPARE(TranslateSql(input, SqlTarget::PostgreSql), expected);
}

// Unlike serverCases, this applies no filter on the text: every onSchema row, bracketed and iif
// program statements included, must run on the server once translated.
void TestSqlDialect::serverTranslationRunsOnServer_data()
{
    QTest::addColumn<QString>("input");
    for (const Case &c : programStatements() + dialectShapes() + serverShapes()) {
        if (c.onSchema)
            QTest::newRow(c.name) << c.input;
    }
}

// Every statement of the program, translated, runs on the server's schema
// (inside a transaction that is rolled back).
void TestSqlDialect::serverTranslationRunsOnServer()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(QString, input);
    // Created here at most once and shared with textAfterEStaysOneLiteral, whichever runs first.
    if (!m_server)
        m_server = std::make_unique<ServerTestDatabase>();
    // A new connection for each row. The rollback below discards whatever the statement changed,
    // such as the rows the delete statements remove.
    PgConnection connection(ParseConnectionString(m_server->connectionString()));
    connection.execute(QStringLiteral("BEGIN"));
    try {
        // A server error arrives as DataError. QFAIL returns from the slot, so ROLLBACK is reached
        // only when the statement succeeds.
        connection.execute(TranslateSql(input, SqlTarget::PostgreSql));
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.description()));
    }
    connection.execute(QStringLiteral("ROLLBACK"));
}

// A translated text is one literal even where the database would read
// backslashes as escapes and where a type named e stands before it.
void TestSqlDialect::textAfterEStaysOneLiteral()
{
    SKIP_WITHOUT_SERVER();
    if (!m_server)
        m_server = std::make_unique<ServerTestDatabase>();
    const ConnectionTarget target = ParseConnectionString(m_server->connectionString());
    // Sets standard_conforming_strings off on the database, so that backslashes act as escapes
    // inside plain '...' literals. The setting is made on its own connection and the test
    // connection is opened afterwards, because per-database settings apply when a session starts.
    PgConnection(target).execute(
        QStringLiteral("ALTER DATABASE \"%1\" SET standard_conforming_strings = off").arg(m_server->name()));
    PgConnection connection(target);
    connection.execute(QStringLiteral("BEGIN"));
    // A domain named e makes e followed by a literal parse as a typed constant. The translated
    // text must therefore hold one literal, whether the server reads e as a prefix or as a type
    // name.
    connection.execute(QStringLiteral("CREATE DOMAIN e AS text"));
    const QString input = QStringLiteral("select e\"\\';select 1\", 'a\\'");
    try {
        const PgResult result = connection.execute(TranslateSql(input, SqlTarget::PostgreSql));
        // The column must read back exactly the characters between the double quotes, backslash
        // and quote included, which shows that the semicolon and "select 1" stayed inside the
        // literal.
        QCOMPARE(result.text(0, 0), QStringLiteral("\\';select 1"));
        // The plain literal must come back as an a followed by one backslash, as written in the
        // source, even with escapes turned on.
        QCOMPARE(result.text(0, 1), QStringLiteral("a\\"));
    } catch (const DataError &error) {
        QFAIL(qPrintable(error.description()));
    }
    // Rolling back also drops the domain e.
    connection.execute(QStringLiteral("ROLLBACK"));
}

// Runs the slots under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"

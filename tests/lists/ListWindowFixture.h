/*
 * Test helpers that set up list windows on the template database and drive them through their
 * named controls. Free functions insert groups, items and companies with SQL, read back the new
 * key with a max() query, and read or write the program's settings file. ListWindow owns one
 * PersonListF of a given kind, shown and exposed before use, and finds its tree, grid, view box
 * and count box by object name on each call. FreshProgramFolder is meant to run first: it deletes
 * the settings and column files and points the connection at a fresh copy of the template
 * database.
 */
#pragma once

#include "ListTestFiles.h"
#include "TestWidgets.h"
#include "data/DataOperations.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "lists/ListGrid.h"
#include "lists/ListTree.h"
#include "lists/PersonListF.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

// A list window on a fresh database, driven by its controls.
namespace ListWindowFixture {

inline void Execute(const QString &sql)
{
    // A failed statement marks the test failed, with the SQL as the message. QVERIFY returns only
    // from this helper, so the caller carries on after it.
    QVERIFY2(ExecuteStatement(sql), qPrintable(sql));
}

inline qint32 LastKey(const QString &table, const QString &keyField = QStringLiteral("PKey"))
{
    RecordSet records;
    OpenQuery(records, QStringLiteral("select max(%1) from %2").arg(keyField, table));
    // No row gives 0; otherwise the first column is converted with ToLong.
    return records.eof() ? 0 : ToLong(records.value(0));
}

inline qint32 AddGroup(const QString &table, const QString &name, qint32 parent = 0)
{
    // The name goes through QuoteSql before it is spliced into the string literal. The key is then
    // read back as the largest GroupID, which relies on the new row getting the largest one.
    Execute(QStringLiteral("insert into %1 (GroupName,Parent) values ('%2',%3)")
                .arg(table, QuoteSql(name))
                .arg(parent));
    return LastKey(table, QStringLiteral("GroupID"));
}

inline qint32 AddItem(const QString &name, qint32 category = 0, double cost = 0)
{
    // The new item's key is read back as the largest PKey of Material.
    Execute(QStringLiteral("insert into Material (MaterialName,Categories,Cost) values ('%1',%2,%3)")
                .arg(QuoteSql(name))
                .arg(category)
                .arg(cost));
    return LastKey(QStringLiteral("Material"));
}

inline qint32 AddCompany(const QString &name, qint32 category = 0, qint32 parent = 0)
{
    // FullName is given the same text as CompanyName.
    Execute(QStringLiteral(
                "insert into Company (CompanyName,FullName,Categories,Parent) values ('%1','%1',%2,%3)")
                .arg(QuoteSql(name))
                .arg(category)
                .arg(parent));
    return LastKey(QStringLiteral("Company"));
}

inline QString Setting(const QString &section, const QString &key, const QString &defaultValue = "<none>")
{
    return ReadSetting(SettingsFilePath(), section, key, defaultValue);
}

inline void SetSetting(const QString &section, const QString &key, const QString &value)
{
    QVERIFY(WriteSetting(SettingsFilePath(), section, key, value));
}

// An open list window of a kind.
class ListWindow
{
public:
    explicit ListWindow(const QString &kind)
    {
        m_window = std::make_unique<PersonListF>();
        // The kind is set before show(), so the window already has it when it is first shown.
        m_window->pbRegim = kind;
        m_window->resize(900, 600);
        m_window->show();
        // The test waits until the window is exposed, so later mouse events go to a window that is
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    PersonListF &window() { return *m_window; }
    // Controls are looked up by object name on every call rather than cached.
    ListTree *tree() { return Control<ListTree>(*m_window, "TreeView1"); }
    ListGrid *grid() { return Control<ListGrid>(*m_window, "DataGrid1"); }
    QComboBox *views() { return Control<QComboBox>(*m_window, "cmbGroup"); }
    QString count() { return Control<QLineEdit>(*m_window, "txtCount")->text(); }
    QToolButton *button(const char *name) { return Control<QToolButton>(*m_window, name); }

    // Chooses the view by its entry text, as the user does.
    void chooseView(const QString &entry)
    {
        const int index = views()->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        // Setting the current index, not typing, picks the entry.
        views()->setCurrentIndex(index);
    }

    // A click on the node with that key; false when there is none.
    bool clickNode(const QString &key)
    {
        QTreeWidgetItem *node = tree()->node(key);
        if (!node)
            return false;
        // Scrolling first keeps the node's rectangle inside the viewport, so its centre is a point
        // the click can reach.
        tree()->scrollToItem(node);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(node).center());
        return true;
    }

    void doubleClickNode(const QString &key)
    {
        QTreeWidgetItem *node = tree()->node(key);
        QVERIFY(node);
        const QPoint centre = tree()->visualItemRect(node).center();
        // A plain click at the same point comes before the double click.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, centre);
    }

    void pressHeader(int column)
    {
        QHeaderView *header = grid()->horizontalHeader();
        // x is the middle of the section in viewport coordinates, so the press lands inside that
        // column's header even when the header is scrolled.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // Column 1 of every row, top to bottom.
    QStringList names()
    {
        QStringList shown;
        // Grid rows are counted from 1, up to dataRowCount inclusive.
        for (int row = 1; row <= grid()->dataRowCount(); ++row)
            shown << grid()->cellText(row, 1);
        return shown;
    }

    QStringList headers()
    {
        QStringList shown;
        // Column 0 is skipped; the headers start at column 1.
        for (int column = 1; column < grid()->model()->columnCount(); ++column)
            shown << grid()->model()->headerData(column, Qt::Horizontal).toString();
        return shown;
    }

    QStringList childTexts(const QString &key)
    {
        QStringList texts;
        QTreeWidgetItem *node = tree()->node(key);
        // A missing node gives an empty list.
        for (int child = 0; node && child < node->childCount(); ++child)
            texts << node->child(child)->text(0);
        return texts;
    }

    void close() { m_window->close(); }

private:
    std::unique_ptr<PersonListF> m_window;
};

// A fresh database with a user logged in, no settings and no column files;
// counts the logins a failing query asks for.
inline void FreshProgramFolder(int &logins)
{
    // With these files deleted, each window starts without stored settings or column layouts.
    ListTestFiles::Remove({"stocklan.ini", "ProjectGr.ini", "MaterialList.ini", "CompanyList.ini",
                           "PersonList.ini", "UserList.ini", "DocumentList.ini"});
    ListTestFiles::UseTemplateDatabase(logins);
}

} // namespace ListWindowFixture

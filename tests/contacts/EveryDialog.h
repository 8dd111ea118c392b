/*
 * Each row's WindowMaker builds and prepares its window only when called, so each test run gets a
 * new one. Make forwards the constructor arguments, applies the optional setUp before returning
 * the window as a QWidget, and leaves showing it to the caller. The caller must have declared a
 * WindowMaker column, and item and company must be existing keys.
 */
#pragma once

// The program's editors and dialogs, each made ready to show, as rows of a
// Qt Test table: the window tests walk every one of them.

#include "TestHome.h"
#include "access/frmLogin.h"
#include "access/frmPassword.h"
#include "contacts/CompanyEdit.h"
#include "inventory/MaterialEdit.h"
#include "inventory/frmLocation.h"
#include "inventory/frmMatAction.h"
#include "importing/wizard/ImportWizard.h"
#include "inventory/frmNew.h"
#include "labels/LabelLayoutDialog.h"
#include "labels/LabelPrintDialog.h"
#include "lists/FilterCompany.h"
#include "lists/FilterMaterial.h"
#include "lists/FindResult.h"
#include "lists/ListOptions.h"
#include "lists/PersonListM.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

template <typename Window, typename... Arguments>
std::unique_ptr<QWidget> Make(const std::function<void(Window &)> &setUp = {}, Arguments... arguments)
{
    // The extra arguments go to the constructor, and setUp runs on the finished object.
    auto window = std::make_unique<Window>(arguments...);
    if (setUp)
        setUp(*window);
    return window;
}

// Adds a row per picker, editor, movement dialog and small dialog; the
// editors open the given item and company.
inline void AddEveryDialog(int item, int company)
{
    for (const char *kind : {"Material", "Company"})
        QTest::newRow(qPrintable(QStringLiteral("picker ") + kind)) << WindowMaker([kind] {
            return Make<PersonListM>(
                [kind](PersonListM &picker) { picker.pbRegim = QString::fromLatin1(kind); });
        });
    QTest::newRow("item editor") << WindowMaker(
        [item] { return Make<MaterialEdit>([item](MaterialEdit &editor) { editor.pbTekKey = item; }); });
    QTest::newRow("company editor") << WindowMaker(
        [company] { return Make<CompanyEdit>([company](CompanyEdit &editor) { editor.pbTekKey = company; }); });
    for (const char *regim : {"Receiving", "Shipping", "Transfer"})
        QTest::newRow(qPrintable(QStringLiteral("movement ") + regim)) << WindowMaker([item, regim] {
            return Make<frmMatAction>([item, regim](frmMatAction &dialog) {
                dialog.pbRegim = QString::fromLatin1(regim);
                dialog.pbMatKey = item;
            });
        });
    QTest::newRow("location") << WindowMaker([] { return Make<frmLocation>(); });
    QTest::newRow("catalogue entry") << WindowMaker([] {
        return Make<frmNew>([](frmNew &dialog) { dialog.pbRegim = QStringLiteral("MaterialGroup"); });
    });
    QTest::newRow("item filter") << WindowMaker([] { return Make<FilterMaterial>(); });
    QTest::newRow("company filter") << WindowMaker([] { return Make<FilterCompany>(); });
    QTest::newRow("column options") << WindowMaker([] {
        return Make<ListOptions>([](ListOptions &dialog) { dialog.pbRegim = QStringLiteral("Material"); });
    });
    QTest::newRow("find result") << WindowMaker([] {
        return Make<FindResult>([](FindResult &dialog) {
            dialog.setEntries({FoundRecord{1, QStringLiteral("Cordless drill")}});
        });
    });
    // The nullptr converts to an empty setUp, so only ImportKind::Items reaches the constructor.
    QTest::newRow("import wizard") << WindowMaker([] { return Make<ImportWizard>(nullptr, ImportKind::Items); });
    // On its columns page: a list of a catalogue's columns, a field beside each.
    QTest::newRow("import wizard columns") << WindowMaker([] {
        // The file is truncated and rewritten each time the row runs. A failed open or write stops
        // the whole run through qFatal.
        const QString path = TestHome::path(QStringLiteral("wizard.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write("Name;SKU;EAN;Unit;Cost;Price;Category;Supplier;Maker;Size;Colour;Model;Qty;Location\n"
                       "Bolt M6;A-1;4006381333931;pc;0,80;1,25;Tools:Fixings;Acme;Fixit;M6;grey;DIN 933;10;"
                       "Store:Shelf 1\n") < 0)
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        return Make<ImportWizard>([path](ImportWizard &wizard) {
            // From a restarted wizard, two next() calls must land on the columns page; anywhere
            // else ends the run.
            wizard.restart();
            wizard.findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(path);
            wizard.next();
            wizard.next();
            if (wizard.currentId() != ImportWizard::ColumnsPage)
                qFatal("the import wizard did not reach its columns page");
        }, ImportKind::Items);
    });
    QTest::newRow("login") << WindowMaker([] { return Make<frmLogin>(); });
    QTest::newRow("password") << WindowMaker([] { return Make<frmPassword>(); });
    QTest::newRow("labels") << WindowMaker([] { return std::make_unique<LabelPrintDialog>(2, 120); });
    // Opens the first preset, so presets() must not be empty.
    QTest::newRow("label layouts") << WindowMaker(
        [] { return std::make_unique<LabelLayoutDialog>(LabelLayout::presets().first()); });
}

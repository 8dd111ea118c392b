// The Tab key walks every dialog in its visual order: top to bottom, left to
// right within a row, and on to a column further right only after the column
// before it.

#include "ScriptedPrompts.h"
#include "TestHome.h"
#include "access/frmLogin.h"
#include "access/frmPassword.h"
#include "contacts/CompanyEdit.h"
#include "data/ConnectionString.h"
#include "data/CurrentUser.h"
#include "data/DataOperations.h"
#include "inventory/MaterialEdit.h"
#include "inventory/frmLocation.h"
#include "inventory/frmMatAction.h"
#include "inventory/frmNew.h"
#include "lists/FilterCompany.h"
#include "lists/FilterMaterial.h"
#include "lists/FilterPerson.h"
#include "lists/FindResult.h"
#include "lists/ListOptions.h"
#include "lists/PersonListM.h"
#include "shell/AboutBox.h"

#include <QDialog>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// QWidget::focusNextPrevChild is protected; its member pointer, taken
// through a class that makes it public, is called on any widget.
struct FocusMover : QWidget
{
    using QWidget::focusNextPrevChild;
};

QString NameOf(const QWidget *widget)
{
    const QString name = widget->objectName();
    return (name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name);
}

// The widgets that Tab reaches, once round, starting at the one nearest the
// top left corner.
QList<QWidget *> TabStops(QDialog &dialog)
{
    bool (QWidget::*next)(bool) = &FocusMover::focusNextPrevChild;
    QList<QWidget *> stops;
    (dialog.*next)(true);
    for (int guard = 0; guard < 500; ++guard) {
        QWidget *focus = dialog.focusWidget();
        if (!focus || stops.contains(focus))
            break;
        stops << focus;
        (dialog.*next)(true);
    }
    const auto place = [&dialog](const QWidget *widget) { return widget->mapTo(&dialog, QPoint(0, 0)); };
    const auto first = std::min_element(stops.begin(), stops.end(), [&](QWidget *a, QWidget *b) {
        return std::pair(place(a).y(), place(a).x()) < std::pair(place(b).y(), place(b).x());
    });
    if (first != stops.end())
        std::rotate(stops.begin(), first, stops.end());
    return stops;
}

const QScrollArea *ScrollerOf(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (const auto *area = qobject_cast<const QScrollArea *>(parent))
            return area;
    return nullptr;
}

// Where a widget stands against another: a field in a scroll area that the
// other is not in stands where its scroll area does, since the fields below
// the visible part are laid out beyond the buttons under the area.
QRect PlaceAgainst(const QDialog &dialog, const QWidget *widget, const QWidget *other)
{
    const QScrollArea *area = ScrollerOf(widget);
    const QWidget *shown = area && area != ScrollerOf(other) ? area : widget;
    return {shown->mapTo(&dialog, QPoint(0, 0)), shown->size()};
}

// Why Tab from `from` to `to` goes against the visual order; empty when it
// does not.
QString OutOfOrder(const QDialog &dialog, const QWidget *from, const QWidget *to)
{
    const QRect a = PlaceAgainst(dialog, from, to);
    const QRect b = PlaceAgainst(dialog, to, from);
    const bool sameRow = (b.center().y() >= a.top() && b.center().y() <= a.bottom()) ||
                         (a.center().y() >= b.top() && a.center().y() <= b.bottom());
    QString fault;
    if (sameRow && b.left() < a.left())
        fault = QStringLiteral("goes left");
    else if (!sameRow && b.center().y() < a.center().y() && b.left() < a.right())
        fault = QStringLiteral("goes up");
    if (fault.isEmpty())
        return QString();
    const auto at = [](const QRect &box) { return QStringLiteral("(%1,%2)").arg(box.x()).arg(box.y()); };
    return QStringLiteral("%1 %2 -> %3 %4 %5").arg(NameOf(from), at(a), NameOf(to), at(b), fault);
}

QStringList FaultsOfPage(QDialog &dialog, const QString &page)
{
    QStringList faults;
    const QList<QWidget *> stops = TabStops(dialog);
    for (qsizetype index = 1; index < stops.size(); ++index) {
        const QString fault = OutOfOrder(dialog, stops[index - 1], stops[index]);
        if (!fault.isEmpty())
            faults << dialog.objectName() + page + QStringLiteral(": ") + fault;
    }
    return faults;
}

// The faults of the dialog as shown, and of every page of its tab widgets.
QStringList Faults(QDialog &dialog)
{
    QStringList faults = FaultsOfPage(dialog, QString());
    for (QTabWidget *tabs : dialog.findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(&dialog))
            continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (page == shown || !tabs->isTabEnabled(page))
                continue;
            tabs->setCurrentIndex(page);
            faults << FaultsOfPage(dialog, QStringLiteral(" page ") + tabs->tabText(page));
        }
        tabs->setCurrentIndex(shown);
    }
    faults.removeDuplicates();
    return faults;
}

using DialogMaker = std::function<std::unique_ptr<QDialog>()>;

template <typename Dialog> DialogMaker Make(std::function<void(Dialog &)> prepare = {})
{
    return [prepare] {
        auto dialog = std::make_unique<Dialog>();
        if (prepare)
            prepare(*dialog);
        return std::unique_ptr<QDialog>(std::move(dialog));
    };
}

} // namespace

Q_DECLARE_METATYPE(DialogMaker)

class TestTabOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString database = TestHome::copyTemplate(QStringLiteral("stocklan.mdb"));
        SetConnectionString(
            BuildConnectionString(QStringLiteral("1"), database, QString(), QString(), QString()));
        CurrentUser.LoggedIn = true;
        QVERIFY(ExecuteStatement(QStringLiteral("insert into Material (MaterialName) values ('Drill')")));
    }

    void followsTheVisualOrder_data()
    {
        QTest::addColumn<DialogMaker>("make");
        QTest::newRow("login") << Make<frmLogin>();
        QTest::newRow("password") << Make<frmPassword>();
        QTest::newRow("about") << Make<frmAbout>();
        for (const char *mode : {"Receiving", "Shipping", "Transfer"}) {
            QTest::newRow(mode) << Make<frmMatAction>([mode](frmMatAction &dialog) {
                dialog.pbRegim = QString::fromLatin1(mode);
                dialog.pbMatKey = 1;
            });
        }
        QTest::newRow("catalogue entry")
            << Make<frmNew>([](frmNew &dialog) { dialog.pbRegim = QStringLiteral("MaterialGroup"); });
        QTest::newRow("location") << Make<frmLocation>();
        QTest::newRow("item filter") << Make<FilterMaterial>();
        QTest::newRow("company filter") << Make<FilterCompany>();
        QTest::newRow("person filter") << Make<FilterPerson>();
        QTest::newRow("search result") << Make<FindResult>();
        QTest::newRow("list options")
            << Make<ListOptions>([](ListOptions &dialog) { dialog.pbRegim = QStringLiteral("Material"); });
        QTest::newRow("company picker")
            << Make<PersonListM>([](PersonListM &dialog) { dialog.pbRegim = QStringLiteral("Company"); });
        QTest::newRow("item editor") << Make<MaterialEdit>();
        QTest::newRow("company editor") << Make<CompanyEdit>();
    }

    void followsTheVisualOrder()
    {
        QFETCH(DialogMaker, make);
        ScriptedPrompts prompts;
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(TabStops(*dialog).size() >= 2);
        const QStringList faults = Faults(*dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"

// The form font in every window of the program: each control takes the
// chosen size, the layouts grow with it so no caption is cut, and a window
// that is open follows a new choice at once.

#include "EveryDialog.h"
#include "InventoryFixture.h"
#include "ScriptedPrompts.h"
#include "TestWidgets.h"
#include "lists/ListGrid.h"
#include "lists/PersonListF.h"
#include "shell/FormFont.h"
#include "shell/MainForm1.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

using namespace InventoryFixture;

namespace {

// The size that init sets and that every check expects. openListFollowsAChoice starts from 8 pt
// instead.
constexpr qreal kLargeSize = 14;

// Gives the object name and class name for failure messages, e.g. "DataGrid1 (ListGrid)".
QString Describe(const QWidget &control)
{
    return QStringLiteral("%1 (%2)").arg(control.objectName(),
                                         QString::fromLatin1(control.metaObject()->className()));
}

// Only these kinds of control are held to the point size. Frames, scroll areas and other
// containers are skipped.
bool TakesTheFont(const QWidget &control)
{
    return qobject_cast<const QLabel *>(&control) || qobject_cast<const QAbstractButton *>(&control) ||
           qobject_cast<const QLineEdit *>(&control) || qobject_cast<const QComboBox *>(&control) ||
           qobject_cast<const QAbstractSpinBox *>(&control) ||
           qobject_cast<const QAbstractItemView *>(&control) || qobject_cast<const QGroupBox *>(&control) ||
           qobject_cast<const QHeaderView *>(&control);
}

// A word-wrapped label counts as having no caption, so CheckShownControls does not hold it to its
// size hint.
QString CaptionOf(const QWidget &control)
{
    if (const auto *label = qobject_cast<const QLabel *>(&control))
        return label->wordWrap() ? QString() : label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control))
        return button->text();
    return QString();
}

// Every shown control in the size, every caption whole, every grid heading
// as wide as its caption.
void CheckShownControls(QWidget &window, qreal size)
{
    // The layout is activated and pending events are handled so that the geometry reflects the
    // current font before anything is measured.
    if (window.layout())
        window.layout()->activate();
    QApplication::processEvents();
    for (QWidget *control : window.findChildren<QWidget *>()) {
        // Skips controls that belong to another top-level window parented here, and controls not
        // shown, such as those on tab pages that are not current.
        if (control->window() != &window || !control->isVisibleTo(&window))
            continue;
        const QString name = Describe(*control);
        if (TakesTheFont(*control))
            QVERIFY2(control->font().pointSizeF() == size,
                     qPrintable(name + " has " + QString::number(control->font().pointSizeF()) + " pt"));
        // A control with a caption must be at least as large as its size hint both ways, or the
        // caption is taken as cut.
        if (!CaptionOf(*control).isEmpty()) {
            const QSize needed = control->sizeHint();
            QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(),
                     qPrintable(QStringLiteral("%1 \"%2\" is cut: %3 x %4 of %5 x %6")
                                    .arg(name, CaptionOf(*control))
                                    .arg(control->width())
                                    .arg(control->height())
                                    .arg(needed.width())
                                    .arg(needed.height())));
        }
        if (auto *grid = qobject_cast<QTableView *>(control)) {
            QHeaderView *header = grid->horizontalHeader();
            // This continue skips the heading checks for this grid only; the other controls are
            // still checked.
            if (header->isHidden() || !grid->model())
                continue;
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
                // A model may give a heading its own font through FontRole. Without one, the
                // heading is drawn in the header's font.
                const QVariant own = grid->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
                const QFont font = own.canConvert<QFont>() ? own.value<QFont>() : header->font();
                QVERIFY2(font.pointSizeF() == size, qPrintable(name + " heading " + caption));
                // The needed width is only the caption's text advance, without margins or a sort
                // indicator.
                const int needed = QFontMetrics(font).horizontalAdvance(caption);
                QVERIFY2(header->sectionSize(column) >= needed,
                         qPrintable(QStringLiteral("%1 heading \"%2\" is cut: %3 of %4")
                                        .arg(name, caption)
                                        .arg(header->sectionSize(column))
                                        .arg(needed)));
            }
        }
    }
}

// The window as shown, and each page of its tabs in turn.
void CheckWindow(QWidget &window, qreal size)
{
    // QVERIFY in the helper returns from the helper only, so currentTestFailed is asked to stop
    // before the tab pages are checked.
    CheckShownControls(window, size);
    if (QTest::currentTestFailed())
        return;
    // Each page is made current in turn, because CheckShownControls skips controls on hidden
    // pages. A failure is reported with the tab text of the page.
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            CheckShownControls(window, size);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("on the page " + tabs->tabText(page)));
        }
    }
}

} // namespace

class TestFormFontWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyControlTakesTheSize_data();
    void everyControlTakesTheSize();
    void openListFollowsAChoice();
    void mainWindowMakesRoomForAList();

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
    qint32 m_item = 0;
    qint32 m_company = 0;
};

void TestFormFontWindows::init()
{
    // Each test gets a fresh database with one company, one location and one item with a movement
    // into that store. The form font is reset to its defaults and then set to DejaVu Sans at the
    // large size.
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_company = AddCompany(QStringLiteral("Acme Tools Ltd"));
    const qint32 store = AddLocation(QStringLiteral("Main store"));
    m_item = AddItem(QStringLiteral("Cordless drill"), 12.5, 19.9);
    AddMovement(m_item, 0, 4, 0, store);
    FormFont::current() = FormFont();
    FormFont::current().name = QStringLiteral("DejaVu Sans");
    FormFont::current().size = float(kLargeSize);
}

void TestFormFontWindows::cleanup()
{
    // The form font is global, so it is reset here so that the next test starts from the defaults.
    FormFont::current() = FormFont();
    m_prompts.reset();
}

void TestFormFontWindows::everyControlTakesTheSize_data()
{
    QTest::addColumn<WindowMaker>("make");

    // Adds three rows, "list Material", "list Company" and "list Person", each making a
    // PersonListF in that mode at 900x600. AddEveryDialog then adds a row for each dialog.
    for (const char *kind : {"Material", "Company", "Person"})
        QTest::newRow(qPrintable(QStringLiteral("list ") + kind)) << WindowMaker([kind] {
            return Make<PersonListF>([kind](PersonListF &list) {
                list.pbRegim = QString::fromLatin1(kind);
                list.resize(900, 600);
            });
        });
    AddEveryDialog(m_item, m_company);
}

void TestFormFontWindows::everyControlTakesTheSize()
{
    QFETCH(WindowMaker, make);
    // The unique_ptr owns the window, which is destroyed when the test ends.
    std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    CheckWindow(*window, kLargeSize);
    window->close();
}

void TestFormFontWindows::openListFollowsAChoice()
{
    // The list opens at 8 pt, and its column 1 width and row 0 height are recorded at that size.
    FormFont::current().size = 8;
    PersonListF list;
    list.pbRegim = QStringLiteral("Material");
    list.resize(900, 600);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    ListGrid *grid = Control<ListGrid>(list, QStringLiteral("DataGrid1"));
    QVERIFY(grid->model()->columnCount() > 2);
    const int nameWidth = grid->columnWidth(1);
    const int rowHeight = grid->rowHeight(0);

    // The queued font is the answer ChooseFormFont receives, so switching to the large size needs
    // no user. The list is already open when the choice is made.
    m_prompts->queueFont(QFont(QStringLiteral("DejaVu Sans"), int(kLargeSize)));
    QVERIFY(ChooseFormFont(nullptr));
    CheckWindow(list, kLargeSize);
    // The name column must grow by more than half, e.g. from 100 pixels to more than 150, and the
    // first row must get taller.
    QVERIFY(grid->columnWidth(1) > nameWidth * 1.5);
    QVERIFY(grid->rowHeight(0) > rowHeight);
}

void TestFormFontWindows::mainWindowMakesRoomForAList()
{
    PersonListF::setEndProgramFunction(nullptr);
    MainFormServices services;
    // Login always succeeds. Each list window the main form asks for is a PersonListF in the
    // requested mode.
    services.requireLogin = [] { return true; };
    services.createListWindow = [](const QString &kind) -> QWidget * {
        auto *list = new PersonListF;
        list->pbRegim = kind;
        return list;
    };
    MainForm1 mainForm(services);
    // The main window starts at 500x300, and the final check expects it to have grown wider once
    // the list is open.
    mainForm.resize(500, 300);
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));
    mainForm.openListWindow(QStringLiteral("Material"));
    QMdiSubWindow *frame = mainForm.mdiArea()->activeSubWindow();
    QVERIFY(frame);
    QApplication::processEvents();

    // The list fits the workspace, or the main window fills the screen.
    const QSize needed = frame->minimumSizeHint();
    // The room is the MDI viewport. Either the list fits in it, or the main window already spans
    // the available screen in that direction.
    const QSize room = mainForm.mdiArea()->viewport()->size();
    const QSize screen = mainForm.screen()->availableGeometry().size();
    QVERIFY2(room.width() >= needed.width() || mainForm.frameGeometry().width() >= screen.width(),
             qPrintable(QStringLiteral("%1 of %2").arg(room.width()).arg(needed.width())));
    QVERIFY2(room.height() >= needed.height() || mainForm.frameGeometry().height() >= screen.height(),
             qPrintable(QStringLiteral("%1 of %2").arg(room.height()).arg(needed.height())));
    QVERIFY(mainForm.width() > 500);
    frame->close();
}

QTEST_MAIN(TestFormFontWindows)
#include "tst_formfontwindows.moc"

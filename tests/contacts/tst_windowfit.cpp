// Windows on small and high-resolution screens, and on a dark desktop: each
// window opens within the available screen with its buttons in view and every
// field within reach, the main window takes most of the screen on a first
// start, and every text on a background the program fixes stays readable.
// Run once per screen: "-screen 1024x768", "-screen 1440x900", "-screen 1440x900@2".
// To look at the windows: run it on a display with a window manager and
// STOCKLANE_SHOTS set to a folder (a picture of the screen per window), and
// STOCKLANE_SHOTS_SCHEME=Dark for the dark palette.

#include "EveryDialog.h"
#include "InventoryFixture.h"
#include "ScriptedPrompts.h"
#include "TestWidgets.h"
#include "inventory/MaterialEdit.h"
#include "inventory/MaterialEditors.h"
#include "inventory/frmMatAction.h"
#include "lists/PersonListF.h"
#include "reports/ReportPreview.h"
#include "reports/RptList.h"
#include "shell/ColourScheme.h"
#include "shell/FormFont.h"
#include "shell/MainForm1.h"
#include "shell/ScreenFit.h"
#include "shell/TextContrast.h"
#include "shell/WindowFit.h"
#include "stocktake/windows/DatabaseStocktakeBook.h"
#include "stocktake/windows/frmCountSheet.h"
#include "stocktake/windows/frmStocktake.h"
#include "stocktake/windows/frmStocktakeReview.h"
#include "stocktake/windows/frmStocktakeStart.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace InventoryFixture;

namespace {

// Formats "x,y WxH", e.g. "0,30 1024x738", for failure messages.
QString Describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The window's frame; while a window manager's frame is being made, the
// reported one can be smaller than the window itself: the window and an
// allowance for a frame then.
QRect FrameOf(const QWidget &window)
{
    // The reported frame is used only if it encloses the client geometry; otherwise the client
    // geometry is widened by FrameAllowance.
    const QRect frame = window.frameGeometry();
    return frame.contains(window.geometry()) ? frame : window.geometry().marginsAdded(FrameAllowance(window));
}

// The widget's own area in screen coordinates. For a top-level window this is its client area
// without the frame.
QRect GlobalRect(const QWidget &widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Buttons count as fields here, so check boxes and buttons inside a scroller must be reachable as
// well.
bool IsField(const QWidget &control)
{
    return qobject_cast<const QLineEdit *>(&control) || qobject_cast<const QComboBox *>(&control) ||
           qobject_cast<const QAbstractSpinBox *>(&control) ||
           qobject_cast<const QPlainTextEdit *>(&control) || qobject_cast<const QAbstractButton *>(&control);
}

// Walks up the parent chain to the nearest FieldScroller, or returns nullptr if there is none.
// CheckButtons relies on this to require dialog buttons outside any scroller.
FieldScroller *ScrollerOf(QWidget *control)
{
    for (QWidget *each = control->parentWidget(); each; each = each->parentWidget()) {
        if (auto *scroller = qobject_cast<FieldScroller *>(each))
            return scroller;
    }
    return nullptr;
}

// Every shown field can be brought into view inside the window and on the
// screen; the buttons below the fields are in view as they are.
void CheckReach(QWidget &window, const QRect &screen)
{
    QApplication::processEvents();
    const QRect inside = GlobalRect(window);
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (control->window() != &window || !control->isVisibleTo(&window) || !IsField(*control))
            continue;
        // The visible region starts as the window's client area. For a field in a scroller it
        // narrows to the scroller's viewport after scrolling to the field.
        QRect seen = inside;
        if (FieldScroller *scroller = ScrollerOf(control)) {
            // The whole field, not only its text cursor as a tab shows it.
            const QRect field(control->mapTo(scroller->widget(), QPoint(0, 0)), control->size());
            // ensureVisible takes a point and x and y margins. Half the size plus one around the
            // centre asks for the whole field: a 200x20 field gets margins of 101 and 11.
            scroller->ensureVisible(field.center().x(), field.center().y(), field.width() / 2 + 1,
                                    field.height() / 2 + 1);
            QApplication::processEvents();
            seen = seen.intersected(GlobalRect(*scroller->viewport()));
        }
        const QRect shown = GlobalRect(*control);
        // A field taller or wider than its view needs only its start in view.
        const QRect needed(shown.topLeft(), shown.size().boundedTo(seen.size()));
        // The field's needed part must lie inside both the visible region and the screen, or the
        // given screen-like rectangle.
        QVERIFY2(seen.contains(needed) && screen.contains(needed),
                 qPrintable(QStringLiteral("%1 at %2 out of %3 (screen %4)")
                                .arg(control->objectName(), Describe(shown), Describe(seen), Describe(screen))));
    }
}

// Scroll bars only where the screen has no more room for the window.
void CheckScrollsOnlyWhenNeeded(QWidget &window, const QRect &screen)
{
    for (FieldScroller *scroller : window.findChildren<FieldScroller *>()) {
        if (!scroller->isVisibleTo(&window))
            continue;
        const QRect frame = FrameOf(window);
        // A vertical scroll bar with a maximum above 0 means the fields overflow. That is allowed
        // only if the frame already takes nine tenths of the screen height, e.g. at least 664 of
        // 738 pixels.
        if (scroller->verticalScrollBar()->maximum() > 0)
            QVERIFY2(frame.height() >= screen.height() * 9 / 10,
                     qPrintable(QStringLiteral("fields of %1 scroll in a frame of %2")
                                    .arg(window.objectName(), Describe(frame))));
        // The same rule applies sideways, against nine tenths of the screen width.
        if (scroller->horizontalScrollBar()->maximum() > 0)
            QVERIFY2(frame.width() >= screen.width() * 9 / 10,
                     qPrintable(QStringLiteral("fields of %1 scroll sideways in a frame of %2")
                                    .arg(window.objectName(), Describe(frame))));
    }
}

// Checks the standard dialog buttons, looked up by object name, and skips those that are absent or
// hidden. Each must lie within the client area and the screen, and must not sit inside a scroller,
// so it is in view without scrolling.
void CheckButtons(QWidget &window, const QRect &screen)
{
    const QRect inside = GlobalRect(window);
    for (const char *name : {"cmdOK", "cmdCancel", "cmdHelp", "cmdClose"}) {
        auto *button = window.findChild<QAbstractButton *>(QString::fromLatin1(name));
        if (!button || !button->isVisibleTo(&window))
            continue;
        const QRect shown = GlobalRect(*button);
        QVERIFY2(inside.contains(shown) && screen.contains(shown),
                 qPrintable(QStringLiteral("%1 at %2 out of %3").arg(QString::fromLatin1(name), Describe(shown),
                                                                     Describe(inside))));
        // The button's name is the failure message.
        QVERIFY2(!ScrollerOf(button), name);
    }
}

// A picture of the whole screen, window manager frames included, when asked.
void Snap(const QString &name)
{
    // Does nothing unless STOCKLANE_SHOTS names a folder.
    const QString folder = qEnvironmentVariable("STOCKLANE_SHOTS");
    if (folder.isEmpty())
        return;
    // The wait gives a window manager time to frame and paint the window. grabWindow(0) captures
    // the whole screen, and the file is named after the given name.
    QTest::qWait(400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + ".png");
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fittingRules_data();
    void fittingRules();
    void windowsFitTheScreen_data();
    void windowsFitTheScreen();
    void mainWindowFirstStart();
    void editorFitsTheWorkspace();

    void fixedBackgroundsKeepTextReadable_data();
    void fixedBackgroundsKeepTextReadable();
    void darkDesktopWindows_data();
    void darkDesktopWindows();

private:
    // The primary screen's available geometry, which excludes panels.
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void addWindows();

    std::unique_ptr<ScriptedPrompts> m_prompts;
    qint32 m_item = 0;
    qint32 m_company = 0;
};

void TestWindowFit::initTestCase()
{
    // The scheme named by STOCKLANE_SHOTS_SCHEME applies for the whole run. The available screen
    // and scale factor are logged so a failure shows which screen run it came from; the factor is
    // printed as 1 when QT_SCALE_FACTOR is unset.
    KeepDialogsOnScreen();
    ApplyColourScheme(qEnvironmentVariable("STOCKLANE_SHOTS_SCHEME"));
    qInfo("screen %s, scale %s", qPrintable(Describe(available())),
          qgetenv("QT_SCALE_FACTOR").isEmpty() ? "1" : qgetenv("QT_SCALE_FACTOR").constData());
}

void TestWindowFit::init()
{
    OpenFreshDatabase();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_company = AddCompany(QStringLiteral("Acme Tools Ltd"));
    const qint32 store = AddLocation(QStringLiteral("Main store"));
    m_item = AddItem(QStringLiteral("Cordless drill"), 12.5, 19.9);
    AddMovement(m_item, 0, 4, 0, store);
    // Windows are measured at the default form font, not at a size left over from elsewhere.
    FormFont::current() = FormFont();
}

void TestWindowFit::cleanup()
{
    m_prompts.reset();
}

void TestWindowFit::fittingRules_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");

    // A 1024x768 screen with a 30-pixel panel above it. A 400x300 frame at 900,700 moves to
    // 1024-400=624 and 30+738-300=468. A 1200-tall frame is cut to 738 and placed at y 30 so its
    // title bar shows. A 2000-wide frame is cut to 1024 at x 0.
    const QRect screen(0, 30, 1024, 738); // a panel above
    QTest::newRow("fits where it is") << QRect(100, 100, 400, 300) << screen << QPoint(100, 100)
                                      << QSize(400, 300);
    QTest::newRow("past the right and bottom edges")
        << QRect(900, 700, 400, 300) << screen << QPoint(624, 468) << QSize(400, 300);
    QTest::newRow("above and left of the screen")
        << QRect(-50, 0, 400, 300) << screen << QPoint(0, 30) << QSize(400, 300);
    QTest::newRow("taller than the screen keeps its title bar")
        << QRect(100, 200, 400, 1200) << screen << QPoint(100, 30) << QSize(400, 738);
    QTest::newRow("wider than the screen keeps its left edge")
        << QRect(300, 100, 2000, 300) << screen << QPoint(0, 100) << QSize(1024, 300);
}

void TestWindowFit::fittingRules()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    // Position is judged from the whole frame and the available rectangle; size from the two sizes
    // alone.
    QCOMPARE(PositionWithin(frame, available), position);
    QCOMPARE(SizeWithin(frame.size(), available.size()), size);
}

void TestWindowFit::windowsFitTheScreen_data()
{
    QTest::addColumn<WindowMaker>("make");
    addWindows();
}

void TestWindowFit::addWindows()
{
    AddEveryDialog(m_item, m_company);
    // A preview of an empty RptList.
    QTest::newRow("report preview") << WindowMaker([] {
        return std::unique_ptr<QWidget>(new ReportPreview(std::make_shared<const RptList>()));
    });
    // The stocktake windows, over a stocktake of the store started for each.
    const auto startStocktake = [] {
        StocktakeBook::install(std::make_unique<DatabaseStocktakeBook>());
        return Stocktakes::Start(StocktakeScope{Stocktakes::LocationOfPath(QStringLiteral("Main store")), true, 0});
    };
    QTest::newRow("stocktake start") << WindowMaker([startStocktake] {
        startStocktake();
        return Make<frmStocktakeStart>();
    });
    QTest::newRow("stocktake counting") << WindowMaker([startStocktake] {
        const StocktakeNumber number = startStocktake();
        return Make<frmStocktake>([number](frmStocktake &window) {
            // With delete-on-close off, close() does not schedule deletion of a window that the
            // unique_ptr owns.
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.pbNumber = number;
            window.load();
        });
    });
    QTest::newRow("count sheet") << WindowMaker([startStocktake] {
        const StocktakeNumber number = startStocktake();
        return Make<frmCountSheet>([number](frmCountSheet &dialog) {
            dialog.pbStocktake = Stocktakes::Read(number);
            dialog.pbLines = Stocktakes::Lines(number);
        });
    });
    QTest::newRow("stocktake review") << WindowMaker([startStocktake] {
        const StocktakeNumber number = startStocktake();
        return Make<frmStocktakeReview>([number](frmStocktakeReview &dialog) {
            dialog.pbNumber = number;
            dialog.load();
        });
    });
}

void TestWindowFit::windowsFitTheScreen()
{
    QFETCH(WindowMaker, make);
    std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    // At a scale of 2, a frame line of one device pixel is reported as a
    // whole logical one.
    const int rounding = window->devicePixelRatio() > 1 ? 1 : 0;
    const QRect screen = available().adjusted(-rounding, -rounding, rounding, rounding);
    Snap(QString::fromLatin1(QTest::currentDataTag()));
    // Under a window manager, once it has framed the window.
    QTRY_VERIFY2(screen.contains(FrameOf(*window)),
                 qPrintable(Describe(FrameOf(*window)) + " on " + Describe(screen)));
    CheckButtons(*window, screen);
    CheckScrollsOnlyWhenNeeded(*window, screen);
    CheckReach(*window, screen);
    // The checks above cover the page shown on opening. The loop then shows pages from index 1 on
    // and repeats the button and reach checks, but not the scroll check.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int page = 1; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            CheckButtons(*window, screen);
            CheckReach(*window, screen);
        }
    }
    window->close();
}

void TestWindowFit::mainWindowFirstStart()
{
    MainForm1 main{MainFormServices()};
    // restorePlacement runs before show so that the first-start placement is what gets shown.
    main.restorePlacement();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect screen = available();
    const QRect frame = FrameOf(main);
    Snap(QStringLiteral("main window"));
    QVERIFY2(screen.contains(frame), qPrintable(Describe(frame)));
    // About four fifths of the screen each way, centred.
    const int slack = main.fontMetrics().height() * 2;
    QVERIFY2(std::abs(frame.width() - screen.width() * 4 / 5) <= slack, qPrintable(Describe(frame)));
    QVERIFY2(std::abs(frame.height() - screen.height() * 4 / 5) <= slack, qPrintable(Describe(frame)));
    QVERIFY2(std::abs(frame.center().x() - screen.center().x()) <= slack, qPrintable(Describe(frame)));
    QVERIFY2(std::abs(frame.center().y() - screen.center().y()) <= slack, qPrintable(Describe(frame)));
}

void TestWindowFit::editorFitsTheWorkspace()
{
    // A main window left small by its stored placement.
    MainForm1 main{MainFormServices()};
    // 400x300 is too small for the item editor, and the test checks below that the main window
    // grows.
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    EditorRequest request;
    request.pbTekKey = m_item;
    MaterialEdit *editor = OpenMaterialEdit(main.mdiArea(), request);
    QVERIFY(editor);
    auto *frame = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(frame);
    // Waits until the sub-window's placedInWorkspace property is set, so the frame is measured
    // only after it has been placed.
    QTRY_VERIFY(frame->property("placedInWorkspace").toBool());
    QApplication::processEvents();
    Snap(QStringLiteral("item editor in the main window"));
    const QRect screen = available();
    QTRY_VERIFY2(screen.contains(FrameOf(main)), qPrintable(Describe(FrameOf(main))));
    const QRect workspace = GlobalRect(*main.mdiArea()->viewport());
    // The editor's frame must lie wholly inside the workspace viewport.
    QVERIFY2(workspace.contains(GlobalRect(*frame)),
             qPrintable(Describe(GlobalRect(*frame)) + " in " + Describe(workspace)));
    // The main window grew for the editor, as far as the screen allows.
    QVERIFY(main.width() > 400);
    CheckButtons(*editor, screen);
    const QRect okShown = GlobalRect(*Control<QAbstractButton>(*editor, QStringLiteral("cmdOK")));
    QVERIFY2(workspace.contains(okShown), qPrintable(Describe(okShown)));
    // The workspace takes the place of the screen, so every field must be reachable within the
    // workspace.
    CheckReach(*editor, workspace);
    frame->close();
}

void TestWindowFit::fixedBackgroundsKeepTextReadable_data()
{
    // Each row is a background the program fixes and the text colour it asks for on it. The
    // dark-base rows ask for black and red on a near-black background.
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("wanted");

    // The backgrounds the program fixes, with the text colour it asks for.
    const QColor black(Qt::black);
    const QColor red(255, 0, 0);
    QTest::newRow("item list") << QColor(254, 244, 209) << black;
    QTest::newRow("company list and editor") << QColor(0xE7, 0xE7, 0xC5) << black;
    QTest::newRow("receiving") << QColor(QStringLiteral("#F3FAAB")) << black;
    QTest::newRow("on hand box") << QColor(0xFF, 0xFF, 0xE1) << black;
    QTest::newRow("rent row") << QColor(0xFF, 0xFF, 0xC0) << red;
    QTest::newRow("loan row") << QColor(0xFF, 0xE0, 0xC0) << red;
    QTest::newRow("history cell") << QColor(Qt::white) << red;
    QTest::newRow("filter in force") << QColor(0, 255, 0) << black;
    QTest::newRow("filter field") << QColor(192, 192, 255) << black;
    QTest::newRow("unfocused selection") << QColor(192, 192, 192) << black;
    QTest::newRow("dark base, black text") << QColor(0x1E, 0x1E, 0x1E) << black;
    QTest::newRow("dark base, red figure") << QColor(0x1E, 0x1E, 0x1E) << red;
}

void TestWindowFit::fixedBackgroundsKeepTextReadable()
{
    QFETCH(QColor, background);
    QFETCH(QColor, wanted);
    // The text colour chosen for a background must itself reach the readable contrast.
    QVERIFY(ContrastRatio(TextColourOn(background), background) >= kReadableContrast);
    // ReadableOn may change the wanted colour, and whatever it returns must reach the readable
    // contrast.
    const QColor shown = ReadableOn(wanted, background);
    QVERIFY2(ContrastRatio(shown, background) >= kReadableContrast, qPrintable(shown.name()));
    // A colour that is readable already is kept.
    if (ContrastRatio(wanted, background) >= kReadableContrast)
        QCOMPARE(shown, wanted);
}

void TestWindowFit::darkDesktopWindows_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("backgroundRole");
    QTest::addColumn<int>("textRole");

    // The makers capture this and read m_company and m_item only when called, in the test function
    // after init has filled them.
    const WindowMaker company = [this] {
        return Make<CompanyEdit>([this](CompanyEdit &editor) { editor.pbTekKey = m_company; });
    };
    const WindowMaker item = [this] {
        return Make<MaterialEdit>([this](MaterialEdit &editor) { editor.pbTekKey = m_item; });
    };
    const WindowMaker receiving = [this] {
        return Make<frmMatAction>([this](frmMatAction &dialog) {
            dialog.pbRegim = QStringLiteral("Receiving");
            dialog.pbMatKey = m_item;
        });
    };
    const WindowMaker itemList = [] {
        return Make<PersonListF>([](PersonListF &list) {
            list.pbRegim = QStringLiteral("Material");
            list.resize(900, 600);
        });
    };
    // Each row names a control and the palette roles whose colours are compared, e.g. Base and
    // Text for an input field.
    QTest::newRow("item list view box") << itemList << "cmbGroup" << int(QPalette::Button)
                                        << int(QPalette::ButtonText);
    QTest::newRow("item list side panel") << itemList << "picGroup" << int(QPalette::Window)
                                          << int(QPalette::WindowText);
    QTest::newRow("company editor caption") << company << "lblCompanyName" << int(QPalette::Window)
                                            << int(QPalette::WindowText);
    QTest::newRow("item editor on hand") << item << "txtOnHand" << int(QPalette::Base) << int(QPalette::Text);
    QTest::newRow("item editor name") << item << "txtMaterialName" << int(QPalette::Base)
                                      << int(QPalette::Text);
    QTest::newRow("movement caption") << receiving << "lblDate" << int(QPalette::Window)
                                      << int(QPalette::WindowText);
    QTest::newRow("movement quantity") << receiving << "txtQty" << int(QPalette::Base) << int(QPalette::Text);
}

void TestWindowFit::darkDesktopWindows()
{
    QFETCH(WindowMaker, make);
    QFETCH(QString, control);
    QFETCH(int, backgroundRole);
    QFETCH(int, textRole);

    // The light palette is kept so it can be restored, and the dark scheme does not carry over
    // into later rows.
    const QPalette light = QApplication::palette();
    ApplyColourScheme(QStringLiteral("Dark"));
    std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    QWidget *shown = Control<QWidget>(*window, control);
    const QPalette colours = shown->palette();
    const QColor background = colours.color(QPalette::Active, QPalette::ColorRole(backgroundRole));
    const QColor text = colours.color(QPalette::Active, QPalette::ColorRole(textRole));
    // The window is closed and destroyed, and the palette restored, before the contrast check. A
    // failing QVERIFY returns at once, so this order still restores the palette.
    window->close();
    window.reset();
    QApplication::setPalette(light);
    QVERIFY2(ContrastRatio(text, background) >= kReadableContrast,
             qPrintable(text.name() + " on " + background.name()));
}

// A custom main so the screen can be set before QApplication exists.
int main(int argc, char *argv[])
{
    // "-screen WxH[@scale]": the offscreen platform's screen for this run.
    QString screen = QStringLiteral("1024x768");
    std::vector<char *> arguments;
    // The "-screen" option and its value are removed from the arguments passed to QApplication and
    // to the test runner. "1440x900@2" gives width 1440, height 900 and scale "2".
    for (int index = 0; index < argc; ++index) {
        if (qstrcmp(argv[index], "-screen") == 0 && index + 1 < argc)
            screen = QString::fromLatin1(argv[++index]);
        else
            arguments.push_back(argv[index]);
    }
    const QStringList sizeAndScale = screen.split(QLatin1Char('@'));
    const QStringList size = sizeAndScale.first().split(QLatin1Char('x'));
    // The temporary folder lives until main returns, so the config file exists while the
    // application runs.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    // The run stops with code 2 if the size does not have exactly two parts or the file cannot be
    // written.
    if (size.size() != 2 || !file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral(R"({"screens":[{"name":"test","x":0,"y":0,"width":%1,"height":%2,)"
                              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                   .arg(size.at(0), size.at(1))
                   .toUtf8());
    file.close();
    // The config is used only when the platform is already offscreen, so on a real display the
    // real screen is measured.
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    // QT_SCALE_FACTOR is set before QApplication is built, which is when Qt reads it.
    if (sizeAndScale.size() > 1)
        qputenv("QT_SCALE_FACTOR", sizeAndScale.at(1).toLatin1());
    // QApplication keeps a reference to count, which lives until main returns.
    int count = int(arguments.size());
    QApplication app(count, arguments.data());
    TestWindowFit test;
    return QTest::qExec(&test, count, arguments.data());
}

#include "tst_windowfit.moc"

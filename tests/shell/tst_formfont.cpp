/*
 * Tests the form-font layer: reading the stored font record from the settings file, choosing a
 * character set from a locale, and applying a record to the controls of an open window. Before
 * every test, init resets the shared FormFont::current() record and deletes the settings file, so
 * no test sees another's state. A hand-built Form gives one control of each kind in the designed
 * font. The tests call ApplyFormFont on it and then compare each control's font, palette colours
 * and geometry. ChooseFormFont tests answer the font dialog through ScriptedPrompts and read back
 * what was written to the settings file.
 */
#include "shell/FormFont.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include "ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Every Form control starts in this family and size. Tests that expect a control to be left alone
// compare against these two values.
const QString DesignedFamily = QStringLiteral("DejaVu Serif");
const qreal DesignedSize = 10;

// A label that fits its width to its text whenever its font changes, as
// auto-sized labels do.
class AutoSizeLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // The base class handles the event first. On a font change, adjustSize then resizes the label
    // to its size hint without moving its top-left corner, which
    // controlsKeepTheirLeftEdgeAndGrowWithTheirText relies on.
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            adjustSize();
    }
};

// A small window with one control of each kind, placed by hand and all in
// the designed font.
class Form
{
public:
    // All controls except the dialog's line edit are children of window. txtCity sits inside the
    // group box, so it is reached only through nesting. The designed font is set after the
    // controls exist. The dialog gets the font by its own setFont call, and tests expect
    // ApplyFormFont on window to leave that dialog untouched.
    Form()
    {
        txt = add(new QLineEdit(&window), "txtName", 10);
        cmb = add(new QComboBox(&window), "cmbCategory", 40);
        lst = add(new QListWidget(&window), "lstCity", 70);
        lbl = add(new QLabel(QStringLiteral("Name"), &window), "lblName", 160);
        cmd = add(new QPushButton(QStringLiteral("OK"), &window), "cmdOK", 190);
        grid = add(new QTableWidget(3, 2, &window), "DataGrid1", 220);
        grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Qty")});
        tree = add(new QTreeWidget(&window), "TreeView1", 320);
        autoLabel = add(new AutoSizeLabel(QStringLiteral("Location of the item"), &window), "lblAuto", 420);
        frame = add(new QGroupBox(QStringLiteral("Address"), &window), "fraAddress", 450);
        txtCity = add(new QLineEdit(frame), "txtCity", 20);
        child = new QDialog(&window);
        child->setObjectName(QStringLiteral("frmChild"));
        childText = new QLineEdit(child);

        QFont designed(DesignedFamily);
        designed.setPointSizeF(DesignedSize);
        window.setFont(designed);
        child->setFont(designed);
        window.resize(400, 560);
    }

    QWidget window;
    QLineEdit *txt;
    QComboBox *cmb;
    QListWidget *lst;
    QLabel *lbl;
    QPushButton *cmd;
    QTableWidget *grid;
    QTreeWidget *tree;
    AutoSizeLabel *autoLabel;
    QGroupBox *frame;
    QLineEdit *txtCity;
    QDialog *child;
    QLineEdit *childText;

private:
    // Each control is named, so QVERIFY2 messages can say which one failed. Each is placed at x 30
    // in a fixed 200 by 25 box, and top sets the vertical position, for example 70 for the list.
    // Returning the same typed pointer lets the constructor store it in a field.
    template <class Control> Control *add(Control *control, const char *name, int top)
    {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(30, top, 200, 25);
        return control;
    }
};

// Only the name and size are set. Every other field keeps whatever a default-constructed FormFont
// holds.
FormFont recordWithName(const QString &name, float size)
{
    FormFont font;
    font.name = name;
    font.size = size;
    return font;
}

// Reads the Active colour group. Text is the default role; callers ask for WindowText on labels
// and ButtonText on the combo box.
QColor textColour(const QWidget &control, QPalette::ColorRole role = QPalette::Text)
{
    return control.palette().color(QPalette::Active, role);
}

// Truncating leaves exactly the given content in the file. If the open fails, QVERIFY returns from
// this helper and the calling test is marked failed.
void writeSettings(const QByteArray &content)
{
    QFile file(SettingsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestFormFont : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and before each data row. It clears the shared record so
    // results don't depend on test order. It removes the settings file so the "no file" row and
    // the cancel test start without one.
    void init()
    {
        FormFont::current() = FormFont();
        QFile::remove(SettingsFilePath());
    }

    // Each row gives a locale, the value CharsetFromLocale should return, and the name and size
    // the record should hold afterwards. Every row starts from the stored name, size 8 and charset
    // 1. Listed English locales and C keep the name. Other western locales return 0 and clear the
    // name. The four East Asian groups return their own value, set a family and raise the size to
    // 9.
    void charsetFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("size");

        const QString stored = QStringLiteral("Arial");
        // The English locales keep the stored name.
        QTest::newRow("en-US") << "en_US" << 0 << stored << 8.0f;
        QTest::newRow("en-GB") << "en_GB" << 0 << stored << 8.0f;
        QTest::newRow("en-PH") << "en_PH" << 0 << stored << 8.0f;
        QTest::newRow("en-ZW") << "en_ZW" << 0 << stored << 8.0f;
        QTest::newRow("POSIX C") << "C" << 0 << stored << 8.0f;
        // An English locale outside the list goes by its western code page.
        QTest::newRow("en-IN") << "en_IN" << 0 << QString() << 8.0f;
        QTest::newRow("de-DE") << "de_DE" << 0 << QString() << 8.0f;
        QTest::newRow("fr-CA") << "fr_CA" << 0 << QString() << 8.0f;
        QTest::newRow("ja-JP") << "ja_JP" << 128 << "Noto Sans CJK JP" << 9.0f;
        QTest::newRow("zh-CN") << "zh_CN" << 134 << "Noto Sans CJK SC" << 9.0f;
        QTest::newRow("zh-SG") << "zh_SG" << 134 << "Noto Sans CJK SC" << 9.0f;
        QTest::newRow("ko-KR") << "ko_KR" << 129 << "Noto Sans CJK KR" << 9.0f;
        QTest::newRow("zh-TW") << "zh_TW" << 136 << "Noto Sans CJK TC" << 9.0f;
        QTest::newRow("zh-HK") << "zh_HK" << 136 << "Noto Sans CJK TC" << 9.0f;
        QTest::newRow("cs-CZ") << "cs_CZ" << 238 << QString() << 8.0f;
        QTest::newRow("pl-PL") << "pl_PL" << 238 << QString() << 8.0f;
        QTest::newRow("hu-HU") << "hu_HU" << 238 << QString() << 8.0f;
        QTest::newRow("sr-Latn") << "sr_Latn_RS" << 238 << QString() << 8.0f;
        QTest::newRow("sr-Cyrl") << "sr_Cyrl_RS" << 204 << QString() << 8.0f;
        QTest::newRow("ru-RU") << "ru_RU" << 204 << QString() << 8.0f;
        QTest::newRow("uk-UA") << "uk_UA" << 204 << QString() << 8.0f;
        QTest::newRow("bg-BG") << "bg_BG" << 204 << QString() << 8.0f;
        QTest::newRow("el-GR") << "el_GR" << 161 << QString() << 8.0f;
        QTest::newRow("tr-TR") << "tr_TR" << 162 << QString() << 8.0f;
        QTest::newRow("az-Latn") << "az_Latn_AZ" << 162 << QString() << 8.0f;
        QTest::newRow("he-IL") << "he_IL" << 177 << QString() << 8.0f;
        QTest::newRow("ar-EG") << "ar_EG" << 178 << QString() << 8.0f;
        QTest::newRow("fa-IR") << "fa_IR" << 178 << QString() << 8.0f;
        QTest::newRow("lt-LT") << "lt_LT" << 186 << QString() << 8.0f;
        QTest::newRow("lv-LV") << "lv_LV" << 186 << QString() << 8.0f;
        QTest::newRow("et-EE") << "et_EE" << 186 << QString() << 8.0f;
        // Code pages without a character set of their own, and locales without one.
        QTest::newRow("vi-VN (1258)") << "vi_VN" << 1 << QString() << 8.0f;
        QTest::newRow("th-TH (874)") << "th_TH" << 1 << QString() << 8.0f;
        QTest::newRow("hi-IN (none)") << "hi_IN" << 1 << QString() << 8.0f;
    }

    // CharsetFromLocale returns the character set but leaves font.charset alone, while it may
    // rewrite the name and size. The last check proves the record still holds the 1 set here.
    void charsetFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, charset);
        QFETCH(QString, name);
        QFETCH(float, size);

        FormFont font = recordWithName(QStringLiteral("Arial"), 8);
        font.charset = 1;
        QCOMPARE(CharsetFromLocale(font, QLocale(locale)), charset);
        QCOMPARE(font.name, name);
        QCOMPARE(font.size, size);
        QCOMPARE(font.charset, 1); // the caller stores the result
    }

    // The "no file" row fixes the defaults: empty name, size 8, charset 1, colour 0, neither bold
    // nor italic. In the "stored" row the quotes around the name are dropped, and both True and
    // true read as set. Unreadable values each fall back to their default, yet FontItalic=1 reads
    // as set while FontBold=maybe does not. Sizes 0 and 500 are kept as read. Infinite or NaN
    // values, and a colour one past 32 bits, take the defaults. A negative system colour is kept.
    void readSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("size");
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");

        QTest::newRow("no file") << QByteArray() << QString() << 8.0f << 1 << 0 << false << false;
        QTest::newRow("stored") << QByteArray(
                                       "[Main_Font]\nFontName='Arial Narrow'\nFontSize=10.5\n"
                                       "FontCharset=204\nForeColor=255\nFontBold=True\nFontItalic=true\n")
                                << "Arial Narrow" << 10.5f << 204 << 255 << true << true;
        QTest::newRow("garbage takes the defaults")
            << QByteArray(
                   "[Main_Font]\nFontSize=big\nFontCharset=x\nForeColor=\nFontBold=maybe\nFontItalic=1\n")
            << QString() << 8.0f << 1 << 0 << false << true;
        QTest::newRow("size 0 is kept")
            << QByteArray("[Main_Font]\nFontSize=0\n") << QString() << 0.0f << 1 << 0 << false << false;
        QTest::newRow("size 500 is kept")
            << QByteArray("[Main_Font]\nFontSize=500\n") << QString() << 500.0f << 1 << 0 << false << false;
        QTest::newRow("not finite") << QByteArray("[Main_Font]\nFontSize=inf\nFontCharset=nan\n") << QString()
                                    << 8.0f << 1 << 0 << false << false;
        QTest::newRow("system colour") << QByteArray("[Main_Font]\nForeColor=-2147483640\n") << QString()
                                       << 8.0f << 1 << -2147483640 << false << false;
        QTest::newRow("colour beyond 32 bits") << QByteArray("[Main_Font]\nForeColor=4294967296\n")
                                               << QString() << 8.0f << 1 << 0 << false << false;
    }

    void readSettings()
    {
        QFETCH(QByteArray, content);
        // An empty content leaves no settings file, since init removed it, so read sees a missing
        // file.
        if (!content.isEmpty())
            writeSettings(content);

        const FormFont font = FormFont::read(SettingsFilePath());
        QTEST(font.name, "name");
        QTEST(font.size, "size");
        QTEST(font.charset, "charset");
        // The colour is compared as an int so the negative system-colour row matches the int
        // column.
        QTEST(int(font.colour), "colour");
        QTEST(font.bold, "bold");
        QTEST(font.italic, "italic");
    }

    // With the locale fixed to ja_JP, a stored charset of 1 makes LoadFormFont replace the
    // charset, name and size from the locale. A stored charset of 0 keeps the stored name and the
    // default size 8.
    void loadTakesTheLocaleOnlyForCharsetOne_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("charset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("size");

        QTest::newRow("charset 1") << QByteArray("[Main_Font]\nFontName=Arial\nFontCharset=1\n") << 128
                                   << "Noto Sans CJK JP" << 9.0f;
        QTest::newRow("charset chosen")
            << QByteArray("[Main_Font]\nFontName=Arial\nFontCharset=0\n") << 0 << "Arial" << 8.0f;
    }

    void loadTakesTheLocaleOnlyForCharsetOne()
    {
        QFETCH(QByteArray, content);
        writeSettings(content);

        // The locale is passed in, so the result doesn't depend on the machine running the test.
        LoadFormFont(SettingsFilePath(), QLocale(QStringLiteral("ja_JP")));
        QTEST(FormFont::current().charset, "charset");
        QTEST(FormFont::current().name, "name");
        QTEST(FormFont::current().size, "size");
    }

    // 12 and 7.5 are applied as they are. 7 and 30 leave the designed 10 on the controls and keep
    // the record as it is. 36 and 500 reset the record to 8 and apply 8. 0 and negative sizes
    // leave both the controls and the record untouched.
    void applySizes_data()
    {
        QTest::addColumn<float>("size");
        QTest::addColumn<qreal>("controlSize"); // every control, grids and trees too
        QTest::addColumn<float>("sizeAfter");   // the record after applying

        const qreal d = DesignedSize;
        QTest::newRow("12") << 12.0f << 12.0 << 12.0f;
        QTest::newRow("7.5 fits") << 7.5f << 7.5 << 7.5f;
        QTest::newRow("7 is too small") << 7.0f << d << 7.0f;
        QTest::newRow("30 is too large") << 30.0f << d << 30.0f;
        QTest::newRow("36 is reset to 8") << 36.0f << 8.0 << 8.0f;
        QTest::newRow("500 is reset to 8") << 500.0f << 8.0 << 8.0f;
        QTest::newRow("0") << 0.0f << d << 0.0f;
        QTest::newRow("negative") << -12.0f << d << -12.0f;
    }

    void applySizes()
    {
        QFETCH(float, size);
        QFETCH(qreal, controlSize);

        Form form;
        // The one-argument ApplyFormFont reads the shared record set here. applyNameColourAndStyle
        // uses the overload that takes a record.
        FormFont::current() = recordWithName(QStringLiteral("DejaVu Sans"), size);
        ApplyFormFont(form.window);

        // The list includes txtCity inside the group box and the grid's horizontal header, so
        // nested controls and the header must take the size as well.
        const QList<QWidget *> controls = {form.txt,  form.txtCity, form.cmb,  form.lst,
                                           form.lbl,  form.cmd,     form.frame, form.grid,
                                           form.grid->horizontalHeader(), form.tree};
        for (QWidget *control : controls)
            QCOMPARE(control->font().pointSizeF(), controlSize);
        QTEST(FormFont::current().size, "sizeAfter");
    }

    // txt is made italic first, so applying a record whose italic is false must clear the style.
    // Line edits, the combo box and the list take the name, bold, italic and colour. Labels,
    // buttons and the frame take only the name. The grid takes the name and colour, with a bold
    // header. The tree takes the name but not the colour.
    void applyNameColourAndStyle()
    {
        Form form;
        QFont designedItalic = form.txt->font();
        designedItalic.setItalic(true);
        form.txt->setFont(designedItalic);

        FormFont record = recordWithName(QStringLiteral("DejaVu Sans"), 12);
        record.colour = 0x0000FF; // red, stored as 0x00BBGGRR
        record.bold = true;
        record.italic = false;
        ApplyFormFont(form.window, record);

        const QString name = QStringLiteral("DejaVu Sans");
        for (QWidget *control : QList<QWidget *>{form.txt, form.cmb, form.lst, form.txtCity}) {
            QCOMPARE(control->font().family(), name);
            QVERIFY2(control->font().bold(), qPrintable(control->objectName()));
            QVERIFY2(!control->font().italic(), qPrintable(control->objectName()));
            QCOMPARE(textColour(*control), QColor(Qt::red));
        }
        // The combo box must carry the colour in its ButtonText role as well as in Text.
        QCOMPARE(textColour(*form.cmb, QPalette::ButtonText), QColor(Qt::red));

        // Labels and buttons take the name only.
        for (QWidget *control : QList<QWidget *>{form.lbl, form.cmd, form.frame}) {
            QCOMPARE(control->font().family(), name);
            QVERIFY2(!control->font().bold(), qPrintable(control->objectName()));
        }
        QVERIFY(textColour(*form.lbl, QPalette::WindowText) != QColor(Qt::red));

        // Grids: coloured cells in the record's name, a bold heading; the
        // record's bold is not theirs.
        QCOMPARE(form.grid->font().family(), name);
        QVERIFY(!form.grid->font().bold());
        QCOMPARE(textColour(*form.grid), QColor(Qt::red));
        QCOMPARE(form.grid->horizontalHeader()->font().family(), name);
        QVERIFY(form.grid->horizontalHeader()->font().bold());

        QCOMPARE(form.tree->font().family(), name);
        QVERIFY(textColour(*form.tree) != QColor(Qt::red));

        // Another window applies the font itself when it loads.
        QCOMPARE(form.childText->font().family(), DesignedFamily);
    }

    // An empty name keeps the designed family on the controls and on the grid header, while the
    // size 12 is still applied. A system colour leaves the designed text colour in place.
    void emptyNameAndSystemColourKeepTheDesign()
    {
        Form form;
        const QColor designedText = textColour(*form.txt);
        FormFont record = recordWithName(QString(), 12);
        record.colour = -2147483640; // a system colour
        ApplyFormFont(form.window, record);

        QCOMPARE(form.txt->font().family(), DesignedFamily);
        QCOMPARE(form.grid->horizontalHeader()->font().family(), DesignedFamily);
        QCOMPARE(form.txt->font().pointSizeF(), 12.0);
        QCOMPARE(textColour(*form.txt), designedText);
    }

    void controlsKeepTheirLeftEdgeAndGrowWithTheirText()
    {
        // The label starts at 8 points, and its changeEvent fits it to that text. Applying 24 must
        // then widen it from the same x to at least its new size hint.
        Form form;
        form.autoLabel->setFont(QFont(DesignedFamily, 8));
        const QRect before = form.autoLabel->geometry();
        FormFont record = recordWithName(QString(), 24);
        ApplyFormFont(form.window, record);

        QCOMPARE(form.autoLabel->font().pointSizeF(), 24.0);
        QCOMPARE(form.autoLabel->x(), before.x());
        QVERIFY(form.autoLabel->width() > before.width());
        QVERIFY(form.autoLabel->width() >= form.autoLabel->sizeHint().width());
    }

    // Widths the user set keep showing what they showed when the text grows.
    void gridColumnsFollowTheTextHeight()
    {
        // The first apply at 8 sets the width scale to 1.0, and column 1 is then set to 60 at that
        // size. Applying 16 multiplies that width by the ratio of the new font height to the old.
        // For example, a ratio of 1.9 gives qRound(114.0) = 114. Applying 16 a second time must
        // not multiply again.
        Form form;
        FormFont &record = FormFont::current();
        record = recordWithName(QStringLiteral("DejaVu Sans"), 8);
        ApplyFormFont(form.window);
        form.grid->setColumnWidth(1, 60);
        const QFont small = form.grid->font();
        QCOMPARE(FormFontWidthScale(*form.grid), 1.0);

        record.size = 16;
        ApplyFormFont(form.window);
        const double grown = QFontMetricsF(form.grid->font()).height() / QFontMetricsF(small).height();
        // A ratio above 1.5 makes sure the second size really changes the column, so the width
        // check can't pass by chance.
        QVERIFY(grown > 1.5);
        QCOMPARE(form.grid->columnWidth(1), qRound(60 * grown));
        QCOMPARE(FormFontWidthScale(*form.grid), grown);
        // Applying the same font again changes nothing.
        ApplyFormFont(form.window);
        QCOMPARE(form.grid->columnWidth(1), qRound(60 * grown));
    }

    // form.window is never passed to ChooseFormFont, yet its controls must take the chosen family
    // and 14 points. The child dialog keeps its designed font.
    void openWindowsFollowAChoice()
    {
        // ScriptedPrompts answers each font dialog with the next queued font and records every
        // request.
        ScriptedPrompts prompts;
        Form form;
        FormFont::current() = recordWithName(QStringLiteral("DejaVu Sans"), 8);
        ApplyFormFont(form.window);
        // The dialog has not loaded yet: it takes the font when it does.
        prompts.queueFont(QFont(QStringLiteral("DejaVu Serif"), 14));
        QVERIFY(ChooseFormFont(nullptr));

        for (QWidget *control : QList<QWidget *>{form.txt, form.lbl, form.cmd, form.grid, form.tree}) {
            QCOMPARE(control->font().family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(control->font().pointSizeF(), 14.0);
        }
        QCOMPARE(form.childText->font().family(), DesignedFamily);
    }

    // The record is preset to size 8.6 with charset 238, colour 255 and italic. The dialog answers
    // with size 10.6, bold and not italic. The record's charset and colour are written back
    // unchanged, because the dialog only chooses the name, size and style.
    void chooseFormFontStoresTheChoice()
    {
        ScriptedPrompts prompts;
        QWidget mainWindow;
        FormFont &record = FormFont::current();
        record = recordWithName(QStringLiteral("DejaVu Serif"), 8.6f);
        record.charset = 238;
        record.colour = 255;
        record.italic = true;

        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSizeF(10.6);
        chosen.setBold(true);
        prompts.queueFont(chosen);
        QVERIFY(ChooseFormFont(&mainWindow));

        QCOMPARE(prompts.fontRequests().size(), 1);
        const FontDialogRequest &request = prompts.fontRequests().first();
        QCOMPARE(request.parent, &mainWindow);
        QCOMPARE(request.initial.family(), QStringLiteral("DejaVu Serif"));
        // A stored 8.6 shows as 9, because QFont::pointSize returns a whole number.
        QCOMPARE(request.initial.pointSize(), 9);
        QVERIFY(!request.initial.bold());
        QVERIFY(request.initial.italic());

        const QString file = SettingsFilePath();
        // The default of "<missing>" makes an absent key fail the comparison visibly instead of
        // matching an empty value.
        const auto stored = [&file](const char *key) {
            return ReadSetting(file, QStringLiteral("Main_Font"), QLatin1String(key),
                               QStringLiteral("<missing>"));
        };
        QCOMPARE(stored("FontName"), QStringLiteral("DejaVu Sans"));
        // 10.6 is stored rounded to a whole number, "11", and the record's size becomes 11 as
        // well.
        QCOMPARE(stored("FontSize"), QStringLiteral("11"));
        QCOMPARE(stored("FontCharset"), QStringLiteral("238"));
        QCOMPARE(stored("ForeColor"), QStringLiteral("255"));
        QCOMPARE(stored("FontBold"), QStringLiteral("True"));
        QCOMPARE(stored("FontItalic"), QStringLiteral("False"));
        QCOMPARE(record.name, QStringLiteral("DejaVu Sans"));
        QCOMPARE(record.size, 11.0f);
        QVERIFY(record.bold);
        QVERIFY(!record.italic);
        // An empty unscripted list means no dialog was opened beyond the one font answer queued
        // above.
        QVERIFY(prompts.unscripted().isEmpty());
    }

    void chooseFormFontCancelledChangesNothing()
    {
        ScriptedPrompts prompts;
        FormFont &record = FormFont::current();
        record = recordWithName(QStringLiteral("DejaVu Serif"), 12);

        // The first call gets an explicit cancel from the queue. The second finds nothing queued,
        // so ScriptedPrompts records "chooseFont: " as unscripted and cancels. Both calls must
        // return false, write no file, keep the record and show no message.
        prompts.queueFont(std::nullopt);
        QVERIFY(!ChooseFormFont(nullptr));
        QVERIFY(!ChooseFormFont(nullptr)); // unscripted: the dialog is cancelled

        QCOMPARE(prompts.fontRequests().size(), 2);
        QCOMPARE(prompts.unscripted(), QStringList{QStringLiteral("chooseFont: ")});
        QVERIFY(!QFile::exists(SettingsFilePath()));
        QCOMPARE(record.name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(record.size, 12.0f);
        QVERIFY(prompts.messages().isEmpty());
    }

    // A stored size of 0 or below presets the dialog to a default QFont's point size, and 500 is
    // passed through as it is. In every row the chosen 12 is what gets stored.
    void chooseFormFontWithOddStoredSizes_data()
    {
        QTest::addColumn<float>("storedSize");
        QTest::addColumn<int>("presetSize");

        QTest::newRow("0") << 0.0f << QFont().pointSize();
        QTest::newRow("negative") << -5.0f << QFont().pointSize();
        QTest::newRow("500") << 500.0f << 500;
    }

    void chooseFormFontWithOddStoredSizes()
    {
        QFETCH(float, storedSize);
        ScriptedPrompts prompts;
        FormFont::current() = recordWithName(QStringLiteral("DejaVu Serif"), storedSize);
        prompts.queueFont(QFont(QStringLiteral("DejaVu Sans"), 12));

        QVERIFY(ChooseFormFont(nullptr));
        QTEST(prompts.fontRequests().first().initial.pointSize(), "presetSize");
        QCOMPARE(ReadSetting(SettingsFilePath(), QStringLiteral("Main_Font"), QStringLiteral("FontSize"), {}),
                 QStringLiteral("12"));
    }
};

// QTEST_MAIN creates the application object the widget tests need before any test runs.
QTEST_MAIN(TestFormFont)
#include "tst_formfont.moc"

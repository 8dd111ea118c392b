#include "shell/FormFont.h"

#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/Prompts.h"
#include "shell/TextContrast.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

#include <cfloat>
#include <cmath>
#include <exception>
#include <optional>

namespace {

const QString Section = QStringLiteral("Main_Font");

// The number a settings value holds; nothing for text that is not a finite
// number, so a damaged file falls back to the defaults.
std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

float readSize(const QString &text, float defaultValue)
{
    const std::optional<double> value = numberIn(text);
    if (!value || std::fabs(*value) > FLT_MAX)
        return defaultValue;
    return static_cast<float>(*value);
}

qint32 readInt32(const QString &text, qint32 defaultValue)
{
    const std::optional<double> value = numberIn(text);
    if (!value)
        return defaultValue;
    const double rounded = std::nearbyint(*value); // halves to the even neighbour
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return defaultValue;
    return static_cast<qint32>(rounded);
}

bool readBool(const QString &text, bool defaultValue)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> value = numberIn(text);
    return value ? *value != 0 : defaultValue;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The English locales that keep the stored font name. The POSIX locale "C"
// speaks American English.
bool isEnglishLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return true;
    if (locale.language() != QLocale::English)
        return false;
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::UnitedKingdom:
    case QLocale::Australia:
    case QLocale::Canada:
    case QLocale::NewZealand:
    case QLocale::Ireland:
    case QLocale::SouthAfrica:
    case QLocale::Jamaica:
    case QLocale::Belize:
    case QLocale::TrinidadAndTobago:
    case QLocale::Zimbabwe:
    case QLocale::Philippines:
        return true;
    default:
        return false;
    }
}

struct CodePageCharset
{
    int codePage;
    int charset;
    const char *fontName; // a font for the script, or none
};

const CodePageCharset CodePageCharsets[] = {
    {932, 128, "Noto Sans CJK JP"},
    {936, 134, "Noto Sans CJK SC"},
    {949, 129, "Noto Sans CJK KR"},
    {950, 136, "Noto Sans CJK TC"},
    {1250, 238, nullptr},
    {1251, 204, nullptr},
    {1252, 0, nullptr},
    {1253, 161, nullptr},
    {1254, 162, nullptr},
    {1255, 177, nullptr},
    {1256, 178, nullptr},
    {1257, 186, nullptr},
};

const float EastAsianSize = 9;

QColor colourOf(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void setTextColour(QWidget &control, QPalette::ColorRole role, qint32 colour)
{
    // Values outside 0x00BBGGRR (system colours) leave the control's own colour.
    if (colour < 0 || colour > 0xFFFFFF)
        return;
    QPalette palette = control.palette();
    // The chosen colour stays readable on the control's background (black,
    // the default, turns light on a dark desktop).
    const QPalette::ColorRole background = role == QPalette::ButtonText ? QPalette::Button
                                           : role == QPalette::WindowText ? QPalette::Window
                                                                          : QPalette::Base;
    // The user's colour is kept where it stands out at all (3:1, the least
    // for large text); disabled controls keep their greyed text.
    constexpr double kChosenColourContrast = 3.0;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor chosen = colourOf(colour);
        const QColor behind = palette.color(group, background);
        palette.setColor(group, role,
                         ContrastRatio(chosen, behind) >= kChosenColourContrast ? chosen
                                                                                : ReadableOn(chosen, behind));
    }
    control.setPalette(palette);
}

bool isTextBox(const QWidget &control)
{
    if (qobject_cast<const QLineEdit *>(&control) || qobject_cast<const QTextEdit *>(&control) ||
        qobject_cast<const QPlainTextEdit *>(&control))
        return true;
    // Number fields are text boxes with arrows; date pickers are not text boxes.
    return qobject_cast<const QAbstractSpinBox *>(&control) && !qobject_cast<const QDateTimeEdit *>(&control);
}

// Controls whose inner widgets are parts of them, not controls of the window.
bool isCompound(const QWidget &control)
{
    if (qobject_cast<const QAbstractScrollArea *>(&control))
        return !qobject_cast<const QScrollArea *>(&control);
    return qobject_cast<const QComboBox *>(&control) || qobject_cast<const QAbstractSpinBox *>(&control) ||
           qobject_cast<const QCalendarWidget *>(&control);
}

// The name under which a window that took the form font is known, so that a
// new choice reaches it while it is open.
const char *const kFormFontWindow = "stocklaneFormFontWindow";
// The width scale a grid's column widths were last made for.
const char *const kGridWidthScale = "stocklaneGridWidthScale";

bool sizeFits(const FormFont &font)
{
    return font.size > 7 && font.size < 30;
}

// The height of a font's text at the record's size against the design size.
double heightScale(const FormFont &record, QFont font)
{
    if (!sizeFits(record))
        return 1;
    if (!record.name.isEmpty())
        font.setFamilies({record.name});
    QFont design = font;
    font.setPointSizeF(record.size);
    design.setPointSizeF(kDesignFontSize);
    const qreal designHeight = QFontMetricsF(design).height();
    return designHeight > 0 ? QFontMetricsF(font).height() / designHeight : 1;
}

// Column widths and the default row height follow the grid's new text
// height, so widths the user set keep fitting what they showed.
void scaleGrid(QTableView &grid, double scale)
{
    const QVariant before = grid.property(kGridWidthScale);
    grid.setProperty(kGridWidthScale, scale);
    if (!before.isValid() || qFuzzyCompare(before.toDouble(), scale) || before.toDouble() <= 0)
        return;
    const double ratio = scale / before.toDouble();
    QHeaderView *columns = grid.horizontalHeader();
    QList<int> widths;
    for (int column = 0; column < columns->count(); ++column)
        widths << grid.columnWidth(column);
    // A new default size is also given to every shown column.
    columns->setDefaultSectionSize(qRound(columns->defaultSectionSize() * ratio));
    for (int column = 0; column < columns->count(); ++column) {
        if (!grid.isColumnHidden(column))
            grid.setColumnWidth(column, qRound(widths.at(column) * ratio));
    }
}

// Headings that carry a font of their own in the model (bold captions)
// take the heading's name and size too.
void setCaptionFonts(QTableView &grid, const QFont &heading)
{
    QAbstractItemModel *model = grid.model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QVariant own = model->headerData(column, Qt::Horizontal, Qt::FontRole);
        if (!own.canConvert<QFont>())
            continue;
        QFont caption = own.value<QFont>();
        caption.setFamilies(heading.families());
        caption.setPointSizeF(heading.pointSizeF());
        model->setHeaderData(column, Qt::Horizontal, caption, Qt::FontRole);
    }
}

class FontApplier
{
public:
    explicit FontApplier(const FormFont &font) : m_font(font), m_sizeFits(sizeFits(font)) {}

    void applyToControlsOf(QWidget &parent) const
    {
        for (QObject *child : parent.children()) {
            auto *control = qobject_cast<QWidget *>(child);
            // Other windows (dialogs, MDI children) apply the font themselves;
            // menus take no font.
            if (!control || control->isWindow() || qobject_cast<QMdiSubWindow *>(control) ||
                qobject_cast<QMenuBar *>(control))
                continue;
            apply(*control);
            if (!isCompound(*control))
                applyToControlsOf(*control);
        }
    }

private:
    void apply(QWidget &control) const
    {
        const int left = control.x();

        QFont font = control.font();
        setName(font);
        setSize(font);

        if (isTextBox(control) || qobject_cast<QComboBox *>(&control) ||
            qobject_cast<QListView *>(&control)) {
            setTextColour(control, QPalette::Text, m_font.colour);
            if (qobject_cast<QComboBox *>(&control))
                setTextColour(control, QPalette::ButtonText, m_font.colour);
            font.setBold(m_font.bold || control.property(kFormFontStaysBold).toBool());
            font.setItalic(m_font.italic);
        } else if (auto *grid = qobject_cast<QTableView *>(&control)) {
            setTextColour(control, QPalette::Text, m_font.colour);
            QFont heading = grid->horizontalHeader()->font();
            setName(heading);
            heading.setBold(true);
            setSize(heading);
            grid->horizontalHeader()->setFont(heading);
            setCaptionFonts(*grid, heading);
            scaleGrid(*grid, heightScale(m_font, font));
        }
        control.setFont(font);

        // A control grows with its text, but stays where it was placed.
        if (control.x() != left)
            control.move(left, control.y());
    }

    // An empty name keeps the control's designed font.
    void setName(QFont &font) const
    {
        if (!m_font.name.isEmpty())
            font.setFamilies({m_font.name});
    }

    void setSize(QFont &font) const
    {
        if (m_sizeFits)
            font.setPointSizeF(m_font.size);
    }

    const FormFont &m_font;
    const bool m_sizeFits;
};

QFont presetFont(const FormFont &formFont)
{
    QFont font;
    if (!formFont.name.isEmpty())
        font.setFamilies({formFont.name});
    // A size the dialog cannot show (0, negative, absurd) leaves the dialog's own.
    if (formFont.size >= 0.5f && formFont.size < 1.0e6f)
        font.setPointSize(qRound(formFont.size));
    font.setBold(formFont.bold);
    font.setItalic(formFont.italic);
    return font;
}

} // namespace

FormFont &FormFont::current()
{
    static FormFont font;
    return font;
}

FormFont FormFont::read(const QString &settingsFile)
{
    const FormFont defaults;
    FormFont font;
    font.name = ReadSetting(settingsFile, Section, QStringLiteral("FontName"), QString());
    font.size = readSize(ReadSetting(settingsFile, Section, QStringLiteral("FontSize"), QStringLiteral("8")),
                         defaults.size);
    font.charset =
        readInt32(ReadSetting(settingsFile, Section, QStringLiteral("FontCharset"), QStringLiteral("1")),
                  defaults.charset);
    font.colour =
        readInt32(ReadSetting(settingsFile, Section, QStringLiteral("ForeColor"), QStringLiteral("0")),
                  defaults.colour);
    font.bold =
        readBool(ReadSetting(settingsFile, Section, QStringLiteral("FontBold"), QStringLiteral("False")),
                 defaults.bold);
    font.italic =
        readBool(ReadSetting(settingsFile, Section, QStringLiteral("FontItalic"), QStringLiteral("False")),
                 defaults.italic);
    return font;
}

bool FormFont::write(const QString &settingsFile) const
{
    bool written = WriteSetting(settingsFile, Section, QStringLiteral("FontName"), name);
    written &= WriteSetting(settingsFile, Section, QStringLiteral("FontSize"), QString::number(double(size)));
    written &= WriteSetting(settingsFile, Section, QStringLiteral("FontCharset"), QString::number(charset));
    written &= WriteSetting(settingsFile, Section, QStringLiteral("ForeColor"), QString::number(colour));
    written &= WriteSetting(settingsFile, Section, QStringLiteral("FontBold"), boolText(bold));
    written &= WriteSetting(settingsFile, Section, QStringLiteral("FontItalic"), boolText(italic));
    return written;
}

int AnsiCodePage(const QLocale &locale)
{
    const bool cyrillic = locale.script() == QLocale::CyrillicScript;
    switch (locale.language()) {
    case QLocale::Japanese:
        return 932;
    case QLocale::Chinese:
        return locale.script() == QLocale::TraditionalHanScript ? 950 : 936;
    case QLocale::Korean:
        return 949;
    case QLocale::Czech:
    case QLocale::Polish:
    case QLocale::Hungarian:
    case QLocale::Slovak:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Turkmen:
        return 1250;
    case QLocale::Serbian:
    case QLocale::Bosnian:
        return cyrillic ? 1251 : 1250;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Bulgarian:
    case QLocale::Belarusian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Tatar:
    case QLocale::Mongolian:
    case QLocale::Tajik:
    case QLocale::Bashkir:
    case QLocale::Sakha:
        return 1251;
    case QLocale::C:
    case QLocale::English:
    case QLocale::German:
    case QLocale::SwissGerman:
    case QLocale::French:
    case QLocale::Spanish:
    case QLocale::Italian:
    case QLocale::Portuguese:
    case QLocale::Dutch:
    case QLocale::Danish:
    case QLocale::Swedish:
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
    case QLocale::Finnish:
    case QLocale::Icelandic:
    case QLocale::Faroese:
    case QLocale::Catalan:
    case QLocale::Basque:
    case QLocale::Galician:
    case QLocale::Afrikaans:
    case QLocale::Indonesian:
    case QLocale::Malay:
    case QLocale::Swahili:
    case QLocale::Irish:
    case QLocale::Welsh:
    case QLocale::Luxembourgish:
    case QLocale::WesternFrisian:
    case QLocale::Romansh:
    case QLocale::Filipino:
        return 1252;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
        return 1254;
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        return cyrillic ? 1251 : 1254;
    case QLocale::Hebrew:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
    case QLocale::Pashto:
    case QLocale::Uyghur:
    case QLocale::CentralKurdish:
    case QLocale::Sindhi:
        return 1256;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return 1257;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Thai:
        return 874;
    default:
        return 0; // scripts that only Unicode covers
    }
}

int CharsetFromLocale(FormFont &font, const QLocale &locale)
{
    if (isEnglishLocale(locale))
        return 0;
    const int codePage = AnsiCodePage(locale);
    for (const CodePageCharset &entry : CodePageCharsets) {
        if (entry.codePage != codePage)
            continue;
        font.name = entry.fontName ? QString::fromLatin1(entry.fontName) : QString();
        if (entry.fontName)
            font.size = EastAsianSize;
        return entry.charset;
    }
    font.name.clear();
    return 1;
}

void LoadFormFont(const QString &settingsFile, const QLocale &locale)
{
    FormFont font = FormFont::read(settingsFile);
    if (font.charset == 1)
        font.charset = CharsetFromLocale(font, locale);
    FormFont::current() = font;
}

void LoadFormFontAtStartUp()
{
    LoadFormFont(SettingsFilePath());
}

void ApplyFormFont(QWidget &window, FormFont &font)
{
    if (font.size > 30)
        font.size = 8;
    // Qt fonts find their glyphs by fallback and carry no character set, so the
    // window's own font is left as it is.
    FontApplier(font).applyToControlsOf(window);
    // A status bar lays out its taller labels on a posted request, after its
    // window has placed it at its old height, and then tells no one: it is
    // laid out here and then asks its window for the room.
    for (QStatusBar *bar : window.findChildren<QStatusBar *>()) {
        QCoreApplication::sendPostedEvents(bar, QEvent::LayoutRequest);
        bar->updateGeometry();
    }
    window.setProperty(kFormFontWindow, true);
}

void ApplyFormFont(QWidget &window)
{
    ApplyFormFont(window, FormFont::current());
}

double FormFontWidthScale(const QWidget &control)
{
    return heightScale(FormFont::current(), control.font());
}

bool ChooseFormFont(QWidget *mainWindow)
{
    FormFont &formFont = FormFont::current();
    try {
        FontDialogRequest request;
        request.initial = presetFont(formFont);
        request.parent = mainWindow;
        const std::optional<QFont> chosen = Prompts::instance().chooseFont(request);
        if (!chosen)
            return false;
        formFont.bold = chosen->bold();
        formFont.italic = chosen->italic();
        formFont.name = chosen->family();
        if (chosen->pointSizeF() > 0)
            formFont.size = float(qRound(chosen->pointSizeF()));
        // The Qt font dialog offers neither a character set nor a colour: both
        // stay as they are and are stored with the rest.
        formFont.write(SettingsFilePath());
        // Open windows follow at once.
        for (QWidget *window : QApplication::allWidgets()) {
            if (window->property(kFormFontWindow).toBool())
                ApplyFormFont(*window, formFont);
        }
        return true;
    } catch (const std::exception &error) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QApplication::beep();
        PromptMessage message;
        message.text = QString::fromLocal8Bit(error.what());
        message.title = QStringLiteral("Error Message");
        message.parent = mainWindow;
        Prompts::instance().message(message);
        return false;
    }
}

#pragma once

#include <QLocale>
#include <QString>

class QWidget;

// The one font the user chose for the data fields of every window, kept in
// section Main_Font of the settings file.
struct FormFont
{
    QString name;      // FontName; empty keeps each control's designed font
    float size = 8;    // FontSize, points
    int charset = 1;   // FontCharset; 1 means "take it from the locale"
    qint32 colour = 0; // ForeColor, 0x00BBGGRR
    bool bold = false;
    bool italic = false;

    // The process-wide record every window applies.
    static FormFont &current();

    // Section Main_Font of the settings file; a missing key or a value that
    // does not convert takes the default.
    static FormFont read(const QString &settingsFile);
    // Writes all six keys; false when the file could not be written.
    bool write(const QString &settingsFile) const;
};

// The windows code page of a locale (932 Japanese, 1252 western, …); 0 for a
// locale that has none.
int AnsiCodePage(const QLocale &locale);

// The character set that belongs to the locale: 0 for the English locales,
// otherwise the one of the locale's code page, 1 when there is none. Outside
// the English locales it also sets the font's name (empty, or a font for the
// Japanese, Chinese or Korean script) and, with such a font, the size 9.
int CharsetFromLocale(FormFont &font, const QLocale &locale = QLocale());

// The start-up read: FormFont::current() from the settings file, with a
// character set of 1 replaced by the locale's.
void LoadFormFont(const QString &settingsFile, const QLocale &locale = QLocale());
// LoadFormFont() from the program's settings file and the running locale.
void LoadFormFontAtStartUp();

// Gives the controls of a window the form font: the name and the size reach
// every control (layouts grow with the text); colour, bold and italic only
// the text boxes, lists and grids; grid headings are bold. Sizes apply only
// between 7 and 30 (both excluded); a size above 30 is first reset to 8 in
// the record itself. A grid's column widths follow the change of its text's
// height. The window is remembered, so a later choice reaches it at once.
void ApplyFormFont(QWidget &window, FormFont &font);
// A text box or list whose property of this name is true is bold whatever
// the record says (the list window's view box).
constexpr const char *kFormFontStaysBold = "formFontStaysBold";
void ApplyFormFont(QWidget &window);

// The size the form font is designed for: stored and designed column widths
// are lengths at this size.
constexpr float kDesignFontSize = 8;

// How much taller a control's text is in the form font of FormFont::current()
// than at the design size; 1 when the record's size does not apply. Column
// widths kept in twips are multiplied by it when shown and divided by it when
// stored, so they keep fitting their texts at any size.
double FormFontWidthScale(const QWidget &control);

// File > Form Font: the font dialog preset with FormFont::current(); a choice
// is stored in the record and in the settings file, a cancel changes nothing.
// Returns whether a font was chosen; the open windows then take the new font
// at once. Without a main window the dialog opens over the active window.
bool ChooseFormFont(QWidget *mainWindow = nullptr);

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

// Gives the controls of a window the form font. withSizes sets the size of
// ordinary controls too; grids and trees take the size whatever the flag.
// Sizes apply only between 7 and 30 (both excluded); a size above 30 is first
// reset to 8 in the record itself. Controls keep their left edge and width.
void ApplyFormFont(QWidget &window, bool withSizes, FormFont &font);
void ApplyFormFont(QWidget &window, bool withSizes = false);

// File > Form Font: the font dialog preset with FormFont::current(); a choice
// is stored in the record and in the settings file, a cancel changes nothing.
// Returns whether a font was chosen. Without a main window the dialog opens
// over the active window.
bool ChooseFormFont(QWidget *mainWindow = nullptr);

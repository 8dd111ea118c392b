/*
 * Chooses the application's style and palette from a settings value. ApplyColourSchemeAtStartUp
 * reads ProjectMain/ColourScheme and passes it to ApplyColourScheme. Any value other than dark or
 * light changes nothing, so the desktop's look stays.
 */
#include "ColourScheme.h"

#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

QPalette DarkPalette()
{
    const QColor window(0x2D, 0x2D, 0x30);
    const QColor base(0x1E, 0x1E, 0x1E);
    const QColor text(0xEE, 0xEE, 0xEE);
    const QColor muted(0x80, 0x80, 0x80);
    QPalette dark(window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x40));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x62, 0xA8));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, muted);
    dark.setColor(QPalette::Link, QColor(0x6C, 0xA8, 0xF0));
    // All disabled text roles share the muted grey, so greyed-out widgets stand apart from normal
    // text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, muted);
    return dark;
}

void ApplyColourScheme(const QString &scheme)
{
    // Matching ignores letter case and blanks around the value: " Dark " selects the dark palette.
    const QString name = scheme.trimmed().toLower();
    if (name != QLatin1String("dark") && name != QLatin1String("light"))
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Light takes Fusion's own standard palette rather than the desktop's, so neither scheme's
    // colours depend on the desktop.
    QApplication::setPalette(name == QLatin1String("dark") ? DarkPalette()
                                                           : QApplication::style()->standardPalette());
}

void ApplyColourSchemeAtStartUp()
{
    // With an empty default, a missing key leaves the desktop's scheme in place.
    ApplyColourScheme(ReadSetting(SettingsFilePath(), QStringLiteral("ProjectMain"),
                                  QStringLiteral("ColourScheme"), QString()));
}

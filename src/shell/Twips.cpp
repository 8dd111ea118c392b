/*
 * Converts lengths between twips (1440 to the inch) and whole pixels along each axis, using the
 * widget's logical DPI or, without a widget, the primary screen's.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440.0;

double DpiX(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiX();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double DpiY(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

int TwipsToPixelsX(double twips, const QWidget *widget)
{
    // Rounds to the nearest pixel, halves away from zero: e.g. 720 twips at 120 DPI give 60
    // pixels. With neither a widget nor a screen, 96 DPI is assumed.
    return static_cast<int>(std::lround(twips * DpiX(widget) / kTwipsPerInch));
}

int TwipsToPixelsY(double twips, const QWidget *widget)
{
    return static_cast<int>(std::lround(twips * DpiY(widget) / kTwipsPerInch));
}

double PixelsToTwipsX(int pixels, const QWidget *widget)
{
    return pixels * kTwipsPerInch / DpiX(widget);
}

double PixelsToTwipsY(int pixels, const QWidget *widget)
{
    return pixels * kTwipsPerInch / DpiY(widget);
}

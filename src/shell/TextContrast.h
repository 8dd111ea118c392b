#pragma once

#include <QColor>
#include <QPalette>

// Texts drawn on a background the program fixes stay readable on any desktop
// palette, a dark one too.

// The relative luminance of a colour (0 black to 1 white), as screens show it.
double RelativeLuminance(const QColor &colour);

// How well two colours tell apart: 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor &first, const QColor &second);

// The least contrast a text keeps against its background.
constexpr double kReadableContrast = 4.5;

// The text colour for a background the program fixes: black on a light
// background, white on a dark one, whichever contrasts more.
QColor TextColourOn(const QColor &background);

// A text colour the program chose (red for a negative figure), moved toward
// TextColourOn(background) only as far as it takes to be readable there.
QColor ReadableOn(const QColor &wanted, const QColor &background);

// Sets a background role of a palette and, with it, the role of the text
// drawn on it (Window and WindowText, Base and Text, Button and ButtonText,
// Highlight and HighlightedText), in every colour group.
void FixBackground(QPalette &palette, QPalette::ColorRole background, const QColor &colour);

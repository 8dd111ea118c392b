#pragma once

#include <QPalette>
#include <QString>

// The program follows the desktop's palette. Setting ProjectMain/ColourScheme
// of the settings file to "Dark" (or "Light") overrides it with the Fusion
// style and the program's own dark (or light) palette, for a desktop whose
// theme does not reach the program.

// A dark palette: dark window and base colours, light text.
QPalette DarkPalette();

// Applies the scheme named by the setting; empty or unknown: the desktop's.
void ApplyColourScheme(const QString &scheme);
// ApplyColourScheme() with the value from the program's settings file.
void ApplyColourSchemeAtStartUp();

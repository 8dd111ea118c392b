#pragma once

class QPrinter;

// The printer every report of the program prints on: one QPrinter for the
// whole program, so an orientation chosen by one report is what the next
// preview starts with.
QPrinter &ProgramPrinter();

// Switches the program's printer between portrait and landscape and
// remembers what it set last (1 portrait, 2 landscape, 0 nothing yet).
// A list window keeps one from its first report until it closes.
class PrinterControl
{
public:
    void ChngOrientationPortrait();
    void ChngOrientationLandscape();
    // Switches the remembered orientation (1 becomes 2, anything else 1)
    // and sets the printer to it.
    void ReSetOrientation();

    int orientation() const { return m_orientation; }

private:
    void apply();

    int m_orientation = 0;
};

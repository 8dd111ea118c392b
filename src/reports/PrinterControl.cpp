#include "reports/PrinterControl.h"

#include <QPageLayout>
#include <QPrinter>

QPrinter &ProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void PrinterControl::ChngOrientationPortrait()
{
    m_orientation = 1;
    apply();
}

void PrinterControl::ChngOrientationLandscape()
{
    m_orientation = 2;
    apply();
}

void PrinterControl::ReSetOrientation()
{
    m_orientation = m_orientation == 1 ? 2 : 1;
    apply();
}

void PrinterControl::apply()
{
    // The platform keeps no writable printer defaults: the program's own
    // printer takes the orientation, printing one-sided.
    QPrinter &printer = ProgramPrinter();
    printer.setPageOrientation(m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDuplex(QPrinter::DuplexNone);
}

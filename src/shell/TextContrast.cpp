#include "TextContrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor &first, const QColor &second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TextColourOn(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

QColor ReadableOn(const QColor &wanted, const QColor &background)
{
    const QColor target = TextColourOn(background);
    if (ContrastRatio(wanted, background) >= kReadableContrast)
        return wanted;
    // A grey (black, the usual text colour) becomes the contrasting one
    // outright; a colour keeps as much of itself as it can.
    if (wanted.toHsv().hsvSaturation() < 32)
        return target;
    const QColor from = wanted.toRgb();
    for (int step = 0; step <= 20; ++step) {
        const double share = step / 20.0;
        const QColor mixed = QColor::fromRgbF(
            float(from.redF() + (target.redF() - from.redF()) * share),
            float(from.greenF() + (target.greenF() - from.greenF()) * share),
            float(from.blueF() + (target.blueF() - from.blueF()) * share));
        if (ContrastRatio(mixed, background) >= kReadableContrast)
            return mixed;
    }
    return target;
}

void FixBackground(QPalette &palette, QPalette::ColorRole background, const QColor &colour)
{
    QPalette::ColorRole text = QPalette::WindowText;
    switch (background) {
    case QPalette::Base:
    case QPalette::AlternateBase:
        text = QPalette::Text;
        break;
    case QPalette::Button:
        text = QPalette::ButtonText;
        break;
    case QPalette::Highlight:
        text = QPalette::HighlightedText;
        break;
    case QPalette::ToolTipBase:
        text = QPalette::ToolTipText;
        break;
    default:
        break;
    }
    palette.setColor(background, colour);
    palette.setColor(text, TextColourOn(colour));
}

#include "BarcodeSymbol.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Bar heights in modules (X-dimensions), between a squat symbol that scanners
// still read and a tall one that only wastes the label.
constexpr double DefaultBarHeight = 50;
constexpr double MinBarHeight = 12;
constexpr double MaxBarHeight = 120;

// At half scale zint's vector output measures in modules.
constexpr float ModuleScale = 0.5F;

int Symbology(SymbolKind kind)
{
    switch (kind) {
    case SymbolKind::Ean13:
    case SymbolKind::Ean8:
        // The _CHK forms take the code with its check digit and verify it;
        // the plain EAN form would read 8 digits as a shortened EAN-13.
        return BARCODE_EANX_CHK;
    case SymbolKind::UpcA:
        return BARCODE_UPCA_CHK;
    case SymbolKind::Code128:
        break;
    }
    return BARCODE_CODE128;
}

QColor ShapeColour(int colour)
{
    // zint's colour numbers: -1 (and 0) the foreground, 1-8 named colours.
    switch (colour) {
    case 1:
        return Qt::cyan;
    case 2:
        return Qt::blue;
    case 3:
        return Qt::magenta;
    case 4:
        return Qt::red;
    case 5:
        return Qt::yellow;
    case 6:
        return Qt::green;
    case 8:
        return Qt::white;
    default:
        return Qt::black;
    }
}

// A regular hexagon of zint's matrix symbols, pointing up at rotation 0.
QPolygonF Hexagon(const zint_vector_hexagon &hexagon)
{
    QPolygonF polygon;
    const double radius = hexagon.diameter / 2.0;
    const double start = (hexagon.rotation == 90 || hexagon.rotation == 270) ? 0 : 90;
    for (int corner = 0; corner < 6; ++corner) {
        const double angle = (start + 60.0 * corner) * std::numbers::pi / 180.0;
        polygon << QPointF(hexagon.x + radius * std::cos(angle), hexagon.y - radius * std::sin(angle));
    }
    return polygon;
}

void DrawText(QPainter &painter, const zint_vector_string &string)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(string.text), string.length);
    // Fonts are drawn at a fixed size and scaled down: font sizes of a few
    // units would be rounded to whole pixels.
    constexpr double FontPixels = 100;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(FontPixels));
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    // zint sizes its text for a narrow font (OCR-B) with short digits; the
    // sans-serif digits are taller, so they are drawn smaller to stay clear of
    // the bars.
    constexpr double SizeForSans = 0.8;
    const double scale = string.fsize * SizeForSans / FontPixels;
    // Squeezed sideways where the font is wider than the room zint leaves.
    double widthScale = scale;
    if (string.width > 0 && textWidth * scale > string.width)
        widthScale = string.width / textWidth;

    painter.save();
    painter.translate(string.x, string.y);
    if (string.rotation != 0)
        painter.rotate(string.rotation);
    painter.scale(widthScale, scale);
    double left = -textWidth / 2; // centred
    if (string.halign == 1)
        left = 0;
    else if (string.halign == 2)
        left = -textWidth;
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(left, 0), text); // zint's y is the baseline
    painter.restore();
}

} // namespace

void BarcodeSymbol::ZintDeleter::operator()(zint_symbol *symbol) const
{
    ZBarcode_Delete(symbol);
}

BarcodeSymbol::BarcodeSymbol(const QString &code) : m_code(code), m_kind(SymbolKindFor(code))
{
    m_symbol = encode(DefaultBarHeight, &m_error);
    m_barHeight = DefaultBarHeight;
}

BarcodeSymbol::~BarcodeSymbol() = default;
BarcodeSymbol::BarcodeSymbol(BarcodeSymbol &&) noexcept = default;
BarcodeSymbol &BarcodeSymbol::operator=(BarcodeSymbol &&) noexcept = default;

bool BarcodeSymbol::isValid() const
{
    return m_symbol != nullptr;
}

QString BarcodeSymbol::humanReadableText() const
{
    return m_symbol ? QString::fromUtf8(reinterpret_cast<const char *>(m_symbol->text)) : QString();
}

BarcodeSymbol::ZintPtr BarcodeSymbol::encode(double barHeight, QString *error) const
{
    ZintPtr symbol(ZBarcode_Create());
    if (!symbol) {
        if (error)
            *error = QStringLiteral("Out of memory");
        return nullptr;
    }
    symbol->symbology = Symbology(m_kind);
    symbol->input_mode = UNICODE_MODE; // the code is UTF-8; zint stores Latin-1 for Code 128
    symbol->output_options = BARCODE_QUIET_ZONES;
    symbol->height = float(barHeight);
    symbol->scale = ModuleScale;
    const QByteArray data = m_code.toUtf8();
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                 int(data.size()));
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return nullptr;
    }
    return symbol;
}

const zint_symbol &BarcodeSymbol::symbolFor(const QSizeF &rectMm) const
{
    // The height the bars need for the symbol to fill the rectangle when it
    // is as wide as the rectangle; the text and quiet zones keep theirs.
    const zint_vector &vector = *m_symbol->vector;
    const double fixedHeight = vector.height - m_barHeight;
    double wanted = rectMm.height() * vector.width / rectMm.width() - fixedHeight;
    wanted = std::clamp(std::round(wanted), MinBarHeight, MaxBarHeight);
    if (wanted != m_barHeight) {
        if (ZintPtr symbol = encode(wanted, nullptr)) {
            m_symbol = std::move(symbol);
            m_barHeight = wanted;
        }
    }
    return *m_symbol;
}

void BarcodeSymbol::paint(QPainter &painter, const QRectF &rectMm) const
{
    if (!m_symbol || rectMm.width() <= 0 || rectMm.height() <= 0 || !painter.device())
        return;
    const zint_vector &vector = *symbolFor(rectMm.size()).vector;
    const double mmPerUnit = std::min(rectMm.width() / vector.width, rectMm.height() / vector.height);
    const QPointF originMm(rectMm.x() + (rectMm.width() - vector.width * mmPerUnit) / 2,
                           rectMm.y() + (rectMm.height() - vector.height * mmPerUnit) / 2);
    const double deviceX = painter.device()->logicalDpiX() / 25.4;
    const double deviceY = painter.device()->logicalDpiY() / 25.4;

    painter.save();
    painter.translate(originMm.x() * deviceX, originMm.y() * deviceY);
    painter.scale(mmPerUnit * deviceX, mmPerUnit * deviceY);
    painter.setPen(Qt::NoPen);
    // The quiet zones are part of the symbol: a scanner needs them light.
    painter.fillRect(QRectF(0, 0, vector.width, vector.height), Qt::white);
    for (const zint_vector_rect *rect = vector.rectangles; rect; rect = rect->next)
        painter.fillRect(QRectF(rect->x, rect->y, rect->width, rect->height), ShapeColour(rect->colour));
    painter.setBrush(Qt::black);
    for (const zint_vector_hexagon *hexagon = vector.hexagons; hexagon; hexagon = hexagon->next)
        painter.drawPolygon(Hexagon(*hexagon));
    for (const zint_vector_circle *circle = vector.circles; circle; circle = circle->next) {
        const QColor colour = circle->colour ? QColor(Qt::white) : QColor(Qt::black);
        const double radius = circle->diameter / 2.0;
        if (circle->width > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour, circle->width));
        } else {
            painter.setBrush(colour);
            painter.setPen(Qt::NoPen);
        }
        painter.drawEllipse(QPointF(circle->x, circle->y), radius, radius);
    }
    for (const zint_vector_string *string = vector.strings; string; string = string->next)
        DrawText(painter, *string);
    painter.restore();
}

#pragma once

#include "SymbolChoice.h"

#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
struct zint_symbol;

// A bar code encoded by libzint in the symbol SymbolKindFor chooses, and
// drawn as vector shapes (bars and the digits below them) with QPainter, so
// it stays sharp in a PDF and on any printer.
class BarcodeSymbol
{
public:
    explicit BarcodeSymbol(const QString &code);
    ~BarcodeSymbol();
    BarcodeSymbol(BarcodeSymbol &&) noexcept;
    BarcodeSymbol &operator=(BarcodeSymbol &&) noexcept;

    QString code() const { return m_code; }
    SymbolKind kind() const { return m_kind; }

    // False when the code cannot be encoded (empty, too long, characters
    // outside Latin-1); errorText() then says why and paint() draws nothing.
    bool isValid() const;
    QString errorText() const { return m_error; }

    // The human-readable text under the bars as the symbol carries it (an
    // EAN-13 or UPC-A with all its digits).
    QString humanReadableText() const;

    // Draws the symbol into rectMm, a rectangle in millimetres on the
    // painter's device (through its current transformation). The bars grow or
    // shrink in height to fill the rectangle; the symbol keeps the proportion
    // of its bars and text, centred, as wide as the rectangle allows.
    void paint(QPainter &painter, const QRectF &rectMm) const;

private:
    struct ZintDeleter
    {
        void operator()(zint_symbol *symbol) const;
    };
    using ZintPtr = std::unique_ptr<zint_symbol, ZintDeleter>;

    ZintPtr encode(double barHeight, QString *error) const;
    const zint_symbol &symbolFor(const QSizeF &rectMm) const;

    QString m_code;
    SymbolKind m_kind;
    QString m_error;
    // Encoded at the bar height that the last rectangle asked for; a label
    // sheet asks for the same size again and again, so it is encoded once.
    mutable ZintPtr m_symbol;
    mutable double m_barHeight = 0;
};

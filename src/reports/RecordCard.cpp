#include "reports/RecordCard.h"

#include "reports/ColumnPlacement.h"
#include "reports/GridReport.h"
#include "reports/PrinterControl.h"
#include "reports/ReportPreview.h"
#include "shell/FormFont.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

constexpr int kLineHeight = 255;

QFont CardFont(bool bold)
{
    QFont font = ReportFont(QStringLiteral("Arial"), 8, bold);
    const FormFont &formFont = FormFont::current();
    if (!formFont.name.isEmpty())
        font.setFamily(formFont.name);
    if (formFont.size > 7 && formFont.size < 30)
        font.setPixelSize(qRound(formFont.size * 20));
    return font;
}

} // namespace

RecordCard::RecordCard(const QString &title)
{
    m_report.reset(FormFont::current());
    m_report.setTitle(title);
    // The card's rows take the place of the column headings.
    m_report.line(QStringLiteral("Line2"))->visible = false;
    m_report.line(QStringLiteral("Line1"))->visible = false;
    m_report.line(QStringLiteral("Line6"))->visible = false;
    m_footerTop = 120;
}

int RecordCard::textWidth(const QString &text, const QFont &font) const
{
    // A little room so the last glyph is not clipped by rounding.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 30;
}

void RecordCard::addRow()
{
    m_rowTop = m_rowStarted ? m_rowBottom + kRowGap : kFirstRowTop;
    m_rowLeft = kLeft;
    m_rowBottom = m_rowTop + kLineHeight;
    m_rowStarted = true;
}

RptControl &RecordCard::addPair(const QString &caption, const QString &value, int valueWidth)
{
    if (!m_rowStarted)
        addRow();
    ++m_pairCount;
    RptControl label;
    label.name = QStringLiteral("lblCard%1").arg(m_pairCount);
    label.caption = caption;
    label.font = CardFont(true);
    label.left = m_rowLeft;
    label.top = m_rowTop;
    label.width = textWidth(caption, label.font);
    label.height = kLineHeight;
    m_report.addControl(RptSectionId::PageHeader, label);

    RptControl text;
    text.name = QStringLiteral("txtCard%1").arg(m_pairCount);
    text.caption = value;
    text.font = CardFont(false);
    text.left = label.left + label.width + kValueGap;
    text.top = m_rowTop;
    text.width = valueWidth > 0 ? valueWidth : textWidth(value, text.font);
    text.height = kLineHeight;
    m_rowLeft = text.left + text.width + kValueGap;
    m_rowBottom = std::max(m_rowBottom, text.top + text.height);
    return m_report.addControl(RptSectionId::PageHeader, text);
}

RptControl &RecordCard::addFooterHeading(const QString &text)
{
    RptControl &control = addFooterText(text, 0);
    control.font = CardFont(true);
    control.width = textWidth(text, control.font);
    return control;
}

RptControl &RecordCard::addFooterText(const QString &text, int width)
{
    ++m_footerCount;
    RptControl control;
    control.name = QStringLiteral("lblFooter%1").arg(m_footerCount);
    control.caption = text;
    control.font = CardFont(false);
    control.left = kLeft;
    control.top = m_footerTop;
    control.width = width > 0 ? width : textWidth(text, control.font);
    control.height = kLineHeight;
    m_footerTop += kLineHeight;
    return m_report.addControl(RptSectionId::ReportFooter, control);
}

const RptList &RecordCard::report()
{
    const PrintableSize page = PortraitPrintableSize();
    m_report.landscape = false;
    m_report.setRuleWidths(page.width - RptList::kRightMargin);
    // A rule under the last row of pairs.
    RptLine *underRows = m_report.line(QStringLiteral("Line1"));
    underRows->top = (m_rowStarted ? m_rowBottom : kFirstRowTop) + 40;
    underRows->visible = true;
    return m_report;
}

void RecordCard::show(PrinterControl &printer, QWidget *parent)
{
    printer.ChngOrientationPortrait();
    ShowReportModal(report(), parent);
}

void RecordCard::show(QWidget *parent)
{
    show(GridReportPrinterControl(), parent);
}

/*
 * Builds the fixed banded report template and gives access to its parts. The constructor fills the
 * five sections of m_sections, indexed by RptSectionId, with labels, bound boxes and rules in a
 * fixed order. heading, textBox and total find controls by position and depend on that order,
 * while control and line search every section by name. reset prepares the columns before a report
 * places them, and setTitle and setSecondTitle fill the header labels; addControl only appends, so
 * the positional indices stay valid.
 */
#include "reports/RptList.h"

#include "shell/FormFont.h"

#include <algorithm>

namespace {

constexpr int kSectionCount = 5;

// A visible, left-aligned, unpadded and non-wrapping Label, with every other field at RptControl's
// defaults.
RptControl Label(const QString &name, int left, int top, int width, int height, const QString &caption,
                 const QFont &font)
{
    RptControl control;
    control.name = name;
    control.kind = RptControl::Kind::Label;
    control.left = left;
    control.top = top;
    control.width = width;
    control.height = height;
    control.caption = caption;
    control.font = font;
    return control;
}

// A Label with an empty caption, retyped. Its field stays empty until reset binds it.
RptControl Bound(const QString &name, RptControl::Kind kind, int left, int top, int width, int height,
                 const QFont &font)
{
    RptControl control = Label(name, left, top, width, height, QString(), font);
    control.kind = kind;
    return control;
}

// Every rule starts at left 0 with a fixed width of 8130 twips; setRuleWidths can change that
// width later.
RptLine Rule(const QString &name, int top, bool visible = true)
{
    RptLine line;
    line.name = name;
    line.left = 0;
    line.top = top;
    line.width = 8130;
    line.visible = visible;
    return line;
}

// Applies the form font's name and size (and italic setting when asked) to
// a control's font; a size outside 7 to 30 keeps the template's.
void ApplyFont(QFont &font, const FormFont &formFont, bool withItalic)
{
    // An empty name keeps the template's family.
    if (!formFont.name.isEmpty())
        font.setFamily(formFont.name);
    // Example: size 10 gives a pixel size of 200 twips. The bounds are strict, so sizes 7 and 30
    // themselves also keep the template's size.
    if (formFont.size > 7 && formFont.size < 30)
        font.setPixelSize(qRound(formFont.size * 20));
    // Bold is never touched; italic changes only when asked.
    if (withItalic)
        font.setItalic(formFont.italic);
}

} // namespace

// Example: 14.4 points gives 288, 10.2 gives 204 and 8 gives 160.
QFont ReportFont(const QString &family, double points, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(qRound(points * 20));
    font.setBold(bold);
    font.setItalic(italic);
    // Positions are twips: no hinting that would move glyphs to pixel steps.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Hidden controls and rules do not count, and a visible rule counts 15 twips below its top.
// Example: the template's Detail has height 375, its text boxes end at 45 + 255 = 300 and Line5 is
// hidden, so it prints 375.
int RptSection::printedHeight() const
{
    int bottom = height;
    for (const RptControl &control : controls) {
        if (control.visible)
            bottom = std::max(bottom, control.top + control.height);
    }
    for (const RptLine &rule : lines) {
        if (rule.visible)
            bottom = std::max(bottom, rule.top + 15);
    }
    return bottom;
}

// The order in which controls are appended below is what heading, textBox and total index into.
RptList::RptList()
{
    const QString arial = QStringLiteral("Arial");
    const QFont plain = ReportFont(arial, 8);
    const QFont bold = ReportFont(arial, 8, true);

    // Each section sits at the index of its enum value and also records its own id.
    RptSection &reportHeader = m_sections[int(RptSectionId::ReportHeader)];
    reportHeader.id = RptSectionId::ReportHeader;
    reportHeader.name = QStringLiteral("ReportHeader");
    reportHeader.height = kReportHeaderHeight;
    reportHeader.controls << Label(QStringLiteral("Label1"), 0, 0, 8130, 570, QString(),
                                   ReportFont(arial, 14.4, true));
    // LabelCapt stays hidden until setSecondTitle gets a non-empty title.
    RptControl secondTitle =
        Label(QStringLiteral("LabelCapt"), 0, 612, 8136, 240, QString(), ReportFont(arial, 10.2, true));
    secondTitle.visible = false;
    reportHeader.controls << secondTitle;

    RptSection &pageHeader = m_sections[int(RptSectionId::PageHeader)];
    pageHeader.id = RptSectionId::PageHeader;
    pageHeader.name = QStringLiteral("PageHeader");
    pageHeader.height = kPageHeaderHeight;
    // The "Page" label and the page number come first in the page header, at indices 0 and 1.
    pageHeader.controls << Label(QStringLiteral("Label2"), 6900, 90, 855, 240, QStringLiteral("Page"), plain);
    RptControl pageNumber =
        Bound(QStringLiteral("Label3"), RptControl::Kind::PageNumber, 7800, 90, 600, 240, plain);
    pageHeader.controls << pageNumber;
    // All 25 headings start at the same place and become indices 2 to 26.
    for (int column = 1; column <= kColumnCount; ++column) {
        RptControl heading = Label(QStringLiteral("lblHeader%1").arg(column), kHeadingLeft, kHeadingTop,
                                   kHeadingWidth, kHeadingHeight, QString(), bold);
        heading.alignment = Qt::AlignHCenter;
        heading.padding = kColumnPadding;
        pageHeader.controls << heading;
    }
    // Line2 lies at 360; Line1 and Line6 lie 20 twips apart at 700 and 720, under the headings
    // that end at 660.
    pageHeader.lines << Rule(QStringLiteral("Line2"), 360)
                     << Rule(QStringLiteral("Line1"), kHeadingTop + kHeadingHeight + 40)
                     << Rule(QStringLiteral("Line6"), kHeadingTop + kHeadingHeight + 60);

    RptSection &detail = m_sections[int(RptSectionId::Detail)];
    detail.id = RptSectionId::Detail;
    detail.name = QStringLiteral("Detail");
    detail.height = kDetailHeight;
    // The text boxes come first in the detail section (indices 0 to 24), as textBox expects.
    for (int column = 1; column <= kColumnCount; ++column) {
        RptControl text = Bound(QStringLiteral("Text%1").arg(column), RptControl::Kind::TextBox, kTextLeft,
                                kTextTop, kTextWidth, kTextHeight, plain);
        text.padding = kColumnPadding;
        detail.controls << text;
    }
    // Line5 lies at 320, under the text boxes, and starts hidden.
    detail.lines << Rule(QStringLiteral("Line5"), kTextTop + kTextHeight + 20, false);

    RptSection &pageFooter = m_sections[int(RptSectionId::PageFooter)];
    pageFooter.id = RptSectionId::PageFooter;
    pageFooter.name = QStringLiteral("PageFooter");
    pageFooter.height = kPageFooterHeight;
    pageFooter.lines << Rule(QStringLiteral("Line4"), 30);

    RptSection &reportFooter = m_sections[int(RptSectionId::ReportFooter)];
    reportFooter.id = RptSectionId::ReportFooter;
    reportFooter.name = QStringLiteral("ReportFooter");
    reportFooter.height = kReportFooterHeight;
    // Line3 lies at 30 and is the only visible item of a fresh report footer.
    reportFooter.lines << Rule(QStringLiteral("Line3"), 30);
    // Total1 to Total10 come first in the report footer (indices 0 to 9), as total expects. They
    // are right-aligned and hidden.
    for (int number = 1; number <= kTotalCount; ++number) {
        RptControl sum = Bound(QStringLiteral("Total%1").arg(number), RptControl::Kind::Sum, kTextLeft, 120,
                               kTextWidth, kTextHeight, bold);
        sum.alignment = Qt::AlignRight;
        sum.padding = kColumnPadding;
        sum.visible = false;
        reportFooter.controls << sum;
    }
    // The "Total:" label shares its row (top 120) with the totals and sits at the left.
    RptControl totalLabel =
        Label(QStringLiteral("lblTotal"), 15, 120, 1000, kTextHeight, QStringLiteral("Total:"), bold);
    totalLabel.visible = false;
    reportFooter.controls << totalLabel;
    // Kept for the template's sake; no report of the program shows them.
    for (const QString &name : {QStringLiteral("TotalM1"), QStringLiteral("TotalM2")}) {
        // TotalM1 and TotalM2 lie on a second row at top 480, hidden.
        RptControl sum = Bound(name, RptControl::Kind::Sum, kTextLeft, 480, kTextWidth, kTextHeight, bold);
        sum.visible = false;
        reportFooter.controls << sum;
    }
    RptControl costLabel =
        Label(QStringLiteral("lblTotalM"), 15, 480, 1000, kTextHeight, QStringLiteral("Total cost:"), bold);
    costLabel.visible = false;
    reportFooter.controls << costLabel;
}

// Every id maps to one of the five sections, which exist from construction.
RptSection &RptList::section(RptSectionId id)
{
    return m_sections[int(id)];
}

const RptSection &RptList::section(RptSectionId id) const
{
    return m_sections[int(id)];
}

// Reuses the const search; the const_cast is sound because *this is not const here.
RptControl *RptList::control(const QString &name)
{
    return const_cast<RptControl *>(std::as_const(*this).control(name));
}

const RptControl *RptList::control(const QString &name) const
{
    // Sections are searched in enum order and controls in list order, so the first control with
    // the name wins, even over a later one added with the same name.
    for (const RptSection &section : m_sections) {
        for (const RptControl &control : section.controls) {
            if (control.name == name)
                return &control;
        }
    }
    return nullptr;
}

RptLine *RptList::line(const QString &name)
{
    return const_cast<RptLine *>(std::as_const(*this).line(name));
}

const RptLine *RptList::line(const QString &name) const
{
    for (const RptSection &section : m_sections) {
        for (const RptLine &rule : section.lines) {
            if (rule.name == name)
                return &rule;
        }
    }
    return nullptr;
}

// The template keeps its columns in fixed places: headings after Label2 and
// Label3, text boxes first in the detail, totals first in the report footer.
RptControl &RptList::heading(int column)
{
    // Example: column 1 gives controls[2], lblHeader1, after Label2 and Label3. Columns run from 1
    // to 25.
    return section(RptSectionId::PageHeader).controls[1 + column];
}

RptControl &RptList::textBox(int column)
{
    // Example: column 1 gives controls[0], Text1.
    return section(RptSectionId::Detail).controls[column - 1];
}

RptControl &RptList::total(int number)
{
    return section(RptSectionId::ReportFooter).controls[number - 1];
}

const RptControl &RptList::heading(int column) const
{
    return section(RptSectionId::PageHeader).controls.at(1 + column);
}

const RptControl &RptList::textBox(int column) const
{
    return section(RptSectionId::Detail).controls.at(column - 1);
}

const RptControl &RptList::total(int number) const
{
    return section(RptSectionId::ReportFooter).controls.at(number - 1);
}

// New controls go after the template's, so the positional lookups still find the right ones.
RptControl &RptList::addControl(RptSectionId id, const RptControl &control)
{
    RptSection &target = section(id);
    target.controls.append(control);
    return target.controls.last();
}

void RptList::reset(const FormFont &font)
{
    // Empty when the data has no fields, so the boxes are then bound to no field.
    const QString firstField = m_data.fieldCount() > 0 ? m_data.fieldName(0) : QString();
    for (int column = 1; column <= kColumnCount; ++column) {
        RptControl &box = textBox(column);
        box.field = firstField;
        box.visible = false;
        // Text boxes and totals take the form font's italic setting; the headings keep their own.
        ApplyFont(box.font, font, true);
        RptControl &label = heading(column);
        label.visible = false;
        ApplyFont(label.font, font, false);
    }
    for (int number = 1; number <= kTotalCount; ++number) {
        RptControl &sum = total(number);
        sum.field = firstField;
        sum.visible = false;
        ApplyFont(sum.font, font, true);
    }
}

void RptList::setTitle(const QString &title)
{
    // Label1 always exists from the constructor, so the lookup is not null. Example: "Stock" gives
    // the caption "Stock -Report".
    control(QStringLiteral("Label1"))->caption = title;
    m_caption = title + QStringLiteral(" -Report");
}

void RptList::setSecondTitle(const QString &title)
{
    // An empty title leaves LabelCapt as it was, which is hidden in a fresh template.
    if (title.isEmpty())
        return;
    RptControl *second = control(QStringLiteral("LabelCapt"));
    second->caption = title;
    second->visible = true;
}

QString RptList::title() const
{
    return control(QStringLiteral("Label1"))->caption;
}

void RptList::setRuleWidths(int width)
{
    // Covers every rule in every section, hidden Line5 included; each rule's left edge is left
    // unchanged.
    for (RptSection &section : m_sections) {
        for (RptLine &rule : section.lines)
            rule.width = width;
    }
}

#pragma once

#include "ReportData.h"

#include <QFont>
#include <QList>
#include <QString>

struct FormFont;

// The banded report template every printed report of the program is built
// on: five sections holding labels, text boxes bound to a field of the
// report's data, sum boxes and horizontal rules. All positions and sizes are
// twips (1/1440 inch) relative to the top left of their section; a section is
// as tall as its height or as the lowest visible control or rule in it,
// whichever is more.

enum class RptSectionId { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

struct RptControl
{
    enum class Kind {
        Label,      // prints `caption`
        TextBox,    // prints the value of `field` in the current row
        PageNumber, // prints the number of the page
        Sum,        // prints the sum of `field` over all rows
    };

    QString name; // the control's name in the template: "Label1", "Text3", ...
    Kind kind = Kind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    QString caption; // label text
    QString field;   // bound field of the report's data
    Qt::Alignment alignment = Qt::AlignLeft;
    QFont font; // its size is a pixel size in twips (1 point = 20 twips)
    // Blank kept inside the box at its left and right, so that the values
    // of neighbouring columns never meet; at most an eighth of the width.
    int padding = 0;
    // Lines wider than the box wrap at blanks onto the next line (as many
    // as the height holds); otherwise they are cut at the box.
    bool wordWrap = false;
};

struct RptLine
{
    QString name; // "Line1" ... "Line6"
    int left = 0;
    int top = 0;
    int width = 0;
    bool visible = true;
};

struct RptSection
{
    RptSectionId id = RptSectionId::Detail;
    QString name;
    int height = 0; // designed height
    QList<RptControl> controls;
    QList<RptLine> lines;

    // The printed height: the designed height, grown to the lowest visible
    // control or rule.
    int printedHeight() const;
};

// Column k (1 to 25) is the heading lblHeader k in the page header and the
// text box Text k in the detail section; Total1 to Total10 in the report
// footer sum a field. The template's constants below are part of the layout.
class RptList
{
public:
    static constexpr int kColumnCount = 25;
    static constexpr int kTotalCount = 10;
    static constexpr int kReportHeaderHeight = 906;
    static constexpr int kPageHeaderHeight = 858;
    static constexpr int kDetailHeight = 375;
    static constexpr int kPageFooterHeight = 100;
    static constexpr int kReportFooterHeight = 860;
    static constexpr int kHeadingLeft = 75;
    static constexpr int kHeadingTop = 420;
    static constexpr int kHeadingWidth = 270;
    static constexpr int kHeadingHeight = 240;
    static constexpr int kTextLeft = 15;
    static constexpr int kTextTop = 45;
    static constexpr int kTextWidth = 270;
    static constexpr int kTextHeight = 255;
    // Margin kept free at the right of a page (the rules and the page-width
    // tests of column placement).
    static constexpr int kRightMargin = 1500;
    // Padding inside the boxes of the columns: headings, values and totals.
    static constexpr int kColumnPadding = 40;

    // A fresh template: every control at its designed place, the second
    // title, Line5 and the totals hidden, fonts of the template.
    RptList();

    RptSection &section(RptSectionId id);
    const RptSection &section(RptSectionId id) const;

    // A control or rule by its name (case-sensitive), nullptr when the
    // template has none.
    RptControl *control(const QString &name);
    const RptControl *control(const QString &name) const;
    RptLine *line(const QString &name);
    const RptLine *line(const QString &name) const;

    RptControl &heading(int column); // lblHeader1 .. lblHeader25
    RptControl &textBox(int column); // Text1 .. Text25
    RptControl &total(int number);   // Total1 .. Total10
    const RptControl &heading(int column) const;
    const RptControl &textBox(int column) const;
    const RptControl &total(int number) const;

    // Adds a control to a section (record cards place their own labels and
    // bound boxes) and returns it.
    RptControl &addControl(RptSectionId id, const RptControl &control);

    // The reset every report starts with: Text1..25 and Total1..10 bound to
    // the first field of the data and hidden, the headings hidden; fonts
    // from the form font (headings its name and size; text boxes and totals
    // also its italic setting). The columns used are shown again as they are
    // placed.
    void reset(const FormFont &font);

    // Report title (Label1) and the window caption: the title + " -Report".
    void setTitle(const QString &title);
    // A non-empty second title goes into LabelCapt, which is then shown.
    void setSecondTitle(const QString &title);
    QString title() const;
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    // The rows the report prints.
    ReportData &data() { return m_data; }
    const ReportData &data() const { return m_data; }

    // Every rule of the report (Line1 .. Line6) gets this width.
    void setRuleWidths(int width);

    // Whether the report was laid out for a landscape page.
    bool landscape = false;

private:
    RptSection m_sections[5];
    QString m_caption;
    ReportData m_data;
};

// The template fonts: sizes in twips as pixel sizes.
QFont ReportFont(const QString &family, double points, bool bold = false, bool italic = false);

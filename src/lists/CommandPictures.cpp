/*
 * Supplies one picture per list command. CommandPicture tries the icon theme's standard names from
 * ThemeNames in order and returns the first one the theme has; otherwise it falls back to
 * DrawnCommandPicture. The fallback pictures are painted by Draw in vector form on a 32-unit
 * canvas, using the Page, Box and Arrow helpers and a shared set of colours. Drawn scales that
 * canvas to a given pixel size. DrawnCommandPicture renders a command at five sizes into one QIcon
 * and keeps it in a function-local hash, so each command is painted at most once per run.
 */
#include "CommandPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// Pictures are drawn on a 32 x 32 canvas and scaled to each size.
constexpr double kCanvas = 32;

// Colours shared by several pictures, so that outlines, paper, boxes and arrows look alike from
// command to command.
const QColor kOutline(60, 60, 60);
const QColor kPaper(255, 255, 255);
const QColor kCardboard(196, 150, 90);
const QColor kGreen(40, 150, 50);
const QColor kBlue(40, 100, 200);
const QColor kOrange(230, 130, 20);
const QColor kRed(200, 30, 30);

// A sheet with its top right corner folded over. The fold is a third of the box width: for the New
// page (x 4 to 22) the fold is 6, so the cut runs from (16,2) to (22,8). The filled path skips
// that corner, and the polyline afterwards draws the fold's two inner edges over the paper.
void Page(QPainter &painter, const QRectF &box)
{
    const double fold = box.width() / 3;
    QPainterPath page;
    page.moveTo(box.topLeft());
    page.lineTo(box.right() - fold, box.top());
    page.lineTo(box.right(), box.top() + fold);
    page.lineTo(box.bottomRight());
    page.lineTo(box.bottomLeft());
    page.closeSubpath();
    painter.setPen(QPen(kOutline, 1.5));
    painter.setBrush(kPaper);
    painter.drawPath(page);
    painter.drawPolyline(QPolygonF{QPointF(box.right() - fold, box.top()),
                                   QPointF(box.right() - fold, box.top() + fold),
                                   QPointF(box.right(), box.top() + fold)});
}

// A cardboard box whose lid line sits a third of the way down. For the Receive box (top 17, height
// 13) that is y ≈ 21.3.
void Box(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(kOutline, 1.5));
    painter.setBrush(kCardboard);
    painter.drawRect(box);
    painter.drawLine(QPointF(box.left(), box.top() + box.height() / 3),
                     QPointF(box.right(), box.top() + box.height() / 3));
}

// A thick arrow from one point to another, its head at the end.
void Arrow(QPainter &painter, QPointF from, QPointF to, const QColor &colour)
{
    // The head is a triangle whose base lies 8 units back from the tip. `back` runs from the tip
    // toward the start and is cut to 8, so back.p2() is the middle of the base; its normal, cut to
    // 5.6, gives the offset to the base corners. For (16,1)→(16,22) the base centre is (16,14) and
    // the corners are (10.4,14) and (21.6,14).
    const QLineF shaft(from, to);
    const double head = 8;
    QLineF back(to, from);
    back.setLength(head);
    QLineF side = back.normalVector();
    side.setLength(head * 0.7);
    const QPointF across = side.p2() - side.p1();
    painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::FlatCap));
    // The 4-wide shaft stops at the head's base. FlatCap keeps it from poking past that base, and
    // the head drawn next covers the joint.
    painter.drawLine(QLineF(from, back.p2()));
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF{to, back.p2() + across, back.p2() - across});
}

// Paints one command in canvas units. Each case sets its own pen and brush before drawing, because
// the painter keeps whatever state the previous call or helper left behind.
void Draw(QPainter &painter, ListCommand command)
{
    switch (command) {
    case ListCommand::New:
        Page(painter, QRectF(4, 2, 18, 26));
        painter.setPen(QPen(kGreen.darker(130), 1));
        painter.setBrush(kGreen);
        painter.drawEllipse(QPointF(23, 23), 7.5, 7.5);
        painter.setPen(QPen(kPaper, 3));
        painter.drawLine(QPointF(23, 18.5), QPointF(23, 27.5));
        painter.drawLine(QPointF(18.5, 23), QPointF(27.5, 23));
        break;
    case ListCommand::Edit: {
        Page(painter, QRectF(4, 2, 20, 28));
        // A pencil across the page, its point at the lower left.
        painter.setPen(QPen(kOutline, 1));
        // The pencil's body is a slanted quadrilateral; the tip is a triangle sharing the body's
        // lower edge (11,21)–(15,25) and ending at (9,27).
        painter.setBrush(QColor(250, 200, 40));
        painter.drawPolygon(QPolygonF{QPointF(26, 6), QPointF(30, 10), QPointF(15, 25), QPointF(11, 21)});
        painter.setBrush(QColor(240, 210, 170));
        painter.drawPolygon(QPolygonF{QPointF(11, 21), QPointF(15, 25), QPointF(9, 27)});
        break;
    }
    case ListCommand::Delete:
        painter.setPen(QPen(kRed, 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(7, 7), QPointF(25, 25));
        painter.drawLine(QPointF(25, 7), QPointF(7, 25));
        break;
    case ListCommand::Find:
        // The handle is drawn before the lens, so the filled lens covers the handle's inner end.
        painter.setPen(QPen(QColor(110, 70, 30), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(19, 19), QPointF(28, 28));
        painter.setPen(QPen(kOutline, 2.5));
        painter.setBrush(QColor(190, 225, 250));
        painter.drawEllipse(QPointF(13, 13), 9, 9);
        break;
    case ListCommand::Receive:
        // Receive and Ship share the same box and differ only in the arrow. Here the arrow points
        // down and ends at y 22, inside the box (top 17); Ship's arrow starts inside and points up
        // out of it.
        Box(painter, QRectF(4, 17, 24, 13));
        Arrow(painter, QPointF(16, 1), QPointF(16, 22), kGreen);
        break;
    case ListCommand::Ship:
        Box(painter, QRectF(4, 17, 24, 13));
        Arrow(painter, QPointF(16, 24), QPointF(16, 1), kOrange);
        break;
    case ListCommand::Transfer:
        Box(painter, QRectF(1, 18, 11, 11));
        Box(painter, QRectF(20, 18, 11, 11));
        Arrow(painter, QPointF(3, 9), QPointF(30, 9), kBlue);
        break;
    case ListCommand::Print:
        painter.setPen(QPen(kOutline, 1.5));
        painter.setBrush(kPaper);
        // Drawing order makes the layers: the sheet in the top tray first, then the printer body
        // over its lower part, then the output sheet with two lines over the body.
        painter.drawRect(QRectF(9, 2, 14, 10));
        painter.setBrush(QColor(150, 150, 160));
        painter.drawRoundedRect(QRectF(2, 11, 28, 12), 2, 2);
        painter.setBrush(kPaper);
        painter.drawRect(QRectF(8, 19, 16, 11));
        painter.setPen(QPen(kOutline, 1));
        painter.drawLine(QPointF(11, 23), QPointF(21, 23));
        painter.drawLine(QPointF(11, 26), QPointF(21, 26));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kGreen);
        painter.drawEllipse(QPointF(26, 15), 1.5, 1.5);
        break;
    case ListCommand::Labels: {
        // A label with the bars of a bar code.
        painter.setPen(QPen(kOutline, 1.5));
        painter.setBrush(kPaper);
        painter.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kOutline);
        // Each pair is a bar's left x and its width; every bar runs from y 10 to 22.
        for (const auto &[x, width] : std::array{std::pair{6.0, 1.5}, std::pair{9.0, 3.0}, std::pair{13.5, 1.5},
                                                 std::pair{16.5, 1.5}, std::pair{19.5, 3.0}, std::pair{24.0, 1.5}})
            painter.drawRect(QRectF(x, 10, width, 12));
        break;
    }
    case ListCommand::ExportCsv: {
        // A table's page with an arrow leaving it to the right.
        const QRectF page(2, 2, 18, 26);
        Page(painter, page);
        painter.setPen(QPen(kOutline, 1));
        // Rows every 4 units while above the page bottom (28) minus 2, so rows at y 11, 15, 19 and
        // 23. The vertical line at x 10 then splits them into two columns.
        for (double y = 11; y < page.bottom() - 2; y += 4)
            painter.drawLine(QPointF(page.left() + 3, y), QPointF(page.right() - 3, y));
        painter.drawLine(QPointF(page.left() + 8, 9), QPointF(page.left() + 8, page.bottom() - 3));
        // The arrow starts inside the page (which ends at x 20) and leaves it to x 31.
        Arrow(painter, QPointF(12, 22), QPointF(31, 22), kBlue);
        break;
    }
    case ListCommand::Filter:
        painter.setPen(QPen(kOutline, 1.5));
        painter.setBrush(QColor(90, 130, 190));
        painter.drawPolygon(QPolygonF{QPointF(3, 4), QPointF(29, 4), QPointF(19, 16), QPointF(19, 27),
                                      QPointF(13, 30), QPointF(13, 16)});
        break;
    case ListCommand::Options:
        // Three sliders, each with its knob at another place.
        for (const auto &[y, knob] :
             std::array{std::pair{7.0, 20.0}, std::pair{16.0, 10.0}, std::pair{25.0, 23.0}}) {
            painter.setPen(QPen(kOutline, 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(3, y), QPointF(29, y));
            painter.setPen(QPen(kOutline, 1.5));
            painter.setBrush(QColor(220, 220, 220));
            painter.drawRect(QRectF(knob - 3, y - 4, 6, 8));
        }
        break;
    case ListCommand::Help: {
        painter.setPen(QPen(kBlue.darker(130), 1.5));
        painter.setBrush(kBlue);
        painter.drawEllipse(QPointF(16, 16), 14, 14);
        // The question mark as strokes, so no font is needed.
        QPainterPath mark;
        // The question mark's hook is two cubic strokes, drawn with no brush so the path is not
        // filled; the dot below is a separate filled circle.
        mark.moveTo(11, 12);
        mark.cubicTo(11, 5, 22, 5, 21, 12);
        mark.cubicTo(20.5, 16, 16, 16, 16, 20);
        painter.setPen(QPen(kPaper, 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPaper);
        painter.drawEllipse(QPointF(16, 25), 2.2, 2.2);
        break;
    }
    }
}

QPixmap Drawn(ListCommand command, int size)
{
    QPixmap picture(size, size);
    // A new QPixmap's contents are undefined, so it is filled transparent first; whatever the
    // picture leaves uncovered stays see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit canvas onto `size` pixels: 16 gives a factor of 0.5, 48 gives 1.5. Pen
    // widths scale too, so a 1.5 outline is 0.75 px at 16.
    painter.scale(size / kCanvas, size / kCanvas);
    Draw(painter, command);
    return picture;
}

// Standard icon names, the most fitting first.
QStringList ThemeNames(ListCommand command)
{
    // Labels gets an empty list, so CommandPicture always falls back to the drawn bar-code label
    // for it.
    switch (command) {
    case ListCommand::New:
        return {QStringLiteral("document-new")};
    case ListCommand::Edit:
        return {QStringLiteral("document-edit"), QStringLiteral("document-properties")};
    case ListCommand::Delete:
        return {QStringLiteral("edit-delete")};
    case ListCommand::Find:
        return {QStringLiteral("edit-find")};
    case ListCommand::Receive:
        return {QStringLiteral("go-down")};
    case ListCommand::Ship:
        return {QStringLiteral("go-up")};
    case ListCommand::Transfer:
        return {QStringLiteral("go-next")};
    case ListCommand::Print:
        return {QStringLiteral("document-print")};
    case ListCommand::Labels:
        return {};
    case ListCommand::ExportCsv:
        return {QStringLiteral("document-export"), QStringLiteral("document-save-as")};
    case ListCommand::Filter:
        return {QStringLiteral("view-filter")};
    case ListCommand::Options:
        return {QStringLiteral("preferences-system"), QStringLiteral("configure")};
    case ListCommand::Help:
        return {QStringLiteral("help-contents"), QStringLiteral("help-browser")};
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace

const QList<ListCommand> &AllListCommands()
{
    // The order must follow the enum's declaration order, as the header promises.
    static const QList<ListCommand> commands = {
        ListCommand::New,       ListCommand::Edit,   ListCommand::Delete,   ListCommand::Find,
        ListCommand::Receive,   ListCommand::Ship,   ListCommand::Transfer, ListCommand::Print,
        ListCommand::Labels,    ListCommand::ExportCsv, ListCommand::Filter, ListCommand::Options,
        ListCommand::Help};
    return commands;
}

QIcon DrawnCommandPicture(ListCommand command)
{
    // Keyed by the command's integer value. Entries are added on first request and never removed.
    static QHash<int, QIcon> made;
    auto picture = made.constFind(static_cast<int>(command));
    if (picture == made.constEnd()) {
        QIcon icon;
        // QIcon serves the pixmap that best matches the requested size, so these common toolbar
        // and menu sizes are drawn exactly rather than rescaled.
        for (const int size : {16, 22, 24, 32, 48})
            icon.addPixmap(Drawn(command, size));
        // insert returns an iterator to the new entry, which is reused for the return below.
        picture = made.insert(static_cast<int>(command), icon);
    }
    return picture.value();
}

QIcon CommandPicture(ListCommand command)
{
    // The theme can change while the program runs; its look-up is cached by Qt.
    for (const QString &name : ThemeNames(command)) {
        // The first name the theme has wins. If none matches, including the empty list for Labels,
        // the drawn picture is used.
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return DrawnCommandPicture(command);
}

#include "WindowFit.h"

#include "ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

FieldScroller::FieldScroller(QWidget *fields, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("FieldScroller"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Tab passes from field to field; the scroller follows the focus.
    setFocusPolicy(Qt::NoFocus);
    setWidget(fields);
    // The fields paint the window's background (the scroll area fills them).
    viewport()->setAutoFillBackground(false);
}

QSize FieldScroller::wholeSize() const
{
    const int frame = 2 * frameWidth();
    const QWidget *fields = widget();
    if (!fields)
        return {frame, frame};
    return fields->sizeHint().expandedTo(fields->minimumSizeHint()) + QSize(frame, frame);
}

QSize FieldScroller::sizeHint() const
{
    const QSize whole = wholeSize();
    if (!m_room.isValid())
        return whole;
    QSize size = whole.boundedTo(m_room);
    // A cut side brings a scroll bar, which takes room across it.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (whole.height() > m_room.height())
        size.setWidth(std::min(whole.width() + bar, std::max(m_room.width(), size.width())));
    if (whole.width() > size.width())
        size.setHeight(std::min(whole.height() + bar, std::max(m_room.height(), size.height())));
    return size;
}

QSize FieldScroller::minimumSizeHint() const
{
    // Some lines of fields stay visible however small the screen.
    const int line = fontMetrics().height();
    return wholeSize().boundedTo(QSize(12 * line, 4 * line));
}

void FieldScroller::setRoom(const QSize &room)
{
    if (room == m_room)
        return;
    m_room = room;
    updateGeometry();
}

FieldScroller *ScrollingFields(QWidget *fields)
{
    return new FieldScroller(fields);
}

QMargins FrameAllowance(const QWidget &window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins platform(inner.left() - outer.left(), inner.top() - outer.top(),
                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // A frame being made can report margins below zero for a moment.
    const bool plausible = platform.left() >= 0 && platform.top() >= 0 && platform.right() >= 0 &&
                           platform.bottom() >= 0;
    if (plausible && !platform.isNull())
        return platform;
    // Not framed yet: a title bar of about a text line and thin borders.
    const int line = window.fontMetrics().height();
    return {4, line + 8, 4, 4};
}

void FitToScreen(QWidget &window, FitMode mode)
{
    if (!window.isWindow() || !window.screen())
        return;
    const QRect available = window.screen()->availableGeometry();
    const QSize room = RoomInside(available, FrameAllowance(window));
    QLayout *layout = window.layout();
    const bool fixedSize = layout && layout->sizeConstraint() == QLayout::SetFixedSize;
    const QList<FieldScroller *> scrollers = window.findChildren<FieldScroller *>();

    const auto settle = [&] {
        if (layout) {
            layout->invalidate();
            layout->activate();
        }
        return window.sizeHint().expandedTo(window.minimumSizeHint());
    };
    for (FieldScroller *scroller : scrollers)
        scroller->setRoom(QSize());
    QSize wanted = settle();
    const QSize excess = (wanted - room).expandedTo(QSize(0, 0));
    if (!excess.isNull() && !scrollers.isEmpty()) {
        // The largest form gives way (an editor's page of fields).
        FieldScroller *largest = *std::max_element(
            scrollers.cbegin(), scrollers.cend(), [](const FieldScroller *a, const FieldScroller *b) {
                const QSize sa = a->wholeSize();
                const QSize sb = b->wholeSize();
                return sa.width() * sa.height() < sb.width() * sb.height();
            });
        largest->setRoom((largest->wholeSize() - excess).expandedTo(largest->minimumSizeHint()));
        wanted = settle();
    }
    // On opening, a window the program did not size itself takes its
    // preferred size; a size the program set (a stored one), and any size
    // later, is only made smaller where the screen is.
    const bool preferred = mode == FitMode::Opening && !window.testAttribute(Qt::WA_Resized);
    if (!fixedSize)
        window.resize(SizeWithin(preferred ? wanted : window.size(), room));
    const bool place = mode != FitMode::Opening || !qobject_cast<QDialog *>(&window);
    if (place) {
        const QRect frame = window.geometry().marginsAdded(FrameAllowance(window));
        const QPoint inside = PositionWithin(frame, available);
        if (inside != frame.topLeft())
            window.move(inside);
    }
}

namespace {

// Fits a dialog when it is shown (before its centring), and once more when the
// window manager has framed it and the dialog has taken its data and fonts.
class DialogFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow()) {
                FitToScreen(*dialog, FitMode::Opening);
                fitWhenFramed(dialog, kFrameTries);
            }
        }
        return false;
    }

private:
    static constexpr int kFrameTries = 20;

    void fitWhenFramed(const QPointer<QDialog> &shown, int triesLeft)
    {
        if (!shown || !shown->isVisible())
            return;
        // The frame's size decides where the dialog fits; a platform without
        // frames (or one slow to tell them) is waited for a moment only.
        const QRect frame = shown->frameGeometry();
        const bool framed = frame != shown->geometry() && frame.contains(shown->geometry());
        if (!framed && triesLeft > 0) {
            QTimer::singleShot(50, this, [this, shown, triesLeft] { fitWhenFramed(shown, triesLeft - 1); });
            return;
        }
        FitToScreen(*shown, FitMode::Shown);
    }
};

} // namespace

void KeepDialogsOnScreen()
{
    static QPointer<DialogFitter> fitter;
    if (fitter || !qApp)
        return;
    fitter = new DialogFitter(qApp);
    qApp->installEventFilter(fitter);
}

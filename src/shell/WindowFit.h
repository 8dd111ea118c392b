#pragma once

#include <QMargins>
#include <QScrollArea>

// A scroll area around a form's fields. It asks for the room of the whole form
// and, where the screen is smaller, gives way to scroll bars, so that every
// field can be reached while the buttons outside it stay in view.
class FieldScroller : public QScrollArea
{
    Q_OBJECT

public:
    explicit FieldScroller(QWidget *fields, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The most the scroller asks for; an invalid size asks for the whole form.
    void setRoom(const QSize &room);
    // The size that shows every field without scroll bars.
    QSize wholeSize() const;

private:
    QSize m_room;
};

// Puts a form's fields into a scroller (frameless, on the form's background).
FieldScroller *ScrollingFields(QWidget *fields);

// The margins of a window's frame: the platform's once it is framed, before
// that an allowance for a title bar and borders.
QMargins FrameAllowance(const QWidget &window);

enum class FitMode {
    Opening, // about to be shown: a window not sized by the program takes its preferred size
    Shown,   // shown: the window is only made smaller and moved where the screen needs it
};

// Sizes a top-level window to its screen. A dialog of fixed size has its
// field scroller give way by what the screen lacks; any other window takes
// its preferred size on opening where the screen allows it (unless the
// program sized it, a stored size), and is made smaller where the screen is.
// The window is moved into the screen, except a dialog that is opening: its
// own centring, which keeps it on the screen, places it.
void FitToScreen(QWidget &window, FitMode mode);

// Fits every dialog of the program to its screen when it is first shown.
// Called once at start-up.
void KeepDialogsOnScreen();

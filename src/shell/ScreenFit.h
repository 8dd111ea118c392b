#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Rules for sizing windows to the screen they are shown on, in plain numbers.

// The main window on a first start: four fifths of the available area,
// centred in it.
QRect FirstStartPlacement(const QRect &available);

// The size a window opens at: its preferred size where the room allows it,
// otherwise as much as the room gives (its fields then scroll).
QSize SizeWithin(const QSize &preferred, const QSize &room);

// The top-left corner that keeps a frame of this size inside the available
// area: a frame that fits is moved in as little as needed; one that does not
// keeps its top-left corner (title bar and first fields) on the screen.
QPoint PositionWithin(const QRect &frame, const QRect &available);

// The room a window of these frame margins has inside the available area.
QSize RoomInside(const QRect &available, const QMargins &frame);

#include "ScreenFit.h"

#include <algorithm>

QRect FirstStartPlacement(const QRect &available)
{
    const QSize size(available.width() * 4 / 5, available.height() * 4 / 5);
    const QPoint topLeft(available.left() + (available.width() - size.width()) / 2,
                         available.top() + (available.height() - size.height()) / 2);
    return {topLeft, size};
}

QSize SizeWithin(const QSize &preferred, const QSize &room)
{
    return preferred.boundedTo(room).expandedTo(QSize(1, 1));
}

QPoint PositionWithin(const QRect &frame, const QRect &available)
{
    const auto place = [](int start, int length, int first, int room) {
        // Past the far edge first, then back over the near one: the start
        // (the title bar, the first fields) wins when the frame is too large.
        start = std::min(start, first + room - length);
        return std::max(start, first);
    };
    return {place(frame.left(), frame.width(), available.left(), available.width()),
            place(frame.top(), frame.height(), available.top(), available.height())};
}

QSize RoomInside(const QRect &available, const QMargins &frame)
{
    return QSize(available.width() - frame.left() - frame.right(),
                 available.height() - frame.top() - frame.bottom())
        .expandedTo(QSize(1, 1));
}

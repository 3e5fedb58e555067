/*
 * Moves a frame into an area along each axis on its own, keeping its size.
 */
#include "platform/ScreenFit.h"

#include <algorithm>

QRect FitOnScreen(const QRect &frame, const QRect &area)
{
    if (!area.isValid())
        return frame;
    auto place = [](int pos, int size, int lo, int extent) {
        if (size >= extent)
            return lo;
        // E.g. x 900, width 200, area x 0 width 1000: clamped to 800.
        return std::clamp(pos, lo, lo + extent - size);
    };
    QRect r = frame;
    r.moveTo(place(frame.x(), frame.width(), area.x(), area.width()),
             place(frame.y(), frame.height(), area.y(), area.height()));
    return r;
}

#pragma once
// Where a window may open: wholly on the visible desktop of its screen.
#include <QRect>

// The window's frame moved the least distance that puts it inside area. A frame wider
// or taller than area keeps its size and is aligned to area's left or top edge, so its
// title bar stays reachable.
QRect FitOnScreen(const QRect &frame, const QRect &area);

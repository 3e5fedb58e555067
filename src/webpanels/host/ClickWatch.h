#pragma once
// The user's clicks in a window that another process draws into. The host's browser
// lies in a window of ours; its clicks go to the host, not to us. A grab on our window
// lets each press of a mouse button (and of Enter) pass through us first: we note it
// and hand it on unchanged, as a window manager does for click-to-focus.
#include <QWidget>
#include <functional>

// Calls clicked for every left or middle button press and every Enter pressed in
// container's window or the windows within it, as long as container lives. Does
// nothing where the desktop is not X11.
void WatchClicks(QWidget *container, std::function<void()> clicked);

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

// X11 gives a key to the window under the pointer when it lies within the window that has
// the focus. A window of the host lies within the program's: it must never take the keys
// meant for the program's window this way (Esc for an alert, typing in the main window).
// Does nothing where the desktop is not X11.
void KeepKeysOut(QWidget *window);

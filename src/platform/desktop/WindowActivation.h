#pragma once
// Brings a window forward for a start the user just made elsewhere (a second start that
// handed over to us). Wayland lets a window take the focus only with the activation
// token the compositor gave that start's launcher (xdg-activation); X11 and Windows
// take the window system's own activation.
#include <QByteArray>

class QWindow;

namespace WindowActivation {
// True on a Wayland session.
bool OnWayland();
// Hands the token to the compositor for window (shown); false where there is no way to
// (no token, not Wayland, a compositor without xdg-activation, a build without it).
// The compositor may still refuse.
bool ActivateWithToken(QWindow *window, const QByteArray &token);
} // namespace WindowActivation

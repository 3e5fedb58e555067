/*
 * Sets up a frameless window that sits on the desktop beneath ordinary windows. Prepare sets its
 * flags and attributes before the first show, and on an X11 session it also writes window-manager
 * state atoms that keep the window off the taskbar and pager. AttachToDesktop later puts the shown
 * window under the desktop window on Windows, or lowers it elsewhere. MaskCutsWindow decides by
 * platform name whether translucency is needed, which is only on Wayland.
 */
#include "platform/desktop/NoteWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(CORVINA_HAVE_XCB)
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace {
#ifdef CORVINA_HAVE_XCB
// Asks the X server for the atom of name and blocks for the reply; a failed request yields
// XCB_ATOM_NONE. The reply is allocated by xcb, hence free, which also accepts null.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The window manager reads these before it maps the window; Qt keeps states it does not know.
void skipTaskbar(QWidget *w)
{
    // Without an X11 native interface or connection nothing is written and the window keeps its
    // default state.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t atoms[] = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"), internAtom(c, "_NET_WM_STATE_SKIP_PAGER"),
                                internAtom(c, "_NET_WM_STATE_BELOW")};
    // Replaces the whole _NET_WM_STATE list with the three atoms, in 32-bit format with a count of
    // 3. winId here makes the native window if it does not exist yet.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()), state, XCB_ATOM_ATOM, 32, 3,
                        atoms);
    xcb_flush(c);
}
#endif
} // namespace

namespace NoteWindow {

bool MaskCutsWindow()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void Prepare(QWidget *w)
{
    if (!MaskCutsWindow())
        w->setAttribute(Qt::WA_TranslucentBackground);
    // A tool window has no taskbar button; stays-on-bottom keeps it under ordinary windows.
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    w->setAttribute(Qt::WA_QuitOnClose, false);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
#ifdef CORVINA_HAVE_XCB
    // The build may include XCB yet run under Wayland, so the atoms are written only on the xcb
    // platform.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        skipTaskbar(w);
#endif
}

void AttachToDesktop(QWidget *w)
{
#ifdef Q_OS_WIN
    // When no Progman window is found, the window stays top-level.
    if (HWND progman = FindWindowW(L"Progman", nullptr))
        SetParent(reinterpret_cast<HWND>(w->winId()), progman);
#else
    w->lower();
#endif
}

} // namespace NoteWindow

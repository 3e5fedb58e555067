#pragma once
// Puts a WebPanel on a window: the clip area, the browser shifted inside it and
// the covering panel above it until the first completed top document.
#include <QRect>

class IBrowserView;
class IShell;
class QWidget;
class WebPanel;
class TNoteWebPanels;
struct TAppContext;

// Whether panels may make browsers, for the whole program like the engine itself:
// not from a main window's creation until its first paint (the window shows before
// the engine starts), and never while the user's switch ([System] WebPanels) is off.
namespace BrowserViews {
bool Allowed();
// Holds browsers back until window's first paint (or its end, unpainted).
void HoldUntilFirstPaint(QWidget *window);
// Off: every panel gives up its browser and shows its cover again.
void SetSwitchOn(bool on);
// Whether this run can have browsers at all (it started with the switch off and
// so without the engine's graphics: turned on, the panels show at the next start).
void SetEngineAvailable(bool available);
bool EngineAvailable();
// The panel makes its browser only while browsers are allowed (after the main window's
// first paint, with the switch on) and gives it up when they no longer are.
void Follow(WebPanel *panel);
// Left alone this long (no pointer or key in any of the program's windows, the pointer on
// no page), every panel rests as a still picture of its page, and the web host ends with
// the last browser; the first input wakes them. 0: never.
inline constexpr int QuietRestMs = 60 * 1000;
void SetQuietRest(int ms);
} // namespace BrowserViews

// A browser for panel as a child of parent (its widget in *widget): drawn by the web
// host where the desktop allows, else by the engine in this process. Give it back with
// DisposeBrowserView.
IBrowserView *MakeBrowserView(WebPanel *panel, QWidget *parent, IShell *shell, QWidget **widget);
void DisposeBrowserView(IBrowserView *view);

// A resting panel's picture is no dead picture: the pointer over its cover (or a click
// on it) wakes the page, so that the click, or the next one, reaches a live page.
void WakeOnPointer(WebPanel *panel, QWidget *cover);

// clip: the visible area; cover: a child of clip or a sibling lying above it.
// The browser (named like the panel) is made by the panel once clip is on screen
// and the panel has something to show, as a child of clip at browserRect; the
// panel follows clip's showing and hiding. Links clicked in it open through shell.
void AttachWebPanel(WebPanel *panel, QWidget *clip, QWidget *cover, const QRect &browserRect, IShell *shell);

// For windows that hold a placeholder named like its cover (web1Panel, web2Panel):
// the placeholder stays the cover; a clip area of its geometry is put beneath it.
// An empty browserRect shifts the browser by (0, -3) and makes it 22 x 20 larger,
// so the page's border falls outside the visible part. The browser is made at the
// panel's first navigation.
void InstallWebPanel(QWidget *placeholder, WebPanel *panel, IShell *shell, const QRect &browserRect = {});

// The reminder window's or the shutdown warning's strip; call NavigateToAddress()
// on the returned panel each time the window is shown.
WebPanel *InstallAlertWebPanel(QWidget *web1Panel, const TAppContext &ctx);

// The desktop note's two panels; call NavigateAll() once when the note is created.
TNoteWebPanels *InstallNoteWebPanels(QWidget *web1Panel, QWidget *web2Panel, const TAppContext &ctx);

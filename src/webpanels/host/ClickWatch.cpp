/*
 * Notes the user's mouse presses and Enter keys in windows that another process draws into, on X11
 * only. WatchClicks registers a widget's native window with one process-wide native event filter.
 * The filter grabs buttons 1 and 2 and the Enter keycodes synchronously on that window. Each
 * grabbed press is replayed to its target and then reported through the widget's callback.
 * KeepKeysOut instead clears the key bits from a window's own event mask. Both functions return
 * without effect when there is no X11 connection.
 */
#include "webpanels/host/ClickWatch.h"

#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <map>

#ifdef CORVINA_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>
#include <cstdlib>
#endif

#ifdef CORVINA_HAVE_XCB
namespace {

// These are the X keysyms for Return and keypad Enter, looked up in the server's keyboard mapping
// to find which keycodes to grab.
constexpr quint32 KeyReturn = 0xff0d;
constexpr quint32 KeyKpEnter = 0xff8d;

class ClickFilter : public QAbstractNativeEventFilter {
public:
    static ClickFilter &instance()
    {
        // The filter is made and installed on the first watch, then kept for the program's life,
        // so the destroyed handlers may safely hold this.
        static ClickFilter *filter = [] {
            auto *f = new ClickFilter;
            qGuiApp->installNativeEventFilter(f);
            return f;
        }();
        return *filter;
    }

    void watch(QWidget *w, xcb_connection_t *c, std::function<void()> clicked)
    {
        const xcb_window_t win = xcb_window_t(w->winId());
        // The map is keyed by native window id, so watching the same window again replaces its
        // callback.
        m_watched[win] = {QPointer<QWidget>(w), std::move(clicked)};
        // Synchronous grabs: the press waits for us, then goes on as if we were not here.
        for (uint8_t button : {uint8_t(XCB_BUTTON_INDEX_1), uint8_t(XCB_BUTTON_INDEX_2)})
            xcb_grab_button(c, 0, win, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC,
                            XCB_NONE, XCB_NONE, button, XCB_MOD_MASK_ANY);
        // Enter keycodes are read once; an empty result (no reply, or no such key) is looked up
        // again on the next watch.
        if (m_enterKeys.empty())
            m_enterKeys = enterKeys(c);
        for (xcb_keycode_t key : m_enterKeys)
            xcb_grab_key(c, 0, win, XCB_MOD_MASK_ANY, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        xcb_flush(c);
        QObject::connect(w, &QObject::destroyed, [this, win] { m_watched.erase(win); });
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *e = static_cast<xcb_generic_event_t *>(message);
        // The high bit only marks an event sent by another client; masking it treats both kinds
        // alike.
        const uint8_t kind = e->response_type & 0x7f;
        if (kind != XCB_BUTTON_PRESS && kind != XCB_KEY_PRESS)
            return false;
        // button and key presses share their layout
        auto *press = reinterpret_cast<xcb_button_press_event_t *>(e);
        // For a grabbed press this is the grab window, even when the pointer was over a child
        // window of the host.
        auto it = m_watched.find(press->event);
        if (it == m_watched.end())
            return false;
        // Only Enter is grabbed; any other key reaching this window is the program's own
        // (Esc in an alert with the pointer over its strip) and goes on to its focus.
        if (kind == XCB_KEY_PRESS
            && std::find(m_enterKeys.begin(), m_enterKeys.end(), press->detail) == m_enterKeys.end())
            return false;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11) {
            // Replay unfreezes the device held by the synchronous grab and resends the press to
            // the window it was meant for; without it, input stays frozen.
            xcb_allow_events(x11->connection(),
                             kind == XCB_BUTTON_PRESS ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_REPLAY_KEYBOARD,
                             press->time);
            xcb_flush(x11->connection());
        }
        if (it->second.widget && it->second.clicked)
            it->second.clicked();
        return true; // the press was the host's, not ours
    }

private:
    static std::vector<xcb_keycode_t> enterKeys(xcb_connection_t *c)
    {
        std::vector<xcb_keycode_t> keys;
        const xcb_setup_t *setup = xcb_get_setup(c);
        // The mapping is one flat table with per keysyms for each keycode, so keycode min+k starts
        // at index k*per.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *r = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!r)
            return keys;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
        const int per = r->keysyms_per_keycode;
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < per; ++i)
                if (syms[k * per + i] == KeyReturn || syms[k * per + i] == KeyKpEnter) {
                    keys.push_back(xcb_keycode_t(setup->min_keycode + k));
                    // Each keycode is added once, whichever of its keysyms matched.
                    break;
                }
        std::free(r);
        return keys;
    }

    struct Watched {
        QPointer<QWidget> widget;
        std::function<void()> clicked;
    };
    std::map<xcb_window_t, Watched> m_watched;
    std::vector<xcb_keycode_t> m_enterKeys;
};

} // namespace
#endif

void WatchClicks(QWidget *container, std::function<void()> clicked)
{
#ifdef CORVINA_HAVE_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!container || !x11 || !x11->connection())
        return;
    ClickFilter::instance().watch(container, x11->connection(), std::move(clicked));
#else
    Q_UNUSED(container);
    Q_UNUSED(clicked);
#endif
}

void KeepKeysOut(QWidget *window)
{
#ifdef CORVINA_HAVE_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t win = xcb_window_t(window->winId());
    // The current mask is read first so that every other selected event is kept; only the two key
    // bits are cleared.
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr);
    if (!a)
        return;
    // Not selected here, a key goes on to the window above: the program's, which holds the focus.
    const uint32_t mask = a->your_event_mask & ~uint32_t(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    std::free(a);
    xcb_change_window_attributes(c, win, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
#else
    Q_UNUSED(window);
#endif
}

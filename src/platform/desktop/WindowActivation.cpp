/*
 * Hands a launcher's activation token to a Wayland compositor so that an already shown window may
 * take the focus. ActivateWithToken fetches the wl_display and the window's wl_surface through
 * Qt's native interface. It binds xdg_activation_v1 on a private event queue with one round trip,
 * sends activate, and destroys every temporary object again. With an empty token, off Wayland, or
 * in a build without the protocol, it returns false.
 */
#include "platform/desktop/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef CORVINA_HAVE_WAYLAND_ACTIVATION
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>

#include "xdg-activation-v1-client-protocol.h"

namespace {
// Filled in by onGlobal during the round trip; it stays null when the compositor announces no
// xdg_activation_v1.
struct Globals {
    xdg_activation_v1 *activation = nullptr;
};

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    // Only the first matching global is bound, at version 1.
    if (!globals->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        globals->activation =
            static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener RegistryListener{onGlobal, onGlobalRemove};
} // namespace
#endif

namespace WindowActivation {

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool ActivateWithToken(QWindow *window, const QByteArray &token)
{
    if (!window || token.isEmpty() || !OnWayland())
        return false;
#ifdef CORVINA_HAVE_WAYLAND_ACTIVATION
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return false;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface)
        return false;
    // Our own queue: the round trip must not dispatch the toolkit's events from here.
    wl_event_queue *queue = wl_display_create_queue(display);
    // The wrapper proxy carries the private queue, so the registry made from it, and that
    // registry's events, go to this queue rather than to the toolkit's default one.
    auto *wrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapped), queue);
    wl_registry *registry = wl_display_get_registry(wrapped);
    Globals globals;
    wl_registry_add_listener(registry, &RegistryListener, &globals);
    // Dispatches only the private queue until the compositor has answered, by which point every
    // global has been announced to onGlobal.
    wl_display_roundtrip_queue(display, queue);
    const bool asked = globals.activation != nullptr;
    if (asked) {
        xdg_activation_v1_activate(globals.activation, token.constData(), surface);
        xdg_activation_v1_destroy(globals.activation);
        // Sends activate now; no reply is awaited, so true only means the request went out.
        wl_display_flush(display);
    }
    // The objects are destroyed before the wrapper and the queue they are attached to.
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapped);
    wl_event_queue_destroy(queue);
    return asked;
#else
    return false;
#endif
}

} // namespace WindowActivation

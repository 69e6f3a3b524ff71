#include "compositortoplevel.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstdint>

// The few pieces of libwayland-client and of the xdg-shell protocol this needs, as the
// library's stable C interface and the protocol's stable numbering declare them. Qt's Wayland
// platform has the library loaded already; the game only looks the calls up, so it needs no
// Wayland development package to build.
struct wl_proxy;
struct wl_interface;

namespace {

using MarshalFlags
        = wl_proxy *(*)(wl_proxy *proxy, std::uint32_t opcode, const wl_interface *interface,
                        std::uint32_t version, std::uint32_t flags, ...);
using ProxyVersion = std::uint32_t (*)(wl_proxy *proxy);

// The client library's name and major version, as the system installs it.
constexpr const char *ClientLibrary = "wayland-client";
constexpr int ClientLibraryVersion = 0;
// xdg_toplevel's request numbers, fixed by the stable protocol.
constexpr std::uint32_t UnsetMaximized = 10;
constexpr std::uint32_t UnsetFullscreen = 12;

struct Calls
{
    MarshalFlags marshalFlags = nullptr;
    ProxyVersion proxyVersion = nullptr;
};

const Calls &calls()
{
    static const Calls found = [] {
        QLibrary library(QString::fromLatin1(ClientLibrary), ClientLibraryVersion);
        return Calls {reinterpret_cast<MarshalFlags>(library.resolve("wl_proxy_marshal_flags")),
                      reinterpret_cast<ProxyVersion>(library.resolve("wl_proxy_get_version"))};
    }();
    return found;
}

} // namespace

bool CompositorToplevel::leave(QWindow *window, Qt::WindowState state)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window)
        return false;
    auto *toplevel
            = static_cast<wl_proxy *>(native->nativeResourceForWindow("xdg_toplevel", window));
    const Calls &call = calls();
    if (!toplevel || !call.marshalFlags || !call.proxyVersion)
        return false;
    const std::uint32_t request = state == Qt::WindowFullScreen ? UnsetFullscreen : UnsetMaximized;
    call.marshalFlags(toplevel, request, nullptr, call.proxyVersion(toplevel), 0);
    return true;
}

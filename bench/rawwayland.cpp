/*
 * Times how fast a plain Wayland client can move a box up its own window, using two buffers in one
 * shared-memory file. The constructor sets things up in the order the protocol asks for, and an
 * early return there leaves ready() false. The listeners run while events are dispatched and write
 * what they hear into the Connection. Each step of climb() takes a buffer that is not busy, fills
 * the box, commits it and waits one round trip.
 */
#include "rawwayland.h"

#include "xdg-shell-client-protocol.h"

#include <QElapsedTimer>

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Twips per pixel at 96 dots per inch, as the game draws.
constexpr float TwipsPerPixel = 15.0f;
// Any pixel value will do; grey shows the steps when someone looks at the screen.
constexpr std::uint32_t ShotPixel = 0xff808080;
constexpr std::uint32_t BackPixel = 0xffffffff;
constexpr int BytesPerPixel = 4;
// Two buffers, as Qt's backing store keeps: one the compositor holds, one to draw into.
constexpr std::size_t BufferCount = 2;
// How long a step waits for the compositor to give a buffer back before the climb is given
// up: a compositor that shows nothing of the window may keep both for good.
constexpr int ReleaseWaitMs = 1000;
// A climb that takes longer is paced by the compositor's frames, not by its round trips:
// weston 14 gives a buffer back only once it has drawn it on its next frame.
constexpr qint64 ClimbBudgetMs = 3000;

} // namespace

// The listeners hold raw pointers to this struct and to its buffers, so neither may move while the
// display is open.
struct RawWayland::Connection
{
    struct Buffer
    {
        wl_buffer *buffer = nullptr;
        std::uint32_t *pixels = nullptr;
        // True from the commit until released() hears that the compositor is done; pixels written
        // meanwhile could show up half drawn.
        bool busy = false;
    };

    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wl_shm_pool *pool = nullptr;
    std::array<Buffer, BufferCount> buffers;
    void *memory = nullptr;
    std::size_t bytes = 0;
    QSize size;
    // Set by the first configure event. Attaching a buffer before it is a protocol error.
    bool configured = false;

    // A buffer the compositor does not hold, or none when it has given neither back within
    // ReleaseWaitMs.
    Buffer *freeBuffer()
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            for (Buffer &b : buffers) {
                if (!b.busy)
                    return &b;
            }
            // The limit covers the whole wait, not each event: if something other than a release
            // arrives after 300 ms, 700 ms are left.
            const int left = ReleaseWaitMs - int(waited.elapsed());
            if (left <= 0 || !awaitEvents(left))
                return nullptr;
        }
    }

    // Reads and handles what the compositor has sent, waiting at most `milliseconds` for it.
    bool awaitEvents(int milliseconds)
    {
        // A read can be prepared only while the queue is empty, so queued events are handled
        // first. Once prepared, it must end in a read or a cancel, which is why the failing paths
        // below cancel.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        }
        if (wl_display_flush(display) < 0) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd readable {wl_display_get_fd(display), POLLIN, 0};
        if (poll(&readable, 1, milliseconds) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        // Reading only queues the events; the dispatch calls the listeners, and that is where a
        // buffer stops being busy.
        return wl_display_read_events(display) == 0 && wl_display_dispatch_pending(display) >= 0;
    }
};

namespace {

// Called for each object the compositor offers, and keeps the three that are needed. Objects made
// from the shell inherit its version 1, so the toplevel's later events, bounds and capabilities,
// are not sent.
void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
            std::uint32_t)
{
    auto *w = static_cast<RawWayland::Connection *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        w->compositor = static_cast<wl_compositor *>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        w->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        w->shell = static_cast<xdg_wm_base *>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

void globalRemoved(void *, wl_registry *, std::uint32_t) { }

const wl_registry_listener registryListener = {global, globalRemoved};

void ping(void *, xdg_wm_base *shell, std::uint32_t serial)
{
    xdg_wm_base_pong(shell, serial);
}

const xdg_wm_base_listener shellListener = {ping};

void configure(void *data, xdg_surface *surface, std::uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    static_cast<RawWayland::Connection *>(data)->configured = true;
}

const xdg_surface_listener surfaceListener = {configure};

// The window keeps its size whatever the compositor suggests, and is closed with the run.
void toplevelConfigure(void *, xdg_toplevel *, std::int32_t, std::int32_t, wl_array *) { }
void toplevelClose(void *, xdg_toplevel *) { }
void toplevelBounds(void *, xdg_toplevel *, std::int32_t, std::int32_t) { }
void toplevelCapabilities(void *, xdg_toplevel *, wl_array *) { }

const xdg_toplevel_listener toplevelListener
        = {toplevelConfigure, toplevelClose, toplevelBounds, toplevelCapabilities};

void released(void *data, wl_buffer *)
{
    static_cast<RawWayland::Connection::Buffer *>(data)->busy = false;
}

const wl_buffer_listener bufferListener = {released};

} // namespace

RawWayland::RawWayland(const QSize &window) : w(std::make_unique<Connection>())
{
    w->display = wl_display_connect(nullptr);
    if (!w->display)
        return;
    w->registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(w->registry, &registryListener, w.get());
    // After this round trip global() has run for everything offered, so a pointer still null means
    // the compositor does not offer it.
    wl_display_roundtrip(w->display);
    if (!w->compositor || !w->shm || !w->shell)
        return;
    xdg_wm_base_add_listener(w->shell, &shellListener, nullptr);

    w->size = window;
    // For a 640 by 480 window a row is 2560 bytes, one buffer 1228800 and the file 2457600; the
    // second buffer starts at byte 1228800.
    const std::size_t stride = std::size_t(window.width()) * BytesPerPixel;
    const std::size_t one = stride * std::size_t(window.height());
    w->bytes = one * BufferCount;
    const int fd = memfd_create("raw-wayland", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(w->bytes)) < 0) {
        if (fd >= 0)
            close(fd);
        return;
    }
    w->memory = mmap(nullptr, w->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (w->memory == MAP_FAILED) {
        // MAP_FAILED is not null, and the destructor unmaps whatever is not null.
        w->memory = nullptr;
        close(fd);
        return;
    }
    w->pool = wl_shm_create_pool(w->shm, fd, int(w->bytes));
    // The mapping and the pool keep the file alive without this descriptor.
    close(fd);
    for (std::size_t i = 0; i < BufferCount; ++i) {
        Connection::Buffer &b = w->buffers[i];
        b.pixels = reinterpret_cast<std::uint32_t *>(static_cast<char *>(w->memory) + one * i);
        std::fill(b.pixels, b.pixels + one / BytesPerPixel, BackPixel);
        b.buffer = wl_shm_pool_create_buffer(w->pool, int(one * i), window.width(), window.height(),
                                             int(stride), WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    }

    w->surface = wl_compositor_create_surface(w->compositor);
    w->shellSurface = xdg_wm_base_get_xdg_surface(w->shell, w->surface);
    xdg_surface_add_listener(w->shellSurface, &surfaceListener, w.get());
    w->toplevel = xdg_surface_get_toplevel(w->shellSurface);
    xdg_toplevel_add_listener(w->toplevel, &toplevelListener, nullptr);
    // A commit without a buffer, once the surface has its role, asks the compositor for the first
    // configure.
    wl_surface_commit(w->surface);
    while (!w->configured) {
        if (wl_display_dispatch(w->display) < 0)
            return;
    }
    Connection::Buffer &first = w->buffers[0];
    wl_surface_attach(w->surface, first.buffer, 0, 0);
    wl_surface_damage(w->surface, 0, 0, window.width(), window.height());
    first.busy = true;
    wl_surface_commit(w->surface);
    wl_display_roundtrip(w->display);
}

RawWayland::~RawWayland()
{
    if (!w->display)
        return;
    for (Connection::Buffer &b : w->buffers) {
        if (b.buffer)
            wl_buffer_destroy(b.buffer);
    }
    if (w->pool)
        wl_shm_pool_destroy(w->pool);
    if (w->memory)
        munmap(w->memory, w->bytes);
    // The protocol wants the toplevel gone before its xdg_surface, that before the wl_surface, and
    // the shell after them; the display goes last because the proxies need it.
    if (w->toplevel)
        xdg_toplevel_destroy(w->toplevel);
    if (w->shellSurface)
        xdg_surface_destroy(w->shellSurface);
    if (w->surface)
        wl_surface_destroy(w->surface);
    if (w->shell)
        xdg_wm_base_destroy(w->shell);
    if (w->shm)
        wl_shm_destroy(w->shm);
    if (w->compositor)
        wl_compositor_destroy(w->compositor);
    if (w->registry)
        wl_registry_destroy(w->registry);
    wl_display_disconnect(w->display);
}

bool RawWayland::ready() const
{
    return w->display && w->surface && w->pool && w->configured;
}

qint64 RawWayland::climb(QRect box, float top, float step, int steps)
{
    QElapsedTimer clock;
    clock.start();
    const QRect field(QPoint(0, 0), w->size);
    for (int i = 0; i < steps; ++i) {
        // top and step are in twips, and the first box drawn is already one step up: from 3000 by
        // 200 it lands at 2800 / 15, pixel row 186. Rounding down rather than towards zero puts -5
        // twips in row -1.
        top -= step;
        // Clipping keeps the fill inside the buffer: a box 32 high at row -10 writes rows 0 to 21,
        // and one wholly outside writes none. box.y() is not used.
        const QRect place = QRect(box.x(), static_cast<int>(std::floor(top / TwipsPerPixel)),
                                  box.width(), box.height())
                                    .intersected(field);
        Connection::Buffer *b = w->freeBuffer();
        if (!b || clock.elapsed() > ClimbBudgetMs)
            return -1;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            std::uint32_t *row = b->pixels + std::size_t(y) * std::size_t(w->size.width());
            std::fill(row + place.left(), row + place.right() + 1, ShotPixel);
        }
        wl_surface_attach(w->surface, b->buffer, 0, 0);
        wl_surface_damage(w->surface, place.x(), place.y(), place.width(), place.height());
        // Set before the round trip, which may already deliver the release; set afterwards, it
        // would undo that and the buffer would look held for good.
        b->busy = true;
        wl_surface_commit(w->surface);
        wl_display_roundtrip(w->display);
    }
    return clock.nsecsElapsed();
}

#include "rawwayland.h"

#include "xdg-shell-client-protocol.h"

#include <QElapsedTimer>
#include <QRegion>

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Twips per pixel at 96 dots per inch, as the game draws.
constexpr float TwipsPerPixel = 15.0f;
// Any pixel value will do; grey shows the steps when someone looks at the screen.
constexpr std::uint32_t ShotPixel = 0xff808080;
constexpr std::uint32_t BackPixel = 0xffffffff;
constexpr int BytesPerPixel = 4;
// At most as many buffers as Qt's shared-memory backing store keeps (its MAX_BUFFERS, Qt 6.4
// and 6.8 alike): a further one is made only while the compositor holds every one there is.
constexpr std::size_t MaxBuffers = 5;
// How long a step waits for the compositor to give a buffer back once it holds all of them
// before the climb is given up: a compositor that shows nothing of the window may keep them
// for good.
constexpr int ReleaseWaitMs = 1000;
// The white field's commits when the window is mapped, before any climb: by then the window
// has made the buffers that the compositor's pace needs, as the game's window has made its
// own by the time a shot flies.
constexpr int WarmUpCommits = 10;
// A climb that takes longer is paced by the compositor's frames, not by its round trips.
constexpr qint64 ClimbBudgetMs = 3000;

} // namespace

struct RawWayland::Connection
{
    struct Buffer
    {
        wl_shm_pool *pool = nullptr;
        wl_buffer *buffer = nullptr;
        std::uint32_t *pixels = nullptr;
        bool busy = false;
        // What was drawn into the other buffers since this one was last drawn into.
        QRegion stale;
    };

    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    // The last drawn into first, as Qt's backing store orders its buffers.
    std::vector<std::unique_ptr<Buffer>> buffers;
    QSize size;
    // Every box drawn since the window was mapped, on the white field.
    QRegion drawn;
    bool configured = false;
    // The white field's first commits all went through.
    bool warmedUp = false;

    std::size_t pixelCount() const
    {
        return std::size_t(size.width()) * std::size_t(size.height());
    }

    // The buffer to draw the next step into, by Qt's backing store's rule: the last drawn into
    // that the compositor does not hold; else a new one while there are fewer than MaxBuffers;
    // else the first given back, waiting at most ReleaseWaitMs. It then holds what the last
    // one showed, and comes first. None when the wait ran out or a buffer could not be made.
    Buffer *drawable()
    {
        Buffer *b = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!b) {
            for (const auto &candidate : buffers) {
                if (!candidate->busy) {
                    b = candidate.get();
                    break;
                }
            }
            if (!b && buffers.size() < MaxBuffers) {
                b = newBuffer();
                if (!b)
                    return nullptr;
            }
            const int left = ReleaseWaitMs - int(waited.elapsed());
            if (!b && (left <= 0 || !awaitEvents(left)))
                return nullptr;
        }
        // Brought up to what was shown last, as Qt 6.8 does: only what was drawn elsewhere
        // since (Qt 6.4 copies the whole buffer, to the same pixels).
        const Buffer *last = buffers.front().get();
        if (b != last) {
            for (const QRect &r : b->stale) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const std::size_t row = std::size_t(y) * std::size_t(size.width());
                    std::copy(last->pixels + row + r.left(), last->pixels + row + r.right() + 1,
                              b->pixels + row + r.left());
                }
            }
            const auto at = std::find_if(buffers.begin(), buffers.end(),
                                         [b](const auto &p) { return p.get() == b; });
            std::rotate(buffers.begin(), at, at + 1);
        }
        b->stale = QRegion();
        return b;
    }

    // A buffer of its own memory, as Qt's are, placed last: white, or once a box was drawn
    // with everything shown yet to be brought into it.
    Buffer *newBuffer()
    {
        const std::size_t stride = std::size_t(size.width()) * BytesPerPixel;
        const std::size_t bytes = stride * std::size_t(size.height());
        const int fd = memfd_create("raw-wayland", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        void *memory = ftruncate(fd, off_t(bytes)) == 0
                ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                : MAP_FAILED;
        if (memory == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        auto b = std::make_unique<Buffer>();
        b->pixels = static_cast<std::uint32_t *>(memory);
        b->pool = wl_shm_create_pool(shm, fd, int(bytes));
        close(fd);
        b->buffer = wl_shm_pool_create_buffer(b->pool, 0, size.width(), size.height(), int(stride),
                                              WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b->buffer, &bufferListener, b.get());
        if (drawn.isEmpty())
            std::fill(b->pixels, b->pixels + pixelCount(), BackPixel);
        else
            b->stale = QRect(QPoint(0, 0), size);
        buffers.push_back(std::move(b));
        return buffers.back().get();
    }

    // Writes the box into the buffer and tells the other buffers they lack it.
    void draw(Buffer &b, const QRect &box)
    {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            std::uint32_t *row = b.pixels + std::size_t(y) * std::size_t(size.width());
            std::fill(row + box.left(), row + box.right() + 1, ShotPixel);
        }
        for (const auto &other : buffers) {
            if (other.get() != &b)
                other->stale += box;
        }
        drawn += box;
    }

    // Whether the last buffer drawn into holds exactly the white field with every box drawn.
    bool showsWhatWasDrawn() const
    {
        if (buffers.empty())
            return false;
        std::vector<std::uint32_t> expected(pixelCount(), BackPixel);
        for (const QRect &r : drawn) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto row = expected.begin() + y * size.width();
                std::fill(row + r.left(), row + r.right() + 1, ShotPixel);
            }
        }
        return std::equal(expected.begin(), expected.end(), buffers.front()->pixels);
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

    static void released(void *data, wl_buffer *) { static_cast<Buffer *>(data)->busy = false; }

    static constexpr wl_buffer_listener bufferListener = {released};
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

} // namespace

RawWayland::RawWayland(const QSize &window) : w(std::make_unique<Connection>())
{
    w->display = wl_display_connect(nullptr);
    if (!w->display)
        return;
    w->registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(w->registry, &registryListener, w.get());
    wl_display_roundtrip(w->display);
    if (!w->compositor || !w->shm || !w->shell)
        return;
    xdg_wm_base_add_listener(w->shell, &shellListener, nullptr);
    w->size = window;

    w->surface = wl_compositor_create_surface(w->compositor);
    w->shellSurface = xdg_wm_base_get_xdg_surface(w->shell, w->surface);
    xdg_surface_add_listener(w->shellSurface, &surfaceListener, w.get());
    w->toplevel = xdg_surface_get_toplevel(w->shellSurface);
    xdg_toplevel_add_listener(w->toplevel, &toplevelListener, nullptr);
    wl_surface_commit(w->surface);
    while (!w->configured) {
        if (wl_display_dispatch(w->display) < 0)
            return;
    }
    for (int i = 0; i < WarmUpCommits; ++i) {
        Connection::Buffer *b = w->drawable();
        if (!b)
            return;
        wl_surface_attach(w->surface, b->buffer, 0, 0);
        wl_surface_damage(w->surface, 0, 0, window.width(), window.height());
        b->busy = true;
        wl_surface_commit(w->surface);
        wl_display_roundtrip(w->display);
    }
    w->warmedUp = true;
}

RawWayland::~RawWayland()
{
    if (!w->display)
        return;
    const std::size_t bytes = w->pixelCount() * BytesPerPixel;
    for (const auto &b : w->buffers) {
        wl_buffer_destroy(b->buffer);
        wl_shm_pool_destroy(b->pool);
        munmap(b->pixels, bytes);
    }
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
    return w->warmedUp;
}

int RawWayland::buffers() const
{
    return int(w->buffers.size());
}

qint64 RawWayland::climb(QRect box, float top, float step, int steps)
{
    QElapsedTimer clock;
    clock.start();
    const QRect field(QPoint(0, 0), w->size);
    for (int i = 0; i < steps; ++i) {
        top -= step;
        const QRect place = QRect(box.x(), static_cast<int>(std::floor(top / TwipsPerPixel)),
                                  box.width(), box.height())
                                    .intersected(field);
        Connection::Buffer *b = w->drawable();
        if (!b || clock.elapsed() > ClimbBudgetMs)
            return -1;
        w->draw(*b, place);
        wl_surface_attach(w->surface, b->buffer, 0, 0);
        wl_surface_damage(w->surface, place.x(), place.y(), place.width(), place.height());
        b->busy = true;
        wl_surface_commit(w->surface);
        wl_display_roundtrip(w->display);
    }
    const qint64 took = clock.nsecsElapsed();
    // A climb whose window ended up showing other pixels than it drew does not count.
    return w->showsWhatWasDrawn() ? took : -1;
}

/*
 * Shows images over a widget's area on Wayland without a repaint by Qt, on a sub-surface of the
 * window's own surface that takes its pixels from shared memory. A step checks that the pixels
 * line up, makes or moves the sub-surface, picks a buffer the compositor is not using, copies the
 * changed places in and commits. Each buffer carries the region in which it lags behind what is
 * shown, so only that is caught up before it is drawn on. The events run on a queue apart from
 * Qt's and are handled only inside the calls made here. Giving way empties the sub-surface in step
 * with the window's next commit.
 */
#include "waylanddirectpaint.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLibrary>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// The pieces of libwayland-client this needs, as the library's stable C interface declares
// them. Qt's Wayland platform has the library loaded already; the game only looks the calls
// up, so it needs no Wayland development package to build.
struct wl_proxy;
struct wl_display;
struct wl_event_queue;
// The fields must keep the library's order and types, since find() points straight at the
// library's own objects. Only the name is read here, to match and bind the globals.
struct wl_interface
{
    const char *name;
    int version;
    int methodCount;
    const void *methods;
    int eventCount;
    const void *events;
};

namespace {

using Listener = void (*)();

// A pointer whose symbol is not found ends up null, and a single null makes connect() refuse, so
// the rest of the code calls through these without checks.
struct Calls
{
    // Takes the request's number, the interface of the object it makes or null, a version, flags,
    // and then the request's arguments. The call is variadic, so nothing converts those: integers
    // must be passed as 32 bits wide, and a null holds the place of a new object's id.
    wl_proxy *(*marshalFlags)(wl_proxy *, std::uint32_t, const wl_interface *, std::uint32_t,
                              std::uint32_t, ...)
            = nullptr;
    std::uint32_t (*proxyVersion)(wl_proxy *) = nullptr;
    int (*addListener)(wl_proxy *, Listener *, void *) = nullptr;
    void (*proxyDestroy)(wl_proxy *) = nullptr;
    void *(*createWrapper)(void *) = nullptr;
    void (*wrapperDestroy)(void *) = nullptr;
    void (*setQueue)(wl_proxy *, wl_event_queue *) = nullptr;
    wl_event_queue *(*createQueue)(wl_display *) = nullptr;
    void (*queueDestroy)(wl_event_queue *) = nullptr;
    int (*roundtripQueue)(wl_display *, wl_event_queue *) = nullptr;
    int (*prepareReadQueue)(wl_display *, wl_event_queue *) = nullptr;
    int (*dispatchQueuePending)(wl_display *, wl_event_queue *) = nullptr;
    int (*flush)(wl_display *) = nullptr;
    void (*cancelRead)(wl_display *) = nullptr;
    int (*readEvents)(wl_display *) = nullptr;
    int (*fd)(wl_display *) = nullptr;
    const wl_interface *registry = nullptr;
    const wl_interface *compositor = nullptr;
    const wl_interface *subcompositor = nullptr;
    const wl_interface *surface = nullptr;
    const wl_interface *subsurface = nullptr;
    const wl_interface *region = nullptr;
    const wl_interface *shm = nullptr;
    const wl_interface *shmPool = nullptr;
    const wl_interface *buffer = nullptr;

    bool isComplete() const
    {
        return marshalFlags && proxyVersion && addListener && proxyDestroy && createWrapper
                && wrapperDestroy && setQueue && createQueue && queueDestroy && roundtripQueue
                && prepareReadQueue && dispatchQueuePending && flush && cancelRead && readEvents
                && fd && registry && compositor && subcompositor && surface && subsurface && region
                && shm && shmPool && buffer;
    }
};

// The client library's name and major version, as the system installs it.
constexpr const char *ClientLibrary = "wayland-client";
constexpr int ClientLibraryVersion = 0;

// T comes from the member, so functions and interface objects are found alike. Nothing checks that
// the symbol really has that type.
template<typename T> void find(QLibrary &library, T &call, const char *name)
{
    call = reinterpret_cast<T>(library.resolve(name));
}

const Calls &calls()
{
    // Looked up at the first call and kept for the rest of the run. The QLibrary may go at the end
    // of the lambda, since its destructor does not unload the library.
    static const Calls found = [] {
        QLibrary library(QString::fromLatin1(ClientLibrary), ClientLibraryVersion);
        Calls c;
        find(library, c.marshalFlags, "wl_proxy_marshal_flags");
        find(library, c.proxyVersion, "wl_proxy_get_version");
        find(library, c.addListener, "wl_proxy_add_listener");
        find(library, c.proxyDestroy, "wl_proxy_destroy");
        find(library, c.createWrapper, "wl_proxy_create_wrapper");
        find(library, c.wrapperDestroy, "wl_proxy_wrapper_destroy");
        find(library, c.setQueue, "wl_proxy_set_queue");
        find(library, c.createQueue, "wl_display_create_queue");
        find(library, c.queueDestroy, "wl_event_queue_destroy");
        find(library, c.roundtripQueue, "wl_display_roundtrip_queue");
        find(library, c.prepareReadQueue, "wl_display_prepare_read_queue");
        find(library, c.dispatchQueuePending, "wl_display_dispatch_queue_pending");
        find(library, c.flush, "wl_display_flush");
        find(library, c.cancelRead, "wl_display_cancel_read");
        find(library, c.readEvents, "wl_display_read_events");
        find(library, c.fd, "wl_display_get_fd");
        find(library, c.registry, "wl_registry_interface");
        find(library, c.compositor, "wl_compositor_interface");
        find(library, c.subcompositor, "wl_subcompositor_interface");
        find(library, c.surface, "wl_surface_interface");
        find(library, c.subsurface, "wl_subsurface_interface");
        find(library, c.region, "wl_region_interface");
        find(library, c.shm, "wl_shm_interface");
        find(library, c.shmPool, "wl_shm_pool_interface");
        find(library, c.buffer, "wl_buffer_interface");
        return c;
    }();
    return found;
}

// Request numbers and values fixed by the core protocol.
constexpr std::uint32_t DisplayGetRegistry = 1;
constexpr std::uint32_t RegistryBind = 0;
constexpr std::uint32_t CompositorCreateSurface = 0;
constexpr std::uint32_t CompositorCreateRegion = 1;
constexpr std::uint32_t SurfaceDestroy = 0;
constexpr std::uint32_t SurfaceAttach = 1;
constexpr std::uint32_t SurfaceDamage = 2;
constexpr std::uint32_t SurfaceSetInputRegion = 5;
constexpr std::uint32_t SurfaceCommit = 6;
constexpr std::uint32_t SurfaceSetBufferScale = 8;
constexpr std::uint32_t SurfaceDamageBuffer = 9;
constexpr std::uint32_t RegionDestroy = 0;
constexpr std::uint32_t SubcompositorGetSubsurface = 1;
constexpr std::uint32_t SubsurfaceDestroy = 0;
constexpr std::uint32_t SubsurfaceSetPosition = 1;
constexpr std::uint32_t SubsurfaceSetSync = 4;
constexpr std::uint32_t SubsurfaceSetDesync = 5;
constexpr std::uint32_t ShmCreatePool = 0;
constexpr std::uint32_t ShmPoolCreateBuffer = 0;
constexpr std::uint32_t ShmPoolDestroy = 1;
constexpr std::uint32_t BufferDestroy = 0;
// Not a request number but a flag of the marshal call: the proxy is destroyed together with
// sending the request.
constexpr std::uint32_t MarshalDestroy = 1;
// In this format a pixel of zero is fully transparent, so the window shows through wherever
// nothing has been drawn.
constexpr std::uint32_t ShmArgb8888 = 0;
// The surface version that sets a buffer's scale, and the one that damages in its pixels.
constexpr std::uint32_t BufferScaleVersion = 3;
constexpr std::uint32_t DamageBufferVersion = 4;
constexpr int BytesPerPixel = 4;
// At most as many buffers as Qt's shared-memory backing store keeps: a further one is made only
// while the compositor holds every one there is.
constexpr std::size_t MaxBuffers = 5;
// How long a step waits for the compositor to give a buffer back once it holds every one; a
// compositor that shows nothing of the window (a hidden one) may keep them, and Qt paints
// the steps then.
constexpr int ReleaseWaitMs = 1000;

// For requests whose one argument is the object they make, for which the last null stands. The new
// object takes the version of the one it is made from.
wl_proxy *request(wl_proxy *proxy, std::uint32_t opcode, const wl_interface *made = nullptr)
{
    const Calls &c = calls();
    return c.marshalFlags(proxy, opcode, made, c.proxyVersion(proxy), 0, nullptr);
}

bool isWhole(qreal value)
{
    return value == std::floor(value);
}

} // namespace

struct WaylandDirectPaint::Connection
{
    struct Buffer
    {
        wl_proxy *pool = nullptr;
        wl_proxy *buffer = nullptr;
        std::uint32_t *pixels = nullptr;
        std::size_t bytes = 0;
        // Set when the buffer is committed and cleared by the compositor's release event. While it
        // is set the compositor may be reading the pixels, so they must not be written.
        bool busy = false;
        // Where it differs from what the sub-surface shows now.
        QRegion stale;
    };

    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    void *displayWrapper = nullptr;
    wl_proxy *registry = nullptr;
    wl_proxy *compositor = nullptr;
    wl_proxy *subcompositor = nullptr;
    wl_proxy *shm = nullptr;
    bool failed = false;

    // The sub-surface, for the window's surface it was made on, where and at what scale.
    wl_proxy *parent = nullptr;
    wl_proxy *surface = nullptr;
    wl_proxy *subsurface = nullptr;
    QPoint position;
    int scale = 0;
    QSize size; // in device pixels
    // The mode the sub-surface was last put in. While it is true, the sub-surface's commits wait
    // for the window's.
    bool synchronised = false;

    // Held by pointer, because a Buffer's address is given to its listener and to front, and must
    // stay the same when the vector grows.
    std::vector<std::unique_ptr<Buffer>> buffers;
    Buffer *front = nullptr; // the one the sub-surface shows, if it shows any
    QRegion shown; // what the sub-surface shows, in its pixels
    bool stalled = false; // the compositor kept every buffer

    ~Connection()
    {
        // Whatever was put on the queue goes before the queue itself. If no connection was made,
        // the pointers are null and nothing is called.
        dropSurface();
        const Calls &c = calls();
        for (wl_proxy *global : {compositor, subcompositor, shm}) {
            if (global)
                c.proxyDestroy(global);
        }
        if (registry)
            c.proxyDestroy(registry);
        if (displayWrapper)
            c.wrapperDestroy(displayWrapper);
        if (queue)
            c.queueDestroy(queue);
    }

    bool connect()
    {
        // Once the queue exists the outcome of the first try stands. A try that ended before that,
        // for want of a display for example, is made again at the next call.
        if (queue)
            return !failed;
        const Calls &c = calls();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        failed = true;
        if (!c.isComplete() || !native)
            return false;
        display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
        if (!display)
            return false;
        queue = c.createQueue(display);
        // The wrapper carries the private queue while the display itself, which Qt uses too, stays
        // as it is. The registry made through it has that queue from the start, and so do the
        // objects made from it in turn, so none of their events can land on Qt's queue.
        displayWrapper = c.createWrapper(display);
        c.setQueue(static_cast<wl_proxy *>(displayWrapper), queue);
        registry = request(static_cast<wl_proxy *>(displayWrapper), DisplayGetRegistry, c.registry);
        // One entry for each event of the interface, in the protocol's order. The array is static
        // because the library keeps the pointer to it.
        static Listener registryListener[]
                = {reinterpret_cast<Listener>(&global), reinterpret_cast<Listener>(&globalRemoved)};
        c.addListener(registry, registryListener, this);
        // By the end of this round trip the compositor has announced its globals and global() has
        // bound those it knows, so what is still null after it is not offered.
        c.roundtripQueue(display, queue);
        failed = !compositor || !subcompositor || !shm;
        return !failed;
    }

    static void global(void *data, wl_proxy *registry, std::uint32_t name, const char *interface,
                       std::uint32_t version)
    {
        auto *w = static_cast<Connection *>(data);
        const Calls &c = calls();
        // Binds at the lower of the offered version and the highest used here: a compositor
        // offered at version 6 is taken at 4, one at 3 stays at 3, and later code asks the proxy
        // which it got. This request's new object has no fixed type, so the interface's name and
        // version are sent along with the id.
        const auto bind = [&](const wl_interface *kind, std::uint32_t highest) {
            const std::uint32_t taken = std::min(version, highest);
            return c.marshalFlags(registry, RegistryBind, kind, taken, 0, name, kind->name, taken,
                                  nullptr);
        };
        // The first global of a kind is kept, so a second announcement does not replace a proxy
        // already in use.
        if (std::strcmp(interface, c.compositor->name) == 0 && !w->compositor)
            w->compositor = bind(c.compositor, DamageBufferVersion);
        else if (std::strcmp(interface, c.subcompositor->name) == 0 && !w->subcompositor)
            w->subcompositor = bind(c.subcompositor, 1);
        else if (std::strcmp(interface, c.shm->name) == 0 && !w->shm)
            w->shm = bind(c.shm, 1);
    }
    // Empty, but it must be there, since the library calls the listener's entry for this event.
    static void globalRemoved(void *, wl_proxy *, std::uint32_t) { }
    // Runs only while this queue is dispatched, in a round trip or in awaitEvents(), so a buffer's
    // state does not change in the middle of a copy.
    static void released(void *data, wl_proxy *) { static_cast<Buffer *>(data)->busy = false; }

    // The proxies go before the Buffers are freed, since the listener of a live one still points
    // at its Buffer. The front pointer and the shown region speak of these buffers and must be
    // reset with them.
    void dropBuffers()
    {
        const Calls &c = calls();
        for (const auto &b : buffers) {
            c.marshalFlags(b->buffer, BufferDestroy, nullptr, c.proxyVersion(b->buffer),
                           MarshalDestroy);
            c.marshalFlags(b->pool, ShmPoolDestroy, nullptr, c.proxyVersion(b->pool),
                           MarshalDestroy);
            munmap(b->pixels, b->bytes);
        }
        buffers.clear();
        front = nullptr;
        shown = QRegion();
    }

    void dropSurface()
    {
        const Calls &c = calls();
        if (subsurface)
            c.marshalFlags(subsurface, SubsurfaceDestroy, nullptr, c.proxyVersion(subsurface),
                           MarshalDestroy);
        if (surface)
            c.marshalFlags(surface, SurfaceDestroy, nullptr, c.proxyVersion(surface),
                           MarshalDestroy);
        // The parent belongs to Qt's window, so it is only forgotten and not destroyed.
        subsurface = surface = parent = nullptr;
        dropBuffers();
    }

    // The sub-surface over the field of the window's surface, at its place and scale: made
    // anew, or moved, with a commit of the window's surface, which places a sub-surface.
    bool place(wl_proxy *window, const QPoint &at, int ratio, const QSize &pixels)
    {
        const Calls &c = calls();
        // The buffers are made for one size, and the surface for one scale and one window, so a
        // change in any of these starts over. A mere move keeps them all.
        if (window != parent || ratio != scale || pixels != size)
            dropSurface();
        if (!surface) {
            surface = request(compositor, CompositorCreateSurface, c.surface);
            // With an empty input region, pointer and touch events go to the window underneath.
            // The surface copies the region, which can therefore be destroyed at once.
            wl_proxy *none = request(compositor, CompositorCreateRegion, c.region);
            c.marshalFlags(surface, SurfaceSetInputRegion, nullptr, c.proxyVersion(surface), 0,
                           none);
            c.marshalFlags(none, RegionDestroy, nullptr, c.proxyVersion(none), MarshalDestroy);
            // An older surface cannot be told its scale, which matters only when that is not 1. On
            // that return the parent is still null, so the next call drops the half-made surface
            // first.
            if (c.proxyVersion(surface) >= BufferScaleVersion)
                c.marshalFlags(surface, SurfaceSetBufferScale, nullptr, c.proxyVersion(surface), 0,
                               std::int32_t(ratio));
            else if (ratio != 1)
                return false;
            subsurface = c.marshalFlags(subcompositor, SubcompositorGetSubsurface, c.subsurface,
                                        c.proxyVersion(subcompositor), 0, nullptr, surface, window);
            parent = window;
            scale = ratio;
            size = pixels;
            // No real place equals this one, so the first position is sent below. A new
            // sub-surface starts out synchronised by the protocol, which the flag records.
            position = QPoint(INT_MIN, INT_MIN);
            synchronised = true;
        }
        if (at != position) {
            c.marshalFlags(subsurface, SubsurfaceSetPosition, nullptr, c.proxyVersion(subsurface),
                           0, std::int32_t(at.x()), std::int32_t(at.y()));
            c.marshalFlags(parent, SurfaceCommit, nullptr, c.proxyVersion(parent), 0);
            position = at;
        }
        // From here on the sub-surface's commits take effect at once, without a commit of the
        // window. This also undoes the mode giveWay() left behind.
        if (synchronised) {
            c.marshalFlags(subsurface, SubsurfaceSetDesync, nullptr, c.proxyVersion(subsurface), 0);
            synchronised = false;
        }
        return true;
    }

    Buffer *newBuffer()
    {
        const Calls &c = calls();
        // A field of 300 by 200 pixels has rows of 1200 bytes and a buffer of 240000.
        const std::size_t stride = std::size_t(size.width()) * BytesPerPixel;
        const std::size_t bytes = stride * std::size_t(size.height());
        const int descriptor = memfd_create("picorado-flight", MFD_CLOEXEC);
        if (descriptor < 0)
            return nullptr;
        // The new memory file is empty and must be grown before it is mapped; the growth reads as
        // zeros, which makes the buffer transparent. The mapping is shared so that the compositor
        // sees what is written.
        void *memory = ftruncate(descriptor, off_t(bytes)) == 0
                ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0)
                : MAP_FAILED;
        if (memory == MAP_FAILED) {
            close(descriptor);
            return nullptr;
        }
        auto b = std::make_unique<Buffer>();
        b->pixels = static_cast<std::uint32_t *>(memory);
        b->bytes = bytes;
        b->pool = c.marshalFlags(shm, ShmCreatePool, c.shmPool, c.proxyVersion(shm), 0, nullptr,
                                 descriptor, std::int32_t(bytes));
        // The request took a duplicate of the descriptor, and the mapping lasts without it.
        close(descriptor);
        b->buffer = c.marshalFlags(b->pool, ShmPoolCreateBuffer, c.buffer, c.proxyVersion(b->pool),
                                   0, nullptr, std::int32_t(0), std::int32_t(size.width()),
                                   std::int32_t(size.height()), std::int32_t(stride), ShmArgb8888);
        static Listener bufferListener[] = {reinterpret_cast<Listener>(&released)};
        c.addListener(b->buffer, bufferListener, b.get());
        // A new buffer is transparent; it lacks only what is shown.
        b->stale = shown;
        buffers.push_back(std::move(b));
        return buffers.back().get();
    }

    // Reads and handles what the compositor has sent to this queue, waiting at most
    // `milliseconds` for it.
    bool awaitEvents(int milliseconds)
    {
        const Calls &c = calls();
        // A read may be prepared only while the queue is empty, so events already there are
        // handled first. Once prepared, it must end in a read or a cancel on every path, or other
        // readers of the same display, such as Qt, could wait for it without end.
        while (c.prepareReadQueue(display, queue) != 0) {
            if (c.dispatchQueuePending(display, queue) < 0)
                return false;
        }
        // Requests still held back are sent before the wait, since the compositor can only answer
        // what has reached it.
        if (c.flush(display) < 0) {
            c.cancelRead(display);
            return false;
        }
        pollfd readable {c.fd(display), POLLIN, 0};
        if (poll(&readable, 1, milliseconds) <= 0) {
            c.cancelRead(display);
            return false;
        }
        // The events read may belong to another queue. True means only that something arrived
        // without an error, so drawable() looks at its buffers again.
        return c.readEvents(display) == 0 && c.dispatchQueuePending(display, queue) >= 0;
    }

    // The buffer to draw the next step into: the last shown if the compositor gave it back,
    // else one it gave back, else a new one while there are fewer than MaxBuffers, else the
    // first given back; brought up to what the sub-surface shows.
    Buffer *drawable()
    {
        Buffer *b = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!b) {
            // The front buffer is never stale, as it is what the others are measured against, so
            // drawing on it again needs no copying.
            if (front && !front->busy)
                b = front;
            for (const auto &candidate : buffers) {
                if (!b && !candidate->busy)
                    b = candidate.get();
            }
            if (!b && buffers.size() < MaxBuffers && !(b = newBuffer()))
                return nullptr;
            // The limit covers the whole wait and not each round: if events that freed nothing
            // have taken 300 ms, 700 ms are left.
            const int left = ReleaseWaitMs - int(waited.elapsed());
            if (!b && (left <= 0 || !awaitEvents(left)))
                return nullptr;
        }
        // The front buffer holds all that is shown, so the missing pixels come from it. After
        // giveWay() there is no front, and they are cleared to transparent instead. A QRect's
        // right() is its last column, hence the + 1: a rectangle at column 10 that is 5 wide has a
        // right() of 14, and the copy stops before 15.
        for (const QRect &r : std::exchange(b->stale, QRegion())) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const std::size_t row = std::size_t(y) * std::size_t(size.width());
                if (front && front != b)
                    std::copy(front->pixels + row + r.left(), front->pixels + row + r.right() + 1,
                              b->pixels + row + r.left());
                else
                    std::fill(b->pixels + row + r.left(), b->pixels + row + r.right() + 1, 0);
            }
        }
        return b;
    }
};

WaylandDirectPaint::WaylandDirectPaint(QWidget *field)
    : field(field), w(std::make_unique<Connection>())
{ }

// Defined here, where Connection is a complete type, as deleting it through the unique_ptr
// requires.
WaylandDirectPaint::~WaylandDirectPaint() = default;

// The image's top left corner lies at lookAt, and both that and the places count in the
// sub-surface's pixels. False means that the step was not shown this way.
bool WaylandDirectPaint::show(const QImage &look, const QPoint &lookAt, const QRegion &places)
{
    // The image's pixels are 32-bit words with a full alpha byte, so rows can be copied into a
    // buffer unconverted. After a stall each call is refused at once, instead of waiting out the
    // limit again, until giveWay() clears the mark.
    if (!field || look.format() != QImage::Format_RGB32 || w->stalled)
        return false;
    QWidget *top = field->window();
    QWindow *handle = top->windowHandle();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!handle || !handle->handle() || !top->isVisible() || !native || !w->connect())
        return false;
    auto *window = static_cast<wl_proxy *>(native->nativeResourceForWindow("surface", handle));
    if (!window)
        return false;
    // The sub-surface's pixels line up with the window's where the window's surface has a
    // whole scale and the field lies at whole points of that surface.
    const qreal surfaceRatio = handle->handle()->devicePixelRatio();
    const qreal ratio = handle->devicePixelRatio();
    // The ratios differ where Qt scales on top of the platform. With 3 for the window and 2 for
    // its surface this is 1.5: a field at 100, 40 lies at 150, 60 of the surface and passes, while
    // one at 101, 40 would lie at 151.5 and is refused.
    const qreal toSurface = ratio / surfaceRatio;
    const QPointF at = QPointF(field->mapTo(top, QPoint(0, 0))) * toSurface;
    const QSizeF extent = QSizeF(field->size()) * toSurface;
    if (!isWhole(surfaceRatio) || !isWhole(at.x()) || !isWhole(at.y()) || !isWhole(extent.width())
        || !isWhole(extent.height()))
        return false;
    // Positions on the surface count from the corner of the window's frame, so the field lies
    // further in by the left and top margins.
    const QMargins frame = handle->handle()->frameMargins();
    const int scale = int(surfaceRatio);
    const QSize pixels = extent.toSize() * scale;
    if (!w->place(window, at.toPoint() + QPoint(frame.left(), frame.top()), scale, pixels))
        return false;

    const Calls &c = calls();
    wl_proxy *surface = w->surface;
    const std::uint32_t version = c.proxyVersion(surface);
    // The rows below are written through a bare pointer, so the places are first cut to the
    // buffer's size.
    const QRegion within = places.intersected(QRect(QPoint(0, 0), pixels));
    // A step with nothing to show commits nothing new, and is waited for as every other.
    if (within.isEmpty()) {
        c.marshalFlags(surface, SurfaceCommit, nullptr, version, 0);
        return c.roundtripQueue(w->display, w->queue) >= 0;
    }
    using Connection = WaylandDirectPaint::Connection;
    Connection::Buffer *b = w->drawable();
    if (!b) {
        w->stalled = true;
        return false;
    }
    for (const QRect &place : within) {
        // With the image at 20, 10, a place at 25, 12 is read from 5, 2 of the image and written
        // back at column 25 of row 12. What lies outside the image is cut off, and the buffer
        // keeps its pixels there.
        const QRect from = place.translated(-lookAt).intersected(look.rect());
        for (int y = 0; y < from.height(); ++y) {
            const auto *line
                    = reinterpret_cast<const std::uint32_t *>(look.constScanLine(from.y() + y));
            std::uint32_t *to = b->pixels
                    + std::size_t(from.y() + lookAt.y() + y) * std::size_t(pixels.width())
                    + std::size_t(from.x() + lookAt.x());
            std::copy(line + from.x(), line + from.x() + from.width(), to);
        }
    }
    // If A is shown and region R is now drawn into B, A lacks R from here on. Should A be picked
    // later, drawable() copies R into it from the front buffer.
    for (const auto &other : w->buffers) {
        if (other.get() != b)
            other->stale += within;
    }
    // Grows with each step until the buffers are dropped or giveWay() empties it. It is what a new
    // buffer has to catch up on.
    w->shown += within;
    w->front = b;

    c.marshalFlags(surface, SurfaceAttach, nullptr, version, 0, b->buffer, std::int32_t(0),
                   std::int32_t(0));
    for (const QRect &r : within) {
        if (version >= DamageBufferVersion) {
            c.marshalFlags(surface, SurfaceDamageBuffer, nullptr, version, 0, std::int32_t(r.x()),
                           std::int32_t(r.y()), std::int32_t(r.width()), std::int32_t(r.height()));
        } else {
            // Damage counts in surface points here. Both corners are inclusive and rounded down,
            // so each point touched is covered: at scale 2, pixels 3 to 6 become points 1 to 3.
            const QRect s(QPoint(r.left() / scale, r.top() / scale),
                          QPoint(r.right() / scale, r.bottom() / scale));
            c.marshalFlags(surface, SurfaceDamage, nullptr, version, 0, std::int32_t(s.x()),
                           std::int32_t(s.y()), std::int32_t(s.width()), std::int32_t(s.height()));
        }
    }
    c.marshalFlags(surface, SurfaceCommit, nullptr, version, 0);
    // Must come before the round trip, which may already bring the release. Set afterwards, it
    // would undo that, and the buffer would look taken although no further release is due.
    b->busy = true;
    // The step has been taken by the compositor before the next is made.
    return c.roundtripQueue(w->display, w->queue) >= 0;
}

void WaylandDirectPaint::giveWay()
{
    // Clears the mark even when nothing is shown, so that the next show() tries again.
    w->stalled = false;
    if (!w->subsurface || w->shown.isEmpty())
        return;
    // Emptied with the window's next commit, which shows what the window painted there.
    const Calls &c = calls();
    // In this mode the commit below is held until the window's own, so the picture goes in the
    // same frame in which the window's painting appears.
    c.marshalFlags(w->subsurface, SubsurfaceSetSync, nullptr, c.proxyVersion(w->subsurface), 0);
    w->synchronised = true;
    const std::uint32_t version = c.proxyVersion(w->surface);
    // Attaching no buffer takes the surface's content away.
    c.marshalFlags(w->surface, SurfaceAttach, nullptr, version, 0, nullptr, std::int32_t(0),
                   std::int32_t(0));
    c.marshalFlags(w->surface, SurfaceCommit, nullptr, version, 0);
    // Nothing is shown now, so each buffer differs wherever something was. With no front left,
    // drawable() will clear those places before the next step is drawn.
    for (const auto &b : w->buffers)
        b->stale += w->shown;
    w->front = nullptr;
    w->shown = QRegion();
}

#include "x11directpaint.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// A look pixel's red, green and blue, as QImage::Format_RGB32 holds them.
constexpr std::uint32_t RedMask = 0xff0000;
constexpr std::uint32_t GreenMask = 0x00ff00;
constexpr std::uint32_t BlueMask = 0x0000ff;
constexpr int BitsPerPixel = 32;

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The steps' own connection to the display Qt uses, one for the game. Qt's connection has a
// thread of its own reading it, which would be woken for each step's reply and hand it over;
// on a connection that only the steps read, the reply wakes the waiting step itself. Qt's
// connection serves where this one cannot be made.
xcb_connection_t *stepConnection()
{
    static xcb_connection_t *const own = [] {
        xcb_connection_t *made = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(made)) {
            xcb_disconnect(made);
            return qtConnection();
        }
        return made;
    }();
    return own;
}

bool isWhole(qreal value)
{
    return value == std::floor(value);
}

struct Freed
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, Freed>;

} // namespace

X11DirectPaint::X11DirectPaint(QWidget *field)
    : field(field), qt(qtConnection()), own(stepConnection())
{ }

X11DirectPaint::~X11DirectPaint()
{
    if (context && own && !xcb_connection_has_error(own)) {
        xcb_free_gc(own, context);
        xcb_flush(own);
    }
    if (qtContext && qt && qt != own && !xcb_connection_has_error(qt))
        xcb_free_gc(qt, qtContext);
}

bool X11DirectPaint::hasQtSentSince()
{
    if (!qt || qt == own)
        return false;
    // A no-op tells the number of Qt's latest request.
    const unsigned sent = xcb_no_operation(qt).sequence;
    const bool since = sent - qtSequence != 1;
    qtSequence = sent;
    return since;
}

bool X11DirectPaint::takesLookPixels(unsigned id)
{
    // Connected at the first flight, not at the start.
    if (!own)
        own = stepConnection();
    xcb_connection_t *c = own;
    if (!c || xcb_connection_has_error(c))
        return false;
    if (id == window)
        return usable;
    if (context)
        xcb_free_gc(c, context);
    if (qtContext)
        xcb_free_gc(qt, qtContext);
    window = id;
    context = 0;
    qtContext = 0;
    usable = false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!attributes || !geometry)
        return false;
    depth = geometry->depth;
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool packed = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth)
            packed = f.data->bits_per_pixel == BitsPerPixel && f.data->scanline_pad == BitsPerPixel;
    }
    bool trueColour = false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != attributes->visual)
                    continue;
                trueColour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                        && v.data->red_mask == RedMask && v.data->green_mask == GreenMask
                        && v.data->blue_mask == BlueMask;
            }
        }
    }
    if (!packed || !trueColour || (depth != 24 && depth != 32))
        return false;
    context = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, context, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    if (qt && qt != c) {
        qtContext = xcb_generate_id(qt);
        xcb_create_gc(qt, qtContext, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    usable = true;
    return true;
}

bool X11DirectPaint::show(const QImage &look, const QPoint &lookAt, const QRegion &places)
{
    if (!field || look.format() != QImage::Format_RGB32)
        return false;
    QWidget *top = field->window();
    const QWindow *handle = top->windowHandle();
    if (!handle || !top->isVisible())
        return false;
    // The field lies at a whole number of the window's device pixels, or its pixels would
    // fall between the window's.
    const qreal ratio = handle->devicePixelRatio();
    const QPointF at = QPointF(field->mapTo(top, QPoint(0, 0))) * ratio;
    if (!isWhole(at.x()) || !isWhole(at.y()))
        return false;
    if (!takesLookPixels(static_cast<unsigned>(top->winId())))
        return false;
    // Where Qt has sent requests since the last step (a paint of its own from before the
    // flight, say), the step goes after them on Qt's connection, so that none lands over it;
    // the server takes a client's requests in order.
    const bool afterQt = hasQtSentSince();
    xcb_connection_t *c = afterQt ? qt : own;
    const unsigned gc = afterQt ? qtContext : context;
    const QPoint origin = at.toPoint();
    // A put larger than the server takes in one request would need cutting: Qt paints it.
    const std::size_t longest = std::size_t(xcb_get_maximum_request_length(c)) * 4;
    for (const QRect &place : places) {
        const QRect from = place.translated(-lookAt).intersected(look.rect());
        if (std::size_t(from.width()) * from.height() * 4 + sizeof(xcb_put_image_request_t)
            > longest)
            return false;
    }
    for (const QRect &place : places) {
        const QRect from = place.translated(-lookAt).intersected(look.rect());
        if (from.isEmpty())
            continue;
        const std::size_t bytes = std::size_t(from.width()) * from.height() * 4;
        rows.resize(std::size_t(from.width()) * from.height());
        for (int y = 0; y < from.height(); ++y) {
            const auto *line
                    = reinterpret_cast<const std::uint32_t *>(look.constScanLine(from.y() + y));
            std::copy(line + from.x(), line + from.x() + from.width(),
                      rows.begin() + std::ptrdiff_t(y) * from.width());
        }
        const QPoint to = origin + from.topLeft() + lookAt;
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, from.width(), from.height(), to.x(),
                      to.y(), 0, depth, std::uint32_t(bytes),
                      reinterpret_cast<const std::uint8_t *>(rows.data()));
    }
    // The reply comes once the server has drawn every put before it; xcb writes the puts and
    // this request together.
    const xcb_get_input_focus_cookie_t taken = xcb_get_input_focus(c);
    if (afterQt)
        qtSequence = taken.sequence;
    Reply<xcb_get_input_focus_reply_t> drawn(xcb_get_input_focus_reply(c, taken, nullptr));
    return drawn != nullptr;
}

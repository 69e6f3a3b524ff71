/*
 * Times plain Xlib puts of one grey image into a window of its own. The constructor returns only
 * once the window has been exposed, and makes the image last, so ready() can go by the image.
 * climb() waits for the server after each put, putAll() once at the end.
 */
#include "rawx11.h"

#include <QElapsedTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Twips per pixel at 96 dots per inch, as the game draws.
constexpr float TwipsPerPixel = 15.0f;
// Any pixel value will do; grey shows the puts when someone looks at the server.
constexpr unsigned char PixelByte = 0x80;

} // namespace

struct RawX11::Connection
{
    Display *display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage *image = nullptr; // big enough for the largest box put
};

RawX11::RawX11(const QRect &place) : x(std::make_unique<Connection>())
{
    x->display = XOpenDisplay(nullptr);
    if (!x->display)
        return;
    Display *d = x->display;
    const int screen = DefaultScreen(d);
    x->window = XCreateSimpleWindow(
            d, RootWindow(d, screen), place.x(), place.y(), static_cast<unsigned>(place.width()),
            static_cast<unsigned>(place.height()), 0, BlackPixel(d, screen), WhitePixel(d, screen));
    // Selected before mapping, or the first Expose could be missed and the loop below would wait
    // for ever. Puts made before the window is shown would be lost.
    XSelectInput(d, x->window, ExposureMask);
    XMapWindow(d, x->window);
    XEvent event;
    do {
        XNextEvent(d, &event);
    } while (event.type != Expose);
    x->gc = XCreateGC(d, x->window, 0, nullptr);

    const unsigned width = static_cast<unsigned>(place.width());
    const unsigned height = static_cast<unsigned>(place.height());
    // XDestroyImage frees this block with the image, so it must come from malloc. Equal bytes
    // throughout make the byte order irrelevant.
    auto *data = static_cast<char *>(std::malloc(std::size_t(width) * height * 4));
    std::memset(data, PixelByte, std::size_t(width) * height * 4);
    x->image = XCreateImage(d, DefaultVisual(d, screen),
                            static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap, 0, data, width,
                            height, 32, 0);
}

RawX11::~RawX11()
{
    if (!x->display)
        return;
    if (x->image)
        XDestroyImage(x->image);
    if (x->gc)
        XFreeGC(x->display, x->gc);
    XDestroyWindow(x->display, x->window);
    XCloseDisplay(x->display);
}

bool RawX11::ready() const
{
    return x->display && x->image;
}

qint64 RawX11::climb(QRect box, float top, float step, int steps)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < steps; ++i) {
        top -= step;
        // Twips to a pixel row, rounded down: 2800 / 15 gives 186. A row above the window needs no
        // clipping here, as the server does it.
        const int y = static_cast<int>(std::floor(top / TwipsPerPixel));
        XPutImage(x->display, x->window, x->gc, x->image, 0, 0, box.x(), y,
                  static_cast<unsigned>(box.width()), static_cast<unsigned>(box.height()));
        // Without the wait Xlib could merely queue the puts and the clock would miss the drawing.
        // False keeps events that have arrived.
        XSync(x->display, False);
    }
    return clock.nsecsElapsed();
}

qint64 RawX11::putAll(const std::vector<QRect> &boxes)
{
    QElapsedTimer clock;
    clock.start();
    for (const QRect &box : boxes) {
        XPutImage(x->display, x->window, x->gc, x->image, 0, 0, box.x(), box.y(),
                  static_cast<unsigned>(box.width()), static_cast<unsigned>(box.height()));
    }
    XSync(x->display, False);
    return clock.nsecsElapsed();
}

#pragma once

#include <QRect>

#include <memory>

// The plainest way to show pixels on a Wayland compositor while waiting until it has taken
// them: a window of its own with shared-memory buffers, taken and made as Qt's backing store
// takes and makes its own, each step's pixels attached and committed, then one round trip.
class RawWayland
{
public:
    // Opens its own connection to $WAYLAND_DISPLAY and maps a window of that size.
    explicit RawWayland(const QSize &window);
    ~RawWayland();
    RawWayland(const RawWayland &) = delete;
    RawWayland &operator=(const RawWayland &) = delete;

    bool ready() const;
    // The buffers made so far: one more each time the compositor held every one.
    int buffers() const;
    // A shot's climb: at each step the box's pixels written at its pixel place in a buffer the
    // compositor does not hold, attached, committed and waited for. Returns the nanoseconds
    // the climb took, or -1 when the compositor kept all its buffers for a second, the climb
    // took more than three or the window did not end up showing every box on the white field.
    qint64 climb(QRect box, float top, float step, int steps);

    // What the compositor's events are told of.
    struct Connection;

private:
    std::unique_ptr<Connection> w;
};

#pragma once

#include <QRect>

#include <memory>
#include <vector>

// The fastest way to show pixels on an X server while waiting until the server has drawn
// them: plain Xlib puts on a window of its own, each followed by a round trip.
class RawX11
{
public:
    // Opens its own connection to $DISPLAY and maps a window of that size at that place.
    RawX11(const QRect &window);
    ~RawX11();
    RawX11(const RawX11 &) = delete;
    RawX11 &operator=(const RawX11 &) = delete;

    bool ready() const;
    // A shot's climb: one put of the box at each step's pixel place, each waited for. Returns
    // the nanoseconds the climb took.
    qint64 climb(QRect box, float top, float step, int steps);
    // One put per box, then one wait. Returns the nanoseconds it took.
    qint64 putAll(const std::vector<QRect> &boxes);

private:
    struct Connection;
    std::unique_ptr<Connection> x;
};

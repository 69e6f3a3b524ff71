#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Tells when the X server has destroyed one of the game's windows behind its back (another
// program may do that, as `xdotool windowclose` does). Qt does not notice: it still holds the
// window as open.
class LostWindowWatch : public QObject
{
    Q_OBJECT

public:
    // Called with the id of the destroyed X window, after the event that told of it, as long
    // as the watch lives.
    explicit LostWindowWatch(std::function<void(quintptr)> lost);
    ~LostWindowWatch() override;

private:
    // Reads the server's events as Qt receives them.
    class Filter;

    std::function<void(quintptr)> lost;
    std::unique_ptr<Filter> filter;
};

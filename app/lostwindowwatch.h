#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

// Tells when the X server has destroyed one of the game's windows behind its back (another
// program may do that, as `xdotool windowclose` does). Qt does not notice: it still holds the
// window as open.
class LostWindowWatch : public QAbstractNativeEventFilter
{
public:
    // Called with the id of the destroyed X window, after the event that told of it.
    explicit LostWindowWatch(std::function<void(quintptr)> lost);
    ~LostWindowWatch() override;
    LostWindowWatch(const LostWindowWatch &) = delete;
    LostWindowWatch &operator=(const LostWindowWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void(quintptr)> lost;
};

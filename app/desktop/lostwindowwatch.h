#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

// Tells when the X server has destroyed one of the game's windows behind its back (another
// program may do that, as `xdotool windowclose` does). Qt does not notice: it still holds the
// window as open.
class LostWindowWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Called with the id of the destroyed X window, after the event that told of it, as long
    // as the watch lives.
    explicit LostWindowWatch(std::function<void(quintptr)> lost);
    ~LostWindowWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void(quintptr)> lost;
};

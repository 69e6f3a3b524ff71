#include "lostwindowwatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace {

// Marks an event that another client sent rather than the server.
constexpr quint8 SentByClient = 0x80;

} // namespace

LostWindowWatch::LostWindowWatch(std::function<void(quintptr)> lost) : lost(std::move(lost))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

LostWindowWatch::~LostWindowWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool LostWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~SentByClient) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    // Every window selects its own structure events, so `window` is the destroyed one itself.
    if (destroyed->event != destroyed->window)
        return false;
    // Not inside Qt's handling of its X events: the window is closed once that has returned.
    // The game's own windows end with the same event; by then they are closed already.
    QTimer::singleShot(0, this, [this, id = quintptr(destroyed->window)] { lost(id); });
    return false;
}

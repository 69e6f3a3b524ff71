#include "lostwindowwatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace {

// Marks an event that another client sent rather than the server.
constexpr quint8 SentByClient = 0x80;

} // namespace

class LostWindowWatch::Filter : public QAbstractNativeEventFilter
{
public:
    explicit Filter(LostWindowWatch &watch) : watch(watch) { }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~SentByClient) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        // Every window selects its own structure events, so `window` is the destroyed one
        // itself.
        if (destroyed->event != destroyed->window)
            return false;
        // Not inside Qt's handling of its X events: the window is closed once that has
        // returned. The game's own windows end with the same event; by then they are closed
        // already.
        QTimer::singleShot(0, &watch,
                           [&watch = watch, id = quintptr(destroyed->window)] { watch.lost(id); });
        return false;
    }

private:
    LostWindowWatch &watch;
};

LostWindowWatch::LostWindowWatch(std::function<void(quintptr)> lost)
    : lost(std::move(lost)), filter(std::make_unique<Filter>(*this))
{
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
}

LostWindowWatch::~LostWindowWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter.get());
}

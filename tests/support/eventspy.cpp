/*
 * Tallies events from an event filter that the constructor installs and stop(), also run by the
 * destructor, removes; the counts stay readable afterwards.
 */
#include "eventspy.h"

#include <QPaintEvent>

#include <algorithm>

EventSpy::EventSpy(QObject *watched, std::vector<QEvent::Type> types, Counts counts)
    : watched(watched), types(std::move(types)), counts(std::move(counts))
{
    watched->installEventFilter(this);
}

EventSpy::~EventSpy()
{
    stop();
}

void EventSpy::setCallback(std::function<void(QEvent *)> callback)
{
    this->callback = std::move(callback);
}

void EventSpy::stop()
{
    // Null once the watched object is destroyed or after an earlier stop, so a second call does
    // nothing.
    if (watched)
        watched->removeEventFilter(this);
    watched = nullptr;
}

int EventSpy::count(QEvent::Type type) const
{
    const auto found = byType.find(type);
    return found == byType.end() ? 0 : found->second;
}

bool EventSpy::eventFilter(QObject *target, QEvent *event)
{
    const bool watchedType
            = types.empty() || std::find(types.begin(), types.end(), event->type()) != types.end();
    // The predicate is asked only about watched types; an empty one accepts them all.
    if (watchedType && (!counts || counts(target, event))) {
        ++total;
        ++byType[event->type()];
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        if (callback)
            callback(event);
    }
    // The base returns false, so the event is passed on, not swallowed.
    return QObject::eventFilter(target, event);
}

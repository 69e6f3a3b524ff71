#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>
#include <map>
#include <vector>

// Watches one object, a widget or the whole application, for events of the given types (of
// every type where none are given) and counts those that reach it, before the object itself
// handles them; of a paint it keeps the region. A test may narrow what counts (which widget
// an event reached, which key it is) and be called back with each event that counts.
class EventSpy : public QObject
{
public:
    // Whether an event of a watched type counts.
    using Counts = std::function<bool(QObject *watched, QEvent *event)>;

    explicit EventSpy(QObject *watched, std::vector<QEvent::Type> types = {}, Counts counts = {});
    ~EventSpy() override;
    EventSpy(const EventSpy &) = delete;
    EventSpy &operator=(const EventSpy &) = delete;

    // Called with every event that counts, as it arrives and once it is counted.
    void setCallback(std::function<void(QEvent *event)> callback);
    // Stops watching: nothing that arrives later counts.
    void stop();

    // The events that counted, of every watched type or of one.
    int count() const { return total; }
    int count(QEvent::Type type) const;
    // The region of every paint that counted, in the order they came.
    const std::vector<QRegion> &paintRegions() const { return regions; }

protected:
    bool eventFilter(QObject *target, QEvent *event) override;

private:
    QPointer<QObject> watched;
    std::vector<QEvent::Type> types;
    Counts counts;
    std::function<void(QEvent *)> callback;
    int total = 0;
    std::map<QEvent::Type, int> byType;
    std::vector<QRegion> regions;
};

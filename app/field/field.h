#pragma once

#include <QRegion>
#include <QSize>
#include <QWidget>

#include <array>

class DirectPaint;
class QBackingStore;
class Scene;

// The client area: shows the scene's pixels and nothing else. The buttons are its children;
// picture boxes, labels and lines are pixels of the scene.
class Field : public QWidget
{
    Q_OBJECT

public:
    Field(Scene &scene, QWidget *parent);

    // Why the game asks the field to paint, as the paint log names it.
    enum class Ask { Move, FlightStep, Tick, IdleRepaint };
    // The game's own paints: with the window's next paint, or at once.
    void paintSoon(const QRegion &region, Ask why);
    void paintNow(const QRegion &region, Ask why);
    // What shows a flight's steps past the backing store, which gives way to each paint of the
    // field on the window.
    void setDirectPaint(DirectPaint *direct) { directPaint = direct; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The backing store that holds the whole field as last drawn, at its size and scale then.
    struct Store
    {
        const QBackingStore *store = nullptr;
        QSize size;
        qreal ratio = 0;
        bool operator==(const Store &) const = default;
    };
    // The region grown, edge by edge, to where the window's scale and the field's put its edges
    // on the same device pixels.
    QRegion evenlyRounded(const QRegion &region) const;
    // Logs the paint: where the game asked for it, by reason, and where Qt made it by itself.
    void logPaint(const QRegion &region, const char *store);

    Scene &scene;
    DirectPaint *directPaint = nullptr;
    Store held;
    std::array<QRegion, 4> asked; // by Ask, since the last paint; kept only while the log is on
};

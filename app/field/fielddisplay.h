#pragma once

#include "field/scene.h"
#include "loop/driftclock.h"
#include "loop/idleclient.h"

#include <QObject>
#include <QRect>
#include <QRegion>

#include <memory>
#include <vector>

class DirectPaint;
class Field;
class IdleScheduler;
class QWidget;
class StageWindow;
struct Sprite;

// What a window's field shows, and when. It owns the scene, the field that shows it, what
// waits to be painted and the drift clock. A move or a refresh is drawn into the scene and
// shown at once; what a move uncovers and what a caption changes wait, as marked strips, for
// the repaint that runs when the loop is idle; a tick's moves are shown together, with what
// they uncovered, in one paint once the tick has run. How the scene keeps the field's last
// drawn pixels follows the scale the window is shown at.
class FieldDisplay : public QObject, public IdleClient
{
    Q_OBJECT

public:
    // Makes the field a child of the window, at the scale of the screen it opens on, and
    // joins the scheduler's idle work.
    FieldDisplay(StageWindow &stage, IdleScheduler &scheduler, QWidget *window);
    ~FieldDisplay() override;

    Field *field() const { return area; }
    const Scene &scene() const { return pixels; }

    // The display side of the rules' moves, refreshes, captions and drift interval.
    void spriteMoved(int element, const Sprite &before);
    void refresh(int element);
    void captionChanged(int element);
    void setInterval(int milliseconds);
    bool isClockActive() const { return clock.isActive(); }
    // Stops the clock, forgets a tick that was due and leaves the idle work for good; twice is
    // harmless.
    void stop();

    // The window is shown at another scale than the field was last painted at.
    bool isShownAtNewScale() const;

    // The idle work, which the scheduler runs once the loop is idle; the tests and the
    // benchmark run it by hand.
    bool paintUncovered() override;
    bool paintPending() const override;
    bool tickDue() const override { return clock.isDue(); }
    void runTick() override;

signals:
    void ticked();

protected:
    // Before the field paints at a new scale, the scene follows it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pixels the scene keeps of its own, on this platform at this scale.
    static Scene::Keeps keepsFor(qreal devicePixelRatio);
    // The scale the window is shown at: its own, as the scene's is its screen's; a widget's is
    // rounded to 1/65536.
    qreal windowRatio() const;
    // What the moves since the last paint uncovered, and the labels whose captions changed,
    // which are composed afresh from then on.
    QRegion takeUncovered();
    // Shows a flight's step past Qt's backing store, where the platform has a way; false where
    // Qt must paint it.
    bool showDirectly(int element);

    StageWindow &stage;
    IdleScheduler &scheduler;
    Scene pixels;
    Field *area;
    DriftClock clock;
    std::unique_ptr<DirectPaint> direct; // none on the offscreen platform
    QRegion buttons; // where the field's buttons stand, once a flight has looked
    bool buttonsFound = false;
    bool attached = true;

    std::vector<QRect> swept; // by element: where a picture box stood since the last paint
    std::vector<int> sweptElements;
    QRegion marked;
    int freshlyDrawn = -1; // the box the last move drew, while nothing else has been drawn since
    QRegion tickChanged; // the ships' old and new places, while a tick runs
    bool ticking = false;
};

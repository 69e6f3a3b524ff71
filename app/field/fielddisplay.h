#pragma once

#include "field/scene.h"
#include "loop/driftclock.h"
#include "sprite.h"

#include <QObject>
#include <QRect>
#include <QRegion>

#include <memory>
#include <vector>

class DirectPaint;
class Field;
class IdleScheduler;
class QWidget;
class StageView;

// What a window's field shows, and when: the one owner of its pixels. It makes the scene, the
// field that shows it (a child of the window) and the drift clock, and reads the window's
// elements through its stage's view; it is told what the rules changed and never calls them.
//
// A move or a refresh is drawn into the scene and shown at once, a flight's step past Qt's
// backing store where the platform has a way (DirectPaint); what a move uncovers and what a
// caption changes wait, as marked strips, for the repaint that runs when the loop is idle
// (paintUncovered); a tick's moves are shown together, with every strip left since the last
// paint, in one paint once the tick has run (showTick). How the scene keeps the field's last
// drawn pixels follows the scale the window is shown at: at the field's first paint at a new
// scale the scene is made anew at it, and the whole window is painted.
class FieldDisplay : public QObject
{
    Q_OBJECT

public:
    // A picture box's move, as a tick's rules made it.
    struct Move
    {
        int element = -1;
        Sprite before;
        Sprite after;
    };

    // Makes the field a child of the window, at the scale of the screen it opens on. The
    // scheduler is woken for what waits for the idle repaint and for a due tick.
    FieldDisplay(const StageView &stage, IdleScheduler &scheduler, QWidget *window);
    ~FieldDisplay() override;

    Field *field() const { return fieldWidget; }
    const Scene &scene() const { return fieldScene; }
    const FieldPlaces &places() const { return fieldScene.places(); }

    // What the rules changed outside a tick: a move, a flight step's refresh, a caption, the
    // drift interval.
    void spriteMoved(int element, const Sprite &before);
    void refresh(int element);
    void captionChanged(int element);
    void setInterval(int milliseconds);
    bool isClockActive() const { return clock.isActive(); }
    // Stops the clock and forgets a tick that was due; twice is harmless.
    void stop();

    // The idle work, which the window runs when the scheduler asks for it: the repaint of what
    // moves uncovered and captions changed, true when something was painted; and the drift
    // clock's due tick, which is taken before its rules run and shown once they have run.
    bool paintUncovered();
    bool paintPending() const;
    bool tickDue() const { return clock.isDue(); }
    void takeDueTick() { clock.takeDue(); }
    void showTick(const std::vector<Move> &moves);

protected:
    // Before the field paints at a new scale, the scene follows it; the window's paint at a
    // new scale paints all of it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pixels the scene keeps of its own, on this platform at this scale.
    static Scene::KeptPixels keptPixelsFor(qreal devicePixelRatio);
    // The scale the window is shown at: its own, as the scene's is its screen's; a widget's is
    // rounded to 1/65536.
    qreal windowRatio() const;
    // The window is shown at another scale than the field was last painted at.
    bool isShownAtNewScale() const;
    // What the moves since the last paint uncovered, and the labels whose captions changed,
    // which are composed afresh from then on.
    QRegion takeUncovered();
    // Shows a flight's step past Qt's backing store, where the platform has a way; false where
    // Qt must paint it.
    bool showDirectly(int element);

    IdleScheduler &scheduler;
    QWidget *window;
    Scene fieldScene;
    Field *fieldWidget;
    DriftClock clock;
    std::unique_ptr<DirectPaint> direct; // none on the offscreen platform
    QRegion buttons; // where the field's buttons stand, once a flight has looked
    bool buttonsFound = false;

    std::vector<QRect> swept; // by element: where a picture box stood since the last paint
    std::vector<int> sweptElements;
    QRegion marked;
    int freshlyDrawn = -1; // the box the last move drew, while nothing else has been drawn since
};

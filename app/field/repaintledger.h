#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QRegion>

#include <vector>

class Field;
class Scene;
struct Sprite;

// What the window's field shows now and what waits to be shown. A move or a refresh is drawn
// into the scene and shown at once; what a move uncovers and what a caption changes wait, as
// marked strips, for the repaint that runs when the loop is idle. A tick's moves are shown
// together, with what they uncovered, in one paint once the tick has run.
class RepaintLedger
{
public:
    RepaintLedger(Scene &scene, Field *field, int elementCount);

    // The display side of the rules' moves, refreshes and captions.
    void spriteMoved(int element, const Sprite &before);
    void refresh(int element);
    void captionChanged(int element);

    // Paints what is marked; true when something was painted.
    bool paintUncovered();
    // True while something is marked to be painted.
    bool paintPending() const;

    // Between the two, the moves are drawn into the scene and collected; the end shows them
    // and what they uncovered in one paint.
    void beginTick();
    void endTick();

private:
    // Draws what the moves since the last paint uncovered; returns where it drew.
    QRegion composeUncovered();
    // The screen's frame, in nanoseconds.
    qint64 framePeriod() const;

    Scene &pixels;
    Field *area;
    std::vector<QRect> swept; // by element: where a picture box stood since the last paint
    std::vector<int> sweptElements;
    QRegion marked;
    int freshlyDrawn = -1; // the box the last move drew, while nothing else has been drawn since
    QRegion tickShown; // the ships' new places, while a tick runs
    bool ticking = false;
    bool wholeWindowFlush = false;
    QElapsedTimer shown; // since a refresh was last shown
};

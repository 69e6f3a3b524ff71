#pragma once

#include "element.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class FormWindow;
class Navigator;
class ProtocolLog;
class QPushButton;

// What the benchmark measures inside the game's real windows, on whatever platform Qt was
// started on. Prints one "key value" line per figure for the driver to read.
class WindowRuns : public QObject
{
    Q_OBJECT

public:
    // Quick: one pass of each flight and a few ticks, to show that everything runs. With a
    // protocol log the flights are not timed: one pass of each, after one that makes what the
    // window needs, has its commits counted, and the plain Wayland client's climb beside it.
    WindowRuns(Navigator &navigator, bool quick, bool rawX11, ProtocolLog *log = nullptr);

    // Form2 step 1, then Form3 steps 1, 3, 8, 200 and 900, each from the shot's designed place
    // with the drift clock stopped, beside the raw Xlib climb when there is an X server and
    // the raw Wayland client's on Wayland.
    void flights();
    // One tick of the twenty-ship fleet with the paints it causes, beside raw puts of the
    // same ships.
    void tick();
    // The first `windows` windows in the title window's order, left alone for `seconds`.
    static void idle(Navigator &navigator, int windows, int seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flight(FormWindow *window, int step);
    void countCommits(FormWindow *window, QPushButton *fire, int step);
    void rewind(FormWindow *window);
    FormWindow *open(FormId id);

    Navigator &navigator;
    bool quick;
    bool rawX11;
    ProtocolLog *log;
    // False once a plain client's climb was given up (the compositor held all its buffers for
    // a second, or paced it by its frames): the climbs after it are not tried.
    bool rawWayland = true;
    QObject *watched = nullptr;
    QElapsedTimer clock;
    int paints = 0; // of the watched field, since the count was last cleared
    qint64 paintedPixels = 0;
};

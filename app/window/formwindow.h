#pragma once

#include "field/fielddisplay.h"
#include "loop/idleclient.h"
#include "stagedisplay.h"
#include "stagewindow.h"
#include "window/busycount.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class FieldLabels;
class IdleScheduler;
class Navigation;
class WindowBuilder;
class WindowStateGuard;

// One open window of the game: ties together what is built from its definition, the display of
// its field and its life while a flight or box runs. It is the one way into the rules: a click
// and a tick each call one operation of them with the definition's values; the rules change
// the elements and ask this window, as their display, to show them, and the window tells its
// field's display what changed. Its idle work runs with the other windows' on the scheduler it
// is given.
class FormWindow : public QMainWindow, public StageDisplay, public IdleClient
{
    Q_OBJECT

public:
    FormWindow(const StageDefinition &definition, Navigation &navigation, IdleScheduler &scheduler);
    ~FormWindow() override;

    // The load step, then shown at its place, in front, with the focus on the first element of
    // its tab order that can take it.
    void open();
    // Opened again while open: un-minimised, in front and active, with nothing rebuilt.
    void bringToFront();
    // Stops everything at once, for the end of the program.
    void shutDown();

    const StageWindow &stage() const { return stageWindow; }
    StageWindow &stage() { return stageWindow; }
    FieldDisplay &fieldDisplay() const { return *display; }
    IdleScheduler &scheduler() const { return idleScheduler; }

    // StageDisplay
    void spriteMoved(int element, const Sprite &before) override;
    void refresh(int element) override;
    void captionChanged(int element) override;
    void intervalChanged(int milliseconds) override;
    void beep() override;
    void message(std::string_view text, std::string_view caption) override;

    // IdleClient: the idle repaint is the display's; a tick runs the rules' drift tick, and
    // the display shows its moves together once it has run. The tests and the benchmark run
    // them by hand.
    bool paintUncovered() override;
    bool paintPending() const override;
    bool tickDue() const override;
    void runTick() override;

signals:
    void ticked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void perform(const Binding &binding);
    void detach();

    StageWindow stageWindow;
    Navigation &navigation;
    IdleScheduler &idleScheduler;
    bool scheduled = false; // while the scheduler runs this window's idle work
    std::unique_ptr<FieldDisplay> display;
    std::unique_ptr<FieldLabels> labels; // registered for the field, read from the stage
    std::unique_ptr<WindowBuilder> builder;
    WindowStateGuard *guard = nullptr;
    BusyCount busy; // the flight or box of this window that is running
    std::vector<FieldDisplay::Move> *tickMoves = nullptr; // while a tick's rules run
};

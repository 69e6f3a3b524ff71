#pragma once

#include "stagedisplay.h"
#include "stagewindow.h"
#include "window/busycount.h"

#include <QMainWindow>

#include <memory>

class DriftClock;
class Field;
class FieldLabels;
class Navigation;
class RepaintLedger;
class Scene;
class WindowBuilder;
class WindowStateGuard;

// One open window of the game: ties together what is built from its definition, its scene and
// the ledger of what waits to be painted, its drift clock and its life while a flight or box
// runs. A click calls one operation of the rules with the definition's values; the rules
// change the elements and ask this window, as their display, to show them.
class FormWindow : public QMainWindow, public StageDisplay
{
    Q_OBJECT

public:
    FormWindow(const StageDefinition &definition, Navigation &navigation);
    ~FormWindow() override;

    // The load step, then shown at its place, in front, with the focus on the first element of
    // its tab order that can take it.
    void open();
    // Opened again while open: un-minimised, in front and active, with nothing rebuilt.
    void bringToFront();
    // Stops everything at once, for the end of the program.
    void shutDown();

    const StageWindow &stage() const { return state; }
    StageWindow &stage() { return state; }
    const Scene &scene() const { return *pixels; }
    Field *field() const { return area; }
    bool timerActive() const;

    // The drift clock's idle work, which the idle hook runs once the loop is idle; the tests
    // and the benchmark run it by hand.
    bool paintUncovered();
    bool tickDue() const;
    void runTick();

    // StageDisplay
    void spriteMoved(int element, const Sprite &before) override;
    void refresh(int element) override;
    void captionChanged(int element) override;
    void intervalChanged(int milliseconds) override;
    void beep() override;
    void message(std::string_view text, std::string_view caption) override;

signals:
    void ticked();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void perform(const Binding &binding);
    void detach();

    StageWindow state;
    Navigation &navigation;
    std::unique_ptr<Scene> pixels;
    Field *area = nullptr;
    std::unique_ptr<FieldLabels> labels; // registered for the field, read from state and pixels
    std::unique_ptr<WindowBuilder> builder;
    std::unique_ptr<RepaintLedger> ledger;
    std::unique_ptr<DriftClock> clock;
    WindowStateGuard *guard = nullptr;
    BusyCount busy; // the flight or box of this window that is running
};

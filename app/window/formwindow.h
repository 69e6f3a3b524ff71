#pragma once

#include "stagedisplay.h"
#include "stagewindow.h"
#include "window/busycount.h"

#include <QMainWindow>

#include <memory>

class Field;
class FieldDisplay;
class FieldLabels;
class IdleScheduler;
class Navigation;
class Scene;
class WindowBuilder;
class WindowStateGuard;

// One open window of the game: ties together what is built from its definition, the display of
// its field and its life while a flight or box runs. A click calls one operation of the rules
// with the definition's values; the rules change the elements and ask this window, as their
// display, to show them. Its idle work runs with the other windows' on the scheduler it is
// given.
class FormWindow : public QMainWindow, public StageDisplay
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

    const StageWindow &stage() const { return state; }
    StageWindow &stage() { return state; }
    FieldDisplay &fieldDisplay() const { return *display; }
    const Scene &scene() const;
    Field *field() const;
    IdleScheduler &scheduler() const { return idle; }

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
    IdleScheduler &idle;
    std::unique_ptr<FieldDisplay> display;
    std::unique_ptr<FieldLabels> labels; // registered for the field, read from state and the scene
    std::unique_ptr<WindowBuilder> builder;
    WindowStateGuard *guard = nullptr;
    BusyCount busy; // the flight or box of this window that is running
};

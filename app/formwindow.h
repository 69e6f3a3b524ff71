#pragma once

#include "idleclient.h"
#include "stagedisplay.h"
#include "stagewindow.h"

#include <QMainWindow>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <memory>
#include <vector>

class Field;
class Navigator;
class QPushButton;
class Scene;
class WindowStateGuard;

// One open window of the game, built from its definition: the layer between Qt and the rules.
// A click or a tick calls one operation of the rules with the definition's values; the rules
// change the elements and ask this window to show them.
class FormWindow : public QMainWindow, public StageDisplay, public IdleClient
{
    Q_OBJECT

public:
    FormWindow(const StageDefinition &definition, Navigator &navigator);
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
    bool timerActive() const { return timer.isActive(); }

    // StageDisplay
    void spriteMoved(int element, const Sprite &before) override;
    void refresh(int element) override;
    void captionChanged(int element) override;
    void intervalChanged(int milliseconds) override;
    void beep() override;
    void message(std::string_view text, std::string_view caption) override;

    // IdleClient
    bool paintUncovered() override;
    bool paintPending() const override;
    bool tickDue() const override { return due; }
    void runTick() override;

signals:
    void ticked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildElements();
    void buildTabOrder();
    void perform(const Binding &binding);
    void place();
    void detach();
    // Draws what the moves since the last paint uncovered; returns where it drew.
    QRegion composeUncovered();
    QWidget *firstFocusable() const;

    StageWindow state;
    Navigator &navigator;
    std::unique_ptr<Scene> pixels;
    Field *area = nullptr;
    WindowStateGuard *guard = nullptr;
    QTimer timer;
    std::vector<QWidget *> widgets; // by element: its button or focus stand-in, else nullptr
    QPushButton *defaultButton = nullptr;
    std::vector<QRect> swept; // by element: where a picture box stood since the last paint
    std::vector<int> sweptElements;
    QRegion marked;
    int freshlyDrawn = -1; // the box the last move drew, while nothing else has been drawn since
    int busy = 0; // a flight or a box of this window is running
    QRegion tickShown; // the ships' new places, while a tick runs
    bool ticking = false;
    bool due = false;
    bool closeWhenIdle = false;
    bool attached = false;
};

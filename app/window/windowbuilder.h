#pragma once

#include <functional>
#include <vector>

class QMainWindow;
class QObject;
class QPushButton;
class QWidget;
class StageWindow;
struct Binding;

// Builds a window from its definition: the menu bar, the buttons over the field, a focus
// stand-in for each picture box, the tab order and the default button, and fixes the window's
// size. Every button and menu item hands its binding to `click`; the buttons' and stand-ins'
// keys go first to `keys`, which routes Enter. It then knows where the window opens and which
// element takes the focus first.
class WindowBuilder
{
public:
    WindowBuilder(QMainWindow &window, QWidget *field, const StageWindow &stage,
                  std::function<void(const Binding &)> click, QObject *keys);

    // Puts the window at the definition's screen place for its client area's corner, unless
    // the definition leaves its place to the window manager.
    void place() const;
    // The first element of the tab order that can take the focus.
    QWidget *firstFocusable() const;
    QPushButton *defaultButton() const { return byDefault; }

private:
    void buildMenu();
    void buildElements();
    void buildTabOrder();
    int menuHeight() const;

    QMainWindow &window;
    QWidget *area;
    const StageWindow &stage;
    std::function<void(const Binding &)> click;
    QObject *keys;
    std::vector<QWidget *> widgets; // by element: its button or focus stand-in, else nullptr
    QPushButton *byDefault = nullptr;
};

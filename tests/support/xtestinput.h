#pragma once

#include <QPoint>
#include <QWindow>

#include <chrono>

struct _XDisplay;

// Real input through the X server, from a connection of its own, as the player's mouse and
// keyboard send it: it reaches the game however busy the game's event thread is. Without an X
// server (Wayland, the offscreen platform) it sends nothing.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;

    bool isConnected() const { return display != nullptr; }

    // The pointer moved by the server itself, as a player's mouse moves it.
    void moveTo(QPoint global);
    // A press and a release of the left button where the pointer stands; a hand's press lasts
    // a while, during which the server has handled the press.
    void click(std::chrono::milliseconds held = std::chrono::milliseconds(0));
    // A press and a release of the key "a", into the given window, which gets the focus first.
    void typeInto(WId window);
    // Returns once the server has handled everything sent.
    void sync();

private:
    _XDisplay *display = nullptr;
};

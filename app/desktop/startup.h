#pragma once

#include <future>

// The game's start as a player starts it, in two halves around Qt's application: the settings
// it checks before Qt starts, and after it what Qt said on the way, the application's names,
// font and icon, and the warning for a missing Japanese face. The benchmark's probe of the
// start runs the same halves.
class Startup
{
public:
    // False when no display can be opened (said on standard error; the game ends). Else the
    // scale is made playable, Qt's start-up messages are held back, and the installed faces
    // are read on a thread of their own while Qt starts.
    bool beforeApplication();
    // Once the application exists. False when the display's colours are too few for Qt to
    // draw on (said on standard error; the game ends). Else the same thread opens the session
    // bus while the title window is made.
    bool afterApplication();

private:
    // The installed faces, then the session bus. Declared before the promise it waits on, so
    // that a start ended in between breaks the promise before the thread is waited for.
    std::future<void> thread;
    std::future<bool> japaneseFace;
    std::promise<bool> applicationMade;
};

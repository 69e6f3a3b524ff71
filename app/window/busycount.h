#pragma once

// The flights and boxes that run in a window, and a close request that came while one ran.
// Such a request waits: the window closes once the last of them has ended.
class BusyCount
{
public:
    // Counts the window as busy for as long as it lives.
    class Scope
    {
    public:
        explicit Scope(BusyCount &count);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        BusyCount &count;
    };

    bool isBusy() const { return running > 0; }
    // While busy, remembers the close request and answers true: it is refused for now.
    bool holdClose();
    // True, once, when a close request was held and nothing runs any more.
    bool takeHeldClose();

private:
    int running = 0;
    bool closeWhenIdle = false;
};

#pragma once

// The end of the game when its X server's connection is lost, by a killed server or a client
// killed from outside (xkill): one line on standard error and exit status 1, whatever the game
// was doing.
class DisplayLoss
{
public:
    // From now on; the application must exist.
    static void watch();
};

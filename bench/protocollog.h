#pragma once

#include <QFile>
#include <QTemporaryFile>

// What the Wayland client library writes of every request this process sends a compositor,
// with WAYLAND_DEBUG=client, which the library reads as each connection is made and writes on
// standard error: from its making until its end, standard error goes to a file of its own,
// and the requests are read there from outside the code that sends them.
class ProtocolLog
{
public:
    // Made before any connection to a compositor.
    ProtocolLog();
    // Standard error back where it was, with whatever else was written on it meanwhile.
    ~ProtocolLog();
    ProtocolLog(const ProtocolLog &) = delete;
    ProtocolLog &operator=(const ProtocolLog &) = delete;

    bool isOpen() const { return savedError >= 0; }
    // The commits of any surface on any connection of this process written since the last
    // call, or since the log began.
    int takeCommits();

private:
    QTemporaryFile written;
    QFile reader;
    int savedError = -1; // standard error's own descriptor, while the log takes its place
};

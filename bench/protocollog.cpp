#include "protocollog.h"

#include <QByteArray>

#include <cstdio>
#include <unistd.h>

namespace {

// What a request's line holds, as the library writes it: "[time] -> wl_surface@23.commit()"
// (with "#" in place of "@" and the queue's name before the arrow in later releases).
constexpr char Request[] = "-> wl_surface";
constexpr char Commit[] = ".commit(";

} // namespace

ProtocolLog::ProtocolLog()
{
    if (!written.open())
        return;
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    if (kept < 0)
        return;
    if (!std::freopen(qPrintable(written.fileName()), "w", stderr)) {
        close(kept);
        return;
    }
    reader.setFileName(written.fileName());
    if (!reader.open(QIODevice::ReadOnly)) {
        dup2(kept, STDERR_FILENO);
        close(kept);
        return;
    }
    savedError = kept;
    qputenv("WAYLAND_DEBUG", "client");
}

ProtocolLog::~ProtocolLog()
{
    if (!isOpen())
        return;
    std::fflush(stderr);
    // The lines that are not the library's, which start with the time in brackets.
    QByteArray others;
    while (!reader.atEnd()) {
        const QByteArray line = reader.readLine();
        if (!line.startsWith('['))
            others += line;
    }
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    std::fputs(others.constData(), stderr);
}

int ProtocolLog::takeCommits()
{
    if (!isOpen())
        return -1;
    std::fflush(stderr);
    int commits = 0;
    while (!reader.atEnd()) {
        const QByteArray line = reader.readLine();
        const int request = line.indexOf(Request);
        if (request >= 0 && line.indexOf(Commit, request) > request)
            ++commits;
    }
    return commits;
}

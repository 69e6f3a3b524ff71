#include "displayloss.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

xcb_connection_t *connection = nullptr;
// Qt's own handler, or the one before this.
QtMessageHandler passOn = nullptr;

// Qt checks the connection before it reads the server's events and, once it is broken, says
// so and exits; the game's line replaces what Qt and Xlib would say on the way out.
void messages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (xcb_connection_has_error(connection)) {
        const QByteArray reason = message.section(QLatin1Char('\n'), 0, 0).trimmed().toLocal8Bit();
        std::fprintf(stderr,
                     "picorado: the connection to the X server was lost (%s); the game "
                     "ends\n",
                     reason.constData());
        std::_Exit(EXIT_FAILURE);
    }
    passOn(type, context, message);
}

} // namespace

void DisplayLoss::watch()
{
    // The offscreen platform answers for X11 too, with no connection behind it.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // A paint sent to a connection the server has just closed would end the game by SIGPIPE
    // before xcb notices the connection is gone, with nothing said. Ignored, the write fails,
    // xcb marks the connection broken, and Qt's check of it ends the game here.
    std::signal(SIGPIPE, SIG_IGN);
    connection = x11->connection();
    passOn = qInstallMessageHandler(messages);
}

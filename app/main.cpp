#include "artwork.h"
#include "formwindow.h"
#include "navigator.h"
#include "typeface.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *NoDisplay
        = "picorado: no display could be opened; start it on an X11 or Wayland desktop, or "
          "headless with: xvfb-run picorado\n";

bool starting = true;
QStringList startupNotes;

// While the platform starts, its complaints about a missing display become one clear line
// and a plain exit instead of an abort; what it says on a good start is passed on after.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(NoDisplay, stderr);
        std::_Exit(EXIT_FAILURE);
    }
    if (starting)
        startupNotes.append(message);
}

bool displayMissing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    if (displayMissing()) {
        std::fputs(NoDisplay, stderr);
        return EXIT_FAILURE;
    }
    qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    starting = false;
    qInstallMessageHandler(nullptr);
    for (const QString &note : std::as_const(startupNotes))
        qWarning("%s", qPrintable(note));
    QApplication::setApplicationName(QStringLiteral("picorado"));
    // Wayland desktops find the game's menu entry, and with it its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picorado.picorado"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setFont(Typeface::font({}));
    // Message boxes carry the common icon too.
    QApplication::setWindowIcon(Artwork::windowIcon());

    Navigator navigator;
    navigator.openWindow(FormId::Form1);
    return app.exec();
}

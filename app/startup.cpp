#include "startup.h"

#include "artwork.h"
#include "typeface.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *NoDisplay
        = "picorado: no display could be opened; start it on an X11 or Wayland desktop, or "
          "headless with: xvfb-run picorado\n";

constexpr const char *NoJapaneseFace
        = "picorado: no font with Japanese characters is installed, so its texts show as empty "
          "boxes; install one, on Debian or Ubuntu with: sudo apt-get install "
          "fonts-ipafont-gothic\n";

// The scales at which the game's windows still fit a screen and its texts can still be read.
constexpr double SmallestScale = 0.5;
constexpr double LargestScale = 4.0;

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

// Qt takes any number for its scale factor: at 0 the windows vanish, at 1000 they are larger
// than any screen. Outside the scales the game can be played at, it runs at scale 1.
void keepScalePlayable()
{
    const QByteArray value = qgetenv("QT_SCALE_FACTOR");
    if (value.isEmpty())
        return;
    bool isNumber = false;
    const double scale = value.toDouble(&isNumber);
    if (isNumber && std::isfinite(scale) && scale >= SmallestScale && scale <= LargestScale)
        return;
    std::fprintf(stderr,
                 "picorado: QT_SCALE_FACTOR=%s is not a scale from %g to %g; the game runs at "
                 "scale 1\n",
                 value.constData(), SmallestScale, LargestScale);
    qputenv("QT_SCALE_FACTOR", "1");
}

} // namespace

bool Startup::beforeApplication()
{
    if (displayMissing()) {
        std::fputs(NoDisplay, stderr);
        return false;
    }
    keepScalePlayable();
    // fontconfig reads its settings and its lists of faces once a program, for the check as
    // for Qt's first font. Here that happens while Qt starts, which waits mostly on the
    // display and on loading its plugins, and Qt's first font finds them read.
    japaneseFace = std::async(std::launch::async, [] {
        Typeface::families();
        return Typeface::hasJapaneseFace();
    });
    qInstallMessageHandler(startupMessages);
    return true;
}

void Startup::afterApplication()
{
    starting = false;
    qInstallMessageHandler(nullptr);
    for (const QString &note : std::as_const(startupNotes))
        qWarning("%s", qPrintable(note));
    QApplication::setApplicationName(QStringLiteral("picorado"));
    // Wayland desktops find the game's menu entry, and with it its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picorado.picorado"));
    QApplication::setApplicationDisplayName(QString());
    if (!japaneseFace.get())
        std::fputs(NoJapaneseFace, stderr);
    QApplication::setFont(Typeface::font({}));
    // Message boxes carry the common icon too.
    QApplication::setWindowIcon(Artwork::windowIcon());
}

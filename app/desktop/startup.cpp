#include "startup.h"

#include "desktop/scalefactor.h"
#include "look/artwork.h"
#include "look/painterratio.h"
#include "look/typeface.h"

#include <QApplication>
#include <QByteArray>
#include <QDBusConnection>
#include <QScreen>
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

// The fewest bits of colour a pixel may have for Qt to draw the game's windows.
constexpr int FewestColourBits = 15;

bool starting = true;
QStringList startupNotes;

// Qt's own reasons why its platform did not start, on one line: what it said on the way, the
// first line of each; else the first line of its last word.
QByteArray platformReason(const QString &fatal)
{
    const QStringList said = startupNotes.isEmpty() ? QStringList {fatal} : startupNotes;
    QStringList firstLines;
    for (const QString &message : said)
        firstLines.append(message.section(QLatin1Char('\n'), 0, 0).trimmed());
    return firstLines.join(QLatin1String("; ")).toLocal8Bit();
}

// While the platform starts, its complaints about a missing display become one clear line,
// with Qt's reason, and a plain exit instead of an abort; what it says on a good start is
// passed on after.
void startupMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        const QByteArray reason = platformReason(message);
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform.isEmpty()) {
            std::fprintf(stderr,
                         "picorado: no display could be opened (%s); start it on an X11 or "
                         "Wayland desktop, or headless with: xvfb-run picorado\n",
                         reason.constData());
        } else {
            // The player asked for a platform: the desktop may well be there.
            std::fprintf(stderr,
                         "picorado: QT_QPA_PLATFORM=%s could not be started (%s); unset it "
                         "to use the desktop's own, or start the game headless with: xvfb-run "
                         "picorado\n",
                         platform.constData(), reason.constData());
        }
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

// At scales below 1 the game can be played where Qt draws its own widgets there: Qt 6.4 draws
// its buttons and menu bar at scale 1, and they do not show at all.
bool isUsable(ScaleFactor::Fit fit)
{
    return fit == ScaleFactor::Fit::Playable
            || (fit == ScaleFactor::Fit::BelowOne && !PainterRatio::stopsAtOne());
}

// Qt takes any number for its scale factor: at 0 the windows vanish, at 1000 they are larger
// than any screen. At a scale the game cannot be played at, it runs at scale 1.
void keepScalePlayable()
{
    const QByteArray value = qgetenv("QT_SCALE_FACTOR");
    if (value.isEmpty())
        return;
    const ScaleFactor::Fit fit = ScaleFactor::ofScale(value);
    if (isUsable(fit))
        return;
    if (fit == ScaleFactor::Fit::BelowOne) {
        std::fprintf(stderr,
                     "picorado: QT_SCALE_FACTOR=%s is below 1, where Qt %s does not draw its own "
                     "buttons and menus; the game runs at scale 1\n",
                     value.constData(), qVersion());
    } else {
        std::fprintf(stderr,
                     "picorado: QT_SCALE_FACTOR=%s is not a scale from %g to %g; the game runs "
                     "at scale 1\n",
                     value.constData(), ScaleFactor::Smallest, ScaleFactor::Largest);
    }
    qputenv("QT_SCALE_FACTOR", "1");
}

// The same for the screens' own factors: a list whose factor for a screen the game cannot be
// played at is left out.
void keepScreenScalesPlayable()
{
    const QByteArray value = qgetenv("QT_SCREEN_SCALE_FACTORS");
    const ScaleFactor::Fit fit = ScaleFactor::ofScreenList(value);
    if (isUsable(fit))
        return;
    if (fit == ScaleFactor::Fit::BelowOne) {
        std::fprintf(stderr,
                     "picorado: QT_SCREEN_SCALE_FACTORS=%s holds a scale below 1, where Qt %s "
                     "does not draw its own buttons and menus; the game leaves it out\n",
                     value.constData(), qVersion());
    } else {
        std::fprintf(stderr,
                     "picorado: QT_SCREEN_SCALE_FACTORS=%s is not a list of scales from %g to "
                     "%g; the game leaves it out\n",
                     value.constData(), ScaleFactor::Smallest, ScaleFactor::Largest);
    }
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

} // namespace

bool Startup::beforeApplication()
{
    if (displayMissing()) {
        std::fputs(NoDisplay, stderr);
        return false;
    }
    keepScalePlayable();
    keepScreenScalesPlayable();
    // fontconfig reads its settings and its lists of faces once a program, for the check as
    // for Qt's first font. Here that happens while Qt starts, which waits mostly on the
    // display and on loading its plugins, and Qt's first font finds them read.
    //
    // The title window's menu bar asks the session bus whether the desktop shows the menus
    // itself, and waits for the bus to open: where none runs, D-Bus first tries to start one,
    // about a millisecond. The same thread opens the bus once the application is made, while
    // the title window lays out its labels. A thread started only then would wait for the
    // processor the window is made on (the system puts a new thread beside the one that
    // started it), until that thread blocked, at the menu bar.
    std::promise<bool> face;
    japaneseFace = face.get_future();
    thread = std::async(std::launch::async,
                        [face = std::move(face), made = applicationMade.get_future()]() mutable {
                            Typeface::families();
                            face.set_value(Typeface::hasJapaneseFace());
                            if (made.get())
                                QDBusConnection::sessionBus();
                        });
    qInstallMessageHandler(startupMessages);
    return true;
}

bool Startup::afterApplication()
{
    starting = false;
    qInstallMessageHandler(nullptr);
    for (const QString &note : std::as_const(startupNotes))
        qWarning("%s", qPrintable(note));
    // Qt draws a window on X11 at 15 bits of colour or more; on fewer its painter gets no
    // engine, and every window would stay empty.
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->depth() < FewestColourBits) {
            std::fprintf(stderr,
                         "picorado: the display has %d-bit colours, too few for Qt to draw "
                         "on; start it on a display of 16 or 24 bits\n",
                         screen->depth());
            applicationMade.set_value(false);
            return false;
        }
    }
    QApplication::setApplicationName(QStringLiteral("picorado"));
    // Wayland desktops find the game's menu entry, and with it its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.picorado.picorado"));
    QApplication::setApplicationDisplayName(QString());
    if (!japaneseFace.get())
        std::fputs(NoJapaneseFace, stderr);
    QApplication::setFont(Typeface::font({}));
    // Message boxes carry the common icon too.
    QApplication::setWindowIcon(Artwork::windowIcon());
    applicationMade.set_value(true);
    return true;
}

// Each step of a flight reaches the display server before the next is made, as seen from
// outside the game: the screen read in the middle of a flight shows the shot partway up with
// its trail below it, and on Wayland the game sends the compositor one commit a step.
#include "eventspy.h"
#include "gamefixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace GameFixture;

namespace {

// Passes every call on to the window, and at the given refresh of the flight, once the window
// has shown it, runs the check: the flight waits there, its step on the screen.
class MidFlight : public StageDisplay
{
public:
    MidFlight(FormWindow *window, int at, std::function<void()> check)
        : window(window), at(at), check(std::move(check))
    {
        window->stage().setDisplay(this);
    }
    ~MidFlight() override { window->stage().setDisplay(window); }

    void spriteMoved(int element, const Sprite &before) override
    {
        window->spriteMoved(element, before);
    }
    void refresh(int element) override
    {
        window->refresh(element);
        if (++refreshes == at)
            check();
    }
    void captionChanged(int element) override { window->captionChanged(element); }
    void intervalChanged(int milliseconds) override { window->intervalChanged(milliseconds); }
    void beep() override { }
    void message(std::string_view, std::string_view) override { }

private:
    FormWindow *window;
    int at;
    std::function<void()> check;
    int refreshes = 0;
};

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Where the client library writes what the game sends the compositor, on Wayland.
QString protocolLog;

// The window's pixels as the X server holds them, read on a connection of the test's own.
QImage xServerPixels(FormWindow *window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const QSize size = window->size() * window->devicePixelRatio();
    XImage *read = XGetImage(display, Window(window->winId()), 0, 0, unsigned(size.width()),
                             unsigned(size.height()), AllPlanes, ZPixmap);
    QImage image;
    if (read) {
        image = QImage(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, QRgb(XGetPixel(read, x, y)) | 0xff000000);
        }
        XDestroyImage(read);
    }
    XCloseDisplay(display);
    return image;
}

// The whole output as weston draws it, through its own screen copy.
QImage westonScreen()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(30000) || shooter.exitCode() != 0)
        return {};
    const QStringList taken = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return taken.isEmpty() ? QImage() : QImage(folder.filePath(taken.first()));
}

// Where the part's first rows stand in the picture, the first place from the top-left.
QPoint locate(const QImage &picture, const QImage &part, int rows)
{
    const QImage in = picture.convertToFormat(QImage::Format_RGB32);
    const QImage of = part.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + of.height() <= in.height(); ++y) {
        for (int x = 0; x + of.width() <= in.width(); ++x) {
            bool same = true;
            for (int row = 0; row < rows && same; ++row) {
                const auto *a = reinterpret_cast<const QRgb *>(in.constScanLine(y + row)) + x;
                const auto *b = reinterpret_cast<const QRgb *>(of.constScanLine(row));
                same = std::equal(b, b + of.width(), a);
            }
            if (same)
                return {x, y};
        }
    }
    return {-1, -1};
}

} // namespace

class tst_FlightSteps : public QObject
{
    Q_OBJECT

private slots:
    void aFlightShowsItsShotPartwayUpWithItsTrailOnTheScreen_data();
    void aFlightShowsItsShotPartwayUpWithItsTrailOnTheScreen();
    void aFlightSendsTheCompositorOneCommitAStep_data();
    void aFlightSendsTheCompositorOneCommitAStep();
    void aFlightsStepsReachTheScreenWithoutQtPaintingTheField_data();
    void aFlightsStepsReachTheScreenWithoutQtPaintingTheField();
    void theScreenShowsTheWindowsOwnPixelsOnceTheLoopHasRun();

private:
    // Where the field stands on weston's screen copy, found from the window's own pixels.
    QPoint fieldOnWeston(FormWindow *window);
    // The field as the display server shows it, from outside the game.
    QImage screenField(FormWindow *window, const QPoint &onWeston);
};

// Weston's screen copy is asked for where the test's run names it: other compositors have none
// that a client may take.
bool isWeston()
{
    return onWayland() && qEnvironmentVariable("FLIGHT_SCREEN_COPY") == QLatin1String("weston");
}

QPoint tst_FlightSteps::fieldOnWeston(FormWindow *window)
{
    return isWeston() ? locate(westonScreen(), storePixels(window), 4) : QPoint();
}

QImage tst_FlightSteps::screenField(FormWindow *window, const QPoint &onWeston)
{
    if (isWeston())
        return westonScreen().copy(QRect(onWeston, storePixels(window).size()));
    const QImage whole = xServerPixels(window);
    return whole.isNull() ? QImage() : fieldPixels(window, whole);
}

void tst_FlightSteps::aFlightShowsItsShotPartwayUpWithItsTrailOnTheScreen_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<int>("step");
    // The practice stage's black trail, and the blind stage's white one above its cover strip.
    QTest::newRow("Form2") << FormId::Form2 << 3000;
    QTest::newRow("Form10") << FormId::Form10 << 2500;
}

// The field as the screen shows it in the middle of a flight: the shot at its step's place and,
// under it, every place it rose from showing the shot's bottom row, as nothing else of the
// window is painted while it flies.
void tst_FlightSteps::aFlightShowsItsShotPartwayUpWithItsTrailOnTheScreen()
{
    QFETCH(FormId, form);
    QFETCH(int, step);
    if (onWayland() && !isWeston())
        QSKIP("a screen copy from outside is taken on weston and on X11");
    Navigator navigator;
    FormWindow *window = navigator.openWindow(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->intervalChanged(0);
    settle();
    const StageWindow &stage = window->stage();
    const int shot = stage.shot();
    const Sprite start = stage.sprite(shot);
    const qreal ratio = window->devicePixelRatio();
    const QImage before = storePixels(window);
    const QPoint fieldAt = fieldOnWeston(window);
    QVERIFY2(fieldAt.x() >= 0, "the field is not on weston's screen");

    QImage seen;
    {
        MidFlight mid(window, step, [&] { seen = screenField(window, fieldAt); });
        button(window, "Command3")->click();
    }
    QVERIFY(!seen.isNull());

    // The shot's place at that step, and the places it rose from, in device pixels.
    Sprite at = start;
    at.top = start.top - float(step);
    const QRect now
            = QRect(QPointF(QPointF(FieldPlaces::pixelRect(at).topLeft()) * ratio).toPoint(),
                    QSizeF(QSizeF(FieldPlaces::pixelRect(at).size()) * ratio).toSize());
    const QRect risen(
            QPoint(now.left(), now.bottom() + 1),
            QPoint(now.right(), qRound((FieldPlaces::pixelRect(start).bottom() + 1) * ratio) - 1));
    const QImage &shotLook = window->fieldDisplay().scene().composer().look(shot);
    const QRgb trail = shotLook.pixel(0, shotLook.height() - 1);
    // Where the cover strip or the launcher lie in front of the shot, they show instead.
    QRegion behind;
    for (int element = 0; element < shot; ++element) {
        if (stage.element(element).kind == ElementKind::PictureBox) {
            const QRect box = FieldPlaces::pixelRect(stage.sprite(element));
            behind += QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio).toRect();
        }
    }
    int trailPixels = 0;
    for (int y = now.top(); y <= risen.bottom(); ++y) {
        for (int x = now.left(); x <= now.right(); ++x) {
            const QPoint p(x, y);
            if (behind.contains(p))
                continue;
            const QRgb expected = y <= now.bottom() ? shotLook.pixel(p - now.topLeft()) : trail;
            QVERIFY2(seen.pixel(p) == expected,
                     qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(seen.pixel(p), 0, 16)
                                        .arg(expected, 0, 16)));
            trailPixels += y > now.bottom();
        }
    }
    // The trail is most of the way the shot rose.
    QVERIFY2(trailPixels > risen.width() * risen.height() / 2,
             qPrintable(QString::number(trailPixels)));
    // Above the shot the field shows what it showed before the flight.
    const QRect above(0, 0, before.width(), now.top());
    QCOMPARE(seen.copy(above), before.copy(above));
}

// Read from the client library's own log of what the game sends: between the click and its
// end, every step commits the surface that shows it once, and nothing else is committed.
void tst_FlightSteps::aFlightSendsTheCompositorOneCommitAStep_data()
{
    QTest::addColumn<FormId>("form");
    QTest::addColumn<QByteArray>("fire");
    // The practice shot climbs in front of the launcher; Stage 3's starts hidden behind it and
    // passes behind decoys: steps with nothing to show are committed and waited for too.
    QTest::newRow("Form2") << FormId::Form2 << QByteArray("Command3");
    QTest::newRow("Form3") << FormId::Form3 << QByteArray("Command15");
}

void tst_FlightSteps::aFlightSendsTheCompositorOneCommitAStep()
{
    QFETCH(FormId, form);
    QFETCH(QByteArray, fire);
    if (!onWayland())
        QSKIP("a commit is Wayland's");
    QVERIFY(!protocolLog.isEmpty());
    Navigator navigator;
    FormWindow *window = navigator.openWindow(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->intervalChanged(0);
    settle();
    const int steps = int(std::ceil(window->stage().sprite(window->stage().shot()).top));

    QFile protocol(protocolLog);
    QVERIFY(protocol.open(QIODevice::ReadOnly));
    std::fflush(stderr);
    protocol.readAll();
    button(window, fire.constData())->click();
    std::fflush(stderr);
    const QList<QByteArray> sent = protocol.readAll().split('\n');
    // "-> wl_surface@21.commit()", or from libwayland 1.23 on "-> wl_surface#21.commit()".
    static const QRegularExpression commit(
            QStringLiteral("-> (wl_surface[@#]\\d+)\\.commit\\(\\)"));
    int commits = 0;
    QSet<QString> committed;
    for (const QByteArray &line : sent) {
        const QRegularExpressionMatch sentCommit = commit.match(QString::fromLatin1(line));
        if (!sentCommit.hasMatch())
            continue;
        ++commits;
        committed.insert(sentCommit.captured(1));
    }
    // One commit of the sub-surface for each step; the window's own surface is committed once
    // at most, where the sub-surface is first placed over it.
    QVERIFY2(commits == steps || commits == steps + 1,
             qPrintable(QStringLiteral("%1 commits for %2 steps").arg(commits).arg(steps)));
    QVERIFY2(committed.size() <= 2, qPrintable(QString::number(committed.size())));
}

// Each step is put on the screen past Qt's backing store: Qt paints none of them during the
// flight, on either platform. The window's own pixels catch up with its next paint.
void tst_FlightSteps::aFlightsStepsReachTheScreenWithoutQtPaintingTheField_data()
{
    aFlightSendsTheCompositorOneCommitAStep_data();
}

void tst_FlightSteps::aFlightsStepsReachTheScreenWithoutQtPaintingTheField()
{
    QFETCH(FormId, form);
    QFETCH(QByteArray, fire);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->intervalChanged(0);
    settle();

    EventSpy paints(window->fieldDisplay().field(), {QEvent::Paint});
    bool flew = false;
    {
        MidFlight first(window, 1, [&] { flew = true; });
        button(window, fire.constData())->click();
    }
    paints.stop();
    QVERIFY(flew);
    QCOMPARE(paints.count(), 0);
}

// Once the loop has run, the idle repaint has cleared the trail, and the screen shows what the
// window itself painted: nothing of the flight is left on a surface of its own.
void tst_FlightSteps::theScreenShowsTheWindowsOwnPixelsOnceTheLoopHasRun()
{
    if (onWayland() && !isWeston())
        QSKIP("a screen copy from outside is taken on weston and on X11");
    Navigator navigator;
    FormWindow *window = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->intervalChanged(0);
    settle();
    const QPoint fieldAt = fieldOnWeston(window);
    QVERIFY2(fieldAt.x() >= 0, "the field is not on weston's screen");
    button(window, "Command3")->click();
    settle();
    const QImage own = storePixels(window);
    QCOMPARE(firstDifference(own, freshPixels(window->stage(), window->devicePixelRatio()),
                             buttonPlaces(window, window->devicePixelRatio())),
             QPoint(-1, -1));
    QCOMPARE(firstDifference(screenField(window, fieldAt), own, {}), QPoint(-1, -1));
}

// On Wayland the client library writes every request the game sends on standard error, into a
// file of the test's own from before the connection is made; the rest of what was written
// there follows the test's own output.
int main(int argc, char **argv)
{
    QTemporaryFile log;
    const bool wayland = qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("wayland");
    if (wayland && log.open() && std::freopen(qPrintable(log.fileName()), "w", stderr)) {
        protocolLog = log.fileName();
        qputenv("WAYLAND_DEBUG", "client");
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        tst_FlightSteps test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (!protocolLog.isEmpty()) {
        QFile written(protocolLog);
        if (written.open(QIODevice::ReadOnly)) {
            while (!written.atEnd()) {
                const QByteArray line = written.readLine();
                if (!line.startsWith('['))
                    std::fputs(line.constData(), stdout);
            }
        }
    }
    return status;
}
#include "tst_flightsteps.moc"

#include "desktop/bell.h"
#include "gamefixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace GameFixture;

namespace {

// What comes while the box is open.
enum class Request { CloseOwner, CloseTitle, CloseOtherStage };

// The boxes of the stages, each its window's own, and their rows' names.
const std::pair<const char *, Box> StageBoxes[] = {
        {"shadow-clone hit", Box::ShadowHit},
        {"fast ship hit", Box::FastHit},
        {"practice warning", Box::Warning},
};

// Whether the box comes at a hit, inside the flight of the shot.
bool comesInAFlight(Box box)
{
    return box == Box::ShadowHit || box == Box::FastHit;
}

// The windows open while a box is: the title window, the box's own window (the title window
// itself for the version box) and another stage.
struct OpenWindows
{
    std::unique_ptr<Navigator> navigator = std::make_unique<Navigator>();
    FormId ownerId = FormId::Form1;
    FormId otherId = FormId::Form1;
    QPointer<FormWindow> title;
    QPointer<FormWindow> other;
    QPointer<FormWindow> owner;
};

struct Place
{
    float launcherLeft = 0;
    float launcherTop = 0;
    float shotLeft = 0;
    float shotTop = 0;
};

// Reads both sprites by index, so the stage must have a launcher and a shot; a caller that may
// hold a window without a shot checks shot() first.
Place placeOf(FormWindow *window)
{
    const StageWindow &stage = window->stage();
    const Sprite launcher = stage.sprite(stage.launcher());
    const Sprite shot = stage.sprite(stage.shot());
    return {launcher.left, launcher.top, shot.left, shot.top};
}

} // namespace

// Lets a test data column hold a Request. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

class tst_WindowLife : public QObject
{
    Q_OBJECT

private slots:
    void requestsWhileABoxIsOpenDoNoHarm_data();
    void requestsWhileABoxIsOpenDoNoHarm();
    void endingTheProgramWhileABoxIsOpenStopsEveryWindow_data();
    void endingTheProgramWhileABoxIsOpenStopsEveryWindow();
    void aCloseRequestInsideAFlightClosesTheWindowOnceTheFlightHasEnded_data();
    void aCloseRequestInsideAFlightClosesTheWindowOnceTheFlightHasEnded();

private:
    void openAround(OpenWindows &windows, Box box);
    void showWithRequest(OpenWindows &windows, Box box, const std::function<void()> &request);
};

// Opens the title window, another stage and the box's own window, in front.
void tst_WindowLife::openAround(OpenWindows &windows, Box box)
{
    windows.ownerId = ownerOf(box);
    windows.otherId = windows.ownerId == FormId::Form2 ? FormId::Form7 : FormId::Form2;
    windows.title = windows.navigator->openWindow(FormId::Form1);
    windows.other = windows.navigator->openWindow(windows.otherId);
    windows.owner = windows.navigator->openWindow(windows.ownerId);
    QVERIFY(QTest::qWaitForWindowExposed(windows.owner));
    settle();
}

// Shows the box, inside the program's own loop, where ending the program belongs; the request
// comes while it is open, then it is answered. A hit's flight ends all the same.
void tst_WindowLife::showWithRequest(OpenWindows &windows, Box box,
                                     const std::function<void()> &request)
{
    BoxSeen seen;
    answerNextBox(seen, request);
    bool flightEnded = false;
    Place after;
    QTimer::singleShot(0, this, [&] {
        showBox(windows.owner, box);
        // Back from the click: the window that showed the box still exists here, however it
        // was asked to close.
        flightEnded = windows.owner != nullptr;
        if (windows.owner && windows.owner->stage().shot() >= 0)
            after = placeOf(windows.owner);
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(seen.shown);
    QVERIFY(flightEnded);
    if (comesInAFlight(box)) {
        // The flight finished: the shot rests at the launcher + 100.
        QCOMPARE(after.shotLeft, after.launcherLeft + 100.0f);
        QCOMPARE(after.shotTop, after.launcherTop);
    }
    settle();
}

void tst_WindowLife::requestsWhileABoxIsOpenDoNoHarm_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<Request>("request");
    // Which windows are closed once the box is answered.
    QTest::addColumn<bool>("titleCloses");
    QTest::addColumn<bool>("ownerCloses");
    QTest::addColumn<bool>("otherCloses");
    for (const auto &[name, box] : StageBoxes) {
        QTest::addRow("%s, close its window", name)
                << box << Request::CloseOwner << false << true << false;
        QTest::addRow("%s, close the title window", name)
                << box << Request::CloseTitle << true << false << false;
        QTest::addRow("%s, close another stage", name)
                << box << Request::CloseOtherStage << false << false << true;
    }
    // The version box is the title window's own.
    QTest::newRow("version box, close its window")
            << Box::Version << Request::CloseOwner << true << true << false;
    QTest::newRow("version box, close the title window")
            << Box::Version << Request::CloseTitle << true << true << false;
    QTest::newRow("version box, close another stage")
            << Box::Version << Request::CloseOtherStage << false << false << true;
}

void tst_WindowLife::requestsWhileABoxIsOpenDoNoHarm()
{
    QFETCH(Box, box);
    QFETCH(Request, request);
    QFETCH(bool, titleCloses);
    QFETCH(bool, ownerCloses);
    QFETCH(bool, otherCloses);
    OpenWindows windows;
    openAround(windows, box);
    if (QTest::currentTestFailed())
        return;
    QPointer<FormWindow> &closed = request == Request::CloseOwner ? windows.owner
            : request == Request::CloseTitle                      ? windows.title
                                                                  : windows.other;
    showWithRequest(windows, box, [&] { closed->close(); });
    if (QTest::currentTestFailed())
        return;

    // Whatever was asked to close is closed once the box is answered; the rest goes on.
    QCOMPARE(windows.title.isNull(), titleCloses);
    QCOMPARE(windows.owner.isNull(), ownerCloses);
    QCOMPARE(windows.other.isNull(), otherCloses);
    if (windows.title)
        QVERIFY(windows.title->isVisible());
    FormWindow *playing = windows.owner && windows.owner != windows.title ? windows.owner.data()
                                                                          : windows.other.data();
    if (!playing)
        return;
    QVERIFY(playing->isVisible());
    QSignalSpy ticks(playing, &FormWindow::ticked);
    QVERIFY(ticks.wait(1000));
    if (comesInAFlight(box) && windows.owner) {
        BoxSeen again;
        answerNextBox(again);
        showBox(windows.owner, box);
        QVERIFY(again.shown);
        const Place rest = placeOf(windows.owner);
        QCOMPARE(rest.shotLeft, rest.launcherLeft + 100.0f);
    }
    // A closed window opens afresh.
    for (FormId id : {FormId::Form1, windows.ownerId, windows.otherId})
        QVERIFY(windows.navigator->openWindow(id)->isVisible());
}

void tst_WindowLife::endingTheProgramWhileABoxIsOpenStopsEveryWindow_data()
{
    QTest::addColumn<Box>("box");
    for (const auto &[name, box] : StageBoxes)
        QTest::addRow("%s, 終了(&X)", name) << box;
    QTest::newRow("version box, 終了(&X)") << Box::Version;
}

void tst_WindowLife::endingTheProgramWhileABoxIsOpenStopsEveryWindow()
{
    QFETCH(Box, box);
    OpenWindows windows;
    openAround(windows, box);
    if (QTest::currentTestFailed())
        return;
    int ticksAfterEnd = 0;
    bool ended = false;
    for (FormWindow *window : {windows.title.data(), windows.other.data(), windows.owner.data()}) {
        connect(window, &FormWindow::ticked, this, [&] {
            if (ended)
                ++ticksAfterEnd;
        });
    }
    showWithRequest(windows, box, [&] {
        ended = true;
        menuItem(windows.title, "Menu_End")->trigger();
    });
    if (QTest::currentTestFailed())
        return;

    // Every window is hidden, none is gone, and no clock ticks any more.
    for (FormWindow *window : {windows.title.data(), windows.other.data(), windows.owner.data()}) {
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->fieldDisplay().isClockActive());
    }
    QTest::qWait(250);
    QCOMPARE(ticksAfterEnd, 0);
}

void tst_WindowLife::aCloseRequestInsideAFlightClosesTheWindowOnceTheFlightHasEnded_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<bool>("inBox");
    // The request comes at the hit's ring, halfway through the flight.
    QTest::newRow("practice, at the ring") << FormId::Form2 << false;
    // The request comes while the hit's box waits for its answer, inside the flight.
    QTest::newRow("shadow clones, inside the box") << FormId::Form4 << true;
    QTest::newRow("fast ship, inside the box") << FormId::Form6 << true;
}

void tst_WindowLife::aCloseRequestInsideAFlightClosesTheWindowOnceTheFlightHasEnded()
{
    QFETCH(FormId, id);
    QFETCH(bool, inBox);

    Navigator navigator;
    QPointer<FormWindow> window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    StageWindow &stage = window->stage();
    const Sprite shot = stage.sprite(stage.shot());
    // Puts the target in line with the shot and 600 above it, so the flight is sure to hit: a shot
    // at top 3000 meets a target at 2400.
    stage.setLeft(stage.liveTarget(), shot.left);
    stage.setTop(stage.liveTarget(), shot.top - 600);

    bool openAtRequest = false;
    // Notes the state right after close() returns: the window must still be visible with its clock
    // running, since closing waits for the flight.
    auto request = [&] {
        window->close();
        openAtRequest = window && window->isVisible() && window->fieldDisplay().isClockActive();
    };
    BoxSeen seen;
    QMetaObject::Connection atRing;
    if (inBox) {
        answerNextBox(seen, request);
    } else {
        // The bell is shared by the whole program, so the handler disconnects itself first and a
        // later ring cannot repeat the request.
        atRing = connect(&Bell::instance(), &Bell::rung, this, [&] {
            disconnect(atRing);
            request();
        });
    }

    bool returned = false;
    // Starts true so that a window already deleted when the click returns fails the check, as it
    // never gets to set this to false.
    bool openAfter = true;
    Place after;
    std::string hits;
    QTimer::singleShot(0, this, [&] {
        // Runs the whole flight, request included, before returning; the lines after it see the
        // window before the event loop runs again.
        button(window, "Command3")->click();
        returned = true;
        if (window) {
            openAfter = window->isVisible();
            after = placeOf(window);
            if (!inBox)
                hits = caption(window, "Label3");
        }
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    // Needed if the bell never rang, because the handler refers to locals of this function. In the
    // box rows the connection is empty and this does nothing.
    disconnect(atRing);

    QVERIFY(returned);
    // The practice row must get through its flight without any box, the other two must show one.
    QCOMPARE(seen.shown, inBox);
    // The window went on through the rest of its flight ...
    QVERIFY(openAtRequest);
    QCOMPARE(after.shotLeft, after.launcherLeft + 100.0f);
    QCOMPARE(after.shotTop, after.launcherTop);
    if (!inBox)
        QCOMPARE(hits, std::string("1"));
    // ... and closed as soon as it had ended, before anything else ran.
    QVERIFY(!openAfter);
    // The window is only hidden so far; its deletion happens once the event loop runs.
    settle();
    QVERIFY(window.isNull());
}

QTEST_MAIN(tst_WindowLife)
#include "tst_windowlife.moc"

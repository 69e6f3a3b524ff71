/*
 * Asks windows to close, or the program to end, while a message box or a shot's flight is still in
 * progress, then checks what survives and when the rest goes. Each test prepares its request
 * first, because showing a box or clicking the fire button returns only after the box is answered
 * or the flight is over. That blocking call runs from a zero timer inside QApplication::exec(), so
 * the request arrives in the middle of it. QPointers turn null when a window is deleted, which is
 * how the tests tell a closed window from a living one.
 */
#include "desktop/bell.h"
#include "gamefixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace GameFixture;

namespace {

// What comes while the box is open.
enum class Request { CloseOwner, CloseTitle, CloseOtherStage, EndProgram };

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
    void aCloseRequestInsideAFlightClosesTheWindowOnceTheFlightHasEnded_data();
    void aCloseRequestInsideAFlightClosesTheWindowOnceTheFlightHasEnded();
};

void tst_WindowLife::requestsWhileABoxIsOpenDoNoHarm_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<Request>("request");
    // Every box is paired with every request: 4 boxes by 4 requests give 16 rows.
    const std::pair<const char *, Box> boxes[] = {
            {"shadow-clone hit", Box::ShadowHit},
            {"fast ship hit", Box::FastHit},
            {"version box", Box::Version},
            {"practice warning", Box::Warning},
    };
    const std::pair<const char *, Request> requests[] = {
            {"close its window", Request::CloseOwner},
            {"close the title window", Request::CloseTitle},
            {"close another stage", Request::CloseOtherStage},
            {"終了(&X)", Request::EndProgram},
    };
    for (const auto &[boxName, box] : boxes) {
        for (const auto &[requestName, request] : requests)
            QTest::addRow("%s, %s", boxName, requestName) << box << request;
    }
}

void tst_WindowLife::requestsWhileABoxIsOpenDoNoHarm()
{
    QFETCH(Box, box);
    QFETCH(Request, request);
    const bool hit = box == Box::ShadowHit || box == Box::FastHit;
    const FormId ownerId = ownerOf(box);
    // The other stage must differ from the owner, or closing one would close both: an owner of
    // Form2 gets Form7, any other owner gets Form2.
    const FormId otherId = ownerId == FormId::Form2 ? FormId::Form7 : FormId::Form2;

    auto navigator = std::make_unique<Navigator>();
    QPointer<FormWindow> title = navigator->openWindow(FormId::Form1);
    QPointer<FormWindow> other = navigator->openWindow(otherId);
    QPointer<FormWindow> owner = navigator->openWindow(ownerId);
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    settle();

    int ticksAfterEnd = 0;
    bool ended = false;
    for (FormWindow *window : {title.data(), other.data(), owner.data()}) {
        connect(window, &FormWindow::ticked, this, [&] {
            if (ended)
                ++ticksAfterEnd;
        });
    }

    BoxSeen seen;
    // Set up before showBox(), which does not return until the box is answered; the request runs
    // while that call is still on the stack.
    answerNextBox(seen, [&] {
        switch (request) {
        case Request::CloseOwner:
            owner->close();
            break;
        case Request::CloseTitle:
            title->close();
            break;
        case Request::CloseOtherStage:
            other->close();
            break;
        case Request::EndProgram:
            // Set before the trigger, so that a tick arriving while the program is ending is
            // counted too.
            ended = true;
            menuItem(title, "Menu_End")->trigger();
            break;
        }
    });

    // Inside the program's own loop, where ending the program belongs.
    bool flightEnded = false;
    Place after;
    QTimer::singleShot(0, this, [&] {
        showBox(owner, box);
        // Back from the click: the window that showed the box still exists here, however it
        // was asked to close.
        flightEnded = owner != nullptr;
        // Not every box belongs to a stage with a shot; without one, the place stays at zero and
        // is not compared.
        if (owner && owner->stage().shot() >= 0)
            after = placeOf(owner);
        QCoreApplication::exit(0);
    });
    // If the box is never answered, exec() returns 1 after ten seconds and the comparison below
    // fails instead of hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(seen.shown);
    QVERIFY(flightEnded);
    if (hit) {
        // The flight finished: the shot rests at the launcher + 100.
        QCOMPARE(after.shotLeft, after.launcherLeft + 100.0f);
        QCOMPARE(after.shotTop, after.launcherTop);
    }
    settle();

    // Ending the program hides the windows and stops their clocks but does not delete them, so all
    // three pointers must still be set.
    if (request == Request::EndProgram) {
        for (FormWindow *window : {title.data(), other.data(), owner.data()}) {
            QVERIFY(window);
            QVERIFY(!window->isVisible());
            QVERIFY(!window->fieldDisplay().isClockActive());
        }
        QTest::qWait(250);
        QCOMPARE(ticksAfterEnd, 0);
        return;
    }
    // Whatever was asked to close is closed once the box is answered; the rest goes on.
    const bool ownerIsTitle = ownerId == FormId::Form1;
    // If Form1 owns the box, title and owner are the same window: closing the owner then makes
    // titleClosed true, and both pointers must be null.
    const bool titleClosed
            = request == Request::CloseTitle || (ownerIsTitle && request == Request::CloseOwner);
    QCOMPARE(title.isNull(), titleClosed);
    QCOMPARE(owner.isNull(), request == Request::CloseOwner || (ownerIsTitle && titleClosed));
    QCOMPARE(other.isNull(), request == Request::CloseOtherStage);
    if (title)
        QVERIFY(title->isVisible());
    // A stage that is still open must go on ticking. None is left when the title owns the box and
    // the other stage was closed, and the row ends there.
    FormWindow *playing = owner && !ownerIsTitle ? owner.data() : other.data();
    if (!playing)
        return;
    QVERIFY(playing->isVisible());
    QSignalSpy ticks(playing, &FormWindow::ticked);
    QVERIFY(ticks.wait(1000));
    // A second hit on the surviving owner shows that the request left no flight half done: the
    // shot comes to rest beside the launcher again.
    if (hit && owner) {
        BoxSeen again;
        answerNextBox(again);
        showBox(owner, box);
        QVERIFY(again.shown);
        const Place rest = placeOf(owner);
        QCOMPARE(rest.shotLeft, rest.launcherLeft + 100.0f);
    }
    // A closed window opens afresh.
    for (FormId id : {FormId::Form1, ownerId, otherId})
        QVERIFY(navigator->openWindow(id)->isVisible());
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

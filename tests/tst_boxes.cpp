// The game's message boxes as the player meets them: whole caption and message, over the window
// that shows them, holding every window of the program while open. Under X11 the test runs a
// real window manager and sends real input through the X server.
#include "gamefixture.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QWindow>

#include <thread>

using namespace GameFixture;

namespace {

// How far a box's centre may lie from its window's: a caption bar's height and its borders.
constexpr int CentreSlack = 32;

// Runs `during` inside the next box the program opens, then presses its OK button.
void whileBoxIsOpen(const std::function<void(QMessageBox *)> &during)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, during] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        during(box);
        if (QApplication::activeModalWidget() == box)
            box->button(QMessageBox::Ok)->click();
    });
    poll->start();
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A caption bar's needs, measured apart from the box: the caption in a bold 14-pixel face,
// beside a window icon and three buttons of 32 pixels each, as large desktops draw them.
int captionBarFloor(const QString &caption)
{
    QFont face = QApplication::font();
    face.setPixelSize(14);
    face.setBold(true);
    return QFontMetrics(face).horizontalAdvance(caption) + 4 * 32;
}

} // namespace

// Counts the clicks and keys that reach any widget of the game's windows.
class InputCounter : public QObject
{
public:
    int clicks = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWidgetType() && qobject_cast<FormWindow *>(widget->window())) {
            if (event->type() == QEvent::MouseButtonPress)
                ++clicks;
            else if (event->type() == QEvent::KeyPress)
                ++keys;
        }
        return QObject::eventFilter(watched, event);
    }
};

// After the game's and Qt's headers: X11's headers define KeyPress as a number.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr std::chrono::milliseconds PressLength {60};

// Real clicks at the given screen points and presses of the key "a" into the given windows,
// from a connection of their own, as the player's mouse and keyboard would send them.
void sendInput(const std::vector<QPoint> &clicks, const std::vector<WId> &keyWindows)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    for (const QPoint &at : clicks) {
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        // A hand's press lasts a while; the window manager has focused the window meanwhile.
        std::this_thread::sleep_for(PressLength);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    for (WId window : keyWindows) {
        XSetInputFocus(display, Window(window), RevertToParent, CurrentTime);
        XSync(display, False);
        XTestFakeKeyEvent(display, a, True, 0);
        XTestFakeKeyEvent(display, a, False, 0);
        XSync(display, False);
    }
    XCloseDisplay(display);
}

// The window manager's close request, as its close box sends it.
void requestClose(WId window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, Window(window), False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace

class tst_Boxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aBoxShowsItsWholeCaptionAndMessageOverItsWindow_data();
    void aBoxShowsItsWholeCaptionAndMessageOverItsWindow();
    void whileABoxIsOpenNoWindowTakesAClickOrAKey();
    void aCloseBoxPressedWhileTheWindowsOwnBoxIsOpenIsRefused_data();
    void aCloseBoxPressedWhileTheWindowsOwnBoxIsOpenIsRefused();

private:
    void boxData();

    QProcess windowManager;
    Navigator *navigator = nullptr;
};

void tst_Boxes::initTestCase()
{
    if (!onX11())
        return;
    // A real window manager frames the windows and places the boxes, as on a desktop.
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY2(windowManager.waitForStarted(), "openbox could not be started");
    QTest::qWait(500);
    QCOMPARE(windowManager.state(), QProcess::Running);
}

void tst_Boxes::cleanupTestCase()
{
    if (windowManager.state() == QProcess::NotRunning)
        return;
    windowManager.terminate();
    windowManager.waitForFinished(3000);
}

void tst_Boxes::init()
{
    navigator = new Navigator;
}

void tst_Boxes::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

void tst_Boxes::boxData()
{
    QTest::addColumn<Box>("box");
    QTest::newRow("shadow-clone hit") << Box::ShadowHit;
    QTest::newRow("fast ship hit") << Box::FastHit;
    QTest::newRow("version box") << Box::Version;
    QTest::newRow("practice warning") << Box::Warning;
}

void tst_Boxes::aBoxShowsItsWholeCaptionAndMessageOverItsWindow_data()
{
    boxData();
}

void tst_Boxes::aBoxShowsItsWholeCaptionAndMessageOverItsWindow()
{
    QFETCH(Box, box);
    FormWindow *owner = navigator->openWindow(ownerOf(box));
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    settle();

    bool seen = false;
    whileBoxIsOpen([&](QMessageBox *shown) {
        seen = true;
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTest::qWait(100);
        const QString caption = shown->windowTitle();
        QVERIFY2(shown->width() >= captionBarFloor(caption),
                 qPrintable(QStringLiteral("%1 px wide for the caption \"%2\"")
                                    .arg(shown->width())
                                    .arg(caption)));
        // The whole message, blanks included: a short one on one line, a long one wrapped
        // within the box.
        auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QVERIFY(shown->rect().contains(label->geometry()));
        const QFontMetrics metrics(label->font());
        const int advance = metrics.horizontalAdvance(shown->text());
        if (label->wordWrap()) {
            QVERIFY(box == Box::Version);
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
        } else {
            QVERIFY2(label->width() >= advance,
                     qPrintable(QStringLiteral("%1 px for a message of %2 px")
                                        .arg(label->width())
                                        .arg(advance)));
        }
        // A dialog of its window, which a compositor needs to place it.
        QVERIFY(shown->windowHandle());
        QCOMPARE(shown->windowHandle()->transientParent(), owner->windowHandle());
        if (onX11()) {
            // Over its window and near its middle; the box's own caption bar, unknown until
            // it is mapped, may shift it.
            QVERIFY(owner->frameGeometry().contains(shown->frameGeometry()));
            const QPoint offset = shown->frameGeometry().center() - owner->frameGeometry().center();
            QVERIFY2(offset.manhattanLength() <= CentreSlack,
                     qPrintable(QStringLiteral("box centre %1 px off its window's")
                                        .arg(offset.manhattanLength())));
        }
    });
    QTimer::singleShot(0, this, [&] { showBox(owner, box); });
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void tst_Boxes::whileABoxIsOpenNoWindowTakesAClickOrAKey()
{
    if (!onX11())
        QSKIP("real input needs a real X server");
    FormWindow *title = navigator->openWindow(FormId::Form1);
    FormWindow *fleet = navigator->openWindow(FormId::Form7);
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    // The practice window (with the box) and the fleet side by side in front of the title
    // window, which only takes keys.
    practice->move(0, 40);
    fleet->move(practice->frameGeometry().right() + 10, 40);
    for (FormWindow *window : {title, fleet, practice})
        QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    settle();

    // Each window's left move button: a click on it moves that window's plane.
    const auto centreOf = [](QPushButton *b) {
        return b->mapToGlobal(b->rect().center());
    };
    const std::vector<QPoint> clicks
            = {centreOf(button(fleet, "Command1")), centreOf(button(practice, "Command1"))};
    const std::vector<WId> keyWindows = {fleet->winId(), practice->winId(), title->winId()};
    const float fleetLeft = left(fleet, "Picture1");
    const float practiceLeft = left(practice, "Picture1");

    InputCounter counter;
    qApp->installEventFilter(&counter);
    bool seen = false;
    whileBoxIsOpen([&](QMessageBox *shown) {
        seen = true;
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // The box over the practice window does not cover the buttons clicked.
        for (const QPoint &at : clicks)
            QVERIFY(!shown->frameGeometry().contains(at));
        sendInput(clicks, keyWindows);
        QTest::qWait(300);
        QCOMPARE(QApplication::activeModalWidget(), shown);
        QCOMPARE(counter.clicks, 0);
        QCOMPARE(counter.keys, 0);
        QCOMPARE(left(fleet, "Picture1"), fleetLeft);
        QCOMPARE(left(practice, "Picture1"), practiceLeft);
    });
    QTimer::singleShot(0, this, [&] { showBox(practice, Box::Warning); });
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::qWait(200);

    // With the box gone the same input reaches the windows.
    sendInput(clicks, keyWindows);
    QTRY_VERIFY(counter.clicks >= 2);
    QTRY_VERIFY(counter.keys > 0);
    QVERIFY(left(fleet, "Picture1") < fleetLeft);
    QVERIFY(left(practice, "Picture1") < practiceLeft);
    qApp->removeEventFilter(&counter);
}

void tst_Boxes::aCloseBoxPressedWhileTheWindowsOwnBoxIsOpenIsRefused_data()
{
    QTest::addColumn<Box>("box");
    QTest::newRow("shadow-clone hit") << Box::ShadowHit;
    QTest::newRow("practice warning") << Box::Warning;
}

void tst_Boxes::aCloseBoxPressedWhileTheWindowsOwnBoxIsOpenIsRefused()
{
    if (!onX11())
        QSKIP("the window manager's close request needs a real X server");
    QFETCH(Box, box);
    QPointer<FormWindow> owner = navigator->openWindow(ownerOf(box));
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    QTest::qWait(200);
    settle();
    const WId id = owner->winId();

    bool seen = false;
    whileBoxIsOpen([&](QMessageBox *shown) {
        seen = true;
        requestClose(id);
        QTest::qWait(300);
        // The window stays, and so does its box.
        QVERIFY(owner);
        QVERIFY(owner->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), shown);
    });
    QTimer::singleShot(0, this, [&] { showBox(owner, box); });
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Nor does the refused request come back once the box is answered: play goes on.
    QVERIFY(owner);
    QSignalSpy ticks(owner.data(), &FormWindow::ticked);
    QVERIFY(ticks.wait(1000));
    QTest::qWait(300);
    QVERIFY(owner);
    QVERIFY(owner->isVisible());

    // With the box gone the same request closes the window.
    requestClose(id);
    QTRY_VERIFY(!owner || !owner->isVisible());
}

QTEST_MAIN(tst_Boxes)
#include "tst_boxes.moc"

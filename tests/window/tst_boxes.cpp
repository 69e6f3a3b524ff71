// The game's message boxes as the player meets them: whole caption and message, over the window
// that shows them, holding every window of the program while open. Under X11 the test runs a
// real window manager and sends real input through the X server.
#include "eventspy.h"
#include "gamefixture.h"
#include "xtestinput.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStyle>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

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

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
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

// What the player's input leaves in a window: a click and a key.
constexpr QEvent::Type Click = QEvent::MouseButtonPress;
constexpr QEvent::Type Key = QEvent::KeyPress;

// Whether an event reached a widget of one of the game's windows.
bool reachesTheGame(QObject *watched, QEvent *)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && widget->isWidgetType() && qobject_cast<FormWindow *>(widget->window());
}

} // namespace

// After the game's and Qt's headers: X11's headers define KeyPress as a number.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr std::chrono::milliseconds PressLength {60};
// How long openbox may take to start on a busy machine.
constexpr int WindowManagerStartTimeout = 10000;

using DisplayConnection = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

DisplayConnection openDisplay()
{
    return DisplayConnection(XOpenDisplay(nullptr), &XCloseDisplay);
}

// A property of 32-bit values of the given type; empty if the window has none.
std::vector<unsigned long> property(Display *display, Window window, const char *name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 32, False, type,
                           &actualType, &format, &count, &after, &data)
                == Success
        && actualType == type && format == 32) {
        const auto *first = reinterpret_cast<unsigned long *>(data);
        values.assign(first, first + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Asks the window manager for the frame extents it would give the window, as a client does
// before it maps one.
void requestFrameExtents(Display *display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

// A window manager runs once its check window is on the root window, names itself, and the
// window manager answers a request: its check window goes up before it handles any, and openbox
// leaves the requests it reads while starting waiting until another one comes. Each look asks
// again, so a request left waiting is answered too.
bool windowManagerAnswers(Display *display, Window probe)
{
    const char *check = "_NET_SUPPORTING_WM_CHECK";
    const std::vector<unsigned long> checkWindow
            = property(display, DefaultRootWindow(display), check, XA_WINDOW);
    if (checkWindow.size() != 1
        || property(display, checkWindow[0], check, XA_WINDOW) != checkWindow)
        return false;
    if (property(display, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4)
        return true;
    requestFrameExtents(display, probe);
    return false;
}

// The window manager's frame around a window, caption bar and borders included, as the screen
// shows it: known once the frame is mapped and lies around the window by the extents the window
// manager announces. QWidget::frameGeometry() cannot tell: a window keeps the frame strut it
// first measured, and openbox builds a frame at 1x1 pixels before it sizes and maps it.
std::optional<QRect> frameOnScreen(WId id)
{
    const DisplayConnection display = openDisplay();
    if (!display)
        return std::nullopt;
    const Window window = Window(id);
    const Window root = DefaultRootWindow(display.get());

    // The frame is the window's ancestor that is a child of the root window.
    Window frame = window;
    for (;;) {
        Window rootReturned = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display.get(), frame, &rootReturned, &parent, &children, &count))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        frame = parent;
    }
    XWindowAttributes frameAttributes {};
    XWindowAttributes windowAttributes {};
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XGetWindowAttributes(display.get(), frame, &frameAttributes)
        || !XGetWindowAttributes(display.get(), window, &windowAttributes)
        || !XTranslateCoordinates(display.get(), window, root, 0, 0, &x, &y, &child)
        || frameAttributes.map_state != IsViewable)
        return std::nullopt;

    const std::vector<unsigned long> extents
            = property(display.get(), window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() != 4)
        return std::nullopt;
    // Left, right, top and bottom.
    const QMargins margins {int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3])};

    const int border = frameAttributes.border_width;
    const QRect shown(frameAttributes.x, frameAttributes.y, frameAttributes.width + 2 * border,
                      frameAttributes.height + 2 * border);
    const QRect expected
            = QRect(x, y, windowAttributes.width, windowAttributes.height).marginsAdded(margins);
    if (shown != expected)
        return std::nullopt;
    return shown;
}

// Real clicks at the given screen points and presses of the key "a" into the given windows,
// from a connection of their own, as the player's mouse and keyboard would send them.
void sendInput(const std::vector<QPoint> &clicks, const std::vector<WId> &keyWindows)
{
    XTestInput input;
    for (const QPoint &at : clicks) {
        input.moveTo(at);
        // A hand's press lasts a while; the window manager has focused the window meanwhile.
        input.click(PressLength);
        input.sync();
    }
    for (WId window : keyWindows)
        input.typeInto(window);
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
    void aBoxShowsNoIconNorAnIconOnItsButton_data();
    void aBoxShowsNoIconNorAnIconOnItsButton();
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
    // A window mapped before it runs opens unframed where Qt puts it, or not at all.
    const DisplayConnection display = openDisplay();
    QVERIFY(display);
    const Window probe = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0,
                                             1, 1, 0, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerAnswers(display.get(), probe)
                                     || windowManager.state() != QProcess::Running,
                             WindowManagerStartTimeout);
    XDestroyWindow(display.get(), probe);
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
            // Over its window and near its middle, as the window manager shows them once it
            // has framed the box; the box's own caption bar, unknown until it is mapped, may
            // shift it.
            QTRY_VERIFY(frameOnScreen(shown->winId()) && frameOnScreen(owner->winId()));
            const QRect boxFrame = *frameOnScreen(shown->winId());
            const QRect ownerFrame = *frameOnScreen(owner->winId());
            QVERIFY2(ownerFrame.contains(boxFrame),
                     qPrintable(QStringLiteral("box at %1 over a window at %2")
                                        .arg(describe(boxFrame), describe(ownerFrame))));
            const QPoint offset = boxFrame.center() - ownerFrame.center();
            QVERIFY2(offset.manhattanLength() <= CentreSlack,
                     qPrintable(QStringLiteral("box centre %1 px off its window's")
                                        .arg(offset.manhattanLength())));
        }
    });
    QTimer::singleShot(0, this, [&] { showBox(owner, box); });
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void tst_Boxes::aBoxShowsNoIconNorAnIconOnItsButton_data()
{
    boxData();
}

void tst_Boxes::aBoxShowsNoIconNorAnIconOnItsButton()
{
    QFETCH(Box, box);
    // The GTK theme, where it is asked for, has loaded: it puts its icons on a box's buttons.
    if (qgetenv("QT_QPA_PLATFORMTHEME") == "gtk3")
        QVERIFY(qApp->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
    FormWindow *owner = navigator->openWindow(ownerOf(box));
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    settle();

    bool seen = false;
    whileBoxIsOpen([&](QMessageBox *shown) {
        seen = true;
        QCOMPARE(shown->icon(), QMessageBox::NoIcon);
        QVERIFY(shown->iconPixmap().isNull());
        const QList<QAbstractButton *> buttons = shown->buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(shown->standardButton(buttons.first()), QMessageBox::Ok);
        QVERIFY2(buttons.first()->icon().isNull(), "the OK button shows an icon");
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

    // The clicks and keys that reach any widget of the game's windows.
    EventSpy input(qApp, {Click, Key}, reachesTheGame);
    bool seen = false;
    whileBoxIsOpen([&](QMessageBox *shown) {
        seen = true;
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // The box over the practice window does not cover the buttons clicked.
        QTRY_VERIFY(frameOnScreen(shown->winId()));
        const QRect boxFrame = *frameOnScreen(shown->winId());
        for (const QPoint &at : clicks)
            QVERIFY(!boxFrame.contains(at));
        sendInput(clicks, keyWindows);
        QTest::qWait(300);
        QCOMPARE(QApplication::activeModalWidget(), shown);
        QCOMPARE(input.count(Click), 0);
        QCOMPARE(input.count(Key), 0);
        QCOMPARE(left(fleet, "Picture1"), fleetLeft);
        QCOMPARE(left(practice, "Picture1"), practiceLeft);
    });
    QTimer::singleShot(0, this, [&] { showBox(practice, Box::Warning); });
    QTRY_VERIFY(seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTest::qWait(200);

    // With the box gone the same input reaches the windows.
    sendInput(clicks, keyWindows);
    QTRY_VERIFY(input.count(Click) >= 2);
    QTRY_VERIFY(input.count(Key) > 0);
    QVERIFY(left(fleet, "Picture1") < fleetLeft);
    QVERIFY(left(practice, "Picture1") < practiceLeft);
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

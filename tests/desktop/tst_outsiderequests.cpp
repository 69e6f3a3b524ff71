// What other programs ask of the game's windows on X11, where the window manager carries it
// out or there is none to stand between: a resize, a raise of another window, a close while a
// box waits. Runs under fluxbox, openbox and a bare Xvfb (tests/desktop.sh starts each).
#include "gamefixture.h"

#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <optional>

// After the game's and Qt's headers: X11's headers define names of their own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace GameFixture;

namespace {

// The size another program asks for: larger than every window of the game.
constexpr int OutsideSize = 900;

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

QString windowId(QWidget *window)
{
    return QString::number(window->winId());
}

// An X connection of the test's own, as another program on the desktop has.
class OtherClient
{
public:
    OtherClient() : display(XOpenDisplay(nullptr)) { }
    ~OtherClient()
    {
        if (display)
            XCloseDisplay(display);
    }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    bool isOpen() const { return display != nullptr; }

    bool hasWindowManager() const
    {
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        const bool found
                = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                     XA_WINDOW, &type, &format, &items, &after, &data)
                        == Success
                && items == 1;
        if (data)
            XFree(data);
        return found;
    }

    // The size of the window's client area as the server has it.
    QSize sizeOf(QWidget *window) const
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window->winId(), &attributes))
            return {};
        return {attributes.width, attributes.height};
    }

    // Where the window stands among the root window's children, from the bottom: the window
    // itself where no window manager frames it, else its frame.
    std::optional<int> stackingOf(QWidget *window) const
    {
        const Window root = DefaultRootWindow(display);
        Window top = window->winId();
        for (;;) {
            Window rootOut = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, top, &rootOut, &parent, &children, &count))
                return std::nullopt;
            if (children)
                XFree(children);
            if (parent == root)
                break;
            top = parent;
        }
        Window rootOut = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, root, &rootOut, &parent, &children, &count))
            return std::nullopt;
        std::optional<int> place;
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == top)
                place = int(i);
        }
        if (children)
            XFree(children);
        return place;
    }

    // Both windows found, the first in front of the second.
    bool isAbove(QWidget *upper, QWidget *lower) const
    {
        const std::optional<int> up = stackingOf(upper);
        const std::optional<int> low = stackingOf(lower);
        return up && low && *up > *low;
    }

    // The close request a window manager's close button sends, here sent by the test itself:
    // on a desktop that does not hold it back for a modal box.
    void askToClose(QWidget *window) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window->winId();
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window->winId(), False, NoEventMask, &event);
        XFlush(display);
    }

    // Stands in for a window manager that insists on a size: from now on every other client's
    // request to configure a top-level window comes to this connection instead of the server.
    // False where a window manager runs already.
    bool redirectRequests()
    {
        redirectRefused = false;
        const XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *error) {
            redirectRefused = error->error_code == BadAccess;
            return 0;
        });
        XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
        XSync(display, False);
        XSetErrorHandler(previous);
        return !redirectRefused;
    }
    void stopRedirecting()
    {
        XSelectInput(display, DefaultRootWindow(display), NoEventMask);
        XSync(display, False);
    }
    // Sizes the window at once: a redirecting client's own requests are carried out.
    void resize(QWidget *window, int width, int height)
    {
        XResizeWindow(display, window->winId(), unsigned(width), unsigned(height));
        XSync(display, False);
    }
    // Refuses every request to configure the window that came so far, as a window manager
    // does that keeps a size of its own: the window stays where and as it is, and is told so.
    // Returns how many requests came.
    int refuseRequests(QWidget *window)
    {
        int requests = 0;
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != ConfigureRequest || event.xconfigurerequest.window != window->winId())
                continue;
            ++requests;
            XWindowAttributes attributes;
            Window child = 0;
            int x = 0;
            int y = 0;
            XGetWindowAttributes(display, window->winId(), &attributes);
            XTranslateCoordinates(display, window->winId(), DefaultRootWindow(display), 0, 0, &x,
                                  &y, &child);
            // What a window manager that refuses a request tells the window: where and how
            // large it stays.
            XEvent answer {};
            answer.xconfigure.type = ConfigureNotify;
            answer.xconfigure.event = window->winId();
            answer.xconfigure.window = window->winId();
            answer.xconfigure.x = x;
            answer.xconfigure.y = y;
            answer.xconfigure.width = attributes.width;
            answer.xconfigure.height = attributes.height;
            answer.xconfigure.above = None;
            XSendEvent(display, window->winId(), False, StructureNotifyMask, &answer);
        }
        XFlush(display);
        return requests;
    }

private:
    static inline bool redirectRefused = false;
    Display *display;
};

// Every size the server reported for a window.
class ReportedSizes : public QObject
{
public:
    explicit ReportedSizes(QWindow *window) { window->installEventFilter(this); }
    QList<QSize> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            seen << static_cast<QResizeEvent *>(event)->size();
        return false;
    }
};

// How a window is closed from outside while its box waits.
enum class Outside {
    CloseRequest, // WM_DELETE_WINDOW, as a close button sends it
    Destroyed, // the window destroyed by another program, which the game closes by itself
};

} // namespace

Q_DECLARE_METATYPE(Outside)

class tst_OutsideRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anOutsideResizeIsTakenBackToTheWindowsSize_data();
    void anOutsideResizeIsTakenBackToTheWindowsSize();
    void aWindowManagerThatInsistsOnAnOutsideSizeIsAskedOnceAndNotFought();
    void aStageOpenedAgainComesInFrontOfTheTitleWindow();
    void aWindowClosedFromOutsideWhileItsBoxWaitsGoesOnUntilTheAnswer_data();
    void aWindowClosedFromOutsideWhileItsBoxWaitsGoesOnUntilTheAnswer();

private:
    Navigator *navigator = nullptr;
    FormWindow *title = nullptr;
    OtherClient other;
};

void tst_OutsideRequests::init()
{
    QVERIFY(other.isOpen());
    navigator = new Navigator;
    title = navigator->openWindow(FormId::Form1);
    QVERIFY(QTest::qWaitForWindowExposed(title));
}

void tst_OutsideRequests::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

void tst_OutsideRequests::anOutsideResizeIsTakenBackToTheWindowsSize_data()
{
    addEveryWindow();
}

void tst_OutsideRequests::anOutsideResizeIsTakenBackToTheWindowsSize()
{
    QFETCH(FormId, id);
    FormWindow *window = navigator->openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    const QSize own = window->size();
    const QRect field(window->fieldDisplay().field()->mapTo(window, QPoint()),
                      window->fieldDisplay().field()->size());
    // The server's size, in device pixels at any scale.
    const QSize native = other.sizeOf(window);
    QVERIFY(native.isValid());
    ReportedSizes reported(window->windowHandle());

    for (int round = 0; round < 2; ++round) {
        reported.seen.clear();
        QVERIFY(run("xdotool",
                    {"windowsize", windowId(window), QString::number(OutsideSize),
                     QString::number(OutsideSize)}));
        // The resize was carried out, and taken back.
        QTRY_VERIFY(!reported.seen.isEmpty());
        QVERIFY(reported.seen.front() != own);
        QTRY_COMPARE(other.sizeOf(window), native);
        QTest::qWait(200);
        QCOMPARE(other.sizeOf(window), native);
        QCOMPARE(window->size(), own);
        QCOMPARE(QRect(window->fieldDisplay().field()->mapTo(window, QPoint()),
                       window->fieldDisplay().field()->size()),
                 field);
    }
    // The field shows what it showed.
    settle();
    QCOMPARE(firstDifferenceFromFresh(window), QPoint(-1, -1));
}

// A window manager that refuses the take-back keeps the window at a size of its own: the window
// asks once, and does not ask again each time that window manager sizes it afresh.
void tst_OutsideRequests::aWindowManagerThatInsistsOnAnOutsideSizeIsAskedOnceAndNotFought()
{
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    settle();
    if (!other.redirectRequests())
        QSKIP("the test stands in for the window manager, and one runs already");
    ReportedSizes reported(practice->windowHandle());
    other.resize(practice, OutsideSize, OutsideSize);

    int requests = 0;
    QTRY_VERIFY((requests += other.refuseRequests(practice)) > 0);
    // The window manager sizes the window afresh, as one does that lays windows out itself.
    const QSize afresh(OutsideSize - 20, OutsideSize);
    other.resize(practice, afresh.width(), afresh.height());
    QTRY_VERIFY(reported.seen.contains(afresh));
    // A window that fought would ask at once; this gives it many passes of its loop to do so.
    for (int look = 0; look < 50; ++look) {
        QTest::qWait(10);
        requests += other.refuseRequests(practice);
    }
    other.stopRedirecting();

    QCOMPARE(requests, 1);
}

void tst_OutsideRequests::aStageOpenedAgainComesInFrontOfTheTitleWindow()
{
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    QTRY_VERIFY(other.isAbove(practice, title));
    // Another program brings the title window over the stage, the stage left as it is: as a
    // task bar does, through the window manager, or straight to the server where there is
    // none.
    if (other.hasWindowManager())
        QVERIFY(run("wmctrl", {"-i", "-a", windowId(title)}));
    else
        QVERIFY(run("xdotool", {"windowraise", windowId(title)}));
    QTRY_VERIFY(other.isAbove(title, practice));
    QTest::qWait(200);
    QVERIFY(other.isAbove(title, practice));

    QTest::mouseClick(button(title, "Command1"), Qt::LeftButton);

    QCOMPARE(navigator->window(FormId::Form2), practice);
    QTRY_VERIFY(other.isAbove(practice, title));
}

void tst_OutsideRequests::aWindowClosedFromOutsideWhileItsBoxWaitsGoesOnUntilTheAnswer_data()
{
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<bool>("closedAfter");
    // Qt refuses a close request to every window that a modal box holds.
    QTest::newRow("close request") << Outside::CloseRequest << false;
    // The game itself closes a window the server has lost: it waits for the box's answer.
    QTest::newRow("destroyed") << Outside::Destroyed << true;
}

void tst_OutsideRequests::aWindowClosedFromOutsideWhileItsBoxWaitsGoesOnUntilTheAnswer()
{
    QFETCH(Outside, outside);
    QFETCH(bool, closedAfter);
    QPointer<FormWindow> practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    settle();

    bool openWhileBoxWaits = false;
    BoxSeen seen;
    answerNextBox(seen, [&] {
        if (outside == Outside::CloseRequest)
            other.askToClose(practice);
        else
            QVERIFY(run("xdotool", {"windowclose", windowId(practice)}));
        // The box stays open a while after the request, as it does for a player.
        QTest::qWait(500);
        openWhileBoxWaits = practice && practice->isVisible();
    });
    bool returned = false;
    QTimer::singleShot(0, this, [&] {
        showBox(practice, Box::Warning);
        returned = practice != nullptr;
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(seen.shown);
    QVERIFY(openWhileBoxWaits);
    QVERIFY(returned);
    settle();
    QTRY_COMPARE(practice.isNull(), closedAfter);
    QVERIFY(title->isVisible());
    if (practice)
        QVERIFY(practice->isVisible());
}

QTEST_MAIN(tst_OutsideRequests)
#include "tst_outsiderequests.moc"

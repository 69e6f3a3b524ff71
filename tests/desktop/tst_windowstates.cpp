// The window actions a desktop offers on the game's windows, on real servers: a headless
// weston, GNOME's compositor and Xvfb with openbox (tests/desktop.sh starts each); and, on
// cage, which maximises every window, only that the game and the compositor do not fight.
#include "gamefixture.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <ctime>

using namespace GameFixture;

namespace {

// How long the title window is watched idle, and what it may cost: a configure now and then
// (an activation, say), and well under a twentieth of a processor.
constexpr int IdleMilliseconds = 3000;
constexpr int MostIdleReports = 2;
constexpr double MostIdleProcessorSeconds = 0.15;

// How a window is asked to change its state.
enum class Request {
    ShowMaximized, // QWidget::showMaximized, as a program asks
    TitleBarMaximise, // what the maximise button of Qt's own Wayland title bar does
    ShowFullScreen,
    ShowMinimized,
    TitleBarMinimise, // the minimise button of Qt's own Wayland title bar
    ManagerMaximise, // the window manager's own actions, on X11
    ManagerFullScreen,
    ManagerMinimise,
    TitleDoubleClick, // on the window manager's frame: a maximise where it is allowed
    BorderDrag, // from the frame's lower right corner
};

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

QString windowId(QWidget *window)
{
    return QString::number(window->winId());
}

void ask(FormWindow *window, Request request)
{
    QWindow *handle = window->windowHandle();
    switch (request) {
    case Request::ShowMaximized:
        window->showMaximized();
        break;
    case Request::TitleBarMaximise:
        handle->setWindowStates(handle->windowStates() ^ Qt::WindowMaximized);
        break;
    case Request::ShowFullScreen:
        window->showFullScreen();
        break;
    case Request::ShowMinimized:
        window->showMinimized();
        break;
    case Request::TitleBarMinimise:
        handle->setWindowState(Qt::WindowMinimized);
        break;
    case Request::ManagerMaximise:
        QVERIFY(run("wmctrl",
                    {"-i", "-r", windowId(window), "-b", "add,maximized_vert,maximized_horz"}));
        break;
    case Request::ManagerFullScreen:
        QVERIFY(run("wmctrl", {"-i", "-r", windowId(window), "-b", "add,fullscreen"}));
        break;
    case Request::ManagerMinimise:
        QVERIFY(run("xdotool", {"windowminimize", windowId(window)}));
        break;
    case Request::TitleDoubleClick: {
        const QRect frame = window->frameGeometry();
        const int titleY = (frame.top() + window->geometry().top()) / 2;
        QVERIFY(run("xdotool",
                    {"mousemove", QString::number(frame.center().x()), QString::number(titleY),
                     "click", "--repeat", "2", "1"}));
        break;
    }
    case Request::BorderDrag: {
        const QPoint corner = window->frameGeometry().bottomRight();
        const QPoint to = corner + QPoint(200, 150);
        QVERIFY(run("xdotool",
                    {"mousemove", QString::number(corner.x()), QString::number(corner.y()),
                     "mousedown", "1", "mousemove", QString::number(to.x()),
                     QString::number(to.y()), "mouseup", "1"}));
        break;
    }
    }
}

bool minimises(Request request)
{
    return request == Request::ShowMinimized || request == Request::TitleBarMinimise
            || request == Request::ManagerMinimise;
}

// What the desktop has done with a window: its client area's place and size, and the field's.
struct Shape
{
    QRect client;
    QRect field;
    friend bool operator==(const Shape &, const Shape &) = default;
};

QDebug operator<<(QDebug debug, const Shape &shape)
{
    return debug << shape.client << shape.field;
}

Shape shapeOf(FormWindow *window)
{
    QRect client = window->geometry();
    // On Wayland a window's place is the compositor's and is never told to the client.
    if (!onX11())
        client.moveTopLeft({});
    return {client,
            QRect(window->fieldDisplay().field()->mapTo(window, QPoint()),
                  window->fieldDisplay().field()->size())};
}

// Gathers the states the server itself reported for a window (not the ones asked for), and
// counts its reports: each configure, on Wayland.
class ReportedStates : public QObject
{
public:
    explicit ReportedStates(QWindow *window) { window->installEventFilter(this); }
    Qt::WindowStates seen;
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            seen |= static_cast<QWindow *>(watched)->windowStates();
            ++count;
        }
        return false;
    }
};

// Long enough for the server to answer a request and for the window to be painted again;
// a compositor that rejects what it is sent ends the whole program here.
void letTheServerAnswer(const QList<FormWindow *> &windows)
{
    QTest::qWait(300);
    for (FormWindow *window : windows)
        window->fieldDisplay().field()->repaint();
    QTest::qWait(300);
}

} // namespace

Q_DECLARE_METATYPE(Request)

class tst_WindowStates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anIdleWindowIsLeftInPeaceByItsDesktop();
    void everyWindowActionLeavesTheGameWholeAndInItsPlace_data();
    void everyWindowActionLeavesTheGameWholeAndInItsPlace();
    void aWindowBroughtBackFromMinimisedStillKeepsItsState();
    void aWindowClosedFromOutsideOpensAfresh_data();
    void aWindowClosedFromOutsideOpensAfresh();
    // Last: it runs the program's main loop to its end.
    void theProgramEndsWhenTheTitleWindowClosesAfterADestroyedWindow();

private:
    void openStages();

    Navigator *navigator = nullptr;
    FormWindow *title = nullptr;
    FormWindow *practice = nullptr;
    FormWindow *fleet = nullptr;
};

void tst_WindowStates::init()
{
    navigator = new Navigator;
    title = navigator->openWindow(FormId::Form1);
    QVERIFY(QTest::qWaitForWindowExposed(title));
}

void tst_WindowStates::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

// The practice stage with one hit scored, and the fleet, a window without a menu bar.
void tst_WindowStates::openStages()
{
    QTest::mouseClick(button(title, "Command1"), Qt::LeftButton);
    practice = navigator->window(FormId::Form2);
    QVERIFY(practice);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    StageWindow &stage = practice->stage();
    stage.setLeft(stage.liveTarget(), 3000);
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    QCOMPARE(caption(practice, "Label5"), std::string("20"));

    QTest::mouseClick(button(title, "Command2"), Qt::LeftButton);
    fleet = navigator->window(FormId::Form7);
    QVERIFY(fleet);
    QVERIFY(QTest::qWaitForWindowExposed(fleet));
    // The window manager has placed the windows and drawn their frames.
    letTheServerAnswer({title, practice, fleet});
}

// A compositor that holds every window maximised (cage) answers each request to leave the
// state with the state again: asked again each time, the idle game would spend a quarter of a
// processor on the loop for as long as it runs.
void tst_WindowStates::anIdleWindowIsLeftInPeaceByItsDesktop()
{
    // What the desktop does with a new window.
    QTest::qWait(1000);
    const QSize size = title->size();
    ReportedStates reports(title->windowHandle());
    const std::clock_t start = std::clock();

    QTest::qWait(IdleMilliseconds);

    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    QVERIFY2(reports.count <= MostIdleReports, qPrintable(QString::number(reports.count)));
    QVERIFY2(seconds < MostIdleProcessorSeconds, qPrintable(QString::number(seconds)));
    // The window keeps its size, whatever state the desktop holds it in. Qt 6.4 keeps it at
    // its own; Qt 6.8 takes the size cage gives every window, as it does for any window of one
    // size, and the field then keeps its own size and its place, under the menu bar.
    QCOMPARE(title->size(), size);
    QCOMPARE(title->fieldDisplay().field()->size(), title->fieldDisplay().field()->minimumSize());
    QCOMPARE(title->fieldDisplay().field()->mapTo(title, QPoint()),
             QPoint(0, title->menuWidget()->height()));
    if (QLibraryInfo::version() < QVersionNumber(6, 8))
        QCOMPARE(title->size(), title->minimumSize());
    QVERIFY(title->isVisible());
}

void tst_WindowStates::everyWindowActionLeavesTheGameWholeAndInItsPlace_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<FormId>("target");
    QTest::addColumn<QString>("opener");
    const std::pair<const char *, Request> requests[] = {
            {"maximised", Request::ShowMaximized},
            {"maximise button", Request::TitleBarMaximise},
            {"full screen", Request::ShowFullScreen},
            {"minimised", Request::ShowMinimized},
            {"minimise button", Request::TitleBarMinimise},
            {"window manager maximises", Request::ManagerMaximise},
            {"window manager goes full screen", Request::ManagerFullScreen},
            {"window manager minimises", Request::ManagerMinimise},
            {"title bar double click", Request::TitleDoubleClick},
            {"border drag", Request::BorderDrag},
    };
    const std::tuple<const char *, FormId, const char *> windows[] = {
            {"practice", FormId::Form2, "Command1"},
            {"fleet", FormId::Form7, "Command2"},
    };
    for (const auto &[name, request] : requests) {
        for (const auto &[window, id, opener] : windows) {
            QTest::addRow("%s, %s", name, window) << request << id << QString::fromLatin1(opener);
        }
    }
}

void tst_WindowStates::everyWindowActionLeavesTheGameWholeAndInItsPlace()
{
    QFETCH(Request, request);
    QFETCH(FormId, target);
    QFETCH(QString, opener);
    if (request >= Request::ManagerMaximise && !onX11())
        QSKIP("the compositor offers these through Qt's own title bar: the requests above");
    openStages();
    const QList<FormWindow *> windows = {title, practice, fleet};
    QList<Shape> shapes;
    for (FormWindow *window : windows)
        shapes << shapeOf(window);
    FormWindow *window = navigator->window(target);
    QSignalSpy reported(window->windowHandle(), &QWindow::windowStateChanged);
    ReportedStates configured(window->windowHandle());

    ask(window, request);
    if (QTest::currentTestFailed())
        return;
    letTheServerAnswer(windows);
    // A Wayland compositor reads the request and its cancellation together: it never puts
    // the window in that state, not even for a moment.
    if (!onX11())
        QCOMPARE(configured.seen & (Qt::WindowMaximized | Qt::WindowFullScreen), Qt::WindowNoState);
    if (minimises(request) && onX11())
        QTRY_VERIFY(window->isMinimized());

    QTest::mouseClick(button(title, opener.toLatin1().constData()), Qt::LeftButton);
    letTheServerAnswer(windows);

    // Nothing was rebuilt: the same windows, the score kept, every window where it was.
    QCOMPARE(navigator->window(FormId::Form2), practice);
    QCOMPARE(navigator->window(FormId::Form7), fleet);
    QCOMPARE(caption(practice, "Label3"), std::string("1"));
    QCOMPARE(caption(practice, "Label5"), std::string("20"));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QVERIFY(windows[i]->isVisible());
        QTRY_COMPARE(windows[i]->windowState() & ~Qt::WindowActive, Qt::WindowNoState);
        QCOMPARE(windows[i]->windowHandle()->windowStates(), Qt::WindowNoState);
        QTRY_COMPARE(shapeOf(windows[i]), shapes[i]);
        QVERIFY(windows[i]->fieldDisplay().isClockActive() || windows[i] == title);
    }
    // Opened again: shown and, where the server has a keyboard to give it, active.
    QTRY_VERIFY(window->windowHandle()->isExposed());
    if (onX11())
        QTRY_VERIFY(window->isActiveWindow());
    // The states the window went through never stayed.
    if (!reported.isEmpty())
        QCOMPARE(reported.last().first().value<Qt::WindowState>(), Qt::WindowNoState);
}

// On Wayland a window brought back is a new toplevel; what keeps the state must follow it.
void tst_WindowStates::aWindowBroughtBackFromMinimisedStillKeepsItsState()
{
    openStages();
    const QList<FormWindow *> windows = {title, practice, fleet};
    const Shape shape = shapeOf(practice);
    for (int round = 0; round < 2; ++round) {
        ask(practice, Request::TitleBarMinimise);
        letTheServerAnswer(windows);
        if (onX11())
            QTRY_VERIFY(practice->isMinimized());
        QTest::mouseClick(button(title, "Command1"), Qt::LeftButton);
        letTheServerAnswer(windows);
        QTRY_VERIFY(practice->windowHandle()->isExposed());
    }
    ReportedStates configured(practice->windowHandle());

    ask(practice, Request::TitleBarMaximise);
    letTheServerAnswer(windows);

    if (!onX11())
        QCOMPARE(configured.seen & (Qt::WindowMaximized | Qt::WindowFullScreen), Qt::WindowNoState);
    QTRY_COMPARE(practice->windowHandle()->windowStates(), Qt::WindowNoState);
    QTRY_COMPARE(shapeOf(practice), shape);
    QCOMPARE(navigator->window(FormId::Form2), practice);
    QCOMPARE(caption(practice, "Label5"), std::string("20"));
}

void tst_WindowStates::aWindowClosedFromOutsideOpensAfresh_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // The window manager asks the game to close the window; xdotool destroys it outright.
    QTest::newRow("window manager's close") << "wmctrl" << QStringList {"-i", "-c"};
    QTest::newRow("destroyed by another program") << "xdotool" << QStringList {"windowclose"};
}

void tst_WindowStates::aWindowClosedFromOutsideOpensAfresh()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    if (!onX11())
        QSKIP("only on X11 can another program close or destroy the game's window");
    openStages();
    QPointer<FormWindow> closed = practice;

    QVERIFY(run(program, arguments << windowId(practice)));
    QTRY_VERIFY(!navigator->window(FormId::Form2));
    QTRY_VERIFY(!closed);

    QTest::mouseClick(button(title, "Command1"), Qt::LeftButton);
    FormWindow *again = navigator->window(FormId::Form2);
    QVERIFY(again);
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QCOMPARE(caption(again, "Label5"), std::string("0"));
    QVERIFY(again->fieldDisplay().isClockActive());
    QCOMPARE(navigator->window(FormId::Form7), fleet);
    QVERIFY(fleet->isVisible());
}

void tst_WindowStates::theProgramEndsWhenTheTitleWindowClosesAfterADestroyedWindow()
{
    if (!onX11())
        QSKIP("only an X server lets another program destroy the game's window");
    FormWindow *only = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(only));
    QVERIFY(run("xdotool", {"windowclose", windowId(only)}));
    QTRY_VERIFY(!navigator->window(FormId::Form2));

    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, title, &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(lastClosed.count(), 1);
}

QTEST_MAIN(tst_WindowStates)
#include "tst_windowstates.moc"

// The game started as a player starts it, under X11: what it says on standard error about a
// setting it cannot use, and that it goes on with a window that can be played; and where it
// cannot draw at all, that it says so in one line and ends with status 1.
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

#include <csignal>
#include <optional>

// After Qt's headers: X11's define names of their own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// How long a start may take on a loaded machine before its window shows.
constexpr int StartLimitMs = 20000;
// How long the started game is left running after its window showed, to say what it says.
constexpr int RunMs = 1000;

// A font set with no Japanese face: the DejaVu faces alone.
constexpr const char *WithoutJapanese = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>%1</cachedir>
</fontconfig>
)";

// A mapped top-level window of the game's.
struct Shown
{
    Window id = 0;
    QSize size;
};

// The mapped top-level windows that the given process has opened, from the bottom up.
QList<Shown> windowsOf(qint64 pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QList<Shown> found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (pidAtom != 0
        && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &data)
                        == Success
                && data && items == 1) {
                XWindowAttributes attributes;
                if (*reinterpret_cast<unsigned long *>(data) == static_cast<unsigned long>(pid)
                    && XGetWindowAttributes(display, children[i], &attributes)
                    && attributes.map_state == IsViewable)
                    found.append({children[i], QSize(attributes.width, attributes.height)});
            }
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

// The size of the first mapped top-level window that the given process has opened, if any.
std::optional<QSize> windowOf(qint64 pid)
{
    const QList<Shown> shown = windowsOf(pid);
    if (shown.isEmpty())
        return std::nullopt;
    return shown.front().size;
}

// Whether the process ignores SIGPIPE, as its status in /proc tells.
bool ignoresBrokenPipes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGPIPE - 1));
    }
    return false;
}

bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// An X server of the test's own, started for one run of the game and stopped after it, with
// a screen of the given colour depth.
class OwnServer
{
public:
    explicit OwnServer(int depth)
    {
        // The server picks a free display of its own and writes its number on standard output.
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x1024x%1").arg(depth),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    }
    ~OwnServer()
    {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
    }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    // The server's display, once it is ready, or nothing.
    QString display()
    {
        QElapsedTimer clock;
        clock.start();
        while (!server.canReadLine() && server.state() != QProcess::NotRunning
               && clock.elapsed() < StartLimitMs)
            server.waitForReadyRead(100);
        const QByteArray number = server.readLine().trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

private:
    QProcess server;
};

struct Run
{
    QStringList lines; // what the game wrote on standard error
    std::optional<QSize> window; // its title window, once shown
    bool stillRunning = false;
};

Run start(const QProcessEnvironment &environment)
{
    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(qEnvironmentVariable("PICORADO"), {});
    Run run;
    if (!game.waitForStarted())
        return run;
    QElapsedTimer clock;
    clock.start();
    while (!run.window && clock.elapsed() < StartLimitMs && game.state() == QProcess::Running) {
        QTest::qWait(50);
        run.window = windowOf(game.processId());
    }
    QTest::qWait(RunMs);
    run.stillRunning = game.state() == QProcess::Running;
    game.terminate();
    if (!game.waitForFinished(5000))
        game.kill();
    const QString written = QString::fromUtf8(game.readAllStandardError());
    run.lines = written.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aSettingTheGameCannotUseIsToldInOneLineAndPlayGoesOn_data();
    void aSettingTheGameCannotUseIsToldInOneLineAndPlayGoesOn();
    void aScaleBelowOneIsTakenOrToldInOneLineAndPlayGoesOn_data();
    void aScaleBelowOneIsTakenOrToldInOneLineAndPlayGoesOn();
    void aConnectionKilledInAFlightIsToldInOneLineAndTheGameEnds();
    void whereTheGameCannotDrawItSaysSoInOneLineAndEndsWithOne_data();
    void whereTheGameCannotDrawItSaysSoInOneLineAndEndsWithOne();

private:
    QProcessEnvironment plain() const;

    QTemporaryDir runtime;
    QSize titleAtScaleOne;
    // A connection of the test's own, open from the first start to the last: an X server whose
    // last client has gone resets itself, and a game that connects meanwhile (on a loaded
    // machine, the next row's) finds no display.
    Display *keepsServerUp = nullptr;
};

QProcessEnvironment tst_Startup::plain() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A runtime folder of its own, so that Qt has nothing to say about a missing one.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    environment.remove(QStringLiteral("FONTCONFIG_FILE"));
    return environment;
}

void tst_Startup::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("PICORADO"));
    keepsServerUp = XOpenDisplay(nullptr);
    QVERIFY(keepsServerUp);
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const Run run = start(plain());
    QVERIFY(run.window);
    QCOMPARE(run.lines, QStringList());
    titleAtScaleOne = *run.window;
}

void tst_Startup::cleanupTestCase()
{
    if (keepsServerUp)
        XCloseDisplay(keepsServerUp);
}

void tst_Startup::aSettingTheGameCannotUseIsToldInOneLineAndPlayGoesOn_data()
{
    QTest::addColumn<QString>("variable"); // the scale's variable, or none
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("japaneseFace");
    QTest::addColumn<QString>("told"); // a word of the one line expected, or none
    QTest::addColumn<double>("runsAt");

    const QString whole = QStringLiteral("QT_SCALE_FACTOR");
    for (const char *scale : {"0", "-1", "1000", "nan", "inf", "two", "0.49", "4.01"})
        QTest::addRow("scale %s", scale)
                << whole << QString::fromLatin1(scale) << true << whole << 1.0;
    QTest::newRow("scale 2") << whole << QStringLiteral("2") << true << QString() << 2.0;
    QTest::newRow("scale 1.5") << whole << QStringLiteral("1.5") << true << QString() << 1.5;
    QTest::newRow("scale 4") << whole << QStringLiteral("4") << true << QString() << 4.0;
    // Each screen's own factor, by its place in the list or by its name.
    const QString screens = QStringLiteral("QT_SCREEN_SCALE_FACTORS");
    for (const char *scale : {"100", "10", "0", "2;100", "screen=10", "two"}) {
        QTest::addRow("screen scales %s", scale)
                << screens << QString::fromLatin1(scale) << true << screens << 1.0;
    }
    QTest::newRow("screen scales 2") << screens << QStringLiteral("2") << true << QString() << 2.0;
    // Xvfb's one screen is named "screen"; a factor for a screen that is not there is no fault.
    QTest::newRow("screen scales screen=2")
            << screens << QStringLiteral("screen=2") << true << QString() << 2.0;
    QTest::newRow("screen scales HDMI-1=2")
            << screens << QStringLiteral("HDMI-1=2") << true << QString() << 1.0;
    QTest::newRow("no Japanese face")
            << QString() << QString() << false << QStringLiteral("fonts-ipafont-gothic") << 1.0;
}

void tst_Startup::aSettingTheGameCannotUseIsToldInOneLineAndPlayGoesOn()
{
    QFETCH(QString, variable);
    QFETCH(QString, scale);
    QFETCH(bool, japaneseFace);
    QFETCH(QString, told);
    QFETCH(double, runsAt);

    QProcessEnvironment environment = plain();
    if (!variable.isEmpty())
        environment.insert(variable, scale);
    QTemporaryDir fonts;
    if (!japaneseFace) {
        QVERIFY(fonts.isValid());
        QFile config(fonts.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QString::fromLatin1(WithoutJapanese)
                             .arg(fonts.filePath(QStringLiteral("cache")))
                             .toUtf8());
        config.close();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    }

    const Run run = start(environment);
    const QByteArray said = run.lines.join(QLatin1String(" | ")).toLocal8Bit();
    if (told.isEmpty()) {
        QVERIFY2(run.lines.isEmpty(), said.constData());
    } else {
        QVERIFY2(run.lines.size() == 1 && run.lines.front().startsWith(QLatin1String("picorado: "))
                         && run.lines.front().contains(told),
                 said.constData());
    }
    // The game went on, its title window as wide as the scale it runs at makes it (its height
    // holds the menu bar, which follows the face).
    QVERIFY(run.stillRunning);
    QVERIFY(run.window);
    QCOMPARE(run.window->width(), qRound(titleAtScaleOne.width() * runsAt));
}

void tst_Startup::aScaleBelowOneIsTakenOrToldInOneLineAndPlayGoesOn_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<double>("scale");
    for (double scale : {0.5, 0.75, 0.9})
        QTest::addRow("scale %g", scale) << QStringLiteral("QT_SCALE_FACTOR") << scale;
    QTest::newRow("screen scales 0.5") << QStringLiteral("QT_SCREEN_SCALE_FACTORS") << 0.5;
}

void tst_Startup::aScaleBelowOneIsTakenOrToldInOneLineAndPlayGoesOn()
{
    QFETCH(QString, variable);
    QFETCH(double, scale);
    QProcessEnvironment environment = plain();
    environment.insert(variable, QString::number(scale));
    const Run run = start(environment);
    const QByteArray said = run.lines.join(QLatin1String(" | ")).toLocal8Bit();
    QVERIFY(run.stillRunning);
    QVERIFY(run.window);
    // Qt 6.4 draws its own widgets at scale 1 at scales below 1, and they do
    // not show: measured. Later versions were not measured here: there the game may take the
    // scale, said nothing of and run at it, or refuse it, as on Qt 6.4.
    if (QLibraryInfo::version() < QVersionNumber(6, 5) || !run.lines.isEmpty()) {
        // Refused: told, and the game runs at 1 (QT_SCALE_FACTOR) or without the list.
        QVERIFY2(run.lines.size() == 1 && run.lines.front().startsWith(QLatin1String("picorado: "))
                         && run.lines.front().contains(QLatin1String("below 1")),
                 said.constData());
        QCOMPARE(run.window->width(), titleAtScaleOne.width());
        return;
    }
    // Qt 6.8 keeps a screen at scale 1 where its own factor is below 1, the
    // game having said nothing: measured.
    const bool screenKeptAtOne = variable == QLatin1String("QT_SCREEN_SCALE_FACTORS")
            && run.window->width() == titleAtScaleOne.width();
    const double runsAt = screenKeptAtOne ? 1 : scale;
    QVERIFY2(run.lines.isEmpty(), said.constData());
    QCOMPARE(run.window->width(), qRound(titleAtScaleOne.width() * runsAt));
}

void tst_Startup::aConnectionKilledInAFlightIsToldInOneLineAndTheGameEnds()
{
    QProcess game;
    game.setProcessEnvironment(plain());
    game.start(qEnvironmentVariable("PICORADO"), {});
    QVERIFY(game.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(game.processId()).size(), 1, StartLimitMs);
    // The title window has the keyboard: its first button opens the practice stage, whose
    // second element in the tab order is the fire button.
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(windowsOf(game.processId()).size(), 2, StartLimitMs);
    const Window practice = windowsOf(game.processId()).back().id;
    QTest::qWait(300);
    QVERIFY(run(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Return")}));
    // Well inside the flight, which takes seconds.
    QTest::qWait(300);
    QVERIFY(game.state() == QProcess::Running);
    // A write that meets the closed connection fails instead of ending the game unheard.
    QVERIFY(ignoresBrokenPipes(game.processId()));

    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    XKillClient(display, practice);
    XCloseDisplay(display);

    QVERIFY(game.waitForFinished(StartLimitMs));
    const QStringList lines = QString::fromUtf8(game.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QByteArray said = lines.join(QLatin1String(" | ")).toLocal8Bit();
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    QVERIFY2(lines.size() == 1 && lines.front().startsWith(QLatin1String("picorado: "))
                     && lines.front().contains(QLatin1String("X server")),
             said.constData());
}

void tst_Startup::whereTheGameCannotDrawItSaysSoInOneLineAndEndsWithOne_data()
{
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QStringList>("set"); // NAME=value
    // The colour depth of an X server of the row's own that the game is started on, or 0 for
    // the test's server.
    QTest::addColumn<int>("ownServerDepth");
    QTest::addColumn<QStringList>("told"); // every word the one line holds

    const QString display = QStringLiteral("DISPLAY");
    const QString wayland = QStringLiteral("WAYLAND_DISPLAY");
    const QString platform = QStringLiteral("QT_QPA_PLATFORM");
    // No display at all, or one that is not there, with the platform left to Qt or asked for:
    // the platform asked for, Qt's own reason and the way to play headless are told.
    QTest::newRow("no display") << QStringList {display, wayland, platform} << QStringList() << 0
                                << QStringList {QStringLiteral("xvfb-run")};
    QTest::newRow("a display that is not there")
            << QStringList {wayland, platform} << QStringList {QStringLiteral("DISPLAY=:9999")} << 0
            << QStringList {QStringLiteral(":9999")};
    QTest::newRow("xcb asked for, on a display that is not there")
            << QStringList {wayland}
            << QStringList {QStringLiteral("DISPLAY=:9999"), QStringLiteral("QT_QPA_PLATFORM=xcb")}
            << 0 << QStringList {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral(":9999")};
    // Asked for by name on a desktop that is there: what failed is the platform asked for.
    QTest::newRow("no such platform")
            << QStringList() << QStringList {QStringLiteral("QT_QPA_PLATFORM=nonesuch")} << 0
            << QStringList {QStringLiteral("QT_QPA_PLATFORM=nonesuch"),
                            QStringLiteral("\"nonesuch\"")};
    QTest::newRow("wayland asked for, with no compositor")
            << QStringList()
            << QStringList {QStringLiteral("WAYLAND_DISPLAY=none"),
                            QStringLiteral("QT_QPA_PLATFORM=wayland")}
            << 0
            << QStringList {QStringLiteral("QT_QPA_PLATFORM=wayland"),
                            QStringLiteral("wl_display")};
    // An X display of 8-bit colours, which Qt cannot draw on: no crash, and no empty windows
    // left open.
    QTest::newRow("8-bit colours")
            << QStringList {wayland} << QStringList() << 8 << QStringList {QStringLiteral("8-bit")};
}

void tst_Startup::whereTheGameCannotDrawItSaysSoInOneLineAndEndsWithOne()
{
    QFETCH(QStringList, unset);
    QFETCH(QStringList, set);
    QFETCH(int, ownServerDepth);
    QFETCH(QStringList, told);

    QProcessEnvironment environment = plain();
    for (const QString &name : unset)
        environment.remove(name);
    for (const QString &setting : set)
        environment.insert(setting.section(QLatin1Char('='), 0, 0),
                           setting.section(QLatin1Char('='), 1));
    std::optional<OwnServer> server;
    if (ownServerDepth > 0) {
        server.emplace(ownServerDepth);
        const QString display = server->display();
        QVERIFY2(!display.isEmpty(), "the row's own X server did not start");
        environment.insert(QStringLiteral("DISPLAY"), display);
    }

    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(qEnvironmentVariable("PICORADO"), {});
    QVERIFY(game.waitForStarted());
    if (!game.waitForFinished(StartLimitMs)) {
        game.kill();
        game.waitForFinished();
        QFAIL("the game went on");
    }
    const QStringList lines = QString::fromUtf8(game.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QByteArray said = lines.join(QLatin1String(" | ")).toLocal8Bit();
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 1);
    QVERIFY2(lines.size() == 1 && lines.front().startsWith(QLatin1String("picorado: ")),
             said.constData());
    for (const QString &word : told)
        QVERIFY2(lines.front().contains(word), said.constData());
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"

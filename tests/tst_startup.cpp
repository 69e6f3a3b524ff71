// The game started as a player starts it, under X11: what it says on standard error about a
// setting it cannot use, and that it goes on with a window that can be played.
#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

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

// The size of the mapped top-level window that the given process has opened, if any.
std::optional<QSize> windowOf(qint64 pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<QSize> found;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (pidAtom != 0
        && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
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
                    found = QSize(attributes.width, attributes.height);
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
    QTest::addColumn<QString>("scale");
    QTest::addColumn<bool>("japaneseFace");
    QTest::addColumn<QString>("told"); // a word of the one line expected, or none
    QTest::addColumn<double>("runsAt");

    for (const char *scale : {"0", "-1", "1000", "nan", "inf", "two"}) {
        QTest::addRow("scale %s", scale)
                << QString::fromLatin1(scale) << true << QStringLiteral("QT_SCALE_FACTOR") << 1.0;
    }
    QTest::newRow("scale 2") << QStringLiteral("2") << true << QString() << 2.0;
    QTest::newRow("scale 1.5") << QStringLiteral("1.5") << true << QString() << 1.5;
    QTest::newRow("no Japanese face")
            << QString() << false << QStringLiteral("fonts-ipafont-gothic") << 1.0;
}

void tst_Startup::aSettingTheGameCannotUseIsToldInOneLineAndPlayGoesOn()
{
    QFETCH(QString, scale);
    QFETCH(bool, japaneseFace);
    QFETCH(QString, told);
    QFETCH(double, runsAt);

    QProcessEnvironment environment = plain();
    if (!scale.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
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
    if (told.isEmpty()) {
        QCOMPARE(run.lines, QStringList());
    } else {
        QCOMPARE(run.lines.size(), 1);
        QVERIFY2(run.lines.front().startsWith(QLatin1String("picorado: "))
                         && run.lines.front().contains(told),
                 qPrintable(run.lines.front()));
    }
    // The game went on, its title window as wide as the scale it runs at makes it (its height
    // holds the menu bar, which follows the face).
    QVERIFY(run.stillRunning);
    QVERIFY(run.window);
    QCOMPARE(run.window->width(), qRound(titleAtScaleOne.width() * runsAt));
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"

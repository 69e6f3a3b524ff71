// The alert sound: one ring a hit, started without waiting for it to end, through the sound
// theme where an output answers and through the display's bell where none does.
#include "bell.h"
#include "gamefixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace GameFixture;

namespace {

// Well under the bell sound's own length, with room for a loaded machine: a ring that waited
// for its sound, or for a server that does not answer, takes longer than this.
constexpr qint64 RingLimitMs = 150;
// Long enough for the theme's bell to have played to its end.
constexpr int BellEndsMs = 1000;

// Points ALSA's default device at a device that does not exist, under a home of its own, and
// makes libcanberra use ALSA: the sound theme then finds no output, as on a machine without a
// sound card, and ALSA has its error lines to print.
bool useMissingSoundCard(const QTemporaryDir &home)
{
    QFile asoundrc(home.filePath(QStringLiteral(".asoundrc")));
    if (!asoundrc.open(QIODevice::WriteOnly))
        return false;
    asoundrc.write("pcm.!default { type plug slave.pcm \"nonesuch\" }\n");
    asoundrc.close();
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("CANBERRA_DRIVER", "alsa");
    return true;
}

// Everything written to the process's standard error while it lives goes to a file.
class StandardErrorCapture
{
public:
    StandardErrorCapture() : saved(::dup(STDERR_FILENO))
    {
        if (file.open()) {
            std::fflush(stderr);
            ::dup2(file.handle(), STDERR_FILENO);
        }
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QByteArray written()
    {
        restore();
        file.seek(0);
        return file.readAll();
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }

    QTemporaryFile file;
    int saved;
};

} // namespace

// After Qt's headers: X11's define names of their own.
#include <X11/XKBlib.h>

namespace {

// Counts the display's bells, as the X server reports them to any client that asks.
class DisplayBells
{
public:
    DisplayBells() : display(XOpenDisplay(nullptr))
    {
        int opcode = 0;
        int error = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        if (!display || !XkbQueryExtension(display, &opcode, &xkbEvent, &error, &major, &minor))
            return;
        XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        XSync(display, False);
        listening = true;
    }
    ~DisplayBells()
    {
        if (display)
            XCloseDisplay(display);
    }
    DisplayBells(const DisplayBells &) = delete;
    DisplayBells &operator=(const DisplayBells &) = delete;

    bool isListening() const { return listening; }

    // The bells rung since the last call, waiting up to the given time for the first.
    int rungWithin(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        int bells = 0;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            XSync(display, False);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == xkbEvent
                    && reinterpret_cast<XkbEvent *>(&event)->any.xkb_type == XkbBellNotify)
                    ++bells;
            }
        } while (bells == 0 && clock.elapsed() < milliseconds);
        return bells;
    }

private:
    Display *display;
    int xkbEvent = 0;
    bool listening = false;
};

} // namespace

class tst_Sound : public QObject
{
    Q_OBJECT

private slots:
    void ringReturnsAtOnceAndPicksItsVoice_data();
    void ringReturnsAtOnceAndPicksItsVoice();
    void aHitRingsOnceWhileTheFlightRunsOn();
    void theDisplayRingsItsBellOnlyWhereNoSoundThemeAnswers_data();
    void theDisplayRingsItsBellOnlyWhereNoSoundThemeAnswers();
    void aMissingSoundCardRingsWithoutAWord();

private:
    QTemporaryDir home;
};

void tst_Sound::ringReturnsAtOnceAndPicksItsVoice_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<bool>("silentOutput");
    QTest::addColumn<Bell::Voice>("voice");

    // libcanberra offers no such driver: nothing answers, the display's bell rings instead.
    QTest::newRow("no sound driver") << QByteArray("none-such") << false << Bell::Voice::Display;
    // ALSA's null device takes the bell's samples: the sound theme's bell is played.
    QTest::newRow("an output that answers") << QByteArray() << true << Bell::Voice::SoundTheme;
}

void tst_Sound::ringReturnsAtOnceAndPicksItsVoice()
{
    QFETCH(QByteArray, driver);
    QFETCH(bool, silentOutput);
    QFETCH(Bell::Voice, voice);

    QVERIFY(home.isValid());
    if (silentOutput) {
        QFile asoundrc(home.filePath(QStringLiteral(".asoundrc")));
        QVERIFY(asoundrc.open(QIODevice::WriteOnly));
        asoundrc.write("pcm.!default { type null }\n");
        asoundrc.close();
        qputenv("HOME", home.path().toLocal8Bit());
    }
    if (driver.isEmpty())
        qunsetenv("CANBERRA_DRIVER");
    else
        qputenv("CANBERRA_DRIVER", driver);

    Bell bell;
    QSignalSpy rung(&bell, &Bell::rung);
    for (int ring = 1; ring <= 3; ++ring) {
        QElapsedTimer clock;
        clock.start();
        bell.ring();
        const qint64 took = clock.elapsed();
        QVERIFY2(took < RingLimitMs,
                 qPrintable(QStringLiteral("ring %1 took %2 ms").arg(ring).arg(took)));
        QCOMPARE(bell.lastVoice(), voice);
        QCOMPARE(rung.count(), ring);
    }
    // The sound library's driver plays on a thread of its own, and destroying the bell's
    // context unloads the driver: the last bell ends first.
    if (voice == Bell::Voice::SoundTheme)
        QTest::qWait(BellEndsMs);
}

void tst_Sound::aHitRingsOnceWhileTheFlightRunsOn()
{
    qputenv("CANBERRA_DRIVER", "none-such");
    Navigator navigator;
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    settle();
    StageWindow &stage = practice->stage();
    // The live ship over the resting shot: the climb hits it halfway up.
    stage.setLeft(stage.liveTarget(), 4000);
    QSignalSpy rung(&Bell::instance(), &Bell::rung);
    float shotTopAtRing = -1;
    connect(&Bell::instance(), &Bell::rung, this,
            [&] { shotTopAtRing = stage.sprite(stage.shot()).top; });

    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);

    QCOMPARE(rung.count(), 1);
    QCOMPARE(caption(practice, "Label3"), std::string("1"));
    QCOMPARE(left(practice, "Picture2"), 4800.0f);
    // The ring came at the hit, high above the launcher, and the flight carried on to its end
    // after it: the shot is back on the launcher.
    QVERIFY2(shotTopAtRing > 0 && shotTopAtRing < 6000, qPrintable(QString::number(shotTopAtRing)));
    QCOMPARE(stage.sprite(stage.shot()).top, stage.sprite(stage.launcher()).top);
}

void tst_Sound::theDisplayRingsItsBellOnlyWhereNoSoundThemeAnswers_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<int>("bells");

    QTest::newRow("no sound driver") << QByteArray("none-such") << 1;
    // ALSA's null device takes the bell's samples: the sound theme plays, the display is still.
    QTest::newRow("an output that answers") << QByteArray() << 0;
}

void tst_Sound::theDisplayRingsItsBellOnlyWhereNoSoundThemeAnswers()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the display's bell needs a real X server");
    QFETCH(QByteArray, driver);
    QFETCH(int, bells);

    QTemporaryDir silentHome;
    QVERIFY(silentHome.isValid());
    if (driver.isEmpty()) {
        QFile asoundrc(silentHome.filePath(QStringLiteral(".asoundrc")));
        QVERIFY(asoundrc.open(QIODevice::WriteOnly));
        asoundrc.write("pcm.!default { type null }\n");
        asoundrc.close();
        qputenv("HOME", silentHome.path().toLocal8Bit());
        qunsetenv("CANBERRA_DRIVER");
    } else {
        qputenv("CANBERRA_DRIVER", driver);
    }

    DisplayBells display;
    QVERIFY(display.isListening());
    Bell bell;
    for (int ring = 1; ring <= 2; ++ring) {
        bell.ring();
        // A bell that does not come within a second does not come.
        QCOMPARE(display.rungWithin(bells > 0 ? 2000 : 500), bells);
    }
}

void tst_Sound::aMissingSoundCardRingsWithoutAWord()
{
    QTemporaryDir cardless;
    QVERIFY(cardless.isValid());
    QVERIFY(useMissingSoundCard(cardless));

    Bell bell;
    StandardErrorCapture standardError;
    for (int ring = 1; ring <= 3; ++ring) {
        bell.ring();
        QCOMPARE(bell.lastVoice(), Bell::Voice::Display);
    }
    const QByteArray written = standardError.written();
    QVERIFY2(written.isEmpty(), written.constData());
}

QTEST_MAIN(tst_Sound)
#include "tst_sound.moc"

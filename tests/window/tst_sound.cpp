// The alert sound: one ring a hit, started without waiting for it to end, through the sound
// theme where an output answers and through the display's bell where none does; and the bell's
// end, which leaves no sound thread behind in code that is gone.
#include "desktop/bell.h"
#include "gamefixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace GameFixture;
using namespace std::chrono_literals;

namespace {

// Well under the bell sound's own length, with room for a loaded machine: a ring that waited
// for its sound, or for a server that does not answer, takes longer than this.
constexpr qint64 RingLimitMs = 150;
// The bell's end waits 400 ms at most for the sound library to let go of its output; this
// leaves room for a loaded machine, and a bell that waited for an output to take its samples
// again takes longer.
constexpr qint64 BellEndLimitMs = 1000;
// How long a sound thread may take to return once the bell has gone: well under what is left
// of a sound that plays as it goes when its bell goes.
constexpr int ThreadEndMs = 30;
// The test theme's bell: a quarter second of CD-quality stereo, many times what the pipe
// output below holds at once.
constexpr int ToneRate = 44100;
constexpr int ToneChannels = 2;
constexpr int ToneMs = 250;
// The pipe output holds a page of samples. Played as it goes, it takes them at a steady rate
// that plays the tone out in about 100 ms, well within the bell's end's wait even on a machine
// slowed by sanitizers.
constexpr int OutputPage = 4096;
constexpr int OutputBytesPerMs = ToneRate * ToneChannels * 2 * ToneMs / 1000 / 100;
// The bytes of the test theme's bell as an output takes them.
// How many rings the tests of every ring's samples make: each one a chance for a lost ring.
constexpr int Rings = 12;
// A stalled output starts taking samples again after this, well after the bell's end.
constexpr auto Stall = 1500ms;

// The ALSA devices the bell plays to.
constexpr const char *NullDevice = "{ type null }";
constexpr const char *MissingDevice = "{ type plug slave.pcm \"nonesuch\" }";

// The process's threads, by id.
std::set<int> threadIds()
{
    std::set<int> ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(task.toInt());
    return ids;
}

// The threads started since the given ones were counted.
std::set<int> threadsSince(const std::set<int> &before)
{
    std::set<int> started;
    for (int thread : threadIds()) {
        if (!before.contains(thread))
            started.insert(thread);
    }
    return started;
}

// Which of the given threads still run, waiting up to ThreadEndMs for them to end.
std::set<int> stillRunning(const std::set<int> &threads)
{
    QElapsedTimer clock;
    clock.start();
    std::set<int> running;
    do {
        running.clear();
        const std::set<int> now = threadIds();
        for (int thread : threads) {
            if (now.contains(thread))
                running.insert(thread);
        }
    } while (!running.empty() && clock.elapsed() < ThreadEndMs
             && (std::this_thread::sleep_for(5ms), true));
    return running;
}

// The paths of the shared objects the process has loaded.
std::set<std::string> loadedObjects()
{
    std::set<std::string> paths;
    dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *found) {
                if (info->dlpi_name && *info->dlpi_name)
                    static_cast<std::set<std::string> *>(found)->insert(info->dlpi_name);
                return 0;
            },
            &paths);
    return paths;
}

// Which of the given shared objects are no longer loaded, one a line.
QByteArray unloadedOf(const std::set<std::string> &objects)
{
    const std::set<std::string> loaded = loadedObjects();
    QByteArray unloaded;
    for (const std::string &object : objects) {
        if (!loaded.contains(object))
            unloaded += QByteArray::fromStdString(object) + " was unloaded\n";
    }
    return unloaded;
}

// A WAV file of silence, ToneMs long.
QByteArray silentTone()
{
    constexpr int BytesPerFrame = ToneChannels * 2;
    const qint32 dataSize = ToneRate * ToneMs / 1000 * BytesPerFrame;
    QByteArray wave;
    const auto add32 = [&wave](qint32 value) {
        wave.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    const auto add16 = [&wave](qint16 value) {
        wave.append(reinterpret_cast<const char *>(&value), sizeof value);
    };
    wave.append("RIFF");
    add32(36 + dataSize);
    wave.append("WAVEfmt ");
    add32(16);
    add16(1); // plain PCM
    add16(ToneChannels);
    add32(ToneRate);
    add32(ToneRate * BytesPerFrame);
    add16(BytesPerFrame);
    add16(16);
    wave.append("data");
    add32(dataSize);
    wave.append(QByteArray(dataSize, '\0'));
    return wave;
}

// A sound setup of the test's own, whatever sound packages and settings the machine has: the
// given libcanberra driver (none: the library picks its own), a PulseAudio server that is not
// there and is not started, an ALSA configuration in place of the system's whose default
// device is the given one, and a sound theme whose bell is a silent tone of ToneMs. The
// environment is put back as it was when it goes.
class PinnedSound
{
public:
    PinnedSound(const QByteArray &driver, const QByteArray &device)
    {
        QFile pulse(dir.filePath(QStringLiteral("client.conf")));
        const QString theme = dir.filePath(QStringLiteral("sounds/freedesktop"));
        QFile alsa(dir.filePath(QStringLiteral("asound.conf")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QFile tone(theme + QStringLiteral("/stereo/bell.wav"));
        if (!dir.isValid() || !QDir().mkpath(theme + QStringLiteral("/stereo"))
            || !alsa.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly)
            || !tone.open(QIODevice::WriteOnly) || !pulse.open(QIODevice::WriteOnly))
            return;
        alsa.write("pcm.!default " + device + "\n");
        pulse.write("autospawn = no\n");
        index.write("[Sound Theme]\nName=Test\nDirectories=stereo\n\n"
                    "[stereo]\nOutputProfile=stereo\n");
        tone.write(silentTone());
        set("CANBERRA_DRIVER", driver);
        set("PULSE_CLIENTCONFIG", pulse.fileName().toLocal8Bit());
        set("PULSE_SERVER", "unix:" + dir.filePath(QStringLiteral("no-server")).toLocal8Bit());
        set("ALSA_CONFIG_PATH", alsa.fileName().toLocal8Bit());
        set("XDG_DATA_DIRS", dir.path().toLocal8Bit());
        set("XDG_DATA_HOME", dir.path().toLocal8Bit());
        ready = true;
    }
    ~PinnedSound()
    {
        for (const auto &[name, value] : saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    PinnedSound(const PinnedSound &) = delete;
    PinnedSound &operator=(const PinnedSound &) = delete;

    bool isReady() const { return ready; }

private:
    // Sets the variable, or unsets it for no value.
    void set(const char *name, const QByteArray &value)
    {
        saved.emplace_back(name,
                           qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                           : std::nullopt);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir dir;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    bool ready = false;
};

// An ALSA output that writes the bell's samples into a pipe the test reads: as fast as they
// come, a page at a time like a sound card, or not at all for a while, like a sound server
// that has stopped answering.
class PipeOutput
{
public:
    explicit PipeOutput(const QString &path) : path(path.toLocal8Bit())
    {
        if (::mkfifo(this->path.constData(), 0600) != 0)
            return;
        // Open before ALSA opens it to write, which it could not do without a reader.
        end = ::open(this->path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (end >= 0)
            capacity = ::fcntl(end, F_SETPIPE_SZ, OutputPage);
    }
    ~PipeOutput()
    {
        if (reader.joinable())
            reader.join();
        if (end >= 0)
            ::close(end);
    }
    PipeOutput(const PipeOutput &) = delete;
    PipeOutput &operator=(const PipeOutput &) = delete;

    bool isOpen() const { return end >= 0 && capacity > 0; }
    // Whether the pipe holds all it can, and the sound's thread waits to write the rest.
    bool isFull() const
    {
        int held = 0;
        return ::ioctl(end, FIONREAD, &held) == 0 && held >= capacity;
    }
    QByteArray device() const
    {
        return "{ type file slave.pcm { type null } file \"" + path + "\" format \"raw\" }";
    }
    // Takes the samples, from the given time on, at the given rate or as fast as they come
    // (0), until their writer has closed the pipe.
    void play(std::chrono::milliseconds startAfter, int bytesPerMs)
    {
        reader = std::thread([this, startAfter, bytesPerMs] {
            std::this_thread::sleep_for(startAfter);
            const auto giveUp = std::chrono::steady_clock::now() + 10s;
            char page[OutputPage];
            while (std::chrono::steady_clock::now() < giveUp) {
                pollfd readable {end, POLLIN, 0};
                ::poll(&readable, 1, 50);
                const ssize_t got = ::read(end, page, sizeof page);
                if (got == 0)
                    return;
                if (got > 0 && bytesPerMs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(got * 1000 / bytesPerMs));
            }
        });
    }

private:
    QByteArray path;
    int end = -1;
    int capacity = 0;
    std::thread reader;
};

// An ALSA output that keeps what each opening of it was given, as a sound card would have
// played it: the samples of each opening go to a file of their own in a folder of the test's.
class RecordingOutput
{
public:
    bool isReady() const { return dir.isValid(); }
    QByteArray device() const
    {
        // Not truncated, the file plugin writes each opening to the next free name.
        return "{ type file slave.pcm { type null } file \""
                + dir.filePath(QStringLiteral("ring")).toLocal8Bit()
                + "\" format \"raw\" truncate false }";
    }
    // The bytes each opening took so far, the first opening's first.
    QList<qint64> openings() const
    {
        QList<qint64> sizes;
        for (const QFileInfo &file : QDir(dir.path()).entryInfoList(QDir::Files, QDir::Name))
            sizes.append(file.size());
        return sizes;
    }

private:
    QTemporaryDir dir;
};

// Whether the output was opened once for each ring and every ring wrote samples to it. How
// many, a loaded machine decides: a ring that a newer one replaces, or that the bell's end
// waits for no longer, is cut short, but none is silent.
bool everyRingIsHeard(const QList<qint64> &openings, qsizetype rings)
{
    if (openings.size() != rings) {
        qWarning() << "openings:" << openings;
        return false;
    }
    for (qint64 written : openings) {
        if (written <= 0) {
            qWarning() << "a silent ring:" << openings;
            return false;
        }
    }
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
    void whatTheGamePrintsAfterARingReachesStandardError_data();
    void whatTheGamePrintsAfterARingReachesStandardError();
    void noSoundThreadOutlivesTheBellNorRunsInCodeThatIsGone_data();
    void noSoundThreadOutlivesTheBellNorRunsInCodeThatIsGone();
    void aStalledOutputDoesNotHoldTheBellsEnd();
    void whereTheSoundLibrarysOwnDriverCannotPlayTheBellRingsThroughAlsa();
    void aRingRightBeforeTheBellsEndIsPlayed();
};

void tst_Sound::ringReturnsAtOnceAndPicksItsVoice_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<Bell::Voice>("voice");

    // libcanberra offers no such driver: nothing answers, the display's bell rings instead.
    QTest::newRow("no sound driver") << QByteArray("none-such") << Bell::Voice::Display;
    // ALSA's null device takes the bell's samples: the sound theme's bell is played.
    QTest::newRow("an output that answers") << QByteArray("alsa") << Bell::Voice::SoundTheme;
}

void tst_Sound::ringReturnsAtOnceAndPicksItsVoice()
{
    QFETCH(QByteArray, driver);
    QFETCH(Bell::Voice, voice);

    PinnedSound sound(driver, NullDevice);
    QVERIFY(sound.isReady());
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
    QTest::newRow("an output that answers") << QByteArray("alsa") << 0;
}

void tst_Sound::theDisplayRingsItsBellOnlyWhereNoSoundThemeAnswers()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the display's bell needs a real X server");
    QFETCH(QByteArray, driver);
    QFETCH(int, bells);

    PinnedSound sound(driver, NullDevice);
    QVERIFY(sound.isReady());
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
    // The sound theme finds no output, as on a machine without a sound card, and ALSA has its
    // error lines to print.
    PinnedSound sound("alsa", MissingDevice);
    QVERIFY(sound.isReady());

    Bell bell;
    StandardErrorCapture standardError;
    for (int ring = 1; ring <= 3; ++ring) {
        bell.ring();
        QCOMPARE(bell.lastVoice(), Bell::Voice::Display);
    }
    const QByteArray written = standardError.written();
    QVERIFY2(written.isEmpty(), written.constData());
}

void tst_Sound::whatTheGamePrintsAfterARingReachesStandardError_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<Bell::Voice>("voice");

    // Both rings silence standard error while the sound library opens and plays.
    QTest::newRow("a missing sound card") << QByteArray(MissingDevice) << Bell::Voice::Display;
    QTest::newRow("an output that answers") << QByteArray(NullDevice) << Bell::Voice::SoundTheme;
}

void tst_Sound::whatTheGamePrintsAfterARingReachesStandardError()
{
    QFETCH(QByteArray, device);
    QFETCH(Bell::Voice, voice);

    PinnedSound sound("alsa", device);
    QVERIFY(sound.isReady());
    Bell bell;
    StandardErrorCapture standardError;
    bell.ring();
    QCOMPARE(bell.lastVoice(), voice);
    // The game runs with Qt's own message handler, which writes to standard error; what it says
    // after a hit (a lost display, say) must still be seen there.
    const QtMessageHandler testLog = qInstallMessageHandler(nullptr);
    qWarning("the display has gone");
    qInstallMessageHandler(testLog);
    const QByteArray written = standardError.written();
    QVERIFY2(written.contains("the display has gone"), written.constData());
}

void tst_Sound::noSoundThreadOutlivesTheBellNorRunsInCodeThatIsGone_data()
{
    QTest::addColumn<bool>("playsAsItGoes");

    // ALSA's null device takes the whole bell at once: its thread is on its way out already.
    QTest::newRow("an output that takes the bell at once") << false;
    // The bell's thread plays it a page at a time, for about 100 ms.
    QTest::newRow("an output that plays as it goes") << true;
}

// A quit right after a hit: the bell goes while its sound plays. The sound library's output
// driver plays on a thread of its own, which must be gone with the bell, and must not return
// into driver code that the bell's end unloaded.
void tst_Sound::noSoundThreadOutlivesTheBellNorRunsInCodeThatIsGone()
{
    QFETCH(bool, playsAsItGoes);

    QTemporaryDir pipeDir;
    PipeOutput pipe(pipeDir.filePath(QStringLiteral("output")));
    QVERIFY(pipe.isOpen());
    PinnedSound sound("alsa", playsAsItGoes ? pipe.device() : QByteArray(NullDevice));
    QVERIFY(sound.isReady());
    auto bell = std::make_unique<Bell>();
    const std::set<int> threadsBefore = threadIds();
    bell->ring();
    QCOMPARE(bell->lastVoice(), Bell::Voice::SoundTheme);
    const std::set<std::string> loadedWhileRinging = loadedObjects();
    const std::set<int> soundThreads = threadsSince(threadsBefore);
    if (playsAsItGoes) {
        // The sound is under way: the output holds what it can take, the thread the rest.
        QTRY_VERIFY(pipe.isFull());
        QVERIFY2(!soundThreads.empty(), "the bell's sound plays on no thread of its own");
        pipe.play(0ms, OutputBytesPerMs);
    }

    QElapsedTimer clock;
    clock.start();
    bell.reset();
    const qint64 took = clock.elapsed();

    QVERIFY2(took < BellEndLimitMs,
             qPrintable(QStringLiteral("the bell's end took %1 ms").arg(took)));
    QVERIFY2(stillRunning(soundThreads).empty(), "a sound thread runs on after the bell has gone");
    const QByteArray unloaded = unloadedOf(loadedWhileRinging);
    QVERIFY2(unloaded.isEmpty(), unloaded.constData());
}

// An output that stops taking samples (a sound server that hangs) holds the bell's thread;
// the bell's end does not wait for it for long, and the thread goes on in code that stays
// loaded until the output takes the rest.
void tst_Sound::aStalledOutputDoesNotHoldTheBellsEnd()
{
    QTemporaryDir pipeDir;
    PipeOutput pipe(pipeDir.filePath(QStringLiteral("output")));
    QVERIFY(pipe.isOpen());
    PinnedSound sound("alsa", pipe.device());
    QVERIFY(sound.isReady());
    auto bell = std::make_unique<Bell>();
    const std::set<int> threadsBefore = threadIds();
    bell->ring();
    QCOMPARE(bell->lastVoice(), Bell::Voice::SoundTheme);
    const std::set<std::string> loadedWhileRinging = loadedObjects();
    const std::set<int> soundThreads = threadsSince(threadsBefore);
    // The output has taken what it can and takes no more; it starts again after the stall.
    QTRY_VERIFY(pipe.isFull());
    QVERIFY(!soundThreads.empty());
    pipe.play(Stall, 0);

    QElapsedTimer clock;
    clock.start();
    bell.reset();
    const qint64 took = clock.elapsed();

    QVERIFY2(took < BellEndLimitMs,
             qPrintable(QStringLiteral("the bell's end took %1 ms").arg(took)));
    const QByteArray unloaded = unloadedOf(loadedWhileRinging);
    QVERIFY2(unloaded.isEmpty(), unloaded.constData());
    // Once the output takes the rest, the thread plays to the end and returns.
    QTRY_VERIFY_WITH_TIMEOUT(stillRunning(soundThreads).empty(), 5000);
}

// libcanberra picks its PulseAudio driver where that is installed, and where no server answers
// it tries no other: the bell tries ALSA, whose default device plays. Where the PulseAudio
// driver is not installed the library may pick ALSA itself; the bell must ring there either way.
void tst_Sound::whereTheSoundLibrarysOwnDriverCannotPlayTheBellRingsThroughAlsa()
{
    RecordingOutput output;
    QVERIFY(output.isReady());
    PinnedSound sound({}, output.device());
    QVERIFY(sound.isReady());
    auto bell = std::make_unique<Bell>();
    for (int ring = 1; ring <= 2; ++ring) {
        bell->ring();
        QCOMPARE(bell->lastVoice(), Bell::Voice::SoundTheme);
    }
    bell.reset();
    QVERIFY(everyRingIsHeard(output.openings(), 2));
}

// A ring and, at once, the bell's end, as a hit just before a quit: the ring's samples are
// written. Ending the sound library's context cancels a sound whose driver's thread has
// not written yet; the bell waits for it to play out.
void tst_Sound::aRingRightBeforeTheBellsEndIsPlayed()
{
    RecordingOutput output;
    QVERIFY(output.isReady());
    PinnedSound sound("alsa", output.device());
    QVERIFY(sound.isReady());
    for (int ring = 1; ring <= Rings; ++ring) {
        Bell bell;
        bell.ring();
        QCOMPARE(bell.lastVoice(), Bell::Voice::SoundTheme);
    }
    QVERIFY(everyRingIsHeard(output.openings(), Rings));
}

QTEST_MAIN(tst_Sound)
#include "tst_sound.moc"

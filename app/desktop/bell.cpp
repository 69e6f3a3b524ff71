#include "bell.h"
#include "desktop/canberraapi.h"

#include <QApplication>
#include <QByteArray>
#include <QLibrary>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace {

// The sound theme's name for the desktop's alert sound.
constexpr const char *BellEvent = "bell";
// The sound library's name and major version, as the system installs it.
constexpr const char *SoundLibrary = "canberra";
constexpr int SoundLibraryVersion = 0;
// The id of every ring's sound, by which the bell's end asks whether one still plays.
constexpr std::uint32_t RingId = 1;
// The sound library's drivers that the bell tries in turn where the one the library picks by
// itself cannot play, as its PulseAudio driver with no server to connect to (the library then
// tries no other): ALSA's default device plays on a plain set-up.
constexpr std::array<const char *, 1> OtherDrivers {"alsa"};
// The variable by which a player names the sound library's driver; a driver named there is
// the only one tried.
constexpr const char *DriverVariable = "CANBERRA_DRIVER";
// How long the bell's end waits for a bell still playing to be played out and for the sound
// library to let go of its output. Ending the library's context cancels its sounds, those
// whose samples its driver's thread has not written yet as well: a ring just before a quit
// would be lost. The freedesktop bell lasts 0.14 s, a sound server's latency comes on top. A
// quit must not linger longer, nor at all for an output that has stopped taking samples.
constexpr std::chrono::milliseconds EndWait {400};
// How often the bell's end asks whether the last ring still plays.
constexpr std::chrono::milliseconds PlayingPoll {5};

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

// Keeps every shared object loaded since `before` in memory until the process ends. Destroying
// the sound library's context unloads its output driver as soon as the driver's play threads
// have left its list of sounds, while they still return through the driver's code.
void keepLoaded(const std::set<std::string> &before)
{
    for (const std::string &path : loadedObjects()) {
        if (before.contains(path))
            continue;
        if (void *handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            ::dlclose(handle);
    }
}

// While it lives, the process's standard error goes nowhere. The sound library's output
// backends report a missing sound card in lines of their own on standard error; a game without
// a sound card rings the display's bell instead and has nothing to say about it.
class QuietStandardError
{
public:
    QuietStandardError() : saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            ::dup2(nowhere, STDERR_FILENO);
            ::close(nowhere);
        }
    }
    ~QuietStandardError()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;

private:
    int saved;
};

// The library's calls the game makes, typed by their declarations in canberraapi.h.
struct Calls
{
    decltype(&ca_context_create) create;
    decltype(&ca_context_destroy) destroy;
    decltype(&ca_context_change_props) changeProps;
    decltype(&ca_context_set_driver) setDriver;
    decltype(&ca_context_open) open;
    decltype(&ca_context_play) play;
    decltype(&ca_context_playing) playing;
};

} // namespace

// The sound library, loaded at the first ring, and its context once that has been opened.
struct Bell::Theme
{
    ~Theme();
    bool open();
    bool play();

    QLibrary library {QString::fromLatin1(SoundLibrary), SoundLibraryVersion};
    std::unique_ptr<Calls> calls; // set once the library has been loaded and all found
    ca_context *context = nullptr;
};

Bell::Theme::~Theme()
{
    if (!context)
        return;
    const auto giveUp = std::chrono::steady_clock::now() + EndWait;
    int playing = 0;
    while (calls->playing(context, RingId, &playing) == CA_SUCCESS && playing
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(PlayingPoll);
    // Destroying the context cancels what still plays and waits for its output driver's
    // threads to end, which lasts as long as the output takes to let them go, for good where
    // it has stopped taking samples. It runs on a thread of its own and is waited for up to
    // the end of EndWait; past that it goes on, in code that stays loaded, until it ends or the
    // process does.
    std::promise<void> destroyed;
    const std::future<void> done = destroyed.get_future();
    std::thread([destroy = calls->destroy, context = context,
                 destroyed = std::move(destroyed)]() mutable {
        destroy(context);
        destroyed.set_value();
    }).detach();
    done.wait_until(giveUp);
}

bool Bell::Theme::open()
{
    const std::set<std::string> before = loadedObjects();
    if (!library.load())
        return false;
    const auto find = [this](auto &call, const char *name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library.resolve(name));
        return call != nullptr;
    };
    Calls found {};
    if (!find(found.create, "ca_context_create") || !find(found.destroy, "ca_context_destroy")
        || !find(found.changeProps, "ca_context_change_props")
        || !find(found.setDriver, "ca_context_set_driver") || !find(found.open, "ca_context_open")
        || !find(found.play, "ca_context_play") || !find(found.playing, "ca_context_playing"))
        return false;
    calls = std::make_unique<Calls>(found);
    if (calls->create(&context) != CA_SUCCESS) {
        context = nullptr;
        return false;
    }
    const QByteArray name = QApplication::applicationName().toUtf8();
    const QByteArray id = QGuiApplication::desktopFileName().toUtf8();
    calls->changeProps(context, CA_PROP_APPLICATION_NAME, name.constData(), CA_PROP_APPLICATION_ID,
                       id.constData(), nullptr);
    bool opened = calls->open(context) == CA_SUCCESS;
    if (!qEnvironmentVariableIsSet(DriverVariable)) {
        for (auto driver = OtherDrivers.begin(); !opened && driver != OtherDrivers.end(); ++driver)
            opened = calls->setDriver(context, *driver) == CA_SUCCESS
                    && calls->open(context) == CA_SUCCESS;
    }
    if (!opened)
        return false;
    keepLoaded(before);
    return true;
}

bool Bell::Theme::play()
{
    // Without a callback the call only starts the sound; the bell's sample stays cached in
    // the sound server for the next hit.
    return calls->play(context, RingId, CA_PROP_EVENT_ID, BellEvent, CA_PROP_EVENT_DESCRIPTION,
                       "hit", CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
            == CA_SUCCESS;
}

Bell::Bell() : theme(std::make_unique<Theme>()) { }

Bell::~Bell() = default;

Bell &Bell::instance()
{
    static Bell bell;
    return bell;
}

void Bell::ring()
{
    voice = playTheme() ? Voice::SoundTheme : Voice::Display;
    if (voice == Voice::Display)
        QApplication::beep();
    emit rung();
}

bool Bell::playTheme()
{
    if (themeUnavailable)
        return false;
    // The sound library opens its output afresh for every sound it plays.
    QuietStandardError quiet;
    if (!theme->context && !theme->open()) {
        themeUnavailable = true;
        return false;
    }
    if (!theme->play()) {
        themeUnavailable = true;
        return false;
    }
    return true;
}

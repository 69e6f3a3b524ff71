#include "bell.h"
#include "canberraapi.h"

#include <QApplication>
#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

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
// The id every ring plays under, to ask whether the last one still plays.
constexpr std::uint32_t BellSoundId = 1;
// How long the bell's end waits for its last sound: the freedesktop bell lasts 0.14 s, and an
// output's usual latency comes on top. A quit right after a hit must not linger longer than
// this, nor at all for an output that has stopped taking samples.
constexpr std::chrono::milliseconds LastSoundWait {400};
// How often that wait asks again.
constexpr std::chrono::milliseconds LastSoundPoll {5};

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

// The sound library's contexts whose bell went while their sound still played: kept, and
// reachable, until the process ends, like the threads that play them.
std::vector<ca_context *> &leftPlaying()
{
    static auto *contexts = new std::vector<ca_context *>;
    return *contexts;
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

} // namespace

// The library's calls the game makes, typed by their declarations in canberraapi.h.
struct Bell::Calls
{
    decltype(&ca_context_create) create;
    decltype(&ca_context_destroy) destroy;
    decltype(&ca_context_change_props) changeProps;
    decltype(&ca_context_open) open;
    decltype(&ca_context_play) play;
    decltype(&ca_context_playing) playing;
};

Bell::Bell() : library(QString::fromLatin1(SoundLibrary), SoundLibraryVersion) { }

Bell::~Bell()
{
    // The context's end waits for its sounds to end, for as long as an output takes; one
    // that stopped taking samples would hold the game's exit for good. Its sound then plays
    // on, in code that stays loaded, until the process ends.
    if (!context)
        return;
    if (lastSoundEnded())
        calls->destroy(context);
    else
        leftPlaying().push_back(context);
}

bool Bell::lastSoundEnded() const
{
    const auto giveUp = std::chrono::steady_clock::now() + LastSoundWait;
    for (;;) {
        int playing = 0;
        if (calls->playing(context, BellSoundId, &playing) != CA_SUCCESS || !playing)
            return true;
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(LastSoundPoll);
    }
}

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

bool Bell::openTheme()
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
        || !find(found.open, "ca_context_open") || !find(found.play, "ca_context_play")
        || !find(found.playing, "ca_context_playing"))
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
    if (calls->open(context) != CA_SUCCESS)
        return false;
    keepLoaded(before);
    return true;
}

bool Bell::playTheme()
{
    if (themeUnavailable)
        return false;
    // The sound library opens its output afresh for every sound it plays.
    QuietStandardError quiet;
    if (!context && !openTheme()) {
        themeUnavailable = true;
        return false;
    }
    // Without a callback the call only starts the sound; the bell's sample stays cached in
    // the sound server for the next hit.
    if (calls->play(context, BellSoundId, CA_PROP_EVENT_ID, BellEvent, CA_PROP_EVENT_DESCRIPTION,
                    "hit", CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
        != CA_SUCCESS) {
        themeUnavailable = true;
        return false;
    }
    return true;
}

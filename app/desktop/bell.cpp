#include "bell.h"
#include "desktop/canberraapi.h"

#include <QApplication>
#include <QByteArray>
#include <QLibrary>

#include <chrono>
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
// How long the bell's end waits for the sound library to let go of its output: its PulseAudio
// driver drops a bell still playing at once, ALSA's plugin for PulseAudio first plays it out
// (the freedesktop bell lasts 0.14 s, the server's latency comes on top). A quit must not
// linger longer, nor at all for an output that has stopped taking samples.
constexpr std::chrono::milliseconds EndWait {400};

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
    decltype(&ca_context_open) open;
    decltype(&ca_context_play) play;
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
    // Destroying the context cancels its sounds and waits for its output driver's threads to
    // end, which lasts as long as the output takes to let them go, for good where it has
    // stopped taking samples. It runs on a thread of its own and is waited for up to EndWait;
    // past that it goes on, in code that stays loaded, until it ends or the process does.
    std::promise<void> destroyed;
    const std::future<void> done = destroyed.get_future();
    std::thread([destroy = calls->destroy, context = context,
                 destroyed = std::move(destroyed)]() mutable {
        destroy(context);
        destroyed.set_value();
    }).detach();
    done.wait_for(EndWait);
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
        || !find(found.open, "ca_context_open") || !find(found.play, "ca_context_play"))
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

bool Bell::Theme::play()
{
    // Without a callback the call only starts the sound; the bell's sample stays cached in
    // the sound server for the next hit.
    return calls->play(context, 0, CA_PROP_EVENT_ID, BellEvent, CA_PROP_EVENT_DESCRIPTION, "hit",
                       CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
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

#include "bell.h"
#include "canberraapi.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <type_traits>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The sound theme's name for the desktop's alert sound.
constexpr const char *BellEvent = "bell";
// The sound library's name and major version, as the system installs it.
constexpr const char *SoundLibrary = "canberra";
constexpr int SoundLibraryVersion = 0;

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
};

Bell::Bell() : library(QString::fromLatin1(SoundLibrary), SoundLibraryVersion) { }

Bell::~Bell()
{
    if (context)
        calls->destroy(context);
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
    return calls->open(context) == CA_SUCCESS;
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
    if (calls->play(context, 0, CA_PROP_EVENT_ID, BellEvent, CA_PROP_EVENT_DESCRIPTION, "hit",
                    CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
        != CA_SUCCESS) {
        themeUnavailable = true;
        return false;
    }
    return true;
}

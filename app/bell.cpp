#include "bell.h"

#include <QApplication>
#include <QByteArray>

#include <canberra.h>

namespace {

// The sound theme's name for the desktop's alert sound.
constexpr const char *BellEvent = "bell";

} // namespace

Bell::Bell() = default;

Bell::~Bell()
{
    if (context)
        ca_context_destroy(context);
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

bool Bell::playTheme()
{
    if (themeUnavailable)
        return false;
    if (!context) {
        if (ca_context_create(&context) != CA_SUCCESS) {
            context = nullptr;
            themeUnavailable = true;
            return false;
        }
        const QByteArray name = QApplication::applicationName().toUtf8();
        const QByteArray id = QGuiApplication::desktopFileName().toUtf8();
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, name.constData(),
                                CA_PROP_APPLICATION_ID, id.constData(), nullptr);
        if (ca_context_open(context) != CA_SUCCESS) {
            themeUnavailable = true;
            return false;
        }
    }
    // Without a callback the call only starts the sound; the bell's sample stays cached in
    // the sound server for the next hit.
    if (ca_context_play(context, 0, CA_PROP_EVENT_ID, BellEvent, CA_PROP_EVENT_DESCRIPTION, "hit",
                        CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr)
        != CA_SUCCESS) {
        themeUnavailable = true;
        return false;
    }
    return true;
}

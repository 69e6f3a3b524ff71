#pragma once

// The few calls and constants of libcanberra that the bell uses, as declared by the library's
// stable C interface (libcanberra.so.0). The game loads the library at its first ring and
// never links it, so it needs no development package to build: the functions are declared
// here only for their types, and are reached through pointers the loader resolves.

#include <cstdint>

struct ca_context;

extern "C" {

int ca_context_create(ca_context **c);
int ca_context_destroy(ca_context *c);
// The properties come as key-value string pairs; a null pointer ends them.
[[gnu::sentinel]] int ca_context_change_props(ca_context *c, ...);
// Names the output driver ("pulse", "alsa") the next open loads; only before an open succeeds.
int ca_context_set_driver(ca_context *c, const char *driver);
int ca_context_open(ca_context *c);
// Plays an event sound described by key-value string pairs, ended by a null pointer.
[[gnu::sentinel]] int ca_context_play(ca_context *c, std::uint32_t id, ...);
// Sets *playing to whether a sound started with the given id still plays.
int ca_context_playing(ca_context *c, std::uint32_t id, int *playing);

} // extern "C"

// What every call returns when it succeeds.
constexpr int CA_SUCCESS = 0;

// The property keys the bell sets.
// The sound theme's name of the event to play.
constexpr const char *CA_PROP_EVENT_ID = "event.id";
// A human-readable description of the event.
constexpr const char *CA_PROP_EVENT_DESCRIPTION = "event.description";
// The name under which the sound server shows the application.
constexpr const char *CA_PROP_APPLICATION_NAME = "application.name";
// The application's id, its desktop entry's name.
constexpr const char *CA_PROP_APPLICATION_ID = "application.id";
// How long the sound server keeps the event's sample: "never", "volatile" or "permanent".
constexpr const char *CA_PROP_CANBERRA_CACHE_CONTROL = "canberra.cache-control";

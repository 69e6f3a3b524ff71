/*
 * Scopes may nest: each adds one to a shared count, and a held close is released only at zero.
 */
#include "busycount.h"

BusyCount::Scope::Scope(BusyCount &count) : count(count)
{
    ++count.running;
}

BusyCount::Scope::~Scope()
{
    --count.running;
}

bool BusyCount::holdClose()
{
    if (!isBusy())
        return false;
    closeWhenIdle = true;
    return true;
}

bool BusyCount::takeHeldClose()
{
    if (!closeWhenIdle || isBusy())
        return false;
    closeWhenIdle = false;
    return true;
}

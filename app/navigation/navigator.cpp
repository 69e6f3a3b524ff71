/*
 * Keeps one slot for each window, indexed by FormId, and opens, replaces and closes windows
 * through it. The slots are QPointers, so a window deleted elsewhere reads as null here rather
 * than dangling.
 */
#include "navigator.h"

#include "desktop/lostwindowwatch.h"
#include "stages.h"
#include "window/formwindow.h"

#include <QGuiApplication>

Navigator::Navigator()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        watch = std::make_unique<LostWindowWatch>([this](quintptr id) { windowLost(id); });
}

Navigator::~Navigator()
{
    for (auto &window : windows)
        delete window.data();
}

const StageDefinition *Navigator::definition(FormId id)
{
    return Stages::definition(id);
}

FormWindow *Navigator::window(FormId id) const
{
    return windows[static_cast<std::size_t>(id)].data();
}

FormWindow *Navigator::openWindow(FormId id)
{
    QPointer<FormWindow> &slot = windows[static_cast<std::size_t>(id)];
    if (slot && slot->isVisible()) {
        slot->bringToFront();
        return slot;
    }
    const StageDefinition *def = definition(id);
    if (!def)
        return nullptr;
    if (slot) {
        // Closed, and only waiting to be deleted: the next opening starts afresh. Hidden
        // without a close, it still had its clock and its share of the idle work.
        slot->shutDown();
        // Deleted from the event loop, so a window whose own handler asked for this opening is not
        // destroyed while that handler runs.
        slot->deleteLater();
    }
    slot = new FormWindow(*def, *this, idle);
    slot->open();
    return slot;
}

void Navigator::open(FormId id)
{
    openWindow(id);
}

void Navigator::windowLost(quintptr id)
{
    for (auto &window : windows) {
        // internalWinId() reads the id without creating a native window, which winId() would do
        // for one that has none.
        if (window && window->isVisible() && window->internalWinId() == id)
            window->close();
    }
}

void Navigator::endProgram()
{
    for (auto &window : windows) {
        if (window)
            window->shutDown();
    }
    QCoreApplication::exit(0);
}

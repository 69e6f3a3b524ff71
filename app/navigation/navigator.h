#pragma once

#include "loop/idlescheduler.h"
#include "stages.h"
#include "window/navigation.h"

#include <QPointer>

#include <array>
#include <memory>

class FormWindow;
class LostWindowWatch;

// The windows of the game, each at most once. Opening a closed window builds it afresh from
// its definition; opening an open one only brings it to the front. The windows reach it only
// as their Navigation. Every window it builds runs its idle work on the navigator's one
// scheduler.
class Navigator : public Navigation
{
public:
    Navigator();
    ~Navigator() override;
    Navigator(const Navigator &) = delete;
    Navigator &operator=(const Navigator &) = delete;

    // Opens the window by the opening rule and hands it back; null for a window the game has
    // no definition of.
    FormWindow *openWindow(FormId id);

    // Navigation
    void open(FormId id) override;
    void endProgram() override;

    FormWindow *window(FormId id) const;
    static const StageDefinition *definition(FormId id);
    IdleScheduler &scheduler() { return idle; }

private:
    // The X server destroyed the window: it is closed, and its next opening builds it afresh.
    void windowLost(quintptr id);

    IdleScheduler idle;
    // Each window of the list of windows, at its id's place.
    std::array<QPointer<FormWindow>, Stages::everyWindow.size()> windows;
    std::unique_ptr<LostWindowWatch> watch;
};

#pragma once

#include "element.h"

#include <QPointer>

#include <array>
#include <memory>

class FormWindow;
class LostWindowWatch;
struct StageDefinition;

// The windows of the game, each at most once. Opening a closed window builds it afresh from
// its definition; opening an open one only brings it to the front.
class Navigator
{
public:
    Navigator();
    ~Navigator();
    Navigator(const Navigator &) = delete;
    Navigator &operator=(const Navigator &) = delete;

    FormWindow *openWindow(FormId id);
    // Closes every window at once, asks nothing and ends the program.
    void endProgram();

    FormWindow *window(FormId id) const;
    static const StageDefinition *definition(FormId id);

private:
    // The X server destroyed the window: it is closed, and its next opening builds it afresh.
    void windowLost(quintptr id);

    static constexpr std::size_t WindowCount = 8;
    std::array<QPointer<FormWindow>, WindowCount> windows;
    std::unique_ptr<LostWindowWatch> watch;
};

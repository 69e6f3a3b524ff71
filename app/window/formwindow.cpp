#include "formwindow.h"

#include "clickdispatch.h"
#include "desktop/bell.h"
#include "desktop/windowstateguard.h"
#include "drifttick.h"
#include "field/field.h"
#include "look/artwork.h"
#include "look/definitiontext.h"
#include "loop/idlescheduler.h"
#include "window/fieldlabels.h"
#include "window/messagebox.h"
#include "window/navigation.h"
#include "window/windowbuilder.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

FormWindow::FormWindow(const StageDefinition &definition, Navigation &navigation,
                       IdleScheduler &scheduler)
    : QMainWindow(nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      stageWindow(definition), navigation(navigation), idleScheduler(scheduler)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(DefinitionText::toQt(definition.name));
    setWindowTitle(DefinitionText::toQt(definition.caption));
    setWindowIcon(Artwork::windowIcon());

    display = std::make_unique<FieldDisplay>(stageWindow, scheduler, this);
    Field *field = display->field();
    labels = std::make_unique<FieldLabels>(field, stageWindow);
    field->setObjectName(QStringLiteral("field"));
    setCentralWidget(field);
    builder = std::make_unique<WindowBuilder>(
            *this, field, stageWindow, [this](const Binding &binding) { perform(binding); }, this);
    scheduler.add(this);
    scheduled = true;
    stageWindow.setDisplay(this);
}

FormWindow::~FormWindow()
{
    detach();
}

void FormWindow::detach()
{
    display->stop();
    if (scheduled) {
        idleScheduler.remove(this);
        scheduled = false;
    }
    stageWindow.setDisplay(nullptr);
}

void FormWindow::open()
{
    stageWindow.load();
    builder->place();
    show();
    guard = new WindowStateGuard(this);
    raise();
    activateWindow();
    if (QWidget *first = builder->firstFocusable())
        first->setFocus(Qt::OtherFocusReason);
}

void FormWindow::bringToFront()
{
    guard->bringToFront();
}

void FormWindow::shutDown()
{
    detach();
    hide();
}

void FormWindow::perform(const Binding &binding)
{
    // A flight holds the thread: the window counts as busy, so that a close waits for it, and
    // every window's ticks hold until the shot is back on the launcher.
    const ClickResult result = [&] {
        if (!ClickDispatch::runsFlight(binding))
            return ClickDispatch::run(stageWindow, binding);
        BusyCount::Scope flying(busy);
        TickHold hold(idleScheduler);
        return ClickDispatch::run(stageWindow, binding);
    }();
    switch (result.followUp) {
    case FollowUp::OpenWindow:
        navigation.open(result.window);
        break;
    case FollowUp::EndProgram:
        navigation.endProgram();
        return;
    case FollowUp::ShowNotice:
        if (result.beepFirst)
            beep();
        message(result.message, result.caption);
        break;
    case FollowUp::None:
        break;
    }
    if (busy.takeHeldClose())
        close();
}

bool FormWindow::paintUncovered()
{
    return display->paintUncovered();
}

bool FormWindow::paintPending() const
{
    return display->paintPending();
}

bool FormWindow::tickDue() const
{
    return display->tickDue();
}

void FormWindow::runTick()
{
    display->takeDueTick();
    // The rules move the ships one at a time; the display shows all of their moves, and what
    // they uncovered, in one paint once every ship has moved.
    std::vector<FieldDisplay::Move> moves;
    tickMoves = &moves;
    DriftTick::run(stageWindow);
    tickMoves = nullptr;
    display->showTick(moves);
    emit ticked();
}

void FormWindow::spriteMoved(int element, const Sprite &before)
{
    if (tickMoves)
        tickMoves->push_back({element, before, stageWindow.sprite(element)});
    else
        display->spriteMoved(element, before);
}

void FormWindow::refresh(int element)
{
    display->refresh(element);
}

void FormWindow::captionChanged(int element)
{
    display->captionChanged(element);
    labels->captionChanged(element);
}

void FormWindow::intervalChanged(int milliseconds)
{
    display->setInterval(milliseconds);
}

void FormWindow::beep()
{
    Bell::instance().ring();
}

void FormWindow::message(std::string_view message, std::string_view caption)
{
    // exec() runs a nested event loop until OK. A hit's box opens it inside ShotFlight, inside
    // the fire button's click: meanwhile repaints go on (Qt's and the idle hook's paint of what
    // moves uncovered), every window's ticks stay held by the flight's TickHold, the box takes
    // every click and key of the program, and a close request that still reaches this window is
    // held back by the busy count until the click has returned. A notice box outside a flight
    // holds no tick: the ships drift on behind it.
    BusyCount::Scope boxOpen(busy);
    MessageBox box(DefinitionText::toQt(caption), DefinitionText::toQt(message), this);
    box.exec();
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    if (busy.holdClose()) {
        // The flight or box that runs in this window finishes first; the window closes after.
        // Such a request comes from the program itself: ending the desktop session, or the
        // close of a window that another program destroyed on the X server. Closed at once,
        // the window would be deleted inside its own box's loop, the box with it. The close
        // box of the caption bar never gets here while the box is open: the box holds the
        // whole program, and Qt refuses the close request of every window behind it, its own
        // window's too, with or without a window manager. That is meant: the window behaves
        // like the other windows behind the box, and does not vanish on its own the moment
        // the player presses OK.
        event->ignore();
        return;
    }
    detach();
    event->accept();
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event) && builder->defaultButton()) {
        builder->defaultButton()->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool FormWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        // Enter clicks the focused button, else the default button, under every desktop theme.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->click();
        else if (QPushButton *byDefault = builder->defaultButton())
            byDefault->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

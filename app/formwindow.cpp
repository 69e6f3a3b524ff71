#include "formwindow.h"

#include "artwork.h"
#include "bell.h"
#include "clickdispatch.h"
#include "drifttick.h"
#include "field.h"
#include "fieldaccessible.h"
#include "idlescheduler.h"
#include "messagebox.h"
#include "navigator.h"
#include "scene.h"
#include "typeface.h"
#include "windowstateguard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace {

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const char *roleName(Role role)
{
    switch (role) {
    case Role::Launcher:
        return "launcher";
    case Role::Shot:
        return "shot";
    case Role::LiveTarget:
    case Role::Decoy:
        return "ship";
    case Role::Cover:
        return "cover strip";
    case Role::None:
        break;
    }
    return "picture";
}

// The part of a box's old place that its new place does not cover. Boxes move along one axis
// at a time (ships and the launcher sideways, the shot upwards), which leaves one strip; the
// new place itself is drawn as the box moves.
QRect uncovered(const QRect &old, const QRect &now)
{
    if (now.contains(old))
        return {};
    if (old.size() != now.size() || !old.intersects(now))
        return old;
    if (old.top() == now.top()) {
        return old.left() < now.left()
                ? QRect(old.topLeft(), QPoint(now.left() - 1, old.bottom()))
                : QRect(QPoint(now.right() + 1, old.top()), old.bottomRight());
    }
    if (old.left() == now.left()) {
        return old.top() < now.top()
                ? QRect(old.topLeft(), QPoint(old.right(), now.top() - 1))
                : QRect(QPoint(old.left(), now.bottom() + 1), old.bottomRight());
    }
    return old;
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Counts a window's running flight or box for as long as it lasts.
class BusyGuard
{
public:
    explicit BusyGuard(int &counter) : counter(counter) { ++counter; }
    ~BusyGuard() { --counter; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    int &counter;
};

} // namespace

FormWindow::FormWindow(const StageDefinition &definition, Navigator &navigator)
    : QMainWindow(nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state(definition), navigator(navigator)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(text(definition.name));
    setWindowTitle(text(definition.caption));
    setWindowIcon(Artwork::windowIcon());

    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    pixels = std::make_unique<Scene>(state, ratio);
    area = new Field(*pixels, this);
    area->setObjectName(QStringLiteral("field"));
    setCentralWidget(area);
    buildMenu();
    buildElements();
    buildTabOrder();
    setFixedSize(area->width(),
                 area->height() + (menuWidget() ? menuWidget()->sizeHint().height() : 0));

    swept.resize(static_cast<std::size_t>(state.count()));
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] {
        due = true;
        IdleScheduler::instance().wakeFromTimer();
    });
    state.setDisplay(this);
    IdleScheduler::instance().add(this);
    attached = true;
}

FormWindow::~FormWindow()
{
    detach();
}

void FormWindow::detach()
{
    timer.stop();
    due = false;
    state.setDisplay(nullptr);
    if (attached) {
        IdleScheduler::instance().remove(this);
        attached = false;
    }
}

void FormWindow::buildMenu()
{
    if (state.definition().menu.empty())
        return;
    QMenuBar *bar = menuBar();
    for (const Menu &menu : state.definition().menu) {
        QMenu *list = bar->addMenu(text(menu.title));
        list->setObjectName(text(menu.name));
        for (const MenuItem &item : menu.items) {
            QAction *action = list->addAction(text(item.caption));
            action->setObjectName(text(item.name));
            const Binding binding = item.click;
            connect(action, &QAction::triggered, this, [this, binding] { perform(binding); });
        }
    }
}

void FormWindow::buildElements()
{
    widgets.assign(static_cast<std::size_t>(state.count()), nullptr);
    // Created from the back to the front, so that Qt stacks the first listed button on top.
    for (int i = state.count() - 1; i >= 0; --i) {
        const Element &e = state.element(i);
        if (e.kind == ElementKind::Button) {
            auto *button = new QPushButton(text(e.caption), area);
            button->setObjectName(text(e.name));
            button->setFont(Typeface::font(e.font));
            button->setGeometry(Scene::pixelRect({e.left, e.top, e.width, e.height}));
            button->setAutoDefault(false);
            button->installEventFilter(this);
            if (e.name == state.definition().defaultButton) {
                button->setDefault(true);
                defaultButton = button;
            }
            const Binding binding = e.click;
            connect(button, &QPushButton::clicked, this, [this, binding] { perform(binding); });
            widgets[static_cast<std::size_t>(i)] = button;
        } else if (e.kind == ElementKind::PictureBox) {
            // Picture boxes are pixels of the scene; this stand-in holds their place in the
            // focus order and reacts to no key and no mouse.
            auto *standIn = new QWidget(area);
            standIn->setObjectName(text(e.name));
            standIn->setFocusPolicy(Qt::TabFocus);
            standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
            standIn->setAttribute(Qt::WA_NoSystemBackground);
            standIn->setGeometry(0, 0, 0, 0);
            standIn->setAccessibleName(QString::fromLatin1(roleName(e.role)));
            standIn->installEventFilter(this);
            widgets[static_cast<std::size_t>(i)] = standIn;
        }
    }
}

void FormWindow::buildTabOrder()
{
    QWidget *previous = nullptr;
    for (std::string_view name : state.definition().tabOrder) {
        const int index = state.indexOf(name);
        if (index < 0)
            continue;
        QWidget *w = widgets[static_cast<std::size_t>(index)];
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QWidget *FormWindow::firstFocusable() const
{
    for (std::string_view name : state.definition().tabOrder) {
        const int index = state.indexOf(name);
        if (index >= 0 && widgets[static_cast<std::size_t>(index)])
            return widgets[static_cast<std::size_t>(index)];
    }
    return nullptr;
}

void FormWindow::place()
{
    const Placement &at = state.definition().placement;
    if (at.byWindowManager)
        return;
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    const QPoint client(Scene::pixelOf(at.left), Scene::pixelOf(at.top));
    setGeometry(QRect(client - QPoint(0, menuHeight), size()));
}

void FormWindow::open()
{
    state.load();
    place();
    show();
    guard = new WindowStateGuard(this);
    raise();
    activateWindow();
    if (QWidget *first = firstFocusable())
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
            return ClickDispatch::run(state, binding);
        BusyGuard flying(busy);
        TickHold hold;
        return ClickDispatch::run(state, binding);
    }();
    switch (result.followUp) {
    case FollowUp::OpenWindow:
        navigator.openWindow(result.window);
        break;
    case FollowUp::EndProgram:
        navigator.endProgram();
        return;
    case FollowUp::ShowNotice:
        if (result.beepFirst)
            beep();
        message(result.message, result.caption);
        break;
    case FollowUp::None:
        break;
    }
    if (closeWhenIdle && busy == 0) {
        closeWhenIdle = false;
        close();
    }
}

void FormWindow::spriteMoved(int element, const Sprite &before)
{
    const QRect was = Scene::pixelRect(before);
    // A move of less than a pixel leaves the box on the pixels that show it; if something has
    // been drawn since the box was, a refresh of it must draw it again.
    if (was == pixels->spriteRect(element)) {
        if (freshlyDrawn != element)
            freshlyDrawn = -1;
        return;
    }
    freshlyDrawn = element;
    const QRect old = uncovered(was, pixels->spriteRect(element)).intersected(pixels->bounds());
    if (!old.isEmpty()) {
        QRect &trail = swept[static_cast<std::size_t>(element)];
        if (trail.isNull())
            sweptElements.push_back(element);
        trail = trail.united(old);
        IdleScheduler::instance().wake();
    }
    const QRect now = pixels->drawSprite(element);
    if (now.isEmpty())
        return;
    if (ticking)
        tickShown += now;
    else
        area->update(now);
}

void FormWindow::refresh(int element)
{
    // A flight's refresh follows its move at once: the box is already drawn at its place.
    const QRect now = freshlyDrawn == element
            ? pixels->spriteRect(element).intersected(pixels->bounds())
            : pixels->drawSprite(element);
    if (!now.isEmpty())
        area->repaint(now);
}

void FormWindow::captionChanged(int element)
{
    marked += pixels->labelRect(element).intersected(pixels->bounds());
    IdleScheduler::instance().wake();
    FieldAccessible::captionChanged(area, element);
}

void FormWindow::intervalChanged(int milliseconds)
{
    if (milliseconds > 0)
        timer.start(milliseconds);
    else
        timer.stop();
}

void FormWindow::beep()
{
    Bell::instance().ring();
}

void FormWindow::message(std::string_view message, std::string_view caption)
{
    BusyGuard boxOpen(busy);
    MessageBox box(text(caption.empty() ? std::string_view(ApplicationTitle) : caption),
                   text(message), this);
    box.exec();
}

QRegion FormWindow::composeUncovered()
{
    QRegion region = std::exchange(marked, QRegion());
    for (int element : sweptElements)
        region += std::exchange(swept[static_cast<std::size_t>(element)], QRect());
    sweptElements.clear();
    if (region.isEmpty())
        return region;
    freshlyDrawn = -1;
    for (const QRect &r : region)
        pixels->compose(r);
    return region;
}

bool FormWindow::paintUncovered()
{
    const QRegion region = composeUncovered();
    if (region.isEmpty())
        return false;
    area->update(region);
    return true;
}

bool FormWindow::paintPending() const
{
    return !sweptElements.empty() || !marked.isEmpty();
}

void FormWindow::runTick()
{
    due = false;
    ticking = true;
    pixels->openBatch();
    DriftTick::run(state);
    ticking = false;
    // Ticks run only while the loop is idle, and the tick's handler has returned: the ships'
    // new places and what they uncovered are painted now, in one paint of the window.
    const QRegion region = std::exchange(tickShown, QRegion()) + composeUncovered();
    pixels->closeBatch();
    if (!region.isEmpty())
        area->repaint(region);
    emit ticked();
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    if (busy > 0) {
        // The flight or box that runs in this window finishes first; the window closes after.
        // Such a request comes from the program itself (ending the desktop session, for one).
        // The close box of the caption bar never gets here while the box is open: the box
        // holds the whole program, and Qt refuses the close box of every window behind it,
        // its own window's too. That is meant: the window behaves like the other windows
        // behind the box, and does not vanish on its own the moment the player presses OK.
        closeWhenIdle = true;
        event->ignore();
        return;
    }
    detach();
    event->accept();
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event) && defaultButton) {
        defaultButton->click();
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
        else if (defaultButton)
            defaultButton->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

/*
 * Turns a stage definition into real widgets once, in the constructor, and afterwards answers
 * questions about them. The element index ties it together: widgets has one slot for each stage
 * element, filled while the elements are built and read for the tab order and the first focus.
 * Clicks leave through the click callback with their binding, so no rule of the game runs here.
 */
#include "windowbuilder.h"

#include "field/fieldplaces.h"
#include "look/definitiontext.h"
#include "look/typeface.h"
#include "stagewindow.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include <utility>

namespace {

// A live target and a decoy share one word, so the spoken name does not tell them apart.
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

} // namespace

WindowBuilder::WindowBuilder(QMainWindow &window, QWidget *field, const StageWindow &stage,
                             std::function<void(const Binding &)> click, QObject *keys)
    : window(window), area(field), stage(stage), click(std::move(click)), keys(keys)
{
    // The order matters: the tab order looks up widgets that buildElements() makes, and the fixed
    // size needs the menu bar in place. The field must already have its own size: 300 pixels of
    // field under a 22 pixel menu make a window 322 high.
    buildMenu();
    buildElements();
    buildTabOrder();
    window.setFixedSize(area->width(), area->height() + menuHeight());
}

int WindowBuilder::menuHeight() const
{
    // Asks menuWidget(), since menuBar() would create a bar where the definition has none.
    return window.menuWidget() ? window.menuWidget()->sizeHint().height() : 0;
}

void WindowBuilder::buildMenu()
{
    if (stage.definition().menu.empty())
        return;
    QMenuBar *bar = window.menuBar();
    for (const Menu &menu : stage.definition().menu) {
        QMenu *list = bar->addMenu(DefinitionText::toQt(menu.title));
        list->setObjectName(DefinitionText::toQt(menu.name));
        for (const MenuItem &item : menu.items) {
            QAction *action = list->addAction(DefinitionText::toQt(item.caption));
            action->setObjectName(DefinitionText::toQt(item.name));
            const Binding binding = item.click;
            QObject::connect(action, &QAction::triggered, &window,
                             [this, binding] { click(binding); });
        }
    }
}

void WindowBuilder::buildElements()
{
    // Elements that are neither button nor picture box keep nullptr, which later lookups must test
    // for.
    widgets.assign(static_cast<std::size_t>(stage.count()), nullptr);
    // Created from the back to the front, so that Qt stacks the first listed button on top.
    for (int i = stage.count() - 1; i >= 0; --i) {
        const Element &e = stage.element(i);
        if (e.kind == ElementKind::Button) {
            auto *button = new QPushButton(DefinitionText::toQt(e.caption), area);
            button->setObjectName(DefinitionText::toQt(e.name));
            button->setFont(Typeface::font(e.font));
            button->setGeometry(FieldPlaces::definedRect(e));
            button->setAutoDefault(false);
            button->installEventFilter(keys);
            if (e.name == stage.definition().defaultButton) {
                button->setDefault(true);
                byDefault = button;
            }
            // The lambda holds its own copy of the binding but only a pointer to this builder,
            // which must outlive the last click.
            const Binding binding = e.click;
            QObject::connect(button, &QPushButton::clicked, &window,
                             [this, binding] { click(binding); });
            widgets[static_cast<std::size_t>(i)] = button;
        } else if (e.kind == ElementKind::PictureBox) {
            // Picture boxes are pixels of the scene; this stand-in holds their place in the
            // focus order and reacts to no key and no mouse.
            auto *standIn = new QWidget(area);
            standIn->setObjectName(DefinitionText::toQt(e.name));
            standIn->setFocusPolicy(Qt::TabFocus);
            standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
            standIn->setAttribute(Qt::WA_NoSystemBackground);
            standIn->setGeometry(0, 0, 0, 0);
            standIn->setAccessibleName(QString::fromLatin1(roleName(e.role)));
            standIn->installEventFilter(keys);
            widgets[static_cast<std::size_t>(i)] = standIn;
        }
    }
}

void WindowBuilder::buildTabOrder()
{
    QWidget *previous = nullptr;
    for (std::string_view name : stage.definition().tabOrder) {
        const int index = stage.indexOf(name);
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

QWidget *WindowBuilder::firstFocusable() const
{
    for (std::string_view name : stage.definition().tabOrder) {
        const int index = stage.indexOf(name);
        if (index >= 0 && widgets[static_cast<std::size_t>(index)])
            return widgets[static_cast<std::size_t>(index)];
    }
    return nullptr;
}

void WindowBuilder::place() const
{
    const Placement &at = stage.definition().placement;
    if (at.byWindowManager)
        return;
    const QPoint client(FieldPlaces::pixelOf(at.left), FieldPlaces::pixelOf(at.top));
    // The window's geometry includes the menu bar, so it starts higher by that much: a client top
    // of 80 under a 22 pixel menu gives 58, and the field lands at 80.
    window.setGeometry(QRect(client - QPoint(0, menuHeight()), window.size()));
}

#pragma once

#include "field/field.h"
#include "field/fielddisplay.h"
#include "field/scene.h"
#include "loop/idlescheduler.h"
#include "navigation/navigator.h"
#include "stages.h"
#include "window/formwindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <qpa/qplatformbackingstore.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(FormId)

namespace GameFixture {

inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// True while the idle work of some shown window waits for the loop to be idle.
inline bool idleWorkPending()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget *widget) {
        // A closed window has left its scheduler, which may be gone with its navigator.
        auto *window = qobject_cast<FormWindow *>(widget);
        return window && window->isVisible() && window->scheduler().pending();
    });
}

// Lets the loop run until the deferred paints (and any tick that fell due) have run.
inline void settle(int maxMilliseconds = 2000)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (idleWorkPending() && clock.elapsed() < maxMilliseconds);
    QCoreApplication::processEvents();
}

// A data table with one row for each window of the game, named after it, in the title
// window's order: the title window, then every stage.
inline void addEveryWindow()
{
    QTest::addColumn<FormId>("id");
    const auto addRow = [](const StageDefinition *window) {
        QTest::newRow(std::string(window->name).c_str()) << window->id;
    };
    addRow(&Stages::form1);
    for (const StageDefinition *stage : Stages::all())
        addRow(stage);
}

inline QPushButton *button(FormWindow *window, const char *name)
{
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

inline QAction *menuItem(FormWindow *window, const char *name)
{
    return window->findChild<QAction *>(QString::fromLatin1(name));
}

inline float left(FormWindow *window, const char *name)
{
    return window->stage().sprite(window->stage().indexOf(name)).left;
}

inline std::string caption(FormWindow *window, const char *name)
{
    return window->stage().caption(window->stage().indexOf(name));
}

// The boxes the game shows: two hits' congratulations, the version box, the practice warning.
enum class Box { ShadowHit, FastHit, Version, Warning };

// The window each box belongs to.
inline FormId ownerOf(Box box)
{
    switch (box) {
    case Box::ShadowHit:
        return FormId::Form4;
    case Box::FastHit:
        return FormId::Form6;
    case Box::Version:
        return FormId::Form1;
    case Box::Warning:
        break;
    }
    return FormId::Form2;
}

// Makes the owner show the box; a hit's box opens inside a short flight.
inline void showBox(FormWindow *owner, Box box)
{
    if (box == Box::Version) {
        menuItem(owner, "Menu3_gagagaga")->trigger();
    } else if (box == Box::Warning) {
        menuItem(owner, "Menu_stage1")->trigger();
    } else {
        // The live ship just above the resting shot, over its test point 100 twips right of
        // the shot's left: the flight hits within a few steps.
        StageWindow &stage = owner->stage();
        const Sprite shot = stage.sprite(stage.shot());
        stage.setLeft(stage.liveTarget(), shot.left);
        stage.setTop(stage.liveTarget(), shot.top - 600);
        button(owner, "Command3")->click();
    }
}

// What a modal box showed before the test closed it with OK.
struct BoxSeen
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString parentName;
};

// Arms a watcher that inspects the next modal box, runs `during` while it is open, then
// presses its OK button.
inline void answerNextBox(BoxSeen &seen, std::function<void()> during = {})
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, during] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        seen.parentName = box->parentWidget() ? box->parentWidget()->objectName() : QString();
        if (during)
            during();
        box->button(QMessageBox::Ok)->click();
        poll->deleteLater();
    });
    poll->start();
}

// The field's part of a picture of the whole window, at the device's pixels: the window's own
// scale, which Qt 6.4 on Wayland keeps while the widgets already tell its screen's new one.
inline QImage fieldPixels(FormWindow *window, const QImage &whole)
{
    QWidget *field = window->fieldDisplay().field();
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const QRect device = QRectF(QPointF(field->mapTo(window, QPoint(0, 0))) * ratio,
                                QSizeF(field->size()) * ratio)
                                 .toRect();
    QImage image = whole.copy(device).convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// The field's device pixels as the window's backing store holds them.
inline QImage storePixels(FormWindow *window)
{
    return fieldPixels(window, window->backingStore()->handle()->toImage());
}

// The field's device pixels as the platform shows them: the X server's under xcb, the
// backing store's elsewhere (offscreen, Wayland).
inline QImage screenPixels(FormWindow *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return storePixels(window);
    return fieldPixels(window, window->screen()->grabWindow(window->winId()).toImage());
}

// The window's elements composed afresh, at the given scale.
inline QImage freshPixels(const StageWindow &stage, qreal ratio = 1)
{
    const Scene fresh(stage, ratio, Scene::KeptPixels::All);
    return fresh.canvas().convertToFormat(QImage::Format_RGB32);
}

// The first pixel where the two images differ, outside the given rectangles; (-1, -1) where
// none does.
inline QPoint firstDifference(const QImage &shown, const QImage &fresh,
                              const std::vector<QRect> &skip)
{
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) {
            const QPoint p(x, y);
            if (shown.pixel(p) == fresh.pixel(p))
                continue;
            if (std::none_of(skip.begin(), skip.end(),
                             [p](const QRect &r) { return r.contains(p); }))
                return p;
        }
    }
    return QPoint(-1, -1);
}

// Where the buttons stand over the field: widgets of their own, which the scene never draws;
// in device pixels at the given scale.
inline std::vector<QRect> buttonPlaces(FormWindow *window, qreal ratio = 1)
{
    std::vector<QRect> places;
    for (QWidget *child :
         window->fieldDisplay().field()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect place = child->geometry();
        places.push_back(
                QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio).toRect());
    }
    return places;
}

// The first pixel of the screen, outside the buttons, that differs from the window's elements
// composed afresh at scale 1; (-1, -1) where none does.
inline QPoint firstDifferenceFromFresh(FormWindow *window)
{
    return firstDifference(screenPixels(window), freshPixels(window->stage()),
                           buttonPlaces(window));
}

} // namespace GameFixture

Q_DECLARE_METATYPE(GameFixture::Box)

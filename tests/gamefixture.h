#pragma once

#include "field.h"
#include "formwindow.h"
#include "idlescheduler.h"
#include "navigator.h"
#include "scene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

Q_DECLARE_METATYPE(FormId)

namespace GameFixture {

inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Lets the loop run until the deferred paints (and any tick that fell due) have run.
inline void settle(int maxMilliseconds = 2000)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (IdleScheduler::instance().pending() && clock.elapsed() < maxMilliseconds);
    QCoreApplication::processEvents();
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

// The window's pixels as the platform holds them: the X server's under xcb, the backing
// store's under the offscreen platform.
inline QImage screenPixels(FormWindow *window)
{
    QWidget *field = window->field();
    const QPoint at = field->mapTo(window, QPoint(0, 0));
    const QPixmap grabbed = window->screen()->grabWindow(window->winId(), at.x(), at.y(),
                                                         field->width(), field->height());
    QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace GameFixture

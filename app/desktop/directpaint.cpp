/*
 * Picks how a field's steps reach the display server, by the name of the Qt platform the
 * application runs on.
 */
#include "directpaint.h"

#include "desktop/waylanddirectpaint.h"
#include "desktop/x11directpaint.h"

#include <QGuiApplication>

DirectPaint::~DirectPaint() = default;

std::unique_ptr<DirectPaint> DirectPaint::forField(QWidget *field)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11DirectPaint>(field);
    // Matched by prefix, so that a variant such as "wayland-egl" counts too.
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandDirectPaint>(field);
    return nullptr;
}

#include "labelaccessible.h"

#include "field/field.h"
#include "field/scene.h"
#include "window/formwindow.h"

LabelAccessible::LabelAccessible(FormWindow *window, int element) : form(window), index(element) { }

bool LabelAccessible::isValid() const
{
    return form && form->field();
}

QWindow *LabelAccessible::window() const
{
    return form ? form->windowHandle() : nullptr;
}

QAccessibleInterface *LabelAccessible::parent() const
{
    return form ? QAccessible::queryAccessibleInterface(form->field()) : nullptr;
}

QString LabelAccessible::text(QAccessible::Text t) const
{
    if (!form || t != QAccessible::Name)
        return {};
    const std::string &caption = form->stage().caption(index);
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

QRect LabelAccessible::rect() const
{
    if (!form)
        return {};
    const QRect box = form->scene().labelRect(index);
    return QRect(form->field()->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::State LabelAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    if (!form || !form->isVisible())
        state.invisible = true;
    return state;
}

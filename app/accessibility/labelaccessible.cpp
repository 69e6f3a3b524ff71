/*
 * Answers Qt's queries about one painted label by looking up the field's view afresh each time, so
 * no caption or place is stored here. Once the view is forgotten, the label turns invalid, with
 * empty text and rectangle.
 */
#include "labelaccessible.h"

#include "accessibility/fieldaccessible.h"
#include "accessibility/fieldview.h"

LabelAccessible::LabelAccessible(QWidget *field, int element) : field(field), index(element) { }

bool LabelAccessible::isValid() const
{
    return FieldAccessible::view(field) != nullptr;
}

QWindow *LabelAccessible::window() const
{
    return field ? field->window()->windowHandle() : nullptr;
}

QAccessibleInterface *LabelAccessible::parent() const
{
    return field ? QAccessible::queryAccessibleInterface(field) : nullptr;
}

QString LabelAccessible::text(QAccessible::Text t) const
{
    const FieldView *view = FieldAccessible::view(field);
    if (!view || t != QAccessible::Name)
        return {};
    return view->caption(index);
}

QRect LabelAccessible::rect() const
{
    const FieldView *view = FieldAccessible::view(field);
    if (!view)
        return {};
    const QRect box = view->labelRect(index);
    // Only the corner is mapped: a 30x12 box at (10, 20) on a field at global (100, 200) lands at
    // (110, 220), still 30x12.
    return QRect(field->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::State LabelAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    if (!field || !field->window()->isVisible())
        state.invisible = true;
    return state;
}

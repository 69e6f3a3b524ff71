/*
 * Puts the labels a field paints itself into Qt's accessibility tree, as children after the
 * field's real child widgets. Once an owner has registered a view, the factory builds this
 * interface when Qt asks for one for that field. The label interfaces are made at the first query
 * that needs them and held by id in Qt's accessibility cache.
 */
#include "fieldaccessible.h"

#include "accessibility/fieldview.h"
#include "accessibility/labelaccessible.h"

#include <QHash>

namespace {

// The fields whose owners have registered a view, with their views.
QHash<const QObject *, const FieldView *> &views()
{
    static QHash<const QObject *, const FieldView *> registered;
    return registered;
}

QAccessibleInterface *fieldFactory(const QString &, QObject *object)
{
    // Only widgets are registered.
    if (views().contains(object))
        return new FieldAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

FieldAccessible::FieldAccessible(QWidget *field) : QAccessibleWidget(field, QAccessible::Pane) { }

FieldAccessible::~FieldAccessible()
{
    // The labels have no QObject whose end could remove them from Qt's cache, so they are deleted
    // here by id.
    for (QAccessible::Id id : labels)
        QAccessible::deleteAccessibleInterface(id);
}

void FieldAccessible::registerView(QWidget *field, const FieldView &view)
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(fieldFactory);
        installed = true;
    }
    views().insert(field, &view);
}

void FieldAccessible::forget(const QWidget *field)
{
    views().remove(field);
}

const FieldView *FieldAccessible::view(const QWidget *field)
{
    return views().value(field, nullptr);
}

void FieldAccessible::captionChanged(QWidget *field, int element)
{
    auto *iface = dynamic_cast<FieldAccessible *>(QAccessible::queryAccessibleInterface(field));
    if (!iface)
        return;
    if (LabelAccessible *label = iface->label(element)) {
        QAccessibleEvent event(label, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void FieldAccessible::buildLabels() const
{
    if (built)
        return;
    const FieldView *shown = view(widget());
    if (!shown)
        return;
    // Set only once a view is found, so a query before registration leaves the next one free to
    // try again. From then on the list stays fixed.
    built = true;
    for (int element : shown->labels())
        labels.push_back(
                QAccessible::registerAccessibleInterface(new LabelAccessible(widget(), element)));
}

LabelAccessible *FieldAccessible::label(int element) const
{
    buildLabels();
    for (QAccessible::Id id : labels) {
        auto *label = static_cast<LabelAccessible *>(QAccessible::accessibleInterface(id));
        if (label && label->element() == element)
            return label;
    }
    return nullptr;
}

int FieldAccessible::childCount() const
{
    buildLabels();
    return QAccessibleWidget::childCount() + static_cast<int>(labels.size());
}

QAccessibleInterface *FieldAccessible::child(int index) const
{
    buildLabels();
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    // With 3 child widgets and 2 labels, index 4 gives label 1, while index 5 gives 2, which is
    // out of range and yields null.
    const auto at = static_cast<std::size_t>(index - widgets);
    return at < labels.size() ? QAccessible::accessibleInterface(labels[at]) : nullptr;
}

int FieldAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    buildLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Gives back the index that child() takes: label 1 after 3 widgets is 4.
        if (QAccessible::accessibleInterface(labels[i]) == child)
            return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return QAccessibleWidget::indexOfChild(child);
}

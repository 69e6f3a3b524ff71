#include "fieldaccessible.h"

#include "accessibility/labelaccessible.h"
#include "field/field.h"
#include "window/formwindow.h"

namespace {

QAccessibleInterface *fieldFactory(const QString &, QObject *object)
{
    if (auto *field = qobject_cast<Field *>(object))
        return new FieldAccessible(field);
    return nullptr;
}

} // namespace

FieldAccessible::FieldAccessible(QWidget *field) : QAccessibleWidget(field, QAccessible::Pane) { }

FieldAccessible::~FieldAccessible()
{
    for (QAccessible::Id id : labels)
        QAccessible::deleteAccessibleInterface(id);
}

void FieldAccessible::install()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(fieldFactory);
        installed = true;
    }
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

FormWindow *FieldAccessible::form() const
{
    return qobject_cast<FormWindow *>(widget()->window());
}

void FieldAccessible::buildLabels() const
{
    if (built)
        return;
    FormWindow *window = form();
    if (!window)
        return;
    built = true;
    const StageWindow &stage = window->stage();
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind == ElementKind::Label)
            labels.push_back(
                    QAccessible::registerAccessibleInterface(new LabelAccessible(window, i)));
    }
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
    const auto at = static_cast<std::size_t>(index - widgets);
    return at < labels.size() ? QAccessible::accessibleInterface(labels[at]) : nullptr;
}

int FieldAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    buildLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (QAccessible::accessibleInterface(labels[i]) == child)
            return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return QAccessibleWidget::indexOfChild(child);
}

#pragma once

#include <QAccessibleWidget>

#include <vector>

class FieldView;
class LabelAccessible;

// The field as assistive technology sees it: its buttons and picture-box stand-ins as Qt
// exposes them, then one static-text child for each label of its registered view.
class FieldAccessible : public QAccessibleWidget
{
public:
    explicit FieldAccessible(QWidget *field);
    ~FieldAccessible() override;

    // From now on until forget(), Qt builds this interface for the field, and reads its
    // labels from the view, which must live as long.
    static void registerView(QWidget *field, const FieldView &view);
    static void forget(const QWidget *field);
    // The field's registered view; null for a widget without one, or once it is forgotten.
    static const FieldView *view(const QWidget *field);
    // Tells assistive technology that a label's caption has changed.
    static void captionChanged(QWidget *field, int element);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    void buildLabels() const;
    LabelAccessible *label(int element) const;

    mutable std::vector<QAccessible::Id> labels; // one per label, in layout order
    mutable bool built = false;
};

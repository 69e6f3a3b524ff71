#pragma once

#include <QAccessibleWidget>

#include <vector>

class FormWindow;
class LabelAccessible;

// The field as assistive technology sees it: its buttons and picture-box stand-ins as Qt
// exposes them, then one static-text child for each label the scene draws.
class FieldAccessible : public QAccessibleWidget
{
public:
    explicit FieldAccessible(QWidget *field);
    ~FieldAccessible() override;

    // Lets Qt build this interface for every field of the game.
    static void install();
    // Tells assistive technology that a label's caption has changed.
    static void captionChanged(QWidget *field, int element);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    FormWindow *form() const;
    void buildLabels() const;
    LabelAccessible *label(int element) const;

    mutable std::vector<QAccessible::Id> labels; // one per label, in layout order
    mutable bool built = false;
};

#pragma once

#include "accessibility/fieldview.h"

class QWidget;
class StageWindow;

// The labels of a window's field as assistive technology reads them: registered for the field
// while this lives, read from the window's elements at the places the field draws them.
class FieldLabels : public FieldView
{
public:
    FieldLabels(QWidget *field, const StageWindow &stage);
    ~FieldLabels() override;
    FieldLabels(const FieldLabels &) = delete;
    FieldLabels &operator=(const FieldLabels &) = delete;

    // Tells assistive technology that the label's caption has changed.
    void captionChanged(int element) const;

    // FieldView
    std::vector<int> labels() const override;
    QString caption(int element) const override;
    QRect labelRect(int element) const override;

private:
    QWidget *field;
    const StageWindow &stage;
};

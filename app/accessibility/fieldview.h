#pragma once

#include <QRect>
#include <QString>

#include <vector>

// What assistive technology reads of a field beyond its child widgets: the labels the field
// draws itself, each by its element, with its caption and its place. A read-only view that the
// field's owner registers for the field.
class FieldView
{
public:
    virtual ~FieldView() = default;
    // The elements that are labels, in layout order.
    virtual std::vector<int> labels() const = 0;
    virtual QString caption(int element) const = 0;
    // The label's box in the field's own coordinates.
    virtual QRect labelRect(int element) const = 0;
};

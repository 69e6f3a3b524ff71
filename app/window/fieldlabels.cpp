/*
 * Answers assistive technology from the stage at each request and keeps no copy of a caption or
 * place; the field's registration begins in the constructor and ends in the destructor.
 */
#include "fieldlabels.h"

#include "accessibility/fieldaccessible.h"
#include "field/fieldplaces.h"
#include "look/definitiontext.h"
#include "stagewindow.h"

FieldLabels::FieldLabels(QWidget *field, const StageWindow &stage) : field(field), stage(stage)
{
    FieldAccessible::registerView(field, *this);
}

FieldLabels::~FieldLabels()
{
    FieldAccessible::forget(field);
}

void FieldLabels::captionChanged(int element) const
{
    FieldAccessible::captionChanged(field, element);
}

// Gives indices into the stage's elements, ascending; caption() and labelRect() pass such an index
// on unchecked.
std::vector<int> FieldLabels::labels() const
{
    std::vector<int> found;
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind == ElementKind::Label)
            found.push_back(i);
    }
    return found;
}

QString FieldLabels::caption(int element) const
{
    return DefinitionText::toQt(stage.caption(element));
}

QRect FieldLabels::labelRect(int element) const
{
    return FieldPlaces::definedRect(stage.element(element));
}

#pragma once

#include "element.h"

#include <QIcon>
#include <QImage>

// The game's pictures, compiled in as resources.
class Artwork
{
public:
    static const QImage &image(ImageId id);
    static QIcon windowIcon();
};

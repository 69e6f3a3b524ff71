#pragma once

#include "element.h"

#include <QIcon>
#include <QImage>

// The game's pictures and its window icon, compiled in.
class Artwork
{
public:
    static const QImage &image(ImageId id);
    static QIcon windowIcon();
};

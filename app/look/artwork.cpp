#include "artwork.h"

#include <array>

// Each picture is XPM, which is C: an array of its lines, compiled in. Qt reads such an array
// straight into an image, where a file or resource goes through its image reader, which also
// asks every image format plugin installed whether it reads the picture.
#include "icon.xpm"
#include "launcher.xpm"
#include "ship.xpm"
#include "shot.xpm"

namespace {

QImage load(const char *const picture[])
{
    return QImage(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

const QImage &Artwork::image(ImageId id)
{
    static const std::array<QImage, 4> pictures = {
            QImage(),
            load(launcher_xpm),
            load(shot_xpm),
            load(ship_xpm),
    };
    return pictures[static_cast<std::size_t>(id)];
}

QIcon Artwork::windowIcon()
{
    static const QIcon icon(QPixmap::fromImage(QImage(icon_xpm)));
    return icon;
}

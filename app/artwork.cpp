#include "artwork.h"

#include <QPixmap>

#include <array>

// The pictures' XPM sources, compiled in as arrays: Qt reads an array directly, while reading
// an XPM file first loads every image format plugin installed to ask whether it knows the file.
#include "icon.xpm"
#include "launcher.xpm"
#include "ship.xpm"
#include "shot.xpm"

namespace {

QImage load(const char *const xpm[])
{
    return QImage(xpm).convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
    static const QIcon icon {QPixmap(icon_xpm)};
    return icon;
}

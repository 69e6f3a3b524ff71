/*
 * Decodes the pictures on first request and keeps them for the whole run, so callers share one
 * copy.
 */
#include "artwork.h"

#include <array>

namespace {

QImage load(const char *path)
{
    QImage picture(QString::fromLatin1(path));
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

const QImage &Artwork::image(ImageId id)
{
    // The id's number is the index, so this order must match ImageId's.
    static const std::array<QImage, 4> pictures = {
            QImage(),
            load(":/assets/launcher.xpm"),
            load(":/assets/shot.xpm"),
            load(":/assets/ship.xpm"),
    };
    return pictures[static_cast<std::size_t>(id)];
}

QIcon Artwork::windowIcon()
{
    static const QIcon icon(QStringLiteral(":/assets/icon.xpm"));
    return icon;
}

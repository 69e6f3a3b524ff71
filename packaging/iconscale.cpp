// Makes the desktop's icons from the pixel-art window icon without blending or smearing a pixel.
//   iconscale out-dir name picture... -- size...   writes out-dir/SIZExSIZE/apps/name.png
// The first picture is the window icon. A size it fits gets it enlarged by the largest whole
// number that fits, every pixel a square block, centred on a transparent square. Any further
// picture is a version drawn for the one size it has (say 16 × 16 for 16), and that size gets it
// as it is. A size smaller than the window icon with no picture of its own is refused: a picture
// shrunk by a fraction loses pixels unevenly and looks blurred or broken.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// Reads a picture as 32-bit colour with alpha, or says why it cannot.
std::optional<QImage> readPicture(const QString &file)
{
    const QImage picture(file);
    if (picture.isNull()) {
        std::fprintf(stderr, "iconscale: cannot read %s\n", qPrintable(file));
        return std::nullopt;
    }
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// The window icon enlarged by a whole number, centred on a transparent size × size square.
QImage enlarged(const QImage &picture, int size)
{
    const int factor = std::min(size / picture.width(), size / picture.height());
    const int left = (size - factor * picture.width()) / 2;
    const int top = (size - factor * picture.height()) / 2;
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < factor * picture.height(); ++y) {
        for (int x = 0; x < factor * picture.width(); ++x)
            icon.setPixel(left + x, top + y, picture.pixel(x / factor, y / factor));
    }
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype separator = args.indexOf(QStringLiteral("--"));
    if (args.size() < 6 || separator < 4 || separator == args.size() - 1) {
        std::fputs("usage: iconscale out-dir name picture... -- size...\n", stderr);
        return EXIT_FAILURE;
    }

    const std::optional<QImage> windowIcon = readPicture(args.at(3));
    if (!windowIcon)
        return EXIT_FAILURE;
    QList<QImage> drawnForSize;
    for (qsizetype i = 4; i < separator; ++i) {
        const std::optional<QImage> picture = readPicture(args.at(i));
        if (!picture)
            return EXIT_FAILURE;
        if (picture->width() != picture->height()) {
            std::fprintf(stderr, "iconscale: %s is not square\n", qPrintable(args.at(i)));
            return EXIT_FAILURE;
        }
        drawnForSize.append(*picture);
    }

    // Every size is made before any file is written, so a refused size leaves nothing behind.
    QList<std::pair<int, QImage>> icons;
    for (qsizetype i = separator + 1; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "iconscale: not a size: %s\n", qPrintable(args.at(i)));
            return EXIT_FAILURE;
        }
        const auto own
                = std::find_if(drawnForSize.cbegin(), drawnForSize.cend(),
                               [size](const QImage &picture) { return picture.width() == size; });
        if (own != drawnForSize.cend()) {
            icons.append({size, *own});
        } else if (windowIcon->width() <= size && windowIcon->height() <= size) {
            icons.append({size, enlarged(*windowIcon, size)});
        } else {
            std::fprintf(
                    stderr,
                    "iconscale: no picture for %d × %d: the window icon is larger, so draw one "
                    "of that size\n",
                    size, size);
            return EXIT_FAILURE;
        }
    }

    for (const auto &[size, icon] : icons) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, args.at(2));
        if (!QDir().mkpath(dir) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "iconscale: cannot write %s\n", qPrintable(file));
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}

// Scales the 40 × 40 window icon to the desktop's icon sizes, pixel for pixel: each pixel of a
// larger icon copies the nearest pixel of the small one, so the picture keeps its hard edges.
//   iconscale icon.xpm out-dir name size...   writes out-dir/SIZExSIZE/apps/name.png
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fputs("usage: iconscale icon.xpm out-dir name size...\n", stderr);
        return EXIT_FAILURE;
    }
    const QImage icon = QImage(args.at(1)).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
        std::fprintf(stderr, "iconscale: cannot read %s\n", qPrintable(args.at(1)));
        return EXIT_FAILURE;
    }
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "iconscale: not a size: %s\n", qPrintable(args.at(i)));
            return EXIT_FAILURE;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, args.at(3));
        const QImage scaled
                = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!QDir().mkpath(dir) || !scaled.save(file, "PNG")) {
            std::fprintf(stderr, "iconscale: cannot write %s\n", qPrintable(file));
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}

#include "typeface.h"

#include "look/installedfaces.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

// The face every text of the game asks for, then proportional Japanese Gothic faces that
// stand in for it on Linux desktops.
constexpr std::array<const char *, 4> WantedFamilies = {
        "ＭＳ Ｐゴシック",
        "MS PGothic",
        "IPAPGothic",
        "Noto Sans CJK JP",
};

// The default font of every element without one of its own.
constexpr float DefaultPoints = 9.0f;

} // namespace

const QStringList &Typeface::families()
{
    static const QStringList names = [] {
        QStringList wanted;
        QStringList installed;
        for (const char *family : WantedFamilies) {
            wanted.append(QString::fromUtf8(family));
            if (InstalledFaces::has(family))
                installed.append(wanted.back());
        }
        return installed.isEmpty() ? wanted : installed;
    }();
    return names;
}

int Typeface::pixelSize(float points)
{
    return static_cast<int>(std::lround(points * 96.0f / 72.0f));
}

QFont Typeface::font(const FontSpec &spec)
{
    QFont f;
    f.setFamilies(families());
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize(spec.points > 0 ? spec.points : DefaultPoints));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    return f;
}

QColor Typeface::colour(Colour colour)
{
    const Rgb rgb = resolveColour(colour);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

bool Typeface::hasJapaneseFace()
{
    return InstalledFaces::haveJapanese();
}

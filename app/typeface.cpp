#include "typeface.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace {

// The face every text of the game asks for, then proportional Japanese Gothic faces that
// stand in for it on Linux desktops.
const QStringList &families()
{
    static const QStringList names = {
            QStringLiteral("ＭＳ Ｐゴシック"),
            QStringLiteral("MS PGothic"),
            QStringLiteral("IPAPGothic"),
            QStringLiteral("Noto Sans CJK JP"),
    };
    return names;
}

// The default font of every element without one of its own.
constexpr float DefaultPoints = 9.0f;

} // namespace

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
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

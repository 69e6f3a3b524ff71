#include "storedlook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QVersionNumber>

#include <algorithm>
#include <optional>

namespace {

// How far a blended glyph pixel may stray in each colour channel; every other pixel must be
// exactly as stored.
constexpr int GlyphTolerance = 16;
// Around each glyph pixel, how far its blended fringe reaches, in device pixels.
constexpr int GlyphFringe = 1;
// The colour that marks a differing pixel in the difference image.
constexpr QRgb Differs = qRgb(255, 0, 0);
// The colour that marks a pixel that differs only in Qt's own drawing of text or a widget,
// where a newer Qt than the images were checked with draws it otherwise.
constexpr QRgb QtDrawsOtherwise = qRgb(255, 160, 0);
// The first Qt whose drawing of text, buttons and menus the stored images were not checked
// against.
const QVersionNumber FirstUncheckedQt(6, 9);
// The PNG writer's quality that asks for its strongest compression.
constexpr int SmallestFile = 0;

// The pixels of the stored image that belong to glyphs, with their fringe: in each row of a
// text area, whatever is not the row's most common colour (the label's back colour, the
// button's face at that height), widened by the fringe.
QImage glyphMask(const QImage &stored, const QList<QRect> &areas)
{
    QImage glyphs(stored.size(), QImage::Format_Mono);
    glyphs.fill(0);
    QImage mask(stored.size(), QImage::Format_Mono);
    mask.fill(0);
    for (const QRect &area : areas) {
        const QRect r = area.intersected(stored.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QHash<QRgb, int> counts;
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[stored.pixel(x, y)];
            QRgb common = 0;
            int most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > most) {
                    most = it.value();
                    common = it.key();
                }
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                if (stored.pixel(x, y) != common)
                    glyphs.setPixel(x, y, 1);
            }
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (!glyphs.pixelIndex(x, y))
                    continue;
                for (int dy = -GlyphFringe; dy <= GlyphFringe; ++dy) {
                    for (int dx = -GlyphFringe; dx <= GlyphFringe; ++dx) {
                        if (r.contains(x + dx, y + dy))
                            mask.setPixel(x + dx, y + dy, 1);
                    }
                }
            }
        }
    }
    return mask;
}

bool closeEnough(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= GlyphTolerance
            && qAbs(qGreen(a) - qGreen(b)) <= GlyphTolerance
            && qAbs(qBlue(a) - qBlue(b)) <= GlyphTolerance;
}

// Palette images where the colours fit, which keeps the stored files small; every colour is
// kept exactly.
QImage compact(const QImage &image)
{
    QList<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (!colours.contains(c)) {
                if (colours.size() == 256)
                    return image.convertToFormat(QImage::Format_RGB888);
                colours.append(c);
            }
        }
    }
    return image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
}

} // namespace

StoredLook::StoredLook(const QString &folder, const QString &window, qreal ratio)
{
    const QString name = QStringLiteral("%1@%2x").arg(window).arg(ratio);
    storedPath = QDir(folder).filePath(name + QStringLiteral(".png"));
    // What the player would have seen, and where it differs, go beside the test's executable.
    const QDir failures(QCoreApplication::applicationDirPath() + QStringLiteral("/looks-failed"));
    actualPath = failures.filePath(name + QStringLiteral("-actual.png"));
    diffPath = failures.filePath(name + QStringLiteral("-diff.png"));
}

bool StoredLook::isRecording()
{
    return qEnvironmentVariableIntValue("PICORADO_RECORD_LOOKS") != 0;
}

bool StoredLook::record(const QImage &shown) const
{
    return compact(shown).save(storedPath, "PNG", SmallestFile);
}

QString StoredLook::compare(const QImage &shown, const QList<QRect> &textAreas,
                            const QList<QRect> &qtDrawnAreas) const
{
    QFile::remove(actualPath);
    QFile::remove(diffPath);
    const auto keepActual = [&] {
        QDir().mkpath(QFileInfo(actualPath).path());
        shown.save(actualPath);
    };

    QImage stored(storedPath);
    if (stored.isNull()) {
        keepActual();
        return QStringLiteral("no stored image %1; the window looks like %2")
                .arg(storedPath, actualPath);
    }
    stored = stored.convertToFormat(QImage::Format_RGB32);
    if (stored.size() != shown.size()) {
        keepActual();
        return QStringLiteral("%1 is %2 × %3 pixels, the window %4 × %5: %6")
                .arg(storedPath)
                .arg(stored.width())
                .arg(stored.height())
                .arg(shown.width())
                .arg(shown.height())
                .arg(actualPath);
    }

    const QImage glyphs = glyphMask(stored, textAreas);
    // On a Qt whose drawing the images were not checked against, what differs inside a label,
    // a button or the menu bar is Qt's drawing, not the game's.
    const QList<QRect> qtDrawn
            = QLibraryInfo::version() >= FirstUncheckedQt ? qtDrawnAreas : QList<QRect>();
    const auto drawnByQt = [&qtDrawn](const QPoint &p) {
        return std::any_of(qtDrawn.cbegin(), qtDrawn.cend(),
                           [&p](const QRect &area) { return area.contains(p); });
    };
    QImage diff = stored;
    int differing = 0;
    int differingInQt = 0;
    std::optional<QPoint> first;
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb want = stored.pixel(x, y);
            const QRgb got = shown.pixel(x, y);
            const bool same = want == got || (glyphs.pixelIndex(x, y) && closeEnough(want, got));
            if (same) {
                // Faded towards white, so that the differing pixels stand out.
                diff.setPixel(x, y,
                              qRgb(255 - (255 - qRed(want)) / 4, 255 - (255 - qGreen(want)) / 4,
                                   255 - (255 - qBlue(want)) / 4));
            } else if (drawnByQt(QPoint(x, y))) {
                diff.setPixel(x, y, QtDrawsOtherwise);
                ++differingInQt;
            } else {
                diff.setPixel(x, y, Differs);
                ++differing;
                if (!first)
                    first = QPoint(x, y);
            }
        }
    }
    if (differing > 0 || differingInQt > 0) {
        keepActual();
        diff.save(diffPath);
    }
    if (differingInQt > 0) {
        qWarning("Qt %s draws text or its own widgets otherwise than the stored images: %d "
                 "pixels inside labels, buttons or the menu bar differ; the window: %s, the "
                 "difference: %s",
                 qVersion(), differingInQt, qPrintable(actualPath), qPrintable(diffPath));
    }
    if (differing == 0)
        return {};
    return QStringLiteral("%1 from %2, the first at %3,%4 (stored #%5, shown #%6); the "
                          "window: %7, the difference: %8")
            .arg(differing == 1 ? QStringLiteral("1 pixel differs")
                                : QStringLiteral("%1 pixels differ").arg(differing))
            .arg(storedPath)
            .arg(first->x())
            .arg(first->y())
            .arg(stored.pixel(*first) & 0xffffff, 6, 16, QLatin1Char('0'))
            .arg(shown.pixel(*first) & 0xffffff, 6, 16, QLatin1Char('0'))
            .arg(actualPath, diffPath);
}

#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// A window's look against the image stored for it in tests/looks/, pixel for pixel: only the
// blended edges of glyphs may stray a little. What the window showed and a difference image
// (the differing pixels in red) go to looks-failed/ beside the test, and the failure's message
// names both.
class StoredLook
{
public:
    // The image of the named window at the given device pixels a pixel, in the given folder.
    StoredLook(const QString &folder, const QString &window, qreal ratio);

    // Whether the images are to be recorded afresh (PICORADO_RECORD_LOOKS=1), a change of look
    // being meant.
    static bool isRecording();

    QString path() const { return storedPath; }

    // Stores what the window shows as its image, every colour kept.
    bool record(const QImage &shown) const;
    // Where what the window shows differs from its image, as a failure's message, or nothing.
    // Inside the text areas glyph pixels may stray a little; inside the areas that Qt draws by
    // itself (text, buttons, the menu bar) a Qt newer than the images were checked with may
    // draw otherwise, which is only warned of. Both are in device pixels.
    QString compare(const QImage &shown, const QList<QRect> &textAreas,
                    const QList<QRect> &qtDrawnAreas) const;

private:
    QString storedPath;
    QString actualPath;
    QString diffPath;
};

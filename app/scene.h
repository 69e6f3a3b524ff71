#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

class StageWindow;
struct Sprite;

// The window's last drawn pixels. Only the game writes them: labels and lines on the window's
// surface, the picture boxes in front of it, each drawn in layout order. Whatever is not
// redrawn keeps what was last drawn there, which is what leaves a flying shot's trail. The
// surface keeps no image of its own: it is drawn afresh wherever something is composed.
class Scene
{
public:
    Scene(const StageWindow &window, qreal devicePixelRatio);

    const QImage &canvas() const { return pixels; }
    QRect bounds() const { return field; }

    // Twips to whole pixels, rounding down; positions far outside every screen are held at a
    // distance where they are simply not drawn.
    static int pixelOf(float twips);
    static QRect pixelRect(const Sprite &box);
    QRect spriteRect(int element) const;

    // Draws the picture box at its place now, where no picture box in front of it covers it.
    // Returns the pixels that changed, clipped to the field.
    QRect drawSprite(int element);
    // Draws everything that lies in the rectangle as it stands now, the surface first, then the
    // picture boxes from the back to the front.
    void compose(const QRect &area);
    QRect labelRect(int element) const;

    // While a batch is open every drawing shares one painter, which saves setting one up for
    // each of a tick's many small boxes; the canvas is read only once the batch has closed.
    void openBatch();
    void closeBatch();

private:
    // A label or a line of the window's surface, with what drawing it needs: a label's place,
    // colours, font and its caption broken into lines (kept until the caption changes); a
    // line's end points. Labels do not move, so each is measured once.
    struct SurfaceItem
    {
        int element = -1;
        QRect covers; // the pixels it may draw, its end points included for a line
        QPoint from, to;
        QColor back, text;
        QFont font;
        QString caption;
        QStringList lines;
        bool laidOut = false;
    };

    template<typename Draw> void paintCanvas(Draw &&draw);
    void drawBox(QPainter &painter, int element);
    // The window's back colour, then the labels and lines from the last listed to the first.
    void drawSurface(QPainter &painter, const QRect &clip);
    const QStringList &linesOf(SurfaceItem &label);

    const StageWindow &stage;
    qreal ratio;
    QRect field;
    QImage pixels;
    std::unique_ptr<QPainter> batch;
    std::vector<SurfaceItem> surfaceItems; // in drawing order: from the last listed to the first
    QColor back;
    std::vector<int> pictureBoxes; // front to back
    std::vector<QImage> boxImages; // by element: back colour, then the picture at the top-left
};

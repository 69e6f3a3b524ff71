#pragma once

#include <QImage>
#include <QRect>

#include <vector>

class StageWindow;
struct Sprite;

// The window's last drawn pixels. Only the game writes them: labels and lines on the window's
// surface, the picture boxes in front of it, each drawn in layout order. Whatever is not
// redrawn keeps what was last drawn there, which is what leaves a flying shot's trail.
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
    // Draws everything that lies in the rectangle, the surface first, then the picture boxes
    // from the back to the front.
    void compose(const QRect &area);
    // Draws the window's surface afresh in the rectangle: back colour, then the labels and
    // lines from the last listed to the first.
    void renderSurface(const QRect &area);
    QRect labelRect(int element) const;

private:
    void drawBox(QPainter &painter, int element);

    const StageWindow &stage;
    qreal ratio;
    QRect field;
    QImage pixels;
    QImage surface;
    std::vector<int> pictureBoxes; // front to back
    std::vector<QImage> boxImages; // by element: back colour, then the picture at the top-left
};

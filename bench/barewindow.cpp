// The least a Qt Widgets program that shows the game's text costs: one window with one label
// in the game's font. Reports its first paint, with --all its memory, or with --idle SECONDS
// the processor time it takes while left alone.
//
// It also gives Qt's own floor under the game's windows, with none of the game in it:
// --floor-idle WINDOWS SECONDS opens the first WINDOWS plain windows of the game's client sizes
// in the title window's order, each stage's window repainting its drifting ships' old and new
// places at every tick of its own clock, and reports their processor time while left alone;
// --floor-idle-aligned WINDOWS SECONDS does the same with coarse clocks, which Qt brings into
// step so that every window ticks in the same loop pass; --floor-all opens all eight, each with
// one label in the game's font, and reports their memory.
#include "benchloop.h"
#include "field/scene.h"
#include "firstpaint.h"
#include "gameconstants.h"
#include "look/typeface.h"
#include "sprite.h"
#include "stages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace BenchLoop;

namespace {

// How long the windows may settle before their idle cost is measured.
constexpr int SettleMilliseconds = 1000;
// The label's point size, in the bare window and in each floor window.
constexpr float LabelPoints = 12;

// The game's windows in the title window's order: the title window, then every stage.
std::vector<const StageDefinition *> gameWindows()
{
    std::vector<const StageDefinition *> order = {&Stages::form1};
    order.insert(order.end(), Stages::all().begin(), Stages::all().end());
    return order;
}

// A window's client area in whole pixels, as the game lays it out.
QSize clientSize(const StageDefinition &definition)
{
    return {qRound(definition.clientWidth / TwipsPerPixel),
            qRound(definition.clientHeight / TwipsPerPixel)};
}

// A plain window of a game window's client size whose own clock, started as it opens, asks Qt
// at every tick to repaint where the stage's drifting ships were and are, as the game's tick
// does; it paints those places from an image of the window's back colour and draws nothing.
// A precise clock keeps the moment it was started; a coarse one falls into step with the
// other windows' coarse clocks.
class ShipWindow : public QWidget
{
public:
    ShipWindow(const StageDefinition &definition, Qt::TimerType clockType, int &ticks, int &paints)
        : definition(definition), ticks(ticks), paints(paints)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(clientSize(definition));
        pixels = QImage(size(), QImage::Format_RGB32);
        pixels.fill(Typeface::colour(definition.back));
        for (const DriftEntry &entry : definition.drift) {
            const auto ship = std::find_if(
                    definition.layout.begin(), definition.layout.end(), [&](const Element &e) {
                        return e.name == entry.ship
                                && (e.role == Role::LiveTarget || e.role == Role::Decoy);
                    });
            if (ship != definition.layout.end())
                ships.push_back({{ship->left, ship->top, ship->width, ship->height},
                                 float(entry.velocity)});
        }
        clock.setTimerType(clockType);
        connect(&clock, &QTimer::timeout, this, [this] { tick(); });
    }

    int shipCount() const { return int(ships.size()); }

    void open()
    {
        if (definition.loadInterval > 0)
            clock.start(definition.loadInterval);
        show();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QPainter painter(this);
        for (const QRect &r : event->region())
            painter.drawImage(r.topLeft(), pixels, r);
    }

private:
    struct Ship
    {
        Sprite box;
        float velocity;
    };

    // Every ship moves by its drift, and one whose right edge has left the field on the left
    // comes back at the wrap place; each place it stood on or came to is repainted.
    void tick()
    {
        ++ticks;
        QRegion region;
        for (Ship &ship : ships) {
            const QRect was = FieldPlaces::pixelRect(ship.box);
            ship.box.left += ship.velocity;
            QRect now = FieldPlaces::pixelRect(ship.box);
            if (ship.box.left + ship.box.width < 0) {
                ship.box.left = TargetWrapLeft;
                region += now;
                now = FieldPlaces::pixelRect(ship.box);
            }
            if (now != was)
                region += QRegion(was) + now;
        }
        update(region);
    }

    const StageDefinition &definition;
    int &ticks;
    int &paints;
    QImage pixels;
    std::vector<Ship> ships;
    QTimer clock;
};

void idleFloor(int windows, int seconds, Qt::TimerType clockType)
{
    std::vector<std::unique_ptr<ShipWindow>> open;
    int ticks = 0;
    int paints = 0;
    int ships = 0;
    const std::vector<const StageDefinition *> order = gameWindows();
    for (int i = 0; i < windows && i < int(order.size()); ++i) {
        open.push_back(
                std::make_unique<ShipWindow>(*order[std::size_t(i)], clockType, ticks, paints));
        open.back()->open();
        waitExposed(open.back().get());
        ships += open.back()->shipCount();
    }
    // Every clock has started and the first paints are done.
    runLoopFor(SettleMilliseconds);
    ticks = 0;
    paints = 0;
    const long long cpuBefore = cpuNanoseconds();
    QElapsedTimer wall;
    wall.start();
    runLoopFor(seconds * 1000);
    std::printf("idle.cpuNs %lld\nidle.wallNs %lld\nidle.ticks %d\nidle.paints %d\n"
                "idle.windows %zu\nidle.ships %d\n",
                cpuNanoseconds() - cpuBefore, static_cast<long long>(wall.nsecsElapsed()), ticks,
                paints, open.size(), ships);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool memory = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    const bool memoryFloor = argc > 1 && std::strcmp(argv[1], "--floor-all") == 0;
    const int idleSeconds
            = argc > 2 && std::strcmp(argv[1], "--idle") == 0 ? std::atoi(argv[2]) : 0;
    const bool idleFloorRun = argc > 3 && std::strcmp(argv[1], "--floor-idle") == 0;
    const bool alignedFloorRun = argc > 3 && std::strcmp(argv[1], "--floor-idle-aligned") == 0;
    QApplication app(argc, argv);
    QApplication::setFont(Typeface::font({}));
    if (idleFloorRun || alignedFloorRun) {
        idleFloor(std::atoi(argv[2]), std::atoi(argv[3]),
                  alignedFloorRun ? Qt::CoarseTimer : Qt::PreciseTimer);
        return 0;
    }
    if (memoryFloor) {
        std::vector<std::unique_ptr<QWidget>> windows;
        QLabel *last = nullptr;
        for (const StageDefinition *definition : gameWindows()) {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->setFixedSize(clientSize(*definition));
            last = new QLabel(QStringLiteral("ピコラド"), windows.back().get());
            last->setFont(Typeface::font({.points = LabelPoints}));
        }
        FirstPaint report(last, true);
        for (const auto &window : windows)
            window->show();
        return app.exec();
    }
    QLabel label(QStringLiteral("ピコラド"));
    label.setFont(Typeface::font({.points = LabelPoints}));
    label.resize(200, 100);
    if (idleSeconds > 0) {
        label.show();
        long long before = 0;
        QTimer::singleShot(SettleMilliseconds, &label, [&before] { before = cpuNanoseconds(); });
        QTimer::singleShot(SettleMilliseconds + idleSeconds * 1000, &label, [&before] {
            std::printf("idle.cpuNs %lld\n", cpuNanoseconds() - before);
            QCoreApplication::exit(0);
        });
        return app.exec();
    }
    FirstPaint report(&label, memory);
    label.show();
    return app.exec();
}

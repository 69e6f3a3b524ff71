// Screens at another scale: the scene draws device pixels, every sprite is its picture
// scaled pixel for pixel, and the rules and the trail stay as they are at scale 1.
#include "gamefixture.h"
#include "stages.h"

#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <cmath>
#include <map>

using namespace GameFixture;

namespace {

// Twips the test shot climbs between two of its drawings: one pixel.
constexpr float ClimbStep = 15.0f;
// Drawings of the climbing shot, enough to leave a trail well above the launcher.
constexpr int Climbs = 40;

// The field's pixels with every label blanked out: text is drawn afresh at each scale and is
// compared by its own rule.
QImage withoutLabels(const Scene &scene, const StageWindow &stage, qreal ratio)
{
    QImage image = scene.canvas().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    QPainter painter(&image);
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind != ElementKind::Label)
            continue;
        const QRect box = scene.places().labelRect(i);
        painter.fillRect(
                QRectF(box.x() * ratio, box.y() * ratio, box.width() * ratio, box.height() * ratio)
                        .toAlignedRect(),
                Qt::magenta);
    }
    return image;
}

QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(line[x]);
    }
    return colours;
}

// The practice stage after the shot has climbed without the window being repainted.
void climb(StageWindow &stage, Scene &scene)
{
    for (int i = 0; i < Climbs; ++i) {
        stage.setTop(stage.shot(), stage.sprite(stage.shot()).top - ClimbStep);
        scene.drawSprite(stage.shot());
    }
}

// The practice stage's shot climbed side by side at scale 1 and at another
// scale, and the field's pixels of each without the labels.
struct Climbed
{
    explicit Climbed(qreal ratio)
        : plainStage(*Stages::definition(FormId::Form2)),
          scaledStage(*Stages::definition(FormId::Form2)),
          plain(plainStage, 1.0, Scene::KeptPixels::All),
          scaled(scaledStage, ratio, Scene::KeptPixels::All)
    {
        climb(plainStage, plain);
        climb(scaledStage, scaled);
        one = withoutLabels(plain, plainStage, 1.0);
        many = withoutLabels(scaled, scaledStage, ratio);
    }

    StageWindow plainStage;
    StageWindow scaledStage;
    Scene plain;
    Scene scaled;
    QImage one;
    QImage many;
};

} // namespace

class tst_HiDpi : public QObject
{
    Q_OBJECT

private slots:
    void theShotClimbsAsAtOneAndLeavesItsTrailAtEveryScale_data();
    void theShotClimbsAsAtOneAndLeavesItsTrailAtEveryScale();
    void atTwiceTheSizeEveryPixelIsABlockAndTextIsFiner();
    void atAFractionalScaleNoColourIsBlended_data();
    void atAFractionalScaleNoColourIsBlended();
    void atScalesBelowOneEachDevicePixelShowsALayoutPixelItMeets_data();
    void atScalesBelowOneEachDevicePixelShowsALayoutPixelItMeets();
    void theWindowShowsTheSceneAsItIs();
    void theFieldFollowsItsWindowToAScreenOfAnotherScale();
    void aRepaintReachesTwoDevicePixelsPastWhatChanged_data();
    void aRepaintReachesTwoDevicePixelsPastWhatChanged();
};

void tst_HiDpi::theShotClimbsAsAtOneAndLeavesItsTrailAtEveryScale_data()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {2.0, 1.25, 1.5, 0.5, 0.75})
        QTest::addRow("%g", ratio) << ratio;
}

void tst_HiDpi::theShotClimbsAsAtOneAndLeavesItsTrailAtEveryScale()
{
    QFETCH(qreal, ratio);
    const Climbed climbed(ratio);

    // The rules never see the scale: the shot stands where it stands at scale 1.
    QCOMPARE(climbed.scaledStage.sprite(climbed.scaledStage.shot()).top,
             climbed.plainStage.sprite(climbed.plainStage.shot()).top);
    QCOMPARE(climbed.scaled.canvas().size(),
             QSize(qCeil(climbed.plain.bounds().width() * ratio),
                   qCeil(climbed.plain.bounds().height() * ratio)));

    // The trail: the column under the climbed shot shows the shot's back colour all the way
    // down to where it rested.
    const Sprite shot = climbed.scaledStage.sprite(climbed.scaledStage.shot());
    const QRgb trail = climbed.one.pixel(FieldPlaces::pixelOf(shot.left) + 4,
                                         FieldPlaces::pixelOf(shot.top) + Climbs / 2);
    QCOMPARE(QColor(trail), QColor(Qt::black));
    const int column = qFloor((FieldPlaces::pixelOf(shot.left) + 4.5) * ratio);
    for (int row = FieldPlaces::pixelOf(shot.top) + 17;
         row < FieldPlaces::pixelOf(shot.top) + Climbs; ++row)
        QCOMPARE(climbed.many.pixel(column, qFloor((row + 0.5) * ratio)), trail);
}

void tst_HiDpi::atTwiceTheSizeEveryPixelIsABlockAndTextIsFiner()
{
    const Climbed climbed(2.0);
    // Every pixel becomes a 2 × 2 block of the same colour, the trail's rows included.
    for (int y = 0; y < climbed.many.height(); ++y) {
        for (int x = 0; x < climbed.many.width(); ++x) {
            if (climbed.many.pixel(x, y) != climbed.one.pixel(x / 2, y / 2))
                QFAIL(qPrintable(QStringLiteral("device pixel %1,%2 differs").arg(x).arg(y)));
        }
    }

    // Text is drawn at the device's resolution, not blown up: at twice the size some glyph
    // edges fall inside a 2 × 2 block.
    const QImage text = climbed.scaled.canvas().convertToFormat(QImage::Format_RGB32);
    const QRect label = climbed.scaled.places().labelRect(climbed.scaledStage.indexOf("Label1"));
    bool finer = false;
    for (int y = label.top(); y <= label.bottom() && !finer; ++y) {
        for (int x = label.left(); x <= label.right() && !finer; ++x) {
            const QRgb c = text.pixel(2 * x, 2 * y);
            finer = text.pixel(2 * x + 1, 2 * y) != c || text.pixel(2 * x, 2 * y + 1) != c
                    || text.pixel(2 * x + 1, 2 * y + 1) != c;
        }
    }
    QVERIFY(finer);
}

void tst_HiDpi::atAFractionalScaleNoColourIsBlended_data()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.25, 1.5, 0.5, 0.75})
        QTest::addRow("%g", ratio) << ratio;
}

void tst_HiDpi::atAFractionalScaleNoColourIsBlended()
{
    QFETCH(qreal, ratio);
    const Climbed climbed(ratio);
    // Every colour at the fractional scale is one of the plain ones.
    const QSet<QRgb> allowed = coloursOf(climbed.one);
    const QSet<QRgb> found = coloursOf(climbed.many);
    for (QRgb colour : found)
        QVERIFY2(allowed.contains(colour), qPrintable(QString::number(colour, 16)));
}

void tst_HiDpi::atScalesBelowOneEachDevicePixelShowsALayoutPixelItMeets_data()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {0.5, 0.75})
        QTest::addRow("%g", ratio) << ratio;
}

void tst_HiDpi::atScalesBelowOneEachDevicePixelShowsALayoutPixelItMeets()
{
    QFETCH(qreal, ratio);
    const Climbed climbed(ratio);
    // Give or take one where their edges round: every picture is shrunk to its place, not cut
    // from a larger one.
    const auto showsOneItMeets = [&](int x, int y) {
        for (int ly = qFloor(y / ratio) - 1; ly <= qCeil((y + 1) / ratio); ++ly) {
            for (int lx = qFloor(x / ratio) - 1; lx <= qCeil((x + 1) / ratio); ++lx) {
                if (climbed.one.valid(lx, ly)
                    && climbed.one.pixel(lx, ly) == climbed.many.pixel(x, y))
                    return true;
            }
        }
        return false;
    };
    for (int y = 0; y < climbed.many.height(); ++y) {
        for (int x = 0; x < climbed.many.width(); ++x) {
            if (!showsOneItMeets(x, y))
                QFAIL(qPrintable(QStringLiteral("device pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

// Run by CTest at QT_SCALE_FACTOR 2, 1.25, 1.5, 0.75 and 0.5: the platform shows the scene's
// device pixels one for one, and the window keeps its size in layout pixels.
void tst_HiDpi::theWindowShowsTheSceneAsItIs()
{
    Navigator navigator;
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    settle();
    const qreal ratio = practice->devicePixelRatio();
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    if (!factor.isEmpty())
        QCOMPARE(ratio, factor.toDouble());
    QCOMPARE(practice->fieldDisplay().field()->size(),
             practice->fieldDisplay().scene().bounds().size());

    // What the window's backing store holds, at the device's pixels: at twice the size the
    // window does not fit on the test's screen.
    const QImage shown = storePixels(practice);
    const QImage canvas = freshPixels(practice->stage(), ratio);
    // The scene rounds a fractional device size up, Qt's grab to the nearest pixel.
    QVERIFY(qAbs(shown.width() - canvas.width()) <= 1
            && qAbs(shown.height() - canvas.height()) <= 1);
    const int width = qMin(shown.width(), canvas.width());
    // Above the buttons, which are widgets of their own over the field.
    const int buttonsTop = button(practice, "Command3")->geometry().top();
    int differing = 0;
    for (int y = 0; y < qFloor(buttonsTop * ratio); ++y) {
        for (int x = 0; x < width; ++x)
            differing += shown.pixel(x, y) != canvas.pixel(x, y);
    }
    QCOMPARE(differing, 0);
}

// Run by CTest with screens at scales 1, 2 and 1.5: the window moved from one to the next
// shows its field at the device pixels of each, kept as each scale needs them.
void tst_HiDpi::theFieldFollowsItsWindowToAScreenOfAnotherScale()
{
    // How far inside a screen's corner the window is put.
    constexpr QPoint WindowInset(20, 20);
    std::map<qreal, QScreen *> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens[screen->devicePixelRatio()] = screen;
    if (!screens.contains(1.0) || !screens.contains(2.0) || !screens.contains(1.5))
        QSKIP("needs screens at scales 1, 2 and 1.5");
    Navigator navigator;
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));

    for (const qreal ratio : {2.0, 1.5, 1.0}) {
        // Onto the screen, as a player drags it there: Qt 6.11 puts a window that is only given
        // another screen back on the one its place lies on.
        practice->move(screens[ratio]->geometry().topLeft() + WindowInset);
        QTRY_COMPARE(practice->devicePixelRatio(), ratio);
        settle();
        const QImage shown = storePixels(practice);
        const QImage fresh = freshPixels(practice->stage(), ratio);
        // The scene rounds a fractional device size up, the backing store to the nearest pixel.
        QVERIFY(qAbs(shown.width() - fresh.width()) <= 1
                && qAbs(shown.height() - fresh.height()) <= 1);
        QCOMPARE(firstDifference(shown, fresh.copy(QRect(QPoint(), shown.size())),
                                 buttonPlaces(practice, ratio)),
                 QPoint(-1, -1));
    }
}

void tst_HiDpi::aRepaintReachesTwoDevicePixelsPastWhatChanged_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("margin"); // the fewest device pixels past each edge

    // At a fractional scale Qt rounds the window's repainted device pixels by a rule of its
    // own, and a place's edge pixels may lie just outside them: two device pixels hold them.
    for (qreal ratio : {1.1, 1.25, 1.3, 1.5, 1.75, 0.6, 0.75})
        QTest::addRow("%g", ratio) << ratio << 2;
    // At a whole scale a place's edges are device pixels' edges.
    QTest::newRow("2") << 2.0 << 0;
}

void tst_HiDpi::aRepaintReachesTwoDevicePixelsPastWhatChanged()
{
    QFETCH(qreal, ratio);
    QFETCH(int, margin);
    StageWindow stage(*Stages::definition(FormId::Form2));
    const Scene scene(stage, ratio, Scene::KeptPixels::All);
    // A place well inside the field, the size of a shot.
    const QRect changed(100, 100, 8, 21);
    QVERIFY(scene.bounds().contains(changed.adjusted(-10, -10, 10, 10)));

    const QRect area = scene.places().repaintArea(QRegion(changed)).boundingRect();
    const int past[] = {changed.left() - area.left(), changed.top() - area.top(),
                        area.right() - changed.right(), area.bottom() - changed.bottom()};
    for (int layoutPixels : past) {
        QVERIFY2(
                layoutPixels * ratio >= margin,
                qPrintable(
                        QStringLiteral("%1 device pixels past an edge").arg(layoutPixels * ratio)));
    }
}

QTEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"

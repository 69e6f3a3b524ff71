#include "gamefixture.h"

#include "stages.h"

#include <QPainter>
#include <QSet>
#include <QTest>

using namespace GameFixture;

namespace {

constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;

bool columnIs(const QImage &image, int x, int width, int fromY, int toY, QRgb colour)
{
    for (int y = fromY; y < toY; ++y) {
        for (int dx = 0; dx < width; ++dx) {
            if (image.pixel(x + dx, y) != colour)
                return false;
        }
    }
    return true;
}

} // namespace

class tst_Painting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void flightLeavesATrailUntilTheLoopRuns();
    void theTrailStaysPixelForPixelUntilTheIdleRepaint();
    void aMoveShowsThePlaneAtItsNewPlaceAtOnce_data();
    void aMoveShowsThePlaneAtItsNewPlaceAtOnce();
    void aHitsNewCountsShowOnScreen();
    void trailIsHiddenWhereADecoyInFrontCoversIt();
    void refreshShowsWhatABoxInFrontNoLongerCovers();
    void restingShotIsSeenOnThePlane();
    void picturesSitAtTheBoxTopLeftAndAreCutOffByTheBox();
    void eachPictureHasItsSizeAndPalette_data();
    void eachPictureHasItsSizeAndPalette();
    void theShotAndTheShipKeepTheirWhiteAndTheirWaterline();
    void restingShotIsHiddenWhereTheLauncherIsListedFirst_data();
    void restingShotIsHiddenWhereTheLauncherIsListedFirst();
    void blindStripHidesTheLauncherAndTheTrailIsWhite();
    void labelsAreCutOffAtTheirBox();
    void aHeldBoxPaintsOnlyWhatLaterDrawingsLeftOfIt();
    void pixelPlacesFollowTwipsRoundingDown_data();
    void pixelPlacesFollowTwipsRoundingDown();

private:
    Navigator *navigator = nullptr;
    FormWindow *practice = nullptr;
};

void tst_Painting::init()
{
    navigator = new Navigator;
    practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    settle();
}

void tst_Painting::cleanup()
{
    delete navigator;
    navigator = nullptr;
    practice = nullptr;
}

void tst_Painting::flightLeavesATrailUntilTheLoopRuns()
{
    const QRect shot = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    QCOMPARE(shot, QRect(288, 440, 9, 17));
    // Ships still stand right of the column and above row 100 for the first ticks.
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);

    const QImage during = screenPixels(practice);
    QVERIFY2(columnIs(during, shot.x(), shot.width(), 20, 430, Black),
             "the climb must leave a black column one shot wide");
    // Left and right of the column the field is untouched.
    QVERIFY(columnIs(during, shot.x() - 1, 1, 120, 430, White));
    QVERIFY(columnIs(during, shot.right() + 1, 1, 120, 430, White));

    settle();
    const QImage after = screenPixels(practice);
    QVERIFY2(columnIs(after, shot.x(), shot.width(), 120, 430, White),
             "the repaint after the flight clears the trail");
}

void tst_Painting::theTrailStaysPixelForPixelUntilTheIdleRepaint()
{
    // The ships stand still, so that only the flight changes the window.
    practice->intervalChanged(0);
    settle();
    const QRect shot = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    QCOMPARE(shot, QRect(288, 440, 9, 17));
    const QImage before = screenPixels(practice);

    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    const QImage during = screenPixels(practice);

    // The missile's last picture stands at the top; under it, down to the bottom row of the
    // shot's first place, the column is the shot's black bottom row; nothing else has changed.
    QImage expected = before;
    {
        QPainter painter(&expected);
        painter.fillRect(QRect(shot.x(), 16, shot.width(), shot.bottom() - 16 + 1), Qt::black);
        painter.drawImage(QPoint(shot.x(), 0), before.copy(shot.x(), shot.y(), shot.width(), 16));
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (during.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("during the trail (%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(during.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
        }
    }

    // The first frame after the flight shows every element afresh, the buttons aside.
    settle();
    const QPoint off = firstDifferenceFromFresh(practice);
    QVERIFY2(off == QPoint(-1, -1),
             qPrintable(QStringLiteral("after the flight (%1, %2) differs from a fresh window")
                                .arg(off.x())
                                .arg(off.y())));
}

void tst_Painting::aMoveShowsThePlaneAtItsNewPlaceAtOnce_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("clicks");
    QTest::newRow("practice, one step right") << FormId::Form2 << "Command2" << 1;
    QTest::newRow("practice, three steps left") << FormId::Form2 << "Command1" << 3;
    QTest::newRow("power stage, two of the longest steps right")
            << FormId::Form3 << "Command10" << 2;
}

void tst_Painting::aMoveShowsThePlaneAtItsNewPlaceAtOnce()
{
    QFETCH(FormId, id);
    QFETCH(QString, move);
    QFETCH(int, clicks);
    FormWindow *window = navigator->openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->intervalChanged(0);
    settle();
    QPushButton *b = button(window, move.toLatin1().constData());
    QVERIFY(b);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(b, Qt::LeftButton);
    settle();
    const QPoint off = firstDifferenceFromFresh(window);
    QVERIFY2(off == QPoint(-1, -1),
             qPrintable(QStringLiteral("(%1, %2) differs from a fresh window")
                                .arg(off.x())
                                .arg(off.y())));
}

void tst_Painting::aHitsNewCountsShowOnScreen()
{
    practice->intervalChanged(0);
    StageWindow &stage = practice->stage();
    // The live ship over the first flight's test point, 4420.
    stage.setLeft(stage.liveTarget(), 3000);
    settle();
    const QImage before = screenPixels(practice);
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    QCOMPARE(caption(practice, "Label3"), std::string("1"));
    QCOMPARE(caption(practice, "Label5"), std::string("20"));
    settle();
    const QImage shown = screenPixels(practice);
    const QImage composed = freshPixels(stage);
    for (const char *name : {"Label3", "Label5"}) {
        const QRect label = practice->fieldDisplay().places().labelRect(stage.indexOf(name));
        QVERIFY2(shown.copy(label) != before.copy(label), name);
        QVERIFY2(shown.copy(label) == composed.copy(label), name);
    }
}

void tst_Painting::trailIsHiddenWhereADecoyInFrontCoversIt()
{
    // Thirty-four clicks on "←" put the shot's column over the decoy, which is listed in front.
    for (int i = 0; i < 34; ++i)
        QTest::mouseClick(button(practice, "Command1"), Qt::LeftButton);
    settle();
    const QRect shot = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    const QRect decoy
            = practice->fieldDisplay().places().spriteRect(practice->stage().indexOf("Picture4"));
    QVERIFY(decoy.left() < shot.left() && shot.right() < decoy.right());

    const QImage before = screenPixels(practice);
    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);
    const QImage during = screenPixels(practice);

    for (int y = decoy.top(); y <= decoy.bottom(); ++y) {
        for (int x = shot.left(); x <= shot.right(); ++x)
            QCOMPARE(during.pixel(x, y), before.pixel(x, y));
    }
    QVERIFY(columnIs(during, shot.x(), shot.width(), decoy.bottom() + 1, 430, Black));
    QVERIFY(columnIs(during, shot.x(), shot.width(), 20, decoy.top(), Black));
}

void tst_Painting::refreshShowsWhatABoxInFrontNoLongerCovers()
{
    StageWindow &stage = practice->stage();
    const int shot = stage.shot();
    const int decoy = stage.indexOf("Picture4");
    const Sprite ship = stage.sprite(decoy);
    // The shot behind the decoy, which is listed in front of it, a third of a pixel below a
    // pixel's top edge so that a one-twip climb keeps it on the same pixels.
    stage.setLeft(shot, ship.left + 600);
    stage.setTop(shot, ship.top + 110);
    settle();

    // Within one handler: the decoy sails away, the shot climbs a twip and is refreshed.
    stage.setLeft(decoy, ship.left + 3000);
    stage.setTop(shot, stage.sprite(shot).top - 1);
    stage.refresh(shot);

    const QRect place = practice->fieldDisplay().places().spriteRect(shot);
    QCOMPARE(screenPixels(practice).copy(place), freshPixels(stage).copy(place));
}

void tst_Painting::restingShotIsSeenOnThePlane()
{
    const QImage pixels = screenPixels(practice);
    const QRect shot = practice->fieldDisplay().places().spriteRect(practice->stage().shot());
    // The shot's back colour row under the missile is black, on the white plane box.
    QVERIFY(columnIs(pixels, shot.x(), shot.width(), shot.bottom(), shot.bottom() + 1, Black));
    // The missile's middle column is blue.
    const QColor middle(pixels.pixel(shot.x() + 4, shot.y() + 8));
    QVERIFY2(middle.blue() > middle.red() + 40, qPrintable(middle.name()));
}

void tst_Painting::picturesSitAtTheBoxTopLeftAndAreCutOffByTheBox()
{
    const QImage pixels = screenPixels(practice);
    const QRect ship = practice->fieldDisplay().places().spriteRect(practice->stage().liveTarget());
    QCOMPARE(ship.size(), QSize(145, 33));
    const QImage picture
            = QImage(QStringLiteral(ASSETS_DIR "/ship.xpm")).convertToFormat(QImage::Format_RGB32);
    // The box shows the picture's columns 0 to 144 and rows 0 to 31 in place.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 145; x += 4)
            QCOMPARE(pixels.pixel(ship.x() + x, ship.y() + y), picture.pixel(x, y));
    }
    // Its bottom row is the box's white back colour.
    QVERIFY(columnIs(pixels, ship.x(), ship.width(), ship.bottom(), ship.bottom() + 1, White));

    // The launcher's transparent pixels show the box's back colour; its figure is drawn.
    const QRect plane = practice->fieldDisplay().places().spriteRect(practice->stage().launcher());
    QCOMPARE(plane.size(), QSize(33, 33));
    QCOMPARE(pixels.pixel(plane.x(), plane.y()), White);
    bool blue = false;
    for (int y = plane.y(); y < plane.y() + 20; ++y) {
        const QColor c(pixels.pixel(plane.center().x(), y));
        blue |= c.blue() > 200 && c.red() < 100;
    }
    QVERIFY(blue);
}

void tst_Painting::eachPictureHasItsSizeAndPalette_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("used");
    QTest::newRow("launcher") << "launcher.xpm" << QSize(32, 32) << 4 << 4;
    QTest::newRow("shot") << "shot.xpm" << QSize(9, 16) << 32 << 23;
    QTest::newRow("ship") << "ship.xpm" << QSize(147, 32) << 64 << 54;
}

void tst_Painting::eachPictureHasItsSizeAndPalette()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, entries);
    QFETCH(int, used);
    const QImage picture(QStringLiteral(ASSETS_DIR "/") + file);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QCOMPARE(picture.colorCount(), entries);
    QSet<int> drawn;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            drawn.insert(picture.pixelIndex(x, y));
    }
    QCOMPARE(drawn.size(), used);
    // The shading takes as many colours as the palette says, not repeats of one.
    QCOMPARE(QSet<QRgb>(picture.colorTable().cbegin(), picture.colorTable().cend()).size(),
             entries);
}

void tst_Painting::theShotAndTheShipKeepTheirWhiteAndTheirWaterline()
{
    const QImage shot
            = QImage(QStringLiteral(ASSETS_DIR "/shot.xpm")).convertToFormat(QImage::Format_RGB32);
    // White beside the tip, three pixels wide in rows 0 and 1 and five in rows 2 to 4, and at
    // the two ends of the band; blue everywhere else.
    const auto tipHalf = [](int y) {
        return y < 2 ? 1 : 2;
    };
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const bool white = (y <= 4 && qAbs(x - 4) > tipHalf(y))
                    || (y == 13 && (x == 0 || x == shot.width() - 1));
            const QColor c(shot.pixel(x, y));
            QVERIFY2(white ? c == Qt::white : c.blue() > c.red() && c.blue() > c.green(),
                     qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(c.name())));
        }
    }

    const QImage ship
            = QImage(QStringLiteral(ASSETS_DIR "/ship.xpm")).convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> waterline = {qRgb(189, 99, 99), qRgb(189, 107, 107)};
    for (int y = 0; y < ship.height(); ++y) {
        bool red = false;
        for (int x = 0; x < ship.width(); ++x) {
            const QRgb c = ship.pixel(x, y);
            if (y >= 29)
                QCOMPARE(c, White);
            else if (waterline.contains(c))
                red = true;
            else
                QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c),
                         qPrintable(QStringLiteral("%1,%2 is no grey").arg(x).arg(y)));
        }
        // The red-browns lie along rows 27 and 28 and nowhere else.
        QCOMPARE(red, y == 27 || y == 28);
    }
}

void tst_Painting::restingShotIsHiddenWhereTheLauncherIsListedFirst_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<bool>("seen");
    QTest::newRow("practice: on the plane") << FormId::Form2 << true;
    QTest::newRow("fleet: on the plane") << FormId::Form7 << true;
    QTest::newRow("shadow clones: on the plane") << FormId::Form4 << true;
    QTest::newRow("power stage: inside the plane's box") << FormId::Form3 << false;
    QTest::newRow("first high-speed stage") << FormId::Form5 << false;
    QTest::newRow("second high-speed stage") << FormId::Form6 << false;
}

void tst_Painting::restingShotIsHiddenWhereTheLauncherIsListedFirst()
{
    QFETCH(FormId, id);
    QFETCH(bool, seen);
    FormWindow *window = navigator->openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    const QImage pixels = screenPixels(window);
    const QRect shot = window->fieldDisplay().places().spriteRect(window->stage().shot());
    // The shot's black bottom row shows only where the shot is in front of the plane.
    const bool blackRow
            = columnIs(pixels, shot.x(), shot.width(), shot.bottom(), shot.bottom() + 1, Black);
    QCOMPARE(blackRow, seen);
}

void tst_Painting::blindStripHidesTheLauncherAndTheTrailIsWhite()
{
    FormWindow *blind = navigator->openWindow(FormId::Form10);
    QVERIFY(QTest::qWaitForWindowExposed(blind));
    settle();
    const int launcher = blind->stage().launcher();
    // From far left to the right edge, wherever the plane stands inside the window it is hidden.
    for (int clicks = 0; clicks < 40; ++clicks) {
        const QRect plane = blind->fieldDisplay().places().spriteRect(launcher).intersected(
                blind->fieldDisplay().scene().bounds());
        const QImage pixels = screenPixels(blind);
        if (!plane.isEmpty())
            QVERIFY(columnIs(pixels, plane.x(), plane.width(), plane.y(), plane.bottom() + 1,
                             Black));
        QTest::mouseClick(button(blind, "Command2"), Qt::LeftButton);
        settle();
    }
    // Back to where it started, then fire: the trail over the black window is white.
    for (int clicks = 0; clicks < 40; ++clicks)
        QTest::mouseClick(button(blind, "Command1"), Qt::LeftButton);
    settle();
    const QRect shot = blind->fieldDisplay().places().spriteRect(blind->stage().shot());
    QTest::mouseClick(button(blind, "Command3"), Qt::LeftButton);
    const QImage during = screenPixels(blind);
    // Below the ships' rows and above the strip the column is the shot's white back colour.
    QVERIFY(columnIs(during, shot.x(), shot.width(), 180, 380, White));
    QVERIFY(columnIs(during, shot.x() - 1, 1, 180, 380, Black));
    settle();
    QVERIFY(columnIs(screenPixels(blind), shot.x(), shot.width(), 180, 380, Black));
}

void tst_Painting::labelsAreCutOffAtTheirBox()
{
    // A 19-pixel font in a 17-pixel label: nothing of the text shows below the box.
    FormWindow *fast = navigator->openWindow(FormId::Form5);
    QVERIFY(QTest::qWaitForWindowExposed(fast));
    settle();
    const QRect label = fast->fieldDisplay().places().labelRect(fast->stage().indexOf("Label1"));
    QCOMPARE(label.height(), 17);
    const QImage pixels = screenPixels(fast);
    QVERIFY(columnIs(pixels, label.x(), label.width(), label.bottom() + 1, label.bottom() + 6,
                     White));
    bool text = false;
    for (int x = label.x(); x < label.right() && !text; ++x)
        text |= pixels.pixel(x, label.y() + 10) == Black;
    QVERIFY(text);
}

void tst_Painting::aHeldBoxPaintsOnlyWhatLaterDrawingsLeftOfIt()
{
    // The scene alone, as on X11, painting into an image that keeps its pixels between paints
    // as the backing store does, each paint clipped to its region as Qt clips a paint event.
    StageWindow stage(*Stages::definition(FormId::Form2));
    Scene scene(stage, 1.0, Scene::KeptPixels::UnderButtons);
    QImage store(scene.bounds().size(), QImage::Format_RGB32);
    const auto paint = [&](const QRegion &region, bool storeHolds) {
        QPainter painter(&store);
        painter.setClipRegion(region);
        scene.paint(painter, region, storeHolds);
    };
    paint(scene.bounds(), false);

    const int decoy = stage.indexOf("Picture4");
    const Sprite ship = stage.sprite(decoy);
    stage.setLeft(decoy, ship.left - 150);
    const QRect place = scene.drawSprite(decoy);
    QVERIFY(place.width() >= 4);
    const int quarter = place.width() / 4;
    // A paint shows the box's left half; the rest of the box waits for a later paint.
    paint(place.adjusted(0, 0, -2 * quarter, 0), true);
    // The ship sails off, its right edge is composed afresh and shown.
    stage.setLeft(decoy, ship.left + 6000);
    const QRect edge = place.adjusted(3 * quarter, 0, 0, 0);
    scene.compose(edge);
    paint(edge, true);
    const QImage shown = store.copy(edge);
    // A paint of the whole place shows the held part of the box, and leaves the edge as it
    // was shown.
    paint(place, true);
    QCOMPARE(store.copy(edge), shown);
}

void tst_Painting::pixelPlacesFollowTwipsRoundingDown_data()
{
    QTest::addColumn<float>("twips");
    QTest::addColumn<int>("pixel");
    QTest::newRow("whole pixel") << 6600.0f << 440;
    QTest::newRow("one twip less") << 6599.0f << 439;
    QTest::newRow("fifteen twips less") << 6585.0f << 439;
    QTest::newRow("sixteen twips less") << 6584.0f << 438;
    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("just below zero") << -1.0f << -1;
    QTest::newRow("minus one pixel") << -15.0f << -1;
    QTest::newRow("beyond 2^31 twips") << 3.0e9f << (1 << 24);
    QTest::newRow("far right") << 1.0e30f << (1 << 24);
    QTest::newRow("far left") << -1.0e30f << -(1 << 24);
}

void tst_Painting::pixelPlacesFollowTwipsRoundingDown()
{
    QFETCH(float, twips);
    QFETCH(int, pixel);
    QCOMPARE(FieldPlaces::pixelOf(twips), pixel);
}

QTEST_MAIN(tst_Painting)
#include "tst_painting.moc"

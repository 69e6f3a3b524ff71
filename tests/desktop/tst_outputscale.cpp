// A window on an output of another scale draws its field at that output's device pixels: on
// sway with two outputs (tests/desktop.sh starts it), HEADLESS-1 at scale 1 and HEADLESS-2 at
// scale 2, whether the window opens on the second or is moved there and back; and a window
// whose output's scale changes, as it opens or once shown, is painted whole at its scale.
#include "gamefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace GameFixture;

namespace {

constexpr const char *SingleOutput = "HEADLESS-1";
constexpr const char *DoubleOutput = "HEADLESS-2";
// How long sway may take to list a new window.
constexpr int NodeWaitMilliseconds = 5000;

QByteArray swaymsg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("swaymsg"), arguments);
    if (!process.waitForFinished() || process.exitCode() != 0)
        qWarning() << "swaymsg" << arguments << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Sway's number for the window: the node of this process with the window's title.
int nodeOf(const QJsonObject &node, const QString &title)
{
    if (node.value(QLatin1String("pid")).toInteger() == QCoreApplication::applicationPid()
        && node.value(QLatin1String("name")).toString() == title)
        return node.value(QLatin1String("id")).toInt();
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (const int id = nodeOf(child.toObject(), title))
                return id;
        }
    }
    return 0;
}

// Sway lists a window once it has drawn its first frame.
int nodeOf(FormWindow *window)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < NodeWaitMilliseconds) {
        const QByteArray tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
        if (const int id = nodeOf(QJsonDocument::fromJson(tree).object(), window->windowTitle()))
            return id;
        QTest::qWait(50);
    }
    return 0;
}

bool moveToOutput(FormWindow *window, const char *output)
{
    const int id = nodeOf(window);
    if (!id)
        return false;
    swaymsg({QStringLiteral("[con_id=%1] move container to output %2")
                     .arg(id)
                     .arg(QLatin1String(output))});
    return true;
}

// The output at scale 2 with twice the device pixels, as a sharper screen: the same size in
// layout pixels, so that the compositor has no reason to make the window smaller.
void doubleScale(const char *output)
{
    swaymsg({QStringLiteral("output %1 resolution 2560x2048 scale 2").arg(QLatin1String(output))});
}

// Each 2 × 2 block of device pixels alike, as a picture drawn at one pixel and doubled is.
bool doubledPixels(const QImage &image)
{
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb corner = image.pixel(x, y);
            if (image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner
                || image.pixel(x + 1, y + 1) != corner)
                return false;
        }
    }
    return true;
}

// The part of the field's device pixels a label covers.
QImage labelPixels(FormWindow *window, const char *label, const QImage &field)
{
    const qreal ratio = field.width() / qreal(window->fieldDisplay().field()->width());
    const QRect box = window->fieldDisplay().places().labelRect(window->stage().indexOf(label));
    return field.copy(QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio).toRect());
}

// The first pixel of the window's device pixels that nothing painted (a new buffer holds
// transparent black, every painted pixel is opaque); (-1, -1) where there is none.
QPoint firstUnpainted(const QImage &window)
{
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x) {
            if (qAlpha(window.pixel(x, y)) != 255)
                return {x, y};
        }
    }
    return {-1, -1};
}

enum class Move { OpenOnSecond, ToSecond, ToSecondAndBack };
// What paints first once the window is at its output's new scale: Qt, as for a button under
// a passing pointer, or the field at once, as for a shot's flight step.
enum class FirstPaint { ByQt, FieldAtOnce };

} // namespace

Q_DECLARE_METATYPE(Move)
Q_DECLARE_METATYPE(FirstPaint)

class tst_OutputScale : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theFieldIsDrawnAtTheScaleOfItsOutput_data();
    void theFieldIsDrawnAtTheScaleOfItsOutput();
    void theWindowIsPaintedWholeAtItsOutputsNewScale_data();
    void theWindowIsPaintedWholeAtItsOutputsNewScale();

private:
    Navigator *navigator = nullptr;
};

void tst_OutputScale::init()
{
    swaymsg({QStringLiteral("focus output %1").arg(QLatin1String(SingleOutput))});
    navigator = new Navigator;
}

void tst_OutputScale::cleanup()
{
    delete navigator;
    navigator = nullptr;
    // Back at scale 1, and the program told so, before the next window is made.
    swaymsg({QStringLiteral("output %1 resolution 1280x1024 scale 1")
                     .arg(QLatin1String(SingleOutput))});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(SingleOutput))
            QTRY_COMPARE(screen->devicePixelRatio(), 1.0);
    }
}

void tst_OutputScale::theFieldIsDrawnAtTheScaleOfItsOutput_data()
{
    QTest::addColumn<Move>("move");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("opened on the second output") << Move::OpenOnSecond << 2.0;
    QTest::newRow("moved to the second output") << Move::ToSecond << 2.0;
    QTest::newRow("moved there and back") << Move::ToSecondAndBack << 1.0;
}

void tst_OutputScale::theFieldIsDrawnAtTheScaleOfItsOutput()
{
    QFETCH(Move, move);
    QFETCH(qreal, ratio);
    if (move == Move::OpenOnSecond)
        swaymsg({QStringLiteral("focus output %1").arg(QLatin1String(DoubleOutput))});
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    if (move != Move::OpenOnSecond) {
        QTRY_COMPARE(practice->devicePixelRatio(), 1.0);
        QVERIFY(moveToOutput(practice, DoubleOutput));
        QTRY_COMPARE(practice->devicePixelRatio(), 2.0);
    }
    if (move == Move::ToSecondAndBack)
        QVERIFY(moveToOutput(practice, SingleOutput));
    QTRY_COMPARE(practice->devicePixelRatio(), ratio);
    QTest::qWait(300);
    settle();

    // Every pixel outside the buttons as the elements composed afresh at the output's scale:
    // the labels' text drawn at its device pixels, not at one pixel and doubled.
    const QImage shown = storePixels(practice);
    QCOMPARE(shown.size(), practice->fieldDisplay().field()->size() * ratio);
    QCOMPARE(firstDifference(shown, freshPixels(practice->stage(), ratio),
                             buttonPlaces(practice, ratio)),
             QPoint(-1, -1));
    if (ratio == 2.0)
        QVERIFY(!doubledPixels(labelPixels(practice, "Label1", shown)));
}

void tst_OutputScale::theWindowIsPaintedWholeAtItsOutputsNewScale_data()
{
    QTest::addColumn<bool>("whileOpening");
    QTest::addColumn<FirstPaint>("paint");
    QTest::newRow("while it opens, then a button") << true << FirstPaint::ByQt;
    QTest::newRow("while it opens, then the field") << true << FirstPaint::FieldAtOnce;
    QTest::newRow("once it is shown, then a button") << false << FirstPaint::ByQt;
    QTest::newRow("once it is shown, then the field") << false << FirstPaint::FieldAtOnce;
}

void tst_OutputScale::theWindowIsPaintedWholeAtItsOutputsNewScale()
{
    QFETCH(bool, whileOpening);
    QFETCH(FirstPaint, paint);
    FormWindow *practice = navigator->openWindow(FormId::Form2);
    // Before the loop runs, the window is made at scale 1 and its first frame drawn at it; the
    // compositor tells it the new scale once it shows it on the output.
    if (whileOpening)
        doubleScale(SingleOutput);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    QVERIFY(nodeOf(practice));
    QTest::qWait(300);
    if (!whileOpening) {
        doubleScale(SingleOutput);
        QTest::qWait(300);
    }
    settle();
    // Qt 6.4 takes the new scale only where the compositor first shows the window, and keeps
    // a window already shown at its old one; the window is whole at whichever it took.
    const qreal ratio = practice->windowHandle()->devicePixelRatio();
    if (whileOpening)
        QCOMPARE(ratio, 2.0);
    if (paint == FirstPaint::ByQt)
        practice->fieldDisplay().field()->findChild<QPushButton *>()->update();
    else
        practice->fieldDisplay().field()->paintNow(QRect(0, 0, 10, 10), Field::Ask::FlightStep);
    settle();

    const QImage whole = practice->backingStore()->handle()->toImage();
    QCOMPARE(whole.size(), practice->size() * ratio);
    QCOMPARE(firstUnpainted(whole), QPoint(-1, -1));
    QCOMPARE(firstDifference(storePixels(practice), freshPixels(practice->stage(), ratio),
                             buttonPlaces(practice, ratio)),
             QPoint(-1, -1));
}

QTEST_MAIN(tst_OutputScale)
#include "tst_outputscale.moc"

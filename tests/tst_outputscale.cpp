// A window on an output of another scale draws its field at that output's device pixels: on
// sway with two outputs (tests/desktop.sh starts it), HEADLESS-1 at scale 1 and HEADLESS-2 at
// scale 2, whether the window opens on the second or is moved there and back.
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
    const qreal ratio = field.width() / qreal(window->field()->width());
    const QRect box = window->scene().labelRect(window->stage().indexOf(label));
    return field.copy(QRectF(QPointF(box.topLeft()) * ratio, QSizeF(box.size()) * ratio).toRect());
}

enum class Move { OpenOnSecond, ToSecond, ToSecondAndBack };

} // namespace

Q_DECLARE_METATYPE(Move)

class tst_OutputScale : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theFieldIsDrawnAtTheScaleOfItsOutput_data();
    void theFieldIsDrawnAtTheScaleOfItsOutput();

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
    QCOMPARE(shown.size(), practice->field()->size() * ratio);
    QCOMPARE(firstDifference(shown, freshPixels(practice->stage(), ratio),
                             buttonPlaces(practice, ratio)),
             QPoint(-1, -1));
    if (ratio == 2.0)
        QVERIFY(!doubledPixels(labelPixels(practice, "Label1", shown)));
}

QTEST_MAIN(tst_OutputScale)
#include "tst_outputscale.moc"

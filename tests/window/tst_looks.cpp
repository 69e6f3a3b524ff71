// Every window's first frame, pixel for pixel against the images in tests/looks/: a changed
// caption, font, colour, line or position shows here. Only the edges of glyphs may differ a
// little, since they are blended. To record the images afresh when a change of look is meant:
//     PICORADO_RECORD_LOOKS=1 ctest --test-dir build -R tst_looks
// The images hold Qt's own drawing of text, buttons and the menu bar as the Qt releases of
// Debian 12 and 13 draw them. A later Qt may draw those otherwise (a caption a shade lighter,
// an underline a pixel lower): there a difference inside a label, a button or the menu bar is
// only reported, while everything else the game draws itself (the field's colours, lines and
// pictures, and where each widget stands) must still match.
#include "gamefixture.h"
#include "storedlook.h"

#include "look/typeface.h"
#include "stagewindow.h"

#include <QBackingStore>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qpa/qplatformbackingstore.h>

#include <cstdlib>

using namespace GameFixture;

namespace {

// A button's frame and the light line inside it, in layout pixels: drawn, not text.
constexpr int ButtonEdge = 2;

// The areas in device pixels, each widened to the whole device pixels it meets.
QList<QRect> scaled(QList<QRect> areas, qreal ratio)
{
    for (QRect &r : areas) {
        r = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                    .toAlignedRect();
    }
    return areas;
}

// The window's labels, in its own layout pixels.
QList<QRect> labelAreas(FormWindow *window)
{
    QList<QRect> areas;
    const QPoint fieldAt = window->fieldDisplay().field()->mapTo(window, QPoint(0, 0));
    const StageWindow &stage = window->stage();
    for (int i = 0; i < stage.count(); ++i) {
        if (stage.element(i).kind == ElementKind::Label)
            areas.append(window->fieldDisplay().places().labelRect(i).translated(fieldAt));
    }
    return areas;
}

// Where the window shows text, in its own layout pixels: labels, button captions and menu
// titles.
QList<QRect> textAreas(FormWindow *window)
{
    QList<QRect> areas = labelAreas(window);
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        areas.append(button->rect()
                             .adjusted(ButtonEdge, ButtonEdge, -ButtonEdge, -ButtonEdge)
                             .translated(button->mapTo(window, QPoint(0, 0))));
    }
    if (auto *bar = qobject_cast<QMenuBar *>(window->menuWidget())) {
        const QPoint barAt = bar->mapTo(window, QPoint(0, 0));
        for (QAction *action : bar->actions())
            areas.append(bar->actionGeometry(action).translated(barAt));
    }
    return areas;
}

// Where Qt draws text or a widget by itself, in the window's own layout pixels: the labels,
// the buttons and the menu bar.
QList<QRect> qtDrawnAreas(FormWindow *window)
{
    QList<QRect> areas = labelAreas(window);
    for (QPushButton *button : window->findChildren<QPushButton *>())
        areas.append(QRect(button->mapTo(window, QPoint(0, 0)), button->size()));
    if (QWidget *bar = window->menuWidget())
        areas.append(QRect(bar->mapTo(window, QPoint(0, 0)), bar->size()));
    return areas;
}

} // namespace

class tst_Looks : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowOpensLookingAsRecorded_data();
    void everyWindowOpensLookingAsRecorded();
};

void tst_Looks::everyWindowOpensLookingAsRecorded_data()
{
    addEveryWindow();
}

void tst_Looks::everyWindowOpensLookingAsRecorded()
{
    QFETCH(FormId, id);
    // The first frame is the one before any ship has drifted.
    Navigator navigator;
    TickHold hold(navigator.scheduler());
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(window);
    QSignalSpy ticks(window, &FormWindow::ticked);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    QCOMPARE(ticks.count(), 0);

    const qreal ratio = window->devicePixelRatio();
    QVERIFY2(ratio == 1.0 || ratio == 2.0,
             qPrintable(QStringLiteral("no images are kept at ratio %1").arg(ratio)));
    // What the window's backing store holds: the whole window as it was drawn.
    QImage shown
            = window->backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown.size(), window->size() * ratio);

    const StoredLook look(QStringLiteral(LOOKS_DIR), window->objectName(), ratio);
    if (StoredLook::isRecording()) {
        QVERIFY2(look.record(shown), qPrintable(look.path()));
        qInfo("recorded %s", qPrintable(look.path()));
        return;
    }
    const QString differs = look.compare(shown, scaled(textAreas(window), ratio),
                                         scaled(qtDrawnAreas(window), ratio));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// The offscreen platform draws into plain images, the same on every machine; its own theme
// gives the Fusion style and Qt's standard palette. A desktop reaches the drawing through the
// variables cleared here (a platform theme, a style, the font resolution and scaling) and
// through fontconfig's user files and fonts, which a private home hides; only QT_SCALE_FACTOR,
// which picks the images, is kept. Fusion is set again against a -style argument.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *name :
         {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY",
          "QT_DEVICE_PIXEL_RATIO", "QT_AUTO_SCREEN_SCALE_FACTOR", "FONTCONFIG_FILE",
          "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
          "XDG_CACHE_HOME"})
        qunsetenv(name);
    QTemporaryDir home;
    if (!home.isValid())
        return EXIT_FAILURE;
    qputenv("HOME", QFile::encodeName(home.path()));

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // As the game starts: every text without a font of its own is in the game's face.
    QApplication::setFont(Typeface::font({}));
    tst_Looks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_looks.moc"

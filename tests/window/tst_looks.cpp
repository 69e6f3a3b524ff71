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

#include "look/typeface.h"
#include "stagewindow.h"

#include <QBackingStore>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qpa/qplatformbackingstore.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace GameFixture;

namespace {

// How far a blended glyph pixel may stray in each colour channel; every other pixel must be
// exactly as stored.
constexpr int GlyphTolerance = 16;
// Around each glyph pixel, how far its blended fringe reaches, in device pixels.
constexpr int GlyphFringe = 1;
// A button's frame and the light line inside it, in layout pixels: drawn, not text.
constexpr int ButtonEdge = 2;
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

bool recording()
{
    return qEnvironmentVariableIntValue("PICORADO_RECORD_LOOKS") != 0;
}

QString imageName(const QString &window, qreal ratio)
{
    return QStringLiteral("%1@%2x.png").arg(window).arg(ratio);
}

QRect scaled(const QRect &r, qreal ratio)
{
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
            .toAlignedRect();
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

    const QString name = imageName(window->objectName(), ratio);
    const QString storedPath = QDir(QStringLiteral(LOOKS_DIR)).filePath(name);
    if (recording()) {
        QVERIFY2(compact(shown).save(storedPath, "PNG", SmallestFile), qPrintable(storedPath));
        qInfo("recorded %s", qPrintable(storedPath));
        return;
    }

    // What the player would have seen, and where it differs, go beside the test's executable.
    const QDir failures(QCoreApplication::applicationDirPath() + QStringLiteral("/looks-failed"));
    const QString actualPath = failures.filePath(
            QString(name).replace(QStringLiteral(".png"), QStringLiteral("-actual.png")));
    const QString diffPath = failures.filePath(
            QString(name).replace(QStringLiteral(".png"), QStringLiteral("-diff.png")));
    QFile::remove(actualPath);
    QFile::remove(diffPath);
    const auto keepActual = [&] {
        failures.mkpath(QStringLiteral("."));
        shown.save(actualPath);
    };

    QImage stored(storedPath);
    if (stored.isNull()) {
        keepActual();
        QFAIL(qPrintable(QStringLiteral("no stored image %1; the window looks like %2")
                                 .arg(storedPath, actualPath)));
    }
    stored = stored.convertToFormat(QImage::Format_RGB32);
    if (stored.size() != shown.size()) {
        keepActual();
        QFAIL(qPrintable(QStringLiteral("%1 is %2 × %3 pixels, the window %4 × %5: %6")
                                 .arg(storedPath)
                                 .arg(stored.width())
                                 .arg(stored.height())
                                 .arg(shown.width())
                                 .arg(shown.height())
                                 .arg(actualPath)));
    }

    QList<QRect> areas = textAreas(window);
    for (QRect &area : areas)
        area = scaled(area, ratio);
    const QImage glyphs = glyphMask(stored, areas);
    // On a Qt whose drawing the images were not checked against, what differs inside a label,
    // a button or the menu bar is Qt's drawing, not the game's.
    QList<QRect> qtDrawn;
    if (QLibraryInfo::version() >= FirstUncheckedQt) {
        for (const QRect &area : qtDrawnAreas(window))
            qtDrawn.append(scaled(area, ratio));
    }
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
    if (differing > 0) {
        QFAIL(qPrintable(
                QStringLiteral("%1 from %2, the first at %3,%4 (stored #%5, shown #%6); the "
                               "window: %7, the difference: %8")
                        .arg(differing == 1 ? QStringLiteral("1 pixel differs")
                                            : QStringLiteral("%1 pixels differ").arg(differing))
                        .arg(storedPath)
                        .arg(first->x())
                        .arg(first->y())
                        .arg(stored.pixel(*first) & 0xffffff, 6, 16, QLatin1Char('0'))
                        .arg(shown.pixel(*first) & 0xffffff, 6, 16, QLatin1Char('0'))
                        .arg(actualPath, diffPath)));
    }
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

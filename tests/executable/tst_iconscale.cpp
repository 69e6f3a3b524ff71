// The desktop icons as the build makes them: the icon tool run into a temporary folder with the
// window icon and the versions drawn for the small sizes, every size the package installs.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

// The icon tool, as the build made it beside this test.
constexpr auto iconTool = PICORADO_ICONSCALE;
// The window icon, which the icons for 40 pixels and more enlarge.
constexpr auto windowIcon = "icon.xpm";
// The pictures drawn for the sizes below the window icon's 40 × 40.
constexpr std::array smallPictures = {"icon-16.xpm", "icon-22.xpm", "icon-24.xpm", "icon-32.xpm"};
// How long the tool may take, in milliseconds.
constexpr int toolTimeout = 30000;

QString asset(const QString &file)
{
    return QDir(QFINDTESTDATA("../../assets")).filePath(file);
}

QImage picture(const QString &file)
{
    return QImage(asset(file)).convertToFormat(QImage::Format_ARGB32);
}

struct ToolRun
{
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QString &outDir, const QStringList &pictures, const QStringList &sizes)
{
    QProcess tool;
    tool.start(QString::fromUtf8(iconTool),
               QStringList {outDir, QStringLiteral("picorado")} + pictures
                       + QStringList {QStringLiteral("--")} + sizes);
    if (!tool.waitForFinished(toolTimeout) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
}

// The rectangle of the icon's pixels that are not fully transparent.
QRect visibleRect(const QImage &icon)
{
    QRect visible;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (qAlpha(icon.pixel(x, y)) != 0)
                visible |= QRect(x, y, 1, 1);
        }
    }
    return visible;
}

} // namespace

class tst_IconScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachIconHasItsSize_data();
    void eachIconHasItsSize();
    void theIconShowsItsPictureInWholeBlocks_data();
    void theIconShowsItsPictureInWholeBlocks();
    void thePictureIsCentredOnATransparentSquare_data();
    void thePictureIsCentredOnATransparentSquare();
    void aSizeWithoutACleanPictureIsRefusedAndNothingWritten_data();
    void aSizeWithoutACleanPictureIsRefusedAndNothingWritten();

private:
    void addSizes();
    QImage icon(int size) const;

    QTemporaryDir m_outDir;
};

void tst_IconScale::initTestCase()
{
    QVERIFY(m_outDir.isValid());
    QStringList pictures {asset(windowIcon)};
    for (const char *file : smallPictures)
        pictures.append(asset(QString::fromLatin1(file)));
    const ToolRun run = runTool(m_outDir.path(), pictures,
                                {"16", "22", "24", "32", "48", "64", "128", "256"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
}

// Every size the package installs, with the picture it must show and the whole number by which
// each of that picture's pixels is enlarged.
void tst_IconScale::addSizes()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("factor");
    QTest::newRow("16: drawn for 16") << 16 << "icon-16.xpm" << 1;
    QTest::newRow("22: drawn for 22") << 22 << "icon-22.xpm" << 1;
    QTest::newRow("24: drawn for 24") << 24 << "icon-24.xpm" << 1;
    QTest::newRow("32: drawn for 32") << 32 << "icon-32.xpm" << 1;
    QTest::newRow("48: window icon 1x") << 48 << windowIcon << 1;
    QTest::newRow("64: window icon 1x") << 64 << windowIcon << 1;
    QTest::newRow("128: window icon 3x") << 128 << windowIcon << 3;
    QTest::newRow("256: window icon 6x") << 256 << windowIcon << 6;
}

QImage tst_IconScale::icon(int size) const
{
    return QImage(QStringLiteral("%1/%2x%2/apps/picorado.png").arg(m_outDir.path()).arg(size))
            .convertToFormat(QImage::Format_ARGB32);
}

void tst_IconScale::eachIconHasItsSize_data()
{
    addSizes();
}

void tst_IconScale::eachIconHasItsSize()
{
    QFETCH(int, size);
    const QImage made = icon(size);
    QVERIFY(!made.isNull());
    QCOMPARE(made.size(), QSize(size, size));
}

void tst_IconScale::theIconShowsItsPictureInWholeBlocks_data()
{
    addSizes();
}

// Each pixel of the picture fills one factor × factor block of the icon in its own colour, so no
// row or column of the picture comes out wider than another and none is left out. At factor 1
// this is the picture pixel for pixel.
void tst_IconScale::theIconShowsItsPictureInWholeBlocks()
{
    QFETCH(int, size);
    QFETCH(QString, source);
    QFETCH(int, factor);
    const QImage made = icon(size);
    const QImage original = picture(source);
    QVERIFY(!made.isNull());
    QVERIFY(!original.isNull());
    const QPoint corner((size - factor * original.width()) / 2,
                        (size - factor * original.height()) / 2);
    for (int y = 0; y < original.height(); ++y) {
        for (int x = 0; x < original.width(); ++x) {
            for (int by = 0; by < factor; ++by) {
                for (int bx = 0; bx < factor; ++bx) {
                    const QPoint at = corner + QPoint(x * factor + bx, y * factor + by);
                    if (made.pixel(at) != original.pixel(x, y)) {
                        QFAIL(qPrintable(
                                QStringLiteral("icon pixel (%1, %2) is #%3, but picture "
                                               "pixel (%4, %5) is #%6")
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(made.pixel(at), 8, 16, QLatin1Char('0'))
                                        .arg(x)
                                        .arg(y)
                                        .arg(original.pixel(x, y), 8, 16, QLatin1Char('0'))));
                    }
                }
            }
        }
    }
}

void tst_IconScale::thePictureIsCentredOnATransparentSquare_data()
{
    addSizes();
}

// What is not the picture is fully transparent, the picture itself has no see-through pixel,
// and the transparent margins are as wide on the left as on the right, above as below.
void tst_IconScale::thePictureIsCentredOnATransparentSquare()
{
    QFETCH(int, size);
    QFETCH(QString, source);
    QFETCH(int, factor);
    const QImage made = icon(size);
    QVERIFY(!made.isNull());
    const QRect visible = visibleRect(made);
    QCOMPARE(visible.size(), factor * picture(source).size());
    QCOMPARE(visible.left(), size - 1 - visible.right());
    QCOMPARE(visible.top(), size - 1 - visible.bottom());
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        for (int x = visible.left(); x <= visible.right(); ++x)
            QCOMPARE(qAlpha(made.pixel(x, y)), 255);
    }
}

void tst_IconScale::aSizeWithoutACleanPictureIsRefusedAndNothingWritten_data()
{
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("sizes");
    QTest::newRow("below the window icon, nothing drawn for it")
            << QStringList {windowIcon, "icon-16.xpm"} << QStringList {"48", "20"};
    QTest::newRow("not a size") << QStringList {windowIcon} << QStringList {"48", "big"};
    QTest::newRow("picture missing")
            << QStringList {windowIcon, "icon-8.xpm"} << QStringList {"48"};
}

void tst_IconScale::aSizeWithoutACleanPictureIsRefusedAndNothingWritten()
{
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, sizes);
    QTemporaryDir outDir;
    QVERIFY(outDir.isValid());
    QStringList files;
    for (const QString &file : pictures)
        files.append(asset(file));
    const ToolRun run = runTool(outDir.path(), files, sizes);
    QCOMPARE_NE(run.exitCode, 0);
    QVERIFY(!run.errors.isEmpty());
    QCOMPARE(QDir(outDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(tst_IconScale)
#include "tst_iconscale.moc"

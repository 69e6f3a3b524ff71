/*
 * Checks real windows, opened through a Navigator, against tables of client sizes, captions and
 * screen corners, and the menus against fixed lists. Qt Test runs init and cleanup around each
 * data row as well as each plain test, so a row starts with a Navigator of its own. The _data
 * functions fill the rows, and the test of the same name fetches them by column name, so names and
 * types must agree on both sides.
 */
#include "gamefixture.h"

#include "stages.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

using namespace GameFixture;

class tst_Windows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyWindowHasItsClientSizeCaptionIconAndFixedBorder_data();
    void everyWindowHasItsClientSizeCaptionIconAndFixedBorder();
    void placedWindowsPutTheirClientAreaAtTheGivenScreenPosition_data();
    void placedWindowsPutTheirClientAreaAtTheGivenScreenPosition();
    void menuBarsListTheirItemsInOrderWithAccessKeys();

private:
    Navigator *navigator = nullptr;
};

void tst_Windows::init()
{
    navigator = new Navigator;
}

void tst_Windows::cleanup()
{
    // Runs even when a failed check has returned early from the test, which is why no test deletes
    // the navigator itself.
    delete navigator;
    navigator = nullptr;
}

void tst_Windows::everyWindowHasItsClientSizeCaptionIconAndFixedBorder_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("caption");
    // Qt Test stores a streamed string literal as a QString, which matches the type of the caption
    // column.
    QTest::newRow("Form1") << FormId::Form1 << QSize(554, 539) << "ピコラド";
    QTest::newRow("Form2") << FormId::Form2 << QSize(500, 573) << "ピコラド";
    QTest::newRow("Form3") << FormId::Form3 << QSize(685, 621) << "ピコラド";
    QTest::newRow("Form4") << FormId::Form4 << QSize(817, 538) << "できるか！！";
    QTest::newRow("Form5") << FormId::Form5 << QSize(800, 536) << "ガンガレ";
    QTest::newRow("Form6") << FormId::Form6 << QSize(336, 526) << "捕らえろ";
    QTest::newRow("Form7") << FormId::Form7 << QSize(690, 630) << "ピコラド";
    QTest::newRow("Form10") << FormId::Form10 << QSize(513, 491) << "ブラインド射撃";
}

void tst_Windows::everyWindowHasItsClientSizeCaptionIconAndFixedBorder()
{
    QFETCH(FormId, id);
    QFETCH(QSize, client);
    QFETCH(QString, caption);

    FormWindow *window = navigator->openWindow(id);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->fieldDisplay().field()->size(), client);
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY(!window->windowIcon().isNull());
    // QImage equality also compares size and format, so both sides are converted to one format,
    // which drops transparency too.
    QCOMPARE(window->windowIcon().pixmap(40, 40).toImage().convertToFormat(QImage::Format_RGB32),
             QImage(QStringLiteral(ASSETS_DIR "/icon.xpm")).convertToFormat(QImage::Format_RGB32));
    // Not resizable, with a close box but no minimise or maximise button.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // The native window handle is null until the window has been created, so this relies on the
    // wait for exposure above.
    const Qt::WindowFlags flags = window->windowHandle()->flags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // The client area lies below the menu bar, if there is one.
    const int menuHeight = window->menuWidget() ? window->menuWidget()->height() : 0;
    // With a menu bar 22 pixels high, Form1's field must start at y = 22 and its window be 539 +
    // 22 = 561 high; without one, 0 and 539.
    QCOMPARE(window->fieldDisplay().field()->y(), menuHeight);
    QCOMPARE(window->height(), client.height() + menuHeight);
}

void tst_Windows::placedWindowsPutTheirClientAreaAtTheGivenScreenPosition_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<QPoint>("corner");
    QTest::newRow("Form1") << FormId::Form1 << QPoint(172, 75);
    QTest::newRow("Form2") << FormId::Form2 << QPoint(223, 113);
    QTest::newRow("Form3") << FormId::Form3 << QPoint(314, 75);
    QTest::newRow("Form4") << FormId::Form4 << QPoint(146, 80);
    QTest::newRow("Form5") << FormId::Form5 << QPoint(172, 93);
    QTest::newRow("Form10") << FormId::Form10 << QPoint(171, 44);
}

void tst_Windows::placedWindowsPutTheirClientAreaAtTheGivenScreenPosition()
{
    QFETCH(FormId, id);
    QFETCH(QPoint, corner);
    FormWindow *window = navigator->openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Retries while events are handled, as the window system may move a window after it is
    // exposed. The point is the field's top left corner, so frame and menu bar lie above it.
    QTRY_COMPARE(window->fieldDisplay().field()->mapToGlobal(QPoint(0, 0)), corner);
}

void tst_Windows::menuBarsListTheirItemsInOrderWithAccessKeys()
{
    FormWindow *title = navigator->openWindow(FormId::Form1);
    QVERIFY(title->menuWidget());
    QStringList titles;
    for (QAction *menu : title->menuBar()->actions())
        titles << menu->text();
    // The parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(titles, (QStringList {"ファイル", "ステージ選択", "ヘルプ"}));
    QAction *end = menuItem(title, "Menu_End");
    QCOMPARE(end->text(), QStringLiteral("終了(&X)"));
    // Shown without its ampersand, with X as its access key.
    QCOMPARE(end->iconText(), QStringLiteral("終了(X)"));

    FormWindow *practice = navigator->openWindow(FormId::Form2);
    QStringList items;
    // Joins object name and text, so one comparison covers both, and the order: Stage 2 comes
    // before Stage 1.
    for (QAction *item : practice->menuBar()->actions().first()->menu()->actions())
        items << item->objectName() + QLatin1Char(' ') + item->text();
    QCOMPARE(items, (QStringList {"Menu_stage2 Stage 2", "Menu_stage1 Stage 1"}));
    // Asks menuWidget(), because menuBar() would create an empty bar where there is none.
    QVERIFY(!navigator->openWindow(FormId::Form7)->menuWidget());
}

QTEST_MAIN(tst_Windows)
#include "tst_windows.moc"

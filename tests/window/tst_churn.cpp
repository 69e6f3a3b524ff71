#include "gamefixture.h"

#include "replay.h"
#include "stages.h"

#include <QPointer>
#include <QTest>

using namespace GameFixture;

namespace {

// Openings of every window in each test.
constexpr int Rounds = 500;
// Every so many rounds the play in between fires a shot as well.
constexpr int FireEvery = 50;

std::vector<FormId> everyWindow()
{
    std::vector<FormId> ids {FormId::Form1};
    for (const StageDefinition *stage : Stages::all())
        ids.push_back(stage->id);
    return ids;
}

} // namespace

class tst_Churn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyWindowOpenedAndClosedInTurns();
    void everyWindowOpenedAndClosedAllAtOnce();

private:
    FormWindow *openAfresh(FormId id);
    void play(FormWindow *window, int round);
    void closeAndForget(FormWindow *window);

    Navigator *navigator = nullptr;
    QTimer answerer; // presses OK on the box a hit in the play brings up
    int baseline = 0;
    int ticksAfterClose = 0;
};

void tst_Churn::initTestCase()
{
    // Every window closes hundreds of times here; the program must not end in between.
    QApplication::setQuitOnLastWindowClosed(false);
    answerer.setInterval(5);
    connect(&answerer, &QTimer::timeout, this, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answerer.start();
}

void tst_Churn::init()
{
    navigator = new Navigator;
    baseline = int(QApplication::topLevelWidgets().size());
    ticksAfterClose = 0;
}

void tst_Churn::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

FormWindow *tst_Churn::openAfresh(FormId id)
{
    FormWindow *window = navigator->openWindow(id);
    if (!window)
        return nullptr;
    // Built from its definition: every element where the definition puts it, every caption as
    // designed, the clock started by the load step.
    const StageWindow designed(*Navigator::definition(id));
    if (Replay::state(window->stage()) != Replay::state(designed))
        return nullptr;
    if (window->fieldDisplay().isClockActive() != (id != FormId::Form1))
        return nullptr;
    connect(window, &FormWindow::ticked, this, [this, window] {
        if (!window->isVisible())
            ++ticksAfterClose;
    });
    return window;
}

void tst_Churn::play(FormWindow *window, int round)
{
    StageWindow &stage = window->stage();
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        const Command command
                = stage.element(stage.indexOf(b->objectName().toStdString())).click.command;
        if (command == Command::MoveLauncher
            || (command == Command::FireShot && round % FireEvery == 0))
            b->click();
    }
    if (stage.interval() > 0)
        window->runTick();
    QCoreApplication::processEvents();
}

void tst_Churn::closeAndForget(FormWindow *window)
{
    QPointer<FormWindow> old = window;
    QVERIFY(window->close());
    QVERIFY(!window->fieldDisplay().isClockActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
}

void tst_Churn::everyWindowOpenedAndClosedInTurns()
{
    for (int round = 0; round < Rounds; ++round) {
        for (FormId id : everyWindow()) {
            FormWindow *window = openAfresh(id);
            QVERIFY2(window, qPrintable(QStringLiteral("round %1").arg(round)));
            play(window, round);
            closeAndForget(window);
            if (QTest::currentTestFailed())
                return;
        }
    }
    QTest::qWait(250);
    QCOMPARE(ticksAfterClose, 0);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), baseline);
}

void tst_Churn::everyWindowOpenedAndClosedAllAtOnce()
{
    std::vector<FormId> ids = everyWindow();
    for (int round = 0; round < Rounds; ++round) {
        std::vector<FormWindow *> open;
        for (FormId id : ids) {
            open.push_back(openAfresh(id));
            QVERIFY2(open.back(), qPrintable(QStringLiteral("round %1").arg(round)));
        }
        for (FormWindow *window : open)
            play(window, round);
        // Let the clocks and the deferred paints of all of them run for a moment.
        if (round % FireEvery == 0)
            QTest::qWait(120);
        // Closed in a different order every round.
        std::rotate(open.begin(), open.begin() + round % open.size(), open.end());
        if (round % 2)
            std::reverse(open.begin(), open.end());
        for (FormWindow *window : open) {
            closeAndForget(window);
            if (QTest::currentTestFailed())
                return;
        }
    }
    QTest::qWait(250);
    QCOMPARE(ticksAfterClose, 0);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), baseline);
}

QTEST_MAIN(tst_Churn)
#include "tst_churn.moc"

// Play recorded from a real window, its clicks and its clock's ticks as the window handled
// them, replays through the rules alone to the window's state.
#include "gamefixture.h"
#include "replay.h"

#include <QTest>

#include <algorithm>
#include <cstdint>

using namespace GameFixture;

class tst_WindowReplay : public QObject
{
    Q_OBJECT

private slots:
    void playRecordedFromARealWindowReplaysToItsState_data();
    void playRecordedFromARealWindowReplaysToItsState();
};

void tst_WindowReplay::playRecordedFromARealWindowReplaysToItsState_data()
{
    // Each row is one window that is played and replayed in full, with its own Navigator and
    // recording.
    QTest::addColumn<FormId>("id");
    QTest::newRow("practice") << FormId::Form2;
    QTest::newRow("power settings") << FormId::Form3;
    QTest::newRow("blind") << FormId::Form10;
}

void tst_WindowReplay::playRecordedFromARealWindowReplaysToItsState()
{
    QFETCH(FormId, id);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Recorded after the window has handled each click and each tick.
    Replay recorded;
    // Random clicks are drawn from these buttons, so every one of them moves the launcher or
    // fires. Each button's object name is its key into the stage and, in the recording, the name
    // of the click.
    std::vector<QPushButton *> buttons;
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        const int index = window->stage().indexOf(b->objectName().toStdString());
        const Command command = window->stage().element(index).click.command;
        if (command != Command::MoveLauncher && command != Command::FireShot)
            continue;
        buttons.push_back(b);
        connect(b, &QPushButton::clicked, this,
                [&recorded, b] { recorded.click(b->objectName().toStdString()); });
    }
    QVERIFY(!buttons.empty());
    connect(window, &FormWindow::ticked, this, [&recorded] { recorded.tick(); });

    // A fixed seed gives the same clicks and pauses each run, with the unsigned product wrapping
    // at 32 bits. The first step gives 3554416254: its upper bits, 54236, modulo the button count
    // pick the button, and 13884438 % 60 gives an 18 ms pause.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        QTest::mouseClick(buttons[(seed >> 16) % buttons.size()], Qt::LeftButton);
        // The wait, 0 to 59 ms, runs the event loop, so ticks can fall between clicks.
        QTest::qWait(int((seed >> 8) % 60));
    }
    settle();
    const std::size_t ticks = std::count_if(recorded.events().begin(), recorded.events().end(),
                                            [](const PlayEvent &e) { return e.ticks > 0; });
    QVERIFY2(ticks > 0, "the window's clock never ticked while it was played");

    const std::string played = Replay::state(window->stage());
    // The second stage starts from the same definition and gets its events only from the
    // recording, which goes out to text and back first, so a loss in that round trip would show up
    // too.
    StageWindow again(*Stages::definition(id));
    Replay::parse(recorded.text()).play(again);
    QCOMPARE(QString::fromStdString(Replay::state(again)), QString::fromStdString(played));
}

QTEST_MAIN(tst_WindowReplay)
#include "tst_windowreplay.moc"

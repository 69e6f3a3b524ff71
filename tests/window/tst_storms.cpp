#include "blockfor.h"
#include "eventspy.h"
#include "gamefixture.h"
#include "xtestinput.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace GameFixture;

namespace {

void postHeldKey(QWidget *focus, Qt::Key key, int presses)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    for (int i = 0; i < presses; ++i)
        QCoreApplication::postEvent(
                focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text, i > 0));
    QCoreApplication::postEvent(focus,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// Clicks queued in one storm.
constexpr int StormClicks = 300;
// Key presses of one held key: the first press and its auto-repeats.
constexpr int HeldPresses = 60;

// The mark a tick leaves in the log of what was handled.
const QString TickMark = QStringLiteral("tick");

bool realInput()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Real X clicks through the server, from another connection, while the event thread is busy.
void fakeClicks(std::vector<QPoint> targets, std::atomic<bool> &done)
{
    {
        XTestInput input;
        for (const QPoint &at : targets) {
            input.moveTo(at);
            input.click();
        }
        input.sync();
    }
    done = true;
}

void postClick(QPushButton *button)
{
    const QPointF inside(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(inside);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, inside, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, inside, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

class tst_Storms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicksOnSeveralWindowsQueuedDuringAFlightAreHandledInOrder();
    void aHeldKeyQueuedDuringAFlight_data();
    void aHeldKeyQueuedDuringAFlight();

private:
    void logClicksAndTicks(FormWindow *window);
    // The clicks handled after the first entry of the log, and whether a tick came between
    // any two of them.
    QStringList clicksAfterFirst(bool &tickBetween) const;

    Navigator *navigator = nullptr;
    FormWindow *practice = nullptr;
    FormWindow *power = nullptr;
    QStringList handled;
};

void tst_Storms::init()
{
    navigator = new Navigator;
    practice = navigator->openWindow(FormId::Form2);
    power = navigator->openWindow(FormId::Form3);
    // Side by side, so that real clicks reach the buttons of both.
    practice->move(0, 0);
    power->move(practice->frameGeometry().right() + 20, 0);
    QVERIFY(QTest::qWaitForWindowExposed(practice));
    QVERIFY(QTest::qWaitForWindowExposed(power));
    logClicksAndTicks(practice);
    logClicksAndTicks(power);
    settle();
    // Ticks delivered while settling are no part of what a test records.
    handled.clear();
}

void tst_Storms::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

void tst_Storms::logClicksAndTicks(FormWindow *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        const QString name = window->objectName() + '.' + b->objectName();
        connect(b, &QPushButton::clicked, this, [this, name] { handled << name; });
    }
    connect(window, &FormWindow::ticked, this, [this] { handled << TickMark; });
}

QStringList tst_Storms::clicksAfterFirst(bool &tickBetween) const
{
    QStringList clicks;
    tickBetween = false;
    bool tickSeen = false;
    const qsizetype first = std::find_if(handled.begin(), handled.end(),
                                         [](const QString &entry) { return entry != TickMark; })
            - handled.begin();
    for (qsizetype i = first + 1; i < handled.size(); ++i) {
        if (handled[i] == TickMark) {
            tickSeen = true;
            continue;
        }
        tickBetween = tickBetween || tickSeen;
        clicks << handled[i];
    }
    return clicks;
}

void tst_Storms::clicksOnSeveralWindowsQueuedDuringAFlightAreHandledInOrder()
{
    // The move buttons of both windows and the two quick fire powers of the power stage.
    const std::vector<std::pair<FormWindow *, const char *>> choices = {
            {practice, "Command1"}, {practice, "Command2"}, {power, "Command1"},
            {power, "Command2"},    {power, "Command4"},    {power, "Command6"},
            {power, "Command10"},   {power, "Command12"},   {power, "Command13"},
            {power, "Command14"},
    };
    QStringList expected;
    std::vector<QPushButton *> storm;
    std::uint32_t seed = 2024;
    float practiceLeft = left(practice, "Picture1");
    float powerLeft = left(power, "Picture1");
    for (int i = 0; i < StormClicks; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const auto &[window, name] = choices[(seed >> 16) % choices.size()];
        QPushButton *b = button(window, name);
        QVERIFY(b);
        storm.push_back(b);
        expected << window->objectName() + '.' + name;
        const Binding &binding = window->stage().element(window->stage().indexOf(name)).click;
        if (binding.command == Command::MoveLauncher)
            (window == practice ? practiceLeft : powerLeft) += float(binding.step);
    }

    std::atomic<bool> sent = false;
    std::thread sender;
    if (realInput()) {
        std::vector<QPoint> targets;
        for (QPushButton *b : storm)
            targets.push_back(b->mapToGlobal(b->rect().center()));
        sender = std::thread(fakeClicks, targets, std::ref(sent));
    } else {
        for (QPushButton *b : storm)
            postClick(b);
        sent = true;
    }
    // The flight holds the thread while the storm queues up, and a while longer.
    button(practice, "Command3")->click();
    while (!sent)
        blockFor(10);
    blockFor(200);
    if (sender.joinable())
        sender.join();

    bool tickBetween = false;
    QTRY_VERIFY_WITH_TIMEOUT(clicksAfterFirst(tickBetween).size() >= StormClicks
                                     && handled.last() == TickMark,
                             20000);
    QCOMPARE(handled.first(), QStringLiteral("Form2.Command3"));
    const QStringList clicks = clicksAfterFirst(tickBetween);
    QCOMPARE(clicks.size(), expected.size());
    QCOMPARE(clicks, expected);
    QVERIFY2(!tickBetween, "a tick came between the queued clicks");
    QCOMPARE(left(practice, "Picture1"), practiceLeft);
    QCOMPARE(left(power, "Picture1"), powerLeft);
    QCOMPARE(left(power, "Picture3"), powerLeft + 100.0f);
}

void tst_Storms::aHeldKeyQueuedDuringAFlight_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("clickEveryPress");
    // Enter clicks on every press, the auto-repeated ones too; Space holds the button down
    // and clicks it once, when it comes up.
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
}

void tst_Storms::aHeldKeyQueuedDuringAFlight()
{
    QFETCH(int, key);
    QFETCH(bool, clickEveryPress);
    practice->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(practice));
    QPushButton *rightward = button(practice, "Command2");
    rightward->setFocus();
    QCOMPARE(QApplication::focusWidget(), rightward);
    settle();
    handled.clear();
    const float before = left(practice, "Picture1");
    // The presses of the key that reach the button, auto-repeated ones included.
    const EventSpy presses(rightward, {QEvent::KeyPress}, [key](QObject *, QEvent *event) {
        return static_cast<QKeyEvent *>(event)->key() == key;
    });

    // Xvfb does not auto-repeat keys pressed through XTest, so the held key's presses are
    // posted, as the platform delivers them, on every platform.
    postHeldKey(rightward, Qt::Key(key), HeldPresses);
    // A flight that leaves the focus where it is.
    button(practice, "Command3")->click();
    blockFor(200);

    bool tickBetween = false;
    QTRY_VERIFY_WITH_TIMEOUT(handled.last() == TickMark && !clicksAfterFirst(tickBetween).isEmpty(),
                             20000);
    // The key's clicks, then whatever ticks: nothing lost, nothing doubled.
    QTest::qWait(150);
    QVERIFY2(presses.count() > 1, qPrintable(QStringLiteral("%1 presses").arg(presses.count())));
    const int clicks = clickEveryPress ? presses.count() : 1;
    const QStringList seen = clicksAfterFirst(tickBetween);
    QCOMPARE(handled.first(), QStringLiteral("Form2.Command3"));
    QCOMPARE(seen, QStringList(clicks, QStringLiteral("Form2.Command2")));
    QVERIFY2(!tickBetween, "a tick came between the key's clicks");
    QCOMPARE(left(practice, "Picture1"), before + 100.0f * float(clicks));
}

QTEST_MAIN(tst_Storms)
#include "tst_storms.moc"

#include "gamefixture.h"

#include "playcheck.h"
#include "stages.h"

#include <QFile>
#include <QTest>

#include <cstdint>

#include <dlfcn.h>

Q_DECLARE_METATYPE(const StageDefinition *)

using namespace GameFixture;

namespace {

// How long each soak runs unless the environment asks for more (see docs/testing.md).
constexpr long long DefaultTicks = 1'000'000;
constexpr int DefaultSeconds = 20;
// On average one click in this many events; a click may follow a click (queued during a flight).
constexpr std::uint64_t ClickOdds = 96;
// What the resident memory may grow by, in KiB, once every window has warmed up.
constexpr long long FootprintSlackKiB = 4096;

long long fromEnvironment(const char *name, long long fallback)
{
    bool ok = false;
    const long long value = qgetenv(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// A small seeded generator whose sequence is the same on every platform.
struct SplitMix
{
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// AddressSanitizer holds freed memory back for a while, so the footprint says nothing there;
// its LeakSanitizer checks the same run for leaks instead.
bool underAddressSanitizer()
{
    return dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
}

long long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : -1;
}

} // namespace

class tst_Soak : public QObject
{
    Q_OBJECT

private slots:
    void rulesHoldOverLongPlay_data();
    void rulesHoldOverLongPlay();
    void everyWindowOpenKeepsAStableFootprint();
};

void tst_Soak::rulesHoldOverLongPlay_data()
{
    QTest::addColumn<const StageDefinition *>("stage");
    for (const StageDefinition *stage : Stages::all())
        QTest::newRow(stage->name.data()) << stage;
}

void tst_Soak::rulesHoldOverLongPlay()
{
    QFETCH(const StageDefinition *, stage);
    const long long ticks = fromEnvironment("PICORADO_SOAK_TICKS", DefaultTicks);
    PlayCheck play(*stage);
    const float fieldWidth = stage->clientWidth;
    SplitMix random {0x5eed0000u + static_cast<std::uint64_t>(stage->id)};
    const auto &buttons = play.buttons();
    QVERIFY(!buttons.empty());

    while (play.ticks() < ticks) {
        const std::uint64_t roll = random.next();
        std::string broken;
        if (roll % ClickOdds != 0) {
            broken = play.tick();
        } else {
            const int button = buttons[(roll >> 8) % buttons.size()];
            const int step = play.window().element(button).click.step;
            const bool move = play.window().element(button).click.command == Command::MoveLauncher;
            const float launcher = play.window().sprite(play.window().launcher()).left;
            // The plane wanders, but is not driven off for good: a move further out of the field
            // is not made.
            if (move && ((launcher < 0 && step < 0) || (launcher > fieldWidth && step > 0)))
                continue;
            broken = play.click(button);
        }
        if (!broken.empty())
            QFAIL(qPrintable(QStringLiteral("after %1 ticks and %2 flights: %3")
                                     .arg(play.ticks())
                                     .arg(play.flights())
                                     .arg(QString::fromStdString(broken))));
    }
    qInfo("%lld ticks, %lld flights, %lld hits", play.ticks(), play.flights(), play.hits());
    // The play reached what it is meant to check.
    QVERIFY(play.flights() > 0);
    QVERIFY(play.hits() > 0);
}

void tst_Soak::everyWindowOpenKeepsAStableFootprint()
{
    const int seconds = int(fromEnvironment("PICORADO_SOAK_SECONDS", DefaultSeconds));
    Navigator navigator;
    std::vector<FormWindow *> windows {navigator.openWindow(FormId::Form1)};
    for (const StageDefinition *stage : Stages::all())
        windows.push_back(navigator.openWindow(stage->id));
    std::vector<QPushButton *> buttons;
    std::vector<long long> ticks(windows.size(), 0);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        QVERIFY(QTest::qWaitForWindowExposed(windows[i]));
        connect(windows[i], &FormWindow::ticked, this, [&ticks, i] { ++ticks[i]; });
        const StageWindow &stage = windows[i]->stage();
        for (QPushButton *b : windows[i]->findChildren<QPushButton *>()) {
            const Command command
                    = stage.element(stage.indexOf(b->objectName().toStdString())).click.command;
            if (command == Command::MoveLauncher || command == Command::FireShot)
                buttons.push_back(b);
        }
    }

    // A player who clicks a move or fire button of some window every few dozen milliseconds
    // and answers every box soon. The box opens inside the player's own timer slot, where that
    // timer does not fire again, so a second one answers it.
    SplitMix random {0xf00d};
    QTimer player;
    player.setInterval(50);
    connect(&player, &QTimer::timeout, this, [&] {
        if (!QApplication::activeModalWidget())
            buttons[random.next() % buttons.size()]->click();
    });
    int boxes = 0;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    player.start();
    answer.start();

    QElapsedTimer clock;
    clock.start();
    const qint64 warmUp = qint64(seconds) * 1000 / 4;
    long long settled = -1;
    long long highest = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QTest::qWait(250);
        const long long now = residentKiB();
        if (settled < 0 && clock.elapsed() >= warmUp)
            settled = now;
        highest = std::max(highest, now);
    }
    player.stop();
    answer.stop();
    qInfo("resident after warm-up %lld KiB, highest later %lld KiB, %d boxes answered", settled,
          highest, boxes);
    QVERIFY(settled > 0);
    if (!underAddressSanitizer())
        QVERIFY2(highest - settled <= FootprintSlackKiB,
                 qPrintable(QStringLiteral("grew by %1 KiB").arg(highest - settled)));
    // Every stage window kept its clock going all along.
    for (std::size_t i = 1; i < windows.size(); ++i)
        QVERIFY2(ticks[i] >= seconds * 3, qPrintable(windows[i]->objectName()));
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"

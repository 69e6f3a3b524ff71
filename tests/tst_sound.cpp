// The alert sound: one ring a hit, started without waiting for it to end, through the sound
// theme where an output answers and through the display's bell where none does.
#include "bell.h"
#include "gamefixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace GameFixture;

namespace {

// Well under the bell sound's own length, with room for a loaded machine: a ring that waited
// for its sound, or for a server that does not answer, takes longer than this.
constexpr qint64 RingLimitMs = 150;

} // namespace

class tst_Sound : public QObject
{
    Q_OBJECT

private slots:
    void ringReturnsAtOnceAndPicksItsVoice_data();
    void ringReturnsAtOnceAndPicksItsVoice();
    void aHitRingsOnceWhileTheFlightRunsOn();

private:
    QTemporaryDir home;
};

void tst_Sound::ringReturnsAtOnceAndPicksItsVoice_data()
{
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<bool>("silentOutput");
    QTest::addColumn<Bell::Voice>("voice");

    // libcanberra offers no such driver: nothing answers, the display's bell rings instead.
    QTest::newRow("no sound driver") << QByteArray("none-such") << false << Bell::Voice::Display;
    // ALSA's null device takes the bell's samples: the sound theme's bell is played.
    QTest::newRow("an output that answers") << QByteArray() << true << Bell::Voice::SoundTheme;
}

void tst_Sound::ringReturnsAtOnceAndPicksItsVoice()
{
    QFETCH(QByteArray, driver);
    QFETCH(bool, silentOutput);
    QFETCH(Bell::Voice, voice);

    QVERIFY(home.isValid());
    if (silentOutput) {
        QFile asoundrc(home.filePath(QStringLiteral(".asoundrc")));
        QVERIFY(asoundrc.open(QIODevice::WriteOnly));
        asoundrc.write("pcm.!default { type null }\n");
        asoundrc.close();
        qputenv("HOME", home.path().toLocal8Bit());
    }
    if (driver.isEmpty())
        qunsetenv("CANBERRA_DRIVER");
    else
        qputenv("CANBERRA_DRIVER", driver);

    Bell bell;
    QSignalSpy rung(&bell, &Bell::rung);
    for (int ring = 1; ring <= 3; ++ring) {
        QElapsedTimer clock;
        clock.start();
        bell.ring();
        const qint64 took = clock.elapsed();
        QVERIFY2(took < RingLimitMs,
                 qPrintable(QStringLiteral("ring %1 took %2 ms").arg(ring).arg(took)));
        QCOMPARE(bell.lastVoice(), voice);
        QCOMPARE(rung.count(), ring);
    }
}

void tst_Sound::aHitRingsOnceWhileTheFlightRunsOn()
{
    qputenv("CANBERRA_DRIVER", "none-such");
    Navigator navigator;
    FormWindow *practice = navigator.openWindow(FormId::Form2);
    settle();
    StageWindow &stage = practice->stage();
    // The live ship over the resting shot: the climb hits it halfway up.
    stage.setLeft(stage.liveTarget(), 4000);
    QSignalSpy rung(&Bell::instance(), &Bell::rung);
    float shotTopAtRing = -1;
    connect(&Bell::instance(), &Bell::rung, this,
            [&] { shotTopAtRing = stage.sprite(stage.shot()).top; });

    QTest::mouseClick(button(practice, "Command3"), Qt::LeftButton);

    QCOMPARE(rung.count(), 1);
    QCOMPARE(caption(practice, "Label3"), std::string("1"));
    QCOMPARE(left(practice, "Picture2"), 4800.0f);
    // The ring came at the hit, high above the launcher, and the flight carried on to its end
    // after it: the shot is back on the launcher.
    QVERIFY2(shotTopAtRing > 0 && shotTopAtRing < 6000, qPrintable(QString::number(shotTopAtRing)));
    QCOMPARE(stage.sprite(stage.shot()).top, stage.sprite(stage.launcher()).top);
}

QTEST_MAIN(tst_Sound)
#include "tst_sound.moc"

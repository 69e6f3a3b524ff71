/*
 * Plays recorded and hand-written sequences on a StageWindow and compares the window with the
 * states or values expected. A recording is text: Replay::parse turns its lines into events, and
 * playing them clicks buttons and runs ticks in the order written. The recordings lie in
 * ../replays and are named after stage and kind, so a test learns from the file name which stage
 * to open. One test compares the states stored in the files, one checks that hits, misses and long
 * runs are covered, and the others work on short texts given here.
 */
#include "recordingdisplay.h"
#include "replay.h"

#include "stages.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

// Lets a test table hold a FormId in a column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(FormId)

namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Gives null for an unknown name, which the callers check before they build a window from the
// result.
const StageDefinition *stageNamed(const QString &name)
{
    for (const StageDefinition *stage : Stages::all()) {
        if (text(stage->name) == name)
            return stage;
    }
    return nullptr;
}

QDir recordings()
{
    // QFINDTESTDATA looks near the binary and the source, so the test need not be started from a
    // certain directory.
    return QDir(QFINDTESTDATA("../replays"));
}

} // namespace

class tst_Replay : public QObject
{
    Q_OBJECT

private slots:
    void recordedPlayReachesEveryRecordedState_data();
    void recordedPlayReachesEveryRecordedState();
    void everyStageHasRecordingsWithHitsAndMisses_data();
    void everyStageHasRecordingsWithHitsAndMisses();
    void handWorkedSequences_data();
    void handWorkedSequences();
    void aRecordingReadsBackFromItsText();
};

void tst_Replay::recordedPlayReachesEveryRecordedState_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir = recordings();
    // A new recording is picked up by its ending alone, with no list to extend.
    for (const QString &file : dir.entryList({"*.replay"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void tst_Replay::recordedPlayReachesEveryRecordedState()
{
    QFETCH(QString, path);
    // x-hits.replay gives x: baseName stops at the first dot and section at the first dash, so a
    // stage name can contain neither.
    const StageDefinition *def = stageNamed(QFileInfo(path).baseName().section('-', 0, 0));
    QVERIFY(def);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');

    // Played twice on fresh windows: the same sequence always reaches the same states.
    for (int run = 0; run < 2; ++run) {
        StageWindow window(*def);
        int checked = 0;
        for (int number = 0; number < lines.size(); ++number) {
            const std::string line = lines[number].toStdString();
            // A checkpoint: the window, as the lines above have left it, must match the rest of
            // this line byte for byte. The file is read without text conversion, so a carriage
            // return at the end would count as a difference.
            if (line.starts_with("= ")) {
                const std::string seen = Replay::state(window);
                QVERIFY2(seen == line.substr(2),
                         qPrintable(QStringLiteral("line %1: %2")
                                            .arg(number + 1)
                                            .arg(QString::fromStdString(seen))));
                ++checked;
                continue;
            }
            // Lines are played one at a time to keep the window in step with the checkpoints.
            // Notes and blank lines give no events.
            Replay::parse(line).play(window);
        }
        // Without this, a file that holds no checkpoint would pass though nothing was compared.
        QVERIFY(checked > 0);
    }
}

void tst_Replay::everyStageHasRecordingsWithHitsAndMisses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    const QDir dir = recordings();
    for (const StageDefinition *stage : Stages::all()) {
        for (const char *kind : {"hits", "misses", "long"}) {
            // The names are built from the list of stages and not read from the directory, so a
            // stage that lacks one of its three recordings fails when the file is opened.
            const QString file = text(stage->name) + '-' + kind + ".replay";
            QTest::newRow(qPrintable(file)) << dir.filePath(file) << QString::fromLatin1(kind);
        }
    }
}

void tst_Replay::everyStageHasRecordingsWithHitsAndMisses()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray recorded = file.readAll();
    const StageDefinition *def = stageNamed(QFileInfo(path).baseName().section('-', 0, 0));
    QVERIFY(def);

    StageWindow window(*def);
    // Attached before the first event, so that its beep count covers the whole play.
    RecordingDisplay counter(window);
    const Replay replay = Replay::parse(recorded.toStdString());
    int flights = 0;
    int longestRun = 0;
    for (const PlayEvent &event : replay.events()) {
        // Ticks in a row are joined into one event, so the largest count is the longest stretch
        // without a click.
        longestRun = std::max(longestRun, event.ticks);
        // -1 for a name the window lacks, so the index is tested before element() gets it.
        const int index = window.indexOf(event.button);
        // A shot is known by the command behind the button, which leaves the button's name open.
        if (event.kind == PlayEvent::Kind::Click && index >= 0
            && window.element(index).click.command == Command::FireShot)
            ++flights;
        Replay::apply(window, event);
    }
    // A play without shots has no beeps either, and would pass as a recording of misses.
    QVERIFY2(flights > 0, "a recording without a single shot");
    int mostWraps = 0;
    for (const auto &[ship, wraps] : counter.wraps)
        mostWraps = std::max(mostWraps, wraps);

    if (kind == QLatin1String("hits")) {
        // The first line says how many hits the play scored.
        const QByteArray first = recorded.left(recorded.indexOf('\n'));
        // In "with 12 hits" the number starts six characters after the blank before "with", and
        // the next blank ends it. toInt gives 0 for a word that is no number, and the check that
        // said is positive catches that.
        const int with = first.indexOf(" with ");
        QVERIFY2(with > 0 && first.contains(" hits"), first.constData());
        const int said = first.mid(with + 6).split(' ').first().toInt();
        QVERIFY(said > 0);
        // A hit beeps once, so the beeps count the hits.
        QCOMPARE(counter.beeps, said);
    } else if (kind == QLatin1String("misses")) {
        QCOMPARE(counter.beeps, 0);
    } else {
        // Runs of ticks long enough for some ship to wrap again and again.
        QVERIFY2(longestRun >= 1000, qPrintable(QString::number(longestRun)));
        QVERIFY2(mostWraps >= 3, qPrintable(QString::number(mostWraps)));
    }
}

void tst_Replay::handWorkedSequences_data()
{
    QTest::addColumn<FormId>("id");
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");
    // The practice ship (2175 wide, from 5040, -60 a tick) still shows after 120 ticks and
    // restarts on tick 121.
    QTest::newRow("practice ship after 120 ticks") << FormId::Form2 << "tick 120"
                                                   << "Picture2"
                                                   << "-2160";
    QTest::newRow("practice ship wraps on tick 121") << FormId::Form2 << "tick 121"
                                                     << "Picture2"
                                                     << "8910";
    // Tick 121 plus a lap of 185.
    QTest::newRow("practice ship wraps again 185 ticks later") << FormId::Form2 << "tick 306"
                                                               << "Picture2"
                                                               << "8910";
    // 8910 - 184 * 60 = -2130 leaves the right edge at 45, still in the field.
    QTest::newRow("practice ship one tick before that") << FormId::Form2 << "tick 305"
                                                        << "Picture2"
                                                        << "-2130";
    // Seven steps right put the first test point at 5120, inside the ship at 5040.
    const QString sevenRightAndFire = "click Command2\nclick Command2\nclick Command2\nclick "
                                      "Command2\nclick Command2\nclick Command2\nclick "
                                      "Command2\nclick Command3\n";
    // The clicks bring no ticks, so the ship is still at 5040 when the shot flies. The next rows
    // look at other effects of this same hit.
    QTest::newRow("practice hit counts one") << FormId::Form2 << sevenRightAndFire << "Label3"
                                             << "1";
    QTest::newRow("practice hit scores twenty") << FormId::Form2 << sevenRightAndFire << "Label5"
                                                << "20";
    // A hit puts the ship at 4800, whereas a wrap puts it at 8910.
    QTest::newRow("practice hit restarts the ship")
            << FormId::Form2 << sevenRightAndFire << "Picture2"
            << "4800";
    // Seven steps of 100 take the launcher from 4080 to 4780. The shot stood 240 to the right of
    // it before the flight and stands 100 to the right afterwards.
    QTest::newRow("the shot rests at the launcher + 100")
            << FormId::Form2 << sevenRightAndFire << "Picture3"
            << "4880";
    // Two steps put the test point at 4320 + 200 + 100 = 4620, left of the ship's edge at 5040.
    // The caption still has its designed trailing blank because a miss writes nothing.
    QTest::newRow("one step short of the ship is a miss")
            << FormId::Form2 << "click Command2\nclick Command2\nclick Command3\n"
            << "Label3"
            << "0 ";
    // At -2000 a tick the fast ship from 4200 stands at 2200, 200, -1800 and then restarts.
    QTest::newRow("fast ship after two ticks") << FormId::Form6 << "tick 2"
                                               << "Picture2"
                                               << "200";
    // The right edge is at -1800 + 2175 = 375, so the ship stays; one more move would take it to
    // -1625.
    QTest::newRow("fast ship after three ticks") << FormId::Form6 << "tick 3"
                                                 << "Picture2"
                                                 << "-1800";
    QTest::newRow("fast ship restarts on the fourth") << FormId::Form6 << "tick 4"
                                                      << "Picture2"
                                                      << "8910";
    // The tick after the unknown name still runs: 5040 - 60 = 4980.
    QTest::newRow("a click on a name the window lacks changes nothing")
            << FormId::Form2 << "click Command9\ntick 1"
            << "Picture2"
            << "4980";
}

void tst_Replay::handWorkedSequences()
{
    QFETCH(FormId, id);
    QFETCH(QString, play);
    QFETCH(QString, element);
    QFETCH(QString, expected);
    StageWindow window(*Stages::definition(id));
    Replay::parse(play.toStdString()).play(window);
    const int index = window.indexOf(element.toStdString());
    QVERIFY(index >= 0);
    // Labels are compared by caption as exact text, other elements by their left edge as a number.
    if (window.element(index).kind == ElementKind::Label)
        QCOMPARE(QString::fromStdString(window.caption(index)), expected);
    else
        QCOMPARE(window.sprite(index).left, expected.toFloat());
}

void tst_Replay::aRecordingReadsBackFromItsText()
{
    Replay replay;
    replay.tick(3);
    // Joins the tick event before it, which makes one event of 5.
    replay.tick(2);
    replay.click("Command2");
    replay.click("Command3");
    // The clicks lie between, so this starts a new event, of one tick.
    replay.tick();
    QCOMPARE(replay.events().size(), std::size_t(4));
    QCOMPARE(replay.events().front().ticks, 5);
    QCOMPARE(QString::fromStdString(replay.text()),
             QStringLiteral("tick 5\nclick Command2\nclick Command3\ntick 1\n"));
    QVERIFY(Replay::parse(replay.text()).events() == replay.events());
    // Notes, blank lines and state lines drop out, blanks and carriage returns around a line are
    // ignored, and a bare "tick" means one.
    QVERIFY(Replay::parse(
                    "# a note\n\n= a state\n  tick 5 \r\nclick Command2\nclick Command3\ntick\n")
                    .events()
            == replay.events());
}

QTEST_GUILESS_MAIN(tst_Replay)
#include "tst_replay.moc"

/*
 * Checks that the hit count and the score live in the captions of two labels. Scoreboard::award
 * reads both numbers from the captions, adds one hit and the given points, and writes them back.
 * So readNumber has to cope with the captions a stage is designed with, and with what writeNumber
 * wrote before. The two conversions are tested alone first, then award on Stages::form2.
 */
#include "recordingdisplay.h"

#include "scoreboard.h"
#include "stages.h"
#include "stagewindow.h"

#include <QTest>

class tst_Scoreboard : public QObject
{
    Q_OBJECT

private slots:
    void captionsReadAsNumbers_data();
    void captionsReadAsNumbers();
    void numbersAreWrittenAsPlainDigits_data();
    void numbersAreWrittenAsPlainDigits();
    void hitsCountOneAndScoreThePointsInTheLabels();
    void scoreGoesOnAsPlainDigitsPastSixFigures();
    void captionsAreTheOnlyStore();
};

void tst_Scoreboard::captionsReadAsNumbers_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("number");
    // The practice stage's hit label starts like this, so the first award depends on the blank
    // being skipped.
    QTest::newRow("designed hit count with its trailing space") << "0 " << 0.0;
    QTest::newRow("designed score") << "0" << 0.0;
    QTest::newRow("blanks on both sides") << "  42 " << 42.0;
    // Fifteen digits stay below 2^53, so a double holds the number exactly.
    QTest::newRow("large") << "999999999999999" << 999999999999999.0;
    // Text without a number reads as 0, and is not an error.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no number at all") << "abc" << 0.0;
}

void tst_Scoreboard::captionsReadAsNumbers()
{
    QFETCH(QString, caption);
    QFETCH(double, number);
    QCOMPARE(Scoreboard::readNumber(caption.toStdString()), number);
}

void tst_Scoreboard::numbersAreWrittenAsPlainDigits_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("caption");
    QTest::newRow("one") << 1.0 << "1";
    QTest::newRow("twenty") << 20.0 << "20";
    QTest::newRow("no grouping") << 1000.0 << "1000";
    QTest::newRow("zero") << 0.0 << "0";
    // Six digits and more stay plain digits: no exponent, no grouping.
    QTest::newRow("100000") << 100000.0 << "100000";
    QTest::newRow("100020") << 100020.0 << "100020";
    // From seven digits on, the usual six-digit formatting would give 1e+06 here and 1.23457e+06
    // in the next row.
    QTest::newRow("a million") << 1000000.0 << "1000000";
    QTest::newRow("1234567") << 1234567.0 << "1234567";
    QTest::newRow("ten million and thirty") << 10000030.0 << "10000030";
    // Round values need a row of their own: the shortest form of this one would be 1e+12.
    QTest::newRow("a round 10^12") << 1.0e12 << "1000000000000";
    QTest::newRow("just below 10^15") << 999999999999999.0 << "999999999999999";
}

void tst_Scoreboard::numbersAreWrittenAsPlainDigits()
{
    QFETCH(double, number);
    QFETCH(QString, caption);
    QCOMPARE(QString::fromStdString(Scoreboard::writeNumber(number)), caption);
}

void tst_Scoreboard::hitsCountOneAndScoreThePointsInTheLabels()
{
    StageWindow window(Stages::form2);
    RecordingDisplay display(window);
    const int hits = window.indexOf(Scoreboard::HitCountLabel);
    const int score = window.indexOf(Scoreboard::ScoreLabel);
    QCOMPARE(window.caption(hits), std::string("0 "));
    QCOMPARE(window.caption(score), std::string("0"));

    Scoreboard::award(window, 20);
    QCOMPARE(window.caption(hits), std::string("1"));
    QCOMPARE(window.caption(score), std::string("20"));
    // The hit count is written first, then the score.
    QCOMPARE(display.captions, (std::vector<int> {hits, score}));

    // Starts from the "1" and "20" written by the first award, so this also shows that written
    // captions can be read back.
    Scoreboard::award(window, 20);
    QCOMPARE(window.caption(hits), std::string("2"));
    QCOMPARE(window.caption(score), std::string("40"));

    // The points come from the caller and may change between awards: 40 + 30 = 70, while the hits
    // still go up by one.
    Scoreboard::award(window, 30);
    QCOMPARE(window.caption(hits), std::string("3"));
    QCOMPARE(window.caption(score), std::string("70"));
}

void tst_Scoreboard::scoreGoesOnAsPlainDigitsPastSixFigures()
{
    StageWindow window(Stages::form2);
    const int hits = window.indexOf(Scoreboard::HitCountLabel);
    const int score = window.indexOf(Scoreboard::ScoreLabel);
    // Setting the captions by hand reaches the long numbers in one award instead of thousands.
    window.setCaption(hits, "4999");
    window.setCaption(score, "99980");
    // 99980 + 20 takes the score from five digits to six.
    Scoreboard::award(window, 20);
    QCOMPARE(window.caption(hits), std::string("5000"));
    QCOMPARE(window.caption(score), std::string("100000"));
    Scoreboard::award(window, 20);
    QCOMPARE(window.caption(score), std::string("100020"));
    // The same step from six digits to seven, where an exponent would be most likely to appear.
    window.setCaption(score, "999980");
    Scoreboard::award(window, 20);
    QCOMPARE(window.caption(score), std::string("1000000"));
}

void tst_Scoreboard::captionsAreTheOnlyStore()
{
    StageWindow window(Stages::form2);
    const int hits = window.indexOf(Scoreboard::HitCountLabel);
    const int score = window.indexOf(Scoreboard::ScoreLabel);
    window.setCaption(hits, " 41 ");
    window.setCaption(score, "1000");
    // Award counts on from whatever the labels show: 41 becomes 42 and 1000 becomes 1020. A count
    // kept elsewhere would give 1 and 20. The blanks around 41 are gone once the number is written
    // back.
    const ScoreResult result = Scoreboard::award(window, 20);
    QCOMPARE(result.hits, 42.0);
    QCOMPARE(window.caption(hits), std::string("42"));
    QCOMPARE(window.caption(score), std::string("1020"));
}

QTEST_GUILESS_MAIN(tst_Scoreboard)
#include "tst_scoreboard.moc"

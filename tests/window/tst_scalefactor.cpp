// The scale factors a player may set, judged by what the game can be played at: the range's
// edges, numbers that are none, and the screens' factors by their place or their name.
#include "desktop/scalefactor.h"

#include <QTest>

// Lets a Fit be held in a QVariant, which is how a test row stores its columns and QFETCH reads
// them back.
Q_DECLARE_METATYPE(ScaleFactor::Fit)

class tst_ScaleFactor : public QObject
{
    Q_OBJECT

private slots:
    void aScaleFitsByItsValue_data();
    void aScaleFitsByItsValue();
    void aScreenListFitsByItsWorstFactor_data();
    void aScreenListFitsByItsWorstFactor();
};

// Qt Test pairs this with the slot of the same name without _data and runs that slot once for each
// row.
void tst_ScaleFactor::aScaleFitsByItsValue_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<ScaleFactor::Fit>("fit");

    using Fit = ScaleFactor::Fit;
    // The range's edges are in it.
    QTest::newRow("0.5") << QByteArray("0.5") << Fit::BelowOne;
    QTest::newRow("4") << QByteArray("4") << Fit::Playable;
    // Just under the lower edge the answer is Unplayable, not BelowOne: BelowOne covers 0.5 up to,
    // but not including, 1.
    QTest::newRow("0.49") << QByteArray("0.49") << Fit::Unplayable;
    QTest::newRow("4.01") << QByteArray("4.01") << Fit::Unplayable;
    QTest::newRow("0.75") << QByteArray("0.75") << Fit::BelowOne;
    QTest::newRow("0.99") << QByteArray("0.99") << Fit::BelowOne;
    QTest::newRow("1") << QByteArray("1") << Fit::Playable;
    QTest::newRow("1.25") << QByteArray("1.25") << Fit::Playable;
    // Number parsers commonly accept nan and inf, so parsing alone does not make a factor
    // playable. The quotes keep the empty value's row name visible.
    for (const char *none : {"0", "-1", "nan", "inf", "two", "1,5", ""})
        QTest::addRow("'%s'", none) << QByteArray(none) << Fit::Unplayable;
}

void tst_ScaleFactor::aScaleFitsByItsValue()
{
    QFETCH(QByteArray, value);
    QFETCH(ScaleFactor::Fit, fit);

    QCOMPARE(ScaleFactor::ofScale(value), fit);
}

void tst_ScaleFactor::aScreenListFitsByItsWorstFactor_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<ScaleFactor::Fit>("fit");

    using Fit = ScaleFactor::Fit;
    QTest::newRow("by place") << QByteArray("2;1") << Fit::Playable;
    QTest::newRow("by name") << QByteArray("HDMI-1=2") << Fit::Playable;
    QTest::newRow("by names") << QByteArray("HDMI-1=2;DP-1=1.5") << Fit::Playable;
    // The factor follows the last equals sign: split at the first, the rest would be "B=1.5",
    // which is no number.
    QTest::newRow("a name with an equals sign") << QByteArray("A=B=1.5") << Fit::Playable;
    QTest::newRow("one below one") << QByteArray("HDMI-1=2;DP-1=0.5") << Fit::BelowOne;
    QTest::newRow("one too large") << QByteArray("2;100") << Fit::Unplayable;
    // Unplayable outweighs BelowOne: 0.75 alone would be BelowOne, but 0.1 is under 0.5 and
    // decides for the list.
    QTest::newRow("a name too small") << QByteArray("HDMI-1=0.75;DP-1=0.1") << Fit::Unplayable;
    QTest::newRow("a name without a factor") << QByteArray("HDMI-1=") << Fit::Unplayable;
    QTest::newRow("a name alone") << QByteArray("HDMI-1") << Fit::Unplayable;
    // An empty list is Playable, while an empty single scale is Unplayable.
    QTest::newRow("none") << QByteArray("") << Fit::Playable;
}

void tst_ScaleFactor::aScreenListFitsByItsWorstFactor()
{
    QFETCH(QByteArray, value);
    QFETCH(ScaleFactor::Fit, fit);

    QCOMPARE(ScaleFactor::ofScreenList(value), fit);
}

QTEST_APPLESS_MAIN(tst_ScaleFactor)
#include "tst_scalefactor.moc"

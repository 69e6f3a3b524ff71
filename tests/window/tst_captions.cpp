// The captions the player reads on the real buttons of every window, character by character:
// trailing spaces, half-width spaces and full-width digits included.
#include "gamefixture.h"

#include "stages.h"

#include <QTest>

using namespace GameFixture;

// Qt Test runs each test once per row of its _data function. The title window is held to captions
// spelled out here, the stage windows to the captions in their own layout definitions, so editing
// a layout moves the expectation with it.
class tst_Captions : public QObject
{
    Q_OBJECT

private slots:
    void titleButtonsReadExactly_data();
    void titleButtonsReadExactly();
    void stageButtonsShowTheirDesignedCaptions_data();
    void stageButtonsShowTheirDesignedCaptions();
};

void tst_Captions::titleButtonsReadExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("practice") << "Command1" << QString::fromUtf8("\u7DF4\u7FD2");
    QTest::newRow("Stage 2 with its trailing space") << "Command2"
                                                     << "Stage 2 ";
    QTest::newRow("shadow clones") << "Command3"
                                   << QString::fromUtf8("\u30AB\u30B2\u30D6\u30A6\u30B7\u30F3"
                                                        "\u306E\u8853\u3092\u66B4\u3051");
    QTest::newRow("high speed") << "Command4"
                                << QString::fromUtf8("\u9AD8\u901F\u79FB\u52D5\u3092\u6355"
                                                     "\u3089\u3048\u308D");
    // A half-width space before the full-width digit two.
    QTest::newRow("high speed 2") << "Command5"
                                  << QString::fromUtf8("\u9AD8\u901F\u79FB\u52D5\u3092\u6355"
                                                       "\u3089\u3048\u308D \uFF12");
    QTest::newRow("Stage 3") << "Command6"
                             << "Stage 3";
    QTest::newRow("blind") << "Command7"
                           << QString::fromUtf8("\u30D6\u30E9\u30A4\u30F3\u30C9\u72B6\u614B"
                                                "\u3067\u7834\u58CA\u305B\u3088");
}

void tst_Captions::titleButtonsReadExactly()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // Local to the function, so every row opens its title window from a new navigator.
    Navigator navigator;
    FormWindow *title = navigator.openWindow(FormId::Form1);
    QVERIFY(title);
    QPushButton *b = button(title, name.toLatin1().constData());
    // A failed QVERIFY returns from the test, so a missing button never reaches the dereference
    // below.
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->text().size(), caption.size());
}

void tst_Captions::stageButtonsShowTheirDesignedCaptions_data()
{
    QTest::addColumn<FormId>("id");
    // One row per entry of Stages::all(), so a stage added there is tested without a change here.
    for (const StageDefinition *stage : Stages::all())
        QTest::newRow(stage->name.data()) << stage->id;
}

void tst_Captions::stageButtonsShowTheirDesignedCaptions()
{
    QFETCH(FormId, id);
    Navigator navigator;
    FormWindow *window = navigator.openWindow(id);
    QVERIFY(window);
    int buttons = 0;
    for (const Element &e : window->stage().definition().layout) {
        if (e.kind != ElementKind::Button)
            continue;
        // The std::string supplies a null-terminated copy of the name that lives until the call
        // returns.
        QPushButton *b = button(window, std::string(e.name).c_str());
        QVERIFY2(b, e.name.data());
        QCOMPARE(b->text(), text(e.caption));
        ++buttons;
    }
    // The loop finds only buttons the layout lists. The total catches extras: with three listed
    // and four in the window, every caption passes but 4 against 3 fails.
    QCOMPARE(int(window->findChildren<QPushButton *>().size()), buttons);
}

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"

/*
 * Drives the game's windows by keyboard and checks where the focus starts, where it moves and what
 * a key press triggers. Qt Test runs init() and cleanup() around each test and each data row, so a
 * row starts with a fresh navigator and an active title window. Most key presses go to a null
 * widget, which Qt Test delivers to whichever widget has the focus; this is why open() waits for
 * activation before a test goes on.
 */
#include "gamefixture.h"

#include <QTest>

using namespace GameFixture;

class tst_Keys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void titleOpensWithTheFocusOnTheFirstButton();
    void enterClicksTheFocusedButtonOrElseTheDefault_data();
    void enterClicksTheFocusedButtonOrElseTheDefault();
    void stageOpensWithTheFocusOnAPictureBoxThatIgnoresKeys();
    void spaceAndEnterRepeatTheClickedButton_data();
    void spaceAndEnterRepeatTheClickedButton();
    void tabFollowsTheWindowsFocusOrderSkippingLabels();

private:
    FormWindow *open(FormId id);
    Navigator *navigator = nullptr;
    FormWindow *title = nullptr;
};

// Returns null when the window does not become active in time, so callers check the result before
// sending keys.
FormWindow *tst_Keys::open(FormId id)
{
    FormWindow *window = navigator->openWindow(id);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

void tst_Keys::init()
{
    navigator = new Navigator;
    title = open(FormId::Form1);
    // A failure here makes Qt Test skip the test function, so the tests use title unchecked.
    QVERIFY(title);
}

void tst_Keys::cleanup()
{
    delete navigator;
    navigator = nullptr;
}

void tst_Keys::titleOpensWithTheFocusOnTheFirstButton()
{
    QCOMPARE(QApplication::focusWidget(), button(title, "Command1"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    QVERIFY(navigator->window(FormId::Form2));
}

void tst_Keys::enterClicksTheFocusedButtonOrElseTheDefault_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<FormId>("opens");
    QTest::newRow("Enter on the default button")
            << "Command4" << int(Qt::Key_Return) << FormId::Form5;
    QTest::newRow("keypad Enter on Stage 3") << "Command6" << int(Qt::Key_Enter) << FormId::Form3;
    QTest::newRow("Space on Stage 2 ") << "Command2" << int(Qt::Key_Space) << FormId::Form7;
    // An empty name stands for focus on the window itself. The expected window is the same as for
    // Command4, the default button.
    QTest::newRow("Enter with no button focused") << "" << int(Qt::Key_Return) << FormId::Form5;
}

void tst_Keys::enterClicksTheFocusedButtonOrElseTheDefault()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(FormId, opens);
    if (focus.isEmpty()) {
        // The title opens with Command1 focused, so the focus has to be taken off it first.
        title->setFocus();
        QCOMPARE(QApplication::focusWidget(), title);
        QTest::keyClick(title, Qt::Key(key));
    } else {
        button(title, focus.toLatin1().constData())->setFocus();
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key));
    }
    QVERIFY(navigator->window(opens));
    // Form2 is what Command1 opens, so a key that reached the first button instead would be caught
    // here.
    for (FormId other : {FormId::Form2, FormId::Form3, FormId::Form5, FormId::Form7}) {
        if (other != opens)
            QVERIFY(!navigator->window(other));
    }
}

void tst_Keys::stageOpensWithTheFocusOnAPictureBoxThatIgnoresKeys()
{
    FormWindow *practice = open(FormId::Form2);
    QVERIFY(practice);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Picture1"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Space);
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Enter);
    QCOMPARE(left(practice, "Picture1"), 4080.0f);
    QCOMPARE(practice->stage().sprite(practice->stage().shot()).top, 6600.0f);
}

void tst_Keys::spaceAndEnterRepeatTheClickedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void tst_Keys::spaceAndEnterRepeatTheClickedButton()
{
    QFETCH(int, key);
    FormWindow *practice = open(FormId::Form2);
    QVERIFY(practice);
    QTest::mouseClick(button(practice, "Command2"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), button(practice, "Command2"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key(key));
    // One click and two key presses make three steps of 100 from the opening 4080: 4380. Picture3
    // has moved along and stands 240 further right.
    QCOMPARE(left(practice, "Picture1"), 4380.0f);
    QCOMPARE(left(practice, "Picture3"), 4620.0f);
}

void tst_Keys::tabFollowsTheWindowsFocusOrderSkippingLabels()
{
    FormWindow *practice = open(FormId::Form2);
    QVERIFY(practice);
    // The focus starts on Picture1, so the first Tab reaches Command3 and the seventh closes the
    // ring.
    const QStringList order
            = {"Command3", "Command2", "Command1", "Picture2", "Picture3", "Picture4", "Picture1"};
    for (const QString &next : order) {
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

QTEST_MAIN(tst_Keys)
#include "tst_keys.moc"

// The mode buttons' exclusive pair with its one all-up permission, a lone toggle, and the
// read-out that keeps both ends of a long port name.
#include "look/widgets.h"

#include "look/ProgramStyle.h"
#include "look/fonts.h"

#include <QDialog>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

// Each private slot is one Qt Test case; a slot ending in _data fills a table, and its namesake
// runs once per row, reading the columns with QFETCH and QTEST.
class tst_Widgets : public QObject {
    Q_OBJECT
private slots:
    void modePair_data();
    void modePair();
    void loneButtonToggles();
    void enterAfterClickReachesDefaultButton();
    void longTextKeepsBothEnds_data();
    void longTextKeepsBothEnds();
};

void tst_Widgets::modePair_data()
{
    QTest::addColumn<bool>("aDown");
    QTest::addColumn<bool>("bDown");
    QTest::addColumn<bool>("allowAllUp");
    // "click A", "click B", "down A", "up A", "down B"
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepted");  // SetDown's result; clicks are always accepted
    QTest::addColumn<bool>("aDownAfter");
    QTest::addColumn<bool>("bDownAfter");
    // Counts of clicked signals that A and B emit during the row's action only.
    QTest::addColumn<int>("aHandlers");
    QTest::addColumn<int>("bHandlers");

    // In the first four rows a click always emits clicked once, whether or not the state changes.
    // For example, with A down and the permission on, a click on A raises it and leaves both
    // buttons up. With the permission off, the same click leaves A down.
    QTest::newRow("click up A, both up") << false << false << true << "click A" << true << true << false << 1 << 0;
    QTest::newRow("click up A, B down") << false << true << false << "click A" << true << true << false << 1 << 0;
    QTest::newRow("click down A, permission off") << true << false << false << "click A" << true << true << false << 1 << 0;
    QTest::newRow("click down A, permission on") << true << false << true << "click A" << true << false << false << 1 << 0;
    // A program call may not raise the only down button while the permission is off, so SetDown
    // returns false and A stays down. No SetDown call in these rows emits clicked.
    QTest::newRow("program ups A, permission off") << true << false << false << "up A" << false << true << false << 0 << 0;
    QTest::newRow("program ups A, permission on") << true << false << true << "up A" << true << false << false << 0 << 0;
    // Putting B down releases A, so the pair never has both buttons down.
    QTest::newRow("program downs B over A") << true << false << false << "down B" << true << false << true << 0 << 0;
    QTest::newRow("program downs A again") << true << false << false << "down A" << true << true << false << 0 << 0;
}

void tst_Widgets::modePair()
{
    QFETCH(bool, aDown);
    QFETCH(bool, bDown);
    QFETCH(bool, allowAllUp);
    QFETCH(QString, action);
    QFETCH(bool, accepted);

    SpeedButton a("A"), b("B");
    ModeButtonPair pair(&a, &b);
    pair.SetAllowAllUp(true);
    if (aDown)
        pair.SetDown(&a, true);
    if (bDown)
        pair.SetDown(&b, true);
    pair.SetAllowAllUp(allowAllUp);
    // The handlers are connected after setup, so only the row's action can raise the counts.
    int aHandlers = 0, bHandlers = 0;
    connect(&a, &QPushButton::clicked, [&] { ++aHandlers; });
    connect(&b, &QPushButton::clicked, [&] { ++bHandlers; });

    // Clicks leave this at true, which is the accepted value every click row expects.
    bool result = true;
    if (action == "click A")
        a.click();
    else if (action == "click B")
        b.click();
    else if (action == "down A")
        result = pair.SetDown(&a, true);
    else if (action == "up A")
        result = pair.SetDown(&a, false);
    else if (action == "down B")
        result = pair.SetDown(&b, true);

    QCOMPARE(result, accepted);
    QTEST(a.Down(), "aDownAfter");
    QTEST(b.Down(), "bDownAfter");
    QTEST(aHandlers, "aHandlers");
    QTEST(bHandlers, "bHandlers");
    // This must hold after every row, whatever the action.
    QVERIFY(!(a.Down() && b.Down()));
}

// A button that belongs to no pair flips on each click: down, then up again, with clicked emitted
// both times.
void tst_Widgets::loneButtonToggles()
{
    SpeedButton mute;
    int handlers = 0;
    connect(&mute, &QPushButton::clicked, [&] { ++handlers; });
    mute.click();
    QVERIFY(mute.Down());
    mute.click();
    QVERIFY(!mute.Down());
    QCOMPARE(handlers, 2);
}

// After the mouse clicks the speed button, Return must still reach the dialog's default OK button
// and accept the dialog.
void tst_Widgets::enterAfterClickReachesDefaultButton()
{
    QDialog dialog;
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* letter = new SpeedButton("1", &dialog);
    // Moved down so that it does not cover the OK button at the origin.
    letter->move(0, 40);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(letter, Qt::LeftButton);
    // If no widget in the dialog has focus, the key goes to the dialog itself.
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The button stays down from the single click, so Return did not act on it.
    QVERIFY(letter->Down());
}

// Short names must fit whole. The two paths are expected to be too wide for the read-out's box at
// the program font, so they are elided.
void tst_Widgets::longTextKeepsBothEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("elided");
    QTest::newRow("device name") << "ttyUSB0" << false;
    QTest::newRow("Windows name") << "COM12" << false;
    QTest::newRow("by-id path") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K5Z2B-if00-port0" << true;
    QTest::newRow("device path") << "/dev/ttyUSB1" << true;
}

void tst_Widgets::longTextKeepsBothEnds()
{
    QFETCH(QString, text);
    QFETCH(bool, elided);
    // The text width depends on the program's style and font, so the elision rows only hold under
    // them.
    useProgramStyle();
    // The port read-out's box and face.
    QWidget window;
    window.setFont(programFont(16));
    auto* label = new ElidedLabel(&window);
    label->setGeometry(5, 5, 91, 25);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString shown = label->shownText();
    // text() keeps the whole name, and only shownText() is shortened.
    QCOMPARE(label->text(), text);
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    if (elided) {
        // The cut is marked by the single character U+2026, the horizontal ellipsis.
        const int ellipsis = shown.indexOf(QChar(0x2026));
        // The ellipsis must sit strictly inside the shown text, so both ends of the name remain.
        QVERIFY2(ellipsis > 0 && ellipsis < shown.size() - 1, qPrintable(shown));
        QVERIFY(text.startsWith(shown.left(ellipsis)));
        QVERIFY(text.endsWith(shown.mid(ellipsis + 1)));
        // At least three characters must remain on each side. For example, a 7-character shown
        // text with the ellipsis at index 3 passes, with 3 characters before it and 3 after it.
        QVERIFY2(ellipsis >= 3 && shown.size() - ellipsis - 1 >= 3, qPrintable(shown));
    } else {
        QCOMPARE(shown, text);
    }
    // What the box draws is what shownText says.
    auto* reference = new QLabel(shown, &window);
    // The reference label has the same size, frame and alignment, placed 40 pixels lower, so the
    // two grabs can be compared pixel for pixel.
    reference->setGeometry(label->geometry().translated(0, 40));
    reference->setFrameStyle(label->frameStyle());
    reference->setAlignment(label->alignment());
    reference->show();
    QCOMPARE(label->grab().toImage(), reference->grab().toImage());

    // Resting the pointer on the box shows the whole name when part of it is hidden.
    QHelpEvent rest(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
    // A ToolTip help event at the box's centre, with its local and global positions, behaves as
    // the pointer resting there.
    QApplication::sendEvent(label, &rest);
    QCOMPARE(label->toolTip(), elided ? text : QString());
    if (elided)
        QTRY_COMPARE(QToolTip::text(), text);
    // Hidden so that the tooltip does not carry over into the next data row.
    QToolTip::hideText();
}

QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"

// The threshold, field and alignment values: read-outs, the field bar's alarm colour, and the
// threshold's buttons and marker drag.
#include "ConnectionProbe.h"
#include "ProgramFixture.h"
#include "WireTap.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"

#include "look/colors.h"
#include "look/state_texts.h"
#include "look/widgets.h"
#include "panel/scales.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <memory>

// As in the other panel tests, each test runs on a new ProgramFixture; cleanup also checks that no
// drag left its pointer behind.
class tst_Values : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void threshold_data();
    void threshold();
    void thresholdButtons_data();
    void thresholdButtons();
    void fieldValue_data();
    void fieldValue();
    void barDuringHold_data();
    void barDuringHold();
    void alignment_data();
    void alignment();
    void drag_data();
    void drag();

private:
    std::unique_ptr<ProgramFixture> program;
};

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// Sets up a receiver unit with ident 21, then its view, then the given mode.
void receiverIn(TRejim mode)
{
    mainWindow().connection()->SetIdent(21);
    mainWindow().EnablePriemInterf();
    mainWindow().connection()->SetRejim(mode);
}

// Writes the field reading into the connection's record through ConnectionProbe and calls
// ValPoleUpdate, so the window sees the value without a reply frame.
void field(int value)
{
    ConnectionProbe::record(mainWindow().connection()).ValPole = TValPole(value);
    mainWindow().ValPoleUpdate();
}
}  // namespace

void tst_Values::init()
{
    program = std::make_unique<ProgramFixture>();
    mainWindow().InitInterf();
}

void tst_Values::cleanup()
{
    program.reset();
    // A drag left open would change the pointer for every test after it.
    const bool cursorLeft = QApplication::overrideCursor() != nullptr;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QVERIFY(!cursorLeft);
}

// The read-out is 1.0 B plus 0.1 per step, so 7 gives 1.7. inFieldUnits places the threshold on
// the field bar's scale, where 154 is 3.0 B: 1.7 × 154 / 3 ≈ 87. Plus is disabled at 15 and minus
// at 0.
void tst_Values::threshold_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("inFieldUnits");
    QTest::addColumn<int>("markerTop");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<bool>("minus");

    QTest::newRow("lowest") << 0 << "1.0 B" << 51 << 77 << true << false;
    QTest::newRow("middle") << 7 << "1.7 B" << 87 << 44 << true << true;
    QTest::newRow("highest") << 15 << "2.5 B" << 128 << 5 << false << true;
    // Kept as reported, shown at the top of the scale.
    QTest::newRow("beyond the scale") << 200 << "2.5 B" << 128 << 5 << false << true;
}

void tst_Values::threshold()
{
    QFETCH(int, position);
    receiverIn(dej);
    mainWindow().connection()->SetPosPorog(TPosPorog(position));

    // The stored position keeps 200; only what is drawn is clamped.
    QCOMPARE(int(mainWindow().unit().FPosPorog), position);
    QTEST(mainWindow().stPorogMarker()->text(), "text");
    QTEST(int(mainWindow().ValPosPor()), "inFieldUnits");
    QTEST(int(mainWindow().PM()->areaMarker.Top), "markerTop");
    QTEST(mainWindow().bbPlus()->isEnabled(), "plus");
    QTEST(mainWindow().bbMinus()->isEnabled(), "minus");
}

// A click at either end sends nothing, and a query follows. A position past the top steps down
// from 15, so 16 gives 14.
void tst_Values::thresholdButtons_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("sent");  // empty: nothing set, a query follows

    QTest::newRow("up to the top") << 14 << true << 15 << "112 15";
    QTest::newRow("up at the top") << 15 << true << 15 << "";
    QTest::newRow("down to the bottom") << 1 << false << 0 << "112 0";
    QTest::newRow("down at the bottom") << 0 << false << 0 << "";
    QTest::newRow("down from beyond the scale") << 16 << false << 14 << "112 14";
}

void tst_Values::thresholdButtons()
{
    QFETCH(int, from);
    QFETCH(bool, plus);
    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    receiverIn(dej);
    mainWindow().connection()->SetPosPorog(TPosPorog(from));
    line.startPolling();

    // The handlers themselves: entering duty mode enables both buttons whatever the position.
    plus ? mainWindow().bbPlusClick() : mainWindow().bbMinusClick();

    // Unlike a mode button, a threshold button changes FPosPorog at once, before any reply.
    QTEST(int(mainWindow().unit().FPosPorog), "to");
    QTEST(setting(line.next()), "sent");
}

// The bar's top is 154 minus the value, floored at 0, and the text is value × 3 / 154: 77 gives a
// top of 77 and 1.5 B, and 200 is drawn the same as 154.
void tst_Values::fieldValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("barTop");

    QTest::newRow("empty") << 0 << "0.0 B" << 154;
    QTest::newRow("half") << 77 << "1.5 B" << 77;
    QTest::newRow("full") << 154 << "3.0 B" << 0;
    QTest::newRow("beyond the scale") << 200 << "3.0 B" << 0;
}

void tst_Values::fieldValue()
{
    QFETCH(int, value);
    receiverIn(dej);
    field(value);

    QTEST(mainWindow().stPoleHyst()->text(), "text");
    QTEST(int(mainWindow().PH()->areaPoleHyst.Top), "barTop");
    // Without a held alarm the bar keeps the normal colour at any value, even past the scale.
    QCOMPARE(mainWindow().PH()->brColorPoleHyst, COL_POLE_HYST_NORM);
}

void tst_Values::barDuringHold_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("red");

    // Threshold position 15 is 128 on the field's scale; only a field above it counts.
    QTest::newRow("at the threshold") << 128 << false;
    QTest::newRow("just above") << 129 << true;
    QTest::newRow("beyond the scale") << 255 << true;
}

void tst_Values::barDuringHold()
{
    QFETCH(int, value);
    QFETCH(bool, red);
    receiverIn(dej);
    mainWindow().connection()->SetPosPorog(15);

    // While the alarm flag is set, the bar takes the alarm colour whatever the field, 128
    // included.
    mainWindow().connection()->SetFlagTr(true);
    field(value);
    QCOMPARE(mainWindow().PH()->brColorPoleHyst, COL_POLE_HYST_TR);
    // Once the flag falls, the hold still shows the alarm, and the bar stays red only for a field
    // above the threshold's 128.
    mainWindow().connection()->SetFlagTr(false);
    mainWindow().ValPoleUpdate();

    QCOMPARE(mainWindow().PH()->brColorPoleHyst, red ? COL_POLE_HYST_TR : COL_POLE_HYST_NORM);
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_TR));

    // The tick ends the hold, and the red bar with it.
    mainWindow().tiTrTimer();
    QCOMPARE(mainWindow().PH()->brColorPoleHyst, COL_POLE_HYST_NORM);
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_NORM));
}

// Positions run to 153, which is 3.0 B, and the marker's top is 153 minus the position, floored at
// 0. Only 31 to 134 gives the normal message. 30 and 31 both read 0.6 B (30 × 3 / 153 ≈ 0.59, 31
// gives ≈ 0.61), so only the message and its colour tell them apart.
void tst_Values::alignment_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("markerTop");

    QTest::newRow("none") << 0 << "0.0 B" << u(CAPT_PAN_MES_NIZ) << true << 153;
    QTest::newRow("too weak") << 30 << "0.6 B" << u(CAPT_PAN_MES_NIZ) << true << 123;
    QTest::newRow("weakest normal") << 31 << "0.6 B" << u(CAPT_PAN_MES_NORM) << false << 122;
    QTest::newRow("strongest normal") << 134 << "2.6 B" << u(CAPT_PAN_MES_NORM) << false << 19;
    QTest::newRow("too strong") << 135 << "2.6 B" << u(CAPT_PAN_MES_VERH) << true << 18;
    QTest::newRow("full") << 153 << "3.0 B" << u(CAPT_PAN_MES_VERH) << true << 0;
    QTest::newRow("beyond the scale") << 220 << "3.0 B" << u(CAPT_PAN_MES_VERH) << true << 0;
}

void tst_Values::alignment()
{
    QFETCH(int, position);
    QFETCH(bool, red);
    receiverIn(ust);
    mainWindow().connection()->SetPosUstMarker(TPosUstMarker(position));

    QCOMPARE(int(mainWindow().unit().FPosUstMarker), position);
    QTEST(mainWindow().stUstHyst()->text(), "text");
    QTEST(mainWindow().paMessage()->text(), "message");
    QCOMPARE(textColor(mainWindow().paMessage()), red ? clRed : clWindowText());
    QTEST(int(mainWindow().UM()->areaUstMarker.Top), "markerTop");
}

// The marker starts at position 7, whose top is 44 as threshold_data shows, so a grab 2 rows down
// presses at y 46. Moving back to 46 leaves the marker at 7, and nothing is sent. The right button
// grabs too but ends at 7. Neither a press 20 rows above the marker nor alignment mode grabs.
void tst_Values::drag_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("grabAt");  // rows below the marker's top
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<bool>("grabbed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("sent");  // empty: nothing set, a query follows

    QTest::newRow("down past the end") << int(dej) << Qt::LeftButton << 2 << QList<int>{60, 300} << true
                                       << 0 << "112 0";
    QTest::newRow("up past the end") << int(dej) << Qt::LeftButton << 2 << QList<int>{-100} << true << 15
                                     << "112 15";
    QTest::newRow("back to the start") << int(dej) << Qt::LeftButton << 2 << QList<int>{300, 46} << true
                                       << 7 << "";
    QTest::newRow("right button") << int(dej) << Qt::RightButton << 2 << QList<int>{300} << true << 7
                                  << "";
    QTest::newRow("outside the marker") << int(dej) << Qt::LeftButton << -20 << QList<int>{300} << false
                                        << 7 << "";
    QTest::newRow("alignment mode") << int(ust) << Qt::LeftButton << 2 << QList<int>{300} << false << 7
                                    << "";
}

void tst_Values::drag()
{
    QFETCH(int, mode);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, grabAt);
    QFETCH(QList<int>, moves);
    QFETCH(bool, grabbed);
    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    receiverIn(TRejim(mode));
    mainWindow().connection()->SetPosPorog(7);
    line.startPolling();
    const QColor before = mainWindow().PM()->brColorMarker;
    PaintArea* area = mainWindow().pbPorogMarker();
    const int x = 80;

    QTest::mousePress(area, button, {}, QPoint(x, mainWindow().PM()->areaMarker.Top + grabAt));
    // During a grab the marker turns yellow and a vertical split cursor is pushed.
    QCOMPARE(mainWindow().PM()->brColorMarker == clYellow, grabbed);
    QCOMPARE(QApplication::overrideCursor() != nullptr, grabbed);
    if (grabbed)
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SplitVCursor);
    for (int y : moves)
        QTest::mouseMove(area, QPoint(x, y));
    // The release happens at the last move's y, so the position is wherever the last move left it.
    QTest::mouseRelease(area, button, {}, QPoint(x, moves.last()));

    QTEST(int(mainWindow().unit().FPosPorog), "position");
    QTEST(setting(line.next()), "sent");
    // On release the marker snaps to the top drawn for the stored position, turns red if it was
    // grabbed, drops the grab and pops the cursor.
    QCOMPARE(mainWindow().PM()->areaMarker.Top,
             mainWindow().PM()->getKoorPorogMarker(mainWindow().unit().FPosPorog).Top);
    QCOMPARE(mainWindow().PM()->brColorMarker, grabbed ? clRed : before);
    QVERIFY(!mainWindow().PM()->markerZahvat);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(tst_Values)
#include "tst_values.moc"

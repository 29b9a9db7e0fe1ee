// The detector's state on the main window: relay, power and lid, unit name, firmware, work mode,
// and the alarm with its hold timer and sound.
#include "ConnectionProbe.h"
#include "ProgramFixture.h"
#include "WireTap.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"

#include "look/colors.h"
#include "look/state_texts.h"
#include "look/widgets.h"
#include "protocol/commands.h"
#include "protocol/frames.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <memory>

// Each test gets a new ProgramFixture from init and loses it in cleanup, so window, connection and
// alarm state never carry over from one test or data row to the next.
class tst_State : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stateByte_data();
    void stateByte();
    void stateByteDroppedWhileGreyed();
    void unitName_data();
    void unitName();
    void firmware_data();
    void firmware();
    void mode_data();
    void mode();
    void modeReportedWhileGreyed_data();
    void modeReportedWhileGreyed();

    void alarmWhileMuted();
    void alarmHeldUntilTick();
    void alarmRisingWhileGreyedStartsOnRestore();

private:
    std::unique_ptr<ProgramFixture> program;
};

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// Feeds a reply straight to decodeReply as the command's code followed by two data bytes, with no
// serial frame around it; one-byte replies leave the second byte 0.
void reply(RSerialStruct command, Byte b1, Byte b2 = 0) { decodeReply({command.CodCom, b1, b2}); }

// The starting point of most tests here: ident 21, which unitName shows as the M50 model, then the
// receiver view, then duty mode, in the same order the mode tests use.
void receiverInDuty()
{
    mainWindow().connection()->SetIdent(21);
    mainWindow().EnablePriemInterf();
    mainWindow().connection()->SetRejim(dej);
}
}  // namespace

void tst_State::init()
{
    program = std::make_unique<ProgramFixture>();
    // InitInterf lays out the start page before any test body runs.
    mainWindow().InitInterf();
}

void tst_State::cleanup() { program.reset(); }

// 0x13 and 0xEC are complements, so the two rows set every bit between them: the three panels
// react only to bits inside 0x13, and all the bits of 0xEC together leave them normal.
void tst_State::stateByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("rele");
    QTest::addColumn<QColor>("releColour");
    QTest::addColumn<QString>("pit");
    QTest::addColumn<QColor>("pitColour");
    QTest::addColumn<QString>("kr");
    QTest::addColumn<QColor>("krColour");

    // Data functions run before init, so the colour scheme is set up here, before the COL_ values
    // are copied into the rows.
    init_color_scheme();
    QTest::newRow("all raised") << 0x13 << u(RELE_TR) << COL_PAN_RELE_TR << u(PIT_NIZK) << COL_PAN_PIT_NIZK
                                << u(KR_TR) << COL_PAN_KR_TR;
    // Every other bit set: none of them means anything.
    QTest::newRow("all normal") << 0xEC << u(RELE_NORM) << COL_PAN_RELE_NORM << u(PIT_NORM)
                                << COL_PAN_PIT_NORM << u(KR_NORM) << COL_PAN_KR_NORM;
}

void tst_State::stateByte()
{
    QFETCH(int, byte);
    receiverInDuty();
    // The state byte travels as the reply's first data byte.
    reply(COM_CF_REQSTATE, Byte(byte));

    QTEST(mainWindow().paRele()->text(), "rele");
    QTEST(background(mainWindow().paRele()), "releColour");
    QTEST(mainWindow().paPit()->text(), "pit");
    QTEST(background(mainWindow().paPit()), "pitColour");
    QTEST(mainWindow().paKr()->text(), "kr");
    QTEST(background(mainWindow().paKr()), "krColour");
    // Only the background shows the state; the text colour stays the window's text colour in both
    // rows.
    for (QWidget* w : {mainWindow().paRele(), mainWindow().paPit(), mainWindow().paKr()})
        QCOMPARE(textColor(w), clWindowText());
}

// A state reply that lands while the window is greyed is dropped, not kept for restore: the 0x00
// reading taken first is still shown afterwards. A mode reply behaves differently, as
// modeReportedWhileGreyed shows.
void tst_State::stateByteDroppedWhileGreyed()
{
    receiverInDuty();
    reply(COM_CF_REQSTATE, 0x00);
    mainWindow().DisableMainWindow();
    reply(COM_CF_REQSTATE, 0x13);
    mainWindow().RestoreMainWindow();

    QCOMPARE(mainWindow().paRele()->text(), u(RELE_NORM));
    QCOMPARE(background(mainWindow().paRele()), COL_PAN_RELE_NORM);
    QCOMPARE(mainWindow().paKr()->text(), u(KR_NORM));
}

// The ID reply byte maps to FIdent: known receiver models keep their number, 0x20 becomes 32 for
// the transmitter, and an unknown byte such as 37 stores 0 and shows the unknown-model name.
void tst_State::unitName_data()
{
    QTest::addColumn<int>("idByte");
    QTest::addColumn<int>("ident");
    QTest::addColumn<QString>("name");

    QTest::newRow("transmitter") << 0x20 << 32 << u(IZV_PERED);
    QTest::newRow("M50") << 21 << 21 << u(IZV_M50);
    QTest::newRow("M100") << 22 << 22 << u(IZV_M100);
    QTest::newRow("M200") << 23 << 23 << u(IZV_M200);
    QTest::newRow("M300") << 31 << 31 << u(IZV_M300);
    QTest::newRow("unknown model") << 37 << 0 << u(IZV_UNKNOWN);
}

void tst_State::unitName()
{
    QFETCH(int, idByte);
    // No view is set up first, so the ID reply is handled straight from the start page.
    reply(COM_CF_REQID, Byte(idByte));
    QTEST(int(mainWindow().unit().FIdent), "ident");
    QTEST(mainWindow().stIzv()->text(), "name");
}

// Both bytes print in decimal joined by a dot, with the minor part unpadded: 3 and 12 give "3.12",
// and 1 and 255 give "1.255".
void tst_State::firmware_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero") << 0 << 0 << "0.0";
    QTest::newRow("two-digit minor") << 3 << 12 << "3.12";
    QTest::newRow("largest minor") << 1 << 255 << "1.255";
}

void tst_State::firmware()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    reply(COM_CF_REQVERS, Byte(major), Byte(minor));
    QTEST(mainWindow().stVersPr()->text(), "shown");
    // FVersPr[1] keeps the minor byte as it arrived.
    QCOMPARE(mainWindow().unit().FVersPr[1], std::uint8_t(minor));
}

// sost tells a null QString, meaning the panel keeps its text, from an empty one, meaning the
// panel is cleared, as the alignment row expects. Only duty and alignment are confirmed with a
// setting ("113 0", "113 1"). Power-on, a mode past the table and any mode on the transmitter view
// are followed by a query instead.
void tst_State::mode_data()
{
    QTest::addColumn<int>("ident");
    QTest::addColumn<int>("from");  // -1: straight after the unit's view
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("rabotaDown");
    QTest::addColumn<bool>("ustDown");
    QTest::addColumn<QString>("sost");  // null: unchanged
    QTest::addColumn<QString>("sent");  // the request after the reply; empty: a query

    QTest::newRow("duty") << 21 << -1 << int(dej) << true << false << u(SOST_NORM) << "113 0";
    QTest::newRow("alignment after duty") << 21 << int(dej) << int(ust) << false << true << QString("")
                                          << "113 1";
    QTest::newRow("power-on after alignment")
        << 21 << int(ust) << int(vklpit) << false << false << u(SOST_TR) << "";
    // Mode 3 is still stored in FRejim, but the buttons and the state panel keep what duty mode
    // gave them.
    QTest::newRow("mode beyond the table") << 21 << int(dej) << 3 << true << false << QString() << "";
    QTest::newRow("transmitter") << 32 << -1 << int(dej) << false << false << QString() << "";
}

void tst_State::mode()
{
    QFETCH(int, ident);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, sost);

    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    mainWindow().connection()->SetIdent(TIdent(ident));
    // Ident 32 is the transmitter, as unitName shows, so it gets the transmitter view.
    if (ident == 32)
        mainWindow().EnablePeredInterf();
    else
        mainWindow().EnablePriemInterf();
    if (from >= 0)
        mainWindow().connection()->SetRejim(TRejim(from));
    line.startPolling();
    // Read after set-up, so a null sost compares with the text the starting mode left.
    const QString sostBefore = mainWindow().paSost()->text();

    // next answers with a mode reply carrying 'to' and returns the request the program sends after
    // it.
    const SimRequest next = line.next({COM_CF_REQREJ.CodCom, to});

    QCOMPARE(int(mainWindow().unit().FRejim), to);
    QTEST(mainWindow().sbRabota()->Down(), "rabotaDown");
    QTEST(mainWindow().sbUst()->Down(), "ustDown");
    QCOMPARE(mainWindow().paSost()->text(), sost.isNull() ? sostBefore : sost);
    // A mode the unit reports is confirmed to it straight away.
    QTEST(setting(next), "sent");
}

// Unlike a state byte, a mode reported while greyed is applied on restore, together with the state
// panel's text and colour.
void tst_State::modeReportedWhileGreyed_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("rabotaDown");
    QTest::addColumn<bool>("ustDown");
    QTest::addColumn<QString>("sost");
    QTest::addColumn<QColor>("sostColour");

    init_color_scheme();
    QTest::newRow("duty after alignment") << int(ust) << int(dej) << true << false << u(SOST_NORM)
                                          << COL_PAN_SOST_NORM;
    QTest::newRow("power-on after duty") << int(dej) << int(vklpit) << false << false << u(SOST_TR)
                                         << COL_PAN_SOST_TR;
}

void tst_State::modeReportedWhileGreyed()
{
    QFETCH(int, from);
    QFETCH(int, to);
    mainWindow().connection()->SetIdent(21);
    mainWindow().EnablePriemInterf();
    mainWindow().connection()->SetRejim(TRejim(from));

    mainWindow().DisableMainWindow();
    reply(COM_CF_REQREJ, Byte(to));
    // While greyed, both mode buttons are up whatever the mode, so the pressed button seen after
    // restore can only come from the restore.
    QVERIFY(!mainWindow().sbRabota()->Down() && !mainWindow().sbUst()->Down());
    mainWindow().RestoreMainWindow();

    QTEST(mainWindow().sbRabota()->Down(), "rabotaDown");
    QTEST(mainWindow().sbUst()->Down(), "ustDown");
    QTEST(mainWindow().paSost()->text(), "sost");
    QTEST(background(mainWindow().paSost()), "sostColour");
}

// A checked sbZvonok means muted: the alarm is shown and held but not sounded until it is
// unchecked. sound->starts counts how many times the sound was started.
void tst_State::alarmWhileMuted()
{
    receiverInDuty();
    RecordingAlarm* sound = program->alarm();
    mainWindow().sbZvonok()->setChecked(true);

    // A REQSTNASTR reply of 1 raises the alarm and starts the hold timer tiTr.
    reply(COM_CF_REQSTNASTR, 1);
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_TR));
    QCOMPARE(background(mainWindow().paSost()), COL_PAN_SOST_TR);
    QVERIFY(mainWindow().tiTr()->isActive());
    QCOMPARE(sound->starts, 0);

    // Un-muting while the alarm is held plays it; muting stops it again.
    mainWindow().sbZvonok()->click();
    QVERIFY(sound->playing());
    mainWindow().sbZvonok()->click();
    QVERIFY(!sound->playing());

    // Falling to 0 during the hold leaves the state panel showing the alarm; un-muting still
    // starts the sound, which makes the second start in all.
    reply(COM_CF_REQSTNASTR, 0);
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_TR));
    mainWindow().sbZvonok()->click();
    QVERIFY(sound->playing());
    QCOMPARE(sound->starts, 2);

    // A rise again during the hold neither restarts the sound nor the timer's hold.
    reply(COM_CF_REQSTNASTR, 1);
    QCOMPARE(sound->starts, 2);
    // A tick that finds the alarm still reported keeps it.
    mainWindow().tiTrTimer();
    QVERIFY(mainWindow().tiTr()->isActive());
    QVERIFY(sound->playing());

    reply(COM_CF_REQSTNASTR, 0);
    // The first tick that finds the alarm cleared ends the hold: the timer stops, the sound stops
    // and the panel goes back to normal.
    mainWindow().tiTrTimer();
    QVERIFY(!mainWindow().tiTr()->isActive());
    QVERIFY(!sound->playing());
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_NORM));
    QCOMPARE(background(mainWindow().paSost()), COL_PAN_SOST_NORM);
}

// Unmuted, the rise sounds at once, and the alarm stays shown after it falls until the hold timer
// fires on its own.
void tst_State::alarmHeldUntilTick()
{
    receiverInDuty();
    RecordingAlarm* sound = program->alarm();
    mainWindow().sbZvonok()->setChecked(false);

    QElapsedTimer clock;
    // The clock starts before the rise, which starts the hold, so the elapsed time covers the
    // whole hold; QTRY's 5000 ms is the upper bound and 2850 ms the lower.
    clock.start();
    reply(COM_CF_REQSTNASTR, 1);
    QCOMPARE(sound->starts, 1);
    reply(COM_CF_REQSTNASTR, 0);
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_TR));
    QVERIFY(sound->playing());

    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().paSost()->text(), u(SOST_NORM), 5000);
    // A coarse timer may tick up to 5 % early.
    QVERIFY2(clock.elapsed() >= 2850, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!sound->playing());
    QVERIFY(!mainWindow().tiTr()->isActive());
}

// A rise while greyed starts neither the hold nor the sound; restore starts both and shows the
// alarm, whereas a state byte received while greyed is lost.
void tst_State::alarmRisingWhileGreyedStartsOnRestore()
{
    receiverInDuty();
    RecordingAlarm* sound = program->alarm();
    mainWindow().sbZvonok()->setChecked(false);

    mainWindow().DisableMainWindow();
    reply(COM_CF_REQSTNASTR, 1);
    QVERIFY(!mainWindow().tiTr()->isActive());
    QCOMPARE(sound->starts, 0);
    mainWindow().RestoreMainWindow();

    QVERIFY(mainWindow().tiTr()->isActive());
    QVERIFY(sound->playing());
    QCOMPARE(mainWindow().paSost()->text(), u(SOST_TR));
}

QTEST_MAIN(tst_State)
#include "tst_state.moc"

// The exchange end to end: the real program against the simulated detector on a pseudo-terminal.
#include "ConnectionProbe.h"
#include "connection/DetectorConnection.h"
#include "ProgramFixture.h"
#include "ProgramWithUnit.h"
#include "RequestLog.h"
#include "SimulatedDetector.h"
#include "WindowProbe.h"
#include "connection/DetectorLink.h"
#include "connection/ReplyTimer.h"
#include "connection/texts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>
#include <cstdlib>

namespace {
// The window's exchange, driven by hand.
DetectorLink* theLink() { return ConnectionProbe::link(mainWindow().connection()); }

const QList<int> kIdentification{100, 38, 104, 102, 105, 103, 4};
const QList<int> kDuty{4, 107, 101, 107, 103, 107, 106, 107};
}  // namespace

class tst_Exchange : public QObject {
    Q_OBJECT
private slots:
    void receiverInDutyMode_data();
    void receiverInDutyMode();
    void transmitter();
    void settingsTakeTheirTurn();
    void alignmentSeriesWraps_data();
    void alignmentSeriesWraps();
    void lateReplyAfterSearchIsDropped();
    void detectorIgnoringSpeedChange();
};

void tst_Exchange::receiverInDutyMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<int>("baud");
    QTest::newRow("default speed") << QStringList() << 4 << 57600;
    QTest::newRow("-BAUD9600") << QStringList{"-BAUD9600"} << 1 << 9600;
    QTest::newRow("-BAUD115200") << QStringList{"-BAUD115200"} << 5 << 115200;
}

void tst_Exchange::receiverInDutyMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, speedIndex);
    QFETCH(int, baud);
    ProgramWithUnit rig;
    QVERIFY(rig.start(arguments));
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requests().size() >= 8 + 2 + 16, 15000);
    const QList<SimRequest> r = rig.sim.requests();

    QCOMPARE(codes(r, 0, 7), kIdentification);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(r[i].baud, 4800);
    QCOMPARE(int(r[7].code), 1);
    QCOMPARE(r[7].param, speedIndex);
    // At the new speed: the duty series' first query, the mode confirmation, then the series
    // from its second command on.
    QCOMPARE(int(r[8].code), 4);
    QCOMPARE(int(r[9].code), 113);
    QCOMPARE(r[9].param, 0);
    QCOMPARE(codes(r, 10, 15), (kDuty.mid(1) + kDuty).mid(0, 15));
    for (int i = 8; i < r.size(); ++i) {
        QCOMPARE(r[i].baud, baud);
        QVERIFY(r[i].answered);
    }
    for (int i = 10; i < 25; ++i)  // the alarm query is every second request
        QCOMPARE(r[i].code == 107, i % 2 == 0);
    QVERIFY(mainWindow().connection()->FlagReply());
    QCOMPARE(mainWindow().stBaud()->text(), QString::number(baud));
}

void tst_Exchange::transmitter()
{
    SimConfig config;
    config.kind = SimConfig::Transmitter;
    ProgramWithUnit rig(config);
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requests().size() >= 10, 15000);
    const QList<SimRequest> r = rig.sim.requests();
    QCOMPARE(codes(r, 0, 10), (QList<int>{100, 38, 104, 100, 100, 100, 100, 100, 100, 100}));
    for (const SimRequest& q : r)
        QCOMPARE(q.baud, 4800);
    QCOMPARE(theLink()->tiTimeWaitRepl->interval(), 1000);
    QVERIFY(!logLines().contains(QString::fromUtf8(LOG_SUCCESS)));
    QCOMPARE(mainWindow().stBaud()->text(), QStringLiteral("4800"));
}

void tst_Exchange::settingsTakeTheirTurn()
{
    ProgramWithUnit rig;
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requests().size() >= 14, 15000);

    // Letter and threshold raised together: the letter first, the threshold after its reply,
    // then polling resumes. Two threshold steps before the next reply make one command.
    const int mark = rig.sim.requests().size();
    TDispObmen& DispObmen = programDispatcher();
    DispObmen.FlagSetPorog.raise(9);
    DispObmen.FlagSetLiter.raise(mainWindow().unit().FLit);
    DispObmen.FlagSetPorog.raise(6);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requests().size() >= mark + 6, 5000);
    const QList<SimRequest> r = rig.sim.requests();
    const int lit = indexOfCode(r, 114, mark);
    QVERIFY(lit >= 0 && lit <= mark + 1);
    QCOMPARE(int(r[lit + 1].code), 112);
    QCOMPARE(r[lit + 1].param, 6);
    QVERIFY(r[lit + 2].param < 0);  // a query again
    QCOMPARE(indexOfCode(r, 112, lit + 2), -1);
    QCOMPARE(int(rig.sim.state().threshold), 6);
}

void tst_Exchange::alignmentSeriesWraps_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("atNewSpeed");  // what follows the speed command
    // Alignment is confirmed to the unit, then its series runs from its second command on.
    QTest::newRow("alignment") << 1 << QList<int>{4, 113, 101, 103, 101, 4, 101, 103, 101, 4, 101};
    // A freshly powered unit is watched like one being aligned, and its mode is left alone.
    QTest::newRow("power-on") << 2 << QList<int>{4, 101, 103, 101, 4, 101, 103, 101, 4, 101, 103};
}

void tst_Exchange::alignmentSeriesWraps()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, atNewSpeed);
    SimConfig config;
    config.mode = quint8(mode);
    ProgramWithUnit rig(config);
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requests().size() >= 8 + atNewSpeed.size(), 15000);
    const QList<SimRequest> r = rig.sim.requests();
    QCOMPARE(codes(r, 8, int(atNewSpeed.size())), atNewSpeed);
    if (mode == 1)
        QCOMPARE(r[9].param, 1);
    QCOMPARE(rig.sim.state().mode, quint8(mode));
}

void tst_Exchange::lateReplyAfterSearchIsDropped()
{
    ProgramFixture program;
    TDispObmen& DispObmen = programDispatcher();
    TReceiver& Receiver = programReceiver();
    DispObmen.Init();  // identification kind, search not running
    const auto porog = mainWindow().unit().FPosPorog;
    Receiver.ClearRe();
    Receiver.SetWaitByteCount(8);
    Receiver.SetWaitByteCountDub(8);
    const QByteArray reply("!660369\r");
    theLink()->COMPReceiveData(theLink()->COMP, reinterpret_cast<const std::uint8_t*>(reply.constData()), 8);
    QCOMPARE(mainWindow().unit().FPosPorog, porog);  // not decoded
    QVERIFY(!theLink()->tiTimeWaitRepl->isEnabled());  // and nothing sent
    QCOMPARE(int(DispObmen.SerialIndex()), 0);
}

void tst_Exchange::detectorIgnoringSpeedChange()
{
    SimConfig config;
    config.ignoreSetBr = true;
    ProgramWithUnit rig(config);
    // The reply timer's deadline as each request reaches the unit: a deadline does not depend on
    // how late the simulator got to see the request, so a busy machine cannot blur it.
    QElapsedTimer clock;
    qint64 commandDeadline = -1, queryDeadline = -1;
    connect(&rig.sim, &SimulatedDetector::requestReceived, [&](const SimRequest& q) {
        const int remaining = theLink()->tiTimeWaitRepl->remainingTime();
        const qint64 deadline = remaining < 0 ? -1 : clock.elapsed() + remaining;
        if (q.baud == 4800)
            commandDeadline = deadline;  // the last one at the old speed is the speed command
        else if (queryDeadline < 0)
            queryDeadline = deadline;
    });
    clock.start();
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(queryDeadline >= 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().connection()->FlagReply(), 5000);
    // The reply timer was started by the speed command and not restarted by the query that
    // followed it at the new speed (a restart would move the deadline by the command's wire time
    // and more).
    QVERIFY(commandDeadline >= 0);
    QVERIFY2(std::abs(queryDeadline - commandDeadline) <= 3,
             qPrintable(QStringLiteral("%1 %2").arg(commandDeadline).arg(queryDeadline)));
    QVERIFY(!rig.sim.requests()[8].answered);
}

QTEST_MAIN(tst_Exchange)
#include "tst_exchange.moc"

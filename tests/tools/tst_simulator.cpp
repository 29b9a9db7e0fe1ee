/*
 * Tests the simulated detector unit over a pseudo-terminal, with the program's own serial driver
 * at the other end. The standalone simulator program and the demo launcher are also tested, as
 * child processes. Line pairs a SimulatedDetector with a TSerialPortDriver. request() builds
 * frames with the program's encoder, and validate() runs replies through the program's
 * TestRecData, so both ends of each exchange use the program's protocol code. The in-process tests
 * wait on the simulator's requestReceived, replySent and portClosed signals. The process tests
 * find their ports through a ports file or standard output, and skip when no simulator is built.
 */
#include "SimScenario.h"
#include "SimulatedDetector.h"
#include "connection/TextCodec.h"
#include "connection/texts.h"
#include "protocol/codec.h"
#include "protocol/commands.h"
#include "protocol/frames.h"
#include "serial/CaptureFormat.h"
#include "serial/SerialDrv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The payload is the address and the command's code, plus one parameter byte only when param is 0
// or more. For example, request(42, COM_CF_SETBR, 4) frames three bytes and request(0,
// COM_CF_REQPOR) frames two.
QByteArray request(quint8 addr, RSerialStruct command, int param = -1)
{
    std::vector<Byte> payload{addr, command.CodCom};
    if (param >= 0)
        payload.push_back(Byte(param));
    const std::vector<Byte> f = frame::encode(frame::kRequestStart, payload);
    // The encoded bytes are copied into a QByteArray of the same size, which the driver and the
    // signal spies both take.
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.size()));
}

// The program's own serial component on one side of the pseudo-terminal, the unit on the other.
struct Line {
    // sim is declared before drv, so drv is destroyed first and lets go of the line before the
    // pseudo-terminal closes.
    SimulatedDetector sim;
    TSerialPortDriver drv;
    // got holds everything received since the last send(). chunks counts OnReceiveData calls, so a
    // reply that arrives in pieces counts more than once.
    QByteArray got;
    int chunks = 0;

    explicit Line(const SimConfig& config = {}) : sim(config)
    {
        drv.OnReceiveData = [this](TSerialPortDriver*, const std::uint8_t* data, int size) {
            got.append(reinterpret_cast<const char*>(data), size);
            ++chunks;
        };
    }
    // The simulator is opened only once. A reopen after Disconnect keeps the same pseudo-terminal
    // and the unit's state, and only the driver connects again, at the given speed.
    bool open(TComPortBaudRate speed = br4800)
    {
        if (!sim.isOpen() && !sim.open())
            return false;
        drv.SetComPortName(sim.slavePath());
        drv.SetComPortBaudRate(speed);
        return drv.Connect();
    }
    void send(const QByteArray& bytes)
    {
        // Both are reset before the write, so that got holds only what answers this request.
        got.clear();
        chunks = 0;
        drv.SendData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::uint32_t(bytes.size()));
    }
    // Sends and waits for a reply of the expected length; returns what came.
    QByteArray ask(const QByteArray& bytes, int expectedLength)
    {
        send(bytes);
        QElapsedTimer clock;
        clock.start();
        // qWait(1) runs the event loop, and without it the driver's data would never be delivered.
        while (got.size() < expectedLength && clock.elapsed() < 2000)
            QTest::qWait(1);
        return got;
    }
};

// As the program judges a reply; Receiver then holds what it makes of it.
int validate(TReceiver& Receiver, const QByteArray& reply, int expectedLength)
{
    // Returns TestRecData's code: 0 for a sound reply, and for each corruption the code that
    // faultsOnTheWire_data pairs with it.
    Receiver.ClearRe();
    for (char c : reply)
        Receiver.AddRe(Byte(c));
    // Byte() cuts lengths over 255; the replies here are at most 14 bytes long.
    Receiver.SetWaitByteCountDub(Byte(expectedLength));
    return TestRecData(Receiver);
}

// What the program side does to its line in lineChangedUnderARequest.
enum LineChange { CloseLine, PutBack, Reopen, NewSpeed };

// The simulator program beside the tests; empty when it was not built there.
QString simProgram()
{
    // With the variable unset, dir is empty and the result is empty too, even if a file exists at
    // the path built from it.
    const QString dir = qEnvironmentVariable("DORVIK_TEST_BINARY_DIR");
    const QString exe = dir + QStringLiteral("/tools/sim/dorvik_sim");
    return !dir.isEmpty() && QFile::exists(exe) ? exe : QString();
}

// What the demo launcher made in its TMPDIR. Qt keeps its own runtime folder there as well when
// XDG_RUNTIME_DIR is unset; that one is the program's, and stays.
QStringList launcherFiles(const QString& tmp)
{
    // Hidden and System are included, so dot-files and sockets whose names match also count as
    // files left behind.
    return QDir(tmp).entryList({QStringLiteral("dorvik-demo.*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The live processes of a process group; a zombie has ended and waits only for its parent.
QList<int> groupMembers(int group)
{
    QList<int> members;
    // Only the numeric entries of /proc are processes.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& pid : pids) {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = f.readAll();
        // "pid (name) state ppid pgrp ...": the name may hold anything, so count from its ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Short lines are skipped, as are zombies; a process that ended between the listing and
        // the read fails open and is skipped above.
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            members << pid.toInt();
    }
    return members;
}

}  // namespace

// By QtTest's rule, each slot ending in _data supplies the rows for the slot of the same name
// without it.
class tst_Simulator : public QObject {
    Q_OBJECT
private slots:
    void programRefusesABadCapture_data();
    void programRefusesABadCapture();
    void replayEndsWithItsRecording();
    void identificationSpeedSwitchAndPolls();
    void answers_data();
    void answers();
    void ignoredRequests_data();
    void ignoredRequests();
    void faultsOnTheWire_data();
    void faultsOnTheWire();
    void replyTiming_data();
    void replyTiming();
    void closedPortLosesThePendingReply();
    void lineChangedUnderARequest_data();
    void lineChangedUnderARequest();
    void addressing_data();
    void addressing();
    void addressChange_data();
    void addressChange();
    void speedKeptUntilPowerCycle();
    void powerCycleComesBackAt4800();
    void alarmFollowsTheField_data();
    void alarmFollowsTheField();
    void crossingsOnTheCommandLine_data();
    void crossingsOnTheCommandLine();
    void programServesRunScript();
    void programCyclesPowerOnSigusr1();
    void programEndsWithWatchedProcess_data();
    void programEndsWithWatchedProcess();
    void demoLauncherKilled_data();
    void demoLauncherKilled();
};

// Takes one unit from identification through a speed switch to polling at the new rate, then
// through an address change. Each step needs the state that the step before it left.
void tst_Simulator::identificationSpeedSwitchAndPolls()
{
    SimConfig c;
    c.model = 22;
    c.address = 42;
    c.version[0] = 2;
    c.version[1] = 7;
    c.letterIndex = 3;
    c.threshold = 9;
    c.speedIndex = 2;
    c.mode = 1;
    c.stateByte = 0x13;
    c.signal = 140;
    c.field = 154;
    c.alarm = true;
    Line line(c);
    // The unit starts at 4800, and so must the driver.
    QVERIFY(line.open(br4800));

    const struct { QByteArray req, reply; } identification[] = {
        {"$2A648E\r", "!64162AA4\r"},      // identifier 22, address 42
        {"$2A2650\r", "!2602072F\r"},      // version 2.7
        {"$2A6892\r", "!68036B\r"},        // letter index 3
        {"$2A6690\r", "!66096F\r"},        // threshold 9
        {"$2A6993\r", "!69026B\r"},        // crossing-speed range 2
        {"$2A6791\r", "!670168\r"},        // alignment mode
        {"$2A042E\r", "!041300000017\r"},  // state byte, then three zero bytes
    };
    // The expected length is taken from the reply itself, so ask() stops the moment the whole of
    // it is in.
    for (const auto& step : identification)
        QCOMPARE(line.ask(step.req, int(step.reply.size())), step.reply);

    // The program asks for the new speed and drops the line at once: the command's tail
    // leaves at the wrong speed and the unit, hearing noise, stays where it was.
    QSignalSpy closed(&line.sim, &SimulatedDetector::portClosed);
    // Made before the send, so that the judgement of the speed command is counted.
    QSignalSpy judged(&line.sim, &SimulatedDetector::requestReceived);
    line.send(request(42, COM_CF_SETBR, 4));
    // Disconnected straight after the write, while the command is still going out.
    line.drv.Disconnect();
    QVERIFY(closed.wait(2000));
    // Polled, because the judgement can arrive after portClosed; exactly one request is judged.
    QTRY_COMPARE(judged.count(), 1);
    QVERIFY(judged.last().at(0).value<SimRequest>().garbled);
    QCOMPARE(line.sim.state().baud, 4800);

    // Dropped only once the acknowledgement is in, the command has gone through; the unit
    // switches and the acknowledgement does not linger.
    QVERIFY(line.open(br4800));
    // ask() returns only once the 8-byte acknowledgement is in, so the disconnect below comes
    // after the unit has heard the whole command.
    QCOMPARE(line.ask(request(42, COM_CF_SETBR, 4), 8), QByteArray("!010405\r"));
    line.drv.Disconnect();
    QVERIFY(closed.wait(2000));
    // Polled rather than read at once, which gives the switch time to take effect after the close.
    QTRY_COMPARE(line.sim.state().baud, 57600);
    // The driver must now match the unit's new speed.
    QVERIFY(line.open(br57600));

    const struct { QByteArray req, reply; } polls[] = {
        {"$2A042E\r", "!041300000017\r"},
        {"$2A6B95\r", "!6B016C\r"},        // alarm
        {"$2A658F\r", "!658CF1\r"},        // signal 140
        {"$2A6A94\r", "!6A9A04\r"},        // field 154
        {"$2A70039D\r", "!7070\r"},        // threshold := 3 ...
        {"$2A6690\r", "!660369\r"},        // ... and the unit reports it
    };
    for (const auto& step : polls)
        QCOMPARE(line.ask(step.req, int(step.reply.size())), step.reply);

    // A new address takes effect after its acknowledgement: the old one is then ignored.
    QCOMPARE(line.ask("$2A060737\r", 8), QByteArray("!06070D\r"));
    QSignalSpy seen(&line.sim, &SimulatedDetector::requestReceived);
    // Sent to the old address: heard, as the spy shows, but left unanswered.
    line.send("$2A6690\r");
    QVERIFY(seen.wait(2000));
    QVERIFY(!seen.last().at(0).value<SimRequest>().answered);
    QCOMPARE(line.ask(request(7, COM_CF_REQPOR), 8), QByteArray("!660369\r"));
}

void tst_Simulator::answers_data()
{
    // Each row gives the unit's kind, a raw request and the exact reply expected.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("req");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("transmitter identifies as 0x20") << int(SimConfig::Transmitter)
                                                    << QByteArray("$006464\r") << QByteArray("!64200084\r");
    // The length of 13 is given, so the leading zero byte is kept; the char* constructor alone
    // would stop at it.
    QTest::newRow("resynchronises on '$'") << int(SimConfig::Receiver)
                                           << QByteArray("\x00\xFF$0$006666\r", 13)
                                           << QByteArray("!660F75\r");
    QTest::newRow("letter 9 refused") << int(SimConfig::Receiver) << QByteArray("$0072087A\r")
                                      << QByteArray("?7272\r");
    QTest::newRow("power-on mode cannot be set") << int(SimConfig::Receiver)
                                                 << QByteArray("$00710273\r") << QByteArray("?7171\r");
    QTest::newRow("unknown speed index refused") << int(SimConfig::Receiver)
                                                 << QByteArray("$00010607\r") << QByteArray("?010607\r");
}

// Each row checks the reply, then checks that the letter index, mode and speed still hold 0, 0 and
// 4800.
void tst_Simulator::answers()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, req);
    QFETCH(QByteArray, reply);
    SimConfig c;
    c.kind = SimConfig::Kind(kind);
    Line line(c);
    QVERIFY(line.open());
    QCOMPARE(line.ask(req, int(reply.size())), reply);
    // A refused setting leaves the unit as it was.
    QCOMPARE(line.sim.state().letterIndex, quint8(0));
    QCOMPARE(line.sim.state().mode, quint8(0));
    QCOMPARE(line.sim.state().baud, 4800);
}

void tst_Simulator::ignoredRequests_data()
{
    // ignoredRequests compares setup with the numbers 1, 2 and 3, which rely on this order:
    // OtherSpeed, Silent, EmptyPort.
    enum { Plain, OtherSpeed, Silent, EmptyPort };
    QTest::addColumn<QByteArray>("req");
    QTest::addColumn<int>("setup");
    QTest::newRow("another address") << QByteArray("$016566\r") << int(Plain);
    QTest::newRow("bad checksum") << QByteArray("$006465\r") << int(Plain);
    QTest::newRow("lower-case digit") << QByteArray("$006a6a\r") << int(Plain);
    QTest::newRow("query with a parameter") << QByteArray("$00660167\r") << int(Plain);
    QTest::newRow("setting without one") << QByteArray("$007070\r") << int(Plain);
    QTest::newRow("unknown code") << QByteArray("$005050\r") << int(Plain);
    QTest::newRow("program at 9600, unit at 4800") << QByteArray("$000404\r") << int(OtherSpeed);
    QTest::newRow("silent") << QByteArray("$000404\r") << int(Silent);
    QTest::newRow("empty port") << QByteArray("$006464\r") << int(EmptyPort);
}

void tst_Simulator::ignoredRequests()
{
    QFETCH(QByteArray, req);
    QFETCH(int, setup);
    SimConfig c;
    // 3 is EmptyPort.
    if (setup == 3)
        c.kind = SimConfig::Empty;
    Line line(c);
    // 1 is OtherSpeed: the program talks at 9600 to a unit at 4800.
    QVERIFY(line.open(setup == 1 ? br9600 : br4800));
    // 2 is Silent.
    line.sim.setSilent(setup == 2);
    QSignalSpy seen(&line.sim, &SimulatedDetector::requestReceived);
    QSignalSpy sent(&line.sim, &SimulatedDetector::replySent);
    line.send(req);
    // The checks below need the unit to have heard the request first.
    QVERIFY(seen.wait(2000));
    // value(0) gives a default SimRequest when nothing was recorded, so the comparisons fail
    // instead of reading out of range.
    const SimRequest r = line.sim.requests().value(0);
    QCOMPARE(r.raw, req);
    // The unit records the speed each request came at, so the OtherSpeed row shows 9600.
    QCOMPARE(r.baud, setup == 1 ? 9600 : 4800);
    QVERIFY(!r.answered);
    // A 100 ms window in which no reply may be sent.
    QVERIFY(!sent.wait(100));
    QVERIFY(line.got.isEmpty());
}

void tst_Simulator::faultsOnTheWire_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint8>("threshold");
    // The kind numbers go to corruptNext; the row names say what each one spoils.
    QTest::addColumn<int>("code");   // what the program's validation makes of it
    QTest::newRow("bad status byte") << 1 << quint8(7) << 1;
    QTest::newRow("wrong terminator") << 2 << quint8(7) << 2;
    QTest::newRow("refusal") << 3 << quint8(7) << 3;
    QTest::newRow("bad checksum") << 4 << quint8(7) << 4;
    QTest::newRow("lower-case digit") << 5 << quint8(7) << 5;
    QTest::newRow("lower-case, no letter to spoil") << 5 << quint8(3) << 5;
    QTest::newRow("truncated") << 6 << quint8(7) << 2;
}

void tst_Simulator::faultsOnTheWire()
{
    QFETCH(int, kind);
    QFETCH(quint8, threshold);
    QFETCH(int, code);
    SimConfig c;
    c.threshold = threshold;
    Line line(c);
    QVERIFY(line.open());
    QSignalSpy sent(&line.sim, &SimulatedDetector::replySent);

    // Spoils only the next reply, as the sound reply below shows.
    line.sim.corruptNext(kind);
    line.send(request(0, COM_CF_REQPOR));
    QVERIFY(sent.wait(2000));
    // replySent carries the bytes as sent, which is the spoilt reply.
    const QByteArray bad = sent.last().at(0).toByteArray();
    // Polled, because the driver receives the bytes after the signal.
    QTRY_COMPARE(line.got, bad);
    // Of these kinds, only 6 (truncated) is shorter than the size the program expects.
    QCOMPARE(bad.size() < COM_CF_REQPOR.RecPackSize, kind == 6);
    TReceiver Receiver;
    // Judged against the same expected size that the program would use.
    QCOMPARE(validate(Receiver, bad, COM_CF_REQPOR.RecPackSize), code);

    // One reply only: the next one is sound.
    const QByteArray good = line.ask(request(0, COM_CF_REQPOR), COM_CF_REQPOR.RecPackSize);
    // 0 is a sound reply.
    QCOMPARE(validate(Receiver, good, COM_CF_REQPOR.RecPackSize), 0);
    // Byte 1 of what the receiver kept is compared with the configured threshold, which shows the
    // sound reply carries it.
    QCOMPARE(Receiver.Getm_re(1), threshold);
}

// Each row sets the pacing, chunk size, gap and delay, and gives the least time and the fewest
// pieces to be seen.
void tst_Simulator::replyTiming_data()
{
    QTest::addColumn<bool>("pace");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atLeastChunks");
    // A 14-byte reply at 4800 bit/s, 10 bits a byte, takes 29 ms on the wire.
    QTest::newRow("paced at 4800") << true << 0 << 0 << 0 << 28 << 1;
    // 14 bytes in chunks of 3 are five pieces with four 20 ms gaps between them, 80 ms in all. The
    // row asks for at least 78 ms and 2 pieces.
    QTest::newRow("chunks of 3, 20 ms apart") << false << 3 << 20 << 0 << 78 << 2;
    // 150 ms of delay; 148 leaves room for timer rounding, as 28 does for the 29 ms above.
    QTest::newRow("processing delay") << false << 0 << 0 << 150 << 148 << 1;
}

void tst_Simulator::replyTiming()
{
    QFETCH(bool, pace);
    QFETCH(int, chunk);
    QFETCH(int, gapMs);
    QFETCH(int, delayMs);
    QFETCH(int, atLeastMs);
    QFETCH(int, atLeastChunks);
    SimConfig c;
    c.paceAtLineRate = pace;
    c.processingDelayMs = delayMs;
    // Fixes the state byte, so the reply is the exact bytes compared below.
    c.stateByte = 0x10;
    Line line(c);
    // Chunking is set before the line opens.
    line.sim.setChunking(chunk, gapMs);
    QVERIFY(line.open());
    QElapsedTimer clock;
    // The clock starts before the request, so it covers the whole exchange.
    clock.start();
    QCOMPARE(line.ask(request(0, COM_CF_REQSTATE), 14), QByteArray("!041000000014\r"));
    // The time measured goes into the failure message.
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
    // The driver may merge pieces, so the chunk count is checked only as a lower bound.
    QVERIFY(line.chunks >= atLeastChunks);
}

void tst_Simulator::closedPortLosesThePendingReply()
{
    SimConfig c;
    // The delay leaves time to close the port before the reply is due.
    c.processingDelayMs = 100;
    Line line(c);
    QVERIFY(line.open());
    QSignalSpy closed(&line.sim, &SimulatedDetector::portClosed);
    line.send(request(0, COM_CF_REQSTATE));
    // Closed while the reply to REQSTATE is still pending.
    line.drv.Disconnect();
    QVERIFY(closed.wait(2000));
    // Reopened: only the answer to the new request arrives, nothing left over from before.
    QVERIFY(line.open());
    QSignalSpy sent(&line.sim, &SimulatedDetector::replySent);
    line.send(request(0, COM_CF_REQPOR));
    QVERIFY(sent.wait(2000));
    // send() cleared got, so any leftover from the first request would show up here.
    QTRY_COMPARE(line.got, QByteArray("!660F75\r"));
    // One reply sent in all: the pending one was never sent.
    QCOMPARE(sent.count(), 1);

    // Unplugged by a test the moment a request comes in, with another one right behind it.
    connect(&line.sim, &SimulatedDetector::requestReceived, &line.sim, &SimulatedDetector::vanish);
    // Cleared, so that the size check below counts only the two requests written next.
    line.sim.clearRequests();
    // Two frames in one write, so the second is already on the line when the unit vanishes.
    line.send(request(0, COM_CF_REQPOR) + request(0, COM_CF_REQSTATE));
    QTRY_VERIFY(!line.drv.Connected());  // the program's side sees its device go away
    QVERIFY(!line.sim.isOpen());
    // The unit is gone after judging the first request, so the second is never judged.
    QCOMPARE(line.sim.requests().size(), 1);
}

// Each row gives what the program does to the line, whether it waits for the command to be heard,
// and the outcome.
void tst_Simulator::lineChangedUnderARequest_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("waits");     // for the unit to have heard the whole command first
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("garbled");    // -1: the unit cannot tell
    QTest::addColumn<int>("unitBaud");
    // What a program does to its line right after writing the speed command.
    QTest::newRow("closed at once") << int(CloseLine) << false << false << 1 << 4800;
    // The settings go back while the command's bytes are still leaving.
    QTest::newRow("settings put back at once") << int(PutBack) << false << false << 1 << 4800;
    QTest::newRow("closed and reopened at once") << int(Reopen) << false << false << 1 << 4800;
    // Indistinguishable from a command sent at 57600, which a unit at 4800 does not hear either.
    QTest::newRow("new speed at once") << int(NewSpeed) << false << false << -1 << 4800;
    QTest::newRow("closed once heard") << int(CloseLine) << true << true << 0 << 57600;
    QTest::newRow("settings put back once heard") << int(PutBack) << true << true << 0 << 57600;
    QTest::newRow("new speed once heard") << int(NewSpeed) << true << true << 0 << 57600;
}

// A raw descriptor stands in for the driver, so that the line's settings can be changed at exact
// moments.
void tst_Simulator::lineChangedUnderARequest()
{
    QFETCH(int, change);
    QFETCH(bool, waits);
    QFETCH(bool, answered);
    QFETCH(int, garbled);
    QFETCH(int, unitBaud);
    // The program's side as a serial port leaves it: it puts back the settings it found when
    // it lets go of the line, then closes.
    SimulatedDetector sim;
    QVERIFY(sim.open());
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    int fd = ::open(qPrintable(sim.slavePath()), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    // The settings as opened; CloseLine and PutBack restore them, as a serial port does when it
    // lets go.
    termios found{};
    QCOMPARE(::tcgetattr(fd, &found), 0);
    // Starts from the settings found, makes them raw and sets both speeds; false when tcsetattr
    // fails.
    auto setSpeed = [&fd, &found](speed_t speed) {
        termios t = found;
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        return ::tcsetattr(fd, TCSANOW, &t) == 0;
    };
    QVERIFY(setSpeed(B4800));
    QSignalSpy judged(&sim, &SimulatedDetector::requestReceived);
    // An identification first shows that the unit answers at 4800. judged then holds 1, so the
    // speed command below is the second.
    QCOMPARE(::write(fd, "$006464\r", 8), ssize_t(8));
    QVERIFY(judged.wait(2000));
    QVERIFY(judged.last().at(0).value<SimRequest>().answered);

    const QByteArray setBr = request(0, COM_CF_SETBR, 4);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::write(fd, setBr.constData(), size_t(setBr.size())), ssize_t(setBr.size()));
    // Without this wait, the change below happens while the command is still on the wire.
    if (waits) {
        // Ten bytes at 4800 bit/s are 20.8 ms on the wire; the unit judges none sooner.
        QVERIFY(judged.wait(2000));
        // 10 bytes × 10 bits / 4800 bit/s = 20.8 ms, so 20 ms is the least time possible.
        QVERIFY2(clock.elapsed() >= 20, qPrintable(QString::number(clock.elapsed())));
    }
    switch (change) {
    case CloseLine:
        ::tcsetattr(fd, TCSANOW, &found);
        ::close(fd);
        // -1 tells the close at the end that there is nothing left to close.
        fd = -1;
        break;
    case PutBack:
        ::tcsetattr(fd, TCSANOW, &found);
        break;
    case Reopen:
        ::close(fd);
        // Reopened and set back to 4800, the speed the unit still has.
        fd = ::open(qPrintable(sim.slavePath()), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0 && setSpeed(B4800));
        break;
    case NewSpeed:
        QVERIFY(setSpeed(B57600));
        break;
    }
    // The second judged request is the speed command in every row.
    QTRY_COMPARE_WITH_TIMEOUT(judged.count(), 2, 2000);
    const SimRequest r = judged.last().at(0).value<SimRequest>();
    QCOMPARE(r.raw, setBr);
    QCOMPARE(r.answered, answered);
    // Skipped for -1, where the unit cannot tell.
    if (garbled >= 0)
        QCOMPARE(r.garbled, bool(garbled));
    // Polled, because a switch can come after the judgement.
    QTRY_COMPARE(sim.state().baud, unitBaud);
    if (fd >= 0)
        ::close(fd);
}

void tst_Simulator::addressing_data()
{
    // By these rows, a unit answers address 0 and its own address, and ignores any other.
    QTest::addColumn<quint8>("unit");
    QTest::addColumn<quint8>("to");
    QTest::addColumn<bool>("answered");
    QTest::newRow("unit 0, to 0") << quint8(0) << quint8(0) << true;
    QTest::newRow("unit 0, to 5") << quint8(0) << quint8(5) << false;
    QTest::newRow("unit 0, to 7") << quint8(0) << quint8(7) << false;
    QTest::newRow("unit 5, to 0") << quint8(5) << quint8(0) << true;
    QTest::newRow("unit 5, to 5") << quint8(5) << quint8(5) << true;
    QTest::newRow("unit 5, to 7") << quint8(5) << quint8(7) << false;
}

void tst_Simulator::addressing()
{
    QFETCH(quint8, unit);
    QFETCH(quint8, to);
    QFETCH(bool, answered);
    SimConfig c;
    c.address = unit;
    Line line(c);
    QVERIFY(line.open());
    QSignalSpy judged(&line.sim, &SimulatedDetector::requestReceived);
    line.send(request(to, COM_CF_REQPOR));
    QVERIFY(judged.wait(2000));
    QCOMPARE(judged.last().at(0).value<SimRequest>().answered, answered);
    // Checked only when answered; the bytes are the same threshold reply that the other tests get
    // from a default unit.
    if (answered)
        QTRY_COMPARE(line.got, QByteArray("!660F75\r"));
}

void tst_Simulator::addressChange_data()
{
    // The unit's address before the change, and the address the change is sent to.
    QTest::addColumn<quint8>("old");
    QTest::addColumn<quint8>("toldAt");
    QTest::newRow("from 0") << quint8(0) << quint8(0);
    QTest::newRow("from 5, told at 5") << quint8(5) << quint8(5);
    QTest::newRow("from 5, told at 0") << quint8(5) << quint8(0);
}

void tst_Simulator::addressChange()
{
    QFETCH(quint8, old);
    QFETCH(quint8, toldAt);
    SimConfig c;
    c.address = old;
    Line line(c);
    QVERIFY(line.open());
    // Sets the address to 12; the 8-byte acknowledgement must come back.
    QCOMPARE(line.ask(request(toldAt, COM_CF_SETADDR, 12), 8), QByteArray("!060C12\r"));
    // Polled, because the new address can take effect after the reply.
    QTRY_COMPARE(line.sim.state().address, quint8(12));

    // Identifier 21 and the unit's own address, now 12, whichever address asked.
    for (quint8 to : {quint8(12), quint8(0)})
        QCOMPARE(line.ask(request(to, COM_CF_REQID), 10), QByteArray("!64150C85\r"));
    // After the change, the old address is tried once more.
    QSignalSpy judged(&line.sim, &SimulatedDetector::requestReceived);
    line.send(request(old, COM_CF_REQID));
    QVERIFY(judged.wait(2000));
    // Only a unit whose old address was 0 still answers it, because 0 is answered alongside its
    // own address.
    QCOMPARE(judged.last().at(0).value<SimRequest>().answered, old == 0);
}

void tst_Simulator::speedKeptUntilPowerCycle()
{
    SimConfig c;
    c.address = 5;
    Line line(c);
    QVERIFY(line.open(br4800));
    // Letter 3 is set here and asked for again after the power cycle.
    QCOMPARE(line.ask(request(0, COM_CF_SETLIT, 3), 6), QByteArray("!7272\r"));
    QCOMPARE(line.ask(request(0, COM_CF_SETBR, 4), 8), QByteArray("!010405\r"));
    QTRY_COMPARE(line.sim.state().baud, 57600);

    // The program goes away and comes back, as after a restart: the unit is where it was.
    QSignalSpy closed(&line.sim, &SimulatedDetector::portClosed);
    line.drv.Disconnect();
    QVERIFY(closed.wait(2000));
    // The driver is back at 4800 while the unit stays at 57600: the request is heard but left
    // unanswered.
    QVERIFY(line.open(br4800));
    QSignalSpy judged(&line.sim, &SimulatedDetector::requestReceived);
    line.send(request(0, COM_CF_REQPOR));
    QVERIFY(judged.wait(2000));
    QVERIFY(!judged.last().at(0).value<SimRequest>().answered);
    line.drv.Disconnect();
    QVERIFY(closed.wait(2000));
    // At 57600 the unit answers again.
    QVERIFY(line.open(br57600));
    QCOMPARE(line.ask(request(0, COM_CF_REQPOR), 8), QByteArray("!660F75\r"));

    // Switched off with a reply still to come and a request on its way in: both are lost.
    line.sim.state().processingDelayMs = 200;
    QSignalSpy sent(&line.sim, &SimulatedDetector::replySent);
    line.send(request(0, COM_CF_REQSTATE));
    // The first request is heard and its reply is held back by the 200 ms delay.
    QVERIFY(judged.wait(2000));
    line.send(request(0, COM_CF_REQPOR));
    // Cycled with that reply pending and the second request on its way.
    line.sim.powerCycle();
    QCOMPARE(line.sim.state().baud, 4800);
    // 400 ms is longer than the 200 ms delay, so a reply that outlived the cycle would have been
    // seen.
    QVERIFY(!sent.wait(400));
    QVERIFY(line.got.isEmpty());

    // Back at 4800 with the settings it stored: its address and letter.
    line.sim.state().processingDelayMs = 0;
    line.drv.Disconnect();
    QVERIFY(closed.wait(2000));
    QVERIFY(line.open(br4800));
    // Asked for at address 5, the stored address, and the reply must carry letter 3.
    QCOMPARE(line.ask(request(5, COM_CF_REQLIT), 8), QByteArray("!68036B\r"));
    // The reply is compared in full, so the identification holds the stored address 5.
    QCOMPARE(line.ask(request(0, COM_CF_REQID), 10), QByteArray("!6415057E\r"));
}

void tst_Simulator::powerCycleComesBackAt4800()
{
    SimConfig c;
    c.mode = 2;
    Line line(c);
    ScenarioOptions o;
    // By what this test checks, the unit falls silent after its second reply and is heard again
    // about 1 s later.
    o.silentAfterReplies = 2;
    o.backAfterS = 1;
    SimScenario scenario(&line.sim, o);
    QVERIFY(line.open());
    QCOMPARE(line.ask("$00710172\r", 6), QByteArray("!7171\r"));  // alignment mode
    QCOMPARE(line.ask("$00010405\r", 8), QByteArray("!010405\r"));  // to 57600
    // Read at once: the switch is already done when the acknowledgement has come back.
    QCOMPARE(line.sim.state().baud, 57600);
    // The second reply has gone out, and the unit is now silent.
    QVERIFY(line.sim.isSilent());

    // 3 s leaves room for backAfterS of 1.
    QTRY_VERIFY_WITH_TIMEOUT(!line.sim.isSilent(), 3000);
    QCOMPARE(line.sim.state().baud, 4800);
    // Powered back, the unit reports its configured mode, not the alignment mode set above.
    QCOMPARE(line.ask("$006767\r", 8), QByteArray("!670269\r"));  // its own mode again
}

void tst_Simulator::alarmFollowsTheField_data()
{
    QTest::addColumn<int>("threshold");  // the unit's threshold position
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("peak");
    QTest::addColumn<bool>("alarm");
    // Position 15 is a field of 128, position 5 one of 77.
    QTest::newRow("well over") << 15 << 0 << 150 << true;
    QTest::newRow("under") << 15 << 0 << 110 << false;
    QTest::newRow("under the default, over a lower threshold") << 5 << 0 << 110 << true;
    QTest::newRow("alignment mode raises none") << 15 << 1 << 150 << false;
}

void tst_Simulator::alarmFollowsTheField()
{
    QFETCH(int, threshold);
    QFETCH(int, mode);
    QFETCH(int, peak);
    QFETCH(bool, alarm);
    SimConfig c;
    c.threshold = quint8(threshold);
    c.mode = quint8(mode);
    SimulatedDetector sim(c);
    ScenarioOptions o;
    o.fieldWalk = true;
    // One crossing, with the peak this row gives.
    o.crossings = {{peak, 2000, 5000}};
    SimScenario scenario(&sim, o);
    // The walk driven by the test's own clock: the first walker starts at 2 s and takes 2 s.
    int highest = 0;
    qint64 alarmFrom = -1, alarmTo = -1;
    // 50 ms steps from 0 to 7000 ms, 141 calls in all; walkAt sets the state for time t with no
    // real waiting.
    for (qint64 t = 0; t <= 7000; t += 50) {
        scenario.walkAt(t);
        highest = qMax(highest, int(sim.state().field));
        // The first and last times the alarm is seen, for the window checks below.
        if (sim.state().alarm) {
            if (alarmFrom < 0)
                alarmFrom = t;
            alarmTo = t;
            QVERIFY(sim.state().stateByte & 0x01);  // the relay opens with it
        }
    }
    // The highest field must come within 3 of the peak asked for.
    QVERIFY(qAbs(highest - peak) <= 3);
    QCOMPARE(alarmFrom >= 0, alarm);
    // By 7000 ms the alarm and the relay bit are both clear.
    QVERIFY(!sim.state().alarm);
    QCOMPARE(int(sim.state().stateByte & 0x01), 0);
    if (alarm) {
        // Raised while the field is over the threshold, held 2 s after it is back.
        QVERIFY(alarmFrom > 2000 && alarmFrom < 3000);
        // The alarm holds for about 2 s after the field falls: its last sighting must come at 5000
        // ms or later and before 6100 ms.
        QVERIFY(alarmTo >= 5000 && alarmTo < 6100);
    }
}

void tst_Simulator::crossingsOnTheCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");  // 0: refused
    // Commas separate crossings and colons separate parts. Two or three parts are accepted; rows
    // with one or four parts are refused.
    QTest::newRow("two") << "140:3000,90:2500:6000" << 2;
    QTest::newRow("peak too high") << "200:3000" << 0;
    QTest::newRow("too short") << "140:10" << 0;
    QTest::newRow("not numbers") << "a:b" << 0;
    QTest::newRow("one part") << "140" << 0;
    QTest::newRow("four parts") << "140:3000:1:2" << 0;
}

void tst_Simulator::crossingsOnTheCommandLine()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    // The count of crossings parsed; 0 for any refused text.
    QCOMPARE(int(SimScenario::parseCrossings(text).size()), count);
}

void tst_Simulator::programServesRunScript()
{
    const QString exe = simProgram();
    if (exe.isEmpty())
        QSKIP("dorvik_sim is not built next to the tests");
    QTemporaryDir tmp;
    const QString portsFile = tmp.filePath(QStringLiteral("ports"));
    QProcess sim;
    // Two ports: an empty one first, then a receiver, with pacing, a field walk and an alarm every
    // 20.
    sim.start(exe, {"--ports-file", portsFile, "--empty", "--receiver", "21", "--baud-pace",
                    "--field-walk", "--alarm-every", "20"});
    QVERIFY(sim.waitForStarted());
    // The ports file appears once both ports are open.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portsFile), 5000);
    QFile f(portsFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One path per line.
    const QStringList ports = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(ports.size(), 2);
    QByteArray printed;
    // Output is gathered until two lines are in; the printed ports must match the file line for
    // line.
    QTRY_VERIFY((printed += sim.readAllStandardOutput()).count('\n') >= 2);
    QCOMPARE(QString::fromLocal8Bit(printed).split('\n', Qt::SkipEmptyParts), ports);

    TSerialPortDriver empty, receiver;
    QByteArray fromEmpty, fromReceiver;
    empty.OnReceiveData = [&](TSerialPortDriver*, const std::uint8_t* p, int n) {
        fromEmpty.append(reinterpret_cast<const char*>(p), n);
    };
    receiver.OnReceiveData = [&](TSerialPortDriver*, const std::uint8_t* p, int n) {
        fromReceiver.append(reinterpret_cast<const char*>(p), n);
    };
    // Each port gets the same identification request at 4800.
    for (auto [drv, port] : {std::pair{&empty, ports[0]}, std::pair{&receiver, ports[1]}}) {
        drv->SetComPortName(port);
        drv->SetComPortBaudRate(br4800);
        QVERIFY(drv->Connect());
        drv->SendData(reinterpret_cast<const std::uint8_t*>("$006464\r"), 8);
    }
    // Only the receiver answers; the empty port stays silent.
    QTRY_COMPARE(fromReceiver, QByteArray("!64150079\r"));
    QVERIFY(fromEmpty.isEmpty());

    // SIGTERM must end the simulator normally, with code 0.
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
}

void tst_Simulator::programCyclesPowerOnSigusr1()
{
    const QString exe = simProgram();
    if (exe.isEmpty())
        QSKIP("dorvik_sim is not built next to the tests");
    QProcess sim;
    sim.start(exe, {"--log", "--receiver", "21"});
    QVERIFY(sim.waitForStarted());
    QByteArray printed, logged;
    // The first line on standard output is the port.
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains('\n'), 5000);
    const QString port = QString::fromLocal8Bit(printed).trimmed();

    TSerialPortDriver drv;
    QByteArray got;
    drv.OnReceiveData = [&](TSerialPortDriver*, const std::uint8_t* p, int n) {
        got.append(reinterpret_cast<const char*>(p), n);
    };
    // Each call clears got and reconnects at the given speed; when Connect fails nothing is sent,
    // and the QTRY below times out.
    auto ask = [&](TComPortBaudRate speed, const QByteArray& req) {
        got.clear();
        drv.SetComPortName(port);
        drv.SetComPortBaudRate(speed);
        if (drv.Connect())
            drv.SendData(reinterpret_cast<const std::uint8_t*>(req.constData()), std::uint32_t(req.size()));
    };
    // Switches the unit to 57600, as in the other tests.
    ask(br4800, request(0, COM_CF_SETBR, 4));
    QTRY_COMPARE(got, QByteArray("!010405\r"));
    drv.Disconnect();

    ::kill(pid_t(sim.processId()), SIGUSR1);
    // The simulator logs the power cycle on standard error, so the next request waits until it has
    // happened.
    QTRY_VERIFY_WITH_TIMEOUT((logged += sim.readAllStandardError()).contains("power cycle"), 5000);
    // Asked at 4800 again, because after the power cycle the unit is back at that speed.
    ask(br4800, request(0, COM_CF_REQPOR));
    QTRY_COMPARE(got, QByteArray("!660F75\r"));
    drv.Disconnect();

    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitCode(), 0);
}

void tst_Simulator::programRefusesABadCapture_data()
{
    // An empty content means no file is written at all.
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("no such file");
    QTest::newRow("not a capture") << QByteArray("hello\n") << QStringLiteral("not an exchange capture");
    // The third line has "x" where the second has 4800.
    QTest::newRow("a bad line") << QByteArray("# dorvik exchange capture 1\n0.000 4800 > 24\n0.010 x < 21\n")
                                << QStringLiteral(":3: bad speed");
    QTest::newRow("no request") << QByteArray("# dorvik exchange capture 1\n") << QStringLiteral("no request");
}

void tst_Simulator::programRefusesABadCapture()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString exe = simProgram();
    if (exe.isEmpty())
        QSKIP("dorvik_sim is not built next to the tests");
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("capture.dcap"));
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QProcess sim;
    sim.start(exe, {QStringLiteral("--replay"), path});
    // The simulator must exit by itself, without being terminated.
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    // Every refusal exits normally, with code 2.
    QCOMPARE(sim.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(sim.readAllStandardOutput().isEmpty());  // no port was opened
}

void tst_Simulator::replayEndsWithItsRecording()
{
    const QString exe = simProgram();
    if (exe.isEmpty())
        QSKIP("dorvik_sim is not built next to the tests");
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("capture.dcap"));
    const QByteArray query = request(0, COM_CF_REQPOR);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A header, then the query and the reply the unit gave to it.
        f.write(captureHeader(QDateTime::currentDateTime()) + formatCaptureRecord({0, 4800, true, query})
                + formatCaptureRecord({31, 4800, false, "!660F75\r"}));
    }
    QProcess sim;
    sim.start(exe, {QStringLiteral("--replay"), path});
    QVERIFY(sim.waitForStarted());
    QByteArray printed, logged;
    // The port's path is the first line printed.
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains('\n'), 5000);
    const QString port = QString::fromLocal8Bit(printed).trimmed();

    TSerialPortDriver drv;
    QByteArray got;
    drv.OnReceiveData = [&](TSerialPortDriver*, const std::uint8_t* p, int n) {
        got.append(reinterpret_cast<const char*>(p), n);
    };
    drv.SetComPortName(port);
    drv.SetComPortBaudRate(br4800);
    QVERIFY(drv.Connect());
    drv.SendData(reinterpret_cast<const std::uint8_t*>(query.constData()), std::uint32_t(query.size()));
    QTRY_COMPARE_WITH_TIMEOUT(got, QByteArray("!660F75\r"), 5000);
    // The last reply given, the simulator says why it falls silent, and the port goes away.
    QTRY_VERIFY_WITH_TIMEOUT((logged += sim.readAllStandardError()).contains("recording ended"), 5000);
    // Up to 10 s for the port to vanish from under the driver.
    QTRY_VERIFY_WITH_TIMEOUT(!drv.Connected(), 10000);
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void tst_Simulator::programEndsWithWatchedProcess_data()
{
    QTest::addColumn<bool>("reaped");
    QTest::newRow("waited for by its parent") << true;
    // A killed program whose parent has not looked yet: kill() still finds it.
    QTest::newRow("a zombie") << false;
}

void tst_Simulator::programEndsWithWatchedProcess()
{
    QFETCH(bool, reaped);
    const QString exe = simProgram();
    if (exe.isEmpty())
        QSKIP("dorvik_sim is not built next to the tests");
    QTemporaryDir tmp;
    const QString portsFile = tmp.filePath(QStringLiteral("ports"));
    // A child that waits in pause() until it is killed; the simulator watches it through
    // --while-pid.
    const pid_t watched = ::fork();
    QVERIFY(watched >= 0);
    // _exit skips the atexit handlers and destructors copied from the parent.
    if (watched == 0) {
        ::pause();
        ::_exit(0);
    }
    QProcess sim;
    sim.start(exe, {"--ports-file", portsFile, "--while-pid", QString::number(watched), "--empty"});
    QVERIFY(sim.waitForStarted());
    // The ports file appearing shows the simulator is up before the watched process dies.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portsFile), 10000);

    QElapsedTimer ending;
    ending.start();
    ::kill(watched, SIGKILL);
    // Reaped at once when the row asks; otherwise the child stays a zombie until the simulator has
    // ended.
    if (reaped)
        QCOMPARE(::waitpid(watched, nullptr, 0), watched);
    const bool ended = sim.waitForFinished(10000);
    // Reaped afterwards, so that no zombie outlives the test.
    if (!reaped)
        ::waitpid(watched, nullptr, 0);
    QVERIFY2(ended, "the simulator outlived the process it watched");
    qInfo("ended %lld ms after the watched process", ending.elapsed());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    // Nobody is left to read the list of ports it wrote.
    QVERIFY(!QFile::exists(portsFile));
}

void tst_Simulator::demoLauncherKilled_data()
{
    QTest::addColumn<bool>("polling");
    QTest::newRow("the program polling") << true;
    QTest::newRow("the launcher waiting for the simulator") << false;
}

// SIGKILL cannot be caught: whatever the launcher was doing, nothing it started may live on and
// nothing it made may stay in its TMPDIR.
void tst_Simulator::demoLauncherKilled()
{
    QFETCH(bool, polling);
    const QString sim = simProgram();
    const QString program = qEnvironmentVariable("DORVIK_TEST_BINARY_DIR") + "/src/dorvik_m_wizard";
    // QFINDTESTDATA gives an empty path when the launcher is not found.
    const QString launcher = QFINDTESTDATA("../../packaging/dorvik_m_wizard_demo");
    if (sim.isEmpty() || !QFile::exists(program) || launcher.isEmpty())
        QSKIP("the program, the simulator or the demo launcher is missing");
    // tmp is the launcher's TMPDIR, which is checked for leftovers; work holds the settings, the
    // log and the wrapper.
    QTemporaryDir tmp, work;
    const QString started = work.filePath("sim.started");
    QString demoSim = sim;
    if (!polling) {
        // Holds the simulator back until the launcher has been killed while it waits.
        demoSim = work.filePath("slow_sim");
        // The script creates the started file, loops while it exists, then execs the real
        // simulator with its arguments.
        QFile wrapper(demoSim);
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(QStringLiteral("#!/bin/sh\ntouch '%1'\nwhile [ -e '%1' ]; do sleep 0.05; done\nexec '%2' \"$@\"\n")
                          .arg(started, sim)
                          .toLocal8Bit());
        wrapper.close();
        // The wrapper must be executable, or the launcher could not run it.
        QVERIFY(wrapper.setPermissions(wrapper.permissions() | QFileDevice::ExeOwner));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DORVIK_SETTINGS_DIR", work.path());
    env.insert("DORVIK_DEMO_PROGRAM", program);
    env.insert("DORVIK_DEMO_SIM", demoSim);
    // Removed, so the test's own port list does not reach the launched program.
    env.remove("DORVIK_SERIAL_PORTS");
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.setWorkingDirectory(work.path());
    // A group of its own: the group tells what the launcher left behind.
    demo.setChildProcessModifier([] { ::setpgid(0, 0); });
    demo.start(launcher, {});
    QVERIFY(demo.waitForStarted());
    // After setpgid(0, 0) in the child, its pid is also its group's id.
    const int group = int(demo.processId());

    if (polling) {
        // The log is searched for the success line as written, in CP1251.
        const QByteArray found = toCp1251(QString::fromUtf8(LOG_SUCCESS));
        const auto foundUnit = [&] {
            QFile log(work.filePath(QString::fromUtf8(CONNECT_LOG_FILE)));
            return log.open(QIODevice::ReadOnly) && log.readAll().contains(found);
        };
        QTRY_VERIFY_WITH_TIMEOUT(foundUnit(), 60000);
        // The launcher has become the program: no shell is left to catch anything.
        QCOMPARE(launcherFiles(tmp.path()), QStringList());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
        // While the launcher waits, exactly one of its files is in TMPDIR.
        QCOMPARE(launcherFiles(tmp.path()).size(), 1);
    }
    QCOMPARE(::kill(group, SIGKILL), 0);
    QVERIFY(demo.waitForFinished(10000));
    QFile::remove(started);  // lets a held-back simulator start, into a dead launcher's hands

    QElapsedTimer gone;
    gone.start();
    // Waits until no live process of the group is left; zombies are not counted.
    QTRY_VERIFY_WITH_TIMEOUT(groupMembers(group).isEmpty(), 15000);
    qInfo("the group was empty %lld ms after the kill", gone.elapsed());
    QCOMPARE(launcherFiles(tmp.path()), QStringList());
    // The killed program could not take back the serial lock files it held. Another user's
    // program (the package test runs the demo as nobody) cannot clear them from the shared
    // lock folder, and would find that pseudo-terminal's number taken for good.
    QDir locks(QStringLiteral("/var/lock"));
    for (const QString& name : locks.entryList({QStringLiteral("LCK..*")}, QDir::Files)) {
        QFile lock(locks.filePath(name));
        // Reads the lock file's first line as a pid, and removes any file that names the killed
        // process.
        if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toInt() == group) {
            lock.close();
            lock.remove();
        }
    }
}

// Makes the application object and runs every slot of tst_Simulator.
QTEST_MAIN(tst_Simulator)
#include "tst_simulator.moc"

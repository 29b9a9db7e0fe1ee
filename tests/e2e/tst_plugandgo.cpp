// Plug and go: a unit plugged in while the start page shows is found without a click; a unit
// unplugged is awaited on its port while the countdown runs for the others; and the next unit
// at the cable's far end, the adapter left in the laptop, is found while the countdown runs.
#include "ProgramFixture.h"
#include "SimulatedDetector.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "connection/texts.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(SimConfig::Kind)

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Generous: only a broken program reaches it; the waits end as soon as their condition holds.
constexpr int PATIENCE_MS = 60000;

// A port name that stays while the device behind it comes and goes, as a by-id link does.
struct StablePort {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("usb-adapter")); }
    bool pointTo(const QString& device)
    {
        QFile::remove(path());
        return QFile::link(device, path());
    }
    void unplug() { QFile::remove(path()); }
};

}  // namespace

class tst_PlugAndGo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unitPluggedInWhileTheStartPageShows_data();
    void unitPluggedInWhileTheStartPageShows();
    void unpluggedUnitAwaitedOnItsPort();
    void portGoneAnotherUnitElsewhere();
    void countdownGivesWayToAPortPluggedIn();
    void nextUnitAtTheCablesEnd_data();
    void nextUnitAtTheCablesEnd();

private:
    QTemporaryDir FSettings;
};

void tst_PlugAndGo::initTestCase() { qputenv("DORVIK_SETTINGS_DIR", FSettings.path().toLocal8Bit()); }

void tst_PlugAndGo::unitPluggedInWhileTheStartPageShows_data()
{
    QTest::addColumn<bool>("transmitter");
    QTest::addColumn<bool>("otherPort");  // an empty port listed all along
    QTest::newRow("receiver, no port before") << false << false;
    QTest::newRow("transmitter, no port before") << true << false;
    QTest::newRow("receiver, after a search found nothing") << false << true;
}

void tst_PlugAndGo::unitPluggedInWhileTheStartPageShows()
{
    QFETCH(bool, transmitter);
    QFETCH(bool, otherPort);
    SimulatedDetector empty{SimConfig{SimConfig::Empty}};
    QVERIFY(empty.open());
    StablePort port;
    ProgramFixture program(otherPort ? QStringList{empty.slavePath(), port.path()} : QStringList{});
    QSignalSpy failed(mainWindow().connection(), &DetectorConnection::searchFailed);
    program.start();
    QVERIFY(failed.wait(PATIENCE_MS));
    QCOMPARE(mainWindow().stMessage()->text(), text(otherPort ? MSG_NOT_FOUND : MSG_NO_PORTS));
    const int emptyRequests = int(empty.requests().size());

    SimConfig config;
    config.kind = transmitter ? SimConfig::Transmitter : SimConfig::Receiver;
    SimulatedDetector unit(config);
    QVERIFY(unit.open());
    QVERIFY(port.pointTo(unit.slavePath()));
    if (!otherPort)  // the system lists its first port
        qputenv("DORVIK_SERIAL_PORTS", port.path().toLocal8Bit());
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);
    QCOMPARE(mainWindow().connection()->portName(), port.path());
    // The port plugged in is tried first; the empty one is not waited for again.
    QCOMPARE(logLines().value(2), text(LOG_ATTEMPT) + port.path());
    QCOMPARE(int(empty.requests().size()), emptyRequests);
}

void tst_PlugAndGo::unpluggedUnitAwaitedOnItsPort()
{
    StablePort port;
    auto unit = std::make_unique<SimulatedDetector>();
    QVERIFY(unit->open() && port.pointTo(unit->slavePath()));
    ProgramFixture program({port.path()});
    QSignalSpy lost(mainWindow().connection(), &DetectorConnection::linkLost),
        started(mainWindow().connection(), &DetectorConnection::searchStarted);
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);

    unit->vanish();
    port.unplug();
    QVERIFY(lost.wait(PATIENCE_MS));
    QCOMPARE(mainWindow().stMessage()->text(), text(MSG_LINK_LOST));
    QCOMPARE(mainWindow().stText()->text(), text(C_PORT_GONE).arg(port.path()));
    // The countdown runs, for whatever may be on another port.
    QVERIFY(mainWindow().leRepair()->isEnabled());
    QVERIFY(!mainWindow().bbFind()->isEnabled());
    QVERIFY(mainWindow().connection()->tiRepair->isActive());
    QCOMPARE(program.readFile(text(REPORT_FILE)).count("\r\n"), 1);
    const int searches = int(started.size());
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->CountTiRepair() <= 10, PATIENCE_MS);
    QCOMPARE(int(started.size()), searches);
    QCOMPARE(mainWindow().stMessage()->text(), text(MSG_LINK_LOST));

    // Plugged in again (power from the cable: back at 4800 bit/s): searched at once, before
    // the countdown is over.
    unit = std::make_unique<SimulatedDetector>();
    QVERIFY(unit->open() && port.pointTo(unit->slavePath()));
    QVERIFY(started.wait(PATIENCE_MS));
    QVERIFY(mainWindow().connection()->CountTiRepair() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);
    QCOMPARE(int(lost.size()), 1);
}

void tst_PlugAndGo::portGoneAnotherUnitElsewhere()
{
    StablePort port;
    auto unit = std::make_unique<SimulatedDetector>();
    QVERIFY(unit->open() && port.pointTo(unit->slavePath()));
    SimConfig otherConfig;
    otherConfig.model = 23;
    SimulatedDetector other(otherConfig);
    QVERIFY(other.open());
    ProgramFixture program({port.path(), other.slavePath()});
    QStringList countdown;
    int requestsToOtherInCountdown = 0;
    connect(mainWindow().leRepair(), &QLineEdit::textChanged, [&](const QString& t) { countdown << t; });
    connect(&other, &SimulatedDetector::requestReceived, [&] {
        if (mainWindow().connection()->tiRepair->isActive())
            ++requestsToOtherInCountdown;
    });
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);
    QCOMPARE(mainWindow().connection()->portName(), port.path());
    QCOMPARE(int(other.requests().size()), 0);
    countdown.clear();

    unit->vanish();
    port.unplug();
    // The other port is searched once the countdown is over, as after any loss.
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().connection()->portName() == other.slavePath(), PATIENCE_MS);
    QCOMPARE(countdown, (QStringList{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    QCOMPARE(requestsToOtherInCountdown, 0);
    QCOMPARE(mainWindow().unit().FIdent, TIdent(23));
    QCOMPARE(program.readFile(text(REPORT_FILE)).count("\r\n"), 1);
}

void tst_PlugAndGo::countdownGivesWayToAPortPluggedIn()
{
    SimulatedDetector first;
    QVERIFY(first.open());
    StablePort port;
    ProgramFixture program({first.slavePath(), port.path()});
    QSignalSpy lost(mainWindow().connection(), &DetectorConnection::linkLost);
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);

    // The unit falls silent on a port that stays: the countdown runs, as before.
    first.setSilent(true);
    QVERIFY(lost.wait(PATIENCE_MS));
    QVERIFY(mainWindow().connection()->tiRepair->isActive());
    QCOMPARE(mainWindow().stText()->text(), text(C2));

    // Another unit is plugged in: searched at once, the countdown is over.
    SimulatedDetector second;
    QVERIFY(second.open() && port.pointTo(second.slavePath()));
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);
    QCOMPARE(mainWindow().connection()->portName(), port.path());
    QVERIFY(!mainWindow().connection()->tiRepair->isActive());
    QVERIFY(mainWindow().connection()->CountTiRepair() > 0);
}

void tst_PlugAndGo::nextUnitAtTheCablesEnd_data()
{
    QTest::addColumn<SimConfig::Kind>("kind");
    QTest::addColumn<bool>("powerCycled");  // a fresh unit, at 4800 bit/s from power-up
    QTest::addColumn<int>("pollingBaud");
    QTest::addColumn<int>("limitMs");
    // The next post's unit: polled within 2.5 s of answering on a quiet line, within the
    // countdown's half on a busy machine (the countdown alone would take 12 s).
    QTest::newRow("receiver at the next post") << SimConfig::Receiver << true << 57600 << 6000;
    QTest::newRow("transmitter at the next post") << SimConfig::Transmitter << true << 4800 << 6000;
    // A loose connector: the same unit, still at the speed it was polled at.
    QTest::newRow("the same unit, back at its speed") << SimConfig::Receiver << false << 57600 << 6000;
}

// The installer leaves the adapter in the laptop and carries the cable's far end to the next
// post: the port stays, the unit falls silent, the loss is shown and counted down as always,
// and the next unit is found as soon as it answers.
void tst_PlugAndGo::nextUnitAtTheCablesEnd()
{
    QFETCH(SimConfig::Kind, kind);
    QFETCH(bool, powerCycled);
    QFETCH(int, pollingBaud);
    QFETCH(int, limitMs);
    SimConfig config;
    config.paceAtLineRate = true;
    SimulatedDetector unit(config);
    QVERIFY(unit.open());
    ProgramFixture program({unit.slavePath()});
    QSignalSpy lost(mainWindow().connection(), &DetectorConnection::linkLost),
        started(mainWindow().connection(), &DetectorConnection::searchStarted);
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(polling() && unit.lineBaud() == 57600, PATIENCE_MS);

    unit.setSilent(true);
    QVERIFY(lost.wait(PATIENCE_MS));
    QVERIFY(mainWindow().connection()->tiRepair->isActive());
    QCOMPARE(program.readFile(text(REPORT_FILE)).count("\r\n"), 1);
    const QStringList logAtLoss = logLines();
    const int silentFrom = int(unit.requests().size());
    // The next unit is plugged in a few seconds later.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->CountTiRepair() <= 9, PATIENCE_MS);
    const QList<SimRequest> quiet = unit.requests().mid(silentFrom);

    // Whatever the program shows when the unit first answers, and when the unit is polled.
    QString messageWhenAnswered, countdownWhenAnswered;
    bool countingWhenAnswered = false;
    qint64 answeredAt = -1, polledAt = -1;
    connect(&unit, &SimulatedDetector::requestReceived, [&](const SimRequest& q) {
        if (q.answered && answeredAt < 0) {
            answeredAt = q.atMs;
            messageWhenAnswered = mainWindow().stMessage()->text();
            countdownWhenAnswered = mainWindow().leRepair()->text();
            countingWhenAnswered =
                mainWindow().leRepair()->isEnabled() && mainWindow().connection()->tiRepair->isActive();
        }
        if (q.answered && polling() && q.baud == pollingBaud && polledAt < 0)
            polledAt = q.atMs;
    });
    if (powerCycled) {
        unit.state().kind = kind;
        unit.state().model = 22;
        unit.powerCycle();
    }
    const int searches = int(started.size());
    const qint64 answeringFrom = unit.elapsedMs();
    unit.setSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(polledAt >= 0, PATIENCE_MS);
    qInfo("polled %lld ms after the unit began to answer", polledAt - answeringFrom);
    QVERIFY2(polledAt - answeringFrom <= limitMs, qPrintable(QString::number(polledAt - answeringFrom)));

    // Until it answered, the loss was shown and counted down; nothing was logged meanwhile.
    QCOMPARE(messageWhenAnswered, text(MSG_LINK_LOST));
    QVERIFY(countingWhenAnswered);
    QVERIFY(countdownWhenAnswered.toInt() > 0);
    QCOMPARE(int(started.size()), searches + 1);
    QCOMPARE(mainWindow().connection()->portName(), unit.slavePath());
    QCOMPARE(mainWindow().unit().FIdent, TIdent(kind == SimConfig::Transmitter ? 32 : powerCycled ? 22 : 21));
    QCOMPARE(program.readFile(text(REPORT_FILE)).count("\r\n"), 1);
    // The search that found it wrote its log as every search does.
    const QStringList log = logLines();
    QCOMPARE(log.value(2), text(LOG_ATTEMPT) + unit.slavePath());
    QCOMPARE(program.readFile(text(CONNECT_LOG_FILE)).count("\r\n"), log.size());
    QVERIFY(!log.contains(logAtLoss.value(0)) || log.value(0) == logAtLoss.value(0));

    // On the silent line: nothing but the identification request, at 4800 and at the lost
    // unit's speed.
    QVERIFY(quiet.size() >= 4);
    QSet<qint32> speeds;
    for (const SimRequest& q : quiet) {
        QCOMPARE(int(q.code), 100);
        speeds << q.baud;
    }
    QCOMPARE(speeds, (QSet<qint32>{4800, 57600}));
}

QTEST_MAIN(tst_PlugAndGo)
#include "tst_plugandgo.moc"

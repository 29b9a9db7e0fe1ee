// A long run against a unit that misbehaves in every way a fence line offers: it falls silent
// and comes back with or without a power cycle, sends noise, spoils and splits its replies, is
// unplugged and plugged in again under the same or a new name, gets a new address, and the
// program itself is restarted while the unit sits at the working speed. The program must ride
// all of it out, however busy the machine is.
#include "connection/DetectorConnection.h"
#include "CpuTime.h"
#include "LiveHeap.h"
#include "ProgramFixture.h"
#include "SimulatedDetector.h"
#include "WindowProbe.h"
#include "connection/texts.h"
#include "dialogs/addr.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <memory>
#include <unistd.h>

namespace {
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
int soakSeconds()
{
    return qEnvironmentVariableIsSet("DORVIK_SOAK_SECONDS") ? qEnvironmentVariableIntValue("DORVIK_SOAK_SECONDS")
                                                           : 120;
}
// A unit plugged in again keeps the speed and address it had: its power is its own.
std::unique_ptr<SimulatedDetector> newUnit(qint32 baud = 4800, quint8 address = 0)
{
    SimConfig config;
    config.paceAtLineRate = true;
    config.baud = baud;
    config.address = address;
    auto unit = std::make_unique<SimulatedDetector>(config);
    if (!unit->open())
        return nullptr;
    return unit;
}

// What costs the link, as the program is built: a reply missed for its time-out while polling,
// or the third faulty reply since the last search (good replies between do not wipe the count).
constexpr int POLL_TIMEOUT_MS = 2000;
// A late reply that leaves this much of the time-out unused is the program's to take, however
// busy the machine: with both cores busy the event loop was seen at most ~200 ms late. One due
// closer to the time-out may miss it on a busier machine, and that loss is the fault's.
constexpr int SLOW_REPLY_MARGIN_MS = 1000;
// How long after a fault its loss may still come: a request sent just before the unit was whole
// again still goes unanswered for the whole time-out, the port is closed for 30 ms before the
// loss is declared, a box over faulty replies stands until dismissed (300 ms here), and on a
// busy machine every timer runs late: 3 s is fifteen times the worst lateness seen.
constexpr int LOSS_LAG_MS = POLL_TIMEOUT_MS + 30 + 300 + 3000;

enum class Risk { None, May, Certain };

// One fault the soak put on the line.
struct Fault {
    qint64 atMs = 0;   // when it began
    qint64 endMs = 0;  // when the unit was whole again
    QString what;      // kind and parameters
    Risk risk = Risk::None;
    int losses = 0;    // losses put down to it
};

// One lost link as the program reported it.
struct Loss {
    qint64 atMs = 0;
    int fault = -1;    // the fault that explains it, -1 when none does
    QString context;   // the connection log and the report as they stood then
};

QString describe(const Fault& f)
{
    static const char* const risks[] = {"no loss", "may lose", "loses"};
    return QStringLiteral("%1-%2 ms  %3 (%4, %5 lost)")
        .arg(f.atMs, 7)
        .arg(f.endMs, -7)
        .arg(f.what, QString::fromLatin1(risks[int(f.risk)]))
        .arg(f.losses);
}

QString schedule(const QList<Fault>& faults)
{
    QString text;
    for (const Fault& f : faults)
        text += QStringLiteral("  ") + describe(f) + QLatin1Char('\n');
    return text;
}
}  // namespace

class tst_Soak : public QObject {
    Q_OBJECT
private slots:
    void ridesOutAFaultyLine();
};

void tst_Soak::ridesOutAFaultyLine()
{
    const int seconds = soakSeconds();
    // Seeds are printed unsigned and run past INT_MAX.
    const quint32 seed = qEnvironmentVariableIsSet("DORVIK_SOAK_SEED")
                             ? qgetenv("DORVIK_SOAK_SEED").toUInt()
                             : QRandomGenerator::global()->generate();
    qInfo("soak: %d s, seed %u", seconds, seed);
    QRandomGenerator random(seed);

    std::unique_ptr<SimulatedDetector> unit = newUnit();
    QVERIFY(unit);
    std::unique_ptr<SimulatedDetector> unplugged;
    // The port the program is given is a stable name, as /dev/serial/by-id gives; a cable
    // pulled and plugged in again comes back under it.
    QTemporaryDir names;
    const QString stableName = names.filePath(QStringLiteral("ttyUSB0"));
    QVERIFY(QFile::link(unit->slavePath(), stableName));
    QString port = stableName;  // what the program is told to use
    auto program = std::make_unique<ProgramFixture>(QStringList{port});

    // Error boxes are dismissed after a moment, as a person would; never two at once.
    int mostBoxes = 0, boxesSeen = 0;
    QTimer boxes;
    connect(&boxes, &QTimer::timeout, [&] {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++open;
                ++boxesSeen;
                box->accept();
            }
        mostBoxes = qMax(mostBoxes, open);
    });
    boxes.start(300);

    int restarts = 0;
    QList<Fault> faults;
    QList<Loss> losses;
    int lossesSinceStart = 0, recoveries = 0;
    // Faulty replies since the unit was last found, as the program counts them; noise spoils an
    // unknown number of them.
    int spoiltSinceFound = 0;
    bool spoiltUnknown = false;
    double idleCpuWorst = 0;
    qint64 stallWorst = 0;  // how late a 50 ms wait came back: the load the program saw
    long heapAtWarm = 0, rssAtWarm = 0;
    QElapsedTimer clock, connectedFor;
    clock.start();

    // The program says when it loses and finds its unit; counting what it says, not what a
    // sample happens to see, catches a loss and its recovery inside one long fault.
    const auto watch = [&] {
        QObject::connect(mainWindow().connection(), &DetectorConnection::linkEstablished, fmMain, [&] {
            ++recoveries;
            spoiltSinceFound = 0;
            spoiltUnknown = false;
        });
        QObject::connect(mainWindow().connection(), &DetectorConnection::linkLost, fmMain, [&] {
            Loss loss;
            loss.atMs = clock.elapsed();
            // The latest fault explains it if it can cost the link, has not cost it already and
            // the loss comes while it lasts or soon after.
            if (!faults.isEmpty()) {
                Fault& f = faults.last();
                if (f.risk != Risk::None && f.losses == 0 && loss.atMs <= f.endMs + LOSS_LAG_MS)
                    loss.fault = int(faults.size()) - 1;
                ++f.losses;
            }
            const QStringList log = logLines();
            loss.context = QStringLiteral("connection log, last lines:\n    ")
                           + log.mid(qMax(0, int(log.size()) - 12)).join(QStringLiteral("\n    "))
                           + QStringLiteral("\nreport:\n")
                           + QString::fromUtf8(program->readFile(QString::fromUtf8(REPORT_FILE)));
            losses.append(loss);
            ++lossesSinceStart;
        });
    };
    const auto inject = [&](const QString& what, Risk risk) {
        Fault f;
        f.atMs = clock.elapsed();
        f.endMs = std::numeric_limits<qint64>::max() / 2;  // lasting
        f.what = what;
        f.risk = risk;
        faults.append(f);
    };
    const auto faultEnds = [&] { faults.last().endMs = clock.elapsed(); };

    watch();
    program->start();

    while (clock.elapsed() < seconds * 1000) {
        const qint64 waitFrom = clock.elapsed();
        QTest::qWait(50);
        stallWorst = qMax(stallWorst, clock.elapsed() - waitFrom - 50);
        unit->clearRequests();
        const bool connected = mainWindow().connection()->FlagReply();
        if (heapAtWarm == 0 && clock.elapsed() > 30000) {
            heapAtWarm = liveHeapKb();
            rssAtWarm = residentKb();
        }

        // While the link is down the program only counts down: it must sleep, not spin.
        if (!connected && mainWindow().connection()->CountTiRepair() > 2
            && mainWindow().connection()->CountTiRepair() < 11) {
            const double before = cpuMs();
            QTest::qWait(1000);
            idleCpuWorst = qMax(idleCpuWorst, (cpuMs() - before) / 10.0);  // percent of a core
            continue;
        }
        if (!connected) {
            connectedFor.invalidate();
            continue;
        }
        if (!connectedFor.isValid())
            connectedFor.start();
        if (connectedFor.elapsed() < 3000)
            continue;

        switch (random.bounded(10)) {
        case 0: {  // slow replies for a while
            const int delay = 300 + int(random.bounded(1200));
            inject(QStringLiteral("replies %1 ms late").arg(delay),
                   delay + SLOW_REPLY_MARGIN_MS > POLL_TIMEOUT_MS ? Risk::May : Risk::None);
            unit->state().processingDelayMs = delay;
            QTest::qWait(3000);
            unit->state().processingDelayMs = 0;
            faultEnds();
            break;
        }
        case 1:  // loss of power: silence, then back at 4800 bit/s while polled faster
            inject(QStringLiteral("power cycle"), Risk::Certain);
            unit->setSilent(true);
            QTest::qWait(3000);
            unit->powerCycle();
            unit->setSilent(false);
            faultEnds();
            break;
        case 2: {  // a loose connector: silence, then back at the speed it had
            const int silence = 3000 + int(random.bounded(12000));
            inject(QStringLiteral("silent %1 ms").arg(silence), Risk::Certain);
            unit->setSilent(true);
            QTest::qWait(silence);
            unit->setSilent(false);
            faultEnds();
            break;
        }
        case 3: {  // noise on the line: it may spoil a reply or two, or cut one short
            QByteArray noise;
            for (int i = 0, n = 1 + int(random.bounded(8)); i < n; ++i)
                noise.append(char(random.bounded(256)));
            inject(QStringLiteral("noise %1").arg(QString::fromLatin1(noise.toHex(' '))), Risk::May);
            unit->injectNoise(noise);
            spoiltUnknown = true;
            faultEnds();
            break;
        }
        case 4: {  // a spoilt reply: asked for again up to the third, unless it is short
            const int kind = 1 + int(random.bounded(6));
            Risk risk = Risk::Certain;  // a short reply leaves us waiting out the time-out
            if (kind != SimulatedDetector::Truncated) {
                ++spoiltSinceFound;
                risk = spoiltUnknown ? Risk::May : spoiltSinceFound >= 3 ? Risk::Certain : Risk::None;
            }
            inject(QStringLiteral("spoilt reply, kind %1, %2 since found%3")
                       .arg(kind)
                       .arg(spoiltSinceFound)
                       .arg(spoiltUnknown ? QStringLiteral(" and noise") : QString()),
                   risk);
            unit->corruptNext(kind);
            faultEnds();
            break;
        }
        case 5: {  // replies in pieces for a while
            const int size = 1 + int(random.bounded(4)), gap = int(random.bounded(4));
            inject(QStringLiteral("replies in pieces of %1, %2 ms apart").arg(size).arg(gap), Risk::None);
            unit->setChunking(size, gap);
            QTest::qWait(2000);
            unit->setChunking(0, 0);
            faultEnds();
            break;
        }
        case 6: {  // a new address, set through the dialog while the program talks to 0
            const int address = 1 + int(random.bounded(255));
            inject(QStringLiteral("new address %1").arg(address), Risk::None);
            QTimer::singleShot(0, fmAddr, [address] {
                fmAddr->edAddr->setText(QString::number(address));
                fmAddr->bbSet->click();
            });
            mainWindow().bbAddrClick();
            faultEnds();
            break;
        }
        case 7: {  // the program is closed and started again; the unit stays where it was
            const int pause = int(random.bounded(2000));
            inject(QStringLiteral("restart after %1 ms").arg(pause), Risk::None);
            program.reset();
            QTest::qWait(pause);
            program = std::make_unique<ProgramFixture>(QStringList{port});
            watch();
            program->start();
            ++restarts;
            lossesSinceStart = 0;
            faultEnds();
            break;
        }
        case 8: {  // the cable pulled and plugged in again: the same name, the unit unchanged
            const int away = 1000 + int(random.bounded(3000));
            inject(QStringLiteral("unplugged %1 ms, same name").arg(away), Risk::Certain);
            const qint32 baud = unit->state().baud;
            const quint8 address = unit->state().address;
            unit->vanish();
            unplugged = std::move(unit);
            QFile::remove(stableName);
            QTest::qWait(away);
            unit = newUnit(baud, address);
            QVERIFY(unit);
            QVERIFY(QFile::link(unit->slavePath(), stableName));
            port = stableName;
            qputenv("DORVIK_SERIAL_PORTS", port.toLocal8Bit());
            faultEnds();
            break;
        }
        default: {  // unplugged, and plugged in again under another name
            inject(QStringLiteral("unplugged 2500 ms, new name"), Risk::Certain);
            const qint32 baud = unit->state().baud;
            const quint8 address = unit->state().address;
            unit->vanish();
            unplugged = std::move(unit);
            QFile::remove(stableName);
            QTest::qWait(2500);
            unit = newUnit(baud, address);
            QVERIFY(unit);
            port = unit->slavePath();
            qputenv("DORVIK_SERIAL_PORTS", port.toLocal8Bit());
            faultEnds();
            break;
        }
        }
        connectedFor.start();
    }

    // Faults stop; whatever is in progress must end with the unit found again, once the last
    // fault's loss has had its time to come.
    const auto settled = [&] {
        return (faults.isEmpty() || clock.elapsed() > faults.last().endMs + LOSS_LAG_MS)
               && mainWindow().connection()->FlagReply();
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 40000 + LOSS_LAG_MS);
    const long heapAtEnd = liveHeapKb();
    const long rssAtEnd = residentKb();

    QString unexplained;
    int explained = 0;
    for (const Loss& loss : losses)
        if (loss.fault >= 0)
            ++explained;
        else
            unexplained += QStringLiteral("lost at %1 ms, no fault explains it\n%2\n").arg(loss.atMs).arg(loss.context);
    QString unnoticed;
    for (const Fault& f : faults)
        if (f.risk == Risk::Certain && f.losses == 0)
            unnoticed += QStringLiteral("  ") + describe(f) + QLatin1Char('\n');

    qInfo("soak: seed %u, %lld faults, %lld losses (%d explained), %d restarts, %d recoveries, %d error boxes, idle CPU worst %.1f %%, event loop late by %lld ms at worst, live heap %ld -> %ld kB, resident %ld -> %ld kB",
          seed, qint64(faults.size()), qint64(losses.size()), explained, restarts, recoveries,
          boxesSeen, idleCpuWorst, stallWorst, heapAtWarm, heapAtEnd, rssAtWarm, rssAtEnd);
    qInfo("soak: faults\n%s", qPrintable(schedule(faults)));
    // The test library cuts a failure message short; the story goes to the log whole.
    if (!unexplained.isEmpty())
        qWarning("soak: %s", qPrintable(unexplained));
    QVERIFY2(unexplained.isEmpty(), "a loss no fault explains: see the log above");
    // A unit that falls silent, loses power or is unplugged must be reported lost.
    QVERIFY2(unnoticed.isEmpty(), qPrintable(QStringLiteral("no loss reported after\n") + unnoticed));
    QVERIFY(mostBoxes <= 1);
    // The first connection, then one per loss and one per restart.
    QCOMPARE(recoveries, int(losses.size()) + restarts + 1);
    // The report is emptied at each start; it holds the losses since the last one.
    const QByteArray report = program->readFile(QString::fromUtf8(REPORT_FILE));
    QCOMPARE(int(report.count("\r\n")), lossesSinceStart);
    QVERIFY2(idleCpuWorst < 20, qPrintable(QString::number(idleCpuWorst)));
    if (heapAtWarm > 0)
        QVERIFY2(heapAtEnd - heapAtWarm < 1024, qPrintable(QString::number(heapAtEnd - heapAtWarm)));
}

int main(int argc, char** argv)
{
    // A long run outlasts the test library's five-minute watchdog; give it the run plus room
    // for the final recovery.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((qint64(soakSeconds()) + 300) * 1000));
    QApplication app(argc, argv);
    tst_Soak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"

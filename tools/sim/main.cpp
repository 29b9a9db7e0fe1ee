// dorvik_sim: detectors on pseudo-terminals, for demonstrations and tests without hardware.
#include "CaptureReplay.h"
#include "SimScenario.h"
#include "SimulatedDetector.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The text --help prints to stdout; the program then exits with 0 without opening any port,
// whatever other options came with it.
const char kUsage[] = R"(Usage: dorvik_sim [OPTION]... [UNIT [SCENARIO]...]...

Simulates detectors on pseudo-terminals. Each unit gets its own port; the slave paths are
printed one per line, in the order the units are given. Runs until SIGINT or SIGTERM;
SIGUSR1 cycles the power of every unit (back at 4800 bit/s, settings kept).
With no unit, one receiver of model 21 in duty mode is simulated.

Units:
  --receiver MODEL     a receiver with identifier MODEL (21, 22, 23 or 31; any 0..255 is taken)
  --transmitter        a transmitter (identifier 0x20)
  --empty              a port where nothing answers
  --replay FILE        a unit that plays back an exchange capture the program recorded: each
                       request gets the reply recorded for it (same bytes, same line speed), in
                       the recorded order and at the recorded pace (a gap in the recording is
                       not waited through); unanswered when the rest of the capture has no such
                       request; at its end "recording ended" on stderr, and the port is closed

Scenario options apply to the unit given just before them; given before any unit, they are
the defaults of every unit that follows.
  --mode N             work mode: 0 duty, 1 alignment, 2 power-on (default 0)
  --address N          the unit's address 0..255 (default 0)
  --letter N           frequency letter 1..8 (default 1)
  --threshold N        threshold position 0..15 (default 15)
  --baud-pace          send replies at the pace of the line speed (10 bits per byte)
  --delay MS           wait MS milliseconds before each reply
  --silent-after N     stop answering after N replies ...
  --back-after S       ... and answer again S seconds later, at 4800 bit/s, as after a power cycle
  --corrupt-every N    spoil every Nth reply ...
  --corrupt-kind K     ... with fault K: 1 bad status byte, 2 wrong terminator, 3 '?' refusal,
                       4 bad checksum (default), 5 lower-case digit, 6 truncated
  --chunk N            send replies in pieces of N bytes ...
  --chunk-gap MS       ... MS milliseconds apart
  --noise-every MS     put a few stray bytes on the line every MS milliseconds
  --alarm-every S      raise the alarm (and open the relay) for about 2 s every S seconds
  --field-walk         field value and alignment signal drift: people walking through the zone,
                       an installer turning a unit; a receiver on duty raises its alarm while
                       the field is over its threshold, and holds it 2 s after
  --crossings LIST     the walkers of --field-walk, in turn: PEAK:MS[:REST],... (the field's peak
                       0..154, the crossing's length, the quiet after it in ms; default: a demo
                       mix, some crossings under the default threshold)
  --ignore-setbr       acknowledge a change of line speed but keep the old speed
  --nominal-speed      answer a request as soon as it is in, without its time on the wire
  --vanish-after S     unplug the unit after S seconds

Other options:
  --ports-file F       also write the slave paths to F, once every port is open; F is
                       removed on ending
  --while-pid PID      end when process PID has ended (a launcher's own process)
  --log                log every request and reply (time, speed, bytes) and every power
                       cycle to stderr
  --help               show this text
)";

// Everything one unit needs, taken from the command line: config goes to the SimulatedDetector
// constructor, scenario to its SimScenario, the chunk fields to setChunking, and a non-empty
// replayFile is loaded before any port opens.
struct UnitPlan {
    SimConfig config;
    ScenarioOptions scenario;
    int chunkSize = 0;
    int chunkGapMs = 0;
    QString replayFile;
};

// Written from onSignal, read through a QSocketNotifier in main; both ends stay -1 until the
// socketpair is made, which happens before any handler is installed.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it only writes the signal number as one byte; the real work (quit or
// power cycle) is done later on the event loop when the byte is read.
void onSignal(int number)
{
    const char byte = char(number);
    (void)!::write(signalPipe[1], &byte, 1);
}

// Log form of a frame: upper-case hex bytes, two spaces, then the printable characters. For "$0\r"
// this gives "24 30 0D  $0.".
QString hexAndText(const QByteArray& bytes)
{
    QString text;
    // char is signed here on common platforms, so bytes from 0x80 up are negative, fail the test
    // and show as '.' like control bytes.
    for (char c : bytes)
        text += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar('.');
    return QString::fromLatin1(bytes.toHex(' ').toUpper()) + QStringLiteral("  ") + text;
}

// One log line: seconds since the unit's clock started with milliseconds (1234 ms prints as "
// 1.234"), the 1-based port number, the line speed, a direction marker and the text.
void logLine(SimulatedDetector* unit, int index, qint32 baud, const char* dir, const QString& what)
{
    std::fprintf(stderr, "%9.3f port%d %6d %s %s\n", double(unit->elapsedMs()) / 1000.0, index,
                 int(baud), dir, qPrintable(what));
}

// Cursor over the arguments after the program name; next() does no bounds check, so every caller
// tests atEnd() first.
class Arguments {
public:
    explicit Arguments(const QStringList& args) : FArgs(args) {}
    bool atEnd() const { return FPos >= FArgs.size(); }
    QString next() { return FArgs.at(FPos++); }
    // The number after an option, within [lo, hi]; sets the error text when it is not one.
    bool number(const QString& option, int lo, int hi, int& out)
    {
        // A missing value leaves ok false, so out is untouched and the error is set; a non-numeric
        // value makes toInt return 0 into out, but the caller stops at the false return.
        bool ok = false;
        if (!atEnd())
            out = next().toInt(&ok);
        // For example "--letter 9" parses, but 9 is over 8, so the error reads "--letter needs a
        // number from 1 to 8".
        if (!ok || out < lo || out > hi) {
            FError = QStringLiteral("%1 needs a number from %2 to %3").arg(option).arg(lo).arg(hi);
            return false;
        }
        return true;
    }
    QString error() const { return FError; }
    void setError(const QString& e) { FError = e; }

private:
    QStringList FArgs;
    int FPos = 0;
    QString FError;
};

// Reads the command line into units and global options; false with a message on a mistake.
bool parse(Arguments& a, std::vector<UnitPlan>& units, QString& portsFile, int& whilePid, bool& log, bool& help)
{
    // Options seen before any unit land here. addUnit copies it, so each unit starts from the
    // defaults as they stood when it was named; a later default does not reach units already
    // added.
    UnitPlan defaults;
    auto current = [&]() -> UnitPlan& { return units.empty() ? defaults : units.back(); };
    auto addUnit = [&](SimConfig::Kind kind) {
        units.push_back(defaults);
        units.back().config.kind = kind;
    };
    while (!a.atEnd()) {
        const QString opt = a.next();
        int v = 0;
        // These references are taken before the option is known. The branches that add a unit use
        // units.back() instead, since push_back may move the vector's elements.
        SimConfig& c = current().config;
        ScenarioOptions& s = current().scenario;
        if (opt == "--help" || opt == "-h") {
            help = true;
        } else if (opt == "--log") {
            log = true;
        } else if (opt == "--ports-file") {
            if (a.atEnd()) {
                a.setError(QStringLiteral("--ports-file needs a file name"));
                return false;
            }
            portsFile = a.next();
        } else if (opt == "--while-pid") {
            // Any pid from 1 up to 0x3fffffff is accepted; 0 leaves the watch off in main.
            if (!a.number(opt, 1, 0x3fffffff, whilePid))
                return false;
        } else if (opt == "--receiver") {
            if (!a.number(opt, 0, 255, v))
                return false;
            addUnit(SimConfig::Receiver);
            units.back().config.model = quint8(v);
        } else if (opt == "--transmitter") {
            addUnit(SimConfig::Transmitter);
        } else if (opt == "--empty") {
            addUnit(SimConfig::Empty);
        } else if (opt == "--replay") {
            if (a.atEnd()) {
                a.setError(QStringLiteral("--replay needs a capture file"));
                return false;
            }
            // A replay unit is a receiver that carries the file name; the file itself is read in
            // main, before any port opens.
            addUnit(SimConfig::Receiver);
            units.back().replayFile = a.next();
        } else if (opt == "--mode") {
            if (!a.number(opt, 0, 2, v))
                return false;
            c.mode = quint8(v);
        } else if (opt == "--address") {
            if (!a.number(opt, 0, 255, v))
                return false;
            c.address = quint8(v);
        } else if (opt == "--letter") {
            if (!a.number(opt, 1, 8, v))
                return false;
            // The user counts letters 1..8, while the config stores the index 0..7.
            c.letterIndex = quint8(v - 1);
        } else if (opt == "--threshold") {
            if (!a.number(opt, 0, 15, v))
                return false;
            c.threshold = quint8(v);
        } else if (opt == "--baud-pace") {
            c.paceAtLineRate = true;
        } else if (opt == "--delay") {
            if (!a.number(opt, 0, 60000, c.processingDelayMs))
                return false;
        } else if (opt == "--ignore-setbr") {
            c.ignoreSetBr = true;
        } else if (opt == "--nominal-speed") {
            c.nominalSpeed = true;
        } else if (opt == "--silent-after") {
            if (!a.number(opt, 1, 1000000, s.silentAfterReplies))
                return false;
        } else if (opt == "--back-after") {
            if (!a.number(opt, 1, 86400, s.backAfterS))
                return false;
        } else if (opt == "--corrupt-every") {
            if (!a.number(opt, 1, 1000000, s.corruptEvery))
                return false;
        } else if (opt == "--corrupt-kind") {
            if (!a.number(opt, 1, 6, s.corruptKind))
                return false;
        } else if (opt == "--chunk") {
            // The chunk fields live in UnitPlan itself rather than its config, so they are set
            // through current() directly.
            if (!a.number(opt, 1, 14, current().chunkSize))
                return false;
        } else if (opt == "--chunk-gap") {
            if (!a.number(opt, 0, 10000, current().chunkGapMs))
                return false;
        } else if (opt == "--noise-every") {
            if (!a.number(opt, 1, 3600000, s.noiseEveryMs))
                return false;
        } else if (opt == "--alarm-every") {
            if (!a.number(opt, 3, 86400, s.alarmEveryS))
                return false;
        } else if (opt == "--field-walk") {
            s.fieldWalk = true;
        } else if (opt == "--crossings") {
            // A missing argument and a list parseCrossings rejects both end in an empty list and
            // the same error.
            s.crossings = a.atEnd() ? QList<Crossing>() : SimScenario::parseCrossings(a.next());
            if (s.crossings.isEmpty()) {
                a.setError(QStringLiteral("--crossings needs PEAK:MS[:REST],... (peak 0..154, 200..600000 ms)"));
                return false;
            }
        } else if (opt == "--vanish-after") {
            if (!a.number(opt, 1, 86400, s.vanishAfterS))
                return false;
        } else {
            a.setError(QStringLiteral("unknown option %1 (see --help)").arg(opt));
            return false;
        }
    }
    // With no unit named, one receiver is built from the defaults, so options given on their own
    // apply to it.
    if (units.empty())
        addUnit(SimConfig::Receiver);
    return true;
}

// Ended, or ended and not yet reaped by its parent: a zombie answers kill() all the same.
bool processEnded(int pid)
{
    // kill with signal 0 only tests existence: ESRCH means gone, and any other failure (such as
    // EPERM for another user's process) counts as still running.
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    // A process whose stat file cannot be read is taken as still running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const QByteArray line = stat.readAll();
    // For "12 (a) b) Z ..." the last ')' is found, and +2 skips ") " to reach the state letter.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

bool writePortsFile(const QString& path, const QStringList& slaves)
{
    // Written in one go: a script waiting for the file must never see half a list.
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and only replaces path on commit, so a failed write
    // leaves whatever was there before.
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Each path is on its own line, including the last one.
    f.write((slaves.join('\n') + '\n').toLocal8Bit());
    return f.commit();
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Arguments args(app.arguments().mid(1));
    std::vector<UnitPlan> plans;
    QString portsFile;
    bool log = false, help = false;
    int whilePid = 0;
    // Usage mistakes and bad captures exit with 2; failures of the system (socketpair, pty, ports
    // file) exit with 1.
    if (!parse(args, plans, portsFile, whilePid, log, help)) {
        std::fprintf(stderr, "dorvik_sim: %s\n", qPrintable(args.error()));
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("dorvik_sim: socketpair");
        return 1;
    }
    std::vector<SimulatedDetector*> units;
    // Signal bytes written before app.exec() wait in the socket and are handled once the loop
    // runs.
    QSocketNotifier fromSignals(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&fromSignals, &QSocketNotifier::activated, &app, [&] {
        char number = 0;
        if (::read(signalPipe[0], &number, 1) != 1)
            return;
        // SIGINT and SIGTERM both quit. Leaving exec this way, rather than dying of the signal,
        // lets the ports file be removed.
        if (number != SIGUSR1) {
            QCoreApplication::quit();
            return;
        }
        // units is captured by reference and filled further down, so a power cycle always covers
        // every unit created so far.
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i]->powerCycle();
            if (log)
                logLine(units[i], int(i) + 1, units[i]->state().baud, "**", QStringLiteral("power cycle"));
        }
    });
    QTimer watch;
    if (whilePid > 0) {
        // Polled every 100 ms, because the simulator is not that process's parent and gets no
        // notice when it ends.
        QObject::connect(&watch, &QTimer::timeout, &app, [whilePid] {
            if (processEnded(whilePid))
                QCoreApplication::quit();
        });
        watch.start(100);
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onSignal);

    // Every capture is read before any port opens: a bad one stops the program at once.
    std::vector<std::shared_ptr<CaptureReplay>> replays(plans.size());
    // A failing load prints the loader's error and exits before any pseudo-terminal exists.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].replayFile.isEmpty())
            continue;
        CaptureReplay* replay = nullptr;
        QString error;
        if (!CaptureReplay::load(plans[i].replayFile, &replay, &error)) {
            std::fprintf(stderr, "dorvik_sim: %s\n", qPrintable(error));
            return 2;
        }
        // The shared_ptr takes ownership of the loaded capture and hands it to the unit in
        // setReplay.
        replays[i].reset(replay);
    }

    QStringList slaves;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const UnitPlan& plan = plans[i];
        // Parented to the application, so the unit lives until the application object is
        // destroyed. It is pushed before open, so the signal lambda sees it at once.
        auto* unit = new SimulatedDetector(plan.config, &app);
        units.push_back(unit);
        if (!unit->open()) {
            std::perror("dorvik_sim: cannot open a pseudo-terminal");
            return 1;
        }
        // A chunk size of 0 (no --chunk given) keeps replies whole.
        unit->setChunking(plan.chunkSize, plan.chunkGapMs);
        if (replays[i]) {
            unit->setReplay(replays[i]);
            // The port goes with the recording: the program then says its port is gone, at
            // once, where a unit fallen silent would look like a fault of the unit on site.
            const int index = int(i) + 1;
            // The last reply is given a moment to be read and shown first.
            QObject::connect(unit, &SimulatedDetector::replayEnded, unit, [unit, index] {
                std::fprintf(stderr, "dorvik_sim: port%d: recording ended\n", index);
                // The timer belongs to the unit, so it is dropped if the unit is destroyed first.
                QTimer::singleShot(1000, unit, [unit] { unit->vanish(); });
            });
        }
        // Nobody reads the history here, and a demonstration left running would pile it up.
        QObject::connect(unit, &SimulatedDetector::requestReceived, unit,
                         &SimulatedDetector::clearRequests);
        // Owned by the unit, and it drives the unit through the timed scenario options.
        new SimScenario(unit, plan.scenario, unit);
        if (log) {
            const int index = int(i) + 1;
            QObject::connect(unit, &SimulatedDetector::requestReceived, unit,
                             [unit, index](const SimRequest& r) {
                                 // "<-" marks an answered request, "<~" one the program garbled by
                                 // closing or re-timing the line, and "<x" one left unanswered.
                                 logLine(unit, index, r.baud,
                                         r.answered ? "<-" : r.garbled ? "<~" : "<x",
                                         hexAndText(r.raw));
                             });
            QObject::connect(unit, &SimulatedDetector::replySent, unit,
                             [unit, index](const QByteArray& bytes) {
                                 // The speed logged is the unit's own speed when the reply is
                                 // reported, which may differ from the speed of the request it
                                 // answers.
                                 logLine(unit, index, unit->state().baud, "->", hexAndText(bytes));
                             });
        }
        slaves << unit->slavePath();
        // Printed as soon as each port opens, in unit order; the flush below makes the whole list
        // visible to a reader on a pipe, where stdout is fully buffered.
        std::printf("%s\n", qPrintable(unit->slavePath()));
    }
    std::fflush(stdout);
    // Only reached once every unit has opened its port, so the file never names a port that does
    // not exist yet.
    if (!portsFile.isEmpty() && !writePortsFile(portsFile, slaves)) {
        std::fprintf(stderr, "dorvik_sim: cannot write %s\n", qPrintable(portsFile));
        return 1;
    }
    // Whoever asked for the list may be gone without reading it (a launcher killed while
    // it waited): the list goes with the ports it names, unless someone replaced it since.
    struct stat written {};
    const QByteArray portsPath = QFile::encodeName(portsFile);
    // The file's device and inode are recorded right after writing. If no ports file was asked
    // for, or the stat fails, nothing is removed later.
    const bool removeList = !portsFile.isEmpty() && ::stat(portsPath.constData(), &written) == 0;
    const auto removeWrittenList = [&] {
        struct stat now {};
        // A changed device or inode means someone else replaced the file since, and theirs is left
        // alone.
        if (removeList && ::stat(portsPath.constData(), &now) == 0 && now.st_dev == written.st_dev &&
            now.st_ino == written.st_ino)
            ::unlink(portsPath.constData());
    };
    if (log) {
        for (int i = 0; i < slaves.size(); ++i)
            std::fprintf(stderr, "port%d = %s\n", i + 1, qPrintable(slaves.at(i)));
    }
    // exec returns on SIGINT, SIGTERM or the end of the watched process; the early error returns
    // above skip the removal.
    const int rc = app.exec();
    removeWrittenList();
    return rc;
}

#include "SoundServer.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/prctl.h>

namespace {
const char SINK[] = "probe";

// What a client of the daemon needs: where it is, and that it must never start one of its
// own nor write a cookie into the user's home.
const char* const CLIENT_VARIABLES[] = {"PULSE_SERVER", "PULSE_COOKIE", "PULSE_CLIENTCONFIG"};

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}
}  // namespace

SoundServer::SoundServer()
{
    // A test killed on a time-out takes its daemon with it, rather than leaving it running.
    for (QProcess* p : {&FDaemon, &FRecorder})
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FDaemon.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&FRecorder, &QProcess::readyReadStandardOutput, [this] { samples(); });
}

SoundServer::~SoundServer()
{
    for (QProcess* p : {&FRecorder, &FDaemon}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    for (const char* name : CLIENT_VARIABLES)
        qunsetenv(name);
    if (!FOldServer.isNull())
        qputenv("PULSE_SERVER", FOldServer);
}

QProcessEnvironment SoundServer::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : CLIENT_VARIABLES)
        env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    return env;
}

bool SoundServer::start(int ms)
{
    if (!FDir.isValid()) {
        FError = QStringLiteral("no scratch folder");
        return false;
    }
    const QDir dir(FDir.path());
    // The daemon takes its runtime and state folders from these; it refuses runtime folders
    // that others may read.
    for (const char* sub : {"home", "runtime", "xdg", "config", "state"}) {
        dir.mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(dir.filePath(QString::fromLatin1(sub)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString socket = dir.filePath(QStringLiteral("runtime/native"));
    // A null sink at the rate a laptop's card runs at, in stereo as most have; the socket
    // lets anyone in this folder connect without the cookie dance.
    const QByteArray script = "load-module module-null-sink sink_name=" + QByteArray(SINK)
                              + " rate=48000 channels=2 format=s16le\n"
                                "load-module module-native-protocol-unix auth-anonymous=1 socket="
                              + socket.toLocal8Bit() + "\nset-default-sink " + SINK + "\n";
    const QString config = dir.filePath(QStringLiteral("server.pa"));
    const QString clientConfig = dir.filePath(QStringLiteral("client.conf"));
    if (!writeFile(config, script) || !writeFile(clientConfig, "autospawn = no\n")) {
        FError = QStringLiteral("cannot write the daemon's configuration");
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("xdg")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir.filePath(QStringLiteral("state")));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    FDaemon.setProcessEnvironment(env);
    // Not --system: that mode refuses the modules loaded here. As root the daemon only warns.
    // -n: none of the machine's default modules (no card, no session bus, no desktop hooks).
    FDaemon.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                   QStringLiteral("--high-priority=no"), QStringLiteral("--realtime=no"),
                   QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), config});
    if (!FDaemon.waitForStarted(ms)) {
        FError = QStringLiteral("pulseaudio did not start (scripts/deps.sh installs it): ") + FDaemon.errorString();
        return false;
    }

    FOldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
    qputenv("PULSE_COOKIE", dir.filePath(QStringLiteral("cookie")).toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", clientConfig.toLocal8Bit());

    // Up once a client is answered: the sink is loaded before the socket opens.
    const bool up = QTest::qWaitFor(
        [&] {
            if (FDaemon.state() != QProcess::Running)
                return true;
            QProcess info;
            info.setProcessEnvironment(clientEnvironment());
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            return info.waitForFinished(ms) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
        },
        ms);
    if (!up || FDaemon.state() != QProcess::Running) {
        FError = QStringLiteral("pulseaudio did not come up: ") + QString::fromLocal8Bit(FDaemon.readAll());
        return false;
    }
    return true;
}

bool SoundServer::record()
{
    if (FRecorder.state() != QProcess::NotRunning) {
        FRecorder.terminate();
        FRecorder.waitForFinished(10000);
        FRecorder.readAllStandardOutput();
    }
    FSamples.clear();
    FPending.clear();
    FRecorder.setProcessEnvironment(clientEnvironment());
    // A short fragment, so that what the sink played arrives while the test waits for it.
    FRecorder.start(QStringLiteral("pacat"),
                    {QStringLiteral("--record"), QStringLiteral("--raw"),
                     QStringLiteral("--device=%1.monitor").arg(QLatin1String(SINK)), QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=%1").arg(RATE), QStringLiteral("--channels=1"),
                     QStringLiteral("--latency-msec=20")});
    if (!FRecorder.waitForStarted(10000)) {
        FError = QStringLiteral("pacat did not start: ") + FRecorder.errorString();
        return false;
    }
    return true;
}

const std::vector<float>& SoundServer::samples()
{
    FPending += FRecorder.readAllStandardOutput();
    const qsizetype whole = FPending.size() / 2;
    FSamples.reserve(FSamples.size() + std::size_t(whole));
    for (qsizetype i = 0; i < whole; ++i) {
        qint16 v;
        std::memcpy(&v, FPending.constData() + 2 * i, 2);
        FSamples.push_back(float(v) / 32768.0f);
    }
    FPending.remove(0, whole * 2);
    return FSamples;
}

bool SoundServer::waitForSamples(std::size_t count, int ms)
{
    return QTest::qWaitFor([&] { return samples().size() >= count || FRecorder.state() != QProcess::Running; }, ms)
           && samples().size() >= count;
}

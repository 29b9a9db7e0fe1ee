/*
 * Checks diagnosePort, which tells why a path can't serve as the detector's serial port: it is
 * gone, busy with the holding program named, closed by permissions, or not a serial port at all.
 * The direct tests use pseudo-terminals and the non-port objects that makeNonPort creates in the
 * FDir temporary folder. The search tests start a ProgramFixture on a given port list, wait for
 * the not-found message and then check the trouble label. troubleTexts sets a PortTrouble by hand
 * and compares the sentence ShowPortTroubles puts into that label, one row per kind and holder.
 */
#include "connection/DetectorConnection.h"
#include "PseudoTerminal.h"
#include "ProgramFixture.h"
#include "SimulatedDetector.h"
#include "WindowProbe.h"
#include "connection/texts.h"
#include "serial/PortDiagnosis.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The name the system shows for this process (at most 15 characters).
QString ownName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15); }

// Something that is no serial port, made in dir: "/dev/null" is taken as it is.
QString makeNonPort(const QDir& dir, const QString& kind)
{
    // /dev/null already exists and is used as it is; every other kind is created under dir.
    if (kind == QLatin1String("/dev/null"))
        return kind;
    const QString path = dir.filePath(kind);
    // A folder, a named pipe with mode 0666, or otherwise a regular file holding one line of text.
    if (kind == QLatin1String("folder"))
        dir.mkpath(kind);
    else if (kind == QLatin1String("pipe"))
        ::mkfifo(QFile::encodeName(path).constData(), 0666);
    else {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("root:x:0:0:root:/root:/bin/sh\n");
    }
    return path;
}
}  // namespace

class tst_PortDiagnosis : public QObject {
    Q_OBJECT
private slots:
    void goneDevice();
    void heldDeviceNamesItsHolder();
    void forbiddenDevice();
    void failedSearchExplainsThePort();
    void notASerialPort_data();
    void notASerialPort();
    void failedSearchSaysNotASerialPort_data();
    void failedSearchSaysNotASerialPort();
    void troubleTexts_data();
    void troubleTexts();

private:
    QTemporaryDir FDir;
};

void tst_PortDiagnosis::goneDevice()
{
    // A full path that doesn't exist is Gone.
    const PortTrouble t = diagnosePort(QStringLiteral("/dev/ttyUSB-not-there"));
    QCOMPARE(t.kind, PortTrouble::Gone);
    // A bare name that doesn't exist is Gone too.
    QCOMPARE(diagnosePort(QStringLiteral("ttyUSB-not-there")).kind, PortTrouble::Gone);
}

void tst_PortDiagnosis::heldDeviceNamesItsHolder()
{
    PseudoTerminal pty;
    // The pseudo-terminal opens, so nothing is reported.
    QCOMPARE(diagnosePort(pty.slavePath()).kind, PortTrouble::None);  // opens fine
    QFile holder(pty.slavePath());
    // This process now holds the port open, so the diagnosis finds it Busy and names this process
    // as the holder.
    QVERIFY(holder.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    const PortTrouble t = diagnosePort(pty.slavePath());
    QCOMPARE(t.kind, PortTrouble::Busy);
    QCOMPARE(t.holder, ownName());
}

void tst_PortDiagnosis::forbiddenDevice()
{
    PseudoTerminal pty;
    const QByteArray path = QFile::encodeName(pty.slavePath());
    // Sets a known mode before changing it further.
    QVERIFY(::chmod(path.constData(), 0600) == 0);
    // For an ordinary user, mode 0000 alone makes the port unopenable and gives NoPermission.
    if (::geteuid() != 0) {
        QVERIFY(::chmod(path.constData(), 0000) == 0);
        QCOMPARE(diagnosePort(pty.slavePath()).kind, PortTrouble::NoPermission);
        return;
    }
    // Root opens anything: ask as an ordinary user from a child process.
    int pipeFd[2];
    QVERIFY(::pipe(pipeFd) == 0);
    // The child drops its group before its user, because after setuid it could no longer change
    // its group. It then sends one byte, '0' plus the kind, or 'x' if dropping failed, and leaves
    // with _exit so no exit handlers of the test run in it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFd[0]);
        char kind = 'x';
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            kind = char('0' + diagnosePort(pty.slavePath()).kind);
        (void)!::write(pipeFd[1], &kind, 1);
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    char kind = 0;
    // Exactly one byte comes back from the child; waitpid then reaps it.
    QCOMPARE(::read(pipeFd[0], &kind, 1), ssize_t(1));
    ::close(pipeFd[0]);
    ::waitpid(child, nullptr, 0);
    // An 'x' here would mean the child kept its rights.
    QCOMPARE(kind, char('0' + PortTrouble::NoPermission));
}

void tst_PortDiagnosis::failedSearchExplainsThePort()
{
    SimulatedDetector unit;
    QVERIFY(unit.open());
    QSerialPort other;  // another program has the port
    other.setPortName(unit.slavePath());
    // A second open of the slave path holds the port, as another program would.
    QVERIFY(other.open(QIODevice::ReadWrite));
    // The program searches only this port.
    ProgramFixture program({unit.slavePath()});
    program.start();
    // Allows up to 10 s for the search to give up with the not-found message.
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().stMessage()->text(), QString::fromUtf8(MSG_NOT_FOUND), 10000);
    QCOMPARE(mainWindow().stText()->text(), QString::fromUtf8(C1));  // the explanation stays as it was
    QVERIFY(mainWindow().stPortTrouble()->isVisible());
    // The trouble sentence names the port and this process as the holder.
    QCOMPARE(mainWindow().stPortTrouble()->text(), QString::fromUtf8(PORT_BUSY_BY).arg(unit.slavePath(), ownName()));
    // The connection log keeps exactly its lines.
    const QByteArray log = program.readFile(QStringLiteral("Connect.txt"));
    // The connection log has exactly four lines and ends with its fixed closing line, and no
    // request reached the detector.
    QCOMPARE(log.count("\r\n"), 4);
    QVERIFY(log.endsWith(QByteArray("\r\n") + "\xcd\xe5\xf3\xf1\xef\xe5\xf8\xed\xee!\r\n"));
    QCOMPARE(unit.requests().size(), 0);

    // Once the port is released, a new search reaches the detector and the trouble label is
    // hidden.
    other.close();  // the next search has nothing to explain
    mainWindow().bbFind()->click();
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->FlagReply(), 10000);
    QVERIFY(!mainWindow().stPortTrouble()->isVisible());
}

void tst_PortDiagnosis::notASerialPort_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("/dev/null") << "/dev/null";
    QTest::newRow("folder") << "folder";
    QTest::newRow("regular file") << "regular file";
    QTest::newRow("pipe") << "pipe";
}

void tst_PortDiagnosis::notASerialPort()
{
    QFETCH(QString, kind);
    const QString path = makeNonPort(QDir(FDir.path()), kind);
    QVERIFY(QFileInfo::exists(path));
    // Held open here, so that a holder would be found if anybody looked for one.
    QFile held(path);
    // A folder can't be opened as a QFile, and opening a named pipe for reading would block until
    // a writer appears, so only /dev/null and the regular file are held.
    if (kind != QLatin1String("folder") && kind != QLatin1String("pipe"))
        QVERIFY(held.open(QIODevice::ReadOnly));
    const PortTrouble t = diagnosePort(path);
    // The result is not serial, with no holder named even though the path is held open.
    QCOMPARE(t.kind, PortTrouble::NotSerial);
    QCOMPARE(t.holder, QString());
}

void tst_PortDiagnosis::failedSearchSaysNotASerialPort_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("/dev/null") << "/dev/null";
    QTest::newRow("folder") << "folder";
    QTest::newRow("regular file") << "regular file";
}

void tst_PortDiagnosis::failedSearchSaysNotASerialPort()
{
    QFETCH(QString, kind);
    const QString path = makeNonPort(QDir(FDir.path()), kind);
    // This process keeps /dev/null open, so a search for holders would find one.
    QFile held(QStringLiteral("/dev/null"));
    QVERIFY(held.open(QIODevice::ReadOnly));  // a process that has /dev/null open: this one
    ProgramFixture program({path});
    program.start();
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().stMessage()->text(), QString::fromUtf8(MSG_NOT_FOUND), 10000);
    QCOMPARE(mainWindow().stText()->text(), QString::fromUtf8(C1));
    QVERIFY(mainWindow().stPortTrouble()->isVisible());
    // The label says the path is not a serial port rather than naming a holder.
    QCOMPARE(mainWindow().stPortTrouble()->text(), QString::fromUtf8(PORT_NOT_SERIAL).arg(path));
}

// Three named holders get advice of their own, an unnamed holder gets a general sentence, and None
// gives no text.
void tst_PortDiagnosis::troubleTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("line");
    QTest::newRow("no permission")
        << int(PortTrouble::NoPermission) << QString()
        << "Нет доступа к порту /dev/ttyUSB0: добавьте пользователя в группу dialout и войдите в систему заново.";
    QTest::newRow("held by a program")
        << int(PortTrouble::Busy) << "minicom"
        << "Порт /dev/ttyUSB0 занят программой minicom: закройте её и повторите поиск.";
    QTest::newRow("held by the modem daemon")
        << int(PortTrouble::Busy) << "ModemManager"
        << "Порт /dev/ttyUSB0 занят программой ModemManager: установите правила udev из пакета или "
           "остановите ModemManager.";
    QTest::newRow("held by the braille daemon")
        << int(PortTrouble::Busy) << "brltty"
        << "Порт /dev/ttyUSB0 занят программой brltty: удалите пакет brltty, он захватывает адаптеры USB.";
    QTest::newRow("held by someone unseen")
        << int(PortTrouble::Busy) << QString()
        << "Порт /dev/ttyUSB0 занят другой программой: закройте её и повторите поиск.";
    QTest::newRow("gone") << int(PortTrouble::Gone) << QString()
                          << "Порт /dev/ttyUSB0 пропал из системы: проверьте кабель USB.";
    QTest::newRow("not a serial port")
        << int(PortTrouble::NotSerial) << QString()
        << "/dev/ttyUSB0 не является последовательным портом: укажите порт адаптера USB.";
    QTest::newRow("nothing to tell") << int(PortTrouble::None) << QString() << QString();
}

void tst_PortDiagnosis::troubleTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, holder);
    QFETCH(QString, line);
    ProgramFixture program;
    PortTrouble t;
    t.kind = PortTrouble::Kind(kind);
    t.port = QStringLiteral("/dev/ttyUSB0");
    t.holder = holder;
    // ShowPortTroubles takes a list; a single trouble yields exactly this one sentence.
    mainWindow().ShowPortTroubles({t});
    QCOMPARE(mainWindow().stPortTrouble()->text(), line);
}

QTEST_MAIN(tst_PortDiagnosis)
#include "tst_portdiagnosis.moc"

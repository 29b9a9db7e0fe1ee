// The command line: what each argument settles, and the one error box that ends the program.
#include "MessageBoxCatcher.h"
#include "ProgramFixture.h"
#include "WindowProbe.h"
#include "connection/params.h"
#include "panel/startup.h"
#include "connection/texts.h"
#include "protocol/commands.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>
#include <memory>

namespace {
// Everything param_analyze may settle, on one line.
QString summary(const CommandLine& c)
{
    // The two bools and the list are the only parts not shown in `RParamStruct`. Each `arg` fills
    // the lowest marker still open, so the three-string call fills %8, %9 and %10 in that order
    // and `showLog` lands in %11.
    const RParamStruct& p = c.ParamStruct;
    return QStringLiteral("addr %1 %2 %3 | baud %4 %5 %6 | com %7 %8 %9 [%10] | prot %11")
        .arg(p.is_addr)
        .arg(p.val_addr)
        .arg(c.addr)
        .arg(p.is_baud)
        .arg(p.baud_ind)
        .arg(p.val_baud)
        .arg(p.is_com)
        .arg(p.val_com, p.comp_name, c.ComPortList.join(QLatin1Char(',')))
        .arg(c.showLog);
}

// What nothing settled looks like: every flag 0, speed index 4 with 57600, and an empty port value
// and name, which leave three spaces before the empty brackets. Most refused rows expect it, so a
// refusal usually leaves nothing settled.
const QString kDefaults = QStringLiteral("addr 0 0 0 | baud 0 4 57600 | com 0   [] | prot 0");
}  // namespace

// Judges `CommandLine` on argument lists alone, then starts the whole program once with a refused
// line to see what the refusal leaves behind.
class tst_Params : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void analyze_data();
    void analyze();
    void playback_data();
    void playback();
    void refusal_data();
    void refusal();
    void refusedCommandLineEndsTheProgram();

private:
    // Lives for the whole test case; the last test checks that a settings file was written into
    // it.
    QTemporaryDir FSettings;
};

// Set before any `CommandLine` or program exists, so nothing the tests run writes settings outside
// the temporary folder.
void tst_Params::initTestCase() { qputenv("DORVIK_SETTINGS_DIR", FSettings.path().toLocal8Bit()); }

void tst_Params::analyze_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Colon-separated, put into `DORVIK_SERIAL_PORTS` as the ports the system is taken to have.
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("error");  // the error's own text; empty when accepted
    QTest::addColumn<QString>("state");

    const QString addrError = QString::fromUtf8(PARAM_ERROR_ADDR);
    const QString baudError = QString::fromUtf8(PARAM_ERROR_BAUD);
    const QString comError = QString::fromUtf8(PARAM_ERROR_COM);
    const QString protError = QString::fromUtf8(PARAM_ERROR_PROT);

    // With no arguments the port list plays no part.
    QTest::newRow("none") << QStringList() << "COM1" << QString() << kDefaults;
    // 9600 is speed index 1; the address is kept both as typed and as a number, and port 2
    // resolves to COM2 because the list holds it.
    QTest::newRow("four valid") << QStringList{"-ADDR7", "-BAUD9600", "-COM2", "-PROT"} << "COM1:COM2"
                                << QString()
                                << "addr 1 7 7 | baud 1 1 9600 | com 1 2 COM2 [COM2] | prot 1";
    // Five arguments are refused on the count alone, though each would pass by itself.
    QTest::newRow("five, all valid") << QStringList{"-ADDR7", "-BAUD9600", "-COM2", "-PROT", "-PROT"}
                                     << "COM2" << QString::fromUtf8(PARAM_ERROR_COUNT) << kDefaults;
    // Keywords are matched whatever their case.
    QTest::newRow("lower case") << QStringList{"-addr5"} << "" << QString()
                                << "addr 1 5 5 | baud 0 4 57600 | com 0   [] | prot 0";
    // Addresses outside 1..255, missing, with trailing text, negative or with a bare `$` are all
    // refused with the same address error.
    QTest::newRow("-ADDR0") << QStringList{"-ADDR0"} << "" << addrError << kDefaults;
    QTest::newRow("-ADDR256") << QStringList{"-ADDR256"} << "" << addrError << kDefaults;
    QTest::newRow("bare -ADDR") << QStringList{"-ADDR"} << "" << addrError << kDefaults;
    QTest::newRow("-ADDR5X") << QStringList{"-ADDR5X"} << "" << addrError << kDefaults;
    QTest::newRow("-ADDR-5") << QStringList{"-ADDR-5"} << "" << addrError << kDefaults;
    QTest::newRow("-ADDR$") << QStringList{"-ADDR$"} << "" << addrError << kDefaults;
    // Too many digits to hold in a number is refused, not wrapped round.
    QTest::newRow("huge") << QStringList{"-ADDR99999999999999999999"} << "" << addrError << kDefaults;
    // A leading `$`, `0x` or `x` reads the rest as hex: `$10` is 16, `0xff` is 255, `x1F` is 31.
    // The kept value is upper-cased, as `0XFF` shows.
    QTest::newRow("-ADDR$10") << QStringList{"-ADDR$10"} << "" << QString()
                              << "addr 1 $10 16 | baud 0 4 57600 | com 0   [] | prot 0";
    QTest::newRow("-addr0xff") << QStringList{"-addr0xff"} << "" << QString()
                               << "addr 1 0XFF 255 | baud 0 4 57600 | com 0   [] | prot 0";
    QTest::newRow("-ADDRx1F") << QStringList{"-ADDRx1F"} << "" << QString()
                              << "addr 1 X1F 31 | baud 0 4 57600 | com 0   [] | prot 0";
    QTest::newRow("-ADDR+9") << QStringList{"-ADDR+9"} << "" << QString()
                             << "addr 1 +9 9 | baud 0 4 57600 | com 0   [] | prot 0";
    // A repeated keyword takes the later value.
    QTest::newRow("later wins") << QStringList{"-ADDR5", "-ADDR9"} << "" << QString()
                                << "addr 1 9 9 | baud 0 4 57600 | com 0   [] | prot 0";
    // The address settled before the bad speed stays, and the `-ADDR9` after it is never reached.
    QTest::newRow("stops at first error") << QStringList{"-ADDR5", "-BAUD1", "-ADDR9"} << "" << baudError
                                          << "addr 1 5 5 | baud 0 4 57600 | com 0   [] | prot 0";
    // 115200 is index 5, one past 57600.
    QTest::newRow("-BAUD115200") << QStringList{"-baud115200"} << "" << QString()
                                 << "addr 0 0 0 | baud 1 5 115200 | com 0   [] | prot 0";
    // Only the listed speeds are accepted; values near one of them are still refused.
    QTest::newRow("-BAUD9601") << QStringList{"-BAUD9601"} << "" << baudError << kDefaults;
    QTest::newRow("-BAUD56000") << QStringList{"-BAUD56000"} << "" << baudError << kDefaults;
    QTest::newRow("bare -BAUD") << QStringList{"-BAUD"} << "" << baudError << kDefaults;
    // The name COM3 is built but is not in the list, so the port error is given, not the `-COM`
    // syntax error. COM30 does not count as a match.
    QTest::newRow("-COM3 missing") << QStringList{"-COM3"} << "COM1:COM30"
                                   << QString::fromUtf8(PARAM_ERROR_PORT)
                                   << "addr 0 0 0 | baud 0 4 57600 | com 0  COM3 [] | prot 0";
    QTest::newRow("-COM0") << QStringList{"-COM0"} << "COM1" << comError << kDefaults;
    QTest::newRow("-COM256") << QStringList{"-COM256"} << "COM1" << comError << kDefaults;
    // A leading zero stays in the value but not in the name.
    QTest::newRow("-COM05") << QStringList{"-COM05"} << "COM1:COM5" << QString()
                            << "addr 0 0 0 | baud 0 4 57600 | com 1 05 COM5 [COM5] | prot 0";
    // The name is matched without case, while the list keeps the system's own spelling.
    QTest::newRow("system spells it in lower case") << QStringList{"-COM7"} << "com7" << QString()
                                                    << "addr 0 0 0 | baud 0 4 57600 | com 1 7 COM7 [com7] | prot 0";
    // A path after `-COM` is taken as a device that must exist; one that is missing gets the
    // `-COM` error.
    QTest::newRow("device path") << QStringList{"-com/dev/null"} << "COM1" << QString()
                                 << "addr 0 0 0 | baud 0 4 57600 | com 1 /dev/null /dev/null [/dev/null] | prot 0";
    QTest::newRow("missing device") << QStringList{"-COM/dev/no-such-port"} << "COM1" << comError
                                    << kDefaults;
    // Letters after the keyword are accepted, but text before the dash is refused with the
    // protocol error.
    QTest::newRow("-PROTOCOL") << QStringList{"-PROTOCOL"} << "" << QString()
                               << "addr 0 0 0 | baud 0 4 57600 | com 0   [] | prot 1";
    QTest::newRow("X-PROT") << QStringList{"X-PROT"} << "" << protError << kDefaults;
    // An argument that is not one of the keywords is skipped without an error.
    QTest::newRow("ignored") << QStringList{"/debug", "-ВЕРБОЗ"} << "" << QString() << kDefaults;
    // Four arguments of 100 kB: judged like any other, without a hang.
    const QString longText(100000, QLatin1Char('Q'));
    QTest::newRow("four long, ignored") << QStringList{longText, longText, longText, longText} << "" << QString()
                                        << kDefaults;
    // The first argument is refused on its address, and the three after it are not looked at.
    QTest::newRow("four long, refused") << QStringList{"-ADDR" + QString(100000, QLatin1Char('9')), longText,
                                                       longText, longText}
                                        << "" << addrError << kDefaults;
    // Two keywords run together are refused with the address error, not read as a speed.
    QTest::newRow("two keywords") << QStringList{"-BAUD9600-ADDR5"} << "" << addrError << kDefaults;
}

void tst_Params::playback_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pace");
    QTest::newRow("file") << QStringList{"--play", "a.dcap"} << true << "a.dcap" << 1;
    QTest::newRow("upper case, ten times") << QStringList{"--PACE", "10", "--PLAY", "a.dcap"} << true << "a.dcap" << 10;
    // MAX in any case gives pace 0; the shown values are 1 by default, 10 and MAX.
    QTest::newRow("fastest") << QStringList{"--play", "a.dcap", "--pace", "MAX"} << true << "a.dcap" << 0;
    // A file name is taken as it is, even one that looks like an option of ours.
    QTest::newRow("file named like an option") << QStringList{"--play", "-prot-x.dcap"} << true << "-prot-x.dcap" << 1;
    // Eight arguments are accepted: the `--play` and `--pace` pairs are left out of the count of
    // four.
    QTest::newRow("not counted against the four")
        << QStringList{"-ADDR1", "-BAUD9600", "-PROT", "/x", "--play", "a.dcap", "--pace", "1"} << true << "a.dcap" << 1;
    // `--play` needs a following argument, `--pace` is refused without a file, and pace 2 is not
    // one of the accepted values.
    QTest::newRow("no file") << QStringList{"--play"} << false << "" << 1;
    QTest::newRow("pace of nothing") << QStringList{"--pace", "10"} << false << "" << 1;
    QTest::newRow("unknown pace") << QStringList{"--play", "a.dcap", "--pace", "2"} << false << "a.dcap" << 1;
}

// Acceptance and an empty error text must agree; the file and pace are checked only when the line
// is accepted.
void tst_Params::playback()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, file);
    QFETCH(int, pace);
    CommandLine commandLine(arguments);
    QCOMPARE(commandLine.param_analyze(), accepted);
    QCOMPARE(commandLine.errorText().isEmpty(), accepted);
    if (accepted) {
        QCOMPARE(commandLine.playFile, file);
        QCOMPARE(commandLine.playPace, pace);
    }
}

void tst_Params::refusal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    const QString count = QString::fromUtf8(PARAM_ERROR_COUNT);
    const QString pace = QString::fromUtf8(PARAM_ERROR_PACE);
    const QString play = QString::fromUtf8(PARAM_ERROR_PLAY);
    const QString addr = QString::fromUtf8(PARAM_ERROR_ADDR);
    // The count is the first rule: the playback's values are not looked at before it.
    QTest::newRow("five and a bad pace") << QStringList{"a", "b", "c", "d", "e", "--pace", "3"} << count;
    // Ten is an accepted pace, yet the count still comes first.
    QTest::newRow("five and a pace of nothing") << QStringList{"a", "b", "c", "d", "e", "--pace", "10"} << count;
    // Even with the `--play` pair left out, five arguments remain.
    QTest::newRow("five and a file") << QStringList{"a", "--play", "x.dcap", "b", "c", "d", "e"} << count;
    QTest::newRow("five, the file missing") << QStringList{"a", "b", "c", "d", "e", "--play"} << count;
    // Then the playback's pair, before the other options, first fault first.
    QTest::newRow("four and a bad pace") << QStringList{"-ADDR0", "b", "c", "d", "--play", "x.dcap", "--pace", "3"} << pace;
    // An empty file name counts as missing, and it comes before the bad pace.
    QTest::newRow("file missing, then a bad pace") << QStringList{"--play", "", "--pace", "3"} << play;
    QTest::newRow("bad pace, then the file missing") << QStringList{"--pace", "3", "--play"} << pace;
    // The pair is echoed too, where it was typed.
    QTest::newRow("a refused address with a file") << QStringList{"--play", "x.dcap", "-ADDR0"} << addr;
    // The pace, in lower case, and a file name with a space in it are echoed as typed.
    QTest::newRow("a refused address, pace and file") << QStringList{"-addr0", "--PACE", "max", "--play", "x y.dcap"} << addr;
}

// The box shows every argument as typed, the playback's pair included, then the rule broken.
void tst_Params::refusal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // With no ports on the system, no row here can pass on the port.
    qputenv("DORVIK_SERIAL_PORTS", "");
    CommandLine commandLine(arguments);
    QVERIFY(!commandLine.param_analyze());
    // Each argument is followed by a space, so the echo ends in one, matching the join plus `' '`
    // in `analyze`.
    QString echo;
    for (const QString& a : arguments)
        echo += a + ' ';
    QCOMPARE(commandLine.errorText(), QString::fromUtf8(PARAM_ERROR_HEAD) + echo + error + QString::fromUtf8(PARAM_ERROR_TAIL));
}

void tst_Params::analyze()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, ports);
    QFETCH(QString, error);
    QFETCH(QString, state);
    // Set before the `CommandLine` is built and judged, so the port rows are checked against this
    // list.
    qputenv("DORVIK_SERIAL_PORTS", ports.toLocal8Bit());

    CommandLine commandLine(arguments);
    const bool accepted = commandLine.param_analyze();

    QCOMPARE(accepted, error.isEmpty());
    QCOMPARE(commandLine.errorText(), error.isEmpty() ? QString()
                                                      : QString::fromUtf8(PARAM_ERROR_HEAD) + arguments.join(' ') + ' ' +
                                                            error + QString::fromUtf8(PARAM_ERROR_TAIL));
    // The summary is compared on refusals too, to show what a refusal leaves settled.
    QCOMPARE(summary(commandLine), state);
}

void tst_Params::refusedCommandLineEndsTheProgram()
{
    ProgramFixture program;
    const auto writeFile = [&](const char* name, const QByteArray& bytes) {
        QFile f(program.file(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Left unchanged by a refused start, so the connection log is not rewritten either.
    writeFile(CONNECT_LOG_FILE, "previous search\r\n");
    // Opened only for an accepted command line: the last run's report stays.
    writeFile(REPORT_FILE, "5.3.2026.  9:15:7 previous run\r\n");
    // Takes the boxes the program raises, so the test can read them without anyone pressing a
    // button.
    MessageBoxCatcher catcher;
    program.start({"-ADDR0"});
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].text, QString::fromUtf8(PARAM_ERROR_HEAD) + "-ADDR0 " + QString::fromUtf8(PARAM_ERROR_ADDR) +
                                        QString::fromUtf8(PARAM_ERROR_TAIL));
    // Closed from the loop, never having appeared, with no search started.
    QTRY_VERIFY(fmMain->testAttribute(Qt::WA_DontShowOnScreen) && !fmMain->isVisible());
    // No search step was listed in the window.
    QVERIFY(mainWindow().lbStepInit()->count() == 0);
    QCOMPARE(programExitCode(), 1);
    QCOMPARE(program.readFile(QString::fromUtf8(CONNECT_LOG_FILE)), QByteArray("previous search\r\n"));
    QCOMPARE(program.readFile(QString::fromUtf8(REPORT_FILE)), QByteArray("5.3.2026.  9:15:7 previous run\r\n"));
    // The settings file is written even for a refused command line.
    QVERIFY(QFile::exists(QDir(FSettings.path()).filePath(QString::fromUtf8(SETTINGS_FILE))));
}

// A full GUI application object, since the program under test builds its main window.
QTEST_MAIN(tst_Params)
#include "tst_params.moc"

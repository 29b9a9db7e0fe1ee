// The settings file: INI text kept as it was apart from our four keys, and defaults from
// whatever else may lie in its place; a file that could not be read is never written over.
#include "MessageBoxCatcher.h"
#include "ProgramFixture.h"
#include "WindowProbe.h"
#include "connection/IniFile.h"
#include "connection/texts.h"
#include "look/widgets.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <unistd.h>

// Tests the settings file from two sides: IniFile alone (parsing integers, rewriting keys inside
// text it does not own, cleaning values), and the main window's ReadIniFile and WriteIniFile,
// which restore and save the ring and aiming switches and the window position. initTestCase points
// DORVIK_SETTINGS_DIR at one temporary directory before the single ProgramFixture is made, and
// every test uses the same file at path(). Each test therefore removes or rewrites that file
// first, so nothing left by an earlier test or row decides the result. Damaged and unreadable
// files must be read quickly, fall back to defaults, and never be written over.
class tst_Settings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void integers_data();
    void integers();
    void writingKeepsForeignText();
    void writingCreatesFileAndSection();
    void valueNeverAddsAKey();
    void ring_data();
    void ring();
    void aimingToneSwitch_data();
    void aimingToneSwitch();
    void savedPosition_data();
    void savedPosition();
    void damagedFiles_data();
    void damagedFiles();
    void unreadableFileKept_data();
    void unreadableFileKept();
    void byteOrderMarkKept();

private:
    // Every test reads and writes this one path, which is why each test clears it before use.
    QString path() const { return FDir.filePath(QStringLiteral("KVR_Dorvik.con")); }
    void writeSettings(const QByteArray& bytes);
    QTemporaryDir FDir;
    std::unique_ptr<ProgramFixture> FProgram;
};

void tst_Settings::initTestCase()
{
    // Set before the fixture exists, so the program it starts looks for settings in the temporary
    // directory and never in a real one.
    qputenv("DORVIK_SETTINGS_DIR", FDir.path().toLocal8Bit());
    FProgram = std::make_unique<ProgramFixture>();
}

void tst_Settings::cleanupTestCase() { FProgram.reset(); }

void tst_Settings::writeSettings(const QByteArray& bytes)
{
    // Removing first means a symlink left at the path is replaced by a plain file instead of being
    // written through, and the new file gets default permissions.
    QFile::remove(path());
    QFile f(path());
    // QVERIFY here returns only from this helper; the calling test keeps running after a failed
    // open.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void tst_Settings::integers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");  // -999 stands for "not an integer"
    QTest::newRow("decimal") << QByteArray("120") << 120;
    QTest::newRow("negative") << QByteArray("-35") << -35;
    QTest::newRow("plus") << QByteArray("+7") << 7;
    QTest::newRow("blanks") << QByteArray(" 42 ") << 42;
    QTest::newRow("dollar hex") << QByteArray("$1F") << 31;
    QTest::newRow("0x hex") << QByteArray("0x1f") << 31;
    QTest::newRow("negative hex") << QByteArray("-$10") << -16;
    // Hex is taken as 32 bits and wraps: $FFFFFFFF is 4294967295, read as -1. Decimal must fit an
    // int, so 2147483648, one past the maximum, has no value.
    QTest::newRow("all ones") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("int min") << QByteArray("-2147483648") << int(0x80000000);
    QTest::newRow("too big") << QByteArray("2147483648") << -999;
    QTest::newRow("empty") << QByteArray("") << -999;
    QTest::newRow("bare prefix") << QByteArray("$") << -999;
    QTest::newRow("trailing text") << QByteArray("12a") << -999;
    // Hex digits count only after a $ or 0x prefix, so 1F is rejected.
    QTest::newRow("hex digit in decimal") << QByteArray("1F") << -999;
    QTest::newRow("word") << QByteArray("true") << -999;
}

void tst_Settings::integers()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    // value_or maps an empty result to the -999 marker used by the rows.
    QCOMPARE(IniFile::parseInteger(text).value_or(-999), value);
}

void tst_Settings::writingKeepsForeignText()
{
    // Section and key in another case, a foreign key in the same section, a Cyrillic value
    // in windows-1251, a comment, and sections before and after.
    writeSettings("; kept\r\n[Other]\r\nA=1\r\n\r\n[interf]\r\ntop = 5\r\nX=\xcf\xf0\xe8\r\n\r\n"
                  "[Last]\r\nRING=7\n");
    IniFile ini;
    ini.load(path());
    ini.writeInteger("TOP", "TOP", 1);  // a section of that name does not exist: added at the end
    ini.writeInteger("INTERF", "TOP", -20);
    ini.writeInteger("INTERF", "LEFT", 30);
    // A false bool is written as 0, as the expected RING=0 shows.
    ini.writeBool("INTERF", "RING", false);
    QVERIFY(ini.save(path()));

    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Traced: [interf] and "top = 5" match INTERF and TOP regardless of case, and that line is
    // rewritten in the caller's case without blanks. New keys LEFT and RING follow the section's
    // last key, before its blank line. RING in [Last] is untouched, the new section goes last, and
    // the final LF-only line gains CR LF.
    QCOMPARE(f.readAll(), QByteArray("; kept\r\n[Other]\r\nA=1\r\n\r\n[interf]\r\nTOP=-20\r\nX=\xcf\xf0\xe8\r\n"
                                     "LEFT=30\r\nRING=0\r\n\r\n[Last]\r\nRING=7\r\n[TOP]\r\nTOP=1\r\n"));
}

void tst_Settings::valueNeverAddsAKey()
{
    // A journal's file name or a walk-test place with line breaks in it, pasted by someone.
    QFile::remove(path());
    IniFile ini;
    ini.setValue("JOURNAL", "FILE", "/media/site\r\n[INTERF]\nRING=1\rTOP=99.journal");
    QVERIFY(ini.save(path()));
    IniFile back;
    back.load(path());
    // Every line-break character becomes a space (CR LF gives two), so no part of the value can
    // begin a new section or key on reading.
    QCOMPARE(back.value("JOURNAL", "FILE").value_or(QByteArray()),
             QByteArray("/media/site  [INTERF] RING=1 TOP=99.journal"));
    // Neither the fake section's key nor a key after a break got through.
    QVERIFY(!back.value("INTERF", "RING"));
    QVERIFY(!back.value("JOURNAL", "TOP"));
}

void tst_Settings::writingCreatesFileAndSection()
{
    QFile::remove(path());
    // Position (-40, 25) is saved as TOP=25 and LEFT=-40: TOP is y and LEFT is x.
    fmMain->move(-40, 25);
    mainWindow().sbZvonok()->setChecked(true);
    mainWindow().sbAim()->setChecked(false);
    mainWindow().WriteIniFile(path());
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A new file gets the section with the keys in this order: TOP, LEFT, RING, AIM.
    QCOMPARE(f.readAll(), QByteArray("[INTERF]\r\nTOP=25\r\nLEFT=-40\r\nRING=1\r\nAIM=0\r\n"));
}

void tst_Settings::ring_data()
{
    QTest::addColumn<QByteArray>("file");  // empty: no file at all
    QTest::addColumn<bool>("muted");
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("0") << QByteArray("[INTERF]\r\nRING=0\r\n") << false;
    QTest::newRow("1") << QByteArray("[INTERF]\r\nRING=1\r\n") << true;
    // -$10 is -16; any non-zero value counts as muted.
    QTest::newRow("any non-zero") << QByteArray("[INTERF]\r\nRING=-$10\r\n") << true;
    // Lower-case names, blanks around "=", LF-only endings and a 0x hex zero are all accepted.
    QTest::newRow("hex zero, other case") << QByteArray("[interf]\nring = 0x0\n") << false;
    // A value that is not an integer falls back to the default, muted.
    QTest::newRow("not a number") << QByteArray("[INTERF]\r\nRING=false\r\n") << true;
    QTest::newRow("other section") << QByteArray("[MAIN]\r\nRING=0\r\n") << true;
    // With a duplicate key the first one wins.
    QTest::newRow("first of two") << QByteArray("[INTERF]\r\nRING=0\r\nRING=1\r\n") << false;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[INTERF]\r\nRING=0\r\n") << false;
}

void tst_Settings::ring()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, muted);
    QFile::remove(path());
    if (!file.isEmpty())
        writeSettings(file);
    // The switch starts opposite to the expected result, so a read that changed nothing fails the
    // check.
    mainWindow().sbZvonok()->setChecked(!muted);
    mainWindow().ReadIniFile(path());
    QCOMPARE(mainWindow().sbZvonok()->Down(), muted);
}

void tst_Settings::aimingToneSwitch_data()
{
    QTest::addColumn<QByteArray>("file");  // empty: written by the program from the switch
    QTest::addColumn<bool>("on");
    // A file written before AIM existed reads as off.
    QTest::newRow("older file without the key") << QByteArray("[INTERF]\r\nTOP=40\r\nLEFT=60\r\nRING=0\r\n")
                                                << false;
    QTest::newRow("on") << QByteArray("[INTERF]\r\nAIM=1\r\n") << true;
    QTest::newRow("off") << QByteArray("[INTERF]\r\nAIM=0\r\n") << false;
    QTest::newRow("left on at the last close") << QByteArray() << true;
    QTest::newRow("left off at the last close") << QByteArray() << false;
}

void tst_Settings::aimingToneSwitch()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QFile::remove(path());
    if (file.isEmpty()) {
        mainWindow().sbAim()->setChecked(on);
        mainWindow().WriteIniFile(path());
    } else {
        writeSettings(file);
    }
    // Whatever the switch shows before, the file decides.
    mainWindow().sbAim()->setChecked(!on);
    mainWindow().ReadIniFile(path());
    QCOMPARE(mainWindow().sbAim()->Down(), on);
}

void tst_Settings::savedPosition_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QPoint>("position");
    // $3C is 60, so the window goes to (60, 40).
    QTest::newRow("on the screen") << QByteArray("[INTERF]\r\nTOP=40\r\nLEFT=$3C\r\n") << QPoint(60, 40);
    QTest::newRow("partly off the left") << QByteArray("[INTERF]\r\nTOP=10\r\nLEFT=-300\r\n") << QPoint(-300, 10);
    QTest::newRow("on a screen gone") << QByteArray("[INTERF]\r\nTOP=3000\r\nLEFT=5000\r\n") << QPoint(7, 8);
    QTest::newRow("far above") << QByteArray("[INTERF]\r\nTOP=-900\r\nLEFT=0\r\n") << QPoint(7, 8);
    QTest::newRow("none saved") << QByteArray("[INTERF]\r\nRING=0\r\n") << QPoint(7, 8);
    QTest::newRow("left at int max") << QByteArray("[INTERF]\r\nTOP=10\r\nLEFT=2147483647\r\n") << QPoint(7, 8);
    QTest::newRow("top at int max") << QByteArray("[INTERF]\r\nTOP=2147483647\r\nLEFT=10\r\n") << QPoint(7, 8);
    QTest::newRow("both at int min") << QByteArray("[INTERF]\r\nTOP=-2147483648\r\nLEFT=-2147483648\r\n")
                                     << QPoint(7, 8);
}

void tst_Settings::savedPosition()
{
    QFETCH(QByteArray, file);
    QFETCH(QPoint, position);
    // The window starts at (7, 8), so rows whose saved position is refused expect it unmoved.
    fmMain->move(7, 8);
    writeSettings(file);
    mainWindow().ReadIniFile(path());
    QCOMPARE(fmMain->pos(), position);
}

void tst_Settings::damagedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("told");      // the user hears of it once, at start
    QTest::addColumn<bool>("writable");  // the settings at exit replace it
    QTest::newRow("directory") << "directory" << true << false;
    QTest::newRow("10 MB") << "huge" << true << false;
    QTest::newRow("random bytes") << "random" << false << true;
}

void tst_Settings::damagedFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, told);
    QFETCH(bool, writable);
    QFile::remove(path());
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path()));
    } else {
        // The fixed seed gives the same bytes on every run; the random file is 64 KiB and the huge
        // one 10 MiB.
        QByteArray bytes(kind == QLatin1String("huge") ? 10 * 1024 * 1024 : 64 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(1251);
        for (char& c : bytes)
            c = char(gen.bounded(256));
        // The huge file opens with a valid section that would unmute and move the window; the
        // checks below expect neither, so at that size its contents are not used.
        if (kind == QLatin1String("huge"))
            bytes.replace(0, 30, "[INTERF]\r\nRING=0\r\nTOP=40\r\n");
        writeSettings(bytes);
    }
    fmMain->move(7, 8);
    // Unchecked before reading, yet expected down after: the defaults are applied even when
    // nothing is read.
    mainWindow().sbZvonok()->setChecked(false);
    MessageBoxCatcher catcher;
    QElapsedTimer clock;
    clock.start();
    mainWindow().ReadIniFile(path());
    // Even the 10 MiB file must be dealt with in under two seconds.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(catcher.boxes.size(), told ? 1 : 0);
    QCOMPARE(mainWindow().sbZvonok()->Down(), true);
    QCOMPARE(fmMain->pos(), QPoint(7, 8));

    // Writing must not fail either; whatever could be written reads back.
    mainWindow().sbZvonok()->setChecked(false);
    mainWindow().WriteIniFile(path());
    mainWindow().sbZvonok()->setChecked(true);
    mainWindow().ReadIniFile(path());
    // The write saved RING=0. Only a replaced file reads back unmuted; for the directory and huge
    // rows the file stays as it was and the default, muted, returns.
    QCOMPARE(mainWindow().sbZvonok()->Down(), !writable);
    // Clears the directory from the directory row, which QFile::remove at the start of a test
    // would not delete.
    QDir(path()).removeRecursively();
}

void tst_Settings::unreadableFileKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("over the size limit") << "large";
    QTest::newRow("read error") << "read error";
    QTest::newRow("no read permission") << "no permission";
}

void tst_Settings::unreadableFileKept()
{
    QFETCH(QString, kind);
    QFile::remove(path());
    // Another program's sections: what the user would lose if we wrote over the file.
    QByteArray bytes = "[REPORT]\r\nSITE=North gate\r\nINSTALLER=Ivanov\r\n[INTERF]\r\nRING=1\r\n";
    if (kind == QLatin1String("read error")) {
        // Linux fails every read of this file with EIO, even for root.
        if (!QFile::exists(QStringLiteral("/proc/self/mem")))
            QSKIP("no /proc/self/mem to read from");
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path()));
    } else {
        if (kind == QLatin1String("large"))
            bytes += "; padding" + QByteArray(IniFile::kMaxSize, ' ') + "\r\n";
        writeSettings(bytes);
        if (kind == QLatin1String("no permission")) {
            if (::geteuid() == 0)
                QSKIP("root reads a file without read permission; the read error row stands for it");
            // Write-only: a write would succeed if attempted, so the test shows the program
            // chooses not to.
            QVERIFY(QFile::setPermissions(path(), QFile::WriteOwner));
        }
    }
    // The listing taken here is compared after the write, so no backup, temporary or replacement
    // file may be left behind.
    const QStringList entries = QDir(FDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    MessageBoxCatcher catcher;  // the user hears at start that nothing will be saved
    mainWindow().ReadIniFile(path());
    QCOMPARE(catcher.boxes.size(), 1);
    // Only the first line of the error text is compared.
    QVERIFY(catcher.boxes[0].text.startsWith(QString::fromUtf8(SETTINGS_ERROR_TEXT).section(QLatin1Char('\n'), 0, 0)));
    // Changed settings give the write something to save, which it must not do here.
    mainWindow().sbZvonok()->setChecked(true);
    mainWindow().WriteIniFile(path());

    QCOMPARE(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries);
    if (kind == QLatin1String("read error")) {
        // The link is still a link, not a file put in its place.
        QCOMPARE(QFileInfo(path()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    } else {
        // Read permission is given back only so the test can compare the bytes.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == bytes);
    }
    QFile::remove(path());
}

void tst_Settings::byteOrderMarkKept()
{
    writeSettings("\xEF\xBB\xBF[INTERF]\r\nRING=0\r\n[REPORT]\r\nSITE=North gate\r\n");
    mainWindow().ReadIniFile(path());
    QVERIFY(!mainWindow().sbZvonok()->Down());  // the first section was recognised
    mainWindow().sbZvonok()->setChecked(true);
    fmMain->move(-40, 25);
    mainWindow().WriteIniFile(path());
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The byte-order mark stays first, RING is rewritten in place, TOP, LEFT and AIM are added
    // after it, and [REPORT] is kept byte for byte.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF[INTERF]\r\nRING=1\r\nTOP=25\r\nLEFT=-40\r\nAIM=0\r\n"
                                     "[REPORT]\r\nSITE=North gate\r\n"));
}

QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"

// The exchange capture's file format: what is written reads back the same, and a file that is
// not a capture is refused with the line that shows it.
#include "serial/CaptureFormat.h"
#include "serial/CaptureReader.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_CaptureFormat : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void badLines_data();
    void badLines();
    void badFiles_data();
    void badFiles();
    void captureCutShort();
    void startAndSettingsAfterAGap();
};

// Each row is one record; formatting it and parsing the line back must give the same time, speed,
// direction and bytes.
void tst_CaptureFormat::roundTrip_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("request");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("request") << qint64(0) << 4800 << true << QByteArray("$0064A4\r");
    QTest::newRow("reply") << qint64(31) << 4800 << false << QByteArray("!66076D\r");
    // Three hours and 7 ms make 10800007 ms. The bytes include NUL, 0xff, a newline and a carriage
    // return.
    QTest::newRow("any byte, hours in") << qint64(3 * 3600 * 1000 + 7) << 115200 << false
                                        << QByteArray("\x00\xff\n\r #", 6);
}

void tst_CaptureFormat::roundTrip()
{
    QFETCH(qint64, ms);
    QFETCH(int, baud);
    QFETCH(bool, request);
    QFETCH(QByteArray, bytes);
    // The data bytes are written as hex, so a newline among them doesn't split the record and the
    // line ends in exactly one newline.
    const QByteArray line = formatCaptureRecord({ms, baud, request, bytes});
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    CaptureRecord back;
    QString why;
    // chopped(1) drops the final newline, so the parser gets the bare line.
    QCOMPARE(parseCaptureLine(line.chopped(1), &back, &why), CaptureLine::Record);
    QCOMPARE(back.ms, ms);
    QCOMPARE(back.baud, baud);
    QCOMPARE(back.request, request);
    QCOMPARE(back.bytes, bytes);
}

// Hand-written lines with the kind each must yield, and the time in ms a Record row must carry.
void tst_CaptureFormat::badLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("ms");  // of a record
    QTest::newRow("comment") << QByteArray("# started 2026-12-10T14:05:03") << int(CaptureLine::Skip) << qint64(-1);
    QTest::newRow("blank") << QByteArray("   ") << int(CaptureLine::Skip) << qint64(-1);
    // Fewer than three decimals are accepted: 12.5 s gives 12500 ms.
    QTest::newRow("fewer decimals, by hand") << QByteArray("12.5 4800 > 24") << int(CaptureLine::Record) << qint64(12500);
    // A leading space, a tab, runs of spaces and a trailing carriage return are all allowed; whole
    // seconds 7 give 7000.
    QTest::newRow("whole seconds") << QByteArray(" 7\t4800  <  24\r") << int(CaptureLine::Record) << qint64(7000);
    // Three fields: the hex bytes are missing.
    QTest::newRow("too few fields") << QByteArray("0.000 4800 >") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("time not a number") << QByteArray("abc 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("negative time") << QByteArray("-1 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("time nan") << QByteArray("nan 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("time inf") << QByteArray("inf 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("time with exponent") << QByteArray("1e3 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    // Four decimals are finer than a millisecond and are rejected, as are an exponent, nan, inf
    // and a point with no decimals.
    QTest::newRow("time below a ms") << QByteArray("0.0001 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("time without decimals") << QByteArray("2. 4800 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("speed zero") << QByteArray("0.1 0 > 24") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("unknown direction") << QByteArray("0.1 4800 = 24") << int(CaptureLine::Bad) << qint64(-1);
    // Three hex digits can't make whole bytes.
    QTest::newRow("odd hex") << QByteArray("0.1 4800 < 243") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("not hex") << QByteArray("0.1 4800 < 24ZZ") << int(CaptureLine::Bad) << qint64(-1);
    QTest::newRow("binary garbage") << QByteArray("\x01\x02\xff\xfe", 4) << int(CaptureLine::Bad) << qint64(-1);
}

void tst_CaptureFormat::badLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(qint64, ms);
    CaptureRecord r;
    QString why;
    QCOMPARE(int(parseCaptureLine(line, &r, &why)), kind);
    // The reason is filled exactly when the line is Bad.
    QCOMPARE(why.isEmpty(), kind != int(CaptureLine::Bad));
    if (kind == int(CaptureLine::Record))
        QCOMPARE(r.ms, ms);
}

void tst_CaptureFormat::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("message");
    // Built from the current time; here it only stands ahead of the records, as in a real capture.
    const QByteArray header = captureHeader(QDateTime::currentDateTime());
    // Empty content means no file is written, so readCapture meets a missing path.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("no such file");
    QTest::newRow("not a capture") << QByteArray("[INTERF]\nTOP=1\n") << QStringLiteral("not an exchange capture");
    // The message must give the rubbish line's position in the file and what was expected there.
    QTest::newRow("bad third line") << header + "0.000 4800 > 24\nrubbish\n" << QStringLiteral(":4: expected");
}

void tst_CaptureFormat::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.dcap"));
    // Only rows with content get a file.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QList<CaptureRecord> records;
    QString error;
    QVERIFY(!readCapture(path, &records, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The temporary folder itself is refused too.
    QVERIFY(!readCapture(dir.path(), &records, &error));  // a folder
}

void tst_CaptureFormat::captureCutShort()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.dcap"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The last line has no newline and seven hex digits, as if writing stopped mid-line. Reading
    // still succeeds and keeps the one whole record.
    f.write(captureHeader(QDateTime::currentDateTime()) + formatCaptureRecord({0, 4800, true, "$0064A4\r"})
            + "0.031 4800 < 2136360");
    f.close();
    QList<CaptureRecord> records;
    QString error;
    QVERIFY2(readCapture(path, &records, &error), qPrintable(error));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().bytes, QByteArray("$0064A4\r"));
}

// A capture says when it began, and after a gap which settings were in force; a reader that
// knows neither name passes over them, one that is cut inside the settings line ends there.
void tst_CaptureFormat::startAndSettingsAfterAGap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.dcap"));
    // The start time carries milliseconds, and startedAt must give it back whole.
    const QDateTime began(QDate(2026, 12, 10), QTime(14, 5, 3, 127));
    const CaptureSettings inForce{{"threshold", 6}, {"letter", 5}, {"mode", 0}};
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A gap from 31 to 345766 ms, the settings in force at 345766, a record at a new speed, and
    // then a settings comment cut off after its first name.
    f.write(captureHeader(began) + formatCaptureRecord({0, 4800, true, "$0064A4\r"}) + formatCaptureGap(31, 345766)
            + formatCaptureSettings(345766, inForce) + formatCaptureRecord({345802, 57600, true, "$0004A0\r"})
            + "# in force 400.000 letter");
    f.close();

    CaptureReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.startedAt(), began);
    // next() walks the entries in file order.
    QCOMPARE(reader.next(), CaptureReader::Record);
    QCOMPARE(reader.next(), CaptureReader::Gap);
    QCOMPARE(reader.next(), CaptureReader::Settings);
    QCOMPARE(reader.settingsAtMs(), 345766);
    QCOMPARE(reader.settings(), inForce);
    QCOMPARE(reader.next(), CaptureReader::Record);
    QCOMPARE(reader.record().ms, 345802);
    // The cut settings line ends the file instead of failing it.
    QCOMPARE(reader.next(), CaptureReader::End);

    QList<CaptureRecord> records;
    QString error;
    QVERIFY2(readCapture(path, &records, &error), qPrintable(error));
    // readCapture keeps only records: two of them, with the gap and settings lines passed over.
    QCOMPARE(records.size(), 2);
}

QTEST_GUILESS_MAIN(tst_CaptureFormat)
#include "tst_captureformat.moc"

// A live session captured, then played into a fresh program with --play: the session it
// records must be the installer's, row for row, at the site's times and with the settings in
// force there, and a bad file must be refused with its reason.
#include "ConnectionProbe.h"
#include "MessageBoxCatcher.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "ProgramWithUnit.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "connection/DetectorLink.h"
#include "connection/ReplyTimer.h"
#include "connection/texts.h"
#include "dialogs/liter.h"
#include "look/widgets.h"
#include "panel/startup.h"
#include "panel/texts.h"
#include "serial/CaptureReader.h"
#include "session/SessionCsv.h"
#include "session/SessionRecord.h"
#include "trend/CommissioningReport.h"
#include "trend/TrendWindow.h"
#include "trend/texts.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QtTest>

namespace {

const SessionSample* last() { return mainWindow().record()->last(); }

bool seen(const std::function<bool(const SessionSample&)>& what)
{
    return QTest::qWaitFor([&] { return last() && what(*last()); }, 15000);
}

// The rows of a CSV file, without its header.
QStringList csvLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (rows.size() == 1)
        rows = rows.first().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst();
    return rows;
}

// The session's CSV, as the trend window's button saves it.
QStringList sessionCsv(const QString& path)
{
    QString error;
    if (!writeSessionCsv(*mainWindow().record(), path, &error))
        qWarning("%s", qPrintable(error));
    return csvLines(path);
}

// The CSV's rows without their time column.
QStringList csvRows(const QString& path)
{
    QStringList rows = sessionCsv(path);
    for (QString& row : rows)
        row = row.section(QLatin1Char(','), 1);
    return rows;
}

QDateTime csvTime(const QString& row)
{
    return QDateTime::fromString(row.section(QLatin1Char(','), 0, 0), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Played back, a reply is timed by when the recording received it; live, by when the program
// took it in a moment later. Far less than a second apart, far more than a moment.
constexpr qint64 SAME_MOMENT_MS = 500;

struct Facts {
    QString unit, firmware, address, letter, threshold;
    TRejim mode = dej;
    bool operator==(const Facts& o) const
    {
        return unit == o.unit && firmware == o.firmware && address == o.address && letter == o.letter
               && threshold == o.threshold && mode == o.mode;
    }
};

Facts facts()
{
    return {mainWindow().stIzv()->text(),   mainWindow().stVersPr()->text(),      mainWindow().stAddr()->text(),
            mainWindow().stLiter()->text(), mainWindow().stPorogMarker()->text(), mainWindow().unit().FRejim};
}

char* toString(const Facts& f)
{
    return qstrdup(qPrintable(QStringLiteral("%1 / %2 / addr %3 / letter %4 / threshold %5 / mode %6")
                                  .arg(f.unit, f.firmware, f.address, f.letter, f.threshold)
                                  .arg(int(f.mode))));
}

}  // namespace

class tst_Play : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playbackRecordsTheInstallersSession();
    void playbackShowsTheSitesTimesAndSettings();
    void cutCaptureEndsAsTheRecordingEnds_data();
    void cutCaptureEndsAsTheRecordingEnds();
    void badFileIsRefused_data();
    void badFileIsRefused();

private:
    // A site recorded once for the tests that play it: what the installer's program showed.
    struct Site {
        QString capture;
        QStringList csv;             // whole rows, times included
        std::size_t captureFirst = 0;  // the first row of the capture's live part
        QString crossings;           // the trend's count over the session
        QList<QPointF> peaks;        // the trend's crossing peaks: site time (ms), volts
        QString record;              // the commissioning record's text
    };
    Site FSite;
    QTemporaryDir FDir;
};

namespace {
// The trend over the whole session: its crossing count and the peaks it marks.
void trendOfSession(QString* crossings, QList<QPointF>* peaks)
{
    TrendWindow* trend = mainWindow().fmTrend();
    trend->setSpan(TrendWindow::SPANS[2]);
    *crossings = trend->laCrossings->text();
    *peaks = trend->crossingPeaks->points();
}

QString recordText(const QString& path)
{
    ReportFacts asked;
    asked.site = QStringLiteral("Склад");
    QString error;
    if (!mainWindow().writeReport(path, asked, &error))
        return error;
    return pdfText(path);
}

// Someone walks through the zone: the field rises to peak and falls back to rest.
bool walkThrough(SimulatedDetector& unit, int peak, int rest = 20)
{
    unit.state().field = quint8(peak);
    if (!seen([peak](const SessionSample& s) { return s.fieldKnown() && s.field == peak; }))
        return false;
    unit.state().field = quint8(rest);
    return seen([rest](const SessionSample& s) { return s.fieldKnown() && s.field == rest; });
}

// The letter, through its dialog, as the installer sets it.
bool chooseLetter(SimulatedDetector& unit, int letter)
{
    QTimer::singleShot(0, fmMain, [letter] {
        fmLiter->sb[letter - 1]->click();
        fmLiter->bbSet->click();
    });
    mainWindow().bbLiter()->click();
    return QTest::qWaitFor([&] { return unit.state().letterIndex == letter - 1; }, 5000);
}

bool lowerThreshold(SimulatedDetector& unit, int steps)
{
    const int to = unit.state().threshold - steps;
    for (int i = 0; i < steps; ++i)
        mainWindow().bbMinus()->click();
    return QTest::qWaitFor([&] { return unit.state().threshold == to; }, 5000)
           && seen([to](const SessionSample& s) { return s.holds(ValueThreshold) && s.threshold == to; });
}
}  // namespace

void tst_Play::initTestCase()
{
    QVERIFY(FDir.isValid());
    FSite.capture = FDir.filePath(QStringLiteral("site.dcap"));
    SimConfig config;
    config.model = 22;
    config.letterIndex = 2;
    config.threshold = 8;  // 1.8 V: the field is over it from 93 on
    config.field = 20;
    ProgramWithUnit rig(config);
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().SettingDialogsAllowed(), 15000);
    // Settled on site before the capture began: 1.6 V (over it from 83 on), letter 5. The
    // capture holds the search and the first polls before them, then a gap, in which they
    // were set.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->size() > 60, 15000);
    QVERIFY(lowerThreshold(rig.sim, 2));
    QVERIFY(chooseLetter(rig.sim, 5));
    const std::size_t settled = mainWindow().record()->size();
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->size() > settled + 10, 15000);
    QString error;
    QVERIFY2(mainWindow().connection()->startCapture(FSite.capture, &error), qPrintable(error));
    FSite.captureFirst = mainWindow().record()->size() + 1;

    QVERIFY(walkThrough(rig.sim, 100));
    QVERIFY(walkThrough(rig.sim, 88));  // over 1.6 V, not over 1.8 V
    // Changed in the recording, and acknowledged by the unit there.
    QVERIFY(chooseLetter(rig.sim, 7));
    QVERIFY(lowerThreshold(rig.sim, 2));  // 1.4 V: over it from 72 on
    QVERIFY(walkThrough(rig.sim, 78));    // over 1.4 V, not over 1.6 V
    // An alignment stretch with its strongest signal, well before the end.
    mainWindow().sbUst()->click();
    rig.sim.state().signal = 120;
    QVERIFY(seen([](const SessionSample& s) { return s.mode == ust && s.signalKnown() && s.signal == 120; }));
    rig.sim.state().signal = 90;
    QVERIFY(seen([](const SessionSample& s) { return s.mode == ust && s.signal == 90; }));
    const std::uint32_t strongest = mainWindow().record()->alignment().maxMs;
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->elapsedMs() > strongest + 3000, 10000);
    mainWindow().sbRabota()->click();
    QVERIFY(seen([](const SessionSample& s) { return s.mode == dej && s.fieldKnown(); }));
    QVERIFY(walkThrough(rig.sim, 100));
    const std::size_t mark = mainWindow().record()->size();
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->size() > mark + 20, 10000);
    mainWindow().connection()->stopCapture();

    FSite.csv = sessionCsv(FDir.filePath(QStringLiteral("live.csv")));
    mainWindow().bbTrend()->click();
    trendOfSession(&FSite.crossings, &FSite.peaks);
    FSite.record = recordText(FDir.filePath(QStringLiteral("live.pdf")));
    QCOMPARE(FSite.crossings, QString::fromUtf8(STAT_CROSSINGS).arg(4));
}

void tst_Play::playbackRecordsTheInstallersSession()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("installer.dcap"));
    QStringList live;
    Facts liveFacts;
    std::size_t liveFirst = 0, liveEnd = 0;
    {
        SimConfig config;
        config.model = 22;
        config.letterIndex = 2;
        config.threshold = 5;
        config.field = 20;
        ProgramWithUnit rig(config);
        QVERIFY(rig.start());
        QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().SettingDialogsAllowed(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->size() > 40, 15000);
        // Started mid-session: the search is kept, then a gap, then the live part, which
        // begins with the request after the one in flight now.
        QString error;
        QVERIFY2(mainWindow().connection()->startCapture(capture, &error), qPrintable(error));
        liveFirst = mainWindow().record()->size() + 1;

        rig.sim.state().field = 100;
        QVERIFY(seen([](const SessionSample& s) { return s.fieldKnown() && s.field == 100; }));
        // The letter, through its dialog, as the installer sets it.
        QTimer::singleShot(0, fmMain, [] {
            fmLiter->sb[4]->click();
            fmLiter->bbSet->click();
        });
        mainWindow().bbLiter()->click();
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.sim.state().letterIndex), 4, 5000);
        // An alignment stretch, and back on duty.
        mainWindow().sbUst()->click();
        QVERIFY(seen([](const SessionSample& s) { return s.mode == ust && s.signalKnown(); }));
        rig.sim.state().signal = 120;
        QVERIFY(seen([](const SessionSample& s) { return s.mode == ust && s.signal == 120; }));
        mainWindow().sbRabota()->click();
        QVERIFY(seen([](const SessionSample& s) { return s.mode == dej; }));
        // An alarm raised and cleared.
        rig.sim.state().alarm = true;
        QVERIFY(seen([](const SessionSample& s) { return s.alarm(); }));
        rig.sim.state().alarm = false;
        QVERIFY(seen([](const SessionSample& s) { return !s.alarm(); }));
        const std::size_t mark = mainWindow().record()->size();
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->size() > mark + 20, 10000);
        // Stopped with a request on its way: its reply is the live session's, not the capture's.
        mainWindow().connection()->stopCapture();
        liveEnd = mainWindow().record()->size();
        liveFacts = facts();
        live = csvRows(dir.filePath(QStringLiteral("live.csv")));
    }
    QCOMPARE(liveFacts.letter, QStringLiteral("5"));

    ProgramFixture program;
    QSignalSpy finished(mainWindow().connection(), &DetectorConnection::playbackFinished);
    program.start({QStringLiteral("--play"), capture, QStringLiteral("--pace"), QStringLiteral("max")});
    QVERIFY(fmMain->windowTitle().contains(QStringLiteral("installer.dcap")));
    QVERIFY(finished.wait(60000));
    QVERIFY(mainWindow().connection()->FlagReply());
    QCOMPARE(facts(), liveFacts);
    QCOMPARE(mainWindow().stBaud()->text(), QStringLiteral("57600"));
    QCOMPARE(mainWindow().stPered()->text(), QString::fromUtf8(PLAY_ENDED));
    // Nothing that would send can be used, and no search is offered.
    QVERIFY(mainWindow().bbLiter()->isHidden() && mainWindow().bbSkor()->isHidden()
            && mainWindow().bbAddr()->isHidden());
    QVERIFY(!mainWindow().sbRabota()->isEnabled() && !mainWindow().sbUst()->isEnabled()
            && !mainWindow().bbPlus()->isEnabled());
    QVERIFY(mainWindow().bbFind()->isHidden());

    // The first polls, kept with the search, then the live part after the gap.
    std::size_t gap = 0;
    for (std::size_t i = 1; i < mainWindow().record()->size() && !gap; ++i)
        if (mainWindow().record()->at(i).afterGap())
            gap = i;
    QVERIFY(gap > 0);
    const QStringList played = csvRows(program.file(QStringLiteral("played.csv")));
    QCOMPARE(played.mid(0, int(gap)), live.mid(0, int(gap)));
    QCOMPARE(played.mid(int(gap)), live.mid(int(liveFirst), int(liveEnd - liveFirst)));
    // The stretch held every part of the session.
    // Unit, model, firmware, address, then the mode: an alignment stretch is in it.
    QVERIFY(!played.mid(int(gap)).filter(QRegularExpression(QStringLiteral("^([^,]*,){4}1,"))).isEmpty());
    QVERIFY(played.size() > int(gap) + 40);
}

void tst_Play::playbackShowsTheSitesTimesAndSettings()
{
    ProgramFixture program;
    QSignalSpy finished(mainWindow().connection(), &DetectorConnection::playbackFinished);
    program.start({QStringLiteral("--play"), FSite.capture, QStringLiteral("--pace"), QStringLiteral("max")});
    QVERIFY(finished.wait(60000));

    // Row for row the site's session: the kept search and first polls, then the live part.
    const QStringList played = sessionCsv(program.file(QStringLiteral("played.csv")));
    std::size_t gap = 0;
    for (std::size_t i = 1; i < mainWindow().record()->size() && !gap; ++i)
        if (mainWindow().record()->at(i).afterGap())
            gap = i;
    QVERIFY(gap > 0);
    const QStringList live = FSite.csv.mid(0, int(gap)) + FSite.csv.mid(int(FSite.captureFirst));
    QVERIFY(played.size() > int(gap) + 100);
    QVERIFY(played.size() <= live.size());
    for (int i = 0; i < played.size(); ++i) {
        // The settings in force there: set before the capture began, and changed in it.
        QCOMPARE(played[i].section(QLatin1Char(','), 1), live[i].section(QLatin1Char(','), 1));
        // At the site's time, not at the time of playing.
        const qint64 apart = csvTime(played[i]).msecsTo(csvTime(live[i]));
        QVERIFY2(qAbs(apart) < SAME_MOMENT_MS,
                 qPrintable(QStringLiteral("row %1: played %2, on site %3").arg(i).arg(played[i], live[i])));
    }

    // The trend counts and marks the crossings the site's did, where it did.
    QTest::keyClick(fmMain, Qt::Key_F9);
    QVERIFY(mainWindow().fmTrend() && mainWindow().fmTrend()->isVisible());
    QString crossings;
    QList<QPointF> peaks;
    trendOfSession(&crossings, &peaks);
    QCOMPARE(crossings, FSite.crossings);
    QCOMPARE(peaks.size(), FSite.peaks.size());
    for (int i = 0; i < peaks.size(); ++i) {
        QCOMPARE(peaks[i].y(), FSite.peaks[i].y());
        QVERIFY2(qAbs(peaks[i].x() - FSite.peaks[i].x()) < SAME_MOMENT_MS,
                 qPrintable(QStringLiteral("peak %1: %2 ms from the site's").arg(i).arg(peaks[i].x() - FSite.peaks[i].x())));
    }

    // The record tells the same site: its letter, threshold and the time of the strongest signal.
    const QString record = recordText(program.file(QStringLiteral("played.pdf")));
    if (record.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps.sh installs it");
    const QRegularExpression strongest(QStringLiteral("Наибольший[^,]*,[^,]*, (\\d\\d:\\d\\d:\\d\\d)"));
    const auto strongestAt = [&](const QString& text) {
        return QTime::fromString(strongest.match(text).captured(1), QStringLiteral("HH:mm:ss"));
    };
    QVERIFY2(strongestAt(FSite.record).isValid(), qPrintable(FSite.record));
    QVERIFY2(qAbs(strongestAt(record).secsTo(strongestAt(FSite.record))) <= 1, qPrintable(record));
    // The rest alike, up to the line that names where it came from.
    const QRegularExpression times(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d|\\d\\d:\\d\\d:\\d\\d|(Порт|Код модели) .*$"));
    QCOMPARE(QString(record).remove(times), QString(FSite.record).remove(times));
}

void tst_Play::cutCaptureEndsAsTheRecordingEnds_data()
{
    QTest::addColumn<bool>("inGap");
    // In the middle of a reply, mid-line, while the unit is polled: the panel stays.
    QTest::newRow("mid-reply") << false;
    // Where the file holds nothing: the start page says the recording ended.
    QTest::newRow("in the gap") << true;
}

void tst_Play::cutCaptureEndsAsTheRecordingEnds()
{
    QFETCH(bool, inGap);
    // Cut as a full disk or a kill cuts it.
    QFile whole(FSite.capture);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QByteArray text = whole.readAll();
    if (inGap) {
        text.truncate(text.indexOf('\n', text.indexOf("# gap ")) + 1);
    } else {
        const qsizetype lastReply = text.lastIndexOf(" 57600 < 21");
        QVERIFY(lastReply > 0);
        text.truncate(text.indexOf(' ', lastReply + 8) + 5);
    }
    const QString cut = FDir.filePath(QStringLiteral("cut.dcap"));
    {
        QFile f(cut);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    ProgramFixture program;
    QSignalSpy finished(mainWindow().connection(), &DetectorConnection::playbackFinished);
    QSignalSpy lost(mainWindow().connection(), &DetectorConnection::linkLost);
    program.start({QStringLiteral("--play"), cut, QStringLiteral("--pace"), QStringLiteral("max")});
    QVERIFY(finished.wait(60000));
    const int lostInRecording = lost.size();
    // Nothing is left to say otherwise: no wait of this computer's runs on.
    QVERIFY(!ConnectionProbe::link(mainWindow().connection())->tiTimeWaitRepl->isEnabled());
    QTest::qWait(ConnectionProbe::link(mainWindow().connection())->tiTimeWaitRepl->interval() + 500);
    QCOMPARE(lost.size(), lostInRecording);
    QVERIFY(fmMain->windowTitle().endsWith(QStringLiteral("(закончилась)")));
    if (inGap) {
        QVERIFY(mainWindow().paInit()->isVisible());
        QCOMPARE(mainWindow().stMessage()->text(), QString::fromUtf8(PLAY_ENDED));
    } else {
        QVERIFY(mainWindow().paKn()->isVisible());
        QCOMPARE(mainWindow().stPered()->text(), QString::fromUtf8(PLAY_ENDED));
    }

    // The trend opens from the keyboard after the end, and its CSV is saved.
    fmMain->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(fmMain), 5000);
    QTest::keyClick(fmMain, Qt::Key_F9);
    QVERIFY(mainWindow().fmTrend() && mainWindow().fmTrend()->isVisible());
    const QString path = program.file(QStringLiteral("after the end.csv"));
    QTimer::singleShot(0, fmMain, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            files->selectFile(path);
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    mainWindow().fmTrend()->bbSaveCsv->click();
    const QStringList saved = csvLines(path);
    QVERIFY(saved.size() > 20);
    // The recording's last poll at the site's time: the last before the gap, or a moment
    // before the site's last (the cut took the reply it was waiting for).
    const QString onSite = inGap ? FSite.csv.value(saved.size() - 1) : FSite.csv.last();
    if (inGap)
        QCOMPARE(saved.last().section(QLatin1Char(','), 1), onSite.section(QLatin1Char(','), 1));
    QVERIFY2(qAbs(csvTime(saved.last()).msecsTo(csvTime(onSite))) < (inGap ? SAME_MOMENT_MS : 2000),
             qPrintable(saved.last() + QStringLiteral(" / ") + onSite));
}

void tst_Play::badFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a capture") << QByteArray("[INTERF]\nTOP=1\n");
    QTest::newRow("bad line") << QByteArray("# dorvik exchange capture 1\n0.000 4800 > 2430\n0.010 fast < 21\n");
}

void tst_Play::badFileIsRefused()
{
    QFETCH(QByteArray, content);
    ProgramFixture program;
    const QString path = program.file(QStringLiteral("sent by the installer.dcap"));
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    CaptureReader reader;
    if (reader.open(path)) {
        CaptureReader::Item item;
        do
            item = reader.next();
        while (item == CaptureReader::Record || item == CaptureReader::Gap);
    }
    const QString why = reader.errorString();
    QVERIFY(!why.isEmpty());

    MessageBoxCatcher catcher;
    program.start({QStringLiteral("--play"), path});
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes[0].text, QString::fromUtf8(PLAY_ERROR_TEXT).arg(why));
    QTRY_VERIFY(!fmMain->isVisible());
    QCOMPARE(programExitCode(), 1);
    // Not a start: the report file of this folder is left alone.
    QVERIFY(!QFile::exists(program.file(QString::fromUtf8(REPORT_FILE))));
}

QTEST_MAIN(tst_Play)
#include "tst_play.moc"

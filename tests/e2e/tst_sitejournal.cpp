// The site journal from the program's side: a unit found is in the journal under the section
// the installer named, ended when the program closes, and the next run proposes the section.
#include "FullDisk.h"
#include "MessageBoxCatcher.h"
#include "ProgramWithUnit.h"
#include "WindowProbe.h"
#include "journal/SiteJournal.h"
#include "session/SessionRecord.h"
#include "trend/JournalKeeper.h"
#include "trend/JournalWindow.h"
#include "trend/SiteReport.h"
#include "trend/TrendWindow.h"

#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// End-to-end checks of the site journal, each run against a simulated unit inside the whole
// program. The program and its windows are reached through mainWindow().
class tst_SiteJournal : public QObject {
    Q_OBJECT
private slots:
    void sessionIsKeptUnderItsSectionAcrossRuns();
    void siteReportPrintsTheTableAndLeavesRoomForSectionPages();
    // Gives the next slot two rows: a journal the program cannot write because its folder is
    // read-only, and a journal whose schema is newer than this build knows.
    void unusableJournalIsSaidOnceAndPollingGoesOn_data();
    void unusableJournalIsSaidOnceAndPollingGoesOn();
};

namespace {
// Opens a fresh SiteJournal for each call, so it reads whatever the running program has written so
// far. A journal that is absent or fails to open yields no sessions instead of a failure, which
// lets the QTRY loops below keep polling until the file appears.
QVector<JournalSession> journalSessions(const QString& path)
{
    SiteJournal journal;
    QString error;
    return journal.open(path, &error) ? journal.sessions() : QVector<JournalSession>();
}
}  // namespace

void tst_SiteJournal::sessionIsKeptUnderItsSectionAcrossRuns()
{
    QTemporaryDir settings;
    // Sends defaultPath() and the settings file into the temporary folder, so the real journal is
    // never touched. The guard unsets the variable on every way out, including a failed QVERIFY.
    qputenv("DORVIK_SETTINGS_DIR", settings.path().toLocal8Bit());
    const auto unset = qScopeGuard([] { qunsetenv("DORVIK_SETTINGS_DIR"); });
    const QString path = JournalKeeper::defaultPath();
    QVERIFY(path.startsWith(settings.path()));
    SimConfig config;
    // Per the checks below, model 22 comes back as the session's ident 22 and letterIndex 4 as
    // letter 5.
    config.model = 22;
    config.address = 7;
    config.letterIndex = 4;
    {
        // The program lives only in this block. Destroying it at the closing brace closes the
        // program, which is what the check on endedMs after the block relies on.
        ProgramWithUnit rig(config);
        QVERIFY(rig.startPolling(15000));
        mainWindow().bbTrendClick();
        QLineEdit* section = mainWindow().fmTrend()->leSection;
        QVERIFY(section->text().isEmpty());  // a unit never seen: the installer is asked
        section->setText(QStringLiteral("Участок 12"));
        // setText does not emit editingFinished, so the signal is emitted by hand to commit the
        // section as an edit by the installer would.
        emit section->editingFinished();
        // Written on the section's change, and again as the polls go on.
        QTRY_VERIFY_WITH_TIMEOUT(journalSessions(path).size() == 1
                                     && journalSessions(path).first().section == QStringLiteral("Участок 12")
                                     && journalSessions(path).first().letter == 5,
                                 20000);
        const JournalSession running = journalSessions(path).first();
        // A session still running has no end time: endedMs stays zero until the program closes.
        QVERIFY(!running.endedMs);
        QCOMPARE(running.ident, 22);
        QCOMPARE(running.address, 7);

        mainWindow().openJournal();
        QTableWidget* table = mainWindow().fmJournal()->twSections;
        QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() == 1, 20000);
        // Column 0 of the journal window's table holds the section name.
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Участок 12"));
    }
    // The first program is gone by now, so the same single session must carry an end time.
    QVector<JournalSession> all = journalSessions(path);
    QCOMPARE(all.size(), 1);
    QVERIFY(all[0].endedMs);

    // The next run, the same unit: its section is proposed, and a session of its own begins.
    ProgramWithUnit rig(config);
    // The same config stands for the same unit. The section is filled in from the journal without
    // the installer typing it, and a second session is appended, so index 1 is the new one.
    QVERIFY(rig.startPolling(15000));
    mainWindow().bbTrendClick();
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().fmTrend()->leSection->text(), QStringLiteral("Участок 12"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(journalSessions(path).size() == 2, 20000);
    all = journalSessions(path);
    QCOMPARE(all[1].section, QStringLiteral("Участок 12"));
}

void tst_SiteJournal::siteReportPrintsTheTableAndLeavesRoomForSectionPages()
{
    QTemporaryDir dir;
    // Forty rows whose letters cycle 1 to 8. Row 3 is flagged as a letter mismatch, so the table
    // has one warning row among them.
    QVector<SectionRow> rows(40);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].section = QStringLiteral("Участок %1").arg(i + 1);
        JournalSession rx;
        rx.ident = 22;
        rx.letter = 1 + i % 8;
        rows[i].receiver = rx;
    }
    rows[3].letterMismatch = true;
    QStringList paged;
    const QString path = dir.filePath(QStringLiteral("site.pdf"));
    QString error;
    // The callback is called once for each row. Collecting the section names lets the next check
    // confirm that each row got its own page call.
    QVERIFY2(writeSiteReport(path, rows, QStringLiteral("Склад"), dir.filePath(QStringLiteral("site.journal")), &error,
                             [&](QPainter&, QPdfWriter&, const SectionRow& row) { paged << row.section; }),
             qPrintable(error));
    QCOMPARE(paged.size(), rows.size());
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Forty sections do not fit one landscape page: the table goes on, then a page a section.
    const auto pages = bytes.count("/Type /Page") - bytes.count("/Type /Pages");
    QVERIFY2(pages > rows.size() + 1, qPrintable(QString::number(pages)));
    // No file named after the target with ".part" may remain once the write succeeds.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));

    // With the sections' own records: each as far as the journal kept it.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The text of the records is checked only where pdftotext is installed; otherwise this part is
    // passed over without failing.
    if (!pdftotext.isEmpty()) {
        JournalSession tx;
        tx.ident = IDENT_PERED;
        tx.transmitter = true;
        tx.letter = 2;
        JournalSession rx = *rows[0].receiver;
        rx.threshold = 5;
        rx.walk = {{0, QStringLiteral("У столба 4"), 110, 5, 0.64, false, std::nullopt}};
        rx.walkPassed = false;
        // What a damaged or foreign file may hold: control characters and a direction mark in the
        // section's name, times no clock wrote.
        JournalSession odd = rx;
        // A start time far outside any real clock; the report is expected to print it as unknown
        // rather than as a date.
        odd.startedMs = -9'000'000'000'000'000LL;
        odd.walk = {{9'000'000'000'000'000LL, QStringLiteral("У\x02 ворот"), 110, 5, 0.64, false, std::nullopt}};
        const SectionRow damaged{QStringLiteral("Участок\x01 5\u200F\u202E"), std::nullopt, odd};
        // sectionCells drops the control and direction characters, leaving "Участок 5".
        QCOMPARE(sectionCells(damaged)[ColSection], QStringLiteral("Участок 5"));
        // The first row carries both a transmitter and a receiver; the damaged row has no
        // transmitter.
        const QVector<SectionRow> pair{{QStringLiteral("Участок 1"), tx, rx}, damaged};
        const QString records = dir.filePath(QStringLiteral("records.pdf"));
        QVERIFY2(writeSiteReport(records, pair, QStringLiteral("Склад"), QString(), &error,
                                 sectionRecords(QStringLiteral("Склад"))),
                 qPrintable(error));
        QProcess convert;
        convert.start(pdftotext, {QStringLiteral("-layout"), records, QStringLiteral("-")});
        QVERIFY(convert.waitForFinished(30000));
        // simplified() folds the -layout spacing into single spaces, so the phrases below match
        // regardless of column widths.
        const QString text = QString::fromUtf8(convert.readAllStandardOutput()).simplified();
        for (const QString& line : {QStringLiteral("Протокол настройки"), QStringLiteral("Объект Склад"),
                                    QStringLiteral("Литера 2 1"), QStringLiteral("ВНИМАНИЕ: литеры не совпадают"),
                                    QStringLiteral("Порог 1.5 В"),
                                    QStringLiteral("У столба 4 2.14 В 1.5 В +0.64 В (43 %) НЕТ ОТКАЗ"),
                                    QStringLiteral("Итог НЕ ПРОЙДЕНА"), QStringLiteral("Объект: Склад"),
                                    QStringLiteral("Участок Участок 5"), QStringLiteral("Дата неизвестно"),
                                    QStringLiteral("неизвестно У ворот 2.14 В")})
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in: ") + text));
        QVERIFY2(!text.contains(QStringLiteral("292")), qPrintable(text));
    }

    // A folder that is not there: said, nothing left behind.
    QVERIFY(!writeSiteReport(dir.filePath(QStringLiteral("gone/site.pdf")), rows, QString(), QString(), &error));
    // The error text names the folder that is missing.
    QVERIFY(error.contains(QStringLiteral("gone")));
}

void tst_SiteJournal::unusableJournalIsSaidOnceAndPollingGoesOn_data()
{
    QTest::addColumn<bool>("newer");
    QTest::newRow("chosen in a read-only folder") << false;
    QTest::newRow("made by a newer version") << true;
}

void tst_SiteJournal::unusableJournalIsSaidOnceAndPollingGoesOn()
{
    QFETCH(bool, newer);
    QTemporaryDir settings;
    qputenv("DORVIK_SETTINGS_DIR", settings.path().toLocal8Bit());
    const auto unset = qScopeGuard([] { qunsetenv("DORVIK_SETTINGS_DIR"); });
    TinyDisk disk;
    QString path;
    if (newer) {
        path = JournalKeeper::defaultPath();
        {
            SiteJournal made;
            QString error;
            // A valid journal is created first, so that only its version number differs from one
            // this build writes.
            QVERIFY2(made.open(path, &error), qPrintable(error));
        }
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        // Turns off write-ahead logging so that the version change lands in the file itself, which
        // the byte comparison at the end then covers.
        QSqlQuery(d).exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        QSqlQuery(d).exec(QStringLiteral("PRAGMA user_version = %1").arg(SiteJournal::SCHEMA_VERSION + 1));
        d.close();
        // The handle is dropped before removeDatabase, which needs the connection to be out of
        // use.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    } else {
        // Read-only for anyone, root too: a file system mounted so.
        if (!disk.makeReadOnly())
            QSKIP("no read-only file system could be mounted here");
        path = QDir(disk.path()).filePath(QStringLiteral("site.journal"));
        // The settings file points the journal at the read-only mount, with CRLF line ends.
        QFile ini(QDir(settings.path()).filePath(QStringLiteral("KVR_Dorvik.con")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[JOURNAL]\r\nFILE=" + path.toUtf8() + "\r\n");
    }
    QFile file(path);
    // A snapshot of the journal before the program runs, empty when the file does not exist.
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();

    // Installed before the program starts, so the first message box is caught.
    MessageBoxCatcher catcher;
    ProgramWithUnit rig;
    QVERIFY(rig.startPolling(15000));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, 20000);
    QVERIFY2(catcher.boxes[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(catcher.boxes[0].text));
    // Polling goes on, past the journal's next updates, and nothing more is said.
    const std::size_t mark = mainWindow().record()->size();
    // Waits out two journal updates plus a second, so any repeated warning would have had its
    // chance to appear.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().record()->elapsedMs() > 2 * JournalKeeper::UPDATE_MS + 1000, 30000);
    QVERIFY(mainWindow().record()->size() > mark + 10);
    QCOMPARE(catcher.boxes.size(), 1);
    if (newer) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A journal newer than this build is left byte for byte as it was.
        QCOMPARE(file.readAll(), before);
    }
}

// Builds the test executable's main for this class.
QTEST_MAIN(tst_SiteJournal)
#include "tst_sitejournal.moc"

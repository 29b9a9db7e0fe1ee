// The site journal's file: what a session leaves in it, the overview of the site, two laptops'
// journals merged, a newer file refused, a writer killed at any moment, a folder or a disk
// that takes nothing, a copy onto the journal's own files and a journal that is no file refused.
#include "FullDisk.h"
#include "journal/JournalWriter.h"
#include "journal/SiteJournal.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// Times below are this plus offsets in ms: 60000 is a minute later, 86400000 a day later.
constexpr qint64 DAY_ONE = 1796000000000;  // a morning in 2026, ms since the epoch

// Every session built here has firmware "2.18" and is a transmitter only when ident is 32, so
// sessions in these tests differ by ident, address, start, section and letter alone; other fields
// keep what JournalSession gives them.
JournalSession unit(int ident, int address, qint64 startedMs, const QString& section, int letter)
{
    JournalSession s;
    s.ident = ident;
    s.transmitter = ident == 32;
    s.firmware = QStringLiteral("2.18");
    s.address = address;
    s.startedMs = startedMs;
    s.section = section;
    s.letter = letter;
    return s;
}

// Hashes the whole file with SHA-256, so two digests match only if every byte does; used to show a
// file was only read.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on a file behind the journal's back, as another program would.
QVariant raw(const QString& path, const QStringList& statements)
{
    // Ends as the first column of the first row of the last statement that returned a row; a
    // failing statement or one with no row leaves it as it was, and a file that won't open gives
    // an invalid QVariant.
    QVariant last;
    {
        // A connection named apart from the default one; the handle d must be gone before
        // removeDatabase below, hence the inner block.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            // One query runs each statement in turn, so later statements see what earlier ones
            // did.
            for (const QString& sql : statements)
                if (q.exec(sql) && q.next())
                    last = q.value(0);
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return last;
}
}  // namespace

// Each slot is one case; a slot ending in _data fills the rows its namesake fetches with QFETCH,
// and that slot runs once per row.
class tst_Journal : public QObject {
    Q_OBJECT
private slots:
    void sessionIsUpdatedInPlaceAndReadBack();
    void pairAndNeighboursAreFlagged_data();
    void pairAndNeighboursAreFlagged();
    void transmitterAndTwoReceiversUnderTheirSections();
    void mergeKeepsEachSessionOnceAndBothLetters();
    void olderJournalReadsOn();
    void newerJournalIsRefusedUntouched();
    void killedWriterLosesNoEndedSession();
    void unwritableJournalIsSaidOnce_data();
    void unwritableJournalIsSaidOnce();
    void ownFilesAndPathsThatAreNoFilesAreRefused_data();
    void ownFilesAndPathsThatAreNoFilesAreRefused();
};

// Writes a session, writes it again with everything a finished acceptance adds, then reads it back
// through raw queries and a new journal object.
void tst_Journal::sessionIsUpdatedInPlaceAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.journal"));
    // Ident 22 with address 7: a receiver.
    JournalSession s = unit(22, 7, DAY_ONE, QStringLiteral("Участок 3"), 4);
    s.range = 2;
    s.threshold = 5;
    s.mode = 1;
    {
        SiteJournal journal;
        QString error;
        QVERIFY2(journal.open(path, &error), qPrintable(error));
        // The first write makes the row; the later write of the same session must replace it, as
        // the single session read back shows.
        QVERIFY2(journal.write(s, &error), qPrintable(error));
        // The session goes on: alignment, a walk test and its end come later, written over it.
        s.aligned = true;
        s.alignMax = 140;  // too strong
        // With alignMax 140 and this 90 the file must hold zones 2 and 1, which the query below
        // reads back as 2 * 10 + 1 = 21.
        s.alignLast = 90;
        // The second row leaves its last field empty, so both a filled and an empty optional go
        // through the file.
        s.walk << JournalWalkRow{DAY_ONE + 60000, QStringLiteral("У столба"), 95, 77, 0.35, true, 420}
               << JournalWalkRow{DAY_ONE + 90000, QStringLiteral("Низина"), 80, 77, 0.06, false, std::nullopt};
        s.walkPassed = false;
        // A set end marks the session as ended; the kill test below checks endedMs the same way.
        s.endedMs = DAY_ONE + 120000;
        s.report = QStringLiteral("/home/u/Протокол.pdf");
        // What the section's acceptance adds: a walk cleared before this one, the checklist,
        // the walker, the noise watched, the certificate's fields.
        JournalWalkRow cleared{DAY_ONE + 30000, QStringLiteral("Середина"), 70, 77, -0.1, false, std::nullopt};
        // A set clearedMs makes this row a cleared one: in the file it sits in the walk table with
        // cleared_ms filled, but it reads back in cleared, not walk.
        cleared.clearedMs = DAY_ONE + 40000;
        s.cleared << cleared;
        s.places << JournalPlace{QStringLiteral("У столба"), 0, true} << JournalPlace{QStringLiteral("Ползком"), 2, false};
        s.walkerKg = 75;
        s.walkerCm = 178;
        s.noise = JournalNoise{120000, 20, 19, 22, 31, 1};
        s.certificate.transmitterSerial = QStringLiteral("T-0412");
        s.certificate.receiverSerial = QStringLiteral("R-0413");
        s.certificate.lengthM = 150;
        s.certificate.transmitterHeightM = 0.8;
        s.certificate.receiverHeightM = 0.85;
        s.certificate.overlap = QStringLiteral("с участком 2: 5 м");
        s.certificate.lidChecked = true;
        s.certificate.powerChecked = true;
        s.certificate.witness = QStringLiteral("Сидоров С. С.");
        // Same unit and start as the first write, so this updates that session.
        QVERIFY2(journal.write(s, &error), qPrintable(error));
    }
    // Each raw call opens its own connection after the journal has closed; WAL mode means -wal and
    // -shm files sit beside the journal while it is open.
    QCOMPARE(raw(path, {QStringLiteral("PRAGMA user_version")}).toInt(), SiteJournal::SCHEMA_VERSION);
    QCOMPARE(raw(path, {QStringLiteral("PRAGMA journal_mode")}).toString(), QStringLiteral("wal"));
    // The zones are kept beside the signals, for whoever reads the file without the program.
    QCOMPARE(raw(path, {QStringLiteral("SELECT align_max_zone * 10 + align_last_zone FROM sessions")}).toInt(), 21);

    // A fresh object reads only from the file, and == compares the whole session, so each field
    // set above must survive the round trip.
    SiteJournal again;
    QString error;
    QVERIFY2(again.open(path, &error), qPrintable(error));
    const QVector<JournalSession> all = again.sessions();
    QCOMPARE(all.size(), 1);
    QVERIFY(all[0] == s);
    // The section is found by unit key alone.
    QCOMPARE(again.sectionOf(s.unitKey()), QStringLiteral("Участок 3"));
    // The cleared walk is kept apart from the one that stands, and marked as cleared in the file.
    QCOMPARE(all[0].walk.size(), 2);
    // Two walk rows read back, yet the table holds one more: the cleared one.
    QCOMPARE(raw(path, {QStringLiteral("SELECT count(*) FROM walk WHERE cleared_ms IS NOT NULL")}).toInt(), 1);
    QCOMPARE(again.overview()[0].certificate.witness, QStringLiteral("Сидоров С. С."));
}

void tst_Journal::olderJournalReadsOn()
{
    // A journal the version before wrote: its sessions read on, the new fields empty, and a
    // session written now carries them.
    QTemporaryDir dir;
    // The file is built by hand in the previous schema: user_version 2 and tables without the
    // newer columns and tables.
    const QString path = dir.filePath(QStringLiteral("older.journal"));
    raw(path, {QStringLiteral("PRAGMA application_id = %1").arg(0x4452564A),
               QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY, unit_key TEXT NOT NULL, ident INTEGER NOT "
                              "NULL, transmitter INTEGER NOT NULL, firmware TEXT NOT NULL, address INTEGER NOT NULL, "
                              "started_ms INTEGER NOT NULL, ended_ms INTEGER, updated_ms INTEGER NOT NULL, section TEXT "
                              "NOT NULL DEFAULT '', letter INTEGER, range INTEGER, threshold INTEGER, mode INTEGER, "
                              "aligned INTEGER NOT NULL DEFAULT 0, align_max INTEGER, align_max_zone INTEGER, "
                              "align_last INTEGER, align_last_zone INTEGER, walk_passed INTEGER, report TEXT NOT NULL "
                              "DEFAULT '', site TEXT NOT NULL DEFAULT '', installer TEXT NOT NULL DEFAULT '', "
                              "conditions TEXT NOT NULL DEFAULT '', UNIQUE (unit_key, started_ms))"),
               QStringLiteral("CREATE TABLE walk (session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE "
                              "CASCADE, n INTEGER NOT NULL, at_ms INTEGER NOT NULL, place TEXT NOT NULL, peak INTEGER "
                              "NOT NULL, threshold INTEGER NOT NULL, margin REAL NOT NULL, detected INTEGER NOT NULL, "
                              "delay_ms INTEGER, PRIMARY KEY (session_id, n))"),
               QStringLiteral("INSERT INTO sessions (unit_key, ident, transmitter, firmware, address, started_ms, "
                              "updated_ms, section, letter, site) VALUES ('22/2.18/7', 22, 0, '2.18', 7, %1, %1, "
                              "'Участок 1', 3, 'Склад')").arg(DAY_ONE),
               QStringLiteral("INSERT INTO walk VALUES (1, 1, %1, 'Середина', 100, 77, 0.4, 1, 300)").arg(DAY_ONE + 1000),
               QStringLiteral("PRAGMA user_version = 2")});
    // Copied before the journal opens it, since opening upgrades the file; the copy stays at
    // version 2 for the merge below.
    const QString copy = dir.filePath(QStringLiteral("copy.journal"));
    QVERIFY(QFile::copy(path, copy));

    SiteJournal journal;
    QString error;
    QVERIFY2(journal.open(path, &error), qPrintable(error));
    // Opening alone raises user_version to the current schema.
    QCOMPARE(raw(path, {QStringLiteral("PRAGMA user_version")}).toInt(), SiteJournal::SCHEMA_VERSION);
    QVector<JournalSession> all = journal.sessions(&error);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].site, QStringLiteral("Склад"));
    QCOMPARE(all[0].walk.size(), 1);
    // Fields the old schema had no place for come back empty.
    QVERIFY(all[0].cleared.isEmpty() && all[0].places.isEmpty() && !all[0].noise && !all[0].certificate.given());
    all[0].certificate.receiverSerial = QStringLiteral("R-1");
    // The old walk row reused as a cleared one, with its own clearedMs, to show the upgraded file
    // stores what the old one could not.
    all[0].cleared << all[0].walk[0];
    all[0].cleared[0].clearedMs = DAY_ONE + 2000;
    QVERIFY2(journal.write(all[0], &error), qPrintable(error));
    QVERIFY(journal.sessions()[0] == all[0]);

    // Another laptop's journal of the version before merges in as it is.
    SiteJournal mine;
    QVERIFY(mine.open(dir.filePath(QStringLiteral("mine.journal")), &error));
    int added = 0;
    // The still-old copy merges without being upgraded first; its one session and walk row arrive.
    QVERIFY2(mine.mergeFrom(copy, &added, &error), qPrintable(error));
    QCOMPARE(added, 1);
    QCOMPARE(mine.sessions()[0].walk.size(), 1);
}

void tst_Journal::pairAndNeighboursAreFlagged_data()
{
    // Sessions as "section:kind letter" (T transmitter, R receiver), oldest first; expected per
    // section in the overview's order: "-" nothing, "M" the pair's letters differ, "N" a
    // neighbour has the same letter.
    QTest::addColumn<QStringList>("sessions");
    QTest::addColumn<QStringList>("flags");
    QTest::newRow("matching pairs, letters apart")
        << QStringList{"1:T1", "1:R1", "2:T2", "2:R2"} << QStringList{"-", "-"};
    QTest::newRow("pair mismatch") << QStringList{"1:T3", "1:R1"} << QStringList{"M"};
    // Section 1's transmitter is on 3; its receiver was first on 1 and then on 3, and only the
    // later letter counts, so no mismatch.
    QTest::newRow("the latest letter counts")
        << QStringList{"1:T3", "1:R1", "1:R3"} << QStringList{"-"};
    // Sorted as numbers the sections run 2, 9, 10, all on letter 5, so each is flagged; sorted as
    // text "10" would come first, and section 2's pair agrees, so no M.
    QTest::newRow("neighbours on one letter, counted as numbers")
        << QStringList{"10:T5", "2:T5", "9:T5", "2:R5"} << QStringList{"N", "N", "N"};
    // Sections 1 and 3 share letter 4, but section 2 on 6 lies between them: only adjacent
    // sections count.
    QTest::newRow("a section between them breaks it")
        << QStringList{"1:T4", "2:T6", "3:T4"} << QStringList{"-", "-", "-"};
    // Section 2 has only a receiver, on 2 like section 1's transmitter, so both are flagged;
    // section 3's 7 matches neither.
    QTest::newRow("receiver only, same as neighbour's transmitter")
        << QStringList{"1:T2", "2:R2", "3:R7"} << QStringList{"N", "N", "-"};
}

// Writes each row's sessions to a new journal and turns each overview row into one flag letter.
void tst_Journal::pairAndNeighboursAreFlagged()
{
    QFETCH(QStringList, sessions);
    QFETCH(QStringList, flags);
    QTemporaryDir dir;
    SiteJournal journal;
    QString error;
    QVERIFY2(journal.open(dir.filePath(QStringLiteral("site.journal")), &error), qPrintable(error));
    // Sessions start a minute apart in list order, so a later entry is the later session.
    for (int i = 0; i < sessions.size(); ++i) {
        const QStringList parts = sessions[i].split(QLatin1Char(':'));
        const bool transmitter = parts[1].startsWith(QLatin1Char('T'));
        // "2:R5" at i = 3 becomes ident 22, address 2, start DAY_ONE + 180000, section "Участок
        // 2", letter 5; transmitters all get address 0, receivers their section number.
        JournalSession s = unit(transmitter ? 32 : 22, transmitter ? 0 : parts[0].toInt(), DAY_ONE + i * 60000,
                                QStringLiteral("Участок ") + parts[0], parts[1].mid(1).toInt());
        QVERIFY2(journal.write(s, &error), qPrintable(error));
    }
    const QVector<SectionRow> rows = journal.overview();
    QStringList seen;
    for (const SectionRow& r : rows)
        seen << (r.letterMismatch ? QStringLiteral("M") : r.neighbourLetter ? QStringLiteral("N") : QStringLiteral("-"));
    QCOMPARE(seen, flags);
    // The overview must run in sectionLess order, the order the neighbour check follows.
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY(sectionLess(rows[i - 1].section, rows[i].section));
}

void tst_Journal::transmitterAndTwoReceiversUnderTheirSections()
{
    // Through the writer's thread, as the program writes: a transmitter, then each receiver of
    // the line, each under the section the installer named.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.journal"));
    JournalWriter writer;
    // Spies are attached before open so no signal is missed.
    QSignalSpy opened(&writer, &JournalWriter::opened);
    QSignalSpy failed(&writer, &JournalWriter::failed);
    QSignalSpy found(&writer, &JournalWriter::sectionFound);
    QSignalSpy overview(&writer, &JournalWriter::overviewReady);
    writer.open(path);
    JournalSession tx = unit(32, 0, DAY_ONE, QStringLiteral("Участок 1"), 3);
    JournalSession rx1 = unit(22, 1, DAY_ONE + 600000, QStringLiteral("Участок 1"), 3);
    JournalSession rx2 = unit(22, 2, DAY_ONE + 1200000, QStringLiteral("Участок 2"), 5);
    rx2.walkPassed = true;
    rx2.walk << JournalWalkRow{DAY_ONE + 1300000, QStringLiteral("Середина"), 100, 77, 0.4, true, 250};
    // Each session is written twice, the second time with an end 300000 ms (five minutes) after
    // its start.
    for (JournalSession* s : {&tx, &rx1, &rx2}) {
        writer.write(*s);
        s->endedMs = s->startedMs + 300000;
        writer.write(*s);
    }
    // A known unit: the answer should carry its section.
    writer.lookUpSection(rx2.unitKey());
    // Address 9 was never written, so this lookup comes back with an empty section.
    writer.lookUpSection(unit(22, 9, 0, {}, 1).unitKey());
    writer.requestOverview();
    // Only the overview, the last request, is waited for; the counts below are taken right after
    // it.
    QVERIFY(overview.wait(30000));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(found.size(), 2);
    // Each sectionFound carries the section as its second argument.
    QCOMPARE(found[0][1].toString(), QStringLiteral("Участок 2"));
    QCOMPARE(found[1][1].toString(), QString());  // never seen: the installer is asked

    // Section 1 holds tx and rx1; section 2 only rx2.
    const auto rows = overview[0][0].value<QVector<SectionRow>>();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].section, QStringLiteral("Участок 1"));
    QVERIFY(rows[0].transmitter && rows[0].receiver);
    QCOMPARE(rows[0].receiver->address, 1);
    QVERIFY(rows[0].transmitter->endedMs);
    // Section 1's sessions have no walk rows, so no walk check shows.
    QVERIFY(!rows[0].walkChecked());
    QCOMPARE(rows[1].section, QStringLiteral("Участок 2"));
    QVERIFY(!rows[1].transmitter);
    QCOMPARE(rows[1].walkPassed, std::optional<bool>(true));
    // The walk time shown is that of rx2's row.
    QCOMPARE(rows[1].walkAtMs, DAY_ONE + 1300000);
}

// Two journals that share sessions through an export are merged, twice, with the other file left
// unchanged.
void tst_Journal::mergeKeepsEachSessionOnceAndBothLetters()
{
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine.journal"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.journal"));
    SiteJournal a;
    QString error;
    QVERIFY2(a.open(mine, &error), qPrintable(error));
    // The receiver both laptops will see; its unit key ties their sessions together.
    const JournalSession shared = unit(22, 4, DAY_ONE, QStringLiteral("Участок 4"), 2);
    QVERIFY(a.write(shared, &error));
    QVERIFY(a.write(unit(32, 0, DAY_ONE + 1000, QStringLiteral("Участок 4"), 2), &error));
    // The other laptop starts from a copy of this journal (an export, while it is open, over
    // an older file of that name)...
    {
        // A stale file at the export target that the export must replace.
        QFile old(theirs);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
    }
    QVERIFY2(a.exportTo(theirs, &error), qPrintable(error));
    // The export must leave no file with a .part suffix beside its target.
    QVERIFY(!QFile::exists(theirs + QStringLiteral(".part")));
    // ... and finds the same receiver the next day with another letter.
    {
        SiteJournal b;
        QVERIFY2(b.open(theirs, &error), qPrintable(error));
        QCOMPARE(b.sessions().size(), 2);
        // Same unit a day (86400000 ms) later on letter 6: same key but a new start, so a second
        // session, not an update.
        JournalSession later = unit(22, 4, DAY_ONE + 86400000, QStringLiteral("Участок 4"), 6);
        later.walkPassed = true;
        later.walk << JournalWalkRow{DAY_ONE + 86460000, QStringLiteral("У приёмника"), 99, 77, 0.3, true, 200};
        QVERIFY(b.write(later, &error));
        // A unit only the other laptop knows.
        QVERIFY(b.write(unit(22, 5, DAY_ONE + 86500000, QStringLiteral("Участок 5"), 1), &error));
    }
    const QByteArray theirBytes = digest(theirs);

    // Starts at -1 so the check sees that mergeFrom set it.
    int added = -1;
    QVERIFY2(a.mergeFrom(theirs, &added, &error), qPrintable(error));
    // The two sessions written on the other laptop; the two both files share are not added again.
    QCOMPARE(added, 2);
    // A second merge of the same file adds nothing.
    QVERIFY2(a.mergeFrom(theirs, &added, &error), qPrintable(error));
    QCOMPARE(added, 0);
    QCOMPARE(digest(theirs), theirBytes);  // the other laptop's file is only read

    const QVector<JournalSession> all = a.sessions();
    // Two of its own plus the two merged.
    QCOMPARE(all.size(), 4);
    QStringList letters;
    for (const JournalSession& s : all)
        if (s.unitKey() == shared.unitKey())
            letters << QStringLiteral("%1@%2").arg(s.letter).arg(s.startedMs - DAY_ONE);
    // Entries read letter@offset from DAY_ONE: the shared unit keeps both sessions, letter 2 at 0
    // and letter 6 a day later.
    QCOMPARE(letters, (QStringList{QStringLiteral("2@0"), QStringLiteral("6@86400000")}));
    // Index 2 is expected to be the later session, its walk row brought over.
    QCOMPARE(all[2].walk.size(), 1);

    const QVector<SectionRow> rows = a.overview();
    QCOMPARE(rows.size(), 2);
    // The overview takes the receiver's latest session, on letter 6.
    QCOMPARE(rows[0].receiver->letter, 6);
    QVERIFY(rows[0].letterMismatch);  // the transmitter is still on 2
    QVERIFY(rows[0].walkChecked());
}

// A file whose user_version is one past the current must be refused by open and by merge, with the
// file and its folder left as they were.
void tst_Journal::newerJournalIsRefusedUntouched()
{
    QTemporaryDir dir;
    const QString newer = dir.filePath(QStringLiteral("newer.journal"));
    {
        SiteJournal j;
        QString error;
        QVERIFY2(j.open(newer, &error), qPrintable(error));
    }
    // Leaving WAL folds the log into the file and drops its -wal and -shm files, so the file alone
    // holds everything and its digest covers it; then the version is set one past the current.
    raw(newer, {QStringLiteral("PRAGMA journal_mode = DELETE"),
                QStringLiteral("PRAGMA user_version = %1").arg(SiteJournal::SCHEMA_VERSION + 1)});
    const QByteArray before = digest(newer);
    // Listed after the version is raised, to show the refused open makes no new file beside it.
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

    SiteJournal j;
    QString error;
    // The message must name the newer version and the path, and the object stays closed.
    QVERIFY(!j.open(newer, &error));
    QVERIFY2(error.contains(QStringLiteral("более новой версией")), qPrintable(error));
    QVERIFY(error.contains(QDir::toNativeSeparators(newer)));
    QVERIFY(!j.isOpen());

    SiteJournal mine;
    QVERIFY(mine.open(dir.filePath(QStringLiteral("mine.journal")), &error));
    int added = -1;
    // Merge refuses the same file and reports zero added.
    QVERIFY(!mine.mergeFrom(newer, &added, &error));
    QVERIFY2(error.contains(QStringLiteral("более новой версией")), qPrintable(error));
    QCOMPARE(added, 0);

    QCOMPARE(digest(newer), before);
    // Only mine's journal and its two side files may be new.
    QStringList filesAfter = QDir(dir.path()).entryList(QDir::Files);
    filesAfter.removeAll(QStringLiteral("mine.journal"));
    filesAfter.removeAll(QStringLiteral("mine.journal-wal"));
    filesAfter.removeAll(QStringLiteral("mine.journal-shm"));
    QCOMPARE(filesAfter, filesBefore);
}

// Kills a separate writer process at random points and checks after each kill that the file is
// intact and no session it reported ended is lost.
void tst_Journal::killedWriterLosesNoEndedSession()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.journal"));
    // A fixed seed, so the report counts at which writers are killed repeat from run to run.
    QRandomGenerator rng(20261210);
    QSet<qint64> ended;
    QElapsedTimer clock;
    clock.start();
    // At most ten writer processes, stopping early after 240 s.
    for (int kill = 0; kill < 10 && clock.elapsed() < 240000; ++kill) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each run's sessions start 10000000 ms after the previous run's base, so runs never share
        // a start.
        writer.start(QStringLiteral(JOURNAL_WRITER), {path, QString::number(DAY_ONE + kill * 10000000LL)});
        QVERIFY2(writer.waitForStarted(30000), qPrintable(writer.errorString()));
        // Killed after a random number of its reports: between writes, or inside one.
        const int reports = int(rng.bounded(1, 40));
        int seen = 0;
        while (seen < reports) {
            // Waits for more output only when no whole line is buffered; 30 s of silence fails the
            // test.
            if (!writer.canReadLine() && !writer.waitForReadyRead(30000))
                QFAIL(qPrintable(QStringLiteral("the writer stopped reporting: %1").arg(writer.errorString())));
            while (seen < reports && writer.canReadLine()) {
                const QByteArray line = writer.readLine().trimmed();
                ++seen;
                // An "ended N" report gives the start time N of a session the writer has finished.
                if (line.startsWith("ended "))
                    ended.insert(line.mid(6).toLongLong());
            }
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(30000));
        // A killed process counts as a crash exit, not a normal one.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        // A file-level check first, over a fresh connection.
        QCOMPARE(raw(path, {QStringLiteral("PRAGMA integrity_check")}).toString(), QStringLiteral("ok"));
        SiteJournal journal;
        QString error;
        QVERIFY2(journal.open(path, &error), qPrintable(error));
        QSet<qint64> there;
        for (const JournalSession& s : journal.sessions(&error)) {
            // Every ended session must hold exactly three walk rows, none half-written.
            if (s.endedMs) {
                there.insert(s.startedMs);
                QCOMPARE(s.walk.size(), 3);
            }
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // ended grows over all runs, so a session reported ended in an earlier run must still be
        // there after every later kill.
        for (qint64 started : std::as_const(ended))
            QVERIFY2(there.contains(started), qPrintable(QStringLiteral("kill %1: session %2 is gone").arg(kill).arg(started)));
    }
    // At least one end must have been reported, or nothing was checked.
    QVERIFY(!ended.isEmpty());
}

void tst_Journal::unwritableJournalIsSaidOnce_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
}

void tst_Journal::unwritableJournalIsSaidOnce()
{
    QFETCH(bool, fullDisk);
    QTemporaryDir dir;
    // Used only when this process can write the folder despite its permission.
    TinyDisk readOnly;
    QString folder = dir.path();
    // Gives the folder back its write permission on leaving, so the temporary directory can be
    // removed.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (!fullDisk) {
        // Root writes into a folder without write permission: a read-only mount stops anyone.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // A probe write shows whether the permission stops this process; if it does not, the probe
        // is removed and a read-only mount is used instead.
        QFile probe(dir.filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            if (!readOnly.makeReadOnly())
                QSKIP("running as root with no read-only file system to mount");
            folder = readOnly.path();
        }
    }
    const QString path = QDir(folder).filePath(QStringLiteral("site.journal"));
    std::unique_ptr<FullDisk> full;
    JournalWriter writer;
    QSignalSpy failed(&writer, &JournalWriter::failed);
    QSignalSpy written(&writer, &JournalWriter::written);
    if (fullDisk) {
        // On the full disk the journal is made and flushed before the disk fills, so only later
        // writes fail.
        writer.open(path);
        writer.flush();
        QCOMPARE(failed.size(), 0);
        // The journal's log already holds the file's making: any write past it falls short.
        full = std::make_unique<FullDisk>(4096);
    } else {
        writer.open(path);
    }
    JournalSession s = unit(22, 1, DAY_ONE, QStringLiteral("Участок 1"), 1);
    // Five writes, each adding a 200-character row, so each grows the session.
    for (int i = 0; i < 5; ++i) {
        s.walk << JournalWalkRow{DAY_ONE + i, QString(200, QLatin1Char('x')), 90, 77, 0.1, true, 100};
        writer.write(s);
    }
    writer.flush();
    // The disk is freed before the checks.
    full.reset();
    // Five failing writes give one failure and no written signal.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(written.size(), 0);
    const QString message = failed[0][0].toString();
    // The message names the journal's path.
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
}

void tst_Journal::ownFilesAndPathsThatAreNoFilesAreRefused_data()
{
    // export: a copy of the open journal "site.journal" asked onto target; open: target asked
    // for as the journal.
    QTest::addColumn<bool>("exportTo");
    QTest::addColumn<QString>("target");
    QTest::newRow("copy onto the journal") << true << QStringLiteral("site.journal");
    QTest::newRow("copy onto its log") << true << QStringLiteral("site.journal-wal");
    QTest::newRow("copy onto its log's index") << true << QStringLiteral("site.journal-shm");
    QTest::newRow("copy onto its rollback journal") << true << QStringLiteral("site.journal-journal");
    QTest::newRow("copy onto its log through a linked folder") << true << QStringLiteral("linked/site.journal-wal");
    QTest::newRow("journal in a folder") << false << QStringLiteral("folder");
    QTest::newRow("journal in a pipe") << false << QStringLiteral("pipe");
    QTest::newRow("journal on a device") << false << QStringLiteral("device");
    QTest::newRow("journal through a link to a folder") << false << QStringLiteral("linked");
}

// Builds a folder, a link, a pipe and possibly a device, then either opens the target as a journal
// or exports the open journal onto it; both must refuse.
void tst_Journal::ownFilesAndPathsThatAreNoFilesAreRefused()
{
    QFETCH(bool, exportTo);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(folder.mkdir(QStringLiteral("folder")));
    // "linked" points at the temporary folder itself, so "linked/site.journal-wal" reaches the
    // journal's log by another path, and "linked" opened as a journal is a folder.
    QVERIFY(QFile::link(dir.path(), folder.filePath(QStringLiteral("linked"))));
    // The pipe must be made; the device is optional.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    // The null device's numbers: reading and writing it harms nothing.
    const bool device = ::mknod(QFile::encodeName(folder.filePath(QStringLiteral("device"))).constData(),
                                S_IFCHR | 0600, makedev(1, 3)) == 0;
    // Making a character device usually needs privileges; only the device row is skipped without
    // one.
    if (target == QLatin1String("device") && !device)
        QSKIP("no device node can be made here");
    const QString path = folder.filePath(target);
    // System is included so the pipe and device show in the listing.
    const QStringList before = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QString error;

    if (!exportTo) {
        SiteJournal journal;
        // A target that is no regular file is refused with a message naming it.
        QVERIFY(!journal.open(path, &error));
        QVERIFY2(error.contains(QStringLiteral("не файл")) && error.contains(QDir::toNativeSeparators(path)),
                 qPrintable(error));
        // Nothing made beside it, and it is what it was.
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        // Open must not have put a file in its place.
        QVERIFY(!QFileInfo(path).isFile());
        return;
    }

    const QString journalPath = folder.filePath(QStringLiteral("site.journal"));
    {
        SiteJournal journal;
        QVERIFY2(journal.open(journalPath, &error), qPrintable(error));
        QVERIFY(journal.write(unit(22, 1, DAY_ONE, QStringLiteral("Участок 1"), 1), &error));
        // Each target is one of the open journal's own files, reached directly or through the
        // link; export refuses it with a message naming the target.
        QVERIFY(!journal.exportTo(path, &error));
        QVERIFY2(error.contains(QStringLiteral("сам журнал")) && error.contains(QDir::toNativeSeparators(path)),
                 qPrintable(error));
        // After the refusal the journal still writes.
        QVERIFY(journal.write(unit(22, 1, DAY_ONE + 1000, QStringLiteral("Участок 1"), 1), &error));
        // Both sessions there for another program reading the journal while it is open.
        QProcess reader;
        // JOURNAL_READER is the reader program; it prints the session count.
        reader.start(QStringLiteral(JOURNAL_READER), {journalPath});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("2"));
        // filesReplaced false: the journal's files are still those it opened.
        QVERIFY(!journal.filesReplaced());
    }
    // The refused export leaves no .part file.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(tst_Journal)
#include "tst_journal.moc"

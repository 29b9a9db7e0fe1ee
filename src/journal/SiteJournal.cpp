/*
 * Keeps the site journal in a SQLite file through one named Qt SQL connection per object. open()
 * checks that the file is a journal of a known version, switches it to a write-ahead log and
 * migrates it step by step. It then records the identity of the file and its log, so
 * filesReplaced() can tell when they were swapped. write() upserts a session keyed by unit and
 * start time and rewrites its walk rows in one transaction; sessions() and overview() read them
 * back. exportTo() copies through VACUUM INTO and a rename, and mergeFrom() attaches another
 * journal read-only and takes its newer sessions.
 */
#include "journal/SiteJournal.h"

#include "journal/texts.h"
#include "protocol/DetectorUnits.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <map>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// Marks the file as ours ("DRVJ"): another program's SQLite file is never taken for a journal.
constexpr qint64 APPLICATION_ID = 0x4452564A;

// Counts the connections made in the process, so each SiteJournal and each probe gets a distinct
// connection name. It is atomic because objects may be made on different threads.
QAtomicInt connections;

QString tr8(const char* text) { return QString::fromUtf8(text); }

// What SQLite keeps beside the journal: the write-ahead log, its index, a rollback journal.
const char* const OWN_SUFFIXES[] = {"", "-wal", "-shm", "-journal"};

// The files named, as the system tells one file from another; empty when one is missing.
// Windows neither removes a file SQLite holds open nor ties its locks to the process, so
// nothing there can take the files from under the connection, and nothing is compared.
QByteArray identityOf(const QStringList& files)
{
    // Builds "device:inode;" for each file: device 2049 and inode 131 give "2049:131;". A file
    // swapped by rename, or removed and made again, gets another inode, so the string changes.
    QByteArray id;
#ifdef Q_OS_UNIX
    for (const QString& file : files) {
        struct stat st {};
        // A missing file empties the whole identity. Taken at open, that turns the check off;
        // taken later, it differs from the stored one and counts as replaced.
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return {};
        id += QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ';';
    }
#else
    Q_UNUSED(files);
#endif
    return id;
}

// The path with its links resolved, also for a file not made yet: SQLite puts its log beside
// the file a link points to.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    // For an existing file, canonicalFilePath follows every link.
    if (info.exists())
        return info.canonicalFilePath();
    // Otherwise the folder is resolved and the name appended. A missing folder has no canonical
    // path, so the absolute path is used as it is.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool samePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    // Paths are compared without case on Windows.
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// Passing false returns the named connection without trying to open it.
QSqlDatabase db(const QString& name) { return QSqlDatabase::database(name, false); }

// A null QString is bound as NULL: the journal's texts are never NULL, at most empty.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// Runs one statement; false with the database's own words in *error.
bool exec(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    // error may be null when the caller wants only the result.
    if (error)
        *error = q.lastError().text();
    return false;
}

bool exec(const QSqlDatabase& d, const QString& sql, QString* error)
{
    QSqlQuery q(d);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QVariant scalar(const QSqlDatabase& d, const QString& sql, QString* error)
{
    QSqlQuery q(d);
    // Failure or an empty result gives an invalid QVariant, whose toInt() and toLongLong() are 0,
    // so a failed read of user_version counts as version 0.
    if (!q.exec(sql) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return {};
    }
    return q.value(0);
}

// ---- The structure, one step a version: a file is brought up from its version step by step,
// each step in its own transaction with the version it reaches. ----
bool toVersion1(const QSqlDatabase& d, QString* error)
{
    // The UNIQUE key on unit key and start time is what write() upserts on. Walk rows go with
    // their session through ON DELETE CASCADE once foreign keys are on.
    const char* statements[] = {
        "CREATE TABLE sessions ("
        " id INTEGER PRIMARY KEY,"
        " unit_key TEXT NOT NULL,"
        " ident INTEGER NOT NULL, transmitter INTEGER NOT NULL, firmware TEXT NOT NULL, address INTEGER NOT NULL,"
        " started_ms INTEGER NOT NULL, ended_ms INTEGER, updated_ms INTEGER NOT NULL,"
        " section TEXT NOT NULL DEFAULT '',"
        " letter INTEGER, range INTEGER, threshold INTEGER, mode INTEGER,"
        " aligned INTEGER NOT NULL DEFAULT 0,"
        " align_max INTEGER, align_max_zone INTEGER, align_last INTEGER, align_last_zone INTEGER,"
        " walk_passed INTEGER,"
        " report TEXT NOT NULL DEFAULT '',"
        " UNIQUE (unit_key, started_ms))",
        "CREATE TABLE walk ("
        " session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
        " n INTEGER NOT NULL,"
        " at_ms INTEGER NOT NULL, place TEXT NOT NULL, peak INTEGER NOT NULL, threshold INTEGER NOT NULL,"
        " margin REAL NOT NULL, detected INTEGER NOT NULL, delay_ms INTEGER,"
        " PRIMARY KEY (session_id, n))",
        "CREATE INDEX sessions_by_section ON sessions(section, started_ms)",
    };
    for (const char* sql : statements)
        if (!exec(d, QString::fromLatin1(sql), error))
            return false;
    return true;
}

// The site, the installer and the conditions typed for a session's commissioning record.
bool toVersion2(const QSqlDatabase& d, QString* error)
{
    // Each column defaults to empty, so rows from version 1 read as nothing typed.
    for (const char* column : {"site", "installer", "conditions"})
        if (!exec(d, QStringLiteral("ALTER TABLE sessions ADD COLUMN %1 TEXT NOT NULL DEFAULT ''").arg(QLatin1String(column)),
                  error))
            return false;
    return true;
}

// A section's acceptance: the walk test's checklist and walker, the noise watched before it,
// the walk tests cleared, and the certificate's fields. An older journal reads on: its sessions
// have none of these.
bool toVersion3(const QSqlDatabase& d, QString* error)
{
    // Numbers are left nullable to mean not given, while texts and checks default to empty and
    // unchecked. Sessions from older versions therefore come out of sessionFrom as defaults.
    const char* columns[] = {
        "walk_places TEXT NOT NULL DEFAULT ''", "walker_kg INTEGER", "walker_cm INTEGER",
        "noise_ms INTEGER", "noise_median INTEGER", "noise_lowest INTEGER", "noise_highest INTEGER",
        "noise_peak INTEGER", "noise_alarms INTEGER",
        "tx_serial TEXT NOT NULL DEFAULT ''", "rx_serial TEXT NOT NULL DEFAULT ''", "length_m REAL",
        "tx_height_m REAL", "rx_height_m REAL", "overlap TEXT NOT NULL DEFAULT ''",
        "check_alarm INTEGER NOT NULL DEFAULT 0", "check_lid INTEGER NOT NULL DEFAULT 0",
        "check_power INTEGER NOT NULL DEFAULT 0", "witness TEXT NOT NULL DEFAULT ''",
    };
    for (const char* column : columns)
        if (!exec(d, QStringLiteral("ALTER TABLE sessions ADD COLUMN %1").arg(QLatin1String(column)), error))
            return false;
    // A NULL cleared_ms marks a row of the standing walk test; sessions() sorts the rows on it.
    return exec(d, QStringLiteral("ALTER TABLE walk ADD COLUMN cleared_ms INTEGER"), error);
}

using Step = std::function<bool(const QSqlDatabase&, QString*)>;
const std::map<int, Step>& migrations()
{
    // Keyed by the version each step reaches, and std::map keeps the keys ascending, which
    // migrate() needs to run them in order. A file migrated past SCHEMA_VERSION would be refused
    // as newer on its next open.
    static const std::map<int, Step> steps{{1, toVersion1}, {2, toVersion2}, {3, toVersion3}};
    return steps;
}

// This order is the bind order of write() and the copy order of mergeFrom(). The row id is left
// out, so each database numbers its own rows.
const char* SESSION_COLUMNS =
    "unit_key, ident, transmitter, firmware, address, started_ms, ended_ms, updated_ms, section, letter, range, "
    "threshold, mode, aligned, align_max, align_max_zone, align_last, align_last_zone, walk_passed, report, "
    "site, installer, conditions, walk_places, walker_kg, walker_cm, noise_ms, noise_median, noise_lowest, "
    "noise_highest, noise_peak, noise_alarms, tx_serial, rx_serial, length_m, tx_height_m, rx_height_m, overlap, "
    "check_alarm, check_lid, check_power, witness";

// The checklist in one column: a list of its own is read whole or not at all.
QString placesText(const QVector<JournalPlace>& places)
{
    // An empty checklist is stored as empty text; placesFrom reads that, like invalid JSON, as no
    // places.
    if (places.isEmpty())
        return QStringLiteral("");
    QJsonArray all;
    for (const JournalPlace& p : places)
        all.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("style"), p.style},
                               {QStringLiteral("required"), p.required}});
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

QVector<JournalPlace> placesFrom(const QString& text)
{
    QVector<JournalPlace> places;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        // A missing "required" reads as true, as in JournalPlace's default. A missing name or
        // style reads as empty and 0.
        places << JournalPlace{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("style")).toInt(),
                               o.value(QStringLiteral("required")).toBool(true)};
    }
    return places;
}

// A typed null, so the driver binds SQL NULL for an absent value.
QVariant optional(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong)); }

JournalSession sessionFrom(const QSqlQuery& q)
{
    JournalSession s;
    s.ident = q.value(QStringLiteral("ident")).toInt();
    s.transmitter = q.value(QStringLiteral("transmitter")).toBool();
    s.firmware = q.value(QStringLiteral("firmware")).toString();
    s.address = q.value(QStringLiteral("address")).toInt();
    s.startedMs = q.value(QStringLiteral("started_ms")).toLongLong();
    // Nullable columns become absent optionals. Other NULL numbers read as 0 through toInt, so an
    // unaligned session gets alignMax 0.
    if (!q.value(QStringLiteral("ended_ms")).isNull())
        s.endedMs = q.value(QStringLiteral("ended_ms")).toLongLong();
    s.section = q.value(QStringLiteral("section")).toString();
    s.letter = q.value(QStringLiteral("letter")).toInt();
    s.range = q.value(QStringLiteral("range")).toInt();
    s.threshold = q.value(QStringLiteral("threshold")).toInt();
    s.mode = q.value(QStringLiteral("mode")).toInt();
    s.aligned = q.value(QStringLiteral("aligned")).toBool();
    s.alignMax = q.value(QStringLiteral("align_max")).toInt();
    s.alignLast = q.value(QStringLiteral("align_last")).toInt();
    if (!q.value(QStringLiteral("walk_passed")).isNull())
        s.walkPassed = q.value(QStringLiteral("walk_passed")).toBool();
    s.report = q.value(QStringLiteral("report")).toString();
    s.site = q.value(QStringLiteral("site")).toString();
    s.installer = q.value(QStringLiteral("installer")).toString();
    s.conditions = q.value(QStringLiteral("conditions")).toString();
    s.places = placesFrom(q.value(QStringLiteral("walk_places")).toString());
    s.walkerKg = q.value(QStringLiteral("walker_kg")).toInt();
    s.walkerCm = q.value(QStringLiteral("walker_cm")).toInt();
    // noise_ms alone decides whether noise was recorded; the other noise columns are read only
    // then.
    if (!q.value(QStringLiteral("noise_ms")).isNull()) {
        JournalNoise n;
        n.durationMs = q.value(QStringLiteral("noise_ms")).toInt();
        n.median = q.value(QStringLiteral("noise_median")).toInt();
        n.lowest = q.value(QStringLiteral("noise_lowest")).toInt();
        n.highest = q.value(QStringLiteral("noise_highest")).toInt();
        n.peak = q.value(QStringLiteral("noise_peak")).toInt();
        n.falseAlarms = q.value(QStringLiteral("noise_alarms")).toInt();
        s.noise = n;
    }
    SectionCertificate& c = s.certificate;
    c.transmitterSerial = q.value(QStringLiteral("tx_serial")).toString();
    c.receiverSerial = q.value(QStringLiteral("rx_serial")).toString();
    c.lengthM = q.value(QStringLiteral("length_m")).toDouble();
    c.transmitterHeightM = q.value(QStringLiteral("tx_height_m")).toDouble();
    c.receiverHeightM = q.value(QStringLiteral("rx_height_m")).toDouble();
    c.overlap = q.value(QStringLiteral("overlap")).toString();
    c.alarmAtPanel = q.value(QStringLiteral("check_alarm")).toBool();
    c.lidChecked = q.value(QStringLiteral("check_lid")).toBool();
    c.powerChecked = q.value(QStringLiteral("check_power")).toBool();
    c.witness = q.value(QStringLiteral("witness")).toString();
    return s;
}

// Inserts or replaces the session's walk rows.
bool writeWalk(const QSqlDatabase& d, qint64 id, const QVector<JournalWalkRow>& standing,
               const QVector<JournalWalkRow>& cleared, QString* error)
{
    // The cleared walk tests first: numbered in the order they were walked.
    const QVector<JournalWalkRow> rows = cleared + standing;
    // Delete then insert: a session written again with fewer rows loses its old ones, and n starts
    // from 1 each time.
    QSqlQuery del(d);
    del.prepare(QStringLiteral("DELETE FROM walk WHERE session_id = ?"));
    del.addBindValue(id);
    if (!exec(del, error))
        return false;
    QSqlQuery ins(d);
    ins.prepare(QStringLiteral("INSERT INTO walk (session_id, n, at_ms, place, peak, threshold, margin, detected, "
                               "delay_ms, cleared_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows.size(); ++i) {
        const JournalWalkRow& r = rows[i];
        ins.addBindValue(id);
        // n is the row's place in cleared-then-standing order. Two cleared rows and three standing
        // ones give n 1 to 5, with the standing rows at 3 to 5.
        ins.addBindValue(i + 1);
        ins.addBindValue(r.atMs);
        ins.addBindValue(text(r.place));
        ins.addBindValue(r.peak);
        ins.addBindValue(r.threshold);
        ins.addBindValue(r.marginVolts);
        ins.addBindValue(r.detected ? 1 : 0);
        // An absent delay or cleared time goes in as NULL; sessions() relies on a NULL cleared_ms
        // to put the row back into walk.
        ins.addBindValue(r.delayMs ? QVariant(*r.delayMs) : QVariant(QMetaType(QMetaType::Int)));
        ins.addBindValue(r.clearedMs ? QVariant(*r.clearedMs) : QVariant(QMetaType(QMetaType::LongLong)));
        if (!exec(ins, error))
            return false;
    }
    return true;
}

// A transaction that is rolled back unless committed.
class Transaction {
public:
    // transaction() returns false when no transaction can begin; the destructor then does nothing.
    explicit Transaction(QSqlDatabase d) : FDb(std::move(d)) { FOpen = FDb.transaction(); }
    ~Transaction()
    {
        if (FOpen)
            FDb.rollback();
    }
    bool begun(QString* error) const
    {
        if (!FOpen && error)
            *error = FDb.lastError().text();
        return FOpen;
    }
    bool commit(QString* error)
    {
        // Marked closed before committing, so the destructor never rolls back after a successful
        // commit. A failed commit is rolled back here instead.
        FOpen = false;
        if (FDb.commit())
            return true;
        if (error)
            *error = FDb.lastError().text();
        FDb.rollback();
        return false;
    }

private:
    QSqlDatabase FDb;
    bool FOpen = false;
};
}  // namespace

// Each instance gets its own connection name; nothing is opened until open().
SiteJournal::SiteJournal() : FConnection(QStringLiteral("dorvik-journal-%1").arg(connections.fetchAndAddOrdered(1))) {}

SiteJournal::~SiteJournal() { close(); }

bool SiteJournal::isOpen() const { return QSqlDatabase::contains(FConnection) && db(FConnection).isOpen(); }

// The identity is cleared first, so filesReplaced() says false while the journal is closed.
void SiteJournal::close()
{
    FIdentity.clear();
    if (!QSqlDatabase::contains(FConnection))
        return;
    {
        // The handle lives in its own scope so that no QSqlDatabase copy is still alive when
        // removeDatabase runs, as Qt requires.
        QSqlDatabase d = db(FConnection);
        d.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
}

bool SiteJournal::open(const QString& path, QString* error)
{
    // Opening again first drops the earlier connection under the same name.
    close();
    FPath = path;
    const QString why = prepare(path);
    if (why.isEmpty()) {
        const QString file = resolved(path);
        // The identity comes from the link-resolved path, beside which SQLite keeps its log. If
        // either file is missing it is empty, and filesReplaced() stays false.
        FIdentity = identityOf({file, file + QStringLiteral("-wal")});
        return true;
    }
    if (error)
        *error = why;
    // The failed attempt's connection is removed too, so the object ends closed and isOpen() is
    // false.
    close();
    return false;
}

QString SiteJournal::prepare(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Before SQLite sees it: it would leave its rollback journal beside a device or a pipe.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return tr8(JOURNAL_NOT_OPENED).arg(shown, tr8(JOURNAL_NOT_A_FILE));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    d.setDatabaseName(path);
    // Another program (or the other laptop's copy being merged) may hold the file a moment.
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI"));
    if (!d.open())
        return tr8(JOURNAL_NOT_OPENED).arg(shown, d.lastError().text());
    // Read before anything is written: a file we may not change must stay as it is.
    QSqlQuery probe(d);
    if (!probe.exec(QStringLiteral("PRAGMA user_version")) || !probe.next()) {
        // SQLITE_NOTADB: something else lies there; anything else is the file or its folder.
        if (probe.lastError().nativeErrorCode() == QLatin1String("26"))
            return tr8(JOURNAL_NOT_JOURNAL).arg(shown);
        return tr8(JOURNAL_NOT_OPENED).arg(shown, probe.lastError().text());
    }
    // user_version is the last migration step the file reached; a new empty file has 0.
    const int version = probe.value(0).toInt();
    // Releases the probe's statement before other statements run on the connection.
    probe.finish();
    QString why;
    const qint64 appId = scalar(d, QStringLiteral("PRAGMA application_id"), &why).toLongLong();
    const int tables = scalar(d, QStringLiteral("SELECT count(*) FROM sqlite_master"), &why).toInt();
    // A new empty file (id 0, no tables) is accepted and stamped during migration. A file with
    // tables but id 0, or with any other id, is refused.
    if ((appId != 0 || tables != 0) && appId != APPLICATION_ID)
        return tr8(JOURNAL_NOT_JOURNAL).arg(shown);
    // A file written by a newer program is refused rather than changed.
    if (version > SCHEMA_VERSION)
        return tr8(JOURNAL_NEWER).arg(shown).arg(version).arg(SCHEMA_VERSION);

    // A write-ahead log: a kill in the middle of a write leaves the last committed state, and a
    // reader (an export) never waits for the writer. FULL: a commit is on the disk, so a
    // laptop whose battery dies keeps it too.
    if (!exec(d, QStringLiteral("PRAGMA journal_mode = WAL"), &why) || !exec(d, QStringLiteral("PRAGMA synchronous = FULL"), &why)
        || !exec(d, QStringLiteral("PRAGMA foreign_keys = ON"), &why) || !migrate(&why))
        return tr8(JOURNAL_NOT_OPENED).arg(shown, why);
    // An empty string means success; any text is the message open() hands back.
    return QString();
}

bool SiteJournal::migrate(QString* error)
{
    QSqlDatabase d = db(FConnection);
    // Starts from the stored version; a failed read gives 0, so every step runs.
    int version = scalar(d, QStringLiteral("PRAGMA user_version"), error).toInt();
    for (const auto& [to, step] : migrations()) {
        // Steps the file already has are skipped.
        if (to <= version)
            continue;
        Transaction t(d);
        if (!t.begun(error))
            return false;
        // The id is stamped inside the first step's transaction, so a file whose first step failed
        // is not marked as a journal.
        if (version == 0 && !exec(d, QStringLiteral("PRAGMA application_id = %1").arg(APPLICATION_ID), error))
            return false;
        // The step, the new version and the commit succeed or fail together. On a failure
        // Transaction's destructor rolls the step back, and the file keeps its previous version.
        if (!step(d, error) || !exec(d, QStringLiteral("PRAGMA user_version = %1").arg(to), error) || !t.commit(error))
            return false;
        version = to;
    }
    return true;
}

bool SiteJournal::filesReplaced() const
{
    // With no identity taken (Windows, or a file missing at open), the files are never reported as
    // replaced.
    if (FIdentity.isEmpty())
        return false;
    const QString file = resolved(FPath);
    return identityOf({file, file + QStringLiteral("-wal")}) != FIdentity;
}

int SiteJournal::fileVersion(const QString& path)
{
    // Gives -1 for anything that is not a regular file or cannot be read as SQLite, and 0 for an
    // SQLite file without a version.
    if (!QFileInfo(path).isFile())
        return -1;
    const QString name = QStringLiteral("dorvik-journal-probe-%1").arg(connections.fetchAndAddOrdered(1));
    int version = -1;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        // Read-only: probing another laptop's file never writes to it.
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (d.open()) {
            const QVariant v = scalar(d, QStringLiteral("PRAGMA user_version"), nullptr);
            if (v.isValid())
                version = v.toInt();
            d.close();
        }
    }
    // Removed only after the scoped handle is gone, for the same reason as in close().
    QSqlDatabase::removeDatabase(name);
    return version;
}

bool SiteJournal::write(const JournalSession& s, QString* error)
{
    QSqlDatabase d = db(FConnection);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = tr8(JOURNAL_NOT_WRITTEN).arg(QDir::toNativeSeparators(FPath), why);
        return false;
    };
    // Without an open connection, the message carries an empty reason.
    if (!d.isOpen())
        return fail(QString());
    QString why;
    // The upsert and the walk rewrite share one transaction: on every fail() return, t's
    // destructor rolls both back.
    Transaction t(d);
    if (!t.begun(&why))
        return fail(why);
    QSqlQuery q(d);
    // A session already stored under the same unit key and start time is updated in place and
    // keeps its row id. The columns that identify it (unit key, ident, transmitter, firmware,
    // address, start) stay as first written.
    q.prepare(QStringLiteral("INSERT INTO sessions (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (unit_key, started_ms) DO UPDATE SET "
                             "ended_ms = excluded.ended_ms, updated_ms = excluded.updated_ms, section = excluded.section, "
                             "letter = excluded.letter, range = excluded.range, threshold = excluded.threshold, "
                             "mode = excluded.mode, aligned = excluded.aligned, align_max = excluded.align_max, "
                             "align_max_zone = excluded.align_max_zone, align_last = excluded.align_last, "
                             "align_last_zone = excluded.align_last_zone, walk_passed = excluded.walk_passed, "
                             "report = excluded.report, site = excluded.site, installer = excluded.installer, "
                             "conditions = excluded.conditions, walk_places = excluded.walk_places, "
                             "walker_kg = excluded.walker_kg, walker_cm = excluded.walker_cm, "
                             "noise_ms = excluded.noise_ms, noise_median = excluded.noise_median, "
                             "noise_lowest = excluded.noise_lowest, noise_highest = excluded.noise_highest, "
                             "noise_peak = excluded.noise_peak, noise_alarms = excluded.noise_alarms, "
                             "tx_serial = excluded.tx_serial, rx_serial = excluded.rx_serial, "
                             "length_m = excluded.length_m, tx_height_m = excluded.tx_height_m, "
                             "rx_height_m = excluded.rx_height_m, overlap = excluded.overlap, "
                             "check_alarm = excluded.check_alarm, check_lid = excluded.check_lid, "
                             "check_power = excluded.check_power, witness = excluded.witness")
                  .arg(QLatin1String(SESSION_COLUMNS)));
    q.addBindValue(s.unitKey());
    q.addBindValue(s.ident);
    q.addBindValue(s.transmitter ? 1 : 0);
    q.addBindValue(text(s.firmware));
    q.addBindValue(s.address);
    q.addBindValue(s.startedMs);
    q.addBindValue(optional(s.endedMs));
    // updated_ms is the time of this write; mergeFrom() compares it to keep the later summary of a
    // session.
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.addBindValue(text(s.section));
    q.addBindValue(s.letter);
    q.addBindValue(s.range);
    q.addBindValue(s.threshold);
    q.addBindValue(s.mode);
    q.addBindValue(s.aligned ? 1 : 0);
    const QVariant none(QMetaType(QMetaType::Int));
    // Alignment values and their zones are stored only for an aligned session; otherwise they are
    // NULL.
    q.addBindValue(s.aligned ? QVariant(s.alignMax) : none);
    q.addBindValue(s.aligned ? QVariant(int(signalZone(TPosUstMarker(s.alignMax)))) : none);
    q.addBindValue(s.aligned ? QVariant(s.alignLast) : none);
    q.addBindValue(s.aligned ? QVariant(int(signalZone(TPosUstMarker(s.alignLast)))) : none);
    q.addBindValue(s.walkPassed ? QVariant(*s.walkPassed ? 1 : 0) : none);
    q.addBindValue(text(s.report));
    q.addBindValue(text(s.site));
    q.addBindValue(text(s.installer));
    q.addBindValue(text(s.conditions));
    q.addBindValue(placesText(s.places));
    // Walker build, length and heights of 0 or less are stored as NULL, the not-given value, and
    // read back as 0.
    q.addBindValue(s.walkerKg > 0 ? QVariant(s.walkerKg) : none);
    q.addBindValue(s.walkerCm > 0 ? QVariant(s.walkerCm) : none);
    // A pointer to member picks each noise field in column order. With no noise all six are NULL,
    // which sessionFrom reads back as no noise.
    const auto noise = [&](int JournalNoise::*field) { return s.noise ? QVariant((*s.noise).*field) : none; };
    for (int JournalNoise::*field : {&JournalNoise::durationMs, &JournalNoise::median, &JournalNoise::lowest,
                                     &JournalNoise::highest, &JournalNoise::peak, &JournalNoise::falseAlarms})
        q.addBindValue(noise(field));
    const SectionCertificate& c = s.certificate;
    const QVariant noLength(QMetaType(QMetaType::Double));
    q.addBindValue(text(c.transmitterSerial));
    q.addBindValue(text(c.receiverSerial));
    for (double metres : {c.lengthM, c.transmitterHeightM, c.receiverHeightM})
        q.addBindValue(metres > 0 ? QVariant(metres) : noLength);
    q.addBindValue(text(c.overlap));
    q.addBindValue(c.alarmAtPanel ? 1 : 0);
    q.addBindValue(c.lidChecked ? 1 : 0);
    q.addBindValue(c.powerChecked ? 1 : 0);
    q.addBindValue(text(c.witness));
    if (!exec(q, &why))
        return fail(why);
    // The id is looked up by key, because on the update path the upsert inserts no row, so no
    // insert id would name it.
    QSqlQuery id(d);
    id.prepare(QStringLiteral("SELECT id FROM sessions WHERE unit_key = ? AND started_ms = ?"));
    id.addBindValue(s.unitKey());
    id.addBindValue(s.startedMs);
    if (!exec(id, &why) || !id.next())
        return fail(why);
    if (!writeWalk(d, id.value(0).toLongLong(), s.walk, s.cleared, &why) || !t.commit(&why))
        return fail(why);
    return true;
}

QString SiteJournal::sectionOf(const QString& unitKey, QString* error)
{
    QSqlQuery q(db(FConnection));
    // Finds the latest non-empty section given to this unit. An empty result means none was given,
    // or the query failed with error set.
    q.prepare(QStringLiteral("SELECT section FROM sessions WHERE unit_key = ? AND section <> '' "
                             "ORDER BY started_ms DESC LIMIT 1"));
    q.addBindValue(unitKey);
    if (!exec(q, error) || !q.next())
        return QString();
    return q.value(0).toString();
}

QVector<JournalSession> SiteJournal::sessions(QString* error)
{
    QSqlDatabase d = db(FConnection);
    QVector<JournalSession> all;
    QHash<qint64, int> byId;
    QSqlQuery q(d);
    // Forward only: each row is read once, and the driver need not keep rows for going back.
    q.setForwardOnly(true);
    // Sorted by start time and then id, so all is oldest first; byId maps each row id to its place
    // in all.
    if (!q.exec(QStringLiteral("SELECT id, %1 FROM sessions ORDER BY started_ms, id").arg(QLatin1String(SESSION_COLUMNS)))) {
        if (error)
            *error = q.lastError().text();
        return all;
    }
    while (q.next()) {
        byId.insert(q.value(0).toLongLong(), all.size());
        all << sessionFrom(q);
    }
    QSqlQuery w(d);
    w.setForwardOnly(true);
    if (!w.exec(QStringLiteral("SELECT session_id, at_ms, place, peak, threshold, margin, detected, delay_ms, "
                               "cleared_ms FROM walk ORDER BY session_id, n"))) {
        if (error)
            *error = w.lastError().text();
        // If the walk query fails, the sessions already read come back without walk rows.
        return all;
    }
    while (w.next()) {
        const auto it = byId.constFind(w.value(0).toLongLong());
        // A walk row whose session was not read is skipped.
        if (it == byId.constEnd())
            continue;
        JournalWalkRow r;
        r.atMs = w.value(1).toLongLong();
        r.place = w.value(2).toString();
        r.peak = w.value(3).toInt();
        r.threshold = w.value(4).toInt();
        r.marginVolts = w.value(5).toDouble();
        r.detected = w.value(6).toBool();
        if (!w.value(7).isNull())
            r.delayMs = w.value(7).toInt();
        if (!w.value(8).isNull())
            r.clearedMs = w.value(8).toLongLong();
        (r.clearedMs ? all[*it].cleared : all[*it].walk) << r;
    }
    return all;
}

QVector<SectionRow> SiteJournal::overview(QString* error)
{
    QVector<SectionRow> rows;
    QHash<QString, int> index;
    // Oldest first, so the latest of each kind is the one that stays.
    for (const JournalSession& s : sessions(error)) {
        // Sessions with an empty section gather in one row under the empty name.
        auto it = index.constFind(s.section);
        if (it == index.constEnd()) {
            it = index.insert(s.section, rows.size());
            rows << SectionRow{};
            rows.back().section = s.section;
        }
        SectionRow& r = rows[*it];
        (s.transmitter ? r.transmitter : r.receiver) = s;
        // Only a session with a walk result updates the section's walk. Its time is the last
        // crossing kept, or the session's start when no row was kept.
        if (s.walkPassed) {
            r.walkPassed = s.walkPassed;
            r.walkAtMs = s.walk.isEmpty() ? s.startedMs : s.walk.back().atMs;
        }
        // alignment keeps the latest aligned session, which may be neither the latest transmitter
        // nor the latest receiver.
        if (s.aligned)
            r.alignment = s;
        // The three typed fields move together, and only when something was typed, so a later
        // blank session keeps the earlier entries.
        if (!s.site.isEmpty() || !s.installer.isEmpty() || !s.conditions.isEmpty()) {
            r.site = s.site;
            r.installer = s.installer;
            r.conditions = s.conditions;
            r.typedAtMs = s.startedMs;
        }
        // Likewise, the certificate moves only when it differs from a default one.
        if (s.certificate.given())
            r.certificate = s.certificate;
    }
    // Rows leave in section order, sorted and flagged by flagLetters, not in the order first seen.
    flagLetters(rows);
    return rows;
}

bool SiteJournal::exportTo(const QString& path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = tr8(JOURNAL_NOT_EXPORTED).arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // The copy is made beside its place and renamed over it: over the log, it would remove
    // what the journal has not yet carried into its file.
    const QString partial = path + QStringLiteral(".part");
    const QString journal = resolved(FPath);
    // After resolving links, refuses a final or .part path that is the journal itself or its log,
    // index or rollback file.
    for (const QString& touched : {path, partial})
        for (const char* suffix : OWN_SUFFIXES)
            if (samePath(resolved(touched), journal + QLatin1String(suffix)))
                return fail(tr8(JOURNAL_EXPORT_ONTO_ITSELF));
    // A copy that failed half-way never replaces the file that was there.
    QFile::remove(partial);
    // VACUUM INTO writes a compacted copy of the database as this connection sees it, log contents
    // included. It refuses a target that already exists with content, which is why the .part file
    // is removed first.
    QSqlQuery q(db(FConnection));
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(partial);
    QString why;
    if (!exec(q, &why)) {
        QFile::remove(partial);
        return fail(why);
    }
    // Remove, then rename, since QFile::rename does not overwrite an existing file. Between the
    // two steps the target is briefly missing.
    if ((QFileInfo::exists(path) && !QFile::remove(path)) || !QFile::rename(partial, path)) {
        why = QFile(path).errorString();
        QFile::remove(partial);
        return fail(why);
    }
    return true;
}

bool SiteJournal::mergeFrom(const QString& path, int* added, QString* error)
{
    *added = 0;
    // refuse: a message of its own; fail: the database's words under the usual one.
    const auto refuse = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const auto fail = [&](const QString& why) {
        return refuse(tr8(JOURNAL_NOT_MERGED).arg(QDir::toNativeSeparators(path), why));
    };
    // Merging the journal into itself succeeds with 0 added.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(FPath).canonicalFilePath())
        return true;
    // fileVersion's -1 means no readable SQLite file at all.
    const int version = fileVersion(path);
    if (version < 0)
        return refuse(tr8(JOURNAL_NOT_JOURNAL).arg(QDir::toNativeSeparators(path)));
    if (version > SCHEMA_VERSION)
        return refuse(tr8(JOURNAL_NEWER).arg(QDir::toNativeSeparators(path)).arg(version).arg(SCHEMA_VERSION));
    if (version < SCHEMA_VERSION) {
        // An older journal is brought up to date in a copy; the other laptop's file stays as it was.
        QTemporaryDir scratch;
        // The copy and its temporary folder are deleted when scratch leaves scope, after the
        // nested merge returns.
        const QString copy = scratch.filePath(QStringLiteral("older.journal"));
        // A second SiteJournal with its own connection opens the copy, which migrates it; it is
        // then closed.
        SiteJournal older;
        QString why;
        if (!QFile::copy(path, copy) || !older.open(copy, &why))
            return refuse(why.isEmpty() ? tr8(JOURNAL_NOT_JOURNAL).arg(QDir::toNativeSeparators(path)) : why);
        older.close();
        // The migrated copy is merged as a journal of the current version.
        return mergeFrom(copy, added, error);
    }

    QSqlDatabase d = db(FConnection);
    QString why;
    QSqlQuery attach(d);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS other"));
    // A file URI with mode=ro attaches the other journal read-only, which SQLite honours because
    // this connection was opened with QSQLITE_OPEN_URI. Full encoding keeps spaces and '#' in the
    // path intact.
    attach.addBindValue(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + QStringLiteral("?mode=ro"));
    if (!exec(attach, &why))
        return fail(why);
    const auto detach = [&] { exec(d, QStringLiteral("DETACH DATABASE other"), nullptr); };
    // A file of the right version but with another application id is refused before this journal
    // is touched.
    if (scalar(d, QStringLiteral("PRAGMA other.application_id"), &why).toLongLong() != APPLICATION_ID) {
        detach();
        return refuse(tr8(JOURNAL_NOT_JOURNAL).arg(QDir::toNativeSeparators(path)));
    }
    bool ok = false;
    int count = 0;
    {
        Transaction t(d);
        ok = t.begun(&why);
        QSqlQuery theirs(d);
        theirs.setForwardOnly(true);
        // For each of their sessions: its id, our id for the same unit and start (NULL when we
        // lack it), and whether theirs is newer. With ours at 1000 ms and theirs at 1200 ms the
        // flag is 1; coalesce makes any of theirs newer than a missing one.
        ok = ok && theirs.exec(QStringLiteral("SELECT o.id, s.id, o.updated_ms > coalesce(s.updated_ms, -1) "
                                              "FROM other.sessions o LEFT JOIN main.sessions s "
                                              "ON s.unit_key = o.unit_key AND s.started_ms = o.started_ms"));
        if (!ok && why.isEmpty())
            why = theirs.lastError().text();
        struct Take {
            qint64 theirs;
            QVariant ours;
        };
        // The takes are gathered before anything changes, so the select is not read while
        // main.sessions rows are deleted and inserted.
        QVector<Take> takes;
        while (ok && theirs.next())
            if (theirs.value(2).toBool())
                takes << Take{theirs.value(0).toLongLong(), theirs.value(1)};
        for (const Take& take : takes) {
            if (!ok)
                break;
            // Our row, and its walk rows through the cascade, are deleted before theirs is copied
            // in. count covers only sessions new to this journal.
            if (!take.ours.isNull()) {
                // Both hold it and theirs was written later: theirs is the fuller summary.
                QSqlQuery drop(d);
                drop.prepare(QStringLiteral("DELETE FROM main.sessions WHERE id = ?"));
                drop.addBindValue(take.ours);
                ok = exec(drop, &why);
            } else {
                ++count;
            }
            QSqlQuery copy(d);
            copy.prepare(QStringLiteral("INSERT INTO main.sessions (%1) SELECT %1 FROM other.sessions WHERE id = ?")
                             .arg(QLatin1String(SESSION_COLUMNS)));
            copy.addBindValue(take.theirs);
            ok = ok && exec(copy, &why);
            QSqlQuery walk(d);
            walk.prepare(QStringLiteral("INSERT INTO main.walk (session_id, n, at_ms, place, peak, threshold, margin, "
                                        "detected, delay_ms, cleared_ms) SELECT ?, n, at_ms, place, peak, threshold, "
                                        "margin, detected, delay_ms, cleared_ms FROM other.walk WHERE session_id = ?"));
            // The copied session has a new id in this journal; its walk rows are re-pointed to it
            // and keep their n.
            walk.addBindValue(copy.lastInsertId());
            walk.addBindValue(take.theirs);
            ok = ok && exec(walk, &why);
        }
        // Any failure leaves ok false, and the transaction then rolls every take back at the end
        // of its scope.
        ok = ok && t.commit(&why);
    }
    // Detached only after the transaction has ended, since SQLite refuses DETACH inside a
    // transaction.
    detach();
    if (!ok)
        return fail(why);
    *added = count;
    return true;
}

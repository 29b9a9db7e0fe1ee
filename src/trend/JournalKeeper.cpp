/*
 * Keeps this run's sessions mirrored in the site journal. follow() starts tracking the
 * SessionBook's current session once its unit is known, opening the writer on first use and asking
 * it for the section the journal holds for that unit. A timer then calls write() every UPDATE_MS.
 * Each write builds a fresh summary with journalSummary, adds what the installer typed (kept in a
 * Kept entry) and hands it to JournalWriter only when it differs from the last one sent. The
 * writer answers through failed, reopened, sectionFound and overviewReady; overviewReady fills
 * FCertificates. chooseSite switches to another file and writes every kept session into it again.
 */
#include "trend/JournalKeeper.h"

#include "connection/IniFile.h"
#include "journal/JournalWriter.h"
#include "look/FileDialog.h"
#include "session/SessionBook.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/texts.h"

#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The chosen journal, for the next start.
const QByteArray JOURNAL_SECTION = "JOURNAL";
const QByteArray KEY_FILE = "FILE";
}  // namespace

// Built from scratch on every call. endedMs is set only once the record has ended. Letter, range,
// threshold and mode come from the last sample; with no sample, only the letter is known, through
// lastLetter().
JournalSession journalSummary(const SessionRecord& record)
{
    JournalSession s;
    const SessionUnit& unit = record.unit();
    s.ident = unit.ident;
    s.transmitter = unit.transmitter();
    // Two firmware numbers joined by a dot, e.g. {3, 7} gives "3.7".
    s.firmware = QStringLiteral("%1.%2").arg(unit.firmware[0]).arg(unit.firmware[1]);
    s.address = unit.address;
    s.startedMs = record.startedAt().toMSecsSinceEpoch();
    if (record.ended())
        s.endedMs = s.startedMs + record.elapsedMs();
    if (const SessionSample* last = record.last()) {
        s.letter = last->letter;
        s.range = last->range;
        s.threshold = last->threshold;
        s.mode = last->mode;
    } else {
        s.letter = record.lastLetter();
    }
    const AlignmentHold& hold = record.alignment();
    s.aligned = hold.seen;
    s.alignMax = hold.max;
    s.alignLast = hold.last;
    const WalkTest& walk = record.walk();
    // Only crossings that have ended become rows. Offsets from the session start become epoch
    // times: startedMs 1000000 and peakMs 2500 give atMs 1002500. clearedMs is null for the
    // current walk and set for a walk that was cleared.
    const auto rows = [&s](const std::vector<WalkCrossing>& crossings, std::optional<qint64> clearedMs) {
        QVector<JournalWalkRow> out;
        for (const WalkCrossing& c : crossings) {
            if (!c.ended)
                continue;
            JournalWalkRow row;
            row.atMs = s.startedMs + c.peakMs;
            row.place = c.place;
            row.peak = c.peak;
            row.threshold = c.threshold;
            row.marginVolts = c.marginVolts();
            row.detected = c.detected();
            if (const auto delay = c.alarmDelayMs())
                row.delayMs = int(*delay);
            row.clearedMs = clearedMs;
            out << row;
        }
        return out;
    };
    // The current walk's rows go to walk. Each cleared walk's rows are appended to cleared,
    // stamped with the time it was cleared.
    s.walk = rows(walk.crossings(), std::nullopt);
    for (const ClearedWalk& w : walk.cleared())
        s.cleared += rows(w.crossings, s.startedMs + w.clearedMs);
    // With no ended crossing in the current walk, walkPassed stays unset, so an empty walk counts
    // as neither passed nor failed.
    if (!s.walk.isEmpty())
        s.walkPassed = walk.verdict().passed();
    if (walk.started())
        s.places = walk.places();
    s.walkerKg = walk.walkerKg();
    s.walkerCm = walk.walkerCm();
    s.noise = walk.noise().figures();
    return s;
}

JournalKeeper::JournalKeeper(const QString& settingsFile, QWidget* window)
    : FSettingsFile(settingsFile), FWindow(window), FWriter(std::make_unique<JournalWriter>()), FTimer(new QTimer(this))
{
    connect(FWriter.get(), &JournalWriter::failed, this, &JournalKeeper::failed);
    connect(FWriter.get(), &JournalWriter::reopened, this, &JournalKeeper::reopened);
    connect(FWriter.get(), &JournalWriter::sectionFound, this, &JournalKeeper::sectionFound);
    // Only given certificates are taken, and a section already in the hash is not overwritten. One
    // noted in this run therefore outlasts the journal's copy, and among rows of the same section
    // the first one wins.
    connect(FWriter.get(), &JournalWriter::overviewReady, this, [this](const QVector<SectionRow>& rows) {
        for (const SectionRow& row : rows)
            if (row.certificate.given() && !FCertificates.contains(row.section))
                FCertificates.insert(row.section, row.certificate);
    });
    // Read once at the start, with the other settings: never while a unit is being found.
    IniFile ini;
    ini.load(FSettingsFile);
    // A missing or empty key falls back to the default journal.
    FPath = QString::fromUtf8(ini.value(JOURNAL_SECTION, KEY_FILE).value_or(QByteArray()));
    if (FPath.isEmpty())
        FPath = defaultPath();
    // The timer is only set up here; follow() starts it once a session is kept.
    FTimer->setInterval(UPDATE_MS);
    connect(FTimer, &QTimer::timeout, this, [this] { write(); });
}

JournalKeeper::~JournalKeeper() = default;

QString JournalKeeper::defaultPath()
{
    // Tests and trial runs keep it beside their settings, never in the user's own folder.
    QString folder = qEnvironmentVariable("DORVIK_SETTINGS_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QString::fromUtf8(JOURNAL_DEFAULT_FILE));
}

QString JournalKeeper::path() const { return FPath; }

// The kept sessions belong to the old book and would never match the new one's current session.
void JournalKeeper::setBook(SessionBook* book)
{
    FBook = book;
    FKept.clear();
}

// The last Kept counts only while it belongs to the book's current session. Between the book
// moving on and follow() running, this is null, so setSection, noteReport and noteCertificate do
// nothing.
JournalKeeper::Kept* JournalKeeper::current()
{
    return FBook && !FKept.empty() && FKept.back().session == FBook->current() ? &FKept.back() : nullptr;
}

const JournalKeeper::Kept* JournalKeeper::current() const
{
    return const_cast<JournalKeeper*>(this)->current();
}

void JournalKeeper::setEnabled(bool on)
{
    FEnabled = on;
    if (!on)
        FTimer->stop();
}

// Opens at most once. chooseSite also sets FOpened, so a chosen file is not replaced by the
// default later. The second argument is true only for the default journal.
void JournalKeeper::ensureOpen()
{
    if (FOpened)
        return;
    FOpened = true;
    // The data folder is made as needed; a chosen journal's folder is the installer's.
    FWriter->open(FPath, FPath == defaultPath());
    FWriter->requestOverview();
}

void JournalKeeper::follow()
{
    // Nothing happens while the kept session is still the current one.
    if (!FBook || !FEnabled || (!FKept.empty() && FKept.back().session == FBook->current()))
        return;
    // The session before has ended: its end is the last thing written of it.
    if (!FKept.empty())
        write(FKept.back(), true);
    const std::shared_ptr<SessionRecord>& now = FBook->current();
    // A session whose unit is not known yet is not kept. A later follow() takes it up, and writes
    // the previous session's end once more.
    if (!now->unit().known)
        return;
    FKept.push_back(Kept{now, {}, {}, {}, {}, {}, {}, {}});
    ensureOpen();
    // The answer comes back asynchronously through sectionFound.
    FWriter->lookUpSection(journalSummary(*now).unitKey());
    // An empty section with anotherUnit set clears what was shown for the previous unit.
    emit sectionChanged(QString(), true);
    // Forced, so the unit is recorded the moment it is found; the timer keeps it up to date
    // afterwards.
    write(true);
    FTimer->start();
}

void JournalKeeper::finish()
{
    FTimer->stop();
    if (FEnabled)
        write(true);
}

void JournalKeeper::write(bool evenUnchanged)
{
    if (Kept* kept = current())
        write(*kept, evenUnchanged);
}

// Nothing is written while disabled, after a failure (until chooseSite clears it), or for a unit
// not yet known. Without evenUnchanged, an identical summary is skipped, so the three-second timer
// costs the writer nothing while the session stands still.
void JournalKeeper::write(Kept& kept, bool evenUnchanged)
{
    if (!FEnabled || FFailed || !kept.session->unit().known)
        return;
    JournalSession s = journalSummary(*kept.session);
    s.section = kept.section;
    s.report = kept.report;
    s.site = kept.site;
    s.installer = kept.installer;
    s.conditions = kept.conditions;
    s.certificate = kept.certificate;
    if (!evenUnchanged && kept.written && *kept.written == s)
        return;
    // Recorded as written before the writer has done it; a later failure comes back only through
    // failed().
    kept.written = s;
    FWriter->write(s);
}

void JournalKeeper::setSection(const QString& section)
{
    Kept* kept = current();
    if (!kept || section == kept->section)
        return;
    kept->section = section;
    write();
}

QString JournalKeeper::section() const
{
    const Kept* kept = current();
    return kept ? kept->section : QString();
}

void JournalKeeper::noteReport(const QString& path, const QString& site, const QString& installer,
                               const QString& conditions)
{
    Kept* kept = current();
    if (!kept)
        return;
    kept->report = path;
    kept->site = site;
    kept->installer = installer;
    kept->conditions = conditions;
    write();
}

void JournalKeeper::noteCertificate(const SectionCertificate& certificate)
{
    Kept* kept = current();
    if (!kept)
        return;
    kept->certificate = certificate;
    // Also cached by section, so after FKept is cleared by setBook the certificate is still
    // offered.
    FCertificates.insert(kept->section, certificate);
    write();
}

SectionCertificate JournalKeeper::certificateOf(const QString& section) const
{
    // The newest kept session first, so the last entry typed in this run wins. After that comes
    // the journal's copy, and with neither, an empty certificate.
    for (auto it = FKept.rbegin(); it != FKept.rend(); ++it)
        if (it->section == section && it->certificate.given())
            return it->certificate;
    return FCertificates.value(section);
}

void JournalKeeper::sectionFound(const QString& unitKey, const QString& section)
{
    // Proposed from the journal unless the installer has typed one meanwhile.
    Kept* kept = current();
    // The answer is dropped if it concerns a unit other than the current one (the session changed
    // after asking), if the installer has typed a section already, or if the journal has none.
    if (!kept || journalSummary(*kept->session).unitKey() != unitKey || !kept->section.isEmpty() || section.isEmpty())
        return;
    kept->section = section;
    write();
    emit sectionChanged(section, false);
}

void JournalKeeper::chooseSite(QWidget* parent)
{
    const QString current = FPath;
    // Instead of the hidden data folder, the dialog offers a file in the home folder. Overwrite is
    // not confirmed, because choosing an existing journal means joining it.
    const QString file = askFileToSave(parent, QString::fromUtf8(JOURNAL_DIALOG_TITLE),
                                       current == defaultPath() ? QDir::home().filePath(QString::fromUtf8(JOURNAL_FILE_NAME)) : current,
                                       QString::fromUtf8(JOURNAL_FILTER),
                                       QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    // The settings keep the name on one line, and a name with a line break would come back as
    // another file's.
    if (file.contains(QLatin1Char('\n')) || file.contains(QLatin1Char('\r'))) {
        QMessageBox::warning(parent, QString::fromUtf8(JOURNAL_DIALOG_TITLE), QString::fromUtf8(JOURNAL_NAME_LINE_BREAK));
        return;
    }
    IniFile ini;
    ini.load(FSettingsFile);
    // A settings file that could not be read is left untouched; the choice then holds only for
    // this run, since FPath is set below anyway.
    if (!ini.unreadable()) {
        ini.setValue(JOURNAL_SECTION, KEY_FILE, file.toUtf8());
        if (!ini.save(FSettingsFile))
            qWarning("Cannot write the settings file %s", qPrintable(FSettingsFile));
    }
    // A new file is a fresh start: a failure said about the old one is not this one's.
    FFailed = false;
    // Marked open so ensureOpen never falls back to the default journal.
    FOpened = true;
    FPath = file;
    FWriter->open(file);
    // The old file's certificates must not be offered for this one; the overview requested next
    // refills the hash.
    FCertificates.clear();
    FWriter->requestOverview();
    // This run's sessions belong to the site now chosen: the transmitter set before the
    // journal was chosen is part of its section too.
    for (Kept& kept : FKept)
        write(kept, true);
    // A failure said about the old file stopped the updates; the session goes on into this one.
    if (FEnabled && this->current())
        FTimer->start();
}

void JournalKeeper::failed(const QString& message)
{
    // Only the first failure is shown. FFailed then stops every write until chooseSite picks a
    // file.
    if (FFailed)
        return;
    FFailed = true;
    FTimer->stop();
    // Not modal: polling and the installer's work go on while it stands.
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(JOURNAL_DIALOG_TITLE),
                                message + QString::fromUtf8(JOURNAL_GOES_ON), QMessageBox::Ok, FWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void JournalKeeper::reopened(const QString& path)
{
    // What went into the removed log is nowhere else: all of this run is written again.
    for (Kept& kept : FKept)
        write(kept, true);
    // FReopenedBox turns null once its box is closed and deleted, so only one notice stands at a
    // time, and a later reopen shows a new one.
    if (FReopenedBox)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(JOURNAL_DIALOG_TITLE),
                                QString::fromUtf8(JOURNAL_REOPENED).arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Ok, FWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    FReopenedBox = box;
}

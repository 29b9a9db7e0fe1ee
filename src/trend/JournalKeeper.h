#pragma once
// Keeps the site journal up to date with this run's sessions: a session's summary is written
// when its unit is found, every few seconds while it changes, and when it ends. The writing
// itself happens on the journal's own thread; here only a copy of the summary is made, on a
// timer of its own, never inside a reply's handling.
#include "journal/JournalSession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <memory>
#include <vector>

class JournalWriter;
class QTimer;
class QWidget;
class SessionBook;
class SessionRecord;

// The journal's summary of a session as it stands.
JournalSession journalSummary(const SessionRecord& record);

class JournalKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int UPDATE_MS = 3000;

    // settingsFile: where the chosen journal is remembered; messages open over window.
    JournalKeeper(const QString& settingsFile, QWidget* window);
    ~JournalKeeper() override;

    // The run's sessions; follow() is called when one begins or ends.
    void setBook(SessionBook* book);
    void follow();
    // The program closes: the current session's end is written, and everything before it.
    void finish();

    // The section the installer named for the current unit.
    void setSection(const QString& section);
    QString section() const;
    // A commissioning report of the current session was written to path, for this site, by
    // this installer, in these conditions.
    void noteReport(const QString& path, const QString& site, const QString& installer, const QString& conditions);
    // The certificate's fields as typed for the current session's section.
    void noteCertificate(const SectionCertificate& certificate);
    // What was last typed for a section's certificate: in this run, else as the journal kept
    // it; typed once for a section, it is offered again.
    SectionCertificate certificateOf(const QString& section) const;

    // Asks for the site's journal file (an existing one or a new one) and keeps to it.
    void chooseSite(QWidget* parent);
    QString path() const;
    // The journal used when no site was chosen: in the user's data folder, so nothing is lost.
    static QString defaultPath();
    // Off: nothing is written (for measuring what the journal costs).
    void setEnabled(bool on);
    JournalWriter* writer() const { return FWriter.get(); }

signals:
    // The current unit's section became known from the journal; anotherUnit: a unit was found
    // and what was shown belonged to the one before.
    void sectionChanged(const QString& section, bool anotherUnit);

private:
    // What the journal holds of a session beyond its record: what the installer typed for it.
    struct Kept {
        std::shared_ptr<SessionRecord> session;
        QString section;
        QString report, site, installer, conditions;
        std::optional<JournalSession> written;
        SectionCertificate certificate;
    };
    void ensureOpen();
    void write(bool evenUnchanged = false);
    void write(Kept& kept, bool evenUnchanged);
    Kept* current();
    const Kept* current() const;
    void failed(const QString& message);
    void reopened(const QString& path);
    void sectionFound(const QString& unitKey, const QString& section);

    QString FSettingsFile;
    QString FPath;
    QPointer<QWidget> FWindow;
    std::unique_ptr<JournalWriter> FWriter;
    SessionBook* FBook = nullptr;
    // This run's sessions that belong to a unit, the current one last: a journal chosen later
    // takes them all.
    std::vector<Kept> FKept;
    // The sections' certificates as the journal held them when it was opened.
    QHash<QString, SectionCertificate> FCertificates;
    QTimer* FTimer;
    bool FOpened = false;
    bool FEnabled = true;
    bool FFailed = false;
    QPointer<QWidget> FReopenedBox;
};

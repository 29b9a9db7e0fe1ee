#pragma once
// What the site journal keeps of one session and what its overview shows of one section: plain
// values, so that the storage knows nothing of the record they are taken from.
#include <QMetaType>
#include <QString>
#include <QVector>
#include <optional>

struct JournalWalkRow {
    qint64 atMs = 0;  // the crossing's peak, ms since the epoch
    QString place;
    int peak = 0;       // the field at the peak, in the wire's units
    int threshold = 0;  // the threshold in force then, in the wire's units
    double marginVolts = 0;
    bool detected = false;
    std::optional<int> delayMs;  // from the field over the threshold to the unit's alarm
    // A crossing of a walk test the installer cleared, and when it was cleared.
    std::optional<qint64> clearedMs;

    bool operator==(const JournalWalkRow& o) const
    {
        return atMs == o.atMs && place == o.place && peak == o.peak && threshold == o.threshold
               && marginVolts == o.marginVolts && detected == o.detected && delayMs == o.delayMs
               && clearedMs == o.clearedMs;
    }
};

// A place of a walk test's checklist: where the walker crosses, how, and whether the section
// is accepted without it.
struct JournalPlace {
    QString name;
    int style = 0;  // WalkStyle
    bool required = true;
    bool operator==(const JournalPlace& o) const { return name == o.name && style == o.style && required == o.required; }
};

// The field watched with nobody in the zone before the walk, in the wire's units.
struct JournalNoise {
    int durationMs = 0;
    int median = 0, lowest = 0, highest = 0, peak = 0;
    int falseAlarms = 0;
    bool operator==(const JournalNoise& o) const
    {
        return durationMs == o.durationMs && median == o.median && lowest == o.lowest && highest == o.highest
               && peak == o.peak && falseAlarms == o.falseAlarms;
    }
};

// What a customer's acceptance asks of a section besides its walk test: typed once for the
// section, and what the program saw itself (the lid opened and closed).
struct SectionCertificate {
    QString transmitterSerial, receiverSerial;
    double lengthM = 0, transmitterHeightM = 0, receiverHeightM = 0;  // 0: not given
    QString overlap;  // with the neighbouring sections, as typed
    bool alarmAtPanel = false, lidChecked = false, powerChecked = false;
    QString witness;  // the customer's representative

    bool given() const;
    bool operator==(const SectionCertificate& o) const;
    bool operator!=(const SectionCertificate& o) const { return !(*this == o); }
};

struct JournalSession {
    // A unit is known by its model code (a transmitter has its own), firmware and address:
    // the same three seen on another laptop are the same unit.
    int ident = 0;
    bool transmitter = false;
    QString firmware;
    int address = 0;
    QString unitKey() const;

    qint64 startedMs = 0;  // ms since the epoch; with the unit, the session's identity
    std::optional<qint64> endedMs;
    QString section;

    // As last reported; the threshold and the mode mean nothing for a transmitter.
    int letter = 0, range = 0, threshold = 0, mode = 0;

    // Alignment: the strongest signal since the unit last entered it, and the latest one.
    bool aligned = false;
    int alignMax = 0, alignLast = 0;

    // The walk test: nothing when none was made (or nobody crossed yet).
    std::optional<bool> walkPassed;
    QVector<JournalWalkRow> walk;
    // The walk tests cleared before it, oldest first; each row says when its test was cleared.
    QVector<JournalWalkRow> cleared;
    // Its checklist of places, and the walker's build (0: not given).
    QVector<JournalPlace> places;
    int walkerKg = 0, walkerCm = 0;
    std::optional<JournalNoise> noise;

    QString report;  // the commissioning report written in the session, if any
    // As typed for that report: the site's name, who commissioned it, the weather and ground.
    QString site, installer, conditions;
    SectionCertificate certificate;

    bool operator==(const JournalSession& o) const;
    bool operator!=(const JournalSession& o) const { return !(*this == o); }
};

// One section of the site as the overview shows it: the latest transmitter and receiver
// session under its name, and what they say about the pair.
struct SectionRow {
    QString section;  // empty: sessions nobody named a section for
    std::optional<JournalSession> transmitter, receiver;
    // The latest walk test under the section, when there was one.
    std::optional<bool> walkPassed;
    qint64 walkAtMs = 0;
    // The latest alignment under the section.
    std::optional<JournalSession> alignment;

    // What was last typed for a commissioning record of the section, and when its session began.
    QString site, installer, conditions;
    qint64 typedAtMs = 0;
    // What was last typed for the section's certificate.
    SectionCertificate certificate;

    bool letterMismatch = false;   // the pair's letters differ
    bool neighbourLetter = false;  // a neighbouring section has the same letter

    // The section's letter: the transmitter's, else the receiver's; 0 when neither is known.
    int letter() const;
    bool walkChecked() const { return walkPassed.has_value(); }
};

Q_DECLARE_METATYPE(JournalSession)
Q_DECLARE_METATYPE(QVector<SectionRow>)

// Sections in the order an installer counts them: "Участок 2" before "Участок 10".
bool sectionLess(const QString& a, const QString& b);
// Sorts the rows by section and flags a pair whose letters differ, and neighbouring sections
// on the same letter (their transmitters would blind each other's receivers).
void flagLetters(QVector<SectionRow>& rows);

/*
 * Compares journal sessions and certificates field by field, gives a section's letter, and orders
 * and checks the overview rows. flagLetters sorts the rows with sectionLess. On that sorted order
 * it then marks each pair whose transmitter and receiver letters differ, and each pair of adjacent
 * named sections that share a non-zero letter.
 */
#include "journal/JournalSession.h"

#include <QCollator>
#include <algorithm>

QString JournalSession::unitKey() const
{
    // Ident, firmware and address joined by slashes: ident 12, firmware "3.1" and address 7 give
    // "12/3.1/7".
    return QStringLiteral("%1/%2/%3").arg(ident).arg(firmware).arg(address);
}

bool JournalSession::operator==(const JournalSession& o) const
{
    return ident == o.ident && transmitter == o.transmitter && firmware == o.firmware && address == o.address
           && startedMs == o.startedMs && endedMs == o.endedMs && section == o.section && letter == o.letter
           && range == o.range && threshold == o.threshold && mode == o.mode && aligned == o.aligned
           && alignMax == o.alignMax && alignLast == o.alignLast && walkPassed == o.walkPassed && walk == o.walk
           && report == o.report && site == o.site && installer == o.installer && conditions == o.conditions
           && cleared == o.cleared && places == o.places && walkerKg == o.walkerKg && walkerCm == o.walkerCm
           && noise == o.noise && certificate == o.certificate;
}

// A certificate counts as given when any field differs from a default-built one, so one typed
// character or one ticked check is enough.
bool SectionCertificate::given() const { return *this != SectionCertificate{}; }

bool SectionCertificate::operator==(const SectionCertificate& o) const
{
    return transmitterSerial == o.transmitterSerial && receiverSerial == o.receiverSerial && lengthM == o.lengthM
           && transmitterHeightM == o.transmitterHeightM && receiverHeightM == o.receiverHeightM
           && overlap == o.overlap && alarmAtPanel == o.alarmAtPanel && lidChecked == o.lidChecked
           && powerChecked == o.powerChecked && witness == o.witness;
}

int SectionRow::letter() const
{
    if (transmitter)
        return transmitter->letter;
    return receiver ? receiver->letter : 0;
}

bool sectionLess(const QString& a, const QString& b)
{
    // Unnamed sessions last: they are the ones still to be sorted out.
    if (a.isEmpty() != b.isEmpty())
        return b.isEmpty();
    // One per thread: the journal's worker sorts too.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    // Names the collator treats as equal (for example, differing only in case) fall back to a
    // plain comparison, so the order stays strict and repeatable.
    return order != 0 ? order < 0 : a < b;
}

void flagLetters(QVector<SectionRow>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const SectionRow& a, const SectionRow& b) {
        return sectionLess(a.section, b.section);
    });
    for (SectionRow& r : rows) {
        r.letterMismatch = r.transmitter && r.receiver && r.transmitter->letter != r.receiver->letter;
        // Reset here because the loop below only ever sets the flag, and a row can be flagged from
        // either neighbour.
        r.neighbourLetter = false;
    }
    for (int i = 0; i + 1 < rows.size(); ++i) {
        SectionRow& a = rows[i];
        SectionRow& b = rows[i + 1];
        // Only rows adjacent in sorted order are compared. Unnamed rows sort last and are skipped,
        // as is a letter of 0.
        if (a.section.isEmpty() || b.section.isEmpty() || a.letter() == 0 || a.letter() != b.letter())
            continue;
        a.neighbourLetter = b.neighbourLetter = true;
    }
}

/*
 * Turns a journal's section rows into the site overview. sectionHeaders and sectionCells give each
 * row's texts for a table, letterWarning and requiredPlacesText add notes, and writeSiteReport
 * lays them out as a landscape A4 PDF table. When a SectionPages callback is given, each section
 * then gets pages of its own after the table. sectionRecords supplies one that rebuilds a
 * commissioning record from the journal entries and hands it to drawCommissioningRecord. The PDF
 * is written to a .part file and renamed onto the target only after painting has ended.
 */
#include "trend/SiteReport.h"

#include "dialogs/skor.h"
#include "look/fonts.h"
#include "look/readouts.h"
#include "look/version.h"
#include "protocol/DetectorUnits.h"
#include "session/WalkTest.h"
#include "trend/CommissioningReport.h"
#include "trend/TrendText.h"
#include "trend/texts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

namespace {
QString tr8(const char* text) { return QString::fromUtf8(text); }

// Times outside the plausible range print as the unknown text, through journalTimeText.
QString dateText(qint64 ms) { return journalTimeText(ms, QStringLiteral("dd.MM.yyyy")); }

QString signalText(int signal)
{
    const auto s = TPosUstMarker(signal);
    return tr8(JOURNAL_VALUE_ZONE).arg(voltsText(ustVolts(s)), zoneText(s));
}

ReportUnit reportUnitOf(const std::optional<JournalSession>& s)
{
    ReportUnit u;
    // An absent session gives a default ReportUnit, left as constructed.
    if (!s)
        return u;
    u.present = true;
    u.name = QString::fromUtf8(unitName(TIdent(s->ident)));
    u.firmware = s->firmware;
    u.address = QString::number(s->address);
    u.letter = QString::number(s->letter);
    return u;
}

// A section's commissioning record in the site report, as far as the journal kept it: no
// chart and no rest level, which only the live session had.
void sectionRecord(QPainter& painter, QPdfWriter& pdf, const QString& site, const SectionRow& row)
{
    ReportFacts f;
    const std::optional<JournalSession>& rx = row.receiver;
    // The receiver's session, else the transmitter's, dates the record and names the model; with
    // neither, the current time is used and the model is empty.
    const JournalSession* latest = rx ? &*rx : row.transmitter ? &*row.transmitter : nullptr;
    // The session's end when it has one, otherwise its start.
    const qint64 at = latest ? latest->endedMs.value_or(latest->startedMs) : QDateTime::currentMSecsSinceEpoch();
    // A time no clock of ours wrote is printed as unknown, not as a date of its own.
    f.at = plausibleTime(at) ? QDateTime::fromMSecsSinceEpoch(at) : QDateTime();
    // A row's own site wins over the site passed in.
    f.site = row.site.isEmpty() ? site : row.site;
    f.installer = row.installer;
    f.conditions = row.conditions;
    f.section = row.section;
    f.version = QString::fromLatin1(PROGRAM_VERSION);
    f.model = latest ? QString::number(latest->ident) : QString();
    f.certificate = row.certificate;
    f.transmitter = reportUnitOf(row.transmitter);
    f.receiver = reportUnitOf(rx);
    // Without a receiver there is no summary: the record is drawn from the facts alone.
    if (!rx) {
        drawCommissioningRecord(painter, pdf, f, nullptr);
        return;
    }
    f.range = skorostText(Skorost(rx->range));
    f.mode = modeText(TRejim(rx->mode));
    RecordSummary r;
    r.thresholdKnown = true;
    r.threshold = TPosPorog(rx->threshold);
    // Alignment values come from the row's alignment session when it has one, else from the
    // receiver's.
    const JournalSession& aligned = row.alignment ? *row.alignment : *rx;
    r.aligned = aligned.aligned;
    r.alignLast = TPosUstMarker(aligned.alignLast);
    r.alignMax = TPosUstMarker(aligned.alignMax);
    for (const JournalWalkRow& w : rx->walk)
        r.walk.push_back({journalTimeText(w.atMs, QStringLiteral("HH:mm:ss")), w.place,
                          TValPole(w.peak), TPosPorog(w.threshold), w.detected, w.delayMs});
    r.places = rx->places;
    r.walkerKg = rx->walkerKg;
    r.walkerCm = rx->walkerCm;
    r.noise = rx->noise;
    drawCommissioningRecord(painter, pdf, f, &r);
}

// The required places of the receiver's walk test, those crossed and those not; empty when
// it had no checklist.
QString requiredPlacesText(const SectionRow& row)
{
    if (!row.receiver || row.receiver->places.isEmpty())
        return {};
    const JournalSession& rx = *row.receiver;
    QStringList crossed;
    for (const JournalWalkRow& w : rx.walk)
        crossed << w.place;
    // One count per checklist place of the walk rows that named it; only required places are
    // sorted into done and missing.
    const QVector<int> counts = crossingsAt(rx.places, crossed);
    QStringList done, missing;
    for (int i = 0; i < rx.places.size(); ++i)
        if (rx.places[i].required)
            (counts[i] > 0 ? done : missing) << printableText(placeLabel(rx.places[i]));
    // Each list is printed only when it holds a place, so no required places gives an empty text.
    QStringList lines;
    if (!done.isEmpty())
        lines << tr8(SITE_PLACES_DONE).arg(done.join(QStringLiteral("; ")));
    if (!missing.isEmpty())
        lines << tr8(SITE_PLACES_MISSING).arg(missing.join(QStringLiteral("; ")));
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

QStringList sectionHeaders()
{
    // In SectionColumn order, so headers and cells line up.
    return {tr8(JOURNAL_COL_SECTION), tr8(JOURNAL_COL_TRANSMITTER), tr8(JOURNAL_COL_RECEIVER),
            tr8(JOURNAL_COL_ALIGNMENT), tr8(JOURNAL_COL_WALK),       tr8(JOURNAL_COL_THRESHOLD)};
}

QStringList sectionCells(const SectionRow& row)
{
    QStringList cells;
    // Whatever a merged file holds: a control character would split the cell, a direction
    // mark turn the text round.
    const QString section = printableText(row.section);
    cells << (section.isEmpty() ? tr8(JOURNAL_NO_SECTION) : section);
    // The transmitter's unit name and its letter, or the none text when there is none.
    cells << (row.transmitter ? tr8(JOURNAL_UNIT).arg(tr8(unitName(row.transmitter->ident))).arg(row.transmitter->letter)
                              : noneText());
    cells << (row.receiver ? tr8(JOURNAL_UNIT)
                                 .arg(unitText(TIdent(row.receiver->ident), row.receiver->address, TLitera(row.receiver->letter)))
                                 .arg(row.receiver->letter)
                           : noneText());
    cells << (row.alignment ? tr8(JOURNAL_ALIGNMENT).arg(signalText(row.alignment->alignMax), signalText(row.alignment->alignLast))
                            : noneText());
    // walkPassed is optional: unset means no walk test, otherwise passed or failed with the walk's
    // date.
    if (!row.walkPassed)
        cells << tr8(JOURNAL_WALK_NONE);
    else
        cells << tr8(*row.walkPassed ? JOURNAL_WALK_PASSED : JOURNAL_WALK_FAILED).arg(dateText(row.walkAtMs));
    // The threshold comes from the receiver only.
    cells << (row.receiver ? voltText(porogTenths(TPosPorog(row.receiver->threshold))) : noneText());
    return cells;
}

QString letterWarning(const SectionRow& row)
{
    QStringList why;
    if (row.letterMismatch)
        why << tr8(JOURNAL_MISMATCH);
    if (row.neighbourLetter)
        why << tr8(JOURNAL_NEIGHBOUR);
    // Each reason on its own line.
    return why.join(QLatin1Char('\n'));
}

bool sectionOpen(const SectionRow& row) { return !row.walkPassed || !*row.walkPassed; }

QString siteName(const QVector<SectionRow>& rows)
{
    const SectionRow* latest = nullptr;
    for (const SectionRow& row : rows)
        if (!row.site.isEmpty() && (!latest || row.typedAtMs > latest->typedAtMs))
            latest = &row;
    return latest ? latest->site : QString();
}

SectionPages sectionRecords(const QString& site)
{
    // site is captured by value, so the callback keeps its own copy.
    return [site](QPainter& painter, QPdfWriter& pdf, const SectionRow& row) { sectionRecord(painter, pdf, site, row); };
}

bool writeSiteReport(const QString& path, const QVector<SectionRow>& rows, const QString& site, const QString& journal,
                     QString* error, const SectionPages& sectionPages)
{
    // Written beside its place first: a failed write leaves the file that was there.
    const QString partial = path + QStringLiteral(".part");
    {
        // The inner block ends the writer before the rename, so the file is finished first.
        QPdfWriter pdf(partial);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(tr8(SITE_REPORT_TITLE));
        QPainter p;
        if (!p.begin(&pdf)) {
            if (error)
                *error = tr8(MSG_FILE_NOT_WRITTEN).arg(QDir::toNativeSeparators(path), QString());
            QFile::remove(partial);
            return false;
        }
        const QRect page = p.viewport();
        // Dots per millimetre in whole numbers: 300 × 10 / 254 = 11.
        const int mm = pdf.resolution() * 10 / 254;
        // Fonts are sized in points, so they follow the writer's resolution.
        QFont title = programFont(1, true);
        title.setPointSizeF(16);
        QFont body = programFont(1);
        body.setPointSizeF(9);
        QFont head = body;
        head.setBold(true);

        // Shares of the width per column: the units and the alignment need the room.
        const double shares[SectionColumns] = {0.12, 0.15, 0.20, 0.20, 0.24, 0.09};
        QVector<QRect> cols;
        int x = page.left();
        for (double share : shares) {
            // Truncation can leave a few dots unused at the right edge.
            const int w = int(page.width() * share);
            // Only x and width matter here; each line sets its own top and height.
            cols << QRect(x, 0, w, 0);
            x += w;
        }
        int y = page.top();
        // Drawn once, on the first page only.
        const auto header = [&] {
            p.setFont(title);
            p.drawText(QRect(page.left(), y, page.width(), 10 * mm), Qt::AlignLeft | Qt::AlignVCenter, tr8(SITE_REPORT_TITLE));
            y += 10 * mm;
            p.setFont(head);
            const QString name = printableText(site);
            p.drawText(QRect(page.left(), y, page.width(), 7 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                       tr8(SITE_REPORT_SITE).arg(name.isEmpty() ? tr8(REPORT_NOT_GIVEN) : name));
            y += 7 * mm;
            p.setFont(body);
            p.drawText(QRect(page.left(), y, page.width(), 6 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                       tr8(SITE_REPORT_SUBTITLE)
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                printableText(QDir::toNativeSeparators(journal))));
            y += 9 * mm;
        };
        const auto line = [&](const QStringList& cells, bool bold, const QString& warning) {
            p.setFont(bold ? head : body);
            // At least 7 mm, or the tallest word-wrapped cell plus 2 mm.
            int height = 7 * mm;
            for (int c = 0; c < cells.size(); ++c)
                height = qMax(height, p.boundingRect(cols[c].adjusted(mm, 0, -mm, 0).left(), 0, cols[c].width() - 2 * mm,
                                                     1000 * mm, Qt::TextWordWrap, cells[c]).height() + 2 * mm);
            // A line that would cross the bottom moves to a new page, which gets no header.
            if (y + height > page.bottom()) {
                pdf.newPage();
                y = page.top();
            }
            for (int c = 0; c < cells.size(); ++c) {
                const QRect cell(cols[c].left(), y, cols[c].width(), height);
                // A warning shades the transmitter and receiver cells.
                if (!warning.isEmpty() && (c == ColTransmitter || c == ColReceiver))
                    p.fillRect(cell, QColor(255, 205, 205));
                p.drawRect(cell);
                p.drawText(cell.adjusted(mm, mm, -mm, -mm), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, cells[c]);
            }
            y += height;
        };
        header();
        line(sectionHeaders(), true, QString());
        for (const SectionRow& row : rows) {
            const QString warning = letterWarning(row);
            QStringList cells = sectionCells(row);
            // The warning goes under the section's name, and the required places under the walk
            // result.
            if (!warning.isEmpty())
                cells[ColSection] += QLatin1Char('\n') + warning;
            const QString places = requiredPlacesText(row);
            if (!places.isEmpty())
                cells[ColWalk] += QLatin1Char('\n') + places;
            line(cells, false, warning);
        }
        if (sectionPages)
            for (const SectionRow& row : rows) {
                // Each section's pages start on a fresh page after the table.
                pdf.newPage();
                sectionPages(p, pdf, row);
            }
        p.end();
    }
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        if (error)
            *error = tr8(MSG_FILE_NOT_WRITTEN).arg(QDir::toNativeSeparators(path), QFile(partial).errorString());
        QFile::remove(partial);
        return false;
    }
    return true;
}

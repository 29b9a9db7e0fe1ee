/*
 * Writes a commissioning report as a PDF. writeCommissioningReport reduces the receiver's session
 * record to a RecordSummary through summaryOf, draws the report into an in-memory buffer through
 * drawRecord, then writes the bytes to a WholeFile that is kept only if the write and the commit
 * both succeed. drawRecord lays the report out twice with Pages: a dry pass counts the pages, then
 * a real pass draws them, so each footer can carry the total. layRecord fixes the order of
 * sections, and the settings, alignment and walk sections appear only when a receiver summary
 * exists. Text the user typed goes through printableText before it is printed.
 */
#include "trend/CommissioningReport.h"

#include "connection/SafeFile.h"
#include "look/fonts.h"
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/TrendText.h"
#include "trend/texts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <vector>

namespace {
// The writer's resolution. points() converts to device units at this same value, so every position
// and size in the layout is in device pixels at 300 per inch.
constexpr int DPI = 300;
const QColor WARNING_INK(176, 0, 0);
const QColor THIN_INK(140, 80, 0);
const QColor FOOTER_INK(96, 96, 96);

QString text(const char* t) { return QString::fromUtf8(t); }

// Converts typographic points (1/72 inch) to device units and truncates: 12 pt gives 12 * 300 / 72
// = 50, and 0.3 pt gives 1.25, which becomes 1.
int points(double pt) { return int(pt * DPI / 72); }

// Volts as the panel writes them, with the document's own "В".
QString volts(double v) { return QString::number(v, 'f', 2) + text(REPORT_VOLT_UNIT); }

QString margin(double v)
{
    const double shown = std::round(v * 100) / 100;
    // A value such as -0.004 rounds to -0.0, which is not greater than zero and is equal to zero.
    // Passing 0.0 in its place prints "0.00" rather than "-0.00".
    return (shown > 0 ? QStringLiteral("+") : QString()) + volts(shown == 0 ? 0.0 : shown);
}

// Rounds a share to whole percent: 0.256 gives lround(25.6) = 26, printed as "26 %".
QString percent(double share) { return QString::number(std::lround(share * 100)) + QStringLiteral(" %"); }

QString zoneFlagged(TPosUstMarker signal)
{
    const QString zone = zoneText(signal);
    // A signal in the normal zone prints its zone name plain. Any other zone is wrapped in the
    // REPORT_ZONE_FLAG format so that it stands out.
    return signalZone(signal) == SignalZone::Normal ? zone : text(REPORT_ZONE_FLAG).arg(zone);
}

// A paragraph laid out to a width, wrapping at spaces and, for a name without any, anywhere.
class Laid {
public:
    // Lays out all lines at construction, each one directly under the previous one, so height() is
    // the whole paragraph's height. Passing the writer as the device makes the font metrics match
    // the PDF resolution.
    Laid(const QString& s, const QFont& font, QPaintDevice* device, qreal width) : FLayout(s, font, device)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        FLayout.setTextOption(option);
        FLayout.beginLayout();
        for (QTextLine line = FLayout.createLine(); line.isValid(); line = FLayout.createLine()) {
            line.setLineWidth(width);
            // Positions are relative to the paragraph's own origin. Pages::paragraph subtracts
            // line.y() to draw a single line at an arbitrary place.
            line.setPosition(QPointF(0, FHeight));
            FHeight += line.height();
        }
        FLayout.endLayout();
    }
    qreal height() const { return FHeight; }
    int lines() const { return FLayout.lineCount(); }
    QTextLine line(int i) const { return FLayout.lineAt(i); }
    void draw(QPainter& p, QPointF at) const { FLayout.draw(&p, at); }

private:
    QTextLayout FLayout;
    qreal FHeight = 0;
};

// Lays the report out on the writer's pages, top to bottom, each page headed with the site and
// the section and footed with its number. Laid out twice: a dry pass that draws nothing counts
// the pages, so that every footer can say how many there are.
class Pages {
public:
    // A total of 0 marks the dry counting pass. decorate() sets the first page's usable band and,
    // in a real pass, draws its heading and footer. Pages start at 1.
    Pages(QPdfWriter& writer, QPainter& painter, const QString& heading, int total)
        : FWriter(writer), FPainter(painter), FHeading(heading), FTotal(total), FDry(total == 0)
    {
        // The viewport is the printable area inside the page margins, in device units.
        FWidth = painter.viewport().width();
        FHeight = painter.viewport().height();
        decorate();
    }

    QFont font(double size, bool bold = false) const { return programFont(points(size), bold); }
    // After a dry pass, this is the number of pages the layout took, which becomes the total for
    // the real pass.
    int count() const { return FPage; }

    // A paragraph, broken across pages line by line.
    void paragraph(const QString& s, double size, bool bold = false, const QColor& ink = Qt::black, int gapAfter = 0)
    {
        // The paragraph is laid out whole, but room is checked line by line, so a long paragraph
        // continues on the next page rather than moving as a block.
        const Laid laid(s, font(size, bold), &FWriter, FWidth);
        for (int i = 0; i < laid.lines(); ++i) {
            const QTextLine line = laid.line(i);
            room(int(std::ceil(line.height())));
            if (!FDry) {
                FPainter.setPen(ink);
                // Drawing at FY - line.y() puts this line at the current position wherever it sat
                // in the paragraph. Heights are rounded up, because FY counts whole device units.
                line.draw(&FPainter, QPointF(0, FY - line.y()));
            }
            FY += int(std::ceil(line.height()));
        }
        FY += gapAfter;
    }

    // A bold 12 pt line with 3 pt after it. On its own it does not keep with what follows; callers
    // use together() for that.
    void heading(const QString& s) { paragraph(s, 12, true, Qt::black, points(3)); }

    // Rows of cells; fractions give each column's share of the width. A row never splits.
    void table(const std::vector<double>& fractions, const std::vector<QStringList>& rows, bool header,
               const std::vector<QColor>& inks = {})
    {
        // Each cell is laid out in its column's share of the width, minus padding on both sides.
        // The row height is the tallest cell plus the padding: pad = points(2) = 8 units, so a
        // 40-unit cell gives a 56-unit row. Room is checked for the whole row.
        const int pad = points(2);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const bool bold = header && r == 0;
            std::vector<std::unique_ptr<Laid>> cells;
            qreal h = 0;
            for (std::size_t c = 0; c < fractions.size(); ++c) {
                // A row with fewer entries than columns gets blank cells. Entries beyond the last
                // column are never drawn.
                const QString cell = c < std::size_t(rows[r].size()) ? rows[r][int(c)] : QString();
                cells.push_back(std::make_unique<Laid>(cell, font(10, bold), &FWriter, FWidth * fractions[c] - 2 * pad));
                h = std::max(h, cells.back()->height());
            }
            const int rowHeight = int(std::ceil(h)) + 2 * pad;
            room(rowHeight);
            if (!FDry) {
                // A row without an ink, or with a default (invalid) QColor, is drawn in black.
                FPainter.setPen(r < inks.size() && inks[r].isValid() ? inks[r] : QColor(Qt::black));
                qreal x = 0;
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    cells[c]->draw(FPainter, QPointF(x + pad, FY + pad));
                    x += FWidth * fractions[c];
                }
                // A grey rule under each row. It is points(0.8) = 3 units under a header row and
                // points(0.3) = 1 unit otherwise.
                FPainter.setPen(QPen(QColor(160, 160, 160), points(bold ? 0.8 : 0.3)));
                FPainter.drawLine(0, FY + rowHeight, FWidth, FY + rowHeight);
            }
            FY += rowHeight;
        }
        FY += points(4);
    }

    void picture(const QImage& image)
    {
        // A null image draws nothing and does not advance FY, so no gap is left behind.
        if (image.isNull())
            return;
        // The image is scaled to fit the full width and half the page height, keeping its aspect
        // ratio.
        QSize size = image.size().scaled(FWidth, FHeight / 2, Qt::KeepAspectRatio);
        room(size.height());
        if (!FDry)
            FPainter.drawImage(QRect(QPoint(0, FY), size), image);
        FY += size.height() + points(6);
    }

    // Moves down without checking room. The next element's own room check starts a new page if the
    // gap overran the bottom.
    void skip(int gap) { FY += gap; }

    // A part that must stand on one page (the verdict with the signatures): begun on a new page
    // when the rest of this one cannot hold it.
    template <class Part>
    void together(Part&& part)
    {
        // The trial copy starts at the same page and FY but is dry, so it only advances. Since the
        // part runs twice, it must affect nothing but the Pages it is given.
        Pages trial(*this);
        trial.FDry = true;
        part(trial);
        // A new page is started only if the trial crossed a page and this page already holds
        // something. At FTop, a new page would gain nothing, so the part is drawn here and splits.
        if (trial.FPage != FPage && FY > FTop)
            newPage();
        part(*this);
    }

private:
    void room(int h)
    {
        // Fits when the element's bottom reaches FBottom at most. Otherwise it moves to a new
        // page.
        if (FY + h <= FBottom)
            return;
        newPage();
    }

    void newPage()
    {
        // In the dry pass, only the count and the band advance. The writer gets a new page only in
        // the real pass, keeping both passes' page numbers aligned.
        if (!FDry)
            FWriter.newPage();
        ++FPage;
        decorate();
    }

    // The page's heading and its number: a page come loose from the rest still says whose it is.
    void decorate()
    {
        // Reserves one 8 pt line plus 6 pt at the top for the heading and rule, and one line plus
        // 4 pt at the bottom for the page number. FY restarts at the top of that band.
        const QFont small = font(8);
        const int line = int(std::ceil(QFontMetricsF(small, &FWriter).lineSpacing()));
        FTop = line + points(6);
        FBottom = FHeight - line - points(4);
        FY = FTop;
        // The dry pass draws nothing, so its total of 0 is never printed.
        if (FDry)
            return;
        FPainter.setFont(small);
        FPainter.setPen(FOOTER_INK);
        FPainter.drawText(QRect(0, 0, FWidth, line), Qt::AlignLeft | Qt::AlignVCenter, FHeading);
        FPainter.setPen(QPen(QColor(160, 160, 160), points(0.3)));
        FPainter.drawLine(0, line + points(2), FWidth, line + points(2));
        FPainter.setPen(FOOTER_INK);
        // The footer is right-aligned in the last line of the viewport: page FPage of FTotal.
        FPainter.drawText(QRect(0, FHeight - line, FWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                          text(REPORT_PAGE_OF).arg(FPage).arg(FTotal));
    }

    QPdfWriter& FWriter;
    QPainter& FPainter;
    QString FHeading;
    int FTotal = 0;
    // True for the counting pass and for the trial copies made by together(). While true, nothing
    // is sent to the writer or painter.
    bool FDry = false;
    int FPage = 1;
    // FY is the next free position on the page. FTop and FBottom bound where content may go, and
    // decorate() sets them for each page.
    int FWidth = 0, FHeight = 0, FY = 0, FTop = 0, FBottom = 0;
};

// A label column taking 40% of the width and a value column taking 60%.
const std::vector<double> TWO_COLUMNS{0.4, 0.6};

QString dateText(const QDateTime& at)
{
    // An invalid date-time prints TIME_UNKNOWN instead of a date.
    return at.isValid() ? journalTimeText(at.toMSecsSinceEpoch(), QStringLiteral("dd.MM.yyyy HH:mm")) : text(TIME_UNKNOWN);
}

// What the installer typed, fit for the page; a field left empty says so.
QString given(const QString& typed)
{
    const QString shown = printableText(typed);
    // Text that is empty after cleaning, including text that was only spaces or unprintable
    // characters, prints REPORT_NOT_GIVEN.
    return shown.isEmpty() ? text(REPORT_NOT_GIVEN) : shown;
}

// A length or height of zero or less counts as not given and prints REPORT_NOT_GIVEN_F.
QString metres(double m) { return m > 0 ? text(REPORT_METRES).arg(QString::number(m)) : text(REPORT_NOT_GIVEN_F); }

void headerPart(Pages& pages, const ReportFacts& f)
{
    // The title takes 16 pt bold with 8 pt after it. The facts table has no header row.
    pages.paragraph(text(REPORT_TITLE), 16, true, Qt::black, points(8));
    const QString overlap = printableText(f.certificate.overlap);
    pages.table(TWO_COLUMNS,
                {{text(REPORT_DATE), dateText(f.at)},
                 {text(REPORT_SITE), given(f.site)},
                 {text(REPORT_SECTION), given(f.section)},
                 {text(REPORT_LENGTH), metres(f.certificate.lengthM)},
                 {text(REPORT_OVERLAP), overlap.isEmpty() ? text(REPORT_NOT_GIVEN_F) : overlap},
                 {text(REPORT_INSTALLER), given(f.installer)}},
                false);
}

void pairPart(Pages& pages, const ReportFacts& f)
{
    pages.heading(text(REPORT_SECTION_PAIR));
    // The pointer to member picks which field to show. An absent unit gives an empty cell, while
    // its name row prints REPORT_NOT_CONNECTED instead.
    const auto column = [](const ReportUnit& u, QString ReportUnit::*field) {
        return u.present ? u.*field : QString();
    };
    const ReportUnit& tx = f.transmitter;
    const ReportUnit& rx = f.receiver;
    pages.table({0.3, 0.35, 0.35},
                {{QString(), text(REPORT_TRANSMITTER), text(REPORT_RECEIVER)},
                 {text(REPORT_UNIT), tx.present ? tx.name : text(REPORT_NOT_CONNECTED),
                  rx.present ? rx.name : text(REPORT_NOT_CONNECTED)},
                 {text(REPORT_FIRMWARE), column(tx, &ReportUnit::firmware), column(rx, &ReportUnit::firmware)},
                 {text(REPORT_ADDRESS), column(tx, &ReportUnit::address), column(rx, &ReportUnit::address)},
                 {text(REPORT_LETTER), column(tx, &ReportUnit::letter), column(rx, &ReportUnit::letter)},
                 {text(REPORT_SERIAL), given(f.certificate.transmitterSerial), given(f.certificate.receiverSerial)},
                 {text(REPORT_HEIGHT), metres(f.certificate.transmitterHeightM), metres(f.certificate.receiverHeightM)}},
                true);
    // Letters are compared only when both units are present. With only the receiver present, the
    // report says the match is unknown. With only the transmitter, or with neither, it says
    // nothing.
    if (tx.present && rx.present && tx.letter != rx.letter)
        pages.paragraph(text(REPORT_LETTERS_DIFFER).arg(tx.letter, rx.letter), 10.5, true, WARNING_INK, points(8));
    else if (tx.present && rx.present)
        pages.paragraph(text(REPORT_LETTERS_MATCH), 10.5, false, Qt::black, points(8));
    else if (rx.present)
        pages.paragraph(text(REPORT_LETTERS_UNKNOWN), 10.5, false, Qt::black, points(8));
}

// Thresholds print with one decimal, unlike the two decimals volts() uses.
QString thresholdVolts(TPosPorog t) { return QString::number(porogVolts(t), 'f', 1) + text(REPORT_VOLT_UNIT); }

// The threshold the walk test ran at, which its rows were judged against; a later change is
// said as such, never printed in its place.
QString thresholdText(const RecordSummary& r)
{
    // Collects thresholds in crossing order, dropping only consecutive repeats: thresholds A, A,
    // B, A give "A, B, A" joined by REPORT_THRESHOLD_THEN.
    std::vector<TPosPorog> during;
    for (const RecordSummary::Crossing& c : r.walk)
        if (during.empty() || during.back() != c.threshold)
            during.push_back(c.threshold);
    if (during.empty())
        return r.thresholdKnown ? thresholdVolts(r.threshold) : noneText();
    QStringList walked;
    for (TPosPorog t : during)
        walked << thresholdVolts(t);
    QString s = text(REPORT_THRESHOLD_WALK).arg(walked.join(text(REPORT_THRESHOLD_THEN)));
    // A later change is added only when the current threshold is known and differs from the last
    // one walked.
    if (r.thresholdKnown && r.threshold != during.back())
        s += text(REPORT_THRESHOLD_AFTER).arg(thresholdVolts(r.threshold));
    return s;
}

void settingsPart(Pages& pages, const ReportFacts& f, const RecordSummary& r)
{
    pages.heading(text(REPORT_SECTION_SETTINGS));
    // Range and mode are printed as they come in facts, without printableText.
    pages.table(TWO_COLUMNS,
                {{text(REPORT_THRESHOLD), thresholdText(r)}, {text(REPORT_RANGE), f.range}, {text(REPORT_MODE), f.mode}},
                false);
}

void alignmentPart(Pages& pages, const RecordSummary& r)
{
    pages.heading(text(REPORT_SECTION_ALIGNMENT));
    if (!r.aligned) {
        pages.paragraph(text(REPORT_NO_ALIGNMENT), 10.5, false, Qt::black, points(8));
        return;
    }
    // What counts is where the signal was left; the maximum passed on the way is only a warning
    // when the signal was left out of the normal zone too.
    const SignalZone left = signalZone(r.alignLast);
    const bool leftNormal = left == SignalZone::Normal;
    // A row is red only when its own signal is outside the normal zone and the signal was also
    // left outside it. A left signal in the normal zone keeps both rows black.
    const auto ink = [leftNormal](TPosUstMarker s) {
        return signalZone(s) == SignalZone::Normal || leftNormal ? QColor() : WARNING_INK;
    };
    // The time of the maximum is added only when the record knew it.
    QString max = volts(ustVolts(r.alignMax)) + QStringLiteral(", ") + zoneFlagged(r.alignMax);
    if (!r.alignMaxTime.isEmpty())
        max += QStringLiteral(", ") + r.alignMaxTime;
    pages.table(TWO_COLUMNS,
                {{text(r.stillAligning ? REPORT_ALIGNMENT_NOW : REPORT_ALIGNMENT_END),
                  volts(ustVolts(r.alignLast)) + QStringLiteral(", ") + zoneFlagged(r.alignLast)},
                 {text(REPORT_ALIGNMENT_MAX), max}},
                false, {ink(r.alignLast), ink(r.alignMax)});
    if (!leftNormal)
        pages.paragraph(text(left == SignalZone::Weak ? REPORT_ALIGN_WEAK : REPORT_ALIGN_STRONG), 10.5, true,
                        WARNING_INK, points(8));
    else if (signalZone(r.alignMax) != SignalZone::Normal)
        pages.paragraph(text(REPORT_ALIGN_MAX_PASSED), 10, false, Qt::black, points(8));
}

// Peak minus threshold in volts. It is negative when the peak stayed under the threshold.
double marginOf(const RecordSummary::Crossing& c) { return poleVolts(c.peak) - porogVolts(c.threshold); }

const char* outcomeWord(CrossingOutcome o)
{
    switch (o) {
    case CrossingOutcome::Clear: return REPORT_OUTCOME_CLEAR;
    case CrossingOutcome::ThinMargin: return REPORT_OUTCOME_THIN;
    case CrossingOutcome::Missed: return REPORT_OUTCOME_MISSED;
    case CrossingOutcome::NoAlarm: return REPORT_OUTCOME_NO_ALARM;
    }
    // Reached only by a value outside the enumeration, which gets an empty word.
    return "";
}

// Told apart by the word in the last column too: a copy in black and white loses the inks.
QColor outcomeInk(CrossingOutcome o)
{
    // Clear is black, ThinMargin is amber, and every other outcome is red.
    switch (o) {
    case CrossingOutcome::Clear: return QColor();
    case CrossingOutcome::ThinMargin: return THIN_INK;
    default: return WARNING_INK;
    }
}

// Places in crossing order with repeats kept. crossingsAt and missingPlaces both take this list.
QStringList crossedAt(const RecordSummary& r)
{
    QStringList at;
    for (const RecordSummary::Crossing& c : r.walk)
        at << c.place;
    return at;
}

QString spanText(int ms)
{
    // Rounds milliseconds up to whole seconds: 1 ms gives 1 s, 59001 ms gives 60 s, printed as 1
    // minute, and 61500 ms gives 62 s, printed as 1 minute 2 seconds.
    const int s = (ms + 999) / 1000;
    if (s < 60)
        return text(REPORT_SPAN_S).arg(s);
    return s % 60 == 0 ? text(REPORT_SPAN_MIN).arg(s / 60) : text(REPORT_SPAN_MIN_S).arg(s / 60).arg(s % 60);
}

QString noiseText(const std::optional<JournalNoise>& n)
{
    // No noise figures prints REPORT_NOISE_NONE in place of the whole row's value.
    if (!n)
        return text(REPORT_NOISE_NONE);
    // The noise figures are plain ints, turned into TValPole before conversion to volts.
    const auto v = [](int field) { return volts(poleVolts(TValPole(field))); };
    return text(REPORT_NOISE_VALUE)
        .arg(spanText(n->durationMs), v(n->median), v(n->lowest), v(n->highest), v(n->peak),
             QString::number(n->falseAlarms));
}

// Who walked and how quiet the zone was before: what a crossing's figures are read against.
void walkerPart(Pages& pages, const RecordSummary& r)
{
    // A weight or height of zero or less prints the matching "no figure" text.
    const QString walker = (r.walkerKg > 0 ? text(REPORT_WALKER_KG).arg(r.walkerKg) : text(REPORT_WALKER_NO_KG))
                           + QStringLiteral(", ")
                           + (r.walkerCm > 0 ? text(REPORT_WALKER_CM).arg(r.walkerCm) : text(REPORT_WALKER_NO_CM));
    // The noise row turns red only when noise was measured and it raised at least one false alarm.
    const bool falseAlarms = r.noise && r.noise->falseAlarms > 0;
    pages.table(TWO_COLUMNS, {{text(REPORT_WALKER), walker}, {text(REPORT_NOISE), noiseText(r.noise)}}, false,
                {QColor(), falseAlarms ? WARNING_INK : QColor()});
}

// Each place of the checklist, whether it was required and how often it was crossed.
void placesPart(Pages& pages, const RecordSummary& r)
{
    // Without a checklist, nothing is printed, not even the heading.
    if (r.places.isEmpty())
        return;
    // counts is indexed like r.places, so counts[i] is how often place i was crossed.
    const QVector<int> counts = crossingsAt(r.places, crossedAt(r));
    std::vector<QStringList> rows{
        {text(WALK_COL_PLACE), text(REPORT_COL_REQUIRED), text(REPORT_COL_CROSSINGS), text(REPORT_COL_OUTCOME)}};
    std::vector<QColor> inks{QColor()};
    for (int i = 0; i < r.places.size(); ++i) {
        // Only a required place with no crossings counts as missing and turns red. An uncrossed
        // optional place is only marked skipped.
        const bool missing = r.places[i].required && counts[i] == 0;
        rows.push_back({printableText(placeLabel(r.places[i])), text(r.places[i].required ? REPORT_YES : REPORT_NO),
                        QString::number(counts[i]),
                        text(counts[i] > 0 ? REPORT_PLACE_DONE : missing ? REPORT_PLACE_MISSING : REPORT_PLACE_SKIPPED)});
        inks.push_back(missing ? WARNING_INK : QColor());
    }
    // The heading stays with its table, never left at the foot of a page.
    pages.together([&](Pages& p) {
        p.heading(text(REPORT_SECTION_PLACES));
        p.table({0.5, 0.15, 0.15, 0.2}, rows, true, inks);
    });
}

void walkPart(Pages& pages, const ReportFacts& f, const RecordSummary& r, const QImage& chart)
{
    pages.heading(text(REPORT_SECTION_WALK));
    walkerPart(pages, r);
    // With no crossings, the walker table still prints, followed by the no-walk note. No crossing
    // table, places table, verdict or chart follows.
    if (r.walk.empty()) {
        pages.paragraph(text(REPORT_NO_WALK), 10.5, false, Qt::black, points(8));
        return;
    }
    std::vector<QStringList> rows{{text(WALK_COL_NUMBER), text(WALK_COL_TIME), text(WALK_COL_PLACE),
                                   text(WALK_COL_PEAK), text(REPORT_COL_THRESHOLD), text(WALK_COL_MARGIN),
                                   text(WALK_COL_ALARM), text(REPORT_COL_OUTCOME)}};
    std::vector<QColor> inks{QColor()};
    WalkVerdict v;
    QStringList noAlarm;
    int n = 0;
    for (const RecordSummary::Crossing& c : r.walk) {
        // Three cases: no alarm, an alarm with its delay in seconds to one decimal (1500 ms gives
        // 1.5), and an alarm whose delay is not known.
        const QString alarm = !c.detected ? text(WALK_ALARM_NO)
                              : c.delayMs ? text(WALK_ALARM_YES).arg(QString::number(*c.delayMs / 1000.0, 'f', 1))
                                          : text(WALK_ALARM_YES_NO_DELAY);
        // The margin as a share of the threshold: a peak of 3.0 V at a 2.0 V threshold gives +1.00
        // V and 1.0 / 2.0 = 0.5, printed "50 %".
        const double share = marginOf(c) / porogVolts(c.threshold);
        const CrossingOutcome outcome = crossingOutcome(c.peak, c.threshold, c.detected, r.margin);
        rows.push_back({QString::number(++n), c.time, printableText(c.place), volts(poleVolts(c.peak)),
                        thresholdVolts(c.threshold),
                        margin(marginOf(c)) + QStringLiteral(" (") + percent(share) + QStringLiteral(")"), alarm,
                        text(outcomeWord(outcome))});
        inks.push_back(outcomeInk(outcome));
        // Tallies the outcome for the verdict. Crossings that raised no alarm are kept by their
        // 1-based table number for the warning below.
        v.count(outcome);
        if (outcome == CrossingOutcome::NoAlarm)
            noAlarm << QString::number(n);
    }
    pages.table({0.05, 0.1, 0.24, 0.1, 0.09, 0.17, 0.12, 0.13}, rows, true, inks);
    // The legend states the thin-margin share as whole percent: r.margin = 0.2 prints 20.
    pages.paragraph(text(REPORT_OUTCOME_LEGEND).arg(std::lround(r.margin * 100)), 9, false, FOOTER_INK, points(6));
    placesPart(pages, r);
    // Missing places come from the same crossing list the places table counted.
    v.missing = missingPlaces(r.places, crossedAt(r));

    QString counts = text(REPORT_WALK_COUNTS)
                         .arg(v.detected)
                         .arg(v.crossings)
                         .arg(v.withMargin)
                         .arg(std::lround(r.margin * 100));
    if (!v.missing.isEmpty())
        counts += text(REPORT_WALK_MISSING).arg(v.missing.join(QStringLiteral("; ")));
    std::vector<QStringList> verdict{
        {text(REPORT_WALK_RESULT),
         text(v.passed() ? REPORT_WALK_PASSED : REPORT_WALK_FAILED) + QStringLiteral(": ") + counts}};
    // The threshold the crossings argue for needs the rest level too: a live session's only.
    // A crossing that raised no alarm over the threshold argues for none.
    if (r.restKnown && v.noAlarm < v.crossings) {
        const TValPole weakest = weakestThresholdMatter(
            r.walk, [](const RecordSummary::Crossing& c) { return c.peak; },
            [&r](const RecordSummary::Crossing& c) {
                return crossingOutcome(c.peak, c.threshold, c.detected, r.margin);
            });
        // The background's peak bounds the threshold from below as the rest level does.
        const TValPole quiet = std::max<TValPole>(r.restHighest, r.noise ? TValPole(r.noise->peak) : TValPole(0));
        const ThresholdAdvice a = thresholdAdvice(weakest, quiet, r.margin);
        // When advice is possible, the range prints highest first, then lowest, in volts.
        // Otherwise REPORT_WALK_NO_ADVICE is printed.
        QString advice = a.possible ? text(REPORT_WALK_ADVICE_VALUE)
                                          .arg(volts(porogVolts(a.highest)), volts(porogVolts(a.lowest)))
                                    : text(REPORT_WALK_NO_ADVICE);
        // A note is added when there is advice while some crossings raised no alarm.
        if (a.possible && v.noAlarm > 0)
            advice += text(REPORT_WALK_ADVICE_OTHERS);
        verdict.push_back({text(REPORT_WALK_ADVICE), advice});
        verdict.push_back({text(REPORT_REST), text(REPORT_REST_VALUE)
                                                  .arg(volts(poleVolts(r.restMedian)), volts(poleVolts(r.restLowest)),
                                                       volts(poleVolts(r.restHighest)))});
    }
    // Only the first row, the result, is inked red on failure. The advice and rest rows have no
    // ink of their own and stay black.
    pages.table(TWO_COLUMNS, verdict, false, {v.passed() ? QColor() : WARNING_INK});
    // Lists the crossings with no alarm by number, together with the range setting.
    if (!noAlarm.isEmpty())
        pages.paragraph(text(REPORT_NO_ALARM).arg(noAlarm.join(QStringLiteral(", ")), f.range), 10.5, true,
                        WARNING_INK, points(6));
    pages.paragraph(text(WALK_PRACTICE), 9, false, FOOTER_INK, points(6));
    // Without a chart, neither its heading nor its picture is printed. drawCommissioningRecord
    // always passes a null image.
    if (!chart.isNull()) {
        // The heading goes with its chart, never left at the foot of a page.
        pages.together([&](Pages& p) {
            p.heading(text(REPORT_SECTION_WALK_CHART));
            p.picture(chart);
        });
    }
}

// Tallies the same outcomes and missing places walkPart uses, from the summary alone. The
// conclusion can then state the walk result without the walk section, and both parts must judge
// alike.
WalkVerdict verdictOf(const RecordSummary& r)
{
    WalkVerdict v;
    for (const RecordSummary::Crossing& c : r.walk)
        v.count(crossingOutcome(c.peak, c.threshold, c.detected, r.margin));
    v.missing = missingPlaces(r.places, crossedAt(r));
    return v;
}

QString checkText(bool checked) { return text(checked ? REPORT_CHECKED : REPORT_NOT_CHECKED); }

// The verdict, the checks at the control panel and the signatures under them, on one page: a
// signature never stands on a page of its own, away from what it signs.
void conclusionPart(Pages& pages, const ReportFacts& f, const RecordSummary* r)
{
    pages.heading(text(REPORT_SECTION_CONCLUSION));
    // With no summary or no crossings, the walk line says none was done, and passed stays false,
    // so that row is red.
    QString walk = text(REPORT_NO_WALK_SHORT);
    bool passed = false;
    if (r && !r->walk.empty()) {
        const WalkVerdict v = verdictOf(*r);
        passed = v.passed();
        walk = text(passed ? REPORT_WALK_PASSED : REPORT_WALK_FAILED) + QStringLiteral(": ")
               + text(REPORT_WALK_COUNTS).arg(v.detected).arg(v.crossings).arg(v.withMargin).arg(std::lround(r->margin * 100));
        if (!v.missing.isEmpty())
            walk += text(REPORT_WALK_MISSING).arg(v.missing.join(QStringLiteral("; ")));
    }
    const SectionCertificate& c = f.certificate;
    // A checked lid with a recorded sighting prints that sighting. Otherwise only checked or not
    // checked is printed.
    const QString lid = c.lidChecked && !f.lidSeen.isEmpty() ? text(REPORT_LID_SEEN).arg(f.lidSeen) : checkText(c.lidChecked);
    pages.table(TWO_COLUMNS,
                {{text(REPORT_WALK_LINE), walk},
                 {text(REPORT_CHECK_ALARM), checkText(c.alarmAtPanel)},
                 {text(REPORT_CHECK_LID), lid},
                 {text(REPORT_CHECK_POWER), checkText(c.powerChecked)}},
                false,
                {passed ? QColor() : WARNING_INK, c.alarmAtPanel ? QColor() : WARNING_INK,
                 c.lidChecked ? QColor() : WARNING_INK, c.powerChecked ? QColor() : WARNING_INK});
    pages.heading(text(REPORT_SECTION_SIGNATURES));
    // 10 pt of space before and after the signature table leaves room to sign.
    pages.skip(points(10));
    const QString witness = printableText(c.witness);
    // An empty witness prints the REPORT_SIGN_BLANK placeholder on the signature line. The
    // installer's name is printed even when empty.
    pages.table(TWO_COLUMNS,
                {{text(REPORT_SIGN_INSTALLER), text(REPORT_SIGN_LINE).arg(printableText(f.installer))},
                 {text(REPORT_SIGN_CUSTOMER),
                  text(REPORT_SIGN_LINE).arg(witness.isEmpty() ? text(REPORT_SIGN_BLANK) : witness)}},
                false);
    pages.skip(points(10));
    const QString when = dateText(f.at);
    // With no port, the journal variant omits the port and the baud. The port is cleaned, and the
    // baud is printed as given.
    pages.paragraph(f.port.isEmpty() ? text(REPORT_FOOTER_JOURNAL).arg(f.model, f.version, when)
                                     : text(REPORT_FOOTER).arg(printableText(f.port), f.baud, f.model, f.version, when),
                    8, false, FOOTER_INK);
}

void layRecord(Pages& pages, const ReportFacts& facts, const RecordSummary* receiver, const QImage& walkChart)
{
    // Header and pair always come first, and conditions and conclusion always come last. The
    // receiver's three sections sit between them only when a summary exists.
    headerPart(pages, facts);
    pairPart(pages, facts);
    if (receiver) {
        settingsPart(pages, facts, *receiver);
        alignmentPart(pages, *receiver);
        walkPart(pages, facts, *receiver, walkChart);
    }
    pages.heading(text(REPORT_SECTION_CONDITIONS));
    // Conditions keep their line breaks. Empty conditions print REPORT_NO_CONDITIONS.
    const QString conditions = printableText(facts.conditions, true);
    pages.paragraph(conditions.isEmpty() ? text(REPORT_NO_CONDITIONS) : conditions, 10.5, false, Qt::black,
                    points(10));
    // The conclusion with its signatures moves to a new page when the rest of this one cannot hold
    // it.
    pages.together([&](Pages& p) { conclusionPart(p, facts, receiver); });
}

// The heading is built and shortened once and shared by both passes. The two layRecord calls take
// identical input, so the real pass fills exactly the pages the dry pass counted.
void drawRecord(QPdfWriter& writer, QPainter& painter, const ReportFacts& facts, const RecordSummary* receiver,
                const QImage& walkChart)
{
    const QString site = printableText(facts.site), section = printableText(facts.section);
    QString heading = text(REPORT_PAGE_HEADING)
                          .arg(section.isEmpty() ? text(REPORT_NOT_GIVEN) : section,
                               site.isEmpty() ? text(REPORT_NOT_GIVEN) : site);
    // One line: a long site name gives way in its middle, the section stays whole.
    painter.setFont(programFont(points(8)));
    heading = QFontMetricsF(painter.font(), &writer).elidedText(heading, Qt::ElideMiddle, painter.viewport().width());
    // A total of 0 makes this pass dry: it draws nothing and only counts pages.
    Pages counting(writer, painter, heading, 0);
    layRecord(counting, facts, receiver, walkChart);
    Pages pages(writer, painter, heading, counting.count());
    layRecord(pages, facts, receiver, walkChart);
}
}  // namespace

// The last sample gives the threshold and whether it is known. The alignment, crossings,
// checklist, walker, noise and rest figures come from the record and its walk test. Crossing times
// become times of day, and alarm delays are narrowed to int milliseconds.
RecordSummary summaryOf(const SessionRecord& record)
{
    RecordSummary r;
    // With no samples, thresholdKnown and threshold keep RecordSummary's defaults.
    if (const SessionSample* last = record.last()) {
        r.thresholdKnown = last->holds(ValueThreshold);
        r.threshold = last->threshold;
    }
    r.aligned = record.alignedThisSession();
    const SessionSample* last = record.last();
    r.stillAligning = last && last->aligning();
    r.alignLast = record.alignment().last;
    r.alignMax = record.alignment().max;
    r.alignMaxTime = timeOfDayText(record, record.alignment().maxMs);
    const WalkTest& walk = record.walk();
    r.margin = walk.margin();
    for (const WalkCrossing& c : walk.crossings()) {
        const auto delay = c.alarmDelayMs();
        r.walk.push_back({timeOfDayText(record, c.peakMs), c.place, c.peak, c.threshold, c.detected(),
                          delay ? std::optional<int>(int(*delay)) : std::nullopt});
    }
    r.places = walk.places();
    r.walkerKg = walk.walkerKg();
    r.walkerCm = walk.walkerCm();
    r.noise = walk.noise().figures();
    const RestLevel rest = walk.rest();
    // The rest level counts as known only when at least one rest sample was taken. Without it,
    // walkPart gives no threshold advice.
    r.restKnown = rest.samples > 0;
    r.restMedian = rest.median;
    r.restLowest = rest.lowest;
    r.restHighest = rest.highest;
    return r;
}

// Draws onto a painter and writer the caller set up and owns, with no walk chart.
void drawCommissioningRecord(QPainter& painter, QPdfWriter& pdf, const ReportFacts& facts,
                             const RecordSummary* receiver)
{
    drawRecord(pdf, painter, facts, receiver, QImage());
}

// Each unprintable character becomes a space. A newline survives only with keepLineBreaks;
// otherwise it too becomes a space, joining everything into one line.
QString printableText(const QString& s, bool keepLineBreaks)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (keepLineBreaks && c == QLatin1Char('\n'))
            out += c;
        else
            out += c.isPrint() ? c : QChar(QLatin1Char(' '));
    }
    // One space between words, and no space left at a line's ends.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.simplified();
    // For example, "  a\t\tb \n c" with line breaks kept becomes "a b\nc". Blank lines at the very
    // start or end are trimmed away.
    return lines.join(QLatin1Char('\n')).trimmed();
}

bool writeCommissioningReport(const QString& path, const ReportFacts& facts, const SessionRecord* receiver,
                              const QImage& walkChart, QString* error)
{
    // The target is opened before anything is drawn, so an unwritable path fails at once. error
    // must point somewhere on both failure paths.
    WholeFile file(path);
    if (!file.open()) {
        *error = text(MSG_FILE_NOT_WRITTEN).arg(path, file.errorString());
        return false;
    }
    // Drawn in memory first: the PDF writer says nothing when its device falls short.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(DPI);
        // A4 portrait with an 18 mm left margin and 15 mm on the other three sides.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setTitle(text(REPORT_TITLE));
        writer.setCreator(QStringLiteral("Dorvik_M_Wizard ") + facts.version);
        QPainter painter(&writer);
        // A summary is built only for a given receiver record. The pointer into the optional stays
        // valid for the whole drawRecord call.
        const std::optional<RecordSummary> summary =
            receiver ? std::optional<RecordSummary>(summaryOf(*receiver)) : std::nullopt;
        drawRecord(writer, painter, facts, summary ? &*summary : nullptr, walkChart);
    }
    // Success needs both the write and the commit. Either failure reports the path and the file's
    // error string.
    if (file.write(pdf.data()) && file.commit())
        return true;
    *error = text(MSG_FILE_NOT_WRITTEN).arg(path, file.errorString());
    return false;
}

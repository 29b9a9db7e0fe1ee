/*
 * Drives and shows the walk test held by a SessionRecord. The place box, margin box and walker
 * boxes write into the record's WalkTest, and refresh() reads it back into a six-column crossings
 * table, a verdict line, threshold advice and a noise line. setRecord attaches a record, or null
 * to blank the labels, and hands it the panel's place and margin, and its checklist and walker
 * where the record does not yet have them. showRows redraws only rows that may have changed,
 * tracked by FShownRows and FShownStamp; an all-ones stamp forces a full redraw. The place list is
 * the checklist's labels followed by places typed in, and edits to either are reported through
 * placesChanged and checklistChanged.
 */
#include "trend/WalkPanel.h"

#include "look/fonts.h"
#include "look/widgets.h"
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/PlacesDialog.h"
#include "trend/TrendText.h"
#include "trend/texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Every text in texts.h is a UTF-8 char array, so each caption and message passes through here on
// its way into a QString.
QString text(const char* t) { return QString::fromUtf8(t); }

// Read from a step or two away, as the panel's read-outs are.
constexpr int READING_PX = 16;
// The verdict's inks on the window's grey: 6.5 : 1 and 6.4 : 1.
const QColor PASSED_INK(0x00, 0x64, 0x00);
const QColor FAILED_INK(0xb0, 0x00, 0x00);

// Rounds a fraction to whole per cent: 0.123 gives lround(12.3) = 12, shown as "12 %". Halves
// round away from zero, so -0.125 gives -13.
QString percentText(double share) { return QString::number(std::lround(share * 100)) + QStringLiteral(" %"); }

// Fills the alarm column. A crossing without the unit's alarm reads as missed once it has ended
// and as under way before that. A detected one shows its alarm delay in seconds to one decimal, so
// 2400 ms gives "2.4", or the bare yes when no delay is known.
QString alarmText(const WalkCrossing& c)
{
    if (!c.detected())
        return text(c.ended ? WALK_ALARM_NO : WALK_UNDER_WAY);
    const auto delay = c.alarmDelayMs();
    return delay ? text(WALK_ALARM_YES).arg(QString::number(*delay / 1000.0, 'f', 1)) : text(WALK_ALARM_YES_NO_DELAY);
}

// A crossing that changed (grew, ended, raised its alarm) changes this.
std::uint64_t stampOf(const WalkCrossing& c)
{
    // Each field enters through its own shift or bit, and XOR with the others held still is
    // one-to-one, so a change in any one of them alone changes the stamp that showRows compares
    // with FShownStamp.
    return (std::uint64_t(c.endMs) << 24) ^ (std::uint64_t(c.peak) << 8) ^ (c.detected() ? 2 : 0) ^ (c.ended ? 1 : 0);
}
}  // namespace

WalkPanel::WalkPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("walkPanel"));
    cbPlace = new QComboBox(this);
    cbPlace->setObjectName(QStringLiteral("cbPlace"));
    // Editable, so a place off the checklist can be typed. InsertAtTop puts a typed entry first
    // when Enter is pressed, and the list is capped at 40 items.
    cbPlace->setEditable(true);
    cbPlace->setInsertPolicy(QComboBox::InsertAtTop);
    cbPlace->setMaxCount(40);
    bbPlaces = new QPushButton(text(WALK_BB_PLACES), this);
    bbPlaces->setObjectName(QStringLiteral("bbPlaces"));
    bbPlaces->setToolTip(text(HINT_WALK_PLACES));
    seMargin = new QSpinBox(this);
    seMargin->setObjectName(QStringLiteral("seMargin"));
    // Shown in whole per cent from 0 to 50 and stored in the walk test as a fraction.
    seMargin->setRange(0, 50);
    // DEFAULT_MARGIN is a fraction, so a value of 0.1 would show here as 10.
    seMargin->setValue(int(std::lround(WalkTest::DEFAULT_MARGIN * 100)));
    seMargin->setSuffix(text(WALK_MARGIN_SUFFIX));
    bbClear = new QPushButton(text(WALK_BB_CLEAR), this);
    bbClear->setObjectName(QStringLiteral("bbWalkClear"));
    // Asked once for the walk test; "—" until given.
    const auto walkerBox = [this](const char* name, int max, const char* suffix) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        // 0 is the minimum, where the special value text replaces the number, so 0 kg or 0 cm
        // stands for not given; setRecord relies on this.
        box->setRange(0, max);
        box->setSuffix(text(suffix));
        box->setSpecialValueText(text(WALK_NOT_GIVEN));
        box->setToolTip(text(HINT_WALKER));
        return box;
    };
    seWalkerKg = walkerBox("seWalkerKg", 200, WALK_KG_SUFFIX);
    seWalkerCm = walkerBox("seWalkerCm", 250, WALK_CM_SUFFIX);

    // Six columns: number, time, place, peak, margin and the unit's alarm. showRows fills them in
    // that order, and index 2, the place, is treated apart here, in showRows and in leastWidth.
    twCrossings = new QTableWidget(0, 6, this);
    twCrossings->setObjectName(QStringLiteral("twCrossings"));
    twCrossings->setHorizontalHeaderLabels({text(WALK_COL_NUMBER), text(WALK_COL_TIME), text(WALK_COL_PLACE),
                                            text(WALK_COL_PEAK), text(WALK_COL_MARGIN), text(WALK_COL_ALARM)});
    twCrossings->verticalHeader()->hide();
    twCrossings->setWordWrap(false);
    twCrossings->setFont(programFont(READING_PX));
    twCrossings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twCrossings->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One Tab stop: the arrows move inside, Tab goes on to the next control.
    twCrossings->setTabKeyNavigation(false);
    // The place gives way (its end elided, the whole in its tooltip); the figures, the margin
    // and the unit's alarm never do.
    twCrossings->setTextElideMode(Qt::ElideRight);
    // Every column fits its content except the place, which takes the room that is left;
    // leastWidth measures the same split.
    twCrossings->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    twCrossings->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // A 1-pixel least size lets the place column shrink almost to nothing rather than push the
    // other columns out of view.
    twCrossings->horizontalHeader()->setMinimumSectionSize(1);

    laVerdict = new QLabel(this);
    laVerdict->setObjectName(QStringLiteral("laWalkVerdict"));
    laAdvice = new QLabel(this);
    laAdvice->setObjectName(QStringLiteral("laWalkAdvice"));
    laNoise = new QLabel(this);
    laNoise->setObjectName(QStringLiteral("laNoise"));
    for (QLabel* l : {laVerdict, laAdvice, laNoise}) {
        l->setWordWrap(true);
        l->setFont(programFont(READING_PX));
    }
    // Field practice, where the advice is read; the table keeps the room.
    laAdvice->setToolTip(text(WALK_PRACTICE));

    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(text(WALK_LA_PLACE), this), 0, 0);
    controls->addWidget(cbPlace, 0, 1);
    controls->addWidget(bbPlaces, 0, 2);
    controls->addWidget(new QLabel(text(WALK_LA_MARGIN), this), 1, 0);
    controls->addWidget(seMargin, 1, 1);
    controls->addWidget(bbClear, 1, 2);
    auto* walker = new QHBoxLayout;
    walker->addWidget(seWalkerKg, 1);
    walker->addWidget(seWalkerCm, 1);
    controls->addWidget(new QLabel(text(WALK_LA_WALKER), this), 2, 0);
    controls->addLayout(walker, 2, 1, 1, 2);
    controls->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(controls);
    // Only the table takes the stretch, so the labels below keep their wrapped height.
    column->addWidget(twCrossings, 1);
    column->addWidget(laVerdict);
    column->addWidget(laAdvice);
    column->addWidget(laNoise);

    connect(cbPlace, &QComboBox::currentTextChanged, this, &WalkPanel::placeChosen);
    // The margin changes every row's colour. So, besides the fraction written to the walk test,
    // FShownRows 0 and an all-ones stamp make the refresh below repaint every row, even with no
    // record.
    connect(seMargin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int percent) {
        if (FRecord)
            FRecord->walk().setMargin(percent / 100.0);
        FShownRows = 0;
        FShownStamp = ~std::uint64_t(0);
        refresh();
    });
    connect(bbClear, &QPushButton::clicked, this, &WalkPanel::clearAsked);
    connect(bbPlaces, &QPushButton::clicked, this, &WalkPanel::editChecklist);
    // Both walker boxes go to one slot, which writes the pair together.
    for (QSpinBox* box : {seWalkerKg, seWalkerCm})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &WalkPanel::walkerChanged);
}

void WalkPanel::editChecklist()
{
    // A modal dialog: the checklist changes only on Accepted, and the signal then carries the list
    // as setChecklist stored it.
    PlacesDialog edit(this);
    edit.setPlaces(FChecklist);
    if (edit.exec() != QDialog::Accepted)
        return;
    setChecklist(edit.places());
    emit checklistChanged(FChecklist);
}

void WalkPanel::walkerChanged()
{
    // An ended session's walk test stands as it was made.
    if (FRecord && !FRecord->ended())
        FRecord->walk().setWalker(seWalkerKg->value(), seWalkerCm->value());
    // Refreshes even when nothing was written, as with no record or an ended session.
    refresh();
}

void WalkPanel::clearAsked()
{
    if (!FRecord)
        return;
    WalkTest& walk = FRecord->walk();
    // A walk test is the section's record: wiping it takes a second thought, and what is wiped
    // stays in the journal as cleared.
    if (!walk.crossings().empty()) {
        // The question shows the number of crossings, and Cancel is the default button. Any answer
        // but the wipe button returns without clearing.
        QMessageBox ask(QMessageBox::Question, text(WALK_CLEAR_TITLE),
                        text(WALK_CLEAR_ASK).arg(walk.crossings().size()), QMessageBox::NoButton, this);
        QPushButton* wipe = ask.addButton(text(WALK_CLEAR_YES), QMessageBox::DestructiveRole);
        ask.setDefaultButton(ask.addButton(text(WALK_CLEAR_NO), QMessageBox::RejectRole));
        ask.exec();
        if (ask.clickedButton() != wipe)
            return;
    }
    // Reached without a question when the test has no crossings.
    walk.clear();
    refresh();
}

void WalkPanel::setRecord(SessionRecord* record)
{
    FRecord = record;
    // Forgets what the table showed and empties it, so the next refresh writes all of the new
    // record's rows from row 0.
    FShownRows = 0;
    FShownStamp = ~std::uint64_t(0);
    twCrossings->setRowCount(0);
    if (record) {
        WalkTest& walk = record->walk();
        // The panel's place and margin become the record's, whether or not the session has ended.
        walk.setPlace(cbPlace->currentText().simplified());
        walk.setMargin(seMargin->value() / 100.0);
        // A walk test made keeps its checklist and its walker; one to come takes the panel's.
        if (!walk.started() && !record->ended())
            walk.setPlaces(FChecklist);
        // The walker is filled in only where both figures are 0, the boxes' not-given value, and
        // only while the session runs.
        if (walk.walkerKg() == 0 && walk.walkerCm() == 0 && !record->ended())
            walk.setWalker(seWalkerKg->value(), seWalkerCm->value());
        // Loading the record's figures must not run walkerChanged, which would write them back and
        // refresh before this method's own refresh.
        const QSignalBlocker kg(seWalkerKg), cm(seWalkerCm);
        seWalkerKg->setValue(walk.walkerKg());
        seWalkerCm->setValue(walk.walkerCm());
    }
    refresh();
}

void WalkPanel::setChecklist(const QVector<JournalPlace>& places)
{
    // Read before FChecklist changes, because places() counts as typed only the items that match
    // no current checklist label. Read afterwards, an old checklist place missing from the new
    // list would stay on as if it had been typed.
    const QStringList extra = this->places();
    FChecklist = places;
    // An ended session keeps the checklist its walk test was made with.
    if (FRecord && !FRecord->ended())
        FRecord->walk().setPlaces(places);
    fillPlaces(extra);
    // Makes the next showRows rewrite every row.
    FShownStamp = ~std::uint64_t(0);
    refresh();
}

void WalkPanel::fillPlaces(const QStringList& extra)
{
    // Rebuilds the list as checklist labels first, then any extra places not already on it, and
    // puts the typed text back. The blocker keeps clear() and addItem from reaching placeChosen,
    // so the record's place is set once, at the end.
    const QString current = cbPlace->currentText();
    const QSignalBlocker quiet(cbPlace);
    cbPlace->clear();
    for (const JournalPlace& p : FChecklist)
        cbPlace->addItem(placeLabel(p));
    for (const QString& p : extra)
        if (cbPlace->findText(p) < 0)
            cbPlace->addItem(p);
    // An empty text is not restored, so after setPlaces has cleared it the box keeps whatever the
    // rebuilt list leaves current.
    if (!current.isEmpty())
        cbPlace->setCurrentText(current);
    if (FRecord)
        FRecord->walk().setPlace(cbPlace->currentText().simplified());
}

void WalkPanel::setPlaces(const QStringList& places)
{
    const QSignalBlocker quiet(cbPlace);
    // Clearing first leaves fillPlaces no text to restore; the blocker keeps the clearing itself
    // away from placeChosen.
    cbPlace->clearEditText();
    fillPlaces(places);
}

int WalkPanel::leastWidth() const
{
    // The widest each fixed column can get, a few letters of the place, the frame and the
    // scroll bar.
    const QFontMetrics cell(twCrossings->font());
    const QFontMetrics head(twCrossings->horizontalHeader()->font());
    // Samples as wide as each column's content can get, with 8 as the wide digit. The place's
    // entry is empty and is skipped below.
    const QString widest[6] = {QStringLiteral("99"),
                               QStringLiteral("88:88:88"),
                               QString(),
                               voltsText(8.88),
                               marginText(-8.88) + QStringLiteral(" (-888 %)"),
                               text(WALK_ALARM_YES).arg(QStringLiteral("8.8"))};
    // Padding per column: the focus frame's margin plus 1 on each side, and 8 more.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, twCrossings) + 1) + 8;
    // Starts with the frame on both sides, a vertical scroll bar, and a sample word standing for a
    // few letters of the place column together with its padding.
    int width = 2 * twCrossings->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + padding
                + cell.horizontalAdvance(QStringLiteral("Середина"));
    // Each other column adds the larger of its widest sample and its header text plus 16, then its
    // padding: five more paddings on top of the place's one.
    for (int col = 0; col < 6; ++col)
        if (col != 2)
            width += std::max(cell.horizontalAdvance(widest[col]),
                              head.horizontalAdvance(twCrossings->horizontalHeaderItem(col)->text()) + 16)
                     + padding;
    return width;
}

QStringList WalkPanel::places() const
{
    // Returns the box's items that match no checklist label, in the box's order; setPlaces takes
    // this list back and placesChanged reports it.
    QStringList checklist;
    for (const JournalPlace& p : FChecklist)
        checklist << placeLabel(p);
    QStringList typed;
    for (int i = 0; i < cbPlace->count(); ++i)
        if (!checklist.contains(cbPlace->itemText(i)))
            typed << cbPlace->itemText(i);
    return typed;
}

void WalkPanel::placeChosen()
{
    // Typed text is one line in a table and in the settings file, whatever was pasted.
    const QString place = cbPlace->currentText().simplified();
    if (FRecord)
        FRecord->walk().setPlace(place);
    // Reported only once the simplified text is an item of the list, as after Enter inserts it,
    // not on every keystroke. An empty text is never reported.
    if (!place.isEmpty() && cbPlace->findText(place) >= 0)
        emit placesChanged(places());
}

void WalkPanel::refresh()
{
    // With no record only the labels are cleared; setRecord has already emptied the table.
    if (!FRecord) {
        laVerdict->clear();
        laAdvice->clear();
        laNoise->clear();
        return;
    }
    const WalkTest& walk = FRecord->walk();
    showRows(walk);
    const WalkVerdict v = walk.verdict();
    const int percent = seMargin->value();
    // The first case that matches wins. With no crossings, the line says whether the test is
    // stopped, learning its rest level or ready. A pass gives the count and the margin. If every
    // crossing was detected with the margin and the test still failed, only required places are
    // missing. Otherwise the counts are shown, followed by any missing places.
    if (v.crossings == 0)
        laVerdict->setText(text(!walk.running() ? WALK_STOPPED : walk.learning() ? WALK_LEARNING : WALK_READY));
    else if (v.passed())
        laVerdict->setText(text(WALK_PASSED).arg(v.crossings).arg(percent));
    else if (v.detected == v.crossings && v.withMargin == v.crossings)
        laVerdict->setText(text(WALK_FAILED_PLACES).arg(v.crossings).arg(percent) + QLatin1Char(' ')
                           + text(WALK_MISSING).arg(v.missing.join(QStringLiteral("; "))));
    else if (!v.missing.isEmpty())
        laVerdict->setText(text(WALK_FAILED).arg(v.detected).arg(v.crossings).arg(v.withMargin).arg(percent)
                           + QLatin1Char(' ') + text(WALK_MISSING).arg(v.missing.join(QStringLiteral("; "))));
    else
        laVerdict->setText(text(WALK_FAILED).arg(v.detected).arg(v.crossings).arg(v.withMargin).arg(percent));
    // Plain window text until the first crossing, then green for a pass and red for anything else.
    setTextColor(laVerdict, v.crossings == 0 ? palette().color(QPalette::WindowText)
                            : v.passed()     ? PASSED_INK
                                             : FAILED_INK);
    // The second argument is true only once there is a crossing.
    laVerdict->setFont(programFont(READING_PX, v.crossings > 0));

    laAdvice->setText(adviceText(walk, v));
    showNoise(walk);
}

void WalkPanel::showNoise(const WalkTest& walk)
{
    const NoiseWatch& noise = walk.noise();
    // Three states. While the watch runs, the line shows the time left, counted against the
    // record's elapsed time. Once the watch has figures, it shows their length, the median,
    // lowest, highest and peak in volts, and the false-alarm count. Otherwise the line is empty.
    const auto f = noise.figures();
    if (noise.running()) {
        laNoise->setText(text(NOISE_RUNNING).arg(minutesText(noise.remainingMs(FRecord->elapsedMs()))));
    } else if (f) {
        const auto v = [](int field) { return voltsText(poleVolts(TValPole(field))); };
        laNoise->setText(text(NOISE_FIGURES).arg(minutesText(std::uint32_t(f->durationMs)), v(f->median), v(f->lowest),
                                                 v(f->highest), v(f->peak), QString::number(f->falseAlarms)));
    } else {
        laNoise->clear();
    }
    // A false alarm is the unit's fault or the site's, and must be seen.
    setTextColor(laNoise, f && f->falseAlarms > 0 ? FAILED_INK : palette().color(QPalette::WindowText));
    // Hidden when empty, so it takes no room under the advice.
    laNoise->setVisible(!laNoise->text().isEmpty());
}

QString WalkPanel::adviceText(const WalkTest& walk, const WalkVerdict& v)
{
    if (v.crossings == 0)
        return {};
    const auto& all = walk.crossings();
    QString advice;
    const ThresholdAdvice a = walk.advice();
    // When a threshold fits, the advice gives the range of fitting thresholds, naming the highest
    // first.
    if (a.possible) {
        advice = text(WALK_ADVICE).arg(voltsText(porogVolts(a.highest)), voltsText(porogVolts(a.lowest)));
    } else if (v.noAlarm < v.crossings) {
        const TValPole weakest = weakestThresholdMatter(
            all, [](const WalkCrossing& c) { return c.peak; },
            [&walk](const WalkCrossing& c) { return c.outcome(walk.margin()); });
        advice = text(WALK_NO_ADVICE).arg(voltsText(poleVolts(weakest)), voltsText(poleVolts(walk.rest().highest)));
    }
    // No-alarm crossings get a note listing their 1-based numbers, ended crossings only: crossings
    // 2 and 5 give "2, 5".
    if (v.noAlarm == 0)
        return advice;
    QStringList numbers;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].ended && all[i].outcome(walk.margin()) == CrossingOutcome::NoAlarm)
            numbers << QString::number(i + 1);
    const QString note = text(WALK_NO_ALARM).arg(numbers.join(QStringLiteral(", ")));
    return advice.isEmpty() ? note : advice + QLatin1Char(' ') + note;
}

void WalkPanel::showRows(const WalkTest& walk)
{
    const auto& all = walk.crossings();
    // An empty test stamps 0, which never equals the all-ones reset value, so a forced redraw
    // still runs.
    const std::uint64_t stamp = all.empty() ? 0 : stampOf(all.back());
    // Same count and same last crossing: nothing to redraw.
    if (all.size() == FShownRows && stamp == FShownStamp)
        return;
    const bool grew = all.size() > FShownRows;
    twCrossings->setRowCount(int(all.size()));
    // Only the last crossing can still change; the earlier rows stand as they were written,
    // unless the margin asked for changed their colours.
    const std::size_t from = FShownStamp == ~std::uint64_t(0) || all.size() < FShownRows ? 0
                             : FShownRows ? FShownRows - 1 : 0;
    for (std::size_t i = from; i < all.size(); ++i) {
        const WalkCrossing& c = all[i];
        const QStringList cells{QString::number(i + 1), timeOfDayText(*FRecord, c.peakMs), c.place,
                                voltsText(poleVolts(c.peak)),
                                marginText(c.marginVolts()) + QStringLiteral(" (") + percentText(c.marginShare()) +
                                    QStringLiteral(")"),
                                alarmText(c)};
        // Under way and not yet detected: no colour. Ended without the alarm: red. Detected below
        // the margin asked for: amber. Otherwise green. The 1e-9 lets a share equal to the margin,
        // such as 0.1 against 0.1, count as meeting it despite floating-point rounding.
        const QColor shade = !c.ended && !c.detected() ? QColor()
                             : !c.detected()           ? QColor(255, 200, 200)
                             : c.marginShare() < walk.margin() - 1e-9 ? QColor(255, 236, 179)
                                                                      : QColor(214, 240, 214);
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (shade.isValid())
                item->setBackground(shade);
            // The place may be elided, so its whole text goes in the tooltip.
            if (col == 2)
                item->setToolTip(cells[col]);
            // setItem replaces the item the cell held before.
            twCrossings->setItem(int(i), col, item);
        }
    }
    FShownRows = all.size();
    FShownStamp = stamp;
    // Scrolls only when rows were added, so redrawing existing rows leaves the view where it was.
    if (grew)
        twCrossings->scrollToBottom();
}

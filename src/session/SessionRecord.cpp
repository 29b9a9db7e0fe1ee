/*
 * Keeps a session's samples and running summaries of them. add hands each sample to follow and to
 * the walk test, then appends it to a full-rate list. Samples that age out of that list, or exceed
 * its size limit, are merged into a coarser thinned list. at indexes both lists as one, thinned
 * first. dutySince rebuilds a summary over a stretch of them, while dutySession uses counts kept
 * from every sample.
 */
#include "session/SessionRecord.h"

#include "protocol/DetectorUnits.h"
#include "session/WalkTest.h"

#include <algorithm>

namespace {
// Returns the first value at which the running count reaches half the total. Example: 3 samples at
// 10 and 2 at 20 give a total of 5; at 10 the count is 3, and 2*3 >= 5, so the result is 10.
TValPole median(const std::array<std::uint64_t, 256>& counts, std::uint64_t total)
{
    if (total == 0)
        return 0;
    std::uint64_t seen = 0;
    for (std::size_t v = 0; v < counts.size(); ++v) {
        seen += counts[v];
        if (2 * seen >= total)
            return TValPole(v);
    }
    return 0;
}

// A setting or transmitter change keeps thinning from merging across it.
bool sameSettings(const SessionSample& a, const SessionSample& b)
{
    return a.mode == b.mode && a.threshold == b.threshold && a.letter == b.letter && a.range == b.range &&
           a.address == b.address && a.transmitter() == b.transmitter();
}

// What a thinned sample keeps of the polls it stands for: the strongest reading of its mode.
int strength(const SessionSample& s) { return s.aligning() ? s.signal : s.field; }

void countCrossing(DutySummary& summary, const Crossing& c)
{
    summary.smallestMarginVolts =
        summary.crossings == 0 ? c.marginVolts() : std::min(summary.smallestMarginVolts, c.marginVolts());
    ++summary.crossings;
}

void countPeak(DutySummary& summary, const SessionSample& s)
{
    // The first sample sets the peak even when it is below the default; a tie keeps the earlier
    // peak's time and threshold.
    if (summary.samples == 0 || s.field > summary.peak) {
        summary.peak = s.field;
        summary.peakMs = s.ms;
        summary.peakThreshold = s.threshold;
    }
    ++summary.samples;
}
}  // namespace

bool SessionSample::aboveThreshold() const { return field > porogInPole(threshold); }

double Crossing::marginVolts() const { return poleVolts(peak) - porogVolts(threshold); }

double DutySummary::peakMarginVolts() const { return poleVolts(peak) - porogVolts(peakThreshold); }

SessionRecord::SessionRecord(SessionClock clock)
    : FStartedAt(clock ? QDateTime::fromMSecsSinceEpoch(clock()) : QDateTime::currentDateTime()),
      FSiteClock(std::move(clock)),
      FWalk(std::make_unique<WalkTest>())
{
    FClock.start();
}

SessionRecord::~SessionRecord() = default;

std::uint32_t SessionRecord::elapsedMs() const
{
    if (FEndedMs)
        return *FEndedMs;
    // With a site clock, time is measured from the start that clock gave, floored at zero if the
    // clock runs back.
    if (FSiteClock)
        return std::uint32_t(qMax<qint64>(0, FSiteClock() - FStartedAt.toMSecsSinceEpoch()));
    return std::uint32_t(FClock.elapsed());
}

void SessionRecord::end()
{
    if (FEndedMs)
        return;
    // Both are stopped before FEndedMs is set, so they get live elapsed time; a second end returns
    // at once.
    FWalk->stop(elapsedMs());
    FWalk->noise().stop(elapsedMs());
    FEndedMs = elapsedMs();
}

TLitera SessionRecord::lastLetter() const { return size() ? last()->letter : FIdentifiedLetter; }

void SessionRecord::resetMaxHold()
{
    if (!FAlign.seen)
        return;
    FAlign.max = FAlign.last;
    FAlign.maxMs = FAlign.lastMs;
}

void SessionRecord::add(SessionSample s)
{
    if (FGapPending)
        s.flags |= SessionSample::AfterGap;
    FGapPending = false;
    // Time never runs back within a session, whatever the caller's clock did.
    if (!FWhole.empty())
        s.ms = std::max(s.ms, FWhole.back().ms);
    follow(s);
    FWalk->take(s);
    FWhole.push_back(s);
    // Full-rate samples more than WHOLE_MS older than the newest, or beyond WHOLE_MAX, move oldest
    // first, so the thinned list stays earlier in time.
    while (!FWhole.empty() && (FWhole.front().ms + WHOLE_MS < s.ms || FWhole.size() > WHOLE_MAX))
        thinOldest();
}

void SessionRecord::follow(const SessionSample& s)
{
    // The lid check at the control panel: the lid seen open, then closed again.
    if (s.carried(ValueState)) {
        // The close time is taken once, at the first sample without the lid bit after the bit was
        // seen set.
        if (s.state & BIT_KR_MASKA)
            FLidOpenSeen = true;
        else if (FLidOpenSeen && !FLidClosedMs)
            FLidClosedMs = s.ms;
    }
    if (s.duty()) {
        ++FFieldCounts[s.field];
        countPeak(FSession, s);
    }
    FCrossings.take(s, [this](const Crossing& c) { countCrossing(FSession, c); });

    if (s.aligning()) {
        // A new stretch of aligning restarts the maximum at its first signal, so an earlier
        // stretch's maximum does not carry over.
        if (!FWasAligning || !FAlign.seen || s.signal > FAlign.max) {
            FAlign.max = s.signal;
            FAlign.maxMs = s.ms;
        }
        FAlign.seen = true;
        FAlign.last = s.signal;
        FAlign.lastMs = s.ms;
    }
    FWasAligning = s.aligning();
}

void SessionRecord::thinOldest()
{
    const SessionSample s = FWhole.front();
    FWhole.pop_front();
    if (!FThinned.empty()) {
        SessionSample& kept = FThinned.back();
        // Merges only samples in the same THINNED_STEP_MS bucket; with a 1000 ms step, samples at
        // 2100 and 2900 both fall in bucket 2. A sample after a gap always starts a new entry.
        if (kept.ms / THINNED_STEP_MS == s.ms / THINNED_STEP_MS && sameSettings(kept, s) && !s.afterGap()) {
            // Alarm, state bits and value masks are ORed across merged polls, so what any one of
            // them saw survives.
            const std::uint8_t sticky = std::uint8_t((kept.flags | s.flags) & SessionSample::Alarm);
            const std::uint8_t state = std::uint8_t(kept.state | s.state);
            const std::uint16_t measured = std::uint16_t(kept.measured | s.measured);
            const std::uint16_t acknowledged = std::uint16_t(kept.acknowledged | s.acknowledged);
            const std::uint16_t held = std::uint16_t(kept.held | s.held);
            // The stronger reading replaces the kept sample whole, except that the kept sample's
            // after-gap mark stays.
            if (strength(s) > strength(kept)) {
                const std::uint8_t gap = kept.flags & SessionSample::AfterGap;
                kept = s;
                kept.flags |= gap;
            }
            kept.flags |= sticky;
            kept.state = state;
            kept.measured = measured;
            kept.acknowledged = acknowledged;
            kept.held = held;
            return;
        }
    }
    FThinned.push_back(s);
}

const SessionSample& SessionRecord::at(std::size_t i) const
{
    return i < FThinned.size() ? FThinned[i] : FWhole[i - FThinned.size()];
}

std::size_t SessionRecord::firstFrom(std::uint32_t ms) const
{
    const auto byTime = [](const SessionSample& s, std::uint32_t t) { return s.ms < t; };
    // The full-rate list is searched when its first sample is at or before ms. Otherwise the
    // thinned list is searched, whose end is where the full-rate list begins.
    if (!FWhole.empty() && FWhole.front().ms <= ms)
        return FThinned.size() + std::size_t(std::lower_bound(FWhole.begin(), FWhole.end(), ms, byTime) - FWhole.begin());
    return std::size_t(std::lower_bound(FThinned.begin(), FThinned.end(), ms, byTime) - FThinned.begin());
}

DutySummary SessionRecord::dutySince(std::uint32_t fromMs, std::vector<Crossing>* crossings) const
{
    DutySummary summary;
    std::array<std::uint64_t, 256> counts{};
    CrossingTracker tracker;
    const auto done = [&](const Crossing& c) {
        countCrossing(summary, c);
        if (crossings)
            crossings->push_back(c);
    };
    // Counts are rebuilt from the stored samples, so thinned stretches count one merged sample
    // instead of each poll.
    for (std::size_t i = firstFrom(fromMs), n = size(); i < n; ++i) {
        const SessionSample& s = at(i);
        tracker.take(s, done);
        if (!s.duty())
            continue;
        ++counts[s.field];
        countPeak(summary, s);
    }
    tracker.finish(done);
    summary.rest = median(counts, summary.samples);
    return summary;
}

DutySummary SessionRecord::dutySession() const
{
    DutySummary summary = FSession;
    // Uses counts taken from every added sample, so thinning does not affect it.
    summary.rest = median(FFieldCounts, summary.samples);
    // A crossing still under way counts as it stands.
    if (FCrossings.open())
        countCrossing(summary, FCrossings.current());
    return summary;
}

std::size_t SessionRecord::bytesHeld() const
{
    return FThinned.capacity() * sizeof(SessionSample) + FWhole.size() * sizeof(SessionSample);
}

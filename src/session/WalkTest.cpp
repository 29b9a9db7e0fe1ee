/*
 * Judges a walk test from the session's samples. While the test runs, duty samples wait SETTLE_MS
 * before joining the rest window. The window's histogram gives the median and the rise level that
 * opens a crossing. A crossing closes once the field has stayed near rest for RETURN_MS, and
 * alarms are matched to the latest crossing. The free functions then grade the crossings, tally a
 * verdict and scan the threshold steps for advice.
 */
#include "session/WalkTest.h"

#include "protocol/DetectorUnits.h"
#include "session/texts.h"

#include <algorithm>

CrossingOutcome crossingOutcome(TValPole peak, TPosPorog threshold, bool detected, double margin)
{
    // The 1e-9 lets a peak exactly at the margin count despite rounding. Threshold 2.0 V, peak 2.2
    // V and margin 0.10 give a share of 0.1, which is enough.
    const double share = (poleVolts(peak) - porogVolts(threshold)) / porogVolts(threshold);
    const bool enough = share >= margin - 1e-9;
    if (detected)
        return enough ? CrossingOutcome::Clear : CrossingOutcome::ThinMargin;
    return enough ? CrossingOutcome::NoAlarm : CrossingOutcome::Missed;
}

QString styleText(int style)
{
    static const char* const texts[WalkStyles] = {WALK_STYLE_UPRIGHT, WALK_STYLE_BENT, WALK_STYLE_CRAWL,
                                                  WALK_STYLE_RUN, WALK_STYLE_SLOW};
    // A style out of range falls back to upright.
    return QString::fromUtf8(texts[style >= 0 && style < WalkStyles ? style : StyleUpright]);
}

QString placeLabel(const WalkPlace& place) { return place.name.simplified() + QStringLiteral(", ") + styleText(place.style); }

QVector<WalkPlace> defaultPlaces()
{
    const auto place = [](const char* name, WalkStyle style, bool required) {
        return WalkPlace{QString::fromUtf8(name), style, required};
    };
    // A crawl is asked only where the site calls for it: the installer makes it required there.
    return {place(WALK_PLACE_MIDDLE, StyleUpright, true),   place(WALK_PLACE_MIDDLE, StyleBent, true),
            place(WALK_PLACE_NEAR_TX, StyleUpright, true),  place(WALK_PLACE_NEAR_RX, StyleUpright, true),
            place(WALK_PLACE_DIP, StyleBent, true),         place(WALK_PLACE_POST, StyleUpright, true),
            place(WALK_PLACE_MIDDLE, StyleCrawl, false)};
}

QVector<int> crossingsAt(const QVector<WalkPlace>& places, const QStringList& crossedAt)
{
    QVector<int> counts(places.size(), 0);
    // Places are matched whitespace-simplified and ignoring case. A place matching no label counts
    // nowhere.
    for (const QString& at : crossedAt)
        for (int i = 0; i < places.size(); ++i)
            if (at.simplified().compare(placeLabel(places[i]), Qt::CaseInsensitive) == 0)
                ++counts[i];
    return counts;
}

QStringList missingPlaces(const QVector<WalkPlace>& places, const QStringList& crossedAt)
{
    const QVector<int> counts = crossingsAt(places, crossedAt);
    QStringList missing;
    for (int i = 0; i < places.size(); ++i)
        if (places[i].required && counts[i] == 0)
            missing << placeLabel(places[i]);
    return missing;
}

void WalkVerdict::count(CrossingOutcome o)
{
    ++crossings;
    detected += o == CrossingOutcome::Clear || o == CrossingOutcome::ThinMargin;
    withMargin += o == CrossingOutcome::Clear;
    noAlarm += o == CrossingOutcome::NoAlarm;
}

double WalkCrossing::marginVolts() const { return poleVolts(peak) - porogVolts(threshold); }

double WalkCrossing::marginShare() const { return marginVolts() / porogVolts(threshold); }

std::optional<std::uint32_t> WalkCrossing::alarmDelayMs() const
{
    if (alarmMs == NONE || overMs == NONE)
        return std::nullopt;
    // The alarm and the field are separate requests of the poll cycle: the alarm may be read
    // before the field that caused it.
    return alarmMs > overMs ? alarmMs - overMs : 0;
}

void WalkTest::start(std::uint32_t ms)
{
    if (FRunning)
        return;
    FRunning = true;
    // A restart after a stop keeps the first start time and the crossings.
    if (!FStarted)
        FStartMs = ms;
    FStarted = true;
    // The rest level is learnt afresh: the zone may have changed while the test was stopped.
    FWindow.clear();
    // FRestCounts is left as it is, so rest() still covers the quiet stretches before the stop.
    FSettling.clear();
    FWindowCounts.fill(0);
    FOpen = false;
    FBelowSince = WalkCrossing::NONE;
}

void WalkTest::stop(std::uint32_t ms)
{
    if (!FRunning)
        return;
    if (FOpen)
        close(FLastMs);
    FRunning = false;
    FStopMs = ms;
}

void WalkTest::clear()
{
    // Assigning WalkTest{} wipes every field, so the settings, the noise watch and the earlier
    // cleared walks are copied out first. Crossings are archived only when there are any.
    const bool running = FRunning;
    const std::uint32_t now = FLastMs;
    const double margin = FMargin;
    const QString place = FPlace;
    const QVector<WalkPlace> places = FPlaces;
    const int kg = FWalkerKg, cm = FWalkerCm;
    const NoiseWatch noise = FNoise;
    std::vector<ClearedWalk> cleared = std::move(FCleared);
    if (FOpen)
        close(FLastMs);
    if (!FCrossings.empty())
        cleared.push_back({now, std::move(FCrossings)});
    *this = WalkTest{};
    FMargin = margin;
    FPlace = place;
    FPlaces = places;
    setWalker(kg, cm);
    FNoise = noise;
    FCleared = std::move(cleared);
    if (running)
        start(now);
}

bool WalkTest::learning() const
{
    // Settling samples count toward the span. If the first quiet sample comes at 0, learning ends
    // at the first sample at or after 2000 ms.
    if (FWindow.empty())
        return true;
    const std::uint32_t newest = FSettling.empty() ? FWindow.back().first : FSettling.back().first;
    return newest - FWindow.front().first < LEARN_MS;
}

TValPole WalkTest::restMedian() const { return fieldPercentile(FWindowCounts, FWindow.size(), 0.5); }

int WalkTest::riseLevel() const
{
    // Median 40 with an upper level of 43 gives 40 + max(6, 5) = 46.
    const int median = restMedian();
    const int noise = fieldPercentile(FWindowCounts, FWindow.size(), 1 - SPIKE_SHARE) - median;
    return median + std::max(2 * noise, MIN_RISE);
}

void WalkTest::take(const SessionSample& s)
{
    // The noise watch sees samples even while the test is stopped.
    FNoise.take(s);
    if (!FRunning)
        return;
    // The crossing is closed at the last sample before the gap or mode change.
    if (FOpen && (s.afterGap() || !s.duty()))
        close(FLastMs);
    if (s.duty())
        follow(s);
    noteAlarm(s);
    FPrevAlarm = s.alarm();
    FLastMs = s.ms;
}

void WalkTest::settle(std::uint32_t now)
{
    // A quiet sample at 5000 ms joins on the first sample at or after 6000 ms.
    while (!FSettling.empty() && FSettling.front().first + SETTLE_MS <= now) {
        learn(FSettling.front().first, FSettling.front().second);
        FSettling.pop_front();
    }
}

void WalkTest::learn(std::uint32_t ms, TValPole field)
{
    FWindow.emplace_back(ms, field);
    ++FWindowCounts[field];
    ++FRestCounts[field];
    while (FWindow.front().first + REST_WINDOW_MS < ms) {
        --FWindowCounts[FWindow.front().second];
        FWindow.pop_front();
    }
}

void WalkTest::follow(const SessionSample& s)
{
    if (!FOpen) {
        settle(s.ms);
        // While a crossing is open, nothing is settled or queued, so the rest level holds still
        // through it.
        if (learning() || s.field < riseLevel()) {
            FSettling.emplace_back(s.ms, s.field);
            return;
        }
        // What led up to it was the walker nearing, not rest.
        FSettling.clear();
        FOpen = true;
        FBelowSince = WalkCrossing::NONE;
        WalkCrossing c;
        c.startMs = c.endMs = c.peakMs = s.ms;
        c.peak = s.field;
        c.threshold = s.threshold;
        c.place = FPlace;
        FCrossings.push_back(c);
    }
    WalkCrossing& c = FCrossings.back();
    c.endMs = s.ms;
    if (s.field > c.peak) {
        c.peak = s.field;
        c.peakMs = s.ms;
        c.threshold = s.threshold;
    }
    if (c.overMs == WalkCrossing::NONE && s.aboveThreshold())
        c.overMs = s.ms;
    // Halfway back to rest is back: the hysteresis keeps a noisy return from ending and
    // starting crossings at every poll.
    const int median = restMedian();
    // A median of 40 and a rise level of 46 put the return level at 43.
    const bool back = s.field <= median + (riseLevel() - median) / 2;
    if (!back) {
        FBelowSince = WalkCrossing::NONE;
        return;
    }
    if (FBelowSince == WalkCrossing::NONE)
        FBelowSince = s.ms;
    // The crossing closes when the field came back, so the wait is not counted in it.
    if (s.ms - FBelowSince >= RETURN_MS)
        close(FBelowSince);
}

void WalkTest::close(std::uint32_t ms)
{
    WalkCrossing& c = FCrossings.back();
    c.endMs = std::max(c.startMs, std::min(ms, c.endMs));
    c.ended = true;
    FOpen = false;
    FBelowSince = WalkCrossing::NONE;
}

void WalkTest::noteAlarm(const SessionSample& s)
{
    if (FCrossings.empty() || !s.alarm() || s.transmitter())
        return;
    WalkCrossing& c = FCrossings.back();
    if (c.detected())
        return;
    // With an end at 10000 ms, an alarm at 11200 ms counts and one at 11600 ms does not. Only the
    // first counting alarm is kept.
    const bool within = FOpen || s.ms <= c.endMs + ALARM_GRACE_MS;
    // An alarm still held from an earlier crossing says nothing of this one, unless the field
    // is over the threshold now and would have raised it anyway.
    if (within && (!FPrevAlarm || (s.duty() && s.aboveThreshold())))
        c.alarmMs = s.ms;
}

RestLevel WalkTest::rest() const
{
    RestLevel r;
    // These totals cover every quiet sample learnt since the last clear.
    for (std::uint64_t n : FRestCounts)
        r.samples += std::size_t(n);
    if (r.samples == 0)
        return r;
    r.median = fieldPercentile(FRestCounts, r.samples, 0.5);
    r.lowest = fieldPercentile(FRestCounts, r.samples, SPIKE_SHARE);
    r.highest = fieldPercentile(FRestCounts, r.samples, 1 - SPIKE_SHARE);
    return r;
}

WalkVerdict WalkTest::verdict() const
{
    WalkVerdict v;
    for (const WalkCrossing& c : FCrossings)
        v.count(c.outcome(FMargin));
    v.missing = missingPlaces(FPlaces, crossedAt());
    return v;
}

QStringList WalkTest::crossedAt() const
{
    QStringList at;
    for (const WalkCrossing& c : FCrossings)
        at << c.place;
    return at;
}

ThresholdAdvice WalkTest::advice() const
{
    const TValPole weakest = weakestThresholdMatter(
        FCrossings, [](const WalkCrossing& c) { return c.peak; },
        [this](const WalkCrossing& c) { return c.outcome(FMargin); });
    // Nothing a threshold answers for: there is nothing to advise.
    if (FCrossings.empty() || verdict().noAlarm == FCrossings.size())
        return {};
    TValPole quiet = rest().highest;
    if (const auto background = FNoise.figures())
        quiet = std::max<TValPole>(quiet, TValPole(background->peak));
    return thresholdAdvice(weakest, quiet, FMargin);
}

ThresholdAdvice thresholdAdvice(TValPole weakestPeak, TValPole restHighest, double margin)
{
    ThresholdAdvice a;
    const double weakest = poleVolts(weakestPeak), rest = poleVolts(restHighest);
    bool anyHigh = false, anyLow = false;
    // With margin 0.1, a weakest peak of 2.2 V allows steps up to 2.0 V, and a quiet level of 1.0
    // V needs 1.1 V or more.
    for (TPosPorog t = 0; t <= POROG_MAX; ++t) {
        const double volts = porogVolts(t);
        if (weakest >= volts * (1 + margin) - 1e-9) {
            a.highest = t;
            anyHigh = true;
        }
        if (!anyLow && volts >= rest * (1 + margin) - 1e-9) {
            a.lowest = t;
            anyLow = true;
        }
    }
    // possible is false when either side finds no step or the two ranges do not meet.
    a.possible = anyHigh && anyLow && a.highest >= a.lowest;
    return a;
}

/*
 * Times a watch over the session's samples. start clears everything and opens a window, and take
 * histograms each duty sample and counts rising alarm edges until the window closes. stop may
 * close the window early, and figures reads percentiles, peak and false-alarm count from the
 * histogram.
 */
#include "session/NoiseWatch.h"

#include <algorithm>

void NoiseWatch::start(std::uint32_t ms, std::uint32_t durationMs)
{
    *this = NoiseWatch{};
    FRunning = FStarted = true;
    FStartMs = FLastMs = ms;
    // A zero duration becomes 1 ms, so the window still has an end that take and remainingMs can
    // reach.
    FDurationMs = std::max<std::uint32_t>(durationMs, 1);
}

void NoiseWatch::stop(std::uint32_t ms)
{
    if (!FRunning)
        return;
    FRunning = false;
    // The duration only ever shrinks here, to the time up to the later of ms and the last sample
    // taken.
    FDurationMs = std::min(FDurationMs, std::max(ms, FLastMs) - FStartMs);
}

std::uint32_t NoiseWatch::remainingMs(std::uint32_t now) const
{
    if (!FRunning)
        return 0;
    const std::uint32_t passed = now > FStartMs ? now - FStartMs : 0;
    return passed >= FDurationMs ? 0 : FDurationMs - passed;
}

void NoiseWatch::take(const SessionSample& s)
{
    if (!FRunning || s.transmitter())
        return;
    // A sample at or past the window's end closes the watch without being counted, and it sets
    // FLastMs to that end.
    if (s.ms >= FStartMs + FDurationMs) {
        FLastMs = FStartMs + FDurationMs;
        FRunning = false;
        return;
    }
    FLastMs = s.ms;
    if (s.duty()) {
        ++FCounts[s.field];
        ++FSamples;
        FPeak = std::max(FPeak, s.field);
    }
    // An alarm held from before the watch began was not raised during it.
    const bool alarm = s.alarm();
    if (alarm && !FPrevAlarm && FSeen)
        ++FFalseAlarms;
    FPrevAlarm = alarm;
    FSeen = true;
}

std::optional<NoiseFigures> NoiseWatch::figures() const
{
    if (FSamples == 0)
        return std::nullopt;
    NoiseFigures f;
    // While running, the time up to the last sample; once stopped, the possibly shortened
    // duration.
    f.durationMs = int(FRunning ? FLastMs - FStartMs : FDurationMs);
    f.median = fieldPercentile(FCounts, FSamples, 0.5);
    f.lowest = fieldPercentile(FCounts, FSamples, SPIKE_SHARE);
    f.highest = fieldPercentile(FCounts, FSamples, 1 - SPIKE_SHARE);
    f.peak = FPeak;
    f.falseAlarms = FFalseAlarms;
    return f;
}

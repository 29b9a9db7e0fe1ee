#pragma once
// The field watched for a while with nobody in the zone, before the walk: where it rests, how
// far it wanders, its highest peak, and every alarm the unit raised meanwhile. Each of those
// alarms is a false one: nobody was there to cause it.
#include "journal/JournalSession.h"
#include "session/SessionRecord.h"

#include <array>
#include <cstdint>
#include <optional>

// In the wire's units, as the journal keeps them.
using NoiseFigures = JournalNoise;

// The field value under which share of the counted samples lie.
template <class Counts>
TValPole fieldPercentile(const Counts& counts, std::uint64_t total, double share)
{
    std::uint64_t seen = 0;
    for (std::size_t v = 0; v < counts.size(); ++v) {
        seen += counts[v];
        if (total > 0 && double(seen) >= share * double(total))
            return TValPole(v);
    }
    return 0;
}

// A spread leaves out the odd spike, the lowest and highest 2 % of the samples; a peak keeps it.
constexpr double SPIKE_SHARE = 0.02;

class NoiseWatch {
public:
    // Two minutes: long enough for a gust or a passing vehicle to show.
    static constexpr std::uint32_t DEFAULT_MS = 120000;

    void start(std::uint32_t ms, std::uint32_t durationMs);
    // Ends the watch early; what was seen so far stands, with the time it really took.
    void stop(std::uint32_t ms);
    bool running() const { return FRunning; }
    bool started() const { return FStarted; }
    std::uint32_t durationMs() const { return FDurationMs; }
    std::uint32_t remainingMs(std::uint32_t now) const;

    // Every sample of the session; the watch ends by itself when its time is up.
    void take(const SessionSample& s);

    // What the watch saw; none before it saw the field.
    std::optional<NoiseFigures> figures() const;

private:
    bool FRunning = false, FStarted = false;
    std::uint32_t FStartMs = 0, FDurationMs = DEFAULT_MS, FLastMs = 0;
    bool FSeen = false, FPrevAlarm = false;
    int FFalseAlarms = 0;
    TValPole FPeak = 0;
    std::uint64_t FSamples = 0;
    std::array<std::uint64_t, 256> FCounts{};
};

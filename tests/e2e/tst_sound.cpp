// What the laptop actually sounds, heard through a real sound server: the test's own PulseAudio
// daemon with a null sink, whose monitor is recorded while the real program plays against the
// simulated unit. An alarm player that records calls cannot tell that nothing is heard; this can.
// Every judgement is made on the recorded samples, by counting cycles and bursts in them, so
// the verdicts do not depend on how fast the machine runs.
#include "ProgramWithUnit.h"
#include "SoundServer.h"
#include "WindowProbe.h"
#include "look/widgets.h"
#include "panel/AimingTone.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int RATE = SoundServer::RATE;
// A ceiling for a loaded machine, not a pace: each wait ends as soon as its condition holds.
constexpr int PATIENCE_MS = 60000;

constexpr std::size_t samplesIn(int ms) { return std::size_t(RATE) * std::size_t(ms) / 1000; }

// Where sound begins at or after from: the first sample well above silence; size() if none.
std::size_t onset(const std::vector<float>& s, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (std::abs(s[i]) > 0.05f)
            return i;
    return s.size();
}

// One period of a tone, from one rising zero crossing to the next (interpolated between
// samples): where it ends, its pitch, and its loudest sample.
struct Cycle {
    double end;
    double hz;
    float peak;
};

std::vector<Cycle> cycles(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    std::vector<Cycle> out;
    double last = -1;
    float peak = 0;
    const std::size_t end = std::min(to, s.size());
    for (std::size_t i = std::max<std::size_t>(from, 1); i < end; ++i) {
        peak = std::max(peak, std::abs(s[i]));
        // No cycle spans a gap, should the output ever run dry: a wave cut off into silence
        // would otherwise pass for a short cycle, a pitch that was never played.
        if (s[i - 1] == 0 && s[i] == 0) {
            last = -1;
            continue;
        }
        const bool rising = s[i - 1] < 0 && (s[i] > 0 || (s[i] == 0 && i + 1 < end && s[i + 1] > 0));
        if (rising) {
            const double at = double(i - 1) + double(s[i - 1]) / double(s[i - 1] - s[i]);
            if (last >= 0)
                out.push_back({at, RATE / (at - last), peak});
            last = at;
            peak = 0;
        }
    }
    return out;
}

// The value below which the given share of the values lies.
template<typename F>
double quantile(const std::vector<Cycle>& c, F value, double share)
{
    std::vector<double> v;
    for (const Cycle& x : c)
        v.push_back(value(x));
    if (v.empty())
        return 0;
    const auto at = v.begin() + std::ptrdiff_t(share * double(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

double pitch(const std::vector<Cycle>& c) { return quantile(c, [](const Cycle& x) { return x.hz; }, 0.5); }
double highest(const std::vector<Cycle>& c)
{
    double h = 0;
    for (const Cycle& x : c)
        h = std::max(h, x.hz);
    return h;
}

// The cycles that end at or after `from` samples into the stretch.
std::vector<Cycle> after(const std::vector<Cycle>& c, double from)
{
    std::vector<Cycle> out;
    std::copy_if(c.begin(), c.end(), std::back_inserter(out), [&](const Cycle& x) { return x.end >= from; });
    return out;
}

// How often the loudness swells and sinks over the cycles, per second: the downward passes of
// the cycles' peaks through the middle of their range. A steady tone has none.
double swellsPerSecond(const std::vector<Cycle>& c)
{
    if (c.size() < 2)
        return 0;
    const double low = quantile(c, [](const Cycle& x) { return x.peak; }, 0.05);
    const double high = quantile(c, [](const Cycle& x) { return x.peak; }, 0.95);
    if (high - low < 0.1 * high)
        return 0;
    const double middle = (low + high) / 2;
    int down = 0;
    bool above = c.front().peak > middle;
    for (const Cycle& x : c) {
        if (above && x.peak < middle - 0.1 * (high - low))
            ++down, above = false;
        else if (!above && x.peak > middle + 0.1 * (high - low))
            above = true;
    }
    return down * double(RATE) / (c.back().end - c.front().end);
}

// How far the loudness of a tone moves: the quietest cycles against the loudest, leaving out
// the odd cycle at a gap.
double depth(const std::vector<Cycle>& c)
{
    const double high = quantile(c, [](const Cycle& x) { return x.peak; }, 0.95);
    return high > 0 ? 1 - quantile(c, [](const Cycle& x) { return x.peak; }, 0.05) / high : 0;
}

// The recording falls silent for ms, then stays silent as long again.
bool fallsSilent(SoundServer& server, int ms)
{
    std::size_t quiet = 0;
    const bool fell = QTest::qWaitFor(
        [&] {
            const std::vector<float>& s = server.samples();
            if (s.size() < samplesIn(ms))
                return false;
            quiet = s.size() - samplesIn(ms);
            return onset(s, quiet) == s.size();
        },
        PATIENCE_MS);
    return fell && server.waitForSamples(server.samples().size() + samplesIn(ms), PATIENCE_MS)
           && onset(server.samples(), quiet) == server.samples().size();
}

QString describe(const std::vector<Cycle>& c)
{
    return QStringLiteral("%1 cycles, pitch %2 Hz, highest %3 Hz, loudness depth %4, %5 swells/s")
        .arg(c.size())
        .arg(pitch(c), 0, 'f', 1)
        .arg(highest(c), 0, 'f', 1)
        .arg(depth(c), 0, 'f', 2)
        .arg(swellsPerSecond(c), 0, 'f', 1);
}
}  // namespace

class tst_Sound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aimingToneFollowsTheSignal();
    void alarmLoopsUntilTheAlarmEnds();

private:
    SoundServer FServer;
};

void tst_Sound::initTestCase() { QVERIFY2(FServer.start(PATIENCE_MS), qPrintable(FServer.error())); }

void tst_Sound::aimingToneFollowsTheSignal()
{
    SimConfig config;
    config.mode = 1;
    config.signal = 90;
    ProgramWithUnit rig(config, ProgramFixture::Sound::Played);
    QVERIFY(rig.startPolling(PATIENCE_MS));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().sbUst()->Down() && mainWindow().unit().FPosUstMarker == 90, PATIENCE_MS);
    AimingTone* tone = mainWindow().aimingTone();
    QVERIFY(FServer.record());

    mainWindow().sbAim()->click();
    QVERIFY(mainWindow().sbAim()->Down());
    // It sounds: the first 400 ms from the first sound on.
    std::size_t begin = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     begin = onset(FServer.samples(), 0);
                     return begin + samplesIn(400) <= FServer.samples().size();
                 },
                 PATIENCE_MS),
             "the tone never reached the sound server");
    {
        // Past its fade-in, at the signal's pitch, steady.
        const auto heard = cycles(FServer.samples(), begin + samplesIn(100), begin + samplesIn(400));
        const double want = aimingFrequency(90);
        QVERIFY2(std::abs(pitch(heard) / want - 1) < 0.02, qPrintable(describe(heard) + QStringLiteral(", want %1").arg(want)));
        QVERIFY2(depth(heard) < 0.1, qPrintable(describe(heard)));
    }

    // The unit turned: the signal set, and what the sink played from the first cycle at another
    // pitch on, over long enough for any chirp to have passed and the tone to have settled.
    // Found in the recording itself, so that however late the recorder hands it over, the
    // windows sit where the change is heard.
    struct Step {
        const char* what;
        int signal;
        bool chirp;
        bool tooStrong;
    };
    const Step steps[] = {
        {"a new maximum", 120, true, false},
        {"down again, below the maximum", 100, false, false},
        {"up to the maximum, not past it", 120, false, false},
        {"past the normal zone: a new maximum, too strong", 145, true, true},
        {"back within the normal zone", 110, false, false},
    };
    for (const Step& step : steps) {
        const QString what = QString::fromLatin1(step.what);
        const double was = tone->frequency();
        const double want = aimingFrequency(TPosUstMarker(step.signal));
        rig.sim.state().signal = quint8(step.signal);
        QVERIFY2(QTest::qWaitFor([&] { return tone->frequency() == want; }, PATIENCE_MS), qPrintable(what));
        const std::size_t from = FServer.samples().size();
        std::size_t change = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto c = cycles(FServer.samples(), from, FServer.samples().size());
                         const auto other = std::find_if(c.begin(), c.end(), [&](const Cycle& x) { return std::abs(x.hz / was - 1) > 0.02; });
                         if (other == c.end())
                             return false;
                         change = std::size_t(other->end - RATE / other->hz);
                         return FServer.samples().size() >= change + samplesIn(900);
                     },
                     PATIENCE_MS),
                 qPrintable(what + QStringLiteral(": the pitch never changed")));
        const auto heard = cycles(FServer.samples(), change - samplesIn(20), change + samplesIn(900));
        // Settled: the last half second, at the pitch for the signal.
        const auto settled = after(heard, double(change + samplesIn(400)));
        const QString seen = what + QStringLiteral(": ") + describe(heard) + QStringLiteral("; settled: ")
                             + describe(settled) + QStringLiteral("; want %1 Hz").arg(want);
        QVERIFY2(std::abs(pitch(settled) / want - 1) < 0.02, qPrintable(seen));
        // A chirp rises an octave above the new pitch within the stretch; without one nothing
        // goes above the higher of the two pitches.
        if (step.chirp)
            QVERIFY2(highest(heard) > 1.6 * want && highest(settled) < 1.1 * want, qPrintable(seen));
        else
            QVERIFY2(highest(heard) < 1.1 * std::max(was, want), qPrintable(seen));
        // Too strong: the loudness swells and sinks several times a second; else steady.
        if (step.tooStrong)
            QVERIFY2(depth(settled) > 0.5 && swellsPerSecond(settled) > 4 && swellsPerSecond(settled) < 12,
                     qPrintable(seen));
        else
            QVERIFY2(depth(settled) < 0.1, qPrintable(seen));
    }

    // Switched off: silence follows, and stays.
    mainWindow().sbAim()->click();
    QVERIFY(!mainWindow().sbAim()->Down());
    QVERIFY2(fallsSilent(FServer, 300), "the tone went on after it was switched off");
}

void tst_Sound::alarmLoopsUntilTheAlarmEnds()
{
    SimConfig config;
    ProgramWithUnit rig(config, ProgramFixture::Sound::Played);
    QVERIFY(rig.startPolling(PATIENCE_MS));
    // A fresh settings file starts the alarm muted: unmuted, then the unit raises its alarm.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().sbZvonok()->isVisible() && mainWindow().sbZvonok()->isEnabled(), PATIENCE_MS);
    mainWindow().sbZvonok()->click();
    QVERIFY(!mainWindow().sbZvonok()->Down());
    QVERIFY(FServer.record());
    rig.sim.state().alarm = true;
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().unit().FFlagTr, PATIENCE_MS);

    // The waveform is four one-second bursts; played in a loop, a burst starts every second
    // for as long as the alarm stands, well past the waveform's end.
    constexpr int BLOCK_MS = 10;
    constexpr int SECONDS = 9;
    std::size_t begin = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     begin = onset(FServer.samples(), 0);
                     return begin + samplesIn(SECONDS * 1000) <= FServer.samples().size();
                 },
                 PATIENCE_MS),
             "the alarm never reached the sound server");
    // From a little before the first sound, so that the first burst rises in the window too.
    begin = begin > samplesIn(50) ? begin - samplesIn(50) : 0;
    const std::vector<float>& s = FServer.samples();
    std::vector<double> loudness;
    for (std::size_t at = begin; at + samplesIn(BLOCK_MS) <= begin + samplesIn(SECONDS * 1000); at += samplesIn(BLOCK_MS)) {
        double sum = 0;
        for (std::size_t i = at; i < at + samplesIn(BLOCK_MS); ++i)
            sum += double(s[i]) * s[i];
        loudness.push_back(std::sqrt(sum / double(samplesIn(BLOCK_MS))));
    }
    const double loudest = *std::max_element(loudness.begin(), loudness.end());
    QVERIFY2(loudest > 0.3, qPrintable(QString::number(loudest)));
    std::vector<int> bursts;
    for (std::size_t i = 1; i < loudness.size(); ++i)
        if (loudness[i - 1] < loudest / 2 && loudness[i] >= loudest / 2)
            bursts.push_back(int(i) * BLOCK_MS);
    QStringList seen;
    for (int b : bursts)
        seen << QString::number(b);
    QVERIFY2(int(bursts.size()) == SECONDS, qPrintable(QStringLiteral("bursts at ms: ") + seen.join(QLatin1Char(' '))));
    for (std::size_t i = 1; i < bursts.size(); ++i)
        QVERIFY2(std::abs(bursts[i] - bursts[i - 1] - 1000) <= 50,
                 qPrintable(QStringLiteral("bursts at ms: ") + seen.join(QLatin1Char(' '))));

    // The alarm over: once its hold has run out the sound stops.
    rig.sim.state().alarm = false;
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow().unit().FFlagTr && !mainWindow().alarmSound()->playing(), PATIENCE_MS);
    // Longer than the quiet end of a burst.
    QVERIFY2(fallsSilent(FServer, 1200), "the alarm went on after it ended");
}

QTEST_MAIN(tst_Sound)
#include "tst_sound.moc"

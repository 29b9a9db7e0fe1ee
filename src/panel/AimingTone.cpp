#include "panel/AimingTone.h"

#include "protocol/DetectorUnits.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double TWO_PI = 6.283185307179586;
bool outputAllowed = true;

// Samples in -1..1 as the output takes them: every channel alike, 16-bit or float.
void convert(const std::vector<float>& mono, const QAudioFormat& format, char* out)
{
    const int channels = format.channelCount();
    if (format.sampleFormat() == QAudioFormat::Float) {
        auto* o = reinterpret_cast<float*>(out);
        for (std::size_t i = 0; i < mono.size(); ++i)
            std::fill_n(o + i * std::size_t(channels), channels, mono[i]);
    } else {
        auto* o = reinterpret_cast<qint16*>(out);
        for (std::size_t i = 0; i < mono.size(); ++i)
            std::fill_n(o + i * std::size_t(channels), channels, qint16(std::lround(mono[i] * 32767)));
    }
}
}  // namespace

double aimingFrequency(TPosUstMarker signal)
{
    if (signal < UST_NORM_MIN)
        return 0;
    const double along = double(shownUst(signal) - UST_NORM_MIN) / double(UST_MAX - UST_NORM_MIN);
    return ToneSynth::LOW_HZ * std::pow(ToneSynth::HIGH_HZ / ToneSynth::LOW_HZ, along);
}

ToneSynth::ToneSynth(int sampleRate) : FRate(sampleRate) {}

void ToneSynth::render(float* out, int frames)
{
    // Read once a block: a block is a few milliseconds of sound.
    const double asked = FAsked.load();
    if (asked > 0)
        FBase = asked;
    const double levelStep = 1000.0 / (FADE_MS * FRate);
    const double levelTarget = asked > 0 ? 1.0 : 0.0;
    const double tremoloTarget = FTremoloAsked.load() ? TREMOLO_DEPTH : 0.0;
    const double tremoloStep = TREMOLO_DEPTH * 1000.0 / (FADE_MS * FRate);
    const int chirpLength = CHIRP_MS * FRate / 1000;
    const int rest = CHIRP_REST_MS * FRate / 1000;
    double f = FBase;
    for (int i = 0; i < frames; ++i) {
        if (FLevel < levelTarget)
            FLevel = std::min(levelTarget, FLevel + levelStep);
        else if (FLevel > levelTarget)
            FLevel = std::max(levelTarget, FLevel - levelStep);

        if (FChirpAt < 0 && FRestLeft > 0)
            --FRestLeft;
        if (FChirpAt < 0 && FRestLeft == 0 && FChirpAsked.load(std::memory_order_relaxed)) {
            FChirpAsked.store(false);
            // A chirp over silence would be the only thing heard: a false maximum.
            if (asked > 0)
                FChirpAt = 0;
        }
        f = FBase;
        if (FChirpAt >= 0) {
            f *= std::exp2(double(FChirpAt) / chirpLength);
            if (++FChirpAt >= chirpLength) {
                FChirpAt = -1;
                FRestLeft = rest;
            }
        }
        if (FTremoloDepth < tremoloTarget)
            FTremoloDepth = std::min(tremoloTarget, FTremoloDepth + tremoloStep);
        else if (FTremoloDepth > tremoloTarget)
            FTremoloDepth = std::max(tremoloTarget, FTremoloDepth - tremoloStep);
        const double swell = 1 - FTremoloDepth * 0.5 * (1 - std::cos(TWO_PI * FTremoloPhase));
        FTremoloPhase += TREMOLO_HZ / FRate;
        FTremoloPhase -= std::floor(FTremoloPhase);
        out[i] = float(AMPLITUDE * FLevel * swell * std::sin(TWO_PI * FPhase));
        FPhase += f / FRate;
        FPhase -= std::floor(FPhase);
    }
    FSounding.store(FLevel > 0 ? f : 0.0);
}

AimingTone::AimingTone(QObject* parent) : QObject(parent), FWatch(new QTimer(this)), FFeed(new QTimer(this))
{
    FWatch->setInterval(100);
    connect(FWatch, &QTimer::timeout, this, &AimingTone::watch);
    // A few times per buffer, so that a late tick still finds sound queued.
    FFeed->setInterval(BUFFER_MS / 4);
    connect(FFeed, &QTimer::timeout, this, &AimingTone::feed);
}

AimingTone::~AimingTone() { stopOutput(); }

void AimingTone::setAudioOutputAllowed(bool allowed) { outputAllowed = allowed; }

void AimingTone::setEnabled(bool on)
{
    FEnabled = on;
    follow();
}

void AimingTone::update(bool aligning, bool dialogOpen, TPosUstMarker signal)
{
    FFresh.start();
    if (!aligning)
        FMax = -1;
    // The maximum counts from the first value of the alignment, heard or not.
    const bool newMax = aligning && FMax >= 0 && signal > FMax;
    if (aligning)
        FMax = std::max<int>(FMax, signal);
    FAligning = aligning;
    FDialog = dialogOpen;
    FSignal = signal;
    follow();
    if (newMax && frequency() > 0)
        FSynth.chirp();
}

void AimingTone::follow()
{
    const bool wanted = FEnabled && FAligning && !FDialog;
    const bool fresh = FFresh.isValid() && FFresh.elapsed() < STALE_MS;
    FSynth.setTremolo(signalZone(FSignal) == SignalZone::Strong);
    FSynth.setFrequency(wanted && fresh ? aimingFrequency(FSignal) : 0.0);
    if (!wanted) {
        FOutputTried = false;
        return;
    }
    if (!FWatch->isActive())
        FWatch->start();
    // Once each time the tone is wanted: a machine without sound is not asked at every poll.
    if (!FOutputTried) {
        FOutputTried = true;
        startOutput();
    }
}

void AimingTone::watch()
{
    follow();
    if (frequency() > 0)
        return;
    // Kept open while the tone is only between values; closed once it has faded out, so that
    // a laptop on duty for hours keeps no audio stream open.
    const bool wanted = FEnabled && FAligning && !FDialog;
    if (!wanted && (!FSink || FSynth.soundingFrequency() == 0)) {
        stopOutput();
        FWatch->stop();
    }
}

void AimingTone::startOutput()
{
    if (!outputAllowed)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format) || format.sampleRate() <= 0)
        return;
    FSynth.setSampleRate(format.sampleRate());
    FFormat = format;
    FSink = new QAudioSink(device, format, this);
    FSink->setBufferSize(format.bytesForDuration(qint64(BUFFER_MS) * 1000));
    // A device that fails or goes away leaves the program silent, as if it had none. Its
    // input dies with it: nothing is written after this.
    connect(FSink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && FSink && FSink->error() != QAudio::NoError) {
            FFeed->stop();
            QTimer::singleShot(0, this, &AimingTone::stopOutput);
        }
    });
    // Pushed, not pulled. Qt 6.4's PulseAudio output pulls a whole 20 ms period at a time and
    // only when a whole one is free, while the server starts playing only once the buffer is
    // full: a short buffer (the server grants 30 ms for 40) takes one period, then waits for
    // room that never comes, and the stream runs silent.
    FStream = FSink->start();
    if (!FStream) {
        stopOutput();
        return;
    }
    feed();
    FFeed->start();
}

void AimingTone::feed()
{
    if (!FSink || !FStream)
        return;
    // What an output took only in part goes first, so that the wave runs on unbroken.
    if (!FPending.isEmpty()) {
        const qint64 taken = FStream->write(FPending);
        FPending.remove(0, qsizetype(std::max<qint64>(taken, 0)));
        if (!FPending.isEmpty())
            return;
    }
    const int frameBytes = FFormat.bytesPerFrame();
    const qsizetype frames = FSink->bytesFree() / frameBytes;
    if (frames <= 0)
        return;
    FMono.resize(std::size_t(frames));
    FSynth.render(FMono.data(), int(frames));
    FPending.resize(frames * frameBytes);
    convert(FMono, FFormat, FPending.data());
    const qint64 taken = FStream->write(FPending);
    FPending.remove(0, qsizetype(std::max<qint64>(taken, 0)));
}

void AimingTone::stopOutput()
{
    FFeed->stop();
    FPending.clear();
    if (FSink) {
        FSink->disconnect(this);
        // Closing the sink deletes its input.
        FSink->stop();
        delete FSink;
        FSink = nullptr;
    }
    FStream = nullptr;
}

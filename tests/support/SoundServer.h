#pragma once
// A sound server of the test's own: a PulseAudio daemon with one null sink, in a scratch
// folder, reached over a socket in that folder. The user's sound server, if one runs, is never
// asked or touched, and the daemon runs alike as root (CI) and as a user. What the sink plays
// is recorded from its monitor, as a microphone held to a loudspeaker would hear it, but exact.
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

class SoundServer {
public:
    // The recording's format: mono, 16 bits, at the sink's own rate (nothing is resampled).
    static constexpr int RATE = 48000;

    SoundServer();
    ~SoundServer();

    // Starts the daemon and points this process's sound output at it; false (see error())
    // when it did not come up within ms. Call before anything in the process has made a sound:
    // the toolkit connects once, to whichever server it finds first.
    bool start(int ms);
    QString error() const { return FError; }

    // Starts recording the sink's monitor afresh; false when the recorder did not start.
    bool record();
    // Everything recorded since record(), in -1..1; reading takes what has arrived.
    const std::vector<float>& samples();
    // Waits, running the event loop, until at least count samples are in; false after ms.
    bool waitForSamples(std::size_t count, int ms);

private:
    QProcessEnvironment clientEnvironment() const;

    QTemporaryDir FDir;
    QProcess FDaemon;
    QProcess FRecorder;
    QString FError;
    QByteArray FPending;  // an odd byte of a sample not yet complete
    std::vector<float> FSamples;
    QByteArray FOldServer;
};

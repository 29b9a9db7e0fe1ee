/*
 * Builds the real program's forms in an environment made for one test, and tears them down again.
 * The constructor sets the serial-port list and the settings folder through environment variables,
 * moves into the working directory and picks the alarm factory before CreateForms, so every form
 * is made with all of it in place. The destructor undoes each step after DestroyForms. The free
 * helpers below reach whichever window CreateForms made last, through mainWindow(), so they need a
 * fixture that is alive.
 */
#include "connection/DetectorConnection.h"
#include "connection/DetectorLink.h"
#include "connection/params.h"
#include "panel/startup.h"
#include "ProgramFixture.h"
#include "ConnectionProbe.h"
#include "WindowProbe.h"
#include "panel/AimingTone.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

namespace {
// The factory handed to setAlarmSoundFactory under Sound::Recorded; alarm() depends on the alarm
// having been made here.
AlarmSound* makeRecorder(QObject* parent) { return new RecordingAlarm(parent); }
}  // namespace

// FDir is declared before FWorkDir, so the temporary folder already exists when its path is read
// for an empty workDir.
ProgramFixture::ProgramFixture(const QStringList& ports, const QString& workDir, Sound sound)
    : FWorkDir(workDir.isEmpty() ? FDir.path() : workDir)
{
    // Paths are joined with ':', e.g. {"/dev/pts/3", "/dev/pts/4"} gives "/dev/pts/3:/dev/pts/4".
    qputenv("DORVIK_SERIAL_PORTS", ports.join(QLatin1Char(':')).toLocal8Bit());
    // Kept so that the destructor can return to the folder the test ran in.
    FOldCwd = QDir::currentPath();
    QDir::setCurrent(FWorkDir);
    // Each program keeps its settings to itself, not next to the shared test executables,
    // unless the test chose a place.
    FOwnSettingsDir = !qEnvironmentVariableIsSet("DORVIK_SETTINGS_DIR");
    // Remembers whether the variable was set here, so that the destructor unsets only its own
    // value and leaves a test's choice alone.
    if (FOwnSettingsDir)
        qputenv("DORVIK_SETTINGS_DIR", FWorkDir.toLocal8Bit());
    const bool played = sound == Sound::Played;
    // Played passes no factory and Recorded passes makeRecorder; the aiming tone gets the matching
    // yes or no just below.
    setAlarmSoundFactory(played ? nullptr : &makeRecorder);
    AimingTone::setAudioOutputAllowed(played);
    // Last, because the forms are made with the variables, the folder and the factories set above.
    CreateForms();
}

ProgramFixture::~ProgramFixture()
{
    // The window closes first, by its normal close path, while every form still exists.
    if (fmMain)
        fmMain->close();
    DestroyForms();
    // The defaults put back here are the ones the constructor changes, so the next fixture starts
    // from the same place.
    setAlarmSoundFactory(nullptr);
    AimingTone::setAudioOutputAllowed(true);
    QDir::setCurrent(FOldCwd);
    // The ports variable is set to empty rather than unset.
    qputenv("DORVIK_SERIAL_PORTS", QByteArray());
    if (FOwnSettingsDir)
        qunsetenv("DORVIK_SETTINGS_DIR");
}

void ProgramFixture::start(const QStringList& arguments)
{
    // The parsed command line goes straight to showMainWindow, which shows the window and starts
    // the search.
    showMainWindow(readCommandLine(arguments));
}

// The static_cast holds only under Sound::Recorded, where makeRecorder made the window's alarm.
RecordingAlarm* ProgramFixture::alarm() const { return static_cast<RecordingAlarm*>(mainWindow().alarmSound()); }

QByteArray ProgramFixture::readFile(const QString& name) const
{
    QFile f(file(name));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dispatcher and receiver are members of the link behind the window's connection, so tests
// drive the very objects the program uses.
TDispObmen& programDispatcher() { return ConnectionProbe::link(mainWindow().connection())->DispObmen; }

TReceiver& programReceiver() { return ConnectionProbe::link(mainWindow().connection())->Receiver; }

// Decodes the payload in three steps: clear the reply buffer, add each value as a Byte, then
// TranslateRec.
void decodeReply(std::initializer_list<int> payload)
{
    TReceiver& received = programReceiver();
    // Cleared first, so that no byte from an earlier reply comes before the new payload.
    received.ClearRe();
    for (int b : payload)
        received.AddRe(Byte(b));
    programDispatcher().TranslateRec();
}

bool polling() { return mainWindow().connection()->polling(); }

QStringList logLines()
{
    QStringList lines;
    // The item count is read afresh on each turn, from the live list.
    for (int i = 0; i < mainWindow().lbStepInit()->count(); ++i)
        lines << mainWindow().lbStepInit()->item(i)->text();
    return lines;
}

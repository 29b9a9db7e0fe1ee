// The pair remembered: a receiver found after its transmitter is told when their letters differ,
// until they match.
#include "ProgramFixture.h"
#include "SimulatedDetector.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "connection/DetectorLink.h"
#include "look/state_texts.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

namespace {

// One wait used throughout, for the program to reach a port, poll a unit, or show or hide the
// note.
constexpr int PATIENCE_MS = 60000;

// Fills the note's two placeholders in order, transmitter's letter first: pairNote(3, 1) puts 3 in
// the first and 1 in the second.
QString pairNote(int transmitter, int receiver)
{
    return QString::fromUtf8(PAIR_LETTER_NOTE).arg(transmitter).arg(receiver);
}

// True only when the label is shown within the main window and its text matches exactly; matching
// text on a hidden label does not count.
bool noteShows(const QString& text)
{
    return mainWindow().stPered()->isVisibleTo(fmMain) && mainWindow().stPered()->text() == text;
}

}  // namespace

class tst_Pair : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void receiverAfterItsTransmitter_data();
    void receiverAfterItsTransmitter();

private:
    QTemporaryDir FSettings;
};

// Set before any program starts, so every row reads and writes its settings in this test case's
// own folder.
void tst_Pair::initTestCase() { qputenv("DORVIK_SETTINGS_DIR", FSettings.path().toLocal8Bit()); }

void tst_Pair::receiverAfterItsTransmitter_data()
{
    QTest::addColumn<bool>("transmitterFirst");
    QTest::addColumn<int>("transmitterLetter");
    QTest::addColumn<int>("receiverLetter");
    QTest::newRow("letters differ") << true << 3 << 1;
    QTest::newRow("letters match") << true << 5 << 5;
    QTest::newRow("no transmitter seen") << false << 3 << 1;
}

void tst_Pair::receiverAfterItsTransmitter()
{
    QFETCH(bool, transmitterFirst);
    QFETCH(int, transmitterLetter);
    QFETCH(int, receiverLetter);
    // One cable carried from unit to unit: the same port name, another device behind it.
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("usb-adapter"));
    SimConfig txConfig;
    txConfig.kind = SimConfig::Transmitter;
    // Rows give letters from 1, the simulator counts from 0: letter 3 becomes index 2.
    txConfig.letterIndex = quint8(transmitterLetter - 1);
    SimulatedDetector transmitter(txConfig);
    SimConfig rxConfig;
    rxConfig.letterIndex = quint8(receiverLetter - 1);
    SimulatedDetector receiver(rxConfig);
    QVERIFY(transmitter.open() && receiver.open());

    ProgramFixture program({port});
    // The port name is a link to one device's terminal; relinking it later swaps the device while
    // the name stays the same.
    QVERIFY(QFile::link(transmitterFirst ? transmitter.slavePath() : receiver.slavePath(), port));
    program.start();
    QTRY_VERIFY_WITH_TIMEOUT(polling(), PATIENCE_MS);
    if (transmitterFirst) {
        QCOMPARE(*mainWindow().connection()->pairLetter(), transmitterLetter);
        transmitter.vanish();
        QFile::remove(port);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->waitingForPort(), PATIENCE_MS);
        QVERIFY(QFile::link(receiver.slavePath(), port));
        // Waiting only for polling could match the transmitter still being polled; the ident check
        // makes sure the receiver is the unit now answering.
        QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().unit().FIdent != IDENT_PERED, PATIENCE_MS);
    }
    QTRY_COMPARE_WITH_TIMEOUT(int(mainWindow().unit().FLit), receiverLetter, PATIENCE_MS);

    // More than 16 further requests give the program time to show the note if it were going to.
    if (!transmitterFirst || transmitterLetter == receiverLetter) {
        // A few polls more: nothing is said.
        const int seen = int(receiver.requests().size());
        QTRY_VERIFY_WITH_TIMEOUT(receiver.requests().size() > seen + 16, PATIENCE_MS);
        QVERIFY(!mainWindow().stPered()->isVisibleTo(fmMain));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(noteShows(pairNote(transmitterLetter, receiverLetter)), PATIENCE_MS);

    // The installer sets the receiver's letter, as the letter dialog hands it back: the note goes.
    mainWindow().connection()->setLetter(TLitera(transmitterLetter));
    QVERIFY(!mainWindow().stPered()->isVisibleTo(fmMain));
    QTRY_COMPARE_WITH_TIMEOUT(int(receiver.state().letterIndex), transmitterLetter - 1, PATIENCE_MS);
    const int seen = int(receiver.requests().size());
    QTRY_VERIFY_WITH_TIMEOUT(receiver.requests().size() > seen + 16, PATIENCE_MS);
    QVERIFY(!mainWindow().stPered()->isVisibleTo(fmMain));
}

QTEST_MAIN(tst_Pair)
#include "tst_pair.moc"

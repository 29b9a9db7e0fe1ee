/*
 * Checks the receive side of the detector exchange. Requests are read back as bytes from a
 * pseudo-terminal, and replies are pushed straight into the link's receive callback through feed()
 * with no port at all. Every test first builds a ProgramFixture, so mainWindow(),
 * programDispatcher() and programReceiver() refer to a fresh program. Within a test, proc_cf_req
 * or proc_cf_set sets which reply is awaited, feed() delivers bytes, and the test reads the unit
 * state, the error count, the receiver's wait and the reply timer. In the error tests a QTimer
 * polls for the modal QMessageBox and accepts it, because the box only appears from the event
 * loop.
 */
#include "ConnectionProbe.h"
#include "connection/DetectorConnection.h"
#include "ProgramFixture.h"
#include "connection/DetectorLink.h"
#include "PseudoTerminal.h"
#include "WindowProbe.h"
#include "connection/ReplyTimer.h"
#include "panel/startup.h"
#include "protocol/codec.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

namespace {
// The window's exchange, driven by hand.
DetectorLink* theLink() { return ConnectionProbe::link(mainWindow().connection()); }

// Wraps the payload with frame::encode as an OK reply and copies the encoded bytes into a
// QByteArray, so a test can feed it whole, byte by byte, or with one byte replaced.
QByteArray reply(std::vector<Byte> payload)
{
    const auto f = frame::encode(frame::kReplyOk, payload);
    return QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size()));
}
// Hands the chunk to COMPReceiveData as the port COMP would deliver it, so the receive path runs
// synchronously inside the test without a serial device.
void feed(const QByteArray& chunk)
{
    theLink()->COMPReceiveData(theLink()->COMP, reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                            int(chunk.size()));
}
}  // namespace

class tst_Receive : public QObject {
    Q_OBJECT
private slots:
    void requestsOnTheWire();
    void replyFromSingleByteChunks();
    void oversizedChunkCompletesReply();
    void thirdRejectedReplyShowsTheErrorBox();
    void chatteringDeviceAfterTheThirdError();
};

void tst_Receive::requestsOnTheWire()
{
    ProgramFixture program;
    TDispObmen& DispObmen = programDispatcher();
    PseudoTerminal pty;
    // Points the link's port at the pseudo-terminal, so the requests the dispatcher writes can be
    // read back through pty.
    theLink()->COMP->SetComPortName(pty.slavePath());
    QVERIFY(theLink()->COMP->Connect());
    DispObmen.proc_cf_req(0, COM_CF_REQSTATE);
    // The request is "$", address 00, command 04, then 04 as the sum of those two bytes, all in
    // hex, and a closing "\r": 8 bytes, read within 1000 ms.
    QCOMPARE(pty.read(1000, 8), QByteArray("$000404\r"));
    DispObmen.proc_cf_set(5, COM_CF_SETPOR, 9);
    // Address 05, command 70 and data 09 give the checksum 05 + 70 + 09 = 7E.
    QCOMPARE(pty.read(1000, 10), QByteArray("$0570097E\r"));
    DispObmen.proc_cf_set(0xC8, COM_CF_SETPOR, 0xF0);  // 0xC8 + 0x70 + 0xF0 wraps to 0x28
    QCOMPARE(pty.read(1000, 10), QByteArray("$C870F028\r"));
    // Nothing answers on the pseudo-terminal, so the reply timer the requests started is switched
    // off before the port is closed.
    theLink()->tiTimeWaitRepl->setEnabled(false);
    theLink()->COMP->Disconnect();
}

void tst_Receive::replyFromSingleByteChunks()
{
    ProgramFixture program;
    TDispObmen& DispObmen = programDispatcher();
    TReceiver& Receiver = programReceiver();
    // A fresh dispatcher decodes what it gets and sends nothing.
    DispObmen.proc_cf_req(0, COM_CF_REQPOR);
    // After the request, the receiver waits for the 8 bytes of the threshold reply.
    QCOMPARE(int(Receiver.WaitByteCount()), 8);
    const QByteArray r = reply({0x66, 0x07});
    for (int i = 0; i < r.size(); ++i) {
        QVERIFY(theLink()->tiTimeWaitRepl->isEnabled());  // restarted by every piece until complete
        QCOMPARE(int(mainWindow().unit().FPosPorog), 15);
        // One byte per call: until the last byte the reply timer keeps running and the threshold
        // keeps the fixture's 15.
        feed(r.mid(i, 1));
    }
    // The eighth byte completes the frame, so the timer stops and the threshold takes the
    // payload's 0x07.
    QVERIFY(!theLink()->tiTimeWaitRepl->isEnabled());
    QCOMPARE(int(mainWindow().unit().FPosPorog), 7);
    QCOMPARE(int(DispObmen.CountError()), 0);
}

void tst_Receive::oversizedChunkCompletesReply()
{
    ProgramFixture program;
    TDispObmen& DispObmen = programDispatcher();
    TReceiver& Receiver = programReceiver();
    DispObmen.proc_cf_req(0, COM_CF_REQSTATE);
    // Two whole replies and 300 filler bytes arrive in one call. The second reply would set the
    // threshold to 3, so the unchanged 15 shows that only the awaited reply is decoded.
    QByteArray chunk = reply({0x04, 0x00, 1, 2, 3}) + reply({0x66, 0x03});
    chunk += QByteArray(300, 'x');
    feed(chunk);
    QCOMPARE(int(DispObmen.CountError()), 0);
    // Nothing is left to wait for and no error is counted, although the chunk held far more than
    // one reply.
    QCOMPARE(int(Receiver.WaitByteCount()), 0);
    QCOMPARE(int(mainWindow().unit().FPosPorog), 15);  // the surplus is never looked at
}

void tst_Receive::thirdRejectedReplyShowsTheErrorBox()
{
    ProgramFixture program;
    TDispObmen& DispObmen = programDispatcher();
    TReceiver& Receiver = programReceiver();
    DispObmen.Init();
    QString boxText;
    int boxes = 0;
    // Every 20 ms the timer looks for a modal message box, counts it, keeps its text and accepts
    // it, so an open box never blocks the test.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            boxText = box->text();
            box->accept();
        }
    });
    closer.start(20);

    const QByteArray bad = QByteArray("!66076E\r");  // checksum off by one
    DispObmen.proc_cf_req(0, COM_CF_REQPOR);
    feed(bad);
    // The wrong checksum counts as the first error.
    QCOMPARE(int(DispObmen.CountError()), 1);
    // The retry asks for the series command again, with its reply length.
    QCOMPARE(int(Receiver.WaitByteCount()), int(COM_CF_REQID.RecPackSize));
    // The same good frame with its first byte replaced by '?' is rejected as the second error.
    feed(reply({0x64, 0x15, 0x00}).replace(0, 1, "?"));
    QCOMPARE(int(DispObmen.CountError()), 2);
    feed(reply({0x64, 0x15, 0x00}));  // a good reply does not reset the count
    QCOMPARE(int(DispObmen.CountError()), 2);
    // Two errors raise no box.
    QCOMPARE(boxes, 0);

    DispObmen.proc_cf_req(0, COM_CF_REQPOR);
    // The third rejected reply arrives split into 5 and 3 bytes.
    feed(bad.left(5));
    feed(bad.mid(5));
    QCOMPARE(int(DispObmen.CountError()), 3);
    // The box comes from the event loop, not from inside the receive path.
    QCOMPARE(boxes, 0);
    // QTRY_COMPARE spins the event loop until the closer timer has found and accepted the box.
    QTRY_COMPARE(boxes, 1);
    // The whole box text is compared, with the error code and the trailing fields.
    QCOMPARE(boxText, QStringLiteral("Ошибка приема. Код:4\n\r54:69:13:\n\r0\n\r3:"));
}

void tst_Receive::chatteringDeviceAfterTheThirdError()
{
    ProgramFixture program;
    TDispObmen& DispObmen = programDispatcher();
    TReceiver& Receiver = programReceiver();
    DispObmen.Init();
    // Starting from two errors, the next rejected reply is the third and opens the box.
    DispObmen.SetCountError(2);
    int boxes = 0, chunksDuringBox = 0;
    QTimer chatter;
    // While a box is open, each tick feeds 200 chunks of 64 bytes, checks that the receiver stays
    // within kCapacity and records how many message boxes are visible. After 2000 chunks, that is
    // ten ticks and 128000 bytes, it accepts the box.
    connect(&chatter, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The device keeps talking while the box is open: no second box, no growth.
        for (int i = 0; i < 200; ++i, ++chunksDuringBox)
            feed(QByteArray(64, '#'));
        QVERIFY(Receiver.CountRe() <= TReceiver::kCapacity);
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            open += qobject_cast<QMessageBox*>(w) && w->isVisible();
        boxes = qMax(boxes, open);
        if (chunksDuringBox >= 2000)
            box->accept();
    });
    chatter.start(5);
    DispObmen.proc_cf_req(0, DispObmen.current());
    // RecPackSize bytes of '#' make no valid reply; rejecting them opens the box.
    feed(QByteArray(COM_CF_REQID.RecPackSize, '#'));
    // Waits up to 30 s until all 2000 chunks have been fed and no modal box is left.
    QTRY_VERIFY_WITH_TIMEOUT(chunksDuringBox >= 2000 && !QApplication::activeModalWidget(), 30000);
    // The most boxes seen open at once is one, however much arrived meanwhile.
    QCOMPARE(boxes, 1);
    QVERIFY(Receiver.CountRe() <= TReceiver::kCapacity);
}

QTEST_MAIN(tst_Receive)
#include "tst_receive.moc"

// The unit's record as the connection keeps it: a decoded reply and a choice of the user each
// say once what changed, a choice goes on the wire after the next reply, and only the unit's
// acknowledgement puts it in force. The replies arrive as the port hands them over.
#include "ConnectionProbe.h"
#include "PseudoTerminal.h"
#include "protocol/codec.h"
#include "protocol/commands.h"
#include "protocol/obmen.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace {

// A connection without a window, its port on a pseudo-terminal that hears every request.
struct Unit {
    DetectorConnection connection;
    DetectorLink* link = ConnectionProbe::link(&connection);
    PseudoTerminal pty;
    QSignalSpy changes{&connection, &DetectorConnection::unitChanged};

    // Nothing is left waiting for a reply that no test will send.
    ~Unit() { link->stop(); }

    bool open()
    {
        link->COMP->SetComPortName(pty.slavePath());
        return link->COMP->Connect();
    }

    // Polling a receiver in duty mode, as after a search; returns its first request.
    QString poll()
    {
        TDetectorState& record = ConnectionProbe::record(&connection);
        record.FIdent = 21;
        record.FRejim = dej;
        link->DispObmen.StartNeprObmen();
        return sent();
    }

    // The unit's reply to the request in flight (its code, then data bytes), as the port hands
    // it over.
    void reply(const std::vector<Byte>& payload)
    {
        const auto f = frame::encode(frame::kReplyOk, payload);
        link->COMPReceiveData(link->COMP, f.data(), int(f.size()));
    }

    // The reply, and what the program sends next, as sent() says it.
    QString answer(const std::vector<Byte>& payload)
    {
        reply(payload);
        return sent();
    }

    // The request on the wire, "code" for a query and "code value" for a setting; empty if none.
    QString sent()
    {
        QByteArray bytes = pty.read(1000, 8);
        if (!bytes.isEmpty() && !bytes.endsWith('\r'))
            bytes += pty.read(1000, 2);
        std::vector<Byte> payload;
        if (!frame::decodeDigits(reinterpret_cast<const Byte*>(bytes.constData()), int(bytes.size()), payload))
            return {};
        // Address, code, the value of a setting, checksum.
        return payload.size() == 4 ? QStringLiteral("%1 %2").arg(payload[1]).arg(payload[2])
                                   : QString::number(payload[1]);
    }

    std::uint16_t lastChange() const { return changes.isEmpty() ? 0 : changes.last().at(0).value<std::uint16_t>(); }
};

}  // namespace

class tst_Commands : public QObject {
    Q_OBJECT
private slots:
    void oneChangePerReply_data();
    void oneChangePerReply();
    void choiceShownSentThenInForce_data();
    void choiceShownSentThenInForce();
    void modeIsAskedForNotRecorded();
};

void tst_Commands::oneChangePerReply_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QList<int>>("reply");
    QTest::addColumn<int>("changed");  // 0: nothing said

    QTest::newRow("identification: model and address together")
        << int(COM_CF_REQID.CodCom) << QList<int>{100, 22, 7} << int(ValueIdent | ValueAddress);
    QTest::newRow("threshold") << int(COM_CF_REQPOR.CodCom) << QList<int>{102, 9} << int(ValueThreshold);
    QTest::newRow("the field, the same as before") << int(COM_CF_REQSIGPOR.CodCom) << QList<int>{106, 0} << int(ValueField);
    QTest::newRow("the mode already recorded") << int(COM_CF_REQREJ.CodCom) << QList<int>{103, 0} << 0;
    QTest::newRow("an acknowledgement") << int(COM_CF_SETPOR.CodCom) << QList<int>{112} << 0;
}

void tst_Commands::oneChangePerReply()
{
    QFETCH(int, request);
    QFETCH(QList<int>, reply);
    QFETCH(int, changed);
    Unit unit;
    RSerialStruct command{};
    QVERIFY(findCommand(Byte(request), command));
    // A fresh dispatcher decodes what it gets and sends nothing after it.
    unit.link->DispObmen.proc_cf_req(0, command);
    unit.reply(std::vector<Byte>(reply.begin(), reply.end()));
    QCOMPARE(unit.changes.size(), changed ? 1 : 0);
    QCOMPARE(int(unit.lastChange()), changed);
}

void tst_Commands::choiceShownSentThenInForce_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QString>("onTheWire");

    // Letters travel as 0..7.
    QTest::newRow("threshold") << 0 << 9 << int(ValueThreshold) << "112 9";
    QTest::newRow("letter") << 1 << 5 << int(ValueLetter) << "114 4";
    QTest::newRow("range") << 2 << 2 << int(ValueRange) << "115 2";
    QTest::newRow("address") << 3 << 12 << int(ValueAddress) << "6 12";
}

void tst_Commands::choiceShownSentThenInForce()
{
    QFETCH(int, command);
    QFETCH(int, value);
    QFETCH(int, changed);
    QFETCH(QString, onTheWire);
    Unit unit;
    QVERIFY(unit.open());
    QCOMPARE(unit.poll(), QString::number(COM_CF_REQSTATE.CodCom));
    DetectorConnection& c = unit.connection;
    const std::function<void()> choose[] = {[&] { c.setThreshold(TPosPorog(value)); },
                                            [&] { c.setLetter(TLitera(value)); },
                                            [&] { c.setRange(Skorost(value)); },
                                            [&] { c.setAddress(value); }};
    const auto recorded = [&](const TDetectorState& s) {
        switch (command) {
        case 0: return int(s.FPosPorog);
        case 1: return int(s.FLit);
        case 2: return int(s.FScor);
        default: return int(s.FAddr);
        }
    };

    choose[command]();
    QCOMPARE(unit.changes.size(), 1);
    QCOMPARE(int(unit.lastChange()), changed);
    QCOMPARE(recorded(c.unit()), value);
    // Shown, not yet held: the session's row keeps the unit's own value until it acknowledges.
    QVERIFY(!(c.heldSettings() & changed));
    QVERIFY(!(c.takeCarried() & changed));

    const QString setting = unit.answer({Byte(COM_CF_REQSTATE.CodCom), 0, 0, 0, 0});
    QCOMPARE(setting, onTheWire);
    unit.changes.clear();
    std::vector<Byte> ack{Byte(setting.section(QLatin1Char(' '), 0, 0).toInt())};
    if (ack[0] == COM_CF_SETADDR.CodCom)
        ack.push_back(Byte(value));
    QVERIFY(!unit.answer(ack).isEmpty());
    QCOMPARE(unit.changes.size(), 0);
    QVERIFY(c.heldSettings() & changed);
    QVERIFY(c.takeAcknowledged() & changed);
    QCOMPARE(recorded(c.inForce()), value);
}

void tst_Commands::modeIsAskedForNotRecorded()
{
    Unit unit;
    QVERIFY(unit.open());
    unit.poll();
    unit.connection.setMode(ust);
    QCOMPARE(unit.changes.size(), 0);
    QCOMPARE(int(unit.connection.unit().FRejim), int(dej));
    QCOMPARE(unit.answer({Byte(COM_CF_REQSTATE.CodCom), 0, 0, 0, 0}), QStringLiteral("113 1"));
    // The alignment series follows the acknowledgement; the unit's report of the mode it took
    // is what changes the record, and the panel presses its button by it.
    const QString next = unit.answer({Byte(COM_CF_SETREG.CodCom)});
    QCOMPARE(next, QString::number(COM_CF_REQSIGNAL.CodCom));
    unit.changes.clear();
    unit.answer({Byte(COM_CF_REQREJ.CodCom), Byte(ust)});
    QCOMPARE(unit.changes.size(), 1);
    QCOMPARE(int(unit.lastChange()), int(ValueMode));
    QCOMPARE(int(unit.connection.unit().FRejim), int(ust));
}

QTEST_GUILESS_MAIN(tst_Commands)
#include "tst_commands.moc"

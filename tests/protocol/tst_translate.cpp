/*
 * Checks what decoded replies do to the program's state. Each decodeReply call gets a reply code
 * followed by its data bytes; the test then reads the unit record of mainWindow(), the
 * connection's identifier form or a label. init and cleanup build and delete a ProgramFixture
 * around every test function, so no decoded value carries over from one test to the next.
 * modelLookup is table driven: each row gives a model code, the index the lookup must select and
 * the identifier the unit must then show.
 */
#include "ConnectionProbe.h"
#include "ProgramFixture.h"
#include "WindowProbe.h"
#include "dialogs/addr.h"
#include "connection/DetectorConnection.h"
#include "dialogs/liter.h"
#include "dialogs/skor.h"

#include <QLabel>
#include <QtTest>

class tst_Translate : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each test function and cleanup after it.
    void init() { program = new ProgramFixture; }
    void cleanup() { delete program; }
    void identifier();
    void letterSpeedVersionThreshold();
    void modeReplies();
    void alarmAndField();
    void modelLookup_data();
    void modelLookup();

private:
    ProgramFixture* program = nullptr;
};

void tst_Translate::identifier()
{
    // Model code 22 selects lookup index 1.
    decodeReply({100, 22, 0});
    QCOMPARE(mainWindow().connection()->fmIdent.Ident(), 1);
    // Code 0x20 comes with address 7, and the address is stored along with the identifier.
    decodeReply({100, 0x20, 7});
    QCOMPARE(int(mainWindow().unit().FIdent), 32);  // a transmitter never reaches the lookup: it would show 0
    QCOMPARE(mainWindow().unit().FAddr, 7);

    // Back to 22: the index returns to 1 and the address is replaced by the reply's 0.
    decodeReply({100, 22, 0});
    QCOMPARE(int(mainWindow().unit().FIdent), 22);
    QCOMPARE(mainWindow().connection()->fmIdent.Ident(), 1);
    QCOMPARE(mainWindow().unit().FAddr, 0);
}

void tst_Translate::letterSpeedVersionThreshold()
{
    // The letter is kept one higher than sent: 0 becomes 1 and 7 becomes 8.
    decodeReply({104, 0});
    QCOMPARE(int(mainWindow().unit().FLit), 1);
    decodeReply({104, 7});
    QCOMPARE(int(mainWindow().unit().FLit), 8);
    decodeReply({105, 2});
    QCOMPARE(int(mainWindow().unit().FScor), 2);
    // Both version bytes are stored as sent, 255 included.
    decodeReply({38, 1, 255});
    QCOMPARE(mainWindow().unit().FVersPr, (std::array<std::uint8_t, 2>{1, 255}));
    decodeReply({102, 9});
    QCOMPARE(int(mainWindow().unit().FPosPorog), 9);
    decodeReply({101, 40});
    QCOMPARE(int(mainWindow().unit().FPosUstMarker), 40);
    decodeReply({4, 0x13, 0, 0, 0});
    QCOMPARE(mainWindow().paRele()->text(), QStringLiteral("разомкнуто"));
    // Setting acknowledgements and unknown codes change nothing.
    const auto porog = mainWindow().unit().FPosPorog;
    for (int code : {1, 6, 110, 112, 113, 114, 115, 0, 255})
        decodeReply({code, 3, 3});
    QCOMPARE(mainWindow().unit().FPosPorog, porog);
}

void tst_Translate::modeReplies()
{
    const TDispObmen& DispObmen = programDispatcher();
    // Sets the mode straight in the connection record, so the first mode reply equals it.
    ConnectionProbe::record(mainWindow().connection()).FRejim = dej;
    decodeReply({103, 0});  // equal to the current mode: nothing
    QVERIFY(!DispObmen.FlagSetRegDej);
    QVERIFY(!DispObmen.FlagSetRegUst);
    decodeReply({103, 7});  // out of range: stored, nothing else
    QCOMPARE(int(mainWindow().unit().FRejim), 7);
    QVERIFY(!DispObmen.FlagSetRegDej);
}

void tst_Translate::alarmAndField()
{
    decodeReply({107, 1});
    QVERIFY(mainWindow().unit().FFlagTr);
    decodeReply({107, 2});  // only 1 means alarm
    QVERIFY(!mainWindow().unit().FFlagTr);

    // The buffered field is already 50 and the label holds a marker text; the reply's 50 is
    // stored, but the label keeps the marker.
    mainWindow().BufValPole() = 50;
    mainWindow().stPoleHyst()->setText(QStringLiteral("sentinel"));
    decodeReply({106, 50});
    QCOMPARE(int(mainWindow().unit().ValPole), 50);
    QCOMPARE(mainWindow().stPoleHyst()->text(), QStringLiteral("sentinel"));  // stored, not refreshed
}

void tst_Translate::modelLookup_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shown");
    // The four known codes select indexes 0 to 3 and show themselves; 24, 0 and 255 select -1 and
    // show 0.
    QTest::newRow("21") << 21 << 0 << 21;
    QTest::newRow("22") << 22 << 1 << 22;
    QTest::newRow("23") << 23 << 2 << 23;
    QTest::newRow("31") << 31 << 3 << 31;
    QTest::newRow("24") << 24 << -1 << 0;
    QTest::newRow("0") << 0 << -1 << 0;
    QTest::newRow("255") << 255 << -1 << 0;
}

void tst_Translate::modelLookup()
{
    QFETCH(int, code);
    QFETCH(int, index);
    QFETCH(int, shown);
    // The address byte is 0 in every row.
    decodeReply({100, code, 0});
    QCOMPARE(mainWindow().connection()->fmIdent.Ident(), index);
    QCOMPARE(int(mainWindow().unit().FIdent), shown);
}

QTEST_MAIN(tst_Translate)
#include "tst_translate.moc"

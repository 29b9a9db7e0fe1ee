// The transmitter and receiver views, the work-mode buttons, the help buttons and the start
// page's messages.
#include "ConnectionProbe.h"
#include "ProgramFixture.h"
#include "WireTap.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"

#include "dialogs/help.h"
#include "look/colors.h"
#include "look/state_texts.h"
#include "look/widgets.h"
#include "panel/texts.h"
#include "protocol/commands.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <memory>

// Each test starts from the start page on a new ProgramFixture.
class tst_Views : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void transmitterView();
    void receiverView_data();
    void receiverView();
    void modeButtons_data();
    void modeButtons();
    void help_data();
    void help();
    void startPageMessages_data();
    void startPageMessages();

private:
    std::unique_ptr<ProgramFixture> program;
};

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

void tst_Views::init()
{
    program = std::make_unique<ProgramFixture>();
    mainWindow().InitInterf();
}

void tst_Views::cleanup()
{
    program.reset();
}

// Switching to the transmitter must undo the receiver's alarm as well as swap the controls: the
// flag is cleared, the hold stopped and the sound turned off.
void tst_Views::transmitterView()
{
    // The last unit was a receiver in duty mode with its alarm sounding.
    mainWindow().connection()->SetIdent(21);
    mainWindow().EnablePriemInterf();
    mainWindow().connection()->SetRejim(dej);
    mainWindow().sbZvonok()->setChecked(false);
    mainWindow().connection()->SetFlagTr(true);
    // With the alarm unmuted, ValPoleUpdate under a set flag starts the sound, which the switch
    // must then stop.
    mainWindow().ValPoleUpdate();
    QVERIFY(program->alarm()->playing());

    mainWindow().connection()->SetIdent(32);
    mainWindow().connection()->TransmitterFound();

    QCOMPARE(mainWindow().stIzv()->text(), u(IZV_PERED));
    QCOMPARE(mainWindow().stPered()->text(), u(PERED_NOTE));
    // The note must contain exactly one LF followed by CR.
    QCOMPARE(mainWindow().stPered()->text().count(QStringLiteral("\n\r")), 1);
    QVERIFY(mainWindow().stPered()->isVisibleTo(fmMain));
    QVERIFY(mainWindow().stPered()->isEnabled());
    QCOMPARE(textColor(mainWindow().stPered()), clRed);
    QVERIFY(!mainWindow().sbZvonok()->isVisibleTo(fmMain) && !mainWindow().sbAim()->isVisibleTo(fmMain));

    // The liter button stays usable on the transmitter. Every control in the list must be
    // disabled, and a failure message gives the list index of the one that is not.
    QVERIFY(mainWindow().bbLiter()->isEnabled());
    const QList<QWidget*> unusable{mainWindow().bbSkor(),    mainWindow().bbAddr(),   mainWindow().bbPlus(),
                                   mainWindow().bbMinus(),   mainWindow().sbRabota(), mainWindow().sbUst(),
                                   mainWindow().sbHelpDej(), mainWindow().sbHelpUst()};
    for (int i = 0; i < unusable.size(); ++i)
        QVERIFY2(!unusable[i]->isEnabled(), qPrintable(QString::number(i)));
    QVERIFY(!mainWindow().sbRabota()->Down());
    QVERIFY(!mainWindow().sbUst()->Down());

    QVERIFY(!mainWindow().unit().FFlagTr);
    QVERIFY(!mainWindow().tiTr()->isActive());
    QVERIFY(!program->alarm()->playing());
}

void tst_Views::receiverView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("addrEnabled");
    QTest::addColumn<QString>("sent");

    // Address 5, set with setRequestAddress, stands for an address from the command line, and the
    // address button is then disabled; with 0 it stays enabled.
    QTest::newRow("duty") << int(dej) << 0 << true << "113 0";
    QTest::newRow("alignment, address from the command line") << int(ust) << 5 << false << "113 1";
}

void tst_Views::receiverView()
{
    QFETCH(int, mode);
    QFETCH(int, address);
    mainWindow().connection()->setRequestAddress(std::uint8_t(address));
    const bool duty = mode == dej;

    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    mainWindow().connection()->SetIdent(22);
    mainWindow().EnablePriemInterf();
    line.startPolling();
    // Polling starts before SetRejim, so the request the mode change sends is the next one the tap
    // sees.
    mainWindow().connection()->SetRejim(TRejim(mode));

    QTEST(mainWindow().bbAddr()->isEnabled(), "addrEnabled");
    QVERIFY(mainWindow().bbLiter()->isEnabled() && mainWindow().bbSkor()->isEnabled());
    QCOMPARE(mainWindow().bbSkor()->text(), u(CAPT_BB_SKOR));
    QVERIFY(mainWindow().sbZvonok()->isVisibleTo(fmMain) && mainWindow().sbAim()->isVisibleTo(fmMain));
    QVERIFY(!mainWindow().stPered()->isVisibleTo(fmMain));
    QVERIFY(mainWindow().sbRabota()->isEnabled() && mainWindow().sbUst()->isEnabled());

    QCOMPARE(mainWindow().sbRabota()->Down(), duty);
    QCOMPARE(mainWindow().sbUst()->Down(), !duty);
    QCOMPARE(background(mainWindow().paRab()), duty ? COL_PAN_REJIM_ACT : COL_PAN_REJIM_INACT);
    QCOMPARE(background(mainWindow().paUst()), duty ? COL_PAN_REJIM_INACT : COL_PAN_REJIM_ACT);
    QCOMPARE(mainWindow().sbHelpDej()->isEnabled(), duty);
    QCOMPARE(mainWindow().sbHelpUst()->isEnabled(), !duty);
    QCOMPARE(mainWindow().bbPlus()->isEnabled(), duty);
    QCOMPARE(mainWindow().bbMinus()->isEnabled(), duty);
    // Alignment clears the state panel; duty shows the normal state.
    QCOMPARE(mainWindow().paSost()->text(), duty ? u(SOST_NORM) : QString());
    // The view asks the unit for the mode it shows.
    QTEST(setting(line.next()), "sent");
}

void tst_Views::modeButtons_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("clickUst");
    QTest::addColumn<bool>("rabotaDown");
    QTest::addColumn<bool>("ustDown");

    // Clicking a mode button sends its setting, "113 1" for alignment and "113 0" for duty, even
    // when that mode is already set, and pushes that button down.
    QTest::newRow("alignment clicked in duty") << int(dej) << true << false << true;
    // The pressed button stays down and asks for its mode again.
    QTest::newRow("duty clicked again") << int(dej) << false << true << false;
    QTest::newRow("alignment clicked again") << int(ust) << true << false << true;
    QTest::newRow("duty clicked at power-on") << int(vklpit) << false << true << false;
}

void tst_Views::modeButtons()
{
    QFETCH(int, mode);
    QFETCH(bool, clickUst);
    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    mainWindow().connection()->SetIdent(21);
    mainWindow().EnablePriemInterf();
    mainWindow().connection()->SetRejim(TRejim(mode));
    line.startPolling();
    const QString sost = mainWindow().paSost()->text();

    (clickUst ? mainWindow().sbUst() : mainWindow().sbRabota())->click();

    QTEST(mainWindow().sbRabota()->Down(), "rabotaDown");
    QTEST(mainWindow().sbUst()->Down(), "ustDown");
    QCOMPARE(setting(line.next()), clickUst ? QStringLiteral("113 1") : QStringLiteral("113 0"));
    // The mode is the detector's to confirm; until then the state panel keeps its text.
    QCOMPARE(int(mainWindow().unit().FRejim), mode);
    QCOMPARE(mainWindow().paSost()->text(), sost);
}

void tst_Views::help_data()
{
    QTest::addColumn<bool>("alignment");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    QTest::newRow("threshold") << false << u(HELP_WIN_CAPT_POR) << u(HELP_TEXT_POR);
    QTest::newRow("alignment") << true << u(HELP_WIN_CAPT_UST) << u(HELP_TEXT_UST);
}

// The help button opens a modal window whose event loop blocks click(). The zero-delay timer runs
// inside that loop, reads the caption and fmHelp's text, and closes the window so that click()
// returns.
void tst_Views::help()
{
    QFETCH(bool, alignment);
    mainWindow().connection()->SetIdent(21);
    mainWindow().EnablePriemInterf();
    mainWindow().connection()->SetRejim(alignment ? ust : dej);

    QString caption, shown;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        caption = box->windowTitle();
        shown = fmHelp->stText->text();
        box->close();
    });
    (alignment ? mainWindow().sbHelpUst() : mainWindow().sbHelpDej())->click();

    QTEST(caption, "caption");
    // The window may drop the CR of each line break when it lays the text out.
    QFETCH(QString, text);
    QCOMPARE(shown.remove(QLatin1Char('\r')), text.remove(QLatin1Char('\r')));
    // Closing help leaves the main window enabled again.
    QVERIFY(!mainWindow().FlagDisableMainWindow());
}

// The dispatcher's FlagScanPorts picks VivError's find caption: CAPT_BB_FIND after a failed port
// search, CAPT_BB_REPAIR after a lost link.
void tst_Views::startPageMessages_data()
{
    QTest::addColumn<bool>("searching");
    QTest::addColumn<QString>("findCaption");

    QTest::newRow("search failed") << true << u(CAPT_BB_FIND);
    QTest::newRow("link lost") << false << u(CAPT_BB_REPAIR);
}

void tst_Views::startPageMessages()
{
    QFETCH(bool, searching);
    // VivMess shows a plain message in the normal text colour and disables find and close while it
    // waits.
    mainWindow().VivMess(QStringLiteral("Ждите..."), QString());
    QCOMPARE(textColor(mainWindow().stMessage()), clWindowText());
    QVERIFY(!mainWindow().bbFind()->isEnabled() && !mainWindow().bbInitClose()->isEnabled());

    programDispatcher().FlagScanPorts = searching;
    // VivError puts the headline in red in stMessage and the reason in stText, and enables both
    // buttons again.
    mainWindow().VivError(QStringLiteral("headline"), QStringLiteral("why"));

    QTEST(mainWindow().bbFind()->text(), "findCaption");
    QCOMPARE(textColor(mainWindow().stMessage()), clRed);
    QCOMPARE(mainWindow().stMessage()->text(), QStringLiteral("headline"));
    QCOMPARE(mainWindow().stText()->text(), QStringLiteral("why"));
    QVERIFY(mainWindow().bbFind()->isEnabled() && mainWindow().bbInitClose()->isEnabled());
}

QTEST_MAIN(tst_Views)
#include "tst_views.moc"

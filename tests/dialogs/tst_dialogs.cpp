// The settings dialogs, the model lookup, the about box and the help window, driven through
// the real program objects the way the installer drives them.
#include "ConnectionProbe.h"
#include "ProgramFixture.h"
#include "WireTap.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "dialogs/About.h"
#include "dialogs/addr.h"
#include "dialogs/help.h"
#include "dialogs/liter.h"
#include "dialogs/skor.h"
#include "dialogs/texts.h"
#include "look/state_texts.h"
#include "look/widgets.h"
#include "panel/main.h"
#include "protocol/obmen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Acts on the next modal window other than `below` once it is up, while the test sits in
// that window's exec(). The action may itself open (and act on) a further modal window.
// Waiting ends with the object, so a window that never came leaves nothing behind.
class OnModal {
public:
    // Polls for the window instead of waiting on a signal: the test is blocked inside the dialog's
    // exec(), and only that loop's events run, including this timer's timeout. The lambda keeps
    // copies of act and below, so the caller's arguments need not outlive the call.
    explicit OnModal(std::function<void(QWidget*)> act, QWidget* below = nullptr)
    {
        // Five milliseconds is short enough that the action follows the window's showing almost at
        // once.
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, act, below] {
            // Returns quietly while no modal window is up, while the one up is `below` (the outer
            // dialog, when a box from it is awaited), or while it is not yet shown.
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == below || !w->isVisible())
                return;
            // Stopped before acting: act may open a further modal window and sit in its exec(),
            // and a running timer would then fire act a second time on that window.
            FTimer.stop();
            act(w);
        });
        FTimer.start();
    }

private:
    // A member, so the timer and its connection go when the OnModal object goes out of scope.
    QTimer FTimer;
};

// The settings with this command code that went out before polling resumed, "" for none.
// (Closing any dialog also repeats the unit's mode; that is not the dialog's doing.)
QString sentWith(WireTap& line, int code)
{
    // Anchored on the code and a space, so code 6 matches "6 255" but not a setting whose code
    // only begins with 6, such as "60 1".
    const QRegularExpression ofCode(QStringLiteral("^%1 ").arg(code));
    // Several matching settings come back joined, as "6 7, 6 8"; with none the join is the empty
    // string the rows expect for "nothing set".
    return line.settingsUntilQuery().filter(ofCode).join(QStringLiteral(", "));
}

// The ways an installer can end a dialog; each data row picks one.
enum CloseBy { ByOk, ByCancel, ByEsc, ByEnter, ByCloseBox };

// The buttons are passed in because each dialog has its own; `how` picks which of them, or which
// key, closes it.
void closeDialog(QDialog* d, QPushButton* ok, QPushButton* cancel, CloseBy how)
{
    switch (how) {
    case ByOk: ok->click(); break;
    case ByCancel: cancel->click(); break;
    case ByEsc: QTest::keyClick(d, Qt::Key_Escape); break;
    // Enter goes where a real key press would go, to the widget with the focus, so whichever
    // button handles it is the dialog's own choice.
    case ByEnter: QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return); break;
    // close() stands for the window's close box.
    case ByCloseBox: d->close(); break;
    }
}

}  // namespace

// Declared so the enum and the two std::function types can be QTest data columns.
Q_DECLARE_METATYPE(CloseBy)
Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<QDialog*()>)

class tst_Dialogs : public QObject {
    Q_OBJECT
private slots:
    // Each test function, and each data row, gets a new ProgramFixture, so a value chosen in one
    // row cannot carry into the next.
    void init();
    // Destroys the fixture after every row; the dialogs the rows use are checked again in the next
    // init.
    void cleanup();

    void letterDialog_data();
    void letterDialog();
    void speedDialog();
    void choiceByKeys_data();
    void choiceByKeys();
    void valuesWithoutButtonShowAsNumbers();
    void addressDialog_data();
    void addressDialog();
    void addressTyping();
    void modelLookup_data();
    void modelLookup();
    void helpWindow_data();
    void helpWindow();
    void aboutBox();
    void placedOverTheWindow_data();
    void placedOverTheWindow();
    void pictures_data();
    void pictures();

private:
    // Held by pointer so init can build and cleanup destroy it around every row.
    std::unique_ptr<ProgramFixture> program;
};

void tst_Dialogs::init()
{
    program = std::make_unique<ProgramFixture>();
    // The dialogs are reached through these globals, so a row cannot run without all six.
    QVERIFY(fmMain && fmLiter && fmSkor && fmAddr && fmAbout && fmHelp);
}

void tst_Dialogs::cleanup() { program.reset(); }

void tst_Dialogs::letterDialog_data()
{
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<CloseBy>("closeBy");
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("sent");  // letters travel as 0..7; empty: nothing set
    // Letter 6 goes out as 5, one less than shown: "114 5".
    QTest::newRow("new letter confirmed") << QList<int>{6} << ByOk << 6 << "114 5";
    // The last press is the letter at opening, so there is no change to send.
    QTest::newRow("back to the old one") << QList<int>{5, 3} << ByOk << 3 << "";
    // A second press on the chosen letter keeps it chosen.
    QTest::newRow("pressed twice stays") << QList<int>{6, 6} << ByOk << 6 << "114 5";
    QTest::newRow("enter confirms") << QList<int>{7} << ByEnter << 7 << "114 6";
    // OK with no press keeps the letter at opening.
    QTest::newRow("nothing chosen") << QList<int>{} << ByOk << 3 << "";
    QTest::newRow("cancel") << QList<int>{5} << ByCancel << 3 << "";
    QTest::newRow("esc") << QList<int>{5} << ByEsc << 3 << "";
    // The press of 8 is dropped with the close box: 3 stays and nothing goes out.
    QTest::newRow("close box") << QList<int>{8} << ByCloseBox << 3 << "";
}

void tst_Dialogs::letterDialog()
{
    QFETCH(QList<int>, presses);
    QFETCH(CloseBy, closeBy);
    QFETCH(int, letter);

    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    // Set before polling starts, so the dialog opens on letter 3, the value every row falls back
    // to.
    mainWindow().connection()->SetLit(3);
    line.startPolling();
    bool greyed = false, stayedOpen = false;
    QStringList shownWhileOpen;
    // Runs inside the dialog's exec(), which bbLiterClick below starts; that call returns only
    // once the dialog is closed.
    OnModal driver([&](QWidget*) {
        greyed = mainWindow().FlagDisableMainWindow();
        for (int p : presses) {
            // Presses count from 1, so letter p is the button at index p - 1.
            QTest::mouseClick(fmLiter->sb[p - 1], Qt::LeftButton);
            shownWhileOpen << mainWindow().stLiter()->text();
        }
        closeDialog(fmLiter, fmLiter->bbSet, fmLiter->bbCancel, closeBy);
        // A dialog that refused to close is rejected here so exec() returns and the test reports
        // the failure instead of hanging.
        stayedOpen = fmLiter->isVisible();
        if (stayedOpen)
            fmLiter->reject();
    });
    mainWindow().bbLiterClick();

    QVERIFY(!stayedOpen);
    QVERIFY(greyed);
    // Closing must lift the disabling that was seen while the dialog was open.
    QVERIFY(!mainWindow().FlagDisableMainWindow());
    QStringList expectedWhileOpen;
    for (int p : presses)
        expectedWhileOpen << QString::number(p);
    QCOMPARE(shownWhileOpen, expectedWhileOpen);  // the window behind follows the choice at once
    QCOMPARE(int(fmLiter->Lit()), letter);
    QCOMPARE(mainWindow().stLiter()->text(), QString::number(letter));
    // Exactly one button is down, the confirmed or kept letter's.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(fmLiter->sb[i]->Down(), i + 1 == letter);
    QTEST(sentWith(line, COM_CF_SETLIT.CodCom), "sent");
}

void tst_Dialogs::speedDialog()
{
    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    // Range 0 at opening, so choosing index 1 is a change that must be sent.
    mainWindow().connection()->SetScor(0);
    line.startPolling();
    OnModal driver([](QWidget*) {
        fmSkor->sbSkor[1]->click();
        fmSkor->bbSet->click();
    });
    mainWindow().bbSkorClick();
    QCOMPARE(int(fmSkor->Scor()), 1);
    QCOMPARE(mainWindow().stSkor()->text(), QString::fromUtf8("0,1...4 м/с"));
    // Index 1 is sent as is: speed ranges, unlike letters, travel without shifting.
    QCOMPARE(sentWith(line, COM_CF_SETSKOR.CodCom), QStringLiteral("115 1"));

    // Second round on the same fixture: choosing index 2 and cancelling must change nothing.
    OnModal cancelDriver([](QWidget*) {
        fmSkor->sbSkor[2]->click();
        fmSkor->bbCancel->click();
    });
    mainWindow().bbSkorClick();
    QCOMPARE(int(fmSkor->Scor()), 1);
    QVERIFY(fmSkor->sbSkor[1]->Down());
    QCOMPARE(mainWindow().stSkor()->text(), QString::fromUtf8("0,1...4 м/с"));
    // The cancelled round sends no speed setting.
    QCOMPARE(sentWith(line, COM_CF_SETSKOR.CodCom), QString());
}

void tst_Dialogs::choiceByKeys_data()
{
    QTest::addColumn<bool>("letters");     // the letter dialog, else the range dialog
    QTest::addColumn<QList<int>>("keys");  // pressed on whatever has the focus
    QTest::addColumn<CloseBy>("closeBy");
    QTest::addColumn<QList<int>>("shown");  // the panel after each key
    QTest::addColumn<QString>("sent");
    // The dialogs open on letter 3 and on the middle range (index 1).
    const int left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_Up, down = Qt::Key_Down;
    // Digit 6 chooses letter 6, sent as 5.
    QTest::newRow("letter by digit") << true << QList<int>{Qt::Key_6} << ByEnter << QList<int>{6} << "114 5";
    // From 3: right, right, left give 4, 5, 4, sent as "114 3".
    QTest::newRow("letter by arrows") << true << QList<int>{right, right, left} << ByEnter << QList<int>{4, 5, 4}
                                      << "114 3";
    // Right and down both move forward and stop at 8.
    QTest::newRow("arrows stop at the last letter")
        << true << QList<int>{Qt::Key_8, right, down} << ByEnter << QList<int>{8, 8, 8} << "114 7";
    // Left and up both move back and stop at 1, sent as "114 0".
    QTest::newRow("arrows stop at the first letter")
        << true << QList<int>{Qt::Key_1, left, up} << ByEnter << QList<int>{1, 1, 1} << "114 0";
    // Digits 9 and 0 name no letter: the panel keeps 3 and nothing goes out.
    QTest::newRow("no letter 9 or 0") << true << QList<int>{Qt::Key_9, Qt::Key_0} << ByEnter << QList<int>{3, 3}
                                      << "";
    // The panel showed 7, but Esc brings back 3.
    QTest::newRow("letter then esc") << true << QList<int>{Qt::Key_7} << ByEsc << QList<int>{7} << "";
    // Arrows choose even with the focus on "Отменить", where they would move it.
    QTest::newRow("arrow on cancel, then ok")
        << true << QList<int>{Qt::Key_Tab, right} << ByOk << QList<int>{3, 4} << "114 3";
    // Digits count ranges from 1: key 3 picks index 2.
    QTest::newRow("range by digit") << false << QList<int>{Qt::Key_3} << ByEnter << QList<int>{2} << "115 2";
    // From 1, left twice stops at 0, and down goes one forward to 1, the value at opening, so
    // nothing is sent.
    QTest::newRow("range by arrows") << false << QList<int>{left, left, down} << ByEnter << QList<int>{0, 0, 1}
                                     << "";
    // Key 4 names no range and leaves index 1; right twice stops at the last index, 2.
    QTest::newRow("range past the last") << false << QList<int>{Qt::Key_4, right, right} << ByEnter
                                         << QList<int>{1, 2, 2} << "115 2";
    // Key 1 picks index 0, but Esc brings back 1.
    QTest::newRow("range then esc") << false << QList<int>{Qt::Key_1} << ByEsc << QList<int>{0} << "";
}

void tst_Dialogs::choiceByKeys()
{
    QFETCH(bool, letters);
    QFETCH(QList<int>, keys);
    QFETCH(CloseBy, closeBy);
    QFETCH(QList<int>, shown);

    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    mainWindow().connection()->SetLit(3);
    mainWindow().connection()->SetScor(1);
    line.startPolling();
    // Letters show as their number, ranges through skorostText, so expected texts are built the
    // way the panel builds them.
    auto panelText = [letters](int value) {
        return letters ? QString::number(value) : skorostText(Skorost(value));
    };
    QLabel* panel = letters ? mainWindow().stLiter() : mainWindow().stSkor();
    QStringList shownWhileOpen;
    bool closed = false;
    OnModal driver([&](QWidget* dlg) {
        for (int key : keys) {
            // Keys go to the focused widget, as a real keyboard's would, falling back to the
            // dialog itself.
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key(key));
            shownWhileOpen << panel->text();
        }
        auto* d = static_cast<QDialog*>(dlg);
        closeDialog(d, letters ? fmLiter->bbSet : fmSkor->bbSet, letters ? fmLiter->bbCancel : fmSkor->bbCancel,
                    closeBy);
        // A dialog still open is rejected so exec() returns; the failure shows in `closed`.
        closed = !d->isVisible();
        if (!closed)
            d->reject();
    });
    // Opens the letter or the range dialog as the row asks; it returns once the driver has closed
    // it.
    letters ? mainWindow().bbLiterClick() : mainWindow().bbSkorClick();

    QVERIFY(closed);
    QStringList expected;
    for (int v : shown)
        expected << panelText(v);
    QCOMPARE(shownWhileOpen, expected);
    // Confirmed, the last choice stays; cancelled, the value at opening comes back.
    const int kept = closeBy == ByEsc ? (letters ? 3 : 1) : shown.last();
    QCOMPARE(panel->text(), panelText(kept));
    QCOMPARE(letters ? int(fmLiter->Lit()) : int(fmSkor->Scor()), kept);
    QTEST(sentWith(line, letters ? COM_CF_SETLIT.CodCom : COM_CF_SETSKOR.CodCom), "sent");
}

void tst_Dialogs::valuesWithoutButtonShowAsNumbers()
{
    // A valid index shows its range text and puts its button down.
    fmSkor->SetScor(2);
    QCOMPARE(mainWindow().stSkor()->text(), QString::fromUtf8("0,1...1 м/с"));
    QVERIFY(fmSkor->sbSkor[2]->Down());
    // 5 has no button: the panel shows the bare number and button 2, the last valid choice, stays
    // down.
    fmSkor->SetScor(5);
    QCOMPARE(mainWindow().stSkor()->text(), QStringLiteral("5"));
    QVERIFY(fmSkor->sbSkor[2]->Down());

    fmLiter->SetLit(4);
    // Outside 1..8 each value shows as its number while the button of letter 4 stays down.
    for (int bad : {0, 9, 255}) {
        fmLiter->SetLit(TLitera(bad));
        QCOMPARE(mainWindow().stLiter()->text(), QString::number(bad));
        QVERIFY(fmLiter->sb[3]->Down());
    }

    // Confirming without a choice sends nothing, even though the buttons show another letter.
    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    // 255 at opening has no button, so OK with no press must keep it rather than the letter the
    // buttons show.
    mainWindow().connection()->SetLit(255);
    line.startPolling();
    OnModal driver([](QWidget*) { fmLiter->bbSet->click(); });
    mainWindow().bbLiterClick();
    QCOMPARE(sentWith(line, COM_CF_SETLIT.CodCom), QString());
    QCOMPARE(int(fmLiter->Lit()), 255);
}

void tst_Dialogs::addressDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<CloseBy>("closeBy");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sent");  // empty: nothing set
    // The address at opening is 10.
    QTest::newRow("255 ok") << "255" << ByOk << false << "255" << "6 255";
    // Equal to the address at opening: nothing to send.
    QTest::newRow("same ok") << "10" << ByOk << false << "10" << "";
    // Leading zeros are read away: "007" becomes 7 and "6 7" goes out.
    QTest::newRow("leading zeros") << "007" << ByOk << false << "7" << "6 7";
    QTest::newRow("010 is the same") << "010" << ByOk << false << "10" << "";
    QTest::newRow("enter") << "12" << ByEnter << false << "12" << "6 12";
    // An empty field is taken as 0 and sent.
    QTest::newRow("empty ok") << "" << ByOk << false << "0" << "6 0";
    // Above 255: refused with the error box, the dialog stays open and 10 is kept.
    QTest::newRow("256 ok") << "256" << ByOk << true << "10" << "";
    QTest::newRow("999 ok") << "999" << ByOk << true << "10" << "";
    // A paste passes the key filter, so letters and blanks must be refused at OK.
    QTest::newRow("pasted letters") << "12a" << ByOk << true << "10" << "";
    QTest::newRow("pasted blank") << " 12" << ByOk << true << "10" << "";
    // Cancelling ways discard even an out-of-range value, with no box.
    QTest::newRow("300 cancel") << "300" << ByCancel << false << "10" << "";
    QTest::newRow("200 esc") << "200" << ByEsc << false << "10" << "";
    QTest::newRow("300 close box") << "300" << ByCloseBox << false << "10" << "";
}

void tst_Dialogs::addressDialog()
{
    QFETCH(QString, typed);
    QFETCH(CloseBy, closeBy);
    QFETCH(bool, refused);
    QFETCH(QString, shown);

    WireTap line(ConnectionProbe::link(mainWindow().connection()));
    QVERIFY(line.open());
    mainWindow().connection()->SetAddr(10);
    line.startPolling();
    QString boxText;
    bool stayedOpen = false;
    QString selectedAtOpening, selected;
    OnModal driver([&](QWidget* dlg) {
        // Read at opening: the whole address is expected to be selected for typing over.
        selectedAtOpening = fmAddr->edAddr->selectedText();
        fmAddr->edAddr->setText(typed);  // as a paste would: no key filter on the way
        // Its timer runs in the box's exec() while closeDialog is being handled; `dlg` as `below`
        // keeps it from acting on the address dialog itself.
        OnModal boxDriver(
            [&](QWidget* box) {
                auto* mb = qobject_cast<QMessageBox*>(box);
                boxText = mb ? mb->text() : QString();
                // Closing the box returns the focus to the dialog, still open.
                box->close();
            },
            dlg);
        closeDialog(fmAddr, fmAddr->bbSet, fmAddr->bbCancel, closeBy);
        stayedOpen = fmAddr->isVisible();
        selected = fmAddr->edAddr->selectedText();
        // Cancelled so the outer exec() returns after a refusal.
        if (stayedOpen)
            fmAddr->bbCancel->click();
    });
    mainWindow().bbAddrClick();

    QCOMPARE(selectedAtOpening, QStringLiteral("10"));
    QCOMPARE(boxText, refused ? QString::fromUtf8(ADDR_ERROR) : QString());
    QCOMPARE(stayedOpen, refused);
    if (refused)
        QCOMPARE(selected, typed);  // ready for correction
    QCOMPARE(QString::number(fmAddr->Addr()), shown);
    QCOMPARE(fmAddr->edAddr->text(), shown);
    QCOMPARE(mainWindow().stAddr()->text(), shown);
    QTEST(sentWith(line, COM_CF_SETADDR.CodCom), "sent");
    QVERIFY(!mainWindow().FlagDisableMainWindow());
}

void tst_Dialogs::addressTyping()
{
    fmAddr->edAddr->clear();
    QTest::keyClicks(fmAddr->edAddr, "4x 5-6.7");
    // "4x 5-6.7" gives digits 4567, and the cap of three keeps 456.
    QCOMPARE(fmAddr->edAddr->text(), QStringLiteral("456"));  // non-digits dropped, three at most
    QTest::keyClick(fmAddr->edAddr, Qt::Key_Backspace);
    QTest::keyClicks(fmAddr->edAddr, "9");
    // Backspace removes the 6, then 9 is added at the end.
    QCOMPARE(fmAddr->edAddr->text(), QStringLiteral("459"));
}

void tst_Dialogs::modelLookup_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("shown");
    QTest::newRow("21") << 21 << 0 << 21;
    QTest::newRow("22") << 22 << 1 << 22;
    QTest::newRow("23") << 23 << 2 << 23;
    QTest::newRow("31") << 31 << 3 << 31;
    // Codes with no model give -1, and the unit's ident shows 0.
    QTest::newRow("24 unknown") << 24 << -1 << 0;
    QTest::newRow("0 unknown") << 0 << -1 << 0;
    QTest::newRow("negative") << -21 << -1 << 0;
}

void tst_Dialogs::modelLookup()
{
    QFETCH(int, code);
    QFETCH(int, model);
    QFETCH(int, shown);
    TfmIdent& ident = mainWindow().connection()->fmIdent;
    ident.PoiskIdent(22);  // something else first, so a stale value cannot pass
    ident.PoiskIdent(code);
    QCOMPARE(ident.Ident(), model);
    QCOMPARE(int(mainWindow().unit().FIdent), shown);

    // Only indexes 0..3 name a model; anything else clears the ident to -1 and 0.
    for (int outside : {-2, 4, 100}) {
        ident.SetIdent(outside);
        QCOMPARE(ident.Ident(), -1);
        QCOMPARE(int(mainWindow().unit().FIdent), 0);
    }
}

void tst_Dialogs::helpWindow_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::function<void()>>("open");
    // Each row holds a way to open the help, the title it must show and its text.
    auto row = [](const char* name, const char* title, const char* text, std::function<void()> open) {
        QTest::newRow(name) << QString::fromUtf8(title) << QString::fromUtf8(text) << open;
    };
    row("letter", HELP_WIN_CAPT_LIT, HELP_TEXT_LIT, [] { fmLiter->sbHelpLit->click(); });
    row("speed", HELP_WIN_CAPT_SKOR, HELP_TEXT_SKOR, [] { fmSkor->sbHelpSkor->click(); });
    row("address", HELP_WIN_CAPT_ADDR, HELP_TEXT_ADDR, [] { fmAddr->sbHelpAddr->click(); });
    // A help with no button of its own is opened by VivHelp directly.
    row("alignment, 11 lines", HELP_WIN_CAPT_UST, HELP_TEXT_UST,
        [] { VivHelp(QString::fromUtf8(HELP_WIN_CAPT_UST), QString::fromUtf8(HELP_TEXT_UST)); });
}

void tst_Dialogs::helpWindow()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(std::function<void()>, open);

    // Starts true so the check passes only if the driver ran and read false.
    bool greyed = true;
    QString shownTitle, shownText;
    OnModal driver([&](QWidget* w) {
        greyed = mainWindow().FlagDisableMainWindow();
        shownTitle = w->windowTitle();
        shownText = fmHelp->stText->text();
        fmHelp->bbClose->click();
    });
    open();

    // Unlike the other dialogs, the help window leaves the main window as it was.
    QVERIFY(!greyed);
    QVERIFY(!fmHelp->isVisible());
    QCOMPARE(shownTitle, title);
    QCOMPARE(fmHelp->Text(), text);
    // The stored text keeps "\n\r"; the label shows each as one line break.
    QCOMPARE(shownText, QString(text).replace("\n\r", "\n"));
    // Shown whole: the wrapped text needs no more than the label's height.
    QLabel* st = fmHelp->stText;
    // heightForWidth at the label's width is the height its wrapped text needs; more than the
    // label has would cut lines off.
    QVERIFY2(st->heightForWidth(st->width()) <= st->height(),
             qPrintable(QString("needs %1 px").arg(st->heightForWidth(st->width()))));
}

void tst_Dialogs::aboutBox()
{
    bool greyed = false, survivedEsc = false;
    OnModal driver([&](QWidget* w) {
        greyed = mainWindow().FlagDisableMainWindow();
        // Esc is expected not to close the about box; only OK or the close box does.
        QTest::keyClick(w, Qt::Key_Escape);
        survivedEsc = w->isVisible();
        fmAbout->bbOk->click();
    });
    mainWindow().bbAboutClick();
    QVERIFY(greyed);
    QVERIFY(survivedEsc);
    QVERIFY(!fmAbout->isVisible());
    QVERIFY(!mainWindow().FlagDisableMainWindow());

    OnModal closeBoxDriver([](QWidget* w) { w->close(); });  // the close box closes it too
    mainWindow().bbAboutClick();
    QVERIFY(!fmAbout->isVisible());
    QVERIFY(!mainWindow().FlagDisableMainWindow());

    // Nothing is clipped in the face it is laid out in.
    for (QLabel* line : {fmAbout->lbProductName, fmAbout->lbCopyright})
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->width(), qPrintable(line->text()));
    // The comments wrap, so they must fit in height at the label's width.
    QVERIFY(fmAbout->lbComments->heightForWidth(fmAbout->lbComments->width()) <= fmAbout->lbComments->height());
}

void tst_Dialogs::placedOverTheWindow_data()
{
    QTest::addColumn<std::function<QDialog*()>>("dialog");
    auto row = [](const char* name, std::function<QDialog*()> dialog) { QTest::newRow(name) << dialog; };
    row("letter", [] { return static_cast<QDialog*>(fmLiter); });
    row("speed", [] { return static_cast<QDialog*>(fmSkor); });
    row("address", [] { return static_cast<QDialog*>(fmAddr); });
    row("about", [] { return static_cast<QDialog*>(fmAbout); });
    row("help", [] { return static_cast<QDialog*>(fmHelp); });
}

void tst_Dialogs::placedOverTheWindow()
{
    QFETCH(std::function<QDialog*()>, dialog);
    // Away from the corner every window starts in, so that only centring puts it there.
    fmMain->move(237, 151);
    // Taken after the move, so the dialog must follow the window's new place.
    const QPoint centre = fmMain->geometry().center();
    QDialog* d = dialog();
    d->show();
    // Within 1 px, for halving an odd size; retried because the placing can land after show().
    QTRY_VERIFY2_WITH_TIMEOUT((d->geometry().center() - centre).manhattanLength() <= 1,
                              qPrintable(QString("centre %1,%2 over %3,%4")
                                             .arg(d->geometry().center().x())
                                             .arg(d->geometry().center().y())
                                             .arg(centre.x())
                                             .arg(centre.y())),
                              10000);
    // Hidden again, as it was shown without an exec() that would end it.
    d->hide();
}

void tst_Dialogs::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    // The small pictures are 16 by 16.
    for (const char* small : {"arrow_up", "arrow_down", "help", "ok", "cancel", "close", "help_window"})
        QTest::newRow(small) << QString(small) << 16;
    // The big ones are 32 by 32.
    for (const char* big : {"speaker", "speaker_muted", "speaker_grey", "program"})
        QTest::newRow(big) << QString(big) << 32;
}

void tst_Dialogs::pictures()
{
    QFETCH(QString, name);
    QFETCH(int, side);
    // A picture missing from the resources loads as a null image of size 0 by 0 and fails the size
    // check.
    const QImage image(QString(":/images/%1.xpm").arg(name));
    QCOMPARE(image.size(), QSize(side, side));
    QVERIFY(image.hasAlphaChannel());  // drawn on a transparent ground
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"

// A session at the fence line without a mouse: the real program against the simulated
// receiver, every step a key pressed on whatever has the keyboard, and the unit's line
// showing that each setting went out with the value chosen.
#include "ProgramWithUnit.h"
#include "RequestLog.h"
#include "WalkAcross.h"
#include "WhenModal.h"
#include "WindowProbe.h"
#include "dialogs/liter.h"
#include "dialogs/skor.h"
#include "look/widgets.h"
#include "panel/startup.h"
#include "trend/JournalWindow.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>

namespace {

// A key as the installer presses it: it goes to the widget with the keyboard focus.
void press(int key)
{
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(to);
    QTest::keyClick(to, Qt::Key(key));
}

// The key a control's tooltip names, pressed where the keyboard is.
void pressKeyOf(const QWidget* control)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\((.+)\\)$")).match(control->toolTip());
    QVERIFY2(m.hasMatch(), qPrintable(control->toolTip()));
    const QKeySequence key = QKeySequence::fromString(m.captured(1), QKeySequence::NativeText);
    QVERIFY(key.count() == 1);
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(to);
    QTest::keyClick(to, key[0].key(), key[0].keyboardModifiers());
}

// Tab until `target` has the keyboard; the presses it took, or -1 when it never came.
int tabTo(QWidget* target)
{
    for (int presses = 0; presses < 30; ++presses) {
        if (QApplication::focusWidget() == target)
            return presses;
        press(Qt::Key_Tab);
    }
    return -1;
}

// The settings the unit heard from `from` on, as "code value", leaving out the mode, which
// the program repeats after every dialog.
QStringList settingsSince(const QList<SimRequest>& requests, int from)
{
    QStringList out;
    for (int i = from; i < requests.size(); ++i)
        if (requests[i].param >= 0 && requests[i].code != 113)
            out << setting(requests[i]);
    return out;
}

QList<int> modesSince(const QList<SimRequest>& requests, int from)
{
    QList<int> out;
    for (int i = from; i < requests.size(); ++i)
        if (requests[i].code == 113)
            out << requests[i].param;
    return out;
}

// Hands the keyboard to the window, as the desktop does when a window opens or a dialog over
// it closes; the test platform leaves that to the test.
bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

QString settingsText(const QList<int>& values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(' '));
}

}  // namespace

class tst_KeyboardSession : public QObject {
    Q_OBJECT
private slots:
    void wholeSessionByKeys();
};

void tst_KeyboardSession::wholeSessionByKeys()
{
    ProgramWithUnit rig;  // a receiver in duty mode: letter 1, the fastest range, threshold 15
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().SettingDialogsAllowed() && mainWindow().sbRabota()->Down(),
                             15000);
    QVERIFY(activate(fmMain));
    const int mark = rig.sim.requests().size();

    // Alignment and back to duty, by the keys the mode buttons' tooltips name.
    QCOMPARE(mainWindow().sbUst()->toolTip(), QString::fromUtf8("Юстировка (F4)"));
    QCOMPARE(mainWindow().sbRabota()->toolTip(), QString::fromUtf8("Порог (F2)"));
    press(Qt::Key_F4);
    QVERIFY(mainWindow().sbUst()->Down() && !mainWindow().sbRabota()->Down());
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.sim.state().mode), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().unit().FRejim, ust, 5000);
    press(Qt::Key_F2);
    QVERIFY(mainWindow().sbRabota()->Down() && !mainWindow().sbUst()->Down());
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.sim.state().mode), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow().unit().FRejim, dej, 5000);
    QVERIFY(mainWindow().bbPlus()->isEnabled());

    // Tab to the threshold scale, one step down.
    for (int i = 0; i < 10 && QApplication::focusWidget() != mainWindow().pbPorogMarker(); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mainWindow().pbPorogMarker()));
    const QString thresholdAt15 = mainWindow().stPorogMarker()->text();
    press(Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.sim.state().threshold), 14, 5000);
    QCOMPARE(int(mainWindow().unit().FPosPorog), 14);
    QVERIFY(mainWindow().stPorogMarker()->text() != thresholdAt15);

    // The letter: 5, one to the right, Enter. While the dialog greys the window out, the
    // range's key opens nothing.
    QStringList letterShown;
    bool rangeOpened = true;
    QSignalSpy rangeClicks(mainWindow().bbSkor(), &QAbstractButton::clicked);
    WhenModal letter([&](QWidget* dlg) {
        QCOMPARE(dlg, static_cast<QWidget*>(fmLiter));
        QVERIFY(activate(dlg));
        for (int key : {Qt::Key_5, Qt::Key_Right}) {
            press(key);
            letterShown << mainWindow().stLiter()->text();
        }
        {
            WhenModal stray([](QWidget*) {}, dlg);
            press(Qt::Key_F7);
            rangeOpened = stray.came() || fmSkor->isVisible();
        }
        press(Qt::Key_Return);
    });
    press(Qt::Key_F6);
    QVERIFY(letter.came());
    QVERIFY(!fmLiter->isVisible());
    QCOMPARE(letterShown, (QStringList{"5", "6"}));
    QVERIFY(!rangeOpened);
    QCOMPARE(rangeClicks.count(), 0);
    QCOMPARE(mainWindow().stLiter()->text(), QStringLiteral("6"));
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.sim.state().letterIndex), 5, 5000);
    QVERIFY(activate(fmMain));

    // The range: the slowest by its digit, one back, Enter.
    QStringList rangeShown;
    WhenModal range([&](QWidget* dlg) {
        QVERIFY(activate(dlg));
        for (int key : {Qt::Key_3, Qt::Key_Left}) {
            press(key);
            rangeShown << mainWindow().stSkor()->text();
        }
        press(Qt::Key_Return);
    });
    press(Qt::Key_F7);
    QVERIFY(range.came());
    QCOMPARE(rangeShown, (QStringList{QString::fromUtf8("0,1...1 м/с"), QString::fromUtf8("0,1...4 м/с")}));
    QCOMPARE(mainWindow().stSkor()->text(), QString::fromUtf8("0,1...4 м/с"));
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.sim.state().speedIndex), 1, 5000);
    QVERIFY(activate(fmMain));

    // Each setting went out once, with the value chosen. The mode went to alignment and back
    // to duty and stayed there (the program repeats a mode when the unit reports it, and
    // after every dialog). Saving the record asks for a file in the system's file dialog,
    // which is not driven here.
    QCOMPARE(settingsSince(rig.sim.requests(), mark), (QStringList{"112 14", "114 5", "115 1"}));
    const QList<int> modes = modesSince(rig.sim.requests(), mark);
    QList<int> backOnce = modes;
    std::sort(backOnce.begin(), backOnce.end(), std::greater<int>());
    QVERIFY2(!modes.isEmpty() && modes.first() == 1 && modes.last() == 0 && modes == backOnce,
             qPrintable(settingsText(modes)));

    // Escape on the panel ends nothing.
    press(Qt::Key_Escape);
    QVERIFY(fmMain->isVisible() && !closingProgram());

    // The trend opens and takes the keyboard.
    press(Qt::Key_F9);
    TrendWindow* trend = mainWindow().fmTrend();
    QVERIFY(trend && trend->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(trend), 5000);

    // The span by Tab and Space, every span in the chain.
    QVERIFY(tabTo(trend->sbSpans[2]) >= 0);
    press(Qt::Key_Space);
    QCOMPARE(trend->span(), 600);
    QVERIFY(trend->sbSpans[2]->isChecked() && !trend->sbSpans[1]->isChecked());

    // The walk test, started by Space on its button; two crossings, the second one unseen
    // by the unit.
    QCOMPARE(tabTo(trend->sbWalk), 6);  // CSV, capture, report, large view, background, walk test
    press(Qt::Key_Space);
    QVERIFY(trend->sbWalk->isChecked() && trend->walkPanel->isVisible());
    QVERIFY(walkTestReady(trend));
    QVERIFY(walkAcross(rig.sim, trend, 150, true));
    QVERIFY(walkAcross(rig.sim, trend, 140, false));
    QTableWidget* table = trend->walkPanel->twCrossings;
    QCOMPARE(table->rowCount(), 2);

    // The table is one stop: Tab reaches it past the walk test's own controls, the arrows move
    // through its rows, and the next Tab leaves it.
    // The background watch waits while the walk test runs, and Tab passes it by.
    QVERIFY(!trend->sbNoise->isEnabled());
    QCOMPARE(tabTo(table), 10);  // section, site, journal, place, places, margin, clear, mass, height, table
    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
        press(key);
    QCOMPARE(table->currentRow(), 1);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(trend->sbSpans[0]));

    // The site journal by its key, beside the trend; the failed walk test is in it. Its
    // table too is one stop on the way round, and Escape closes it.
    pressKeyOf(trend->bbJournal);
    JournalWindow* journal = mainWindow().fmJournal();
    QVERIFY(journal && journal->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(journal), 5000);
    QVERIFY(!journal->frameGeometry().intersects(trend->frameGeometry()));
    QTRY_VERIFY_WITH_TIMEOUT(
        !journal->twSections->findItems(QString::fromUtf8("НЕ ПРОЙДЕНА"), Qt::MatchStartsWith).isEmpty(), 15000);
    QVERIFY(tabTo(journal->twSections) >= 0);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(journal->cbOpenOnly));
    press(Qt::Key_Space);
    QVERIFY(journal->cbOpenOnly->isChecked());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!journal->isVisible());

    // Back in the trend: the commissioning record's questions come by their key and go with
    // Escape; then Escape closes the trend, and the panel is left as it was.
    QVERIFY(activate(trend));
    bool asked = false;
    {
        WhenModal report([&asked](QWidget* dialog) {
            asked = activate(dialog);
            press(Qt::Key_Escape);
        });
        pressKeyOf(trend->bbReport);
        QTRY_VERIFY_WITH_TIMEOUT(report.came(), 5000);
    }
    QVERIFY(asked);
    QVERIFY(trend->isVisible());
    QVERIFY(activate(trend));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!trend->isVisible());
    QVERIFY(fmMain->isVisible() && !closingProgram());
    QVERIFY(polling());
}

QTEST_MAIN(tst_KeyboardSession)
#include "tst_keyboardsession.moc"

// The program without a mouse: where Tab goes in each window, that the control it reaches
// shows it, the threshold moved with the arrow keys, and the keys of the controls Tab leaves
// out, against the simulated detector.
#include "ProgramFixture.h"
#include "ProgramWithUnit.h"
#include "SimulatedDetector.h"
#include "WhenModal.h"
#include "WindowProbe.h"
#include "connection/DetectorConnection.h"
#include "dialogs/addr.h"
#include "dialogs/liter.h"
#include "dialogs/skor.h"
#include "look/ProgramStyle.h"
#include "look/widgets.h"
#include "panel/startup.h"
#include "trend/JournalWindow.h"
#include "trend/TrendWindow.h"
#include "trend/WalkPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The widgets Tab visits in `window`, from its first focus stop until it comes round again.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return stops;
    QTest::keyClick(window, Qt::Key_Tab);
    for (int i = 0; i < 30; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || stops.contains(f))
            break;
        stops << f;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // Start the list where reading starts, whatever had the focus before.
    if (!stops.isEmpty()) {
        // Of two controls in one row (side by side, whatever their heights) the left one.
        const auto before = [window](QWidget* a, QWidget* b) {
            const QRect ra(a->mapTo(window, QPoint()), a->size()), rb(b->mapTo(window, QPoint()), b->size());
            const bool oneRow = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
            return oneRow ? ra.left() < rb.left() : ra.top() < rb.top();
        };
        QWidget* first = stops.first();
        for (QWidget* w : stops)
            if (before(w, first))
                first = w;
        while (stops.first() != first)
            stops.append(stops.takeFirst());
    }
    return stops;
}

// How many pixels of the widget change when it loses the focus.
int focusPixels(QWidget* w)
{
    w->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([w] { return w->hasFocus(); }, 5000))
        return -1;
    const QImage focused = w->grab().toImage();
    w->clearFocus();
    const QImage unfocused = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            n += focused.pixel(x, y) != unfocused.pixel(x, y);
    return n;
}

// How many pixels of the frame just around the widget, in its window as the user sees it, are
// the focus mark's: the whole frame, where the window shows it, when the mark is there.
std::pair<int, int> markPixels(QWidget* w)
{
    QWidget* window = w->window();
    const QImage shot = window->grab().toImage();
    const QRect inner(w->mapTo(window, QPoint()), w->size());
    const QRect outer = inner.adjusted(-FOCUS_MARK_WIDTH, -FOCUS_MARK_WIDTH, FOCUS_MARK_WIDTH, FOCUS_MARK_WIDTH)
                            .intersected(shot.rect());
    int ink = 0, all = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y)) {
                ++all;
                ink += QColor(shot.pixel(x, y)) == FOCUS_MARK_INK;
            }
    return {ink, all};
}

QString names(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (QWidget* w : widgets) {
        auto* b = qobject_cast<QPushButton*>(w);
        out << (!w->accessibleName().isEmpty() ? w->accessibleName()
                : b                            ? b->text()
                                               : QString::fromLatin1(w->metaObject()->className()));
    }
    return out.join(QLatin1String(", "));
}

// The controls Tab leaves out, each reached by the key its tooltip names.
QList<std::pair<QString, QAbstractButton*>> keyedControls()
{
    return {{"sbRabota", mainWindow().sbRabota()}, {"sbUst", mainWindow().sbUst()},
            {"bbLiter", mainWindow().bbLiter()},   {"bbSkor", mainWindow().bbSkor()},
            {"bbAddr", mainWindow().bbAddr()},     {"bbTrend", mainWindow().bbTrend()},
            {"sbZvonok", mainWindow().sbZvonok()}, {"sbAim", mainWindow().sbAim()}};
}

QKeySequence keyInTooltip(const QWidget* w)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\((.+)\\)$")).match(w->toolTip());
    return m.hasMatch() ? QKeySequence::fromString(m.captured(1), QKeySequence::NativeText) : QKeySequence();
}

}  // namespace

class tst_Keyboard : public QObject {
    Q_OBJECT
private slots:
    void tabFollowsReadingAndShowsFocus_data();
    void tabFollowsReadingAndShowsFocus();
    void arrowKeysMoveThreshold_data();
    void arrowKeysMoveThreshold();
    void keysPressWhatCanBeClicked_data();
    void keysPressWhatCanBeClicked();
    void everyWindowOpensByItsKeyAndClosesOnEscape();
};

void tst_Keyboard::tabFollowsReadingAndShowsFocus_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("start page") << "start";
    QTest::newRow("panel of a receiver") << "panel";
    QTest::newRow("letter dialog") << "letter";
    QTest::newRow("speed dialog") << "speed";
    QTest::newRow("address dialog") << "address";
    QTest::newRow("trend with the walk test") << "trend";
    QTest::newRow("site journal") << "journal";
}

void tst_Keyboard::tabFollowsReadingAndShowsFocus()
{
    QFETCH(QString, window);
    SimulatedDetector sim;
    QVERIFY(sim.open());
    // On the start page the search finds nothing, so its buttons are in use.
    ProgramFixture program(window == "start" ? QStringList() : QStringList{sim.slavePath()});
    program.start();
    QVERIFY(QTest::qWaitForWindowExposed(fmMain));

    QWidget* top = fmMain;
    QList<QWidget*> expected;
    if (window == "start") {
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().bbFind()->isEnabled() && mainWindow().paInit()->isVisible(), 15000);
        expected = {mainWindow().bbFind(), mainWindow().bbInitClose()};
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().connection()->FlagReply() && mainWindow().sbRabota()->Down(), 15000);
        if (window == "panel") {
            expected = {mainWindow().pbPorogMarker(), mainWindow().sbHelpDej(), mainWindow().bbTrend(),
                        mainWindow().bbAbout(), mainWindow().bbClose()};
            if (mainWindow().sbHelpUst()->isEnabled())
                expected.insert(2, mainWindow().sbHelpUst());
        } else if (window == "letter") {
            top = fmLiter;
            expected = {fmLiter->bbSet, fmLiter->bbCancel};
        } else if (window == "trend") {
            mainWindow().bbTrendClick();
            TrendWindow* t = mainWindow().fmTrend();
            top = t;
            t->sbWalk->click();
            // The one session of this run is shown; the maximum belongs to alignment.
            QVERIFY(!t->cbSession->isEnabled() && t->bbResetMax->isHidden());
            expected = {t->sbSpans[0], t->sbSpans[1], t->sbSpans[2], t->bbSaveCsv, t->sbCapture, t->bbReport, t->sbLarge, t->sbWalk, t->leSection, t->bbSite,
                        t->bbJournal, t->walkPanel->cbPlace, t->walkPanel->bbPlaces, t->walkPanel->seMargin,
                        t->walkPanel->bbClear, t->walkPanel->seWalkerKg, t->walkPanel->seWalkerCm,
                        t->walkPanel->twCrossings};
        } else if (window == "journal") {
            mainWindow().openJournal();
            JournalWindow* j = mainWindow().fmJournal();
            top = j;
            expected = {j->cbOpenOnly, j->bbExport, j->bbMerge, j->bbReport, j->twSections};
        } else if (window == "speed") {
            top = fmSkor;
            expected = {fmSkor->bbSet, fmSkor->bbCancel};
        } else {
            top = fmAddr;
            expected = {fmAddr->edAddr, fmAddr->bbSet, fmAddr->bbCancel};
        }
        if (top != fmMain) {
            top->show();
            QVERIFY(QTest::qWaitForWindowExposed(top));
        }
    }

    const QList<QWidget*> stops = tabStops(top);
    QCOMPARE(names(stops), names(expected));
    QCOMPARE(stops, expected);
    // Each stop shows that it has the focus: the mark around it, and its own look inside.
    // (A line edit shows it by its cursor as well.)
    for (QWidget* w : stops) {
        w->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->hasFocus());
        const auto [ink, frame] = markPixels(w);
        QVERIFY2(frame > 0 && ink == frame, qPrintable(QStringLiteral("%1: %2 of %3").arg(names({w})).arg(ink).arg(frame)));
        if (!qobject_cast<QAbstractItemView*>(w))
            QVERIFY2(focusPixels(w) > (w->width() + w->height()) / 2, qPrintable(names({w})));
    }
    // Nothing of the mark is left where the focus was.
    QWidget* last = stops.last();
    stops.first()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(stops.first()->hasFocus());
    QCOMPARE(markPixels(last).first, 0);
    if (top != fmMain)
        top->hide();
}

void tst_Keyboard::arrowKeysMoveThreshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("sent");  // the threshold sent, -1 for none
    QTest::newRow("down from the top") << 15 << int(Qt::Key_Down) << 14;
    QTest::newRow("up from the middle") << 7 << int(Qt::Key_Up) << 8;
    QTest::newRow("up at the top") << 15 << int(Qt::Key_Up) << -1;
    QTest::newRow("down at the bottom") << 0 << int(Qt::Key_Down) << -1;
    QTest::newRow("another key") << 7 << int(Qt::Key_Right) << -1;
}

void tst_Keyboard::arrowKeysMoveThreshold()
{
    QFETCH(int, threshold);
    QFETCH(int, key);
    QFETCH(int, sent);
    SimConfig config;
    config.threshold = quint8(threshold);
    ProgramWithUnit rig(config);
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().sbRabota()->Down() && int(mainWindow().unit().FPosPorog) == threshold, 15000);
    fmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmMain));
    mainWindow().pbPorogMarker()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(mainWindow().pbPorogMarker()->hasFocus());

    const int mark = rig.sim.requests().size();
    QTest::keyClick(mainWindow().pbPorogMarker(), Qt::Key(key));
    // Past two duty series the setting would have had its turn.
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.requests().size() >= mark + 20, 10000);
    QList<int> thresholds;
    for (const SimRequest& r : rig.sim.requests().mid(mark))
        if (r.code == 112)
            thresholds << r.param;
    QCOMPARE(thresholds, sent < 0 ? QList<int>() : QList<int>{sent});
    QCOMPARE(int(mainWindow().unit().FPosPorog), sent < 0 ? threshold : sent);
}

void tst_Keyboard::keysPressWhatCanBeClicked_data()
{
    QTest::addColumn<bool>("transmitter");
    QTest::addColumn<bool>("linkLost");
    QTest::addColumn<QStringList>("pressed");
    QTest::newRow("receiver") << false << false
                              << QStringList{"sbRabota", "sbUst",   "bbLiter",  "bbSkor",
                                             "bbAddr",   "bbTrend", "sbZvonok", "sbAim"};
    // The other controls are greyed out or hidden.
    QTest::newRow("transmitter") << true << false << QStringList{"bbLiter"};
    // The panel keeps its controls enabled under the start page, where no mouse reaches them.
    QTest::newRow("receiver, link lost") << false << true << QStringList{};
}

void tst_Keyboard::keysPressWhatCanBeClicked()
{
    QFETCH(bool, transmitter);
    QFETCH(bool, linkLost);
    QFETCH(QStringList, pressed);
    SimConfig config;
    config.kind = transmitter ? SimConfig::Transmitter : SimConfig::Receiver;
    ProgramWithUnit rig(config);
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().SettingDialogsAllowed()
                                 && (transmitter || mainWindow().sbRabota()->Down()),
                             15000);
    if (linkLost) {
        rig.sim.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow().paInit()->isVisible(), 15000);
    }

    // A settings dialog the key opens is closed again at once, and counted.
    QStringList opened;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << d->windowTitle();
            d->reject();
        }
    });
    closer.start();

    for (const auto& [name, control] : keyedControls()) {
        const QKeySequence key = keyInTooltip(control);
        QVERIFY2(key.count() == 1, qPrintable(name + ": " + control->toolTip()));
        // Back to the panel after a dialog or the trend window, as the desktop (or the
        // installer) hands it the keyboard; the test platform does not on its own.
        fmMain->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(fmMain), 5000);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& [other, button] : keyedControls())
            spies.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
        const int dialogs = opened.size();
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : fmMain, key[0].key(), key[0].keyboardModifiers());
        QStringList clicked;
        for (std::size_t i = 0; i < spies.size(); ++i)
            if (!spies[i]->isEmpty())
                clicked << keyedControls()[qsizetype(i)].first;
        QVERIFY2(clicked == (pressed.contains(name) ? QStringList{name} : QStringList{}),
                 qPrintable(QStringLiteral("%1 clicked [%2]").arg(key.toString(), clicked.join(' '))));
        const bool opensDialog = name == "bbLiter" || name == "bbSkor" || name == "bbAddr";
        QCOMPARE(opened.size() - dialogs, opensDialog && pressed.contains(name) ? 1 : 0);
    }
    if (pressed.contains("bbTrend"))
        QVERIFY(mainWindow().fmTrend() && mainWindow().fmTrend()->isVisible());
    else
        QVERIFY(!mainWindow().fmTrend());
}

namespace {
// The key the control's tooltip names, pressed where the keyboard is.
void pressKeyOf(const QWidget* control)
{
    const QKeySequence key = keyInTooltip(control);
    QVERIFY2(key.count() == 1, qPrintable(control->objectName() + ": " + control->toolTip()));
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(to);
    QTest::keyClick(to, key[0].key(), key[0].keyboardModifiers());
}

void pressEscape()
{
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(to);
    QTest::keyClick(to, Qt::Key_Escape);
}

bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}
}  // namespace

void tst_Keyboard::everyWindowOpensByItsKeyAndClosesOnEscape()
{
    ProgramWithUnit rig;
    QVERIFY(rig.start());
    QTRY_VERIFY_WITH_TIMEOUT(polling() && mainWindow().SettingDialogsAllowed() && mainWindow().sbRabota()->Down(),
                             15000);
    QVERIFY(activate(fmMain));

    // Escape on the panel ends nothing: the program is left only by its own buttons.
    mainWindow().pbPorogMarker()->setFocus(Qt::TabFocusReason);
    pressEscape();
    QTest::keyClick(fmMain, Qt::Key_Escape);
    QVERIFY(fmMain->isVisible() && !closingProgram());

    pressKeyOf(mainWindow().bbTrend());
    TrendWindow* trend = mainWindow().fmTrend();
    QVERIFY(trend && trend->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(trend), 5000);

    // The site journal opens beside the trend, over neither it nor the screen's corner.
    pressKeyOf(trend->bbJournal);
    JournalWindow* journal = mainWindow().fmJournal();
    QVERIFY(journal && journal->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(journal), 5000);
    QVERIFY2(!journal->frameGeometry().intersects(trend->frameGeometry()),
             qPrintable(QStringLiteral("journal %1,%2 %3x%4, trend %5,%6 %7x%8")
                            .arg(journal->x()).arg(journal->y()).arg(journal->width()).arg(journal->height())
                            .arg(trend->x()).arg(trend->y()).arg(trend->width()).arg(trend->height())));

    // Each window's buttons that open a dialog, each dialog gone again with Escape.
    const QList<std::pair<QWidget*, QAbstractButton*>> openers{
        {journal, journal->bbExport}, {journal, journal->bbMerge},  {journal, journal->bbReport},
        {trend, trend->bbSaveCsv},    {trend, trend->sbCapture},    {trend, trend->bbReport},
        {trend, trend->bbSite}};
    for (const auto& [window, button] : openers) {
        QVERIFY(activate(window));
        bool closed = false;
        WhenModal escape([&closed](QWidget* dialog) {
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), dialog, 5000);
            pressEscape();
            closed = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000);
        });
        pressKeyOf(button);
        QTRY_VERIFY_WITH_TIMEOUT(escape.came(), 5000);
        QVERIFY2(closed, qPrintable(button->text()));
        QVERIFY(window->isVisible());
    }
    // A capture refused its file does not start.
    QVERIFY(!trend->sbCapture->isChecked());

    // Escape closes the journal, then the trend; the panel stays.
    QVERIFY(activate(journal));
    pressEscape();
    QTRY_VERIFY(!journal->isVisible());
    QVERIFY(trend->isVisible());
    QVERIFY(activate(trend));
    trend->leSection->setFocus(Qt::TabFocusReason);
    pressEscape();
    QTRY_VERIFY(!trend->isVisible());
    QVERIFY(fmMain->isVisible() && !closingProgram());
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"

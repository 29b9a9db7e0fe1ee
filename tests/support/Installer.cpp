/*
 * Drives the running program the way an installer would, against a simulated unit. Each step
 * changes the simulated unit or a widget, then waits on the main window's session record or walk
 * test rather than on a fixed time. hold is the building block: cross calls it three times in
 * order (peak, rest with the alarm kept, rest without it). It then waits for the walk test to
 * close exactly one new crossing.
 */
#include "Installer.h"
#include "WindowProbe.h"

#include "panel/main.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/TrendWindow.h"
#include "trend/WalkPanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

WalkTest& walk() { return mainWindow().record()->walk(); }

bool hold(SimulatedDetector& unit, int field, bool alarm, int polls)
{
    unit.state().field = quint8(field);
    unit.state().alarm = alarm;
    const auto carried = [&] {
        std::size_t n = 0;
        const SessionRecord& r = *mainWindow().record();
        // The scan runs from the newest sample backwards, and any sample whose field or alarm
        // differs fails the check. So only an unbroken tail of matching samples counts. Matching
        // samples that did not carry a field reading pass but add nothing: with polls 3, the tail
        // may be two carried, one not, then one carried.
        for (std::size_t i = r.size(); i-- > 0 && n < std::size_t(polls);) {
            const SessionSample& s = r.at(i);
            if (s.field != field || s.alarm() != alarm)
                return false;
            n += s.carried(ValueField) ? 1 : 0;
        }
        return n >= std::size_t(polls);
    };
    return QTest::qWaitFor(carried, INSTALLER_PATIENCE_MS);
}

bool cross(SimulatedDetector& unit, const QString& place, int peak, bool unitAlarms)
{
    mainWindow().fmTrend()->walkPanel->cbPlace->setEditText(place);
    const std::size_t before = walk().crossings().size();
    // Three carried polls at the peak, so the walk test sees the rise whatever the poll pace.
    if (!hold(unit, peak, unitAlarms, 3))
        return false;
    // Back at rest, the unit's alarm held a moment longer, as a real one does.
    if (!hold(unit, 20, unitAlarms, 2) || !hold(unit, 20, false, 2))
        return false;
    // Passes only once the count has grown by exactly one and that crossing is closed; a split or
    // a still-open crossing keeps waiting until the patience runs out.
    return QTest::qWaitFor(
        [&] { return walk().crossings().size() == before + 1 && walk().crossings().back().ended; },
        INSTALLER_PATIENCE_MS);
}

WhenModal fileDialogAnswer(const QString& path)
{
    return WhenModal(
        [path](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            dialog->selectFile(path);
            // QFileDialog hides accept(); the dialog's own is what its button calls.
            static_cast<QDialog*>(dialog)->accept();
        },
        nullptr, [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; });
}

void typeSection(const QString& section)
{
    QLineEdit* field = mainWindow().fmTrend()->leSection;
    field->setFocus();
    field->selectAll();
    // Letter by letter with the text each key gives: QTest's keyClicks() knows Latin-1 only.
    for (const QChar c : section)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(field, Qt::Key_Return);
}

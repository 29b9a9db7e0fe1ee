#pragma once
// One person across the zone during a walk test, for tests that run the program against the
// simulated receiver: the field swells to a peak (with the unit's own alarm, or without) and
// falls back. Each step waits for what the walk test shows, never for a time.
#include "SimulatedDetector.h"
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "session/WalkTest.h"
#include "trend/TrendText.h"
#include "trend/TrendWindow.h"
#include "trend/WalkPanel.h"
#include "trend/texts.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

// The rest level is learnt: crossings count from now on.
inline bool walkTestReady(TrendWindow* trend)
{
    return QTest::qWaitFor(
        [trend] { return trend->walkPanel->laVerdict->text() == QString::fromUtf8(WALK_READY); }, 20000);
}

// Returns false when the table did not show the crossing begin, peak or end.
inline bool walkAcross(SimulatedDetector& sim, TrendWindow* trend, int peak, bool alarm, int rest = 20)
{
    QTableWidget* table = trend->walkPanel->twCrossings;
    const int row = table->rowCount();
    sim.state().field = quint8(peak);
    sim.state().alarm = alarm;
    sim.state().stateByte = alarm ? 0x01 : 0x00;
    const QString peakText = voltsText(poleVolts(TValPole(peak)));
    const auto cell = [table, row](int column) {
        const QTableWidgetItem* item = table->rowCount() > row ? table->item(row, column) : nullptr;
        return item ? item->text() : QString();
    };
    if (!QTest::qWaitFor([&] { return cell(3) == peakText; }, 15000))
        return false;
    sim.state().field = quint8(rest);
    sim.state().alarm = false;
    sim.state().stateByte = 0;
    // A crossing the unit saw says so at once; the next walker waits until this one is over,
    // or the two would be one crossing.
    const auto over = [trend, row] {
        const auto& all = trend->shown()->walk().crossings();
        return all.size() > std::size_t(row) && all[std::size_t(row)].ended;
    };
    return QTest::qWaitFor([&] { return over() && !cell(5).isEmpty() && cell(5) != QString::fromUtf8(WALK_UNDER_WAY); },
                           15000);
}

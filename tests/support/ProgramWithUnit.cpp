/*
 * Starts the program against one simulated unit, and shows nothing when the unit's line failed to
 * open.
 */
#include "ProgramWithUnit.h"

#include <QTest>

ProgramWithUnit::ProgramWithUnit(const SimConfig& config, ProgramFixture::Sound sound)
    : sim(config), opened(sim.open()), program({sim.slavePath()}, {}, sound)
{
}

bool ProgramWithUnit::start(const QStringList& arguments)
{
    if (!opened)
        return false;
    program.start(arguments);
    return true;
}

bool ProgramWithUnit::startPolling(int ms, const QStringList& arguments)
{
    // The && skips the wait when start() fails; qWaitFor runs the event loop while it checks
    // polling().
    return start(arguments) && QTest::qWaitFor([] { return polling(); }, ms);
}

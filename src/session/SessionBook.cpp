/*
 * Holds this run's session records, and the last one is the one recording. The constructor creates
 * the first, and identified always pushes one after any pop, so current() always has one. A
 * trailing record with no unit is a placeholder that size and latest pass over.
 */
#include "session/SessionBook.h"

SessionBook::SessionBook(SessionClock clock) : FClock(std::move(clock))
{
    FSessions.push_back(std::make_shared<SessionRecord>(FClock));
}

void SessionBook::setClock(SessionClock clock)
{
    FClock = std::move(clock);
    // Only an untouched placeholder is rebuilt, so that its start time comes from the new clock; a
    // session with a unit or samples keeps its own.
    if (!current()->unit().known && current()->size() == 0)
        FSessions.back() = std::make_shared<SessionRecord>(FClock);
}

QDateTime SessionBook::now() const
{
    return FClock ? QDateTime::fromMSecsSinceEpoch(FClock()) : QDateTime::currentDateTime();
}

bool SessionBook::identified(const SessionUnit& unit)
{
    SessionRecord& now = *current();
    if (now.unit().known && now.unit() == unit)
        return false;
    // Waiting for its unit since the program started: the session begins when the unit is
    // found, not when the program was opened.
    if (!now.unit().known && now.size() == 0)
        FSessions.pop_back();
    else
        now.end();
    FSessions.push_back(std::make_shared<SessionRecord>(FClock));
    FSessions.back()->setUnit(unit);
    return true;
}

// A trailing placeholder without a unit is not counted.
std::size_t SessionBook::size() const { return current()->unit().known ? FSessions.size() : FSessions.size() - 1; }

const std::shared_ptr<SessionRecord>& SessionBook::at(std::size_t i) const { return FSessions.at(i); }

const SessionRecord* SessionBook::latest(bool transmitter) const
{
    for (auto it = FSessions.rbegin(); it != FSessions.rend(); ++it)
        if ((*it)->unit().known && (*it)->unit().transmitter() == transmitter)
            return it->get();
    return nullptr;
}

#pragma once
// What the connection keeps to itself, for tests that drive the exchange by hand: the link
// (port, reply timer, dispatcher) and the record of the unit. The window reaches neither.
#include "connection/DetectorConnection.h"
#include "connection/DetectorLink.h"
#include "connection/ReplyTimer.h"

struct ConnectionProbe {
    static DetectorLink* link(DetectorConnection* c) { return c->link; }
    // Written behind the connection's back: nothing is said changed and nothing is drawn.
    static TDetectorState& record(DetectorConnection* c) { return c->Detector; }
};

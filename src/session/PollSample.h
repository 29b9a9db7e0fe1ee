#pragma once
// A poll's reply as the session record keeps it.
#include "session/SessionRecord.h"

#include <cstdint>

class DetectorConnection;

// The sample of the reply just accepted, ms into the session: the values it carried, the
// settings the unit holds and what it acknowledged. Takes the connection's carried and
// acknowledged values, so it is called once per reply.
SessionSample pollSample(DetectorConnection& connection, std::uint32_t ms);

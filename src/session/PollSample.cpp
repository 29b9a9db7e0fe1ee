#include "session/PollSample.h"

#include "connection/DetectorConnection.h"
#include "protocol/DetectorUnits.h"

SessionSample pollSample(DetectorConnection& connection, std::uint32_t ms)
{
    const TDetectorState& unit = connection.Detector;
    SessionSample s;
    s.measured = connection.takeCarried();
    s.acknowledged = connection.takeAcknowledged();
    s.held = connection.heldSettings();
    s.ms = ms;
    s.field = unit.ValPole;
    s.signal = unit.FPosUstMarker;
    s.mode = unit.FRejim;
    s.state = unit.FReqState;
    // What the unit holds, not what the user has just chosen: the field is judged against the
    // threshold in force, and a choice is in force once acknowledged.
    const TDetectorState& held = connection.inForce();
    s.threshold = s.holds(ValueThreshold) ? held.FPosPorog : unit.FPosPorog;
    s.letter = s.holds(ValueLetter) ? held.FLit : unit.FLit;
    s.range = s.holds(ValueRange) ? held.FScor : unit.FScor;
    s.address = std::uint8_t(s.holds(ValueAddress) ? held.FAddr : unit.FAddr);
    if (connection.fieldReported())
        s.flags |= SessionSample::FieldKnown;
    if (connection.signalReported())
        s.flags |= SessionSample::SignalKnown;
    if (unit.FFlagTr)
        s.flags |= SessionSample::Alarm;
    if (unit.FIdent == IDENT_PERED)
        s.flags |= SessionSample::Transmitter;
    return s;
}

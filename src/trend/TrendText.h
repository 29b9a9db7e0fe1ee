#pragma once
// Values as the trend and the commissioning report write them: volts in hundredths with the
// panel's unit, a signed margin, a time of day, a signal's zone.
#include "protocol/DetectorState.h"
#include "session/FileNames.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>

class SessionRecord;

QString voltsText(double volts);
QString marginText(double volts);  // "+0.35 B", "-0.10 B"
QString noneText();
QString zoneText(TPosUstMarker signal);
QString timeOfDayText(const SessionRecord& record, std::uint32_t ms);
// A span as minutes and seconds: "2:00", rounded up to the second.
QString minutesText(std::uint32_t ms);
// A moment the site journal holds, in format; one no clock of ours could have written (a
// damaged or foreign file) is said to be unknown rather than printed as a year of its own.
QString journalTimeText(qint64 msSinceEpoch, const QString& format);
bool plausibleTime(qint64 msSinceEpoch);
QString modeText(TRejim mode);

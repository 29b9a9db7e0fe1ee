/*
 * Formats detector values, zones, modes and times as the texts the readouts, the journal and the
 * reports show.
 */
#include "trend/TrendText.h"

#include "look/readouts.h"
#include "look/state_texts.h"
#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"
#include "trend/texts.h"

#include <QDateTime>

QString voltsText(double volts) { return QString::number(volts, 'f', 2) + QString::fromUtf8(VOLT_UNIT); }

QString marginText(double volts)
{
    // Rounded first, so that a margin of a few thousandths never reads "-0.00".
    const double shown = std::round(volts * 100) / 100;
    // For example, −0.004 rounds to −0.0, which equals 0 and so prints as 0.00; 0.126 prints as
    // +0.13, and negatives keep their minus.
    return (shown > 0 ? QStringLiteral("+") : QString()) + voltsText(shown == 0 ? 0.0 : shown);
}

QString noneText() { return QString::fromUtf8(STAT_NONE); }

QString zoneText(TPosUstMarker signal)
{
    switch (signalZone(signal)) {
    case SignalZone::Weak: return QString::fromUtf8(ZONE_WEAK);
    case SignalZone::Strong: return QString::fromUtf8(ZONE_STRONG);
    case SignalZone::Normal: break;
    }
    // Normal zones, and any value outside the switch, read as normal.
    return QString::fromUtf8(ZONE_NORMAL);
}

QString modeText(TRejim mode)
{
    switch (mode) {
    case dej: return QString::fromUtf8(MODE_DUTY);
    case ust: return QString::fromUtf8(MODE_ALIGNMENT);
    case vklpit: return QString::fromUtf8(MODE_POWER_ON);
    }
    // A mode outside the three gives an empty text.
    return {};
}

QString timeOfDayText(const SessionRecord& record, std::uint32_t ms)
{
    // ms is an offset from the record's start.
    return record.startedAt().addMSecs(ms).toString(QStringLiteral("HH:mm:ss"));
}

bool plausibleTime(qint64 ms)
{
    // 2000-01-01 to 2100-01-01.
    return ms >= 946684800000LL && ms < 4102444800000LL;
}

QString journalTimeText(qint64 ms, const QString& format)
{
    return plausibleTime(ms) ? QDateTime::fromMSecsSinceEpoch(ms).toString(format) : QString::fromUtf8(TIME_UNKNOWN);
}

QString minutesText(std::uint32_t ms)
{
    // Rounded up to whole seconds: 61001 ms gives 62 s, shown as 1:02.
    const std::uint32_t seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

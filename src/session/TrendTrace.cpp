/*
 * Turns the session's samples between two times into the trend's lines in one pass. Each shown
 * sample goes into the plot column its time falls in. A column is written to its stretch, as a low
 * and a high point, only when a later column begins or the stretch ends. Threshold steps and alarm
 * edges are built in the same pass, in duty mode only.
 */
#include "session/TrendTrace.h"

#include "protocol/DetectorUnits.h"
#include "session/SessionRecord.h"

#include <algorithm>

namespace {
// Polls come every few milliseconds; a longer silence means the line was not answering.
constexpr std::uint32_t PAUSE_MS = 2000;

// One column's lowest and highest value, in the order they came.
struct Column {
    int index = -1;
    QPointF low, high;
    void put(QList<QPointF>& into) const
    {
        // Index -1 marks an empty column. The two points go in time order, so the line never runs
        // backwards.
        if (index < 0)
            return;
        if (low.x() <= high.x()) {
            into.append(low);
            if (high != low)
                into.append(high);
        } else {
            into.append(high);
            into.append(low);
        }
    }
};
}  // namespace

TrendTrace traceOf(const SessionRecord& record, TrendKind kind, std::uint32_t fromMs, std::uint32_t toMs,
                   int columns, double top)
{
    TrendTrace trace;
    const double origin = double(record.startedAt().toMSecsSinceEpoch());
    // 60 s over 600 columns gives 100 ms per column. The floors keep a reversed span or zero
    // columns from dividing by zero.
    const double msPerColumn = std::max(1.0, double(toMs - std::min(fromMs, toMs)) / std::max(1, columns));
    const bool duty = kind == TrendKind::Duty;

    Column column;
    QList<QPointF>* stretch = nullptr;
    std::uint32_t lastMs = 0;
    bool inAlarm = false;
    int lastThreshold = -1;
    double lastX = 0;
    const auto endStretch = [&] {
        if (stretch)
            column.put(*stretch);
        column = Column{};
        stretch = nullptr;
    };
    const auto endAlarm = [&](double x) {
        if (!inAlarm)
            return;
        trace.alarm << QPointF(x, top) << QPointF(x, 0);
        inAlarm = false;
    };

    // The threshold is drawn on across a gap: the unit keeps it, and a change shows as a step.
    for (std::size_t i = record.firstFrom(fromMs), n = record.size(); i < n; ++i) {
        const SessionSample& s = record.at(i);
        if (s.ms > toMs)
            break;
        const double x = origin + s.ms;
        const bool shown = duty ? s.duty() : s.aligning();
        // lastMs is the last shown sample's time, so an alarm area closes where the line stops.
        if (!shown || s.afterGap() || (stretch && s.ms - lastMs > PAUSE_MS)) {
            endStretch();
            endAlarm(origin + lastMs);
        }
        if (!shown)
            continue;
        if (!stretch) {
            trace.stretches.emplace_back();
            stretch = &trace.stretches.back();
        }
        const double y = duty ? poleVolts(s.field) : ustVolts(s.signal);
        // firstFrom keeps s.ms at or after fromMs. At 100 ms per column, a sample 250 ms in falls
        // in column 2.
        const int c = int((s.ms - fromMs) / msPerColumn);
        if (c != column.index) {
            column.put(*stretch);
            column = Column{c, {x, y}, {x, y}};
        } else {
            if (y < column.low.y())
                column.low = {x, y};
            if (y > column.high.y())
                column.high = {x, y};
        }
        if (duty) {
            // Each change adds a point at the old level and one at the new level at the same x,
            // which draws a vertical step.
            if (s.threshold != lastThreshold) {
                const double v = porogVolts(s.threshold);
                if (lastThreshold >= 0)
                    trace.threshold << QPointF(x, porogVolts(TPosPorog(lastThreshold)));
                trace.threshold << QPointF(x, v);
                lastThreshold = s.threshold;
            }
            // An alarm area rises at the first alarming sample and falls at the first duty sample
            // without an alarm.
            if (s.alarm() && !inAlarm) {
                trace.alarm << QPointF(x, 0) << QPointF(x, top);
                inAlarm = true;
            } else if (!s.alarm()) {
                endAlarm(x);
            }
        }
        lastMs = s.ms;
        lastX = x;
    }
    endStretch();
    endAlarm(lastX);
    // This carries the threshold on to the last shown sample.
    if (lastThreshold >= 0)
        trace.threshold << QPointF(lastX, porogVolts(TPosPorog(lastThreshold)));
    return trace;
}

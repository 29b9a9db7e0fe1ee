/*
 * Chooses the trend window's frame in up to three passes over the four sides of the main window,
 * always in the order right, left, below, above. roomOn cuts the available area down to the strip
 * beyond one side, and against lays a frame flush with that side inside that strip. A later pass
 * runs only when every side failed the one before it, and ties go to the earlier side. reachableOn
 * is separate: it tests a saved position against the screens' areas.
 */
#include "session/TrendPlacement.h"

#include <QtGlobal>

namespace {

enum Side { Right, Left, Below, Above };

// The room on one side of the main window, as far as the screen goes.
QRect roomOn(Side side, const QRect& main, const QRect& available)
{
    // right() and bottom() are the last pixel inside, so the room begins one pixel past the main
    // window; it comes out empty when the main window reaches the screen's edge on that side.
    QRect room = available;
    switch (side) {
    case Right: room.setLeft(main.right() + 1); break;
    case Left: room.setRight(main.left() - 1); break;
    case Below: room.setTop(main.bottom() + 1); break;
    case Above: room.setBottom(main.top() - 1); break;
    }
    return room.intersected(available);
}

// Against the main window's side, lined up with its top (or its left), kept inside area,
// which holds size.
QRect against(Side side, const QRect& main, QSize size, const QRect& area)
{
    // Along the other axis, the frame follows the main window's left or top edge, clamped so that
    // it still ends inside the area.
    const int x = side == Right ? area.left()
                : side == Left  ? area.right() + 1 - size.width()
                                : qBound(area.left(), main.left(), area.right() + 1 - size.width());
    const int y = side == Below ? area.top()
                : side == Above ? area.bottom() + 1 - size.height()
                                : qBound(area.top(), main.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

// A room with no space gets area 0, so it can never win pass two.
qint64 areaOf(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

}  // namespace

QRect placeTrend(QRect mainFrame, QSize trendSize, QRect available)
{
    const QSize size = trendSize.boundedTo(available.size());
    const Side sides[4] = {Right, Left, Below, Above};

    for (Side side : sides) {
        const QRect room = roomOn(side, mainFrame, available);
        if (room.width() >= size.width() && room.height() >= size.height())
            return against(side, mainFrame, size, room);
    }

    // Example: screen 1920x1080, main window 1200x800 at 0,0, trend 800x600. Right gives 720x600
    // and below gives 800x280, which is under the least height. The trend opens at 1200,0, sized
    // 720x600.
    const QSize least = size.boundedTo(QSize(TREND_LEAST_WIDTH, TREND_LEAST_HEIGHT));
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < 4; ++i) {
        const QRect room = roomOn(sides[i], mainFrame, available);
        const QSize fits = size.boundedTo(room.size());
        if (fits.width() >= least.width() && fits.height() >= least.height() && areaOf(QRect(QPoint(), fits)) > bestArea) {
            best = i;
            bestArea = areaOf(QRect(QPoint(), fits));
        }
    }
    if (best >= 0) {
        const QRect room = roomOn(sides[best], mainFrame, available);
        return against(sides[best], mainFrame, size.boundedTo(room.size()), room);
    }

    // No room anywhere: against the screen's edge on each side in turn, the place that hides
    // the least of the main window.
    QRect placed;
    // -1 means nothing has been measured yet, so the first side is always taken; after that, only
    // a strictly smaller overlap replaces it.
    qint64 hidden = -1;
    for (Side side : sides) {
        const int x = side == Right ? available.right() + 1 - size.width()
                    : side == Left  ? available.left()
                                    : qBound(available.left(), mainFrame.left(), available.right() + 1 - size.width());
        const int y = side == Below ? available.bottom() + 1 - size.height()
                    : side == Above ? available.top()
                                    : qBound(available.top(), mainFrame.top(), available.bottom() + 1 - size.height());
        const QRect r(QPoint(x, y), size);
        const qint64 covered = areaOf(r.intersected(mainFrame));
        if (hidden < 0 || covered < hidden) {
            placed = r;
            hidden = covered;
        }
    }
    return placed;
}

bool reachableOn(QPoint topLeft, int width, const QList<QRect>& areas)
{
    const qint64 left = topLeft.x();
    const qint64 top = topLeft.y();
    // The title bar is taken as at least 100 by 30 pixels, and an area must show 50 by 10 of it. A
    // window at -80,0 shows only 20 pixels of a 100-wide bar.
    const qint64 right = left + qMax(width, 100);
    const qint64 bottom = top + 30;
    for (const QRect& area : areas) {
        const qint64 seenWidth = qMin<qint64>(right, qint64(area.x()) + area.width()) - qMax<qint64>(left, area.x());
        const qint64 seenHeight = qMin<qint64>(bottom, qint64(area.y()) + area.height()) - qMax<qint64>(top, area.y());
        if (seenWidth >= 50 && seenHeight >= 10)
            return true;
    }
    return false;
}

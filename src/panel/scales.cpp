/*
 * Computes and paints the geometry of the panel's scales: a draggable threshold marker between two
 * shelves, a filled field bar, three alignment zones and an alignment marker. Each class turns a
 * reported value into a TRect whose Right and Bottom are exclusive, keeps it in its area fields,
 * and draws those fields with QPainter. Sizes come from the paint widget FArea when it exists,
 * otherwise from fixed nominal sizes, so init must run again after the widget is resized.
 */
#include "panel/scales.h"

#include "look/colors.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The size a paint area has right now; the nominal one when there is none.
QSize areaSize(const QWidget* area, QSize nominal)
{
    return area ? area->size() : nominal;
}

QRect toQRect(const TRect& r)
{
    // Converts the exclusive far edges to QRect's inclusive ones: {0,10,44,15} becomes
    // (0,10)-(43,14), which is 44 by 5 pixels.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// Border pixels in the pen colour, the inside in the brush; Right and Bottom stay outside.
void outlinedRect(QPainter& canvas, const TRect& r, const QBrush& brush)
{
    const QRect q = toQRect(r);
    // A TRect with Right <= Left or Bottom <= Top paints nothing.
    if (q.isEmpty())
        return;
    canvas.fillRect(q, canvas.pen().color());
    canvas.fillRect(q.adjusted(1, 1, -1, -1), brush);
}

void filledRect(QPainter& canvas, const TRect& r, const QBrush& brush)
{
    const QRect q = toQRect(r);
    if (!q.isEmpty())
        canvas.fillRect(q, brush);
}
}  // namespace

// ---- Threshold marker ----

std::uint8_t TPorogMarker::getPosPorog(std::uint8_t p) const
{
    // Larger thresholds give smaller positions, so the marker rises as the threshold grows.
    return std::uint8_t(POROG_MAX - std::min(p, POROG_MAX));
}

std::uint8_t TPorogMarker::getPosPorogReal(const TRect& r) const
{
    // A drag keeps Top within 5..75; anything beyond is held to the travel's ends.
    const long steps = std::lrint((r.Top - POROG_TOP) / POROG_STEP);
    // This returns a position, the inverse of the pixel row set by getKoorPorogMarker, not a
    // threshold; getPosPorog maps it back.
    return std::uint8_t(std::clamp<long>(steps, 0, POROG_MAX));
}

TRect TPorogMarker::getKoorPorogMarker(std::uint8_t p) const
{
    const int top = int(std::lrint(getPosPorog(p) * POROG_STEP + POROG_TOP));
    const int width = areaSize(FArea, {162, 85}).width();
    // A 5-pixel strip across the whole width.
    return {0, top, width, top + 5};
}

bool TPorogMarker::inAreaMarker(std::int32_t x, std::int32_t y) const
{
    // Half-open bounds, matching what toQRect paints.
    return areaMarker.Left <= x && x < areaMarker.Right && areaMarker.Top <= y && y < areaMarker.Bottom;
}

void TPorogMarker::init()
{
    const int h = areaSize(FArea, {162, 85}).height();
    brStyle = Qt::SolidPattern;
    brColorMarker = cl3DLight();
    brColorPolka = clSilver;
    areaPolkaVerh = {0, 0, 44, 5};
    // The two 5-pixel shelves sit at the very top and bottom of the area and mark the ends of the
    // marker's travel.
    areaPolkaNiz = {0, h - 5, 44, h};
    markerZahvat = false;
    yOffset = 0;
}

void TPorogMarker::draw(QPainter& canvas) const
{
    outlinedRect(canvas, areaPolkaVerh, QBrush(brColorPolka, brStyle));
    outlinedRect(canvas, areaPolkaNiz, QBrush(brColorPolka, brStyle));
    outlinedRect(canvas, areaMarker, QBrush(brColorMarker, brStyle));
}

// ---- Field bar ----

std::uint8_t TPoleHyst::getTopPoleHyst(std::uint8_t v) const
{
    // Above the range the bar is simply full.
    return std::uint8_t(POLE_MAX - std::min(v, POLE_MAX));
}

void TPoleHyst::init(std::uint8_t v)
{
    const QSize s = areaSize(FArea, {89, 154});
    brStyle = Qt::SolidPattern;
    brColorAllHyst = cl3DLight();
    brColorPoleHyst = cl3DLight();
    areaAllHyst = {0, 0, s.width(), s.height()};
    // The bar runs from the value's row down to the bottom edge.
    areaPoleHyst = {0, getTopPoleHyst(v), s.width(), s.height()};
}

void TPoleHyst::draw(QPainter& canvas) const
{
    filledRect(canvas, areaAllHyst, QBrush(brColorAllHyst, brStyle));
    filledRect(canvas, areaPoleHyst, QBrush(brColorPoleHyst, brStyle));
}

// ---- Alignment zones ----

void TUstHyst::init()
{
    const QSize s = areaSize(FArea, {33, 157});
    const int w = s.width(), h = s.height();
    brStyleUstHyst = Qt::SolidPattern;
    brColorUstHystVerh = cl3DLight();
    brColorUstHystMiddle = cl3DLight();
    brColorUstHystNiz = cl3DLight();
    areaUstHystVerh = {0, 0, w, h - 136};
    areaUstHystNiz = {0, h - 33, w, h};
    // At the nominal height of 157 this gives rows 0..21 for the top zone, 21..124 for the middle
    // and 124..157 for the bottom.
    areaUstHystMiddle = {0, areaUstHystVerh.Bottom, w, areaUstHystNiz.Top};
}

void TUstHyst::draw(QPainter& canvas) const
{
    filledRect(canvas, areaUstHystVerh, QBrush(brColorUstHystVerh, brStyleUstHyst));
    filledRect(canvas, areaUstHystMiddle, QBrush(brColorUstHystMiddle, brStyleUstHyst));
    filledRect(canvas, areaUstHystNiz, QBrush(brColorUstHystNiz, brStyleUstHyst));
}

// ---- Alignment marker ----

std::uint8_t TUstMarker::getPosUstMarker(std::uint8_t s) const
{
    // Above the range the marker stays at the top of its area.
    return std::uint8_t(155 - std::min(s, UST_MAX));
}

TRect TUstMarker::getKoorUstMarker(std::uint8_t s) const
{
    const int c = getPosUstMarker(s);
    const int width = areaSize(FArea, {45, 157}).width();
    // Four rows around the centre; with s at 0 the centre is row 155, so the rows are 153..156,
    // inside the nominal height of 157.
    return {0, c - 2, width, c + 2};
}

void TUstMarker::init()
{
    brStyleUstMarker = Qt::SolidPattern;
    brColorUstMarker = cl3DLight();
}

void TUstMarker::draw(QPainter& canvas) const
{
    outlinedRect(canvas, areaUstMarker, QBrush(brColorUstMarker, brStyleUstMarker));
}

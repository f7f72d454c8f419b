/*
 * Tracks one tile's zoom as a factor and the view's top left in picture fractions. The view is a
 * square of side 1 / factor, and every change passes through clampView so the view stays inside
 * the picture. Zoom and pan compare the state before and after to report whether anything changed.
 */
#include "viewing/ZoomState.h"

#include <algorithm>
#include <cmath>

QRectF ZoomState::view() const
{
    // For example, at factor 4 the view is 0.25 wide and 0.25 tall.
    const double side = 1.0 / m_factor;
    return {m_topLeft.x(), m_topLeft.y(), side, side};
}

QPointF ZoomState::pictureAt(QPointF pointer, QSizeF tile) const
{
    if (tile.isEmpty())
        return m_topLeft;
    const QRectF v = view();
    return {v.left() + pointer.x() / tile.width() * v.width(), v.top() + pointer.y() / tile.height() * v.height()};
}

void ZoomState::clampView()
{
    // At factor 4 the top left stays within 0..0.75, so the view's far edge never passes 1. At
    // factor 1 both coordinates are pinned to 0.
    const double limit = 1.0 - 1.0 / m_factor;
    m_topLeft.setX(std::clamp(m_topLeft.x(), 0.0, limit));
    m_topLeft.setY(std::clamp(m_topLeft.y(), 0.0, limit));
}

bool ZoomState::zoomAbout(QPointF pointer, QSizeF tile, double notches)
{
    if (tile.isEmpty() || !std::isfinite(notches) || notches == 0.0)
        return false;
    const ZoomState before = *this;
    const QPointF fixed = pictureAt(pointer, tile);
    // For example, factor 1 with 2 notches gives 1.5625. Notches past the 1..8 limits leave the
    // factor where it is.
    m_factor = std::clamp(m_factor * std::pow(StepFactor, notches), MinFactor, MaxFactor);
    // The fixed point keeps its place in the tile: it is the same fraction of the new view.
    const double side = 1.0 / m_factor;
    // For example, with the pointer at the tile centre and the factor going from 1 to 2, the fixed
    // point 0.5 gives a top left of 0.5 - 0.5 * 0.5 = 0.25. The view then spans 0.25..0.75.
    m_topLeft = {fixed.x() - pointer.x() / tile.width() * side, fixed.y() - pointer.y() / tile.height() * side};
    clampView();
    return !(before == *this);
}

bool ZoomState::panBy(QPointF moved, QSizeF tile)
{
    if (!zoomed() || tile.isEmpty())
        return false;
    const ZoomState before = *this;
    const double side = 1.0 / m_factor;
    // Subtracting the moved fraction makes the picture follow the drag. At factor 2, dragging
    // right by a whole tile width moves the view left by 0.5.
    m_topLeft -= QPointF(moved.x() / tile.width() * side, moved.y() / tile.height() * side);
    clampView();
    return !(before == *this);
}

bool ZoomState::reset()
{
    const bool changed = zoomed() || !m_topLeft.isNull();
    *this = ZoomState();
    return changed;
}

QSize ZoomState::DecodeSize(QSize tile, double factor)
{
    if (tile.isEmpty())
        return tile;
    // A non-finite factor is taken as 1. For example, a 640x480 tile at factor 8 gives 5120x3840,
    // which is capped to 4096x3840.
    factor = std::clamp(std::isfinite(factor) ? factor : MinFactor, MinFactor, MaxFactor);
    const auto grow = [factor](int side) {
        return std::min(MaxDecodeDimension, int(std::ceil(side * factor)));
    };
    return {grow(tile.width()), grow(tile.height())};
}

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// The digital zoom of one tile: how much of the picture the tile shows and where. The view is kept in
// picture fractions (0..1 both ways), so it survives a new picture size or a resized tile; it never leaves
// the picture, so a zoomed tile is always filled.
class ZoomState
{
public:
    static constexpr double MinFactor = 1.0;
    static constexpr double MaxFactor = 8.0;
    // One wheel notch (120 eighths of a degree) zooms by this much.
    static constexpr double StepFactor = 1.25;
    // Decoded pictures never grow past this, whatever the zoom (JpegDecoder::MaxDimension).
    static constexpr int MaxDecodeDimension = 4096;

    double factor() const { return m_factor; }
    bool zoomed() const { return m_factor > MinFactor; }
    // The part of the picture shown, in picture fractions.
    QRectF view() const;
    // The picture point (fractions) under a point of a tile of that size.
    QPointF pictureAt(QPointF pointer, QSizeF tile) const;

    // Zooms by `notches` wheel notches (positive zooms in) about the pointer: the picture point under the
    // pointer stays under it. Returns whether the view changed.
    bool zoomAbout(QPointF pointer, QSizeF tile, double notches);
    // A drag of `moved` tile pixels: the picture follows the pointer. Nothing moves while not zoomed.
    bool panBy(QPointF moved, QSizeF tile);
    bool reset();

    // The size the tile's picture is decoded for: the tile enlarged by the zoom, so that the part shown
    // keeps a decoded pixel per tile pixel (within MaxDecodeDimension).
    static QSize DecodeSize(QSize tile, double factor);
    QSize decodeSize(QSize tile) const { return DecodeSize(tile, m_factor); }

    friend bool operator==(const ZoomState&, const ZoomState&) = default;

private:
    void clampView();

    double m_factor = MinFactor;
    QPointF m_topLeft{0.0, 0.0}; // of the view, in picture fractions
};

#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// A solid picture of one colour with a white mark in its top-left corner.
QImage SolidPicture(QSize size, QColor colour);

// A grey picture with a red disc in its middle: a circle of the scene, 200 frame lines across, as a camera
// with this pixel aspect samples it, every other line of it in a field.
QImage MarkerPicture(QSize size, double pixelAspect, bool field);
// The bounding box of the marker's red in an image; empty when there is none.
QRect MarkerBounds(const QImage& image);

// White pixels (all channels above 200) in rows [top, bottom) of the image.
int WhitePixels(const QImage& image, int top, int bottom);

// What a clip holds, read back with libavformat.
struct ClipContents
{
    bool opened = false;
    QString codec;
    QSize size;
    int rateNum = 0; // of the stream's average frame rate
    int rateDen = 0;
    QList<qint64> pts;      // of the packets that carry a picture, in milliseconds
    qint64 durationMs = -1; // the stream's play time
    int keyFrames = 0;
    QImage firstPicture; // the first picture decoded (RGB)
};
ClipContents ReadClip(const QString& file);

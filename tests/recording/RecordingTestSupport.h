#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// A solid picture of one colour with a white mark in its top-left corner.
QImage SolidPicture(QSize size, QColor colour);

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
    QList<qint64> pts; // of the packets that carry a picture
    int keyFrames = 0;
    QImage firstPicture; // the first picture decoded (RGB)
};
ClipContents ReadClip(const QString& file);

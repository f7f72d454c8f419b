#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <array>

// IMAGE_DETAILS: the picture details taken from a record's information block, as texts for the tiles.
struct ImageDetails
{
    QString cameraNumber;
    QString title;
    QString dateText;
    QString timeText;

    // What a tile's status bar shows: the time text, a blank and the date text.
    QString statusText() const { return timeText + QLatin1Char(' ') + dateText; }
};

// One picture decoded by the display thread, handed to the GUI thread for painting. The image is decoded
// at the scale the tiles need; the JPEG is kept whole so a snapshot or recording gets the full picture.
struct DecodedPicture
{
    int camera = 0;               // the camera byte of the record, 1..16
    std::array<bool, 16> tiles{}; // the tiles (index 0 = tile 1) of the current layout that show it
    QImage image;                 // decoded pixels (possibly at 1/2, 1/4 or 1/8 scale)
    QByteArray jpeg;              // the whole record as received
    QSize sourceSize;             // the picture's own size, before any reduction
    int scaleDenominator = 1;     // the decoding reduction: 1, 2, 4 or 8
    ImageDetails details;
};

#pragma once

#include <QByteArrayView>
#include <QSize>
#include <vector>

// Decodes a whole JPEG with libjpeg; an invalid size when it does not decode.
QSize DecodeJpegSize(QByteArrayView jpeg);

// Decodes a whole JPEG to RGB rows (three bytes a pixel); empty, with an invalid size, when it does not decode.
std::vector<unsigned char> DecodeJpegRgb(QByteArrayView jpeg, QSize* size);

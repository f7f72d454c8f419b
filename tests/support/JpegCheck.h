#pragma once

#include <QByteArrayView>
#include <QSize>

// Decodes a whole JPEG with libjpeg; an invalid size when it does not decode.
QSize DecodeJpegSize(QByteArrayView jpeg);

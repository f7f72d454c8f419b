#pragma once

#include <QByteArrayView>

// Where the player's pictures go: the display's one entry for image records. false when the picture was
// not taken (one of its camera still waits for the decoder); the player offers it again later.
class PictureSink
{
public:
    virtual bool handOver(QByteArrayView record) = 0;

protected:
    ~PictureSink() = default;
};

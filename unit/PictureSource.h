#pragma once

#include "unit/UnitOptions.h"

#include <QByteArray>
#include <QHash>
#include <QSize>

// Synthetic camera pictures as image records. Each camera has a pool of pre-encoded pictures per
// resolution (its title, its number and an element that moves from picture to picture); a stream only
// copies a record and patches its time and camera byte, so encoding never runs in the streaming path
// after the first cycle. Units with the same titles share pictures. The scene decides what the cameras
// show: simple pictures, or detailed ones of a real camera's size (CameraScene).
class PictureSource
{
public:
    enum Resolution
    {
        Low = 0,
        Medium = 1,
        High = 2
    };

    PictureSource(int poolFrames, int quality, PictureScene scene = PictureScene::Simple);

    static QSize Size(int resolution, bool ntsc);
    int poolFrames() const { return m_poolFrames; }
    // The pool index of the picture that stands for a moment: the moving element advances one step per
    // frame period, so recorded pictures move forward, backward or stand still with the recorded time.
    int frameAt(qint64 timeMs, qint64 framePeriodMs) const;
    // A record with its information block (time zero; callers patch it). Encodes on first use.
    QByteArray record(const QByteArray& title, int camera, int resolution, bool ntsc, int frame);
    // Encodes every picture of a camera at a resolution now (benchmarks and start-up warming).
    void warm(const QByteArray& title, int camera, int resolution, bool ntsc);
    qsizetype cachedBytes() const { return m_bytes; }

private:
    QByteArray draw(const QByteArray& title, int camera, QSize size, bool ntsc, int frame) const;

    int m_poolFrames = 16;
    int m_quality = 70;
    PictureScene m_scene = PictureScene::Simple;
    QHash<QByteArray, QByteArray> m_cache;
    qsizetype m_bytes = 0;
};

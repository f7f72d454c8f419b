#pragma once

#include "audio/ImaAdpcm.h"
#include "unit/CameraActivity.h"

#include <QByteArray>
#include <array>

// The sound a unit started with --audio sends with its pictures: each camera a steady tone of its own
// (camera n at 200 + 100 n Hz), at one of the block rates, with a short beep on every activity event, so
// that a listener hears which camera is shown. Each picture carries the stretch of sound since the camera's
// previous picture as an IMA ADPCM block (APP2 "audio"); the tone's phase and the encoder's state run on
// from block to block, so consecutive blocks join without a click. One track per video channel.
class AudioTrack
{
public:
    static constexpr int BeepHz = 1000;
    static constexpr int BeepMs = 150;
    static constexpr int Amplitude = 8000;
    // Samples of one block: the block lies wholly inside the first 32,000 bytes of the record, which the
    // viewer scans, and its segment length fits 16 bits.
    static constexpr int MaxBlockSamples = 2 * 31000;

    static int ToneHz(int camera) { return 200 + 100 * camera; }
    // The block's sample-rate field of a camera: 8000, 11000, 22000 and 44000 in turn from camera 1.
    static quint32 BlockRate(int camera);

    // The beeps follow `activity` (none without it); it must outlive the track.
    explicit AudioTrack(const CameraActivity* activity = nullptr) : m_activity(activity) {}

    // The audio block (marker to the last sample) for a picture of `camera` sent at `elapsedMs` on the
    // unit's monotonic clock, showing the moment `timeMs` (milliseconds on the unit's clock); framePeriodMs
    // is the camera's picture period, the stretch of a first block. Empty for a camera outside 1..16.
    QByteArray block(int camera, qint64 elapsedMs, qint64 timeMs, qint64 framePeriodMs);

private:
    struct Camera
    {
        bool started = false;
        qint64 lastElapsedMs = 0;
        double phase = 0.0;     // of the tone, in cycles
        double beepPhase = 0.0; // of the beep
        double carry = 0.0;     // fraction of a sample owed to the next block
        ImaAdpcm::State encoder;
    };
    const CameraActivity* m_activity = nullptr;
    std::array<Camera, 16> m_cameras{};
};

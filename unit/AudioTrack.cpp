/*
 * Builds one camera's audio block in three steps: how much sound the block covers, the APP2 header
 * with the encoder's starting state, then the tone or beep synthesised sample by sample and packed
 * as 4-bit IMA ADPCM codes. Each camera's phases, carry and encoder live in m_cameras, so blocks
 * follow on from the same camera's previous call.
 */
#include "unit/AudioTrack.h"

#include "audio/AudioRates.h"
#include "protocol/ImageRecordLayout.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Layout = ImageRecordLayout;

quint32 AudioTrack::BlockRate(int camera)
{
    static constexpr quint32 Rates[] = {8000, 11000, 22000, 44000};
    // Camera 1 picks 8000 and camera 5 wraps back to 8000; a camera below 1 counts as camera 1.
    return Rates[size_t((std::max(camera, 1) - 1) % 4)];
}

QByteArray AudioTrack::block(int camera, qint64 elapsedMs, qint64 timeMs, qint64 framePeriodMs)
{
    if (camera < 1 || camera > int(m_cameras.size()))
        return {};
    Camera& c = m_cameras[size_t(camera - 1)];
    const quint32 blockRate = BlockRate(camera);
    const int rate = AudioRates::OutputRate(blockRate);
    const qint64 period = std::max<qint64>(1, framePeriodMs);
    // The sound since the camera's previous picture; after a pause (the camera not shown, the pictures
    // held back) only one picture's worth, so a viewer is not handed a backlog.
    qint64 spanMs = c.started ? elapsedMs - c.lastElapsedMs : period;
    if (spanMs < 0 || spanMs > 3 * period)
        spanMs = period;
    c.started = true;
    c.lastElapsedMs = elapsedMs;
    // The fraction left over is owed to the next block. If exact were 321.3, samples would be 320
    // and the carry 1.3. The clamp keeps the carry between 0 and 2 even when MaxBlockSamples cuts
    // a block short.
    const double exact = double(rate) * double(spanMs) / 1000.0 + c.carry;
    // The count is kept even so the samples fill whole bytes, two codes to a byte.
    int samples = std::clamp(int(exact) & ~1, 0, MaxBlockSamples);
    c.carry = std::clamp(exact - samples, 0.0, 2.0);

    QByteArray out(Layout::Audio::HeaderSize + samples / 2, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    qToBigEndian<quint16>(Layout::App2, p);
    qToBigEndian<quint16>(quint16(Layout::Audio::HeaderLength + samples / 2), p + Layout::SegmentLengthOffset);
    std::copy(Layout::AudioIdentifier.begin(), Layout::AudioIdentifier.end(), out.begin() + Layout::IdentifierOffset);
    qToBigEndian<quint32>(blockRate, p + Layout::Audio::SampleRateOffset);
    // The encoder's state is written before any sample is encoded, so a decoder can start from the
    // state the block's first code was made against.
    p[Layout::Audio::StepIndexOffset] = uchar(c.encoder.stepIndex);
    qToBigEndian<qint16>(qint16(c.encoder.predictor), p + Layout::Audio::PredictorOffset);

    const double tone = double(ToneHz(camera)) / rate;
    const double beep = double(BeepHz) / rate;
    // The block's samples end at timeMs.
    const double startMs = double(timeMs) - double(spanMs);
    qint64 beepSecond = -1;
    bool beeping = false;
    uchar* sampleBytes = p + Layout::Audio::HeaderSize;
    for (int i = 0; i < samples; ++i) {
        const double atMs = startMs + double(i) * 1000.0 / rate;
        const qint64 second = qint64(std::floor(atMs / 1000.0));
        // Activity is looked up once for each second of the unit's clock the block crosses, not
        // once per sample.
        if (second != beepSecond) {
            beepSecond = second;
            beeping = m_activity && m_activity->activityAt(camera, second);
        }
        double value = 0.0;
        // A beep fills the first BeepMs of an active second. Only the beep's phase stops between
        // beeps; the tone's phase still advances below, so the tone picks up without a jump.
        if (beeping && atMs - double(second) * 1000.0 < BeepMs) {
            value = std::sin(2 * std::numbers::pi * c.beepPhase);
            c.beepPhase = std::fmod(c.beepPhase + beep, 1.0);
        } else {
            value = std::sin(2 * std::numbers::pi * c.phase);
        }
        c.phase = std::fmod(c.phase + tone, 1.0);
        const quint8 nibble = ImaAdpcm::EncodeNibble(c.encoder, int(std::lround(value * Amplitude)));
        // The even sample starts a new byte in its high nibble; the odd one fills the low nibble.
        if (i % 2 == 0)
            sampleBytes[i / 2] = uchar(nibble << 4);
        else
            sampleBytes[i / 2] |= nibble;
    }
    return out;
}

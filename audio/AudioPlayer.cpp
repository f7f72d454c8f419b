#include "audio/AudioPlayer.h"

#include "audio/AudioRates.h"
#include "diagnostics/DebugLog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {

// Sound held by the output beyond the queue: short, so that it stays close behind the pictures.
constexpr int BufferMs = 200;
constexpr int PumpMs = 20;
constexpr int SilenceMs = 60;

} // namespace

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent), m_pump(new QTimer(this))
{
    m_pump->setInterval(PumpMs);
    connect(m_pump, &QTimer::timeout, this, &AudioPlayer::pump);
}

AudioPlayer::~AudioPlayer()
{
    // The output stops before the waiting blocks go.
    closeSink();
    m_feed->queue().clear();
}

bool AudioPlayer::Open()
{
    // Once: a missing device is reported once, and an open output stays open.
    if (m_openTried)
        return isOpen();
    m_openTried = true;
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("Audio : no sound output device, audio is not played"));
        return false;
    }
    return openSink(AudioRates::DefaultRate);
}

bool AudioPlayer::openSink(int rate)
{
    closeSink();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("Audio : the sound output cannot play %1 Hz, audio is not played").arg(rate));
        m_feed->setOpen(false);
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(qsizetype(rate) * 2 * BufferMs / 1000);
    applyVolume();
    m_output = m_sink->start();
    if (!m_output || m_sink->error() != QAudio::NoError) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("Audio : the sound output did not open (error %1), audio is not played")
                           .arg(int(m_sink->error())));
        m_sink.reset();
        m_output = nullptr;
        m_feed->setOpen(false);
        return false;
    }
    m_sinkRate = rate;
    m_feed->setOpen(true);
    m_pump->start();
    return true;
}

void AudioPlayer::closeSink()
{
    m_pump->stop();
    m_output = nullptr;
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_sinkRate = 0;
}

void AudioPlayer::pump()
{
    if (!m_sink || !m_output)
        return;
    AudioBlockQueue& queue = m_feed->queue();
    const qint64 target = qint64(m_sinkRate) * 2 * BufferMs / 1000;
    qint64 held = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    while (held < target) {
        const qint64 room = std::min<qint64>(target - held, m_sink->bytesFree()) & ~qint64(1);
        if (room <= 0)
            return;
        m_chunk.resize(room);
        const qint64 taken = queue.read(m_chunk.data(), room, m_sinkRate);
        if (taken <= 0)
            break;
        const qint64 written = m_output->write(m_chunk.constData(), taken);
        if (written <= 0)
            return;
        held += written;
    }
    // Nothing waits: a little silence keeps the output from running dry, since it would take its time to
    // start again, while the next block still plays at most this far behind.
    const qint64 lowWater = qint64(m_sinkRate) * 2 * SilenceMs / 1000 & ~qint64(1);
    if (held < lowWater && queue.frontRate() == 0) {
        const qint64 pad = std::min<qint64>(lowWater - held, m_sink->bytesFree()) & ~qint64(1);
        if (pad > 0)
            m_output->write(QByteArray(pad, '\0'));
    }
    // Nothing more of this rate waits, but a block of another: the output follows the block's rate.
    const int next = queue.frontRate();
    if (next != 0 && next != m_sinkRate)
        openSink(next);
}

void AudioPlayer::setVolume(int percent)
{
    m_volume = std::clamp(percent, 0, 100);
    applyVolume();
}

void AudioPlayer::setMuted(bool muted)
{
    m_muted = muted;
    applyVolume();
}

void AudioPlayer::applyVolume()
{
    if (m_sink)
        m_sink->setVolume(m_muted ? 0.0 : m_volume / 100.0);
}

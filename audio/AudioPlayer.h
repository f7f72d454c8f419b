#pragma once

#include "audio/AudioFeed.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <memory>

class QAudioSink;
class QTimer;

// Taudio: plays the audio blocks of the pictures through Qt Multimedia's QAudioSink on the default output
// device, 16-bit mono PCM at 8,000, 11,025, 22,050 or 44,100 Hz. The display thread decodes and queues
// through feed(); on the GUI thread the player moves waiting blocks into the sink while it holds less than
// a fifth of a second (so the sound stays close behind the pictures; silence while nothing waits), and
// opens it again at a block's rate when that differs from its own. Without an output device the player logs
// one line and stays silent; blocks are then ignored.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    // GUI thread. Opens the system's default output at 8,000 Hz; false when there is none. Only the first
    // call tries; later ones answer as it did.
    bool Open();
    bool isOpen() const { return m_feed->isOpen(); }
    // The rate the output plays at now, 0 when closed.
    int outputRate() const { return m_sinkRate; }

    // For the display thread's audio hook.
    const std::shared_ptr<AudioFeed>& feed() const { return m_feed; }

    void setVolume(int percent);
    int volume() const { return m_volume; }
    void setMuted(bool muted);
    bool muted() const { return m_muted; }

private:
    bool openSink(int rate);
    void closeSink();
    // Moves waiting blocks into the output while it holds less than BufferMs of sound.
    void pump();
    void applyVolume();

    std::shared_ptr<AudioFeed> m_feed = std::make_shared<AudioFeed>();
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_output = nullptr; // the sink's, while it is open
    QTimer* m_pump = nullptr;
    QByteArray m_chunk;
    int m_sinkRate = 0;
    bool m_openTried = false;
    int m_volume = 100;
    bool m_muted = false;
};

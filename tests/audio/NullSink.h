#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <memory>

// The sound tests' own PulseAudio server (started by their main) and its null sink.
struct NullSink
{
    static constexpr const char* SinkName = "vidora_test";
    static constexpr int MonitorRate = 44100;

    QString server; // PULSE_SERVER of the tests' server; empty when it did not start
    QString whyNot; // why there is none
    bool ok() const { return !server.isEmpty(); }
};

const NullSink& TestNullSink();

// Records the null sink's monitor (mono, 16-bit little-endian, MonitorRate) with parec from construction
// until stop().
class MonitorRecording
{
public:
    MonitorRecording();
    ~MonitorRecording();
    bool started() const { return m_started; }
    // Stops the recording and returns the PCM recorded.
    QByteArray stop();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
};

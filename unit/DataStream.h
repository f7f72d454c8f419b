#pragma once

#include <QCryptographicHash>
#include <QObject>
#include <QTimer>
#include <optional>

class TcpLink;
struct UnitContext;

// What an export asks its channel before every batch.
class ExportPacing
{
public:
    enum class Pace
    {
        Fast,           // as fast as the connection takes the bytes
        ViewerWatching, // the recording's pace: a viewer on the exporting machine shows pictures
        Recording,      // the recording's pace: the unit is set so
    };
    // The viewer's pictures are paused (or there are none), or the export asked for the fast pace: the export
    // may take the whole connection.
    virtual Pace exportPace(bool fastAsked) const = 0;

protected:
    ~ExportPacing() = default;
};

// One export on a unit's data channel: the recorded pictures of a time range and a set of cameras, each
// in its own Data message, in time order (cameras in ascending order at each moment), then NoData. The
// recording holds one picture per camera per frame period, and the picture of a camera at a moment is the
// same image record that recorded playback sends for that moment, so an export is the same bytes whenever
// it is taken. Accelerated, it sends as fast as the connection takes the bytes; otherwise at the
// recording's own pace (one second of recording per second). The pace is told to the viewer in a Nudge of
// its own kind (DataChannelPace) when the export starts and whenever it changes.
class DataStream : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Raised once when the stream has sent its NoData.
    void ended();

public:
    DataStream(TcpLink& link, UnitContext& unit, quint32 channelId, const ExportPacing& pacing,
               QObject* parent = nullptr);

    // The first and last moment, in milliseconds on the unit's clock, both included.
    // fastAsked: the DataRequest asked for the fast pace.
    void start(quint32 cameraMask, qint64 fromMs, qint64 toMs, bool fastAsked = false);
    // AbortData: nothing more is sent but NoData with the aborted status.
    void abort();
    // The unit closes the connection: nothing more is sent.
    void stop();
    // The viewer closed the connection in the middle of the export.
    void connectionClosed();
    bool running() const { return m_running; }

    qint64 picturesSent() const { return m_pictures; }

private:
    void pump();
    void sendNext();
    void end(qint32 status);
    qint64 framePeriodMs() const;
    // --export-fault: true when the fault due before the next picture stopped the stream.
    bool faultBeforePicture();
    void tellPace(ExportPacing::Pace pace);

    TcpLink& m_link;
    UnitContext& m_unit;
    const ExportPacing& m_pacing;
    quint32 m_channelId = 0;
    QList<int> m_cameras;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    qint64 m_cursorMs = 0; // moment of the next picture
    int m_cameraIndex = 0; // next camera at that moment
    bool m_running = false;
    QTimer m_paceTimer;
    qint64 m_startedMs = 0; // on the unit's monotonic clock
    QCryptographicHash m_digest{QCryptographicHash::Sha256};
    qint64 m_pictures = 0;
    qint64 m_payloadBytes = 0;
    bool m_faulted = false;
    bool m_fastAsked = false;
    std::optional<ExportPacing::Pace> m_toldPace;
};

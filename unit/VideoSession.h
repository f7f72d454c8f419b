#pragma once

#include "protocol/Wire.h"
#include "unit/AudioTrack.h"
#include "unit/DataStream.h"
#include "unit/RecordingClock.h"
#include "unit/UserStore.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <array>
#include <optional>

class SessionRegistry;
class TcpLink;
struct UnitContext;

// One video channel of a unit, from the viewer's connect to its close: login (challenge, digest check,
// password change), the connect reply, then live or recorded pictures for the cameras asked for, in
// turn, at the unit's picture rate, with keep-alive and camera-fail nudges. Image control requests from
// the control transport change the running stream.
class VideoSession : public QObject, private ExportPacing
{
    Q_OBJECT

Q_SIGNALS:
    // Raised once when the connection is gone; the server then deletes the session later.
    void finished();

public:
    enum class Stage
    {
        AwaitingConnect,
        Challenged,
        PasswordChange,
        LoggedIn,
        Streaming,
        Closed
    };

    // The registry hands out channel ids and tells whether the viewer watches on another channel. A connect
    // in the data mode makes the channel a data channel: the same login, then one export per DataRequest.
    VideoSession(TcpLink* link, UnitContext& unit, SessionRegistry& sessions, QObject* parent = nullptr);
    ~VideoSession() override;

    // The first message of the connection, already read by the server.
    void handle(quint32 type, const Wire::MessageView& message);

    Stage stage() const { return m_stage; }
    bool loggedIn() const { return m_stage == Stage::LoggedIn || m_stage == Stage::Streaming; }
    quint32 channelId() const { return m_channelId; }
    QHostAddress peerAddress() const;
    // Where the viewer listens for control datagrams (the udp_port of its connect; 0 when not given).
    quint16 udpPort() const { return m_udpPort; }
    QByteArray userName() const { return m_userName; }
    bool hasRight(int index) const { return index >= 0 && index < 12 && m_rights[size_t(index)] == 1; }
    bool playback() const { return m_playback; }
    quint32 cameraMask() const { return m_cameras; }
    RecordingClock& clock() { return m_clock; }

    bool isDataChannel() const;
    // Pictures are flowing to the viewer (live, or recorded and not paused).
    bool sendingPictures() const;
    // AbortData from the control transport: the running export stops at once.
    void abortData();
    bool exporting() const;

    // ImageControlRequest: mode 0 live (resolution), mode 1 recorded (play mode, speed, from).
    void imageControl(quint32 mode, quint32 cameraMask, quint32 resolutionOrPlayMode, qint32 speed, quint64 from);
    // ChannelClose from the control transport: the stream stops and the connection is closed.
    void closeByViewer(bool reopening);
    // The unit shuts down: Disconnect, then close.
    void shutdown();
    // The unit's failed cameras changed.
    void failedCamerasChanged();

    // Over the unit's session limit: the connect is rejected with Server Busy and the connection closed.
    void turnAway(int openSessions);
    // Closes the channel (Disconnect, then close) when it has waited too long for a login, or, logged in,
    // for its first picture request; true when it did. Times on the unit's clock.
    bool enforceIdleLimits();
    // Still serving or logging in (not closed nor closing): what the session limit counts.
    bool isOpen() const { return m_stage != Stage::Closed; }
    // Pictures not sent because the viewer did not read the ones queued before them.
    qint64 droppedPictures() const { return m_dropped; }
    qint64 queuedBytes() const;

private:
    // A data channel's export keeps to the recording's pace while another channel of the same viewer shows
    // pictures, unless its request asked for the fast pace; else it takes the whole connection
    // (--export-pace decides when not automatic).
    Pace exportPace(bool fastAsked) const override;
    void handleConnect(const Wire::MessageView& message);
    // The digest answer of a challenged connect: a login, a must-change, or a refusal counted against
    // guessing.
    void checkAnswer(const QByteArray& userName, const QByteArray& response);
    void answerHeld();
    void handlePasswordChange(const Wire::MessageView& message);
    void handleLiveRequest(const Wire::MessageView& message);
    void handlePlayRequest(const Wire::MessageView& message);
    void handleDataRequest(const Wire::MessageView& message);
    void endData(qint32 status);
    void reject(quint32 reason);
    void accept(const UserStore::User* user);
    void startLive(quint32 cameraMask, quint32 resolution);
    void startPlayback(quint32 cameraMask, quint32 playMode, qint32 speed, quint64 from);
    void setCameras(quint32 mask);
    void tick();
    void sendPicture(int camera, qint64 timeMs);
    // --audio: the camera's sound since its previous picture, as an audio block in the record.
    void addAudio(QByteArray& record, int camera, qint64 timeMs);
    // Sends the picture unless too much is queued for the viewer already; then it is dropped and counted.
    void offerPicture(int camera, qint64 timeMs);
    void reportDrops();
    void closeIdle(const QString& why);
    void sendNudges();
    // The POS text block of the camera's till at that moment, when the unit has tills.
    void addPosText(QByteArray& record, int camera, qint64 seconds);
    void finish();
    qint64 framePeriodMs() const;
    int nextCamera();

    TcpLink* m_link = nullptr;
    UnitContext& m_unit;
    SessionRegistry& m_sessions;
    Stage m_stage = Stage::AwaitingConnect;
    quint32 m_channelId = 0;
    quint16 m_udpPort = 0;
    quint32 m_mode = 0;
    quint32 m_challenge = 0;
    QByteArray m_userName;
    QByteArray m_pendingUser; // must change the password before the reply
    std::array<quint32, 12> m_rights{};
    // A digest answer held back after failed logins (LoginThrottle); the connection's other messages are
    // dropped meanwhile.
    QTimer m_holdTimer;
    QByteArray m_heldUser;
    QByteArray m_heldResponse;

    bool m_playback = false;
    quint32 m_cameras = 0;
    int m_resolution = 0;
    int m_nextCamera = 0;
    RecordingClock m_clock;
    std::array<quint32, 17> m_posCounters{}; // the POS text counter last sent, by camera
    AudioTrack m_audio;                      // with --audio
    int m_pendingStep = 0;                   // a frame step: one picture per camera still to send

    QTimer m_tickTimer;
    QTimer m_nudgeTimer;
    qint64 m_openedMs = 0;   // on the unit's monotonic clock
    qint64 m_loggedInMs = 0; // likewise
    bool m_askedForPictures = false;
    qint64 m_dropped = 0;
    qint64 m_droppedUnreported = 0;
    std::optional<qint64> m_lastDropReportMs;
    qint64 m_rateStartMs = 0; // on the unit's monotonic clock: when the picture count started
    qint64 m_picturesDue = 0;
    qint64 m_picturesSent = 0;
    bool m_finished = false;
    DataStream* m_data = nullptr;
};

#pragma once

#include "protocol/StatusMessages.h"
#include "protocol/Wire.h"

#include <QObject>
#include <QString>
#include <array>

class ReplyTable;
class UnitStatusSession;

// The camera buttons' hints, cameras 1 to 16.
using CameraHints = std::array<QString, 16>;

// What the unit reports about itself (cameras, masks, clock, relay) and the small replies that are only
// recorded: SystemStatus, ImageControlReply, MCIReply, MsgFail and RelayReply, from either transport.
class UnitStatus : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The relay as the unit reports it (only once the connect reply offered relay control): a caption
    // starting with '#' hides the button.
    void relayChanged(const QString& caption, bool shown, bool on);
    // Every status: the camera selection keeps to the viewable cameras (counts and masks below) and the unit
    // is asked for the pictures of the layout on screen again.
    void selectionChanged();
    // The camera buttons' hints: one entry per camera up to the count, empty for a camera not viewable.
    void cameraHintsChanged(const CameraHints& hints, int cameraCount);

public:
    // The session gives the channel and whether the unit offered relay control, and takes every status.
    explicit UnitStatus(UnitStatusSession& session, QObject* parent = nullptr);

    // Takes the replies above from both control transports; a System Status only from the session's unit.
    void RegisterReplies(ReplyTable& replies);

    void MySystemStatusHandler(int transport, const Wire::MessageView& message, const QString& address);
    void MyImageControlReplyHandler(int transport);
    void MyMCIReplyHandler(int transport, const Wire::MessageView& message);
    void MyMsgFailHandler(int transport, const Wire::MessageView& message);
    void MyRelayReplyHandler(int transport);
    // A connect or feature reply: the relay of an earlier session (or unit) is forgotten and its button
    // hidden until a status of this one shows it.
    void ForgetRelay();

    static bool IsCameraInMask(int camera, quint32 mask) { return (mask >> ((camera - 1) & 31)) & 1u; }
    static QString Prefix(int transport);

    int cameraCount() const { return m_cameraCount; }
    quint32 viewableMask() const { return m_status.viewableMask; }
    quint32 telemetryMask() const { return m_status.telemetryMask; }
    quint32 failMask() const { return m_status.failMask; }
    const Messages::SystemStatus& status() const { return m_status; }
    QString relayCaption() const { return m_relayCaption; }
    bool relayOn() const { return m_relayOn; }

private:
    UnitStatusSession& m_session;
    Messages::SystemStatus m_status;
    int m_cameraCount = 0;
    QString m_relayCaption;
    bool m_relayOn = false;
    quint32 m_extensionWord = 0;
};

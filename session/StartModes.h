#pragma once

#include "protocol/UnitClock.h"
#include "session/SessionRequest.h"

#include <QObject>
#include <QString>
#include <optional>

class ConnectionLifecycle;
class SessionCameras;
class SessionView;

// Sessions the operator did not start by hand: a command line (LIVE, PLAY, GOTO, ADMIN), a connection file
// given on the command line or dropped on the window, and a session handed over by another viewer. It
// keeps the start request and turns it into the lifecycle's session request before Connect.
class StartModes : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // A request is about to start here (the custom button takes its caption and target from it).
    void startRequestChanged(const SessionRequest& request);

public:
    StartModes(SessionView& view, SessionCameras& cameras, ConnectionLifecycle& lifecycle, QObject* parent = nullptr);

    const SessionRequest& startRequest() const { return m_request; }

    // Starts the request here: the address box takes its address, its credentials answer the first
    // challenge, and Connect is pressed with the session it asks for.
    void start(const SessionRequest& request);
    // A layout the command line asked for, shown once the session is logged in.
    void setLayoutAfterConnect(std::optional<int> mode) { m_layoutAfterConnect = mode; }
    // Reads the connection file and starts it (as GOTO); false when it cannot be read.
    bool startConnectionFile(const QString& path);
    // A dropped connection file: the current session ends and the file's session starts.
    bool dropConnectionFile(const QString& path);
    // The same for a request read elsewhere (a tile of the camera wall opened here).
    void startDropped(const SessionRequest& request);

    // The start of a go-to session from "hh:mm:ss" and "dd/mm/yy" (day first), with the DST state unknown;
    // nothing when the texts do not make a valid time.
    static std::optional<UnitClock::UnitTime> GotoStart(const QString& time, const QString& date);

private:
    // The FULL and FULLMAX forms, once the session is logged in.
    void afterLogin(int state);

    SessionView& m_view;
    SessionCameras& m_cameras;
    ConnectionLifecycle& m_lifecycle;
    SessionRequest m_request;
    std::optional<int> m_layoutAfterConnect;
};

#pragma once

#include "protocol/UnitClock.h"
#include "session/SessionCameras.h"
#include "session/SessionState.h"
#include "session/SessionView.h"
#include "wall/WallDocument.h"
#include "wall/WallUnitState.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <array>
#include <map>
#include <memory>
#include <optional>

class InstanceRegistry;
class Session;
struct DecodedPicture;

// One unit of the camera wall: one session of the session core, with one video channel for every camera
// of this unit on the wall, live at the resolution its largest tile needs (or recorded from a time). Its
// WallUnitState reconnects it by itself after a loss with a growing pause, and a refused login stops it
// until the operator gives another password: the wall asks once for this unit, never per tile.
//
// The wall's sessions keep their control messages on the TCP control channel, so that any number of them
// share the process without each binding a UDP port of its own.
class WallUnitSession : public QObject, private SessionView, private SessionCameras
{
    Q_OBJECT

Q_SIGNALS:
    // The state (or its countdown) changed.
    void stateChanged();
    // A picture of one camera, decoded for the tile size asked for: the record's camera byte and title, and
    // the width over height it must be seen at (its true shape).
    void picture(int camera, const QImage& image, double displayAspect, const QString& cameraTitle);
    // The unit refused the login: the wall asks the operator for this unit's password (once, until answered).
    void loginRefused();
    // The camera titles or the unit's name became known.
    void titlesChanged();

public:
    explicit WallUnitSession(WallUnit unit, QObject* parent = nullptr);
    ~WallUnitSession() override;

    const WallUnit& unit() const { return m_unit; }
    // The text the session core reads from an address box: "address", or "address:port" for another port.
    static QString ConnectText(const WallUnit& unit);
    // Held in memory only; a new one after a refusal starts the session again.
    void setPassword(const QByteArray& password);
    // The operator would not give another password: the unit stays refused.
    void declinePassword();
    bool hasPassword() const { return !m_password.isEmpty(); }
    // For a session of the same unit opened elsewhere in this viewer (a tile opened in the main window).
    QByteArray password() const { return m_password; }

    // The cameras of this unit on the wall, each with the largest size a tile shows it at.
    void setCameras(const std::map<int, QSize>& cameraSizes);
    const std::map<int, QSize>& cameras() const { return m_cameras; }

    void start();
    void stop();
    bool isStarted() const { return m_wanted; }
    // Every camera of the unit in recorded playback from `from`, paced by the unit; back to live with goLive.
    void playFrom(UnitClock::UnitTime from);
    void goLive();
    bool isPlayback() const { return m_playFrom.has_value(); }

    const WallUnitState& state() const { return m_state; }
    // What the unit's tiles say: its state, or "Playback" while pictures of the past flow.
    QString caption() const;
    // The live resolution asked for (0 Lo, 1 Med, 2 Hi).
    int resolution() const;
    QString unitTitle() const;
    QString cameraTitle(int camera) const;
    // The unit time of the last picture of a camera shown, 0 before the first.
    quint64 pictureTime(int camera) const;
    const SessionState& facts() const;

private:
    // SessionView: the wall has no address box and no modal questions; notices go to the log.
    QString addressText() const override;
    void setAddressText(const QString&) override {}
    std::optional<Credentials> askLogin(const QString& title) override;
    std::optional<QString> askNewPassword(const QString& title) override;
    bool isLoginOpen() const override { return false; }
    void cancelLogin() override {}
    void cancelNewPassword() override {}
    void showNotice(const QString& text) override;
    void showInformation(const QString& text) override;
    void showWarning(const QString& caption, const QString& text) override;
    bool askLosingWork(const QString&, const QString&) override { return true; }
    bool ask(const QString&, const QString&) override { return true; }
    void resetTitle() override {}
    void showVideo(bool) override {}
    void enableControls(bool) override {}
    void showFeatureButtons(const FeatureButtons&) override {}
    void clearTiles() override {}
    void titleTiles(const std::array<QString, 16>& titles, int cameraCount) override;
    void showCamerasUnavailable(quint32, const std::array<QString, 16>&) override {}
    void showTileNotice(int, const QString&, const QString&) override {}
    void setPixelAspect(double) override {}
    void enterFullScreen() override {}
    void maximise() override {}
    int windowState() const override { return 0; }
    bool isMinimised() const override { return false; }
    void showNormal() override {}
    void bringToFront() override {}

    // SessionCameras: the cameras of the wall, whatever layout the unit would have chosen.
    void ResetForNewConnection() override {}
    void SetPlaybackAllowed(bool) override {}
    void ConnectReply(int cameraCount, quint32 viewableMask, quint32, quint32, quint32, bool) override;
    void TakeRecordedSessionStart(UnitClock::UnitTime, bool) override {}
    void ShowStartCamera(int) override {}
    void ResolutionClick(int) override {}
    void SetGotoControls(const QString&, const QString&) override {}
    void ShowLayout(int) override {}
    quint32 CurrentMask() const override;
    int Resolution() const override { return resolution(); }
    Messages::ImageControlRequest StartRecordedSession(std::optional<UnitClock::UnitTime> from) override;
    Messages::ImageControlRequest SessionPlayRequest() const override;

    void connectNow();
    // Ends the session's connection without counting it as a loss.
    void closeQuietly();
    void lost();
    void loginStateChanged(int state);
    void showPicture(const DecodedPicture& picture);
    void pushLayout();
    // A change of cameras or mode while connected reopens the video channel with the new request.
    void reopenSoon();
    void reopen();

    WallUnit m_unit;
    QByteArray m_password;
    std::map<int, QSize> m_cameras;
    std::optional<UnitClock::UnitTime> m_playFrom;
    // Before the session, which holds on to it.
    std::unique_ptr<InstanceRegistry> m_registry;
    std::unique_ptr<Session> m_session;
    WallUnitState m_state;
    bool m_wanted = false;  // the wall wants this unit connected
    int m_quiet = 0;        // closes of our own under way: not a loss
    bool m_refused = false; // this connect's login was refused: its end is no loss
    QTimer m_reopen;
    quint32 m_viewable = 0;
    std::array<quint64, 16> m_pictureTimes{};
};

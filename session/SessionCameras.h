#pragma once

#include "protocol/StatusMessages.h"
#include "protocol/UnitClock.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The camera selection and play state as the session sees them: what the first pictures of a session are
// asked for, and what a connect reply changes.
class SessionCameras
{
public:
    virtual ~SessionCameras() = default;

    virtual void ResetForNewConnection() = 0;
    virtual void SetPlaybackAllowed(bool allowed) = 0;
    // The cameras of a connect reply; a fresh connection also starts every layout from the viewable cameras.
    virtual void ConnectReply(int cameraCount, quint32 viewableMask, quint32 telemetryMask, quint32 failMask,
                              quint32 channelId, bool fresh) = 0;
    // Where a recorded session (re)opened from live pictures starts, from the unit's time in the reply.
    virtual void TakeRecordedSessionStart(UnitClock::UnitTime unitTime, bool featureReply) = 0;
    virtual void ShowStartCamera(int camera) = 0;
    virtual void ResolutionClick(int resolution) = 0;
    // The go-to time and date fields show a go-to start ("hh:mm:ss" and day-first "dd/mm/yy").
    virtual void SetGotoControls(const QString& time, const QString& date) = 0;
    // A layout asked for from outside (Full stays Full when already shown).
    virtual void ShowLayout(int mode) = 0;

    virtual quint32 CurrentMask() const = 0;
    virtual int Resolution() const = 0;
    // A session asking for recorded pictures from the command line: playback forward from `from`, or from
    // where playback last left off. Returns the play request for it.
    virtual Messages::ImageControlRequest StartRecordedSession(std::optional<UnitClock::UnitTime> from) = 0;
    // The play request that reopens a recorded session.
    virtual Messages::ImageControlRequest SessionPlayRequest() const = 0;
};

#pragma once

#include "recording/RecordingControl.h"

class Session;
class TClientDisplay;

// The tiles of the client display and the session's failed cameras, for snapshots and clips.
class RecordingScreen final : public RecordingControl::Screen
{
public:
    RecordingScreen(TClientDisplay& display, Session& session) : m_display(display), m_session(session) {}
    bool fullView() const override;
    quint32 layoutCameras() const override;
    quint32 failedCameras() const override;
    int firstTileOf(int camera) const override;
    RecordingControl::TileShot tile(int tile) const override;
    void setRecording(bool on) override;

private:
    TClientDisplay& m_display;
    Session& m_session;
};

#pragma once

#include <QtGlobal>

// Where a recorded stream stands in the recording and how fast it moves, as a recorder plays: play at
// speed 5 is real time, 6 to 11 are 2x to 64x, rewind runs backwards at its speed, pause stands still and
// a frame step moves one picture. Positions are milliseconds on the unit's clock; the recording never
// runs past the unit's present time nor before 1970.
class RecordingClock
{
public:
    enum PlayMode
    {
        Play = 0,
        Rewind = 1,
        FastForward = 2,
        PauseOrStep = 3
    };

    // The factor of a wire speed (its magnitude): 5 and below real time, 6..11 2^(speed-5), capped at 64.
    static int SpeedFactor(qint32 speed);

    // Starts or changes the play mode at real time nowMs (the unit's present time, which bounds the
    // recording). A frame step is a PauseOrStep with speed +1 or -1; it returns the step taken (+1, -1 or
    // 0) so the stream can send one picture per camera.
    int set(quint32 playMode, qint32 speed, qint64 nowMs, qint64 framePeriodMs);
    void goTo(qint64 positionMs, qint64 nowMs);

    qint64 position(qint64 nowMs) const;
    bool paused() const { return m_rate == 0; }
    // Recorded milliseconds per real millisecond: negative while rewinding, 0 while paused.
    int rate() const { return m_rate; }
    quint32 playMode() const { return m_mode; }

private:
    void anchor(qint64 nowMs);

    qint64 m_anchorPosition = 0;
    qint64 m_anchorReal = 0;
    int m_rate = 0;
    quint32 m_mode = PauseOrStep;
};

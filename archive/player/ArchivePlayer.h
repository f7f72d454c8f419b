#pragma once

#include "archive/player/ArchiveClock.h"
#include "protocol/StatusMessages.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <optional>

class ArchivePictures;
class Clock;
class PictureSink;

// Plays an open archive into the display as a unit plays its recordings: it takes the same recorded
// ImageControlRequests (camera mask, play mode, speed, start time) and runs its own clock at the chosen
// speed over the archive's span. Each shown camera's picture is handed over when it falls due (the last
// picture at or before the clock), in time order; a frame step moves to the archive's neighbouring picture
// among the shown cameras, both ways. Sound and POS text travel in the records themselves.
class ArchivePlayer : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // A picture was handed over; its time (unit milliseconds) is the position shown.
    void pictureShown(int camera, qint64 timeMs);
    // Playing ran into the last picture (or, rewinding, the first); the clock stands there.
    void endReached(bool atStart);

public:
    // How often due pictures are looked for while playing (ms).
    static constexpr int TickMs = 10;
    static constexpr int MaxCameras = 16;

    ArchivePlayer(const ArchivePictures& pictures, PictureSink& sink, const Clock& clock, QObject* parent = nullptr);

    // A recorded request as the session would send it to a unit: `from` (unless 0 or the open end) moves the
    // clock there first, then the play mode and speed apply; a pause with speed +1 or -1 is a frame step.
    // Live requests have no meaning for an archive and are logged and dropped.
    void imageControl(const Messages::ImageControlRequest& request);

    // The clock's position, and the time of the last picture handed over (nothing before the first).
    qint64 clockMs() const;
    std::optional<qint64> shownMs() const { return m_shownMs; }
    quint32 cameraMask() const { return m_mask; }
    int rate() const { return m_clock.rate(); }
    // The picture of the camera last handed over, if any.
    std::optional<int> shownPicture(int camera) const;

    // Hands over what is due now; the timer calls it, and so may a test after moving its clock.
    void tick();

private:
    void step(int direction);
    // The latest time among the shown cameras' pictures at or before the position: where a step starts from.
    qint64 shownMoment(qint64 position) const;
    void forgetShown();
    void keepTicking(bool pending);
    bool cameraShown(int camera) const;

    const ArchivePictures& m_pictures;
    PictureSink& m_sink;
    const Clock& m_time;
    ArchiveClock m_clock;
    QTimer m_timer;
    quint32 m_mask = 0;
    std::array<int, MaxCameras> m_shown{}; // picture index + 1 handed over per camera, 0 = none
    std::optional<qint64> m_shownMs;
    bool m_endReported = false;
};

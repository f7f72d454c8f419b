#pragma once

#include "unit/CameraActivity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The unit's event log: alarm inputs, activity, keyword matches, camera failures and system events (power,
// time change, panic), oldest first. A generated part spreads a day's events over the recording before the
// unit started, the same for the same seed; scripted events (command line or configuration file) are added
// as given. Activity events fall on the moment the moving element of the pictures starts across, so the
// replayed pictures show what was detected.
class EventLog : public CameraActivity
{
public:
    static constexpr quint32 ActivityType = 0x2; // Event::typeBit of activity events

    struct Event
    {
        qint32 time = 0;     // seconds on the unit's clock
        quint16 source = 0;  // the source number the viewer decodes
        quint32 state = 1;   // non-zero on
        QByteArray text;     // at most 63 bytes
        quint32 typeBit = 0; // the filter's type bit: 1 system, 2 activity, 4 alarm, 8 keyword
        int camera = 0;      // camera (or input) 1..16 of camera events; 0 for the others
    };

    // The filter of a search.
    struct Filter
    {
        quint32 types = 0;
        quint32 state = 3; // 1 off, 2 on, 3 both
        qint32 from = 0;
        qint32 to = 0;
        quint32 cameras = 0;
    };

    // Reads a scripted event, "TYPE:N:STATE:TIME[:TEXT]". TYPE is alarm, activity, keyword or camfail (N the
    // camera or input 1..16), system (N 0 for the global event, 1..12 otherwise), power, timechange or
    // panic (N ignored), or source (N the raw source number 0..32767); STATE on, off, 1 or 0; TIME either
    // -S (S seconds before the unit started) or YYYYMMDDThhmmss on the unit's clock; TEXT the unit's text.
    // Nothing (and a reason) when malformed. nothing (and a reason) when malformed. startSeconds anchors relative
    // times.
    static std::optional<Event> ParseScript(const QString& script, qint32 startSeconds, QString* error);
    static Event Make(quint32 typeBit, quint16 source, int camera, quint32 state, qint32 time, QByteArray text);

    // Generates `count` events over the day before startSeconds (whole hours, so that every start within the
    // same hour gives the same log) for cameras 1..cameraCount. framePeriodMs and poolFrames describe the
    // pictures' moving element (PictureSource::frameAt).
    void generate(quint32 seed, int count, qint32 startSeconds, int cameraCount, qint64 framePeriodMs, int poolFrames);
    void add(const Event& event);

    const QList<Event>& events() const { return m_events; }
    // The positions (into events()) of the events a filter matches, oldest first.
    QList<qsizetype> search(const Filter& filter) const;
    static bool Matches(const Event& event, const Filter& filter);
    // An activity event of the camera, on, at that second (the beeps of the unit's sound).
    bool activityAt(int camera, qint64 second) const override;

    // The first second at or before `time` at which the moving element starts across (pool picture 0),
    // looking back at most a few minutes; `time` itself when there is none.
    static qint32 AlignToMovement(qint32 time, qint64 framePeriodMs, int poolFrames);

    static constexpr int DefaultGeneratedCount = 120;
    static constexpr int MaxEvents = 100000;

private:
    QList<Event> m_events;
};

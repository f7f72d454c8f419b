#pragma once

#include "protocol/SearchMessages.h"
#include "unit/ControlService.h"
#include "unit/EventLog.h"
#include "unit/PerSession.h"

#include <QList>
#include <QObject>

class VideoSession;
struct ControlRequest;
struct UnitContext;

// The unit's answers to event searches: an EventFilterRequest is checked against the user's Event right and
// answered with the number of matching events (or a refusal code), and each EventsRequest with exactly as
// many EventReply messages as asked for, those past the end of the result marked invalid. Each video
// channel has one search at a time; a new filter replaces it. An EventDataRequest names an event of that
// search by its number and is answered with the camera and time range of its footage, for the data channel.
class EventService : public QObject
{
    Q_OBJECT

public:
    // Result codes of EventFilterReply.
    static constexpr quint32 Accepted = 0;
    static constexpr quint32 NotAuthorised = 2;
    static constexpr quint32 NothingFound = 7;
    // Results of EventDataReply (0 is footage available).
    static constexpr quint32 FootageAvailable = 0;
    static constexpr quint32 UnknownEvent = 1;
    static constexpr quint32 NoExportRight = 2;
    static constexpr quint32 NoFootage = 3;
    // The footage of an event: from this long before it to this long after it, within the recording.
    static constexpr qint32 FootageBeforeSeconds = 10;
    static constexpr qint32 FootageAfterSeconds = 20;
    // Replies one EventsRequest may ask for; more are answered with this many.
    static constexpr quint32 MaxEventsPerRequest = 64;

    EventService(UnitContext& unit, ControlService& control, QObject* parent = nullptr);

    // Builds the log: the generated events (seeded) and the scripted ones, relative to startSeconds.
    void buildLog(qint32 startSeconds);
    const EventLog& log() const { return m_log; }

private:
    struct Search
    {
        quint32 filterNumber = 0;
        QList<qsizetype> found;
    };

    void handleFilter(const ControlRequest& request);
    void answerFilter(const ControlRequest& request);
    void handleEvents(const ControlRequest& request);
    void handleEventData(const ControlRequest& request);
    // Fills the camera and range of an event's footage; the result code.
    quint32 footageOf(const ControlRequest& request, quint32 eventNumber, Messages::EventDataReply& reply);

    UnitContext& m_unit;
    ControlService& m_control;
    ControlTable<EventService> m_requests{*this, m_control};
    EventLog m_log;
    PerSession<Search> m_searches{this};
};

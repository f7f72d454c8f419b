/*
 * Answers the three event-search messages of the control channel and builds the log they read.
 * Each session keeps one Search in m_searches: answerFilter fills it with positions into m_log.
 * handleEvents and footageOf then read events by their 1-based number through those positions, so
 * numbers mean nothing until a filter has run. Rights are checked at each step, and refusals come
 * back as result codes or as replies flagged invalid.
 */
#include "unit/EventService.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageType.h"
#include "protocol/SearchMessages.h"
#include "unit/ControlChannel.h"
#include "unit/ControlRequest.h"
#include "unit/ControlRoute.h"
#include "unit/ControlService.h"
#include "unit/PictureSource.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/VideoSession.h"

namespace {

constexpr int EventRight = 3;
constexpr int ExportRight = 9;

void Log(const UnitContext& unit, const QString& text)
{
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: ").arg(unit.addressText) + text);
}

} // namespace

EventService::EventService(UnitContext& unit, ControlService& control, QObject* parent)
    : QObject(parent), m_unit(unit), m_control(control)
{
    // The searches themselves answer a user without the Event right, with the refusal code the viewer shows.
    m_requests.add(TypeNumber(MessageType::EventFilterRequest), {1, true, false, -1}, &EventService::handleFilter);
    m_requests.add(TypeNumber(MessageType::EventsRequest), {1, true, false, -1}, &EventService::handleEvents);
    m_requests.add(TypeNumber(MessageType::EventDataRequest), {1, true, false, -1}, &EventService::handleEventData);
}

void EventService::buildLog(qint32 startSeconds)
{
    const UnitOptions& options = *m_unit.options;
    // The frame period is truncated to whole milliseconds and kept at least 1: 25 fps gives 40, 30
    // fps gives 33.
    const qint64 framePeriodMs = qMax<qint64>(1, qint64(1000.0 / options.fps));
    // The picture source's pool size is used when there is a picture source, so that generated
    // activity lines up with it; otherwise the configured value is used.
    const int pool = m_unit.pictures ? m_unit.pictures->poolFrames() : options.poolFrames;
    // The log is reset first, so a second call does not stack a new log on the old one.
    m_log = EventLog();
    m_log.generate(options.eventsSeed, options.generatedEvents, startSeconds, m_unit.state->cameraCount(),
                   framePeriodMs, pool);
    // Scripted events go in after the generated ones and take their place by time; a malformed
    // script is logged and skipped without stopping the rest.
    for (const QString& script : options.eventScripts) {
        QString error;
        if (const auto event = EventLog::ParseScript(script, startSeconds, &error))
            m_log.add(*event);
        else
            Log(m_unit, error);
    }
    Log(m_unit, QStringLiteral("event log of %1 events (seed %2)").arg(m_log.events().size()).arg(options.eventsSeed));
}

void EventService::handleFilter(const ControlRequest& request)
{
    // A positive eventFilterDelayMs defers the whole answer, rights check included.
    const int delayMs = m_unit.options->eventFilterDelayMs;
    if (delayMs <= 0)
        answerFilter(request);
    else // a slow unit
        AnswerLater(delayMs, request, this, &EventService::answerFilter);
}

void EventService::answerFilter(const ControlRequest& request)
{
    const quint32 channelId = request.message.header().channelId;
    const Messages::EventFilterRequest body = Messages::ReadEventFilterRequest(request.message);
    Search* search = m_searches.of(request.session);
    // A session without a Search slot gets no reply at all.
    if (!search)
        return;
    // The previous result is cleared before the rights check, so after a refused filter every
    // later EventsRequest reads past the end.
    search->filterNumber = body.filterNumber;
    search->found.clear();
    Messages::EventFilterReply reply;
    reply.filterNumber = body.filterNumber;
    if (!request.session->hasRight(EventRight)) {
        Log(m_unit, QStringLiteral("user \"%1\" lacks the Event right: event search refused")
                        .arg(Diagnostics::Printable(request.session->userName())));
        reply.result = NotAuthorised;
        m_control.reply(request, Messages::BuildEventFilterReply(channelId, reply));
        return;
    }
    EventLog::Filter filter;
    filter.types = body.eventTypes;
    filter.state = body.state;
    filter.from = body.from.seconds;
    filter.to = body.to.seconds;
    filter.cameras = body.cameraMask;
    search->found = m_log.search(filter);
    // firstValue carries the number of matches and secondValue the size of the whole log; zero
    // matches are reported as NothingFound rather than Accepted.
    reply.result = search->found.isEmpty() ? NothingFound : Accepted;
    reply.firstValue = quint64(search->found.size());
    reply.secondValue = quint64(m_log.events().size());
    Log(m_unit, QStringLiteral("event filter %1: types 0x%2, state %3, cameras 0x%4: %5 of %6 events")
                    .arg(body.filterNumber)
                    .arg(body.eventTypes, 0, 16)
                    .arg(body.state)
                    .arg(body.cameraMask, 0, 16)
                    .arg(search->found.size())
                    .arg(m_log.events().size()));
    m_control.reply(request, Messages::BuildEventFilterReply(channelId, reply));
}

void EventService::handleEvents(const ControlRequest& request)
{
    const quint32 channelId = request.message.header().channelId;
    const Messages::EventsRequest body = Messages::ReadEventsRequest(request.message);
    // With dropEventReplies set, the request is read but nothing is answered.
    if (m_unit.options->dropEventReplies) {
        Log(m_unit, QStringLiteral("EventsRequest from %1 not answered (fault)").arg(request.peer.toString()));
        return;
    }
    const Search* search = m_searches.of(request.session);
    // Without the right there is nothing to read; every reply is then past the end.
    const bool allowed = request.session && request.session->hasRight(EventRight);
    quint32 count = body.count;
    // Example: a request for 100 replies is answered with 64.
    if (count > MaxEventsPerRequest) {
        Log(m_unit, QStringLiteral("EventsRequest for %1 events answered with %2").arg(count).arg(MaxEventsPerRequest));
        count = MaxEventsPerRequest;
    }
    // found is 0 without a search or without the right, which turns every reply into the invalid
    // kind.
    const qsizetype found = search && allowed ? search->found.size() : 0;
    for (quint32 i = 0; i < count; ++i) {
        // Numbers are 1-based and summed in 64 bits. Example: with 5 found, firstEvent 4 and count
        // 3, events 4 and 5 are filled and 6 gets flags 0x1.
        const quint64 number = quint64(body.firstEvent) + i;
        Messages::EventReply reply;
        reply.eventNumber = quint32(number);
        // reserved carries the current filter number, or 0 without a search.
        reply.reserved = search ? search->filterNumber : 0;
        if (number >= 1 && number <= quint64(found)) {
            const EventLog::Event& event = m_log.events().at(search->found.at(qsizetype(number - 1)));
            reply.state = event.state;
            reply.source = event.source;
            reply.time = UnitClock::TimeTToUnitTime(event.time);
            reply.title = event.text;
            reply.secondTime = reply.time;
        } else {
            reply.flags = 0x1;
        }
        m_control.reply(request, Messages::BuildEventReply(channelId, reply));
    }
}

void EventService::handleEventData(const ControlRequest& request)
{
    const quint32 channelId = request.message.header().channelId;
    const quint32 number = Messages::ReadEventDataRequest(request.message).eventNumber;
    Messages::EventDataReply reply;
    // The reply is sent whatever the result; only a success is logged here.
    reply.result = footageOf(request, number, reply);
    if (reply.result == FootageAvailable)
        Log(m_unit, QStringLiteral("event %1: footage of cameras 0x%2 from %3 to %4")
                        .arg(number)
                        .arg(reply.selector, 0, 16)
                        .arg(reply.from.seconds)
                        .arg(reply.to.seconds));
    m_control.reply(request, Messages::BuildEventDataReply(channelId, reply));
}

quint32 EventService::footageOf(const ControlRequest& request, quint32 eventNumber, Messages::EventDataReply& reply)
{
    // Without a session there is neither a right nor a search to read.
    if (!request.session)
        return UnknownEvent;
    if (!request.session->hasRight(ExportRight)) {
        Log(m_unit, QStringLiteral("user \"%1\" lacks the Export right: event data refused")
                        .arg(Diagnostics::Printable(request.session->userName())));
        return NoExportRight;
    }
    // Event numbers are those of the channel's current search, as the viewer's list shows them.
    const Search* search = m_searches.of(request.session);
    if (!search || eventNumber < 1 || eventNumber > quint64(search->found.size())) {
        Log(m_unit, QStringLiteral("event data for event %1 refused: not in the current search").arg(eventNumber));
        return UnknownEvent;
    }
    const EventLog::Event& event = m_log.events().at(search->found.at(qsizetype(eventNumber - 1)));
    // Only alarm, activity and keyword events are recorded with a camera's pictures.
    const Messages::EventSource source = Messages::DecodeEventSource(event.source);
    const bool recorded = source.kind == Messages::AlarmInputSource || source.kind == Messages::ActivitySource ||
                          source.kind == Messages::KeywordSource;
    // Other kinds of event, or an index outside 1..16, give camera 0 and end as NoFootage.
    const quint32 camera = recorded && source.index >= 1 && source.index <= 16 ? 1u << (source.index - 1) : 0u;
    const qint64 nowSeconds = m_unit.state->nowMs() / 1000;
    // Example: an event at 1000 with the clock at 1015 gives 990 to 1015; with the clock at 980 it
    // gives 990 to 980, from > to, so NoFootage.
    const qint64 from = qMax<qint64>(0, qint64(event.time) - FootageBeforeSeconds);
    const qint64 to = qMin<qint64>(nowSeconds, qint64(event.time) + FootageAfterSeconds);
    // The camera must also be one the unit has, per its camera mask.
    if (camera == 0 || (camera & m_unit.state->cameraMask()) == 0 || from > to) {
        Log(m_unit, QStringLiteral("event data for event %1 refused: no footage").arg(eventNumber));
        return NoFootage;
    }
    reply.selector = camera;
    reply.from = UnitClock::TimeTToUnitTime(qint32(from));
    reply.to = UnitClock::TimeTToUnitTime(qint32(to));
    return FootageAvailable;
}

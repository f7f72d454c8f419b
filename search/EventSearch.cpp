/*
 * Runs the event search for the event panel. The operator's actions set the filter and the page.
 * SetEventFilter sends an EventFilterRequest tagged with the current filter number, and an
 * accepted reply asks for the first page of PageSize events. Each EventReply fills one slot, and a
 * complete page becomes the rows. The filter number, m_fetching and the two waits on the session's
 * countdowns decide which replies still count. Row actions turn a row's camera into replay
 * requests and remember the play mode last asked for.
 */
#include "search/EventSearch.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageType.h"
#include "session/ConnectionLifecycle.h"
#include "session/GotoTime.h"
#include "session/ReplyTable.h"
#include "session/Session.h"
#include "session/SessionTimers.h"

#include <algorithm>

using Diagnostics::BoundsCheck;
using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {

// 2000-01-01 00:00:00, the start of the period until the operator sets another.
constexpr qint32 InitialFrom = 946684800;

} // namespace

// Waits are registered before the reply handlers, which arm and disarm them by the ids stored
// here; SetupInitialEventFilter then fills the From fields with the default start of the period.
EventSearch::EventSearch(FeatureSession& session, QObject* parent) : SessionFeature(session, parent)
{
    registerWaits();
    onReply(MessageType::EventFilterReply, &EventSearch::MyEventFilterReplyHandler);
    onReply(MessageType::EventReply, &EventSearch::MyEventsReplyHandler);
    SetupInitialEventFilter();
}

// Delegates to the FeatureSession constructor, then follows the session: only a LoggedIn state
// rewrites the To bound from the unit's clock, and the end of the session closes the panel through
// SessionEnded.
EventSearch::EventSearch(Session& session, QObject* parent) : EventSearch(static_cast<FeatureSession&>(session), parent)
{
    // Every connect reply brings the unit's clock, which becomes the end of the period.
    connect(&session, &Session::loginStateChanged, this, [this, &session](int state) {
        if (state == SessionState::LoggedIn)
            SetEventFilterTimeAndDate(session.facts().unitTime, {});
    });
    connect(&session.lifecycle(), &ConnectionLifecycle::sessionEnded, this, &EventSearch::SessionEnded);
}

// The filter wait gets no expiry callback here, while the page wait calls PageWaitExpired to
// resend or give up; FilterReplySeconds (31) and PageSeconds (21) are their lengths.
void EventSearch::registerWaits()
{
    m_filterWait = addWait(FilterReplySeconds, QStringLiteral("Event Filter Timeout = "),
                           QStringLiteral("Timed out waiting for Event Filter Reply"));
    m_pageWait = addWait(PageSeconds, QStringLiteral("Events Timeout = "),
                         QStringLiteral("Timed out waiting for Events Reply"), [this] { PageWaitExpired(); });
}

int EventSearch::retryCount() const
{
    return countdowns().retryCount(m_pageWait);
}

void EventSearch::SetupInitialEventFilter()
{
    Trace("SetupInitialEventFilter");
    // Keeps To as it stands and sets From to InitialFrom; write skips any bound whose toU64() is
    // 0, leaving that member and its fields untouched.
    SetEventFilterTimeAndDate(m_filter.to, UnitClock::TimeTToUnitTime(InitialFrom));
}

bool EventSearch::CopyAllowed() const
{
    const SessionState& facts = SessionFeature::facts();
    // Copy needs the Export right and an identity code of 4 or of 10 and above; any other code
    // hides Copy even when the right is held.
    return facts.hasRight(SessionState::Export) && (facts.identityCode == 4 || facts.identityCode >= 10);
}

int EventSearch::CameraCount() const
{
    return facts().cameraCount;
}

bool EventSearch::KeywordAvailable() const
{
    return facts().posTextAvailable;
}

void EventSearch::abandonSearch()
{
    // Bumping the filter number makes a late EventFilterReply of the abandoned search fail the
    // number check, and clearing m_fetching makes late EventReplies fail theirs; the retries are
    // reset so the next search starts with its full count.
    ++m_filterNumber;
    countdowns().resetRetries(m_pageWait);
    countdowns().disarm(m_pageWait);
    m_fetching = false;
}

void EventSearch::cmdEventClick()
{
    Trace("cmdEventClick");
    // Without a login the panel is not opened at all.
    if (!session().isLoggedIn()) {
        WriteDebugLine(General, QStringLiteral("EventClick: Not connected - returning"));
        return;
    }
    // The pictures start paused; Replay and cboUpdateImagesClick keep this mode up to date and
    // compare against it.
    m_playMode = Messages::PlayPauseOrStep;
    Q_EMIT openRequested();
    cmdEventFilterClick();
}

void EventSearch::cmdEventFilterClick()
{
    Trace("cmdEventFilterClick");
    // Returning to the filter page abandons any running search, so replies still on their way are
    // ignored.
    abandonSearch();
    m_view.page = Page::Filter;
    m_view.listShown = false;
    m_view.copyShown = false;
    Q_EMIT changed();
}

void EventSearch::cmdEventListClick(const BoundTexts& from, const BoundTexts& to)
{
    Trace("cmdEventListClick");
    // An incomplete field keeps the filter page, with the focus on that field.
    if (!GetEventFilterTimeAndDate(from, to))
        return;
    m_view.page = Page::List;
    m_view.nextEnabled = false;
    m_view.previousEnabled = false;
    m_view.listShown = true;
    m_view.copyShown = CopyAllowed();
    m_view.stillPlayEnabled = !m_view.autoUpdate;
    // The old rows go before the request so the list never mixes two searches, and the retry count
    // is reset so a new search has every retry available.
    ClearEventListView();
    countdowns().resetRetries(m_pageWait);
    SetEventFilter();
    Q_EMIT changed();
}

void EventSearch::cmdEventCloseClick()
{
    Trace("cmdEventCloseClick");
    // Closing abandons the search as the filter page does, then hands the play controls back
    // through closeRequested.
    abandonSearch();
    m_view.page = Page::Closed;
    m_view.listShown = false;
    Q_EMIT changed();
    Q_EMIT closeRequested();
}

void EventSearch::SessionEnded()
{
    // An already closed panel emits nothing; unlike Close, no closeRequested is sent.
    if (m_view.page == Page::Closed)
        return;
    abandonSearch();
    m_view.page = Page::Closed;
    m_view.listShown = false;
    ClearEventListView();
    Q_EMIT changed();
}

void EventSearch::SetEventFilter()
{
    Trace("SetEventFilter");
    // The request carries the current filter number so its reply can be matched; m_fetching is
    // cleared so EventReplies of an earlier page are dropped until the filter is accepted and a
    // page is requested.
    Messages::EventFilterRequest request;
    request.filterNumber = m_filterNumber;
    request.eventTypes = m_filter.types;
    request.state = m_filter.state;
    request.from = m_filter.from;
    request.to = m_filter.to;
    request.cameraMask = m_filter.cameras;
    request.storage = m_filter.storage;
    m_fetching = false;
    session().SendEventFilterRequest(request);
    // Only the filter wait is armed; the page wait starts when RequestPage sends the events
    // request.
    countdowns().arm(m_filterWait);
}

void EventSearch::SetEventFilterTimeAndDate(UnitClock::UnitTime to, UnitClock::UnitTime from)
{
    // Writes one bound into the filter and pushes its time and date texts to the fields; a bound
    // whose toU64() is 0 changes neither.
    const auto write = [this](bool isFrom, UnitClock::UnitTime bound) {
        if (bound.toU64() == 0)
            return;
        (isFrom ? m_filter.from : m_filter.to) = bound;
        // Bits 8 and 9 of the flags give whole hours to add before the calendar conversion; a
        // value of 1 adds 3600 seconds.
        const int dstHours = int((bound.flags >> 8) & 0x3u);
        // The year shown is two digits: a calendar year field of 124 gives 124 + 1900 - 2000 = 24;
        // mon is zero-based, so 2 shows as 03.
        const UnitClock::Tm cal = UnitClock::TimeTToTm(bound.seconds + dstHours * 3600);
        // The fields' masks take a two-digit year.
        const QString date =
            m_dateFormat.date(GotoTime::ZeroPrefixedString(cal.mday, 2), GotoTime::ZeroPrefixedString(cal.mon + 1, 2),
                              GotoTime::ZeroPrefixedString(cal.year + 1900 - 2000, 2));
        Q_EMIT boundTextsSet(isFrom, m_dateFormat.time(cal), date);
    };
    write(false, to);
    write(true, from);
}

bool EventSearch::GetEventFilterTimeAndDate(const BoundTexts& from, const BoundTexts& to)
{
    Trace("GetEventFilterTimeAndDate");
    // Reads one bound. An incomplete time or date refocuses that field and fails. An invalid date
    // reports the given text and keeps the old bound. A good date replaces the bound and flags its
    // DST state as unknown.
    const auto read = [this](const BoundTexts& texts, int timeField, UnitClock::UnitTime& bound,
                             const QString& invalid) {
        if (!texts.timeComplete) {
            Q_EMIT focusField(timeField);
            return false;
        }
        if (!texts.dateComplete) {
            Q_EMIT focusField(timeField + 1);
            return false;
        }
        // The parser can still refuse a field the panel reported complete; timeField is the time
        // field and timeField + 1 the date field.
        const GotoTime::Result result = GotoTime::GetTimeTFromGotoFields(texts.time, texts.date, m_dateFormat.order);
        switch (result.failure) {
        case GotoTime::Failure::TimeIncomplete:
            Q_EMIT focusField(timeField);
            return false;
        case GotoTime::Failure::DateIncomplete:
            Q_EMIT focusField(timeField + 1);
            return false;
        case GotoTime::Failure::Invalid:
            // The bound keeps its value and the search goes ahead with it.
            Q_EMIT notice(invalid);
            return true;
        case GotoTime::Failure::None:
            break;
        }
        bound = UnitClock::TimeTToUnitTime(result.timeT);
        bound.flags |= UnitClock::DstUnknownFlag;
        return true;
    };
    // Both bounds are read into copies and committed together, so an incomplete To leaves From
    // unchanged too; From uses fields 0 and 1, To fields 2 and 3.
    UnitClock::UnitTime newFrom = m_filter.from;
    UnitClock::UnitTime newTo = m_filter.to;
    if (!read(from, 0, newFrom, QStringLiteral("Specified FROM time / date is invalid")))
        return false;
    if (!read(to, 2, newTo, QStringLiteral("Specified To time / date is invalid")))
        return false;
    m_filter.from = newFrom;
    m_filter.to = newTo;
    return true;
}

void EventSearch::MyEventFilterReplyHandler(int transport, const Wire::MessageView& message)
{
    Trace("MyEventFilterReplyHandler");
    const Messages::EventFilterReply reply = Messages::ReadEventFilterReply(message);
    // A reply for another filter number, or one arriving after the panel left the list page,
    // belongs to an abandoned search.
    if (reply.filterNumber != m_filterNumber || m_view.page != Page::List) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("Event Filter Reply received : This has been superceeded - ignoring"));
        return;
    }
    // The filter wait stops for accepted and refused replies alike.
    countdowns().disarm(m_filterWait);
    if (reply.result != Messages::FilterAccepted) {
        WriteDebugLine(BoundsCheck, Prefix(transport) +
                                        QStringLiteral("Event Filter Reply message received : NAK : error code = ") +
                                        QString::number(reply.result));
        Q_EMIT notice(EventRows::RefusalText(reply.result));
        // A refusal returns to the filter page, which also abandons the search.
        cmdEventFilterClick();
        return;
    }
    WriteDebugLine(Diagnostics::Messages,
                   Prefix(transport) + QStringLiteral("Event Filter Reply message received : ACK : ") +
                       QString::number(reply.firstValue) + QStringLiteral(", ") + QString::number(reply.secondValue));
    // An accepted filter always starts at event 1; firstValue and secondValue are only logged.
    RequestPage(1);
}

void EventSearch::MyEventsReplyHandler(int transport, const Wire::MessageView& message)
{
    const Messages::EventReply reply = Messages::ReadEventReply(message);
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) +
                                              QStringLiteral("Event Reply message received : event number = ") +
                                              QString::number(reply.eventNumber) +
                                              (reply.invalid() ? QStringLiteral(" : Event Invalid") : QString()));
    // Only a page being fetched takes replies; a stray one must not restart a wait that would retry a
    // search nobody is waiting for.
    if (!m_fetching) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) + QStringLiteral("Event Reply not expected - ignoring"));
        return;
    }
    // The unsigned difference wraps when eventNumber is below m_firstEvent, hence the separate
    // comparison; with m_firstEvent 13, event 20 goes to slot 7 and event 25 (slot 12) is
    // rejected.
    const quint64 slot = quint64(reply.eventNumber) - quint64(m_firstEvent);
    if (reply.eventNumber < m_firstEvent || slot >= quint64(PageSize)) {
        WriteDebugLine(BoundsCheck,
                       Prefix(transport) + QStringLiteral("Event Reply event number %1 is outside the page %2 to %3 - "
                                                          "ignoring")
                                               .arg(reply.eventNumber)
                                               .arg(m_firstEvent)
                                               .arg(quint64(m_firstEvent) + PageSize - 1));
        return;
    }
    // Every accepted reply restarts the page wait, so it expires only after PageSeconds without
    // any reply.
    countdowns().arm(m_pageWait);
    m_slots[size_t(slot)] = reply;
    // A slot counts only when present with a nonzero event number, so the page completes once all
    // 12 slots hold such replies; a duplicate overwrites its slot and adds nothing.
    const auto filled = std::count_if(m_slots.begin(), m_slots.end(),
                                      [](const auto& s) { return s.has_value() && s->eventNumber != 0; });
    if (filled < PageSize)
        return;
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("All ") + QString::number(filled) +
                                              QStringLiteral(" event replies received"));
    // The complete page stops the wait and the fetch before the rows are rebuilt.
    countdowns().disarm(m_pageWait);
    m_fetching = false;
    ClearEventListView();
    FillEventListView();
}

void EventSearch::ClearSlots()
{
    for (auto& slot : m_slots)
        slot.reset();
}

void EventSearch::ClearEventListView()
{
    m_rows.clear();
    Q_EMIT rowsChanged();
}

void EventSearch::FillEventListView()
{
    Trace("FillEventListView");
    bool endOfResult = false;
    const std::array<QString, 16>& titles = facts().titles;
    // Slots are walked in event order. An empty slot is skipped. An invalid record is logged,
    // marks the end of the result and does not become a row.
    for (int i = 0; i < PageSize; ++i) {
        if (!m_slots[size_t(i)])
            continue;
        const Messages::EventReply& record = *m_slots[size_t(i)];
        const EventRows::Row row = EventRows::MakeRow(i, record, titles, m_dateFormat);
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("Event message list : event number = ") + QString::number(record.eventNumber) +
                           EventRows::InfoFor(row.kind).logTag +
                           (record.state != 0 ? QStringLiteral(" : ON  ") : QStringLiteral(" : OFF ")) +
                           QStringLiteral(" : Event Title = ") + row.title + QStringLiteral(" : Event Time = ") +
                           row.time);
        if (record.invalid()) {
            endOfResult = true;
            continue;
        }
        m_rows.append(row);
    }
    // Next stays off once the unit reported an invalid event on this page; Previous is off only on
    // the page starting at event 1.
    m_view.nextEnabled = !endOfResult;
    m_view.previousEnabled = m_firstEvent != 1;
    m_view.listShown = true;
    Q_EMIT rowsChanged();
    Q_EMIT changed();
}

void EventSearch::RequestPage(quint32 first)
{
    // The list and paging buttons hide while the page is fetched; the slots are cleared and
    // m_fetching set before the request goes out, so its replies find an empty page.
    m_view.nextEnabled = false;
    m_view.previousEnabled = false;
    m_view.listShown = false;
    m_firstEvent = first;
    countdowns().arm(m_pageWait);
    ClearSlots();
    m_fetching = true;
    session().SendEventsRequest({m_firstEvent, quint32(PageSize)});
    Q_EMIT changed();
}

void EventSearch::RequestNextEventPage()
{
    Trace("RequestNextEventPage");
    if (m_view.page != Page::List || !m_view.nextEnabled)
        return;
    // Next moves on by a full page, from event 13 to event 25 for example.
    RequestPage(m_firstEvent + PageSize);
}

void EventSearch::RequestPreviousEventPage()
{
    Trace("RequestPreviousEventPage");
    if (m_view.page != Page::List || !m_view.previousEnabled)
        return;
    // Back by a page, never below event 1: 25 goes to 13, and 7 goes to 1 without wrapping the
    // unsigned value.
    RequestPage(m_firstEvent > quint32(PageSize) ? m_firstEvent - PageSize : 1);
}

int EventSearch::CameraOf(const EventRows::Row& row, bool globalToo) const
{
    // Camera events name their camera directly.
    if (EventRows::IsCameraEvent(row.kind))
        return row.camera;
    // The global system event takes the lowest-numbered camera whose viewableMask bit is set among
    // the first min(cameraCount, 16); with 8 cameras and a mask of 0b100 that is camera 3. Every
    // other case returns 0.
    if (globalToo && row.kind == Messages::GlobalSystemSource) {
        const SessionState& facts = SessionFeature::facts();
        for (int camera = 1; camera <= qMin(facts.cameraCount, 16); ++camera)
            if (facts.viewableMask & (1u << (camera - 1)))
                return camera;
    }
    return 0;
}

void EventSearch::Replay(int row, bool still, const char* logPrefix, bool globalToo)
{
    const int camera = CameraOf(m_rows.at(row), globalToo);
    // Only cameras 1 to 16 fit the mask, so 0 or any other value replays nothing.
    if (camera < 1 || camera > 16)
        return;
    // The mask is only logged; the replay itself takes the camera number.
    const quint32 mask = 1u << (camera - 1);
    WriteDebugLine(General, QLatin1String(logPrefix) + QString::number(mask));
    // Remembering the mode lets cboUpdateImagesClick skip a replay that would ask for the mode
    // already in force.
    m_playMode = still ? Messages::PlayPauseOrStep : Messages::PlayForward;
    Q_EMIT replayRequested(camera, m_rows.at(row).when, still);
}

int EventSearch::RequestAnEventFromList(int selectedRow, int step)
{
    Trace("RequestAnEventFromList");
    // With no rows or no selection there is nothing to move to, and -1 is returned.
    if (m_rows.isEmpty() || selectedRow < 0)
        return -1;
    // The step is clamped to the list: with 12 rows, row 11 and step +1 stays at 11, and row 0 and
    // step -1 stays at 0.
    const int row = std::clamp(selectedRow + step, 0, int(m_rows.size()) - 1);
    // With Auto Update off the selection moves but no pictures follow.
    if (!m_view.autoUpdate) {
        WriteDebugLine(General, QStringLiteral("EventListViewClick : Auto update disabled"));
        return row;
    }
    // Moving through the list also replays the global system event, unlike Still and Play.
    Replay(row, false, "RequestAnEventFromList : Setting Full camera mask to ", true);
    return row;
}

bool EventSearch::selected(int row)
{
    if (row >= 0 && row < m_rows.size())
        return true;
    Q_EMIT notice(EventRows::SelectEventText());
    return false;
}

void EventSearch::cmdEventGrabImageClick(int selectedRow)
{
    Trace("cmdEventGrabImageClick");
    // Still and Play do nothing while Auto Update is on, matching stillPlayEnabled, and the
    // select-an-event notice appears only when it is off.
    if (m_view.autoUpdate || !selected(selectedRow))
        return;
    Replay(selectedRow, true, "cmdEventGrabImageClick : Setting Full camera mask to ", false);
}

void EventSearch::cmdEventPlayImageClick(int selectedRow)
{
    Trace("cmdEventPlayImageClick");
    if (m_view.autoUpdate || !selected(selectedRow))
        return;
    Replay(selectedRow, false, "cmdEventPlayImageClick : Setting Full camera mask to ", false);
}

void EventSearch::cboUpdateImagesClick(bool on, int selectedRow)
{
    Trace("cboUpdateImagesClick");
    m_view.autoUpdate = on;
    m_view.stillPlayEnabled = !on;
    const bool rowSelected = selectedRow >= 0 && selectedRow < m_rows.size();
    // Turning Auto Update on plays the selected row forward unless forward play is already in
    // force. Turning it off shows a still unless the pictures are already paused. Without a
    // selected row only the flags change.
    if (on && m_playMode != Messages::PlayForward && rowSelected)
        Replay(selectedRow, false, "RequestAnEventFromList : Setting Full camera mask to ", false);
    else if (!on && m_playMode != Messages::PlayPauseOrStep && rowSelected)
        Replay(selectedRow, true, "cboUpdateImagesClick : Setting Full camera mask to ", false);
    Q_EMIT changed();
}

void EventSearch::PlayEvent(int row)
{
    Trace("EventListViewDblClick");
    // An out-of-range row is ignored without the notice that Still and Play give.
    if (row < 0 || row >= m_rows.size())
        return;
    Replay(row, false, "EventListViewDblClick : Setting Full camera mask to ", true);
}

void EventSearch::cmdEventCopyClick(int selectedRow)
{
    // Without a selection copyRequested still fires, with event number 0, source 0 and mask 0.
    if (selectedRow < 0 || selectedRow >= m_rows.size()) {
        Q_EMIT copyRequested(0, 0, 0, {});
        return;
    }
    const EventRows::Row& row = m_rows.at(selectedRow);
    // A camera event on camera 5 gives mask 1 << 4 = 0x10; other events and cameras outside 1 to
    // 16 give 0.
    const quint32 mask =
        row.camera >= 1 && row.camera <= 16 && EventRows::IsCameraEvent(row.kind) ? 1u << (row.camera - 1) : 0u;
    Q_EMIT copyRequested(row.eventNumber, row.sourceWord, mask, row.when);
}

void EventSearch::PageWaitExpired()
{
    const int tries = countdowns().retryCount(m_pageWait);
    // When countResend allows no further try, the fetch stops, the operator sees the time-out text
    // and the panel returns to the filter page, which abandons the search.
    if (!countResend(m_pageWait)) {
        WriteDebugLine(General, QStringLiteral("Retried too many times - cancelling..."));
        m_fetching = false;
        Q_EMIT notice(EventRows::TimedOutText());
        cmdEventFilterClick();
        return;
    }
    WriteDebugLine(General, QStringLiteral("Timed out waiting for Events Reply - Retrying..., Retry Count = ") +
                                QString::number(tries));
    // A retry resends the whole filter under the same filter number, so the accepted reply passes
    // the number check and requests page 1 again; the page wait is disarmed while the filter wait
    // guards the resend.
    SetEventFilter();
    countdowns().disarm(m_pageWait);
}

#pragma once

#include "protocol/SearchMessages.h"
#include "protocol/StatusMessages.h"
#include "protocol/UnitClock.h"
#include "search/BoundTexts.h"
#include "search/CameraBoxes.h"
#include "search/EventRows.h"
#include "session/RequestCountdowns.h"
#include "session/SessionFeature.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

class Session;
struct SessionState;

namespace Wire {
class MessageView;
}

// The event search of the main window without its widgets: the filter, one search at a time with its
// filter number, the page of twelve events being fetched or shown, the waits and retries on the session's
// countdowns, and what the event panel shows. The panel passes the operator's actions in and shows what
// changed(); the pictures follow the replay signals, which the window connects to its camera selection.
class EventSearch : public SessionFeature
{
    Q_OBJECT

Q_SIGNALS:
    // The panel's state (pages, buttons) changed.
    void changed();
    // The list was cleared or filled.
    void rowsChanged();
    // The From (from = true) or To fields are to show these texts.
    void boundTextsSet(bool from, const QString& time, const QString& date);
    // The information window with one line of text, shown modally.
    void notice(const QString& text);
    // One of the four time and date fields takes the focus back (0 From time, 1 From date, 2 To time, 3 To date).
    void focusField(int field);
    // The pictures: the full layout paused; an event replayed; the play controls given back on closing.
    void openRequested();
    void replayRequested(int camera, UnitClock::UnitTime from, bool still);
    void closeRequested();
    // "Copy" pressed: the export workflow takes it from here (its questions, EventDataRequest for the event
    // number). eventNumber 0: no event is selected. sourceWord is the event's source as the unit sent it, the
    // camera mask the bit of the camera a camera event names (0 for the others), `when` the event's time.
    void copyRequested(quint32 eventNumber, quint32 sourceWord, quint32 cameraMask, UnitClock::UnitTime when);

public:
    static constexpr int PageSize = 12; // EVENT_PAGE_SIZE
    static constexpr int FilterReplySeconds = 31;
    static constexpr int PageSeconds = 21;

    enum class Page
    {
        Closed,
        Filter,
        List,
    };

    // What the panel shows.
    struct View
    {
        Page page = Page::Closed;
        bool listShown = false; // the list itself (hidden while a page is fetched)
        bool nextEnabled = false;
        bool previousEnabled = false;
        bool copyShown = false;
        bool stillPlayEnabled = false; // "Still" and "Play", enabled while "Auto Update" is off
        bool autoUpdate = true;
    };

    // The filter of the next search (EventFilter).
    struct Filter
    {
        quint32 types = Messages::ActivityEventBit | Messages::AlarmEventBit;
        quint32 state = 2;
        UnitClock::UnitTime from;
        UnitClock::UnitTime to;
        quint32 cameras = 0xFFFF;
        quint32 storage = 3;
    };

    using BoundTexts = ::BoundTexts;

    // Which filter cameras the panel shows, by the unit's camera count.
    using CameraBoxes = ::CameraBoxes;
    static CameraBoxes DisplayEventFilterCameras(int cameraCount) { return CameraBoxes::ForCameraCount(cameraCount); }

    // Registers its replies in the session's table and its two waits with its countdowns.
    explicit EventSearch(FeatureSession& session, QObject* parent = nullptr);
    explicit EventSearch(Session& session, QObject* parent = nullptr);

    const View& view() const { return m_view; }
    const Filter& filter() const { return m_filter; }
    const QList<EventRows::Row>& rows() const { return m_rows; }
    quint32 filterNumber() const { return m_filterNumber; }
    quint32 firstEvent() const { return m_firstEvent; }
    int retryCount() const;
    RequestCountdowns::KindId filterWait() const { return m_filterWait; }
    RequestCountdowns::KindId pageWait() const { return m_pageWait; }
    // The date order and separators of the fields and the time column, and the four-digit year of screens of
    // fewer than 97 dpi.
    void setDateFormat(const DateFormat& format) { m_dateFormat = format; }

    // The filter boxes.
    void setTypes(quint32 types) { m_filter.types = types; }
    void setState(quint32 state) { m_filter.state = state; }
    void setCameras(quint32 mask) { m_filter.cameras = mask; }

    // Operator actions.
    void cmdEventClick();
    void cmdEventFilterClick();
    // "List" with the From and To fields as they stand.
    void cmdEventListClick(const BoundTexts& from, const BoundTexts& to);
    void cmdEventCloseClick();
    void RequestNextEventPage();
    void RequestPreviousEventPage();
    // A row chosen (click: step 0, Down +1, Up -1); returns the row now selected (-1 for none).
    int RequestAnEventFromList(int selectedRow, int step);
    void cmdEventGrabImageClick(int selectedRow);
    void cmdEventPlayImageClick(int selectedRow);
    void cboUpdateImagesClick(bool on, int selectedRow);
    // A double-click plays the event whatever "Auto Update" says.
    void PlayEvent(int row);
    void cmdEventCopyClick(int selectedRow);

    // The session's side.
    void SetupInitialEventFilter();
    void SetEventFilterTimeAndDate(UnitClock::UnitTime to, UnitClock::UnitTime from);
    bool GetEventFilterTimeAndDate(const BoundTexts& from, const BoundTexts& to);
    void SetEventFilter();
    void MyEventFilterReplyHandler(int transport, const Wire::MessageView& reply);
    void MyEventsReplyHandler(int transport, const Wire::MessageView& reply);
    // The session ended: the panel closes without a word to the unit.
    void SessionEnded();
    // Whether "Copy" is offered: the Export right and a unit that can copy events.
    bool CopyAllowed() const;
    // The unit's camera count, and whether it has POS text (the filter then offers keyword events).
    int CameraCount() const;
    bool KeywordAvailable() const;

private:
    void registerWaits();
    void PageWaitExpired();
    void ClearSlots();
    void ClearEventListView();
    void FillEventListView();
    void RequestPage(quint32 first);
    // Replays a row's camera (camera events; the global system event too when globalToo).
    void Replay(int row, bool still, const char* logPrefix, bool globalToo);
    // Whether a row is selected; "You must select an event" when not.
    bool selected(int row);
    int CameraOf(const EventRows::Row& row, bool globalToo) const;
    void abandonSearch();

    View m_view;
    Filter m_filter;
    quint32 m_filterNumber = 0;
    quint32 m_firstEvent = 1;
    bool m_fetching = false; // a page has been asked for and is not complete
    // The play mode the panel last asked for: "Auto Update" replays only when it changes it.
    quint32 m_playMode = Messages::PlayPauseOrStep;
    std::array<std::optional<Messages::EventReply>, PageSize> m_slots;
    QList<EventRows::Row> m_rows;
    RequestCountdowns::KindId m_filterWait = -1;
    RequestCountdowns::KindId m_pageWait = -1;
    DateFormat m_dateFormat;
};

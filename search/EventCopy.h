#pragma once

#include "protocol/UnitClock.h"

#include <QObject>
#include <QString>
#include <functional>

class ExportWorkflow;
class ReplyTable;
class Session;

namespace Wire {
class MessageView;
}

// The event list's "Copy" without widgets: the rules of the button (an export running, no event chosen, an
// event without pictures), the EventDataRequest for the chosen event, and the unit's EventDataReply, which
// hands the camera and range of the event's footage to the export workflow.
class EventCopy : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The information window with one line of text, shown modally.
    void notice(const QString& text);

public:
    // The copy of an event is never split.
    static constexpr quint64 CopyMaxFileSize = 8000000000ull;

    // What the copy needs of the session and the export workflow.
    struct Link
    {
        // True when no export runs; otherwise asks whether to cancel it (and does on Yes).
        std::function<bool()> offerToCancelForCopy;
        std::function<void(quint64 bytes)> setMaxFileSize;
        std::function<void(quint32 eventNumber)> sendEventDataRequest;
        // The save dialog, the "Archiving between" line and the export of the range.
        std::function<void(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to)> startCopy;
    };

    // Registers the EventDataReply handler in the table.
    EventCopy(ReplyTable& replies, Link link, QObject* parent = nullptr);
    // The session's and the workflow's own.
    EventCopy(Session& session, ExportWorkflow& workflow, QObject* parent = nullptr);

    // The event panel's copyRequested: eventNumber 0 when no event is selected; sourceWord the event's
    // source as the unit sent it. The camera mask and time of the row are not used: the unit's reply names
    // the footage.
    void cmdEventCopyClick(quint32 eventNumber, quint32 sourceWord, quint32 cameraMask, UnitClock::UnitTime when);
    void MyEventDataReplyHandler(int transport, const Wire::MessageView& message);

    // A request has been sent and its reply not yet taken.
    bool replyPending() const { return m_pending; }
    // The session ended: a reply still on its way belongs to no copy.
    void SessionEnded() { m_pending = false; }

private:
    Link m_link;
    bool m_pending = false;
};

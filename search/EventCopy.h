#pragma once

#include "protocol/UnitClock.h"
#include "search/SearchExport.h"
#include "session/SessionFeature.h"

#include <QObject>
#include <QString>
#include <memory>

class ExportWorkflow;
class Session;

namespace Wire {
class MessageView;
}

// The event list's "Copy" without widgets: the rules of the button (an export running, no event chosen, an
// event without pictures), the EventDataRequest for the chosen event, and the unit's EventDataReply, which
// hands the camera and range of the event's footage to the export workflow.
class EventCopy : public SessionFeature
{
    Q_OBJECT

Q_SIGNALS:
    // The information window with one line of text, shown modally.
    void notice(const QString& text);

public:
    // The copy of an event is never split.
    static constexpr quint64 CopyMaxFileSize = 8000000000ull;

    // Registers the EventDataReply handler in the session's table.
    EventCopy(FeatureSession& session, SearchExport& copyExport, QObject* parent = nullptr);
    // The session's and the workflow's own.
    EventCopy(Session& session, ExportWorkflow& workflow, QObject* parent = nullptr);
    ~EventCopy() override;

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
    std::unique_ptr<SearchExport> m_workflowExport; // the session's own, over the workflow
    SearchExport& m_export;
    bool m_pending = false;
};

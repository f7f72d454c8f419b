/*
 * Runs the copy of a chosen event. A press checks for a running export, a chosen event and a kind
 * with pictures, then sends an EventDataRequest and marks a reply as pending. The reply handler
 * takes only a full-length reply while one is pending, clears the mark, and passes the reply's
 * selector and time range to the export's startCopy. One constructor uses a given SearchExport;
 * the other builds and owns a WorkflowSearchExport and also clears the mark when the session ends.
 */
#include "search/EventCopy.h"

#include "diagnostics/DebugLog.h"
#include "export/ArchiveFiles.h"
#include "export/ExportWorkflow.h"
#include "protocol/MessageType.h"
#include "protocol/SearchMessages.h"
#include "session/ConnectionLifecycle.h"
#include "session/ReplyTable.h"
#include "session/Session.h"

using namespace Diagnostics;

// The copy's size limit equals the size below which archives are never split, so an event is
// copied as one file.
static_assert(EventCopy::CopyMaxFileSize == ArchiveFiles::NeverSplitBytes);

EventCopy::EventCopy(FeatureSession& session, SearchExport& copyExport, QObject* parent)
    : SessionFeature(session, parent), m_export(copyExport)
{
    onReply(MessageType::EventDataReply, &EventCopy::MyEventDataReplyHandler);
}

EventCopy::EventCopy(Session& session, ExportWorkflow& workflow, QObject* parent)
    : SessionFeature(session, parent), m_workflowExport(std::make_unique<WorkflowSearchExport>(workflow)),
      m_export(*m_workflowExport)
{
    onReply(MessageType::EventDataReply, &EventCopy::MyEventDataReplyHandler);
    // Only this constructor listens for the session's end; an object built with the other one
    // leaves the pending state only on a reply or a SessionEnded call.
    connect(&session.lifecycle(), &ConnectionLifecycle::sessionEnded, this, &EventCopy::SessionEnded);
}

EventCopy::~EventCopy() = default;

void EventCopy::cmdEventCopyClick(quint32 eventNumber, quint32 sourceWord, quint32, UnitClock::UnitTime)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdEventCopyClick()"));
    // A running export is only offered for cancelling; the copy itself waits for another press.
    if (!m_export.offerToCancelForCopy())
        return;
    if (eventNumber == 0) {
        Q_EMIT notice(tr("You must select an event"));
        return;
    }
    // Only alarm, activity and keyword events come with pictures.
    const int kind = Messages::DecodeEventSource(sourceWord).kind;
    if (kind != Messages::AlarmInputSource && kind != Messages::ActivitySource && kind != Messages::KeywordSource) {
        Q_EMIT notice(tr("There no images available"));
        return;
    }
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending Event Data Request"));
    // The limit is set before the request, so the export that the reply starts uses it.
    m_export.setMaxFileSize(CopyMaxFileSize);
    // There is one flag for any number of presses: the first valid reply clears it, and any later
    // reply is ignored.
    m_pending = true;
    session().SendEventDataRequest(Messages::EventDataRequest{eventNumber});
}

void EventCopy::MyEventDataReplyHandler(int transport, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyEventDataReplyHandler()"));
    WriteDebugLine(Diagnostics::Messages, (transport == 1 ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ")) +
                                              QStringLiteral("Received Event Data"));
    // Short replies are dropped before the pending check, so they do not use up the waiting
    // request.
    if (!Messages::HoldsStandardBody(MessageType::EventDataReply, message)) {
        WriteDebugLine(BoundsCheck,
                       QStringLiteral("Event data reply of %1 bytes is too short - ignoring").arg(message.size()));
        return;
    }
    // A reply nobody asked for (a late one, or one from before the session ended) starts no export.
    if (!m_pending) {
        WriteDebugLine(General, QStringLiteral("Event data reply not expected - ignoring"));
        return;
    }
    // The flag is cleared before the result is checked, so a refused reply also ends the wait.
    m_pending = false;
    const Messages::EventDataReply reply = Messages::ReadEventDataReply(message);
    if (reply.result != 0) {
        WriteDebugLine(General, QStringLiteral("Event data reply status error = ") + QString::number(reply.result));
        Q_EMIT notice(tr("Failed to obtain event details"));
        return;
    }
    m_export.startCopy(reply.selector, reply.from, reply.to);
}

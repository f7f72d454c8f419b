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

namespace {

EventCopy::Link SessionLink(Session& session, ExportWorkflow& workflow)
{
    EventCopy::Link link;
    link.offerToCancelForCopy = [&workflow] {
        return workflow.offerToCancelForCopy();
    };
    link.setMaxFileSize = [&workflow](quint64 bytes) {
        workflow.MaxFileSize = bytes;
    };
    link.sendEventDataRequest = [&session](quint32 eventNumber) {
        session.SendEventDataRequest(Messages::EventDataRequest{eventNumber});
    };
    link.startCopy = [&workflow](quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to) {
        workflow.startCopy(cameraMask, from, to);
    };
    return link;
}

} // namespace

static_assert(EventCopy::CopyMaxFileSize == ArchiveFiles::NeverSplitBytes);

EventCopy::EventCopy(ReplyTable& replies, Link link, QObject* parent) : QObject(parent), m_link(std::move(link))
{
    replies.add(
        MessageType::EventDataReply,
        [this](QObject*, int transport, const Wire::MessageView& m, const QString&) {
            MyEventDataReplyHandler(transport, m);
        },
        ReplyTable::Senders::SessionUnit);
}

EventCopy::EventCopy(Session& session, ExportWorkflow& workflow, QObject* parent)
    : EventCopy(session.replies(), SessionLink(session, workflow), parent)
{
    connect(&session.lifecycle(), &ConnectionLifecycle::sessionEnded, this, &EventCopy::SessionEnded);
}

void EventCopy::cmdEventCopyClick(quint32 eventNumber, quint32 sourceWord, quint32, UnitClock::UnitTime)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdEventCopyClick()"));
    // A running export is only offered for cancelling; the copy itself waits for another press.
    if (!m_link.offerToCancelForCopy())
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
    m_link.setMaxFileSize(CopyMaxFileSize);
    m_pending = true;
    m_link.sendEventDataRequest(eventNumber);
}

void EventCopy::MyEventDataReplyHandler(int transport, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyEventDataReplyHandler()"));
    WriteDebugLine(Diagnostics::Messages, (transport == 1 ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ")) +
                                              QStringLiteral("Received Event Data"));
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
    m_pending = false;
    const Messages::EventDataReply reply = Messages::ReadEventDataReply(message);
    if (reply.result != 0) {
        WriteDebugLine(General, QStringLiteral("Event data reply status error = ") + QString::number(reply.result));
        Q_EMIT notice(tr("Failed to obtain event details"));
        return;
    }
    m_link.startCopy(reply.selector, reply.from, reply.to);
}

/*
 * Turns the unit's PosDataReply for the POS window's Copy into an export. The reply is checked for
 * length and for a Copy waiting on it. PosSearch is then told the reply arrived, and an accepted
 * camera and time range go to the SearchExport.
 */
#include "search/PosCopy.h"

#include "diagnostics/DebugLog.h"
#include "export/ExportWorkflow.h"
#include "protocol/MessageType.h"
#include "protocol/SearchMessages.h"
#include "search/PosSearch.h"
#include "session/ReplyTable.h"
#include "session/Session.h"

using namespace Diagnostics;

PosCopy::PosCopy(FeatureSession& session, PosSearch& search, SearchExport& copyExport, QObject* parent)
    : SessionFeature(session, parent), m_search(search), m_export(copyExport)
{
    onReply(MessageType::PosDataReply, &PosCopy::MyPosDataReplyHandler);
}

// m_workflowExport is declared before m_export, so the owned WorkflowSearchExport exists before
// m_export binds to it.
PosCopy::PosCopy(Session& session, PosSearch& search, ExportWorkflow& workflow, QObject* parent)
    : SessionFeature(session, parent), m_search(search),
      m_workflowExport(std::make_unique<WorkflowSearchExport>(workflow)), m_export(*m_workflowExport)
{
    onReply(MessageType::PosDataReply, &PosCopy::MyPosDataReplyHandler);
}

PosCopy::~PosCopy() = default;

void PosCopy::MyPosDataReplyHandler(int transport, const Wire::MessageView& message)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("MyPosDataReplyHandler()"));
    if (!Messages::HoldsStandardBody(MessageType::PosDataReply, message)) {
        WriteDebugLine(BoundsCheck,
                       QStringLiteral("POS data reply of %1 bytes is too short - ignoring").arg(message.size()));
        return;
    }
    const Messages::PosDataReply reply = Messages::ReadPosDataReply(message);
    WriteDebugLine(BoundsCheck, (transport == 1 ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ")) +
                                    QStringLiteral("Received POS Data for line ") + QString::number(reply.lineNumber));
    // A reply nobody asked for (a late one, or one from before the session ended) starts no export.
    if (!m_search.dataRequestPending()) {
        WriteDebugLine(General, QStringLiteral("POS data reply not expected - ignoring"));
        return;
    }
    WriteDebugLine(General, QStringLiteral("About to archive between ") + QString::number(reply.from.toU64()) +
                                QStringLiteral(" and ") + QString::number(reply.to.toU64()));
    // A camera outside 1 to 16 counts as refused, which keeps the shift below within 16 bits;
    // camera 5 gives mask 0x10.
    const bool refused = reply.refused() || reply.camera < 1 || reply.camera > 16;
    if (!reply.refused() && refused)
        WriteDebugLine(BoundsCheck, QStringLiteral("POS data reply camera %1 out of range").arg(reply.camera));
    // PosSearch clears its pending flag and data wait before any export starts, and on a refusal
    // it shows the error in its progress text.
    m_search.PosDataReplyTaken(refused);
    if (refused)
        return;
    m_export.startCopy(1u << (reply.camera - 1), reply.from, reply.to);
}

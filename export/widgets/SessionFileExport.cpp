/*
 * Adapts the session to the two interfaces the export uses. SessionFileExport answers the workflow
 * from the session: unit address and ports, login, camera count, model names and picture time, and
 * it forwards AbortData. WorkflowRunningExport lets the session ask the workflow whether an export
 * runs or is silent, and cancel it.
 */
#include "export/widgets/SessionFileExport.h"

#include "export/ExportWorkflow.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/Session.h"
#include "session/UnitIdentity.h"

ExportLogin SessionFileExport::currentLogin() const
{
    const SessionState& facts = m_session.facts();
    ExportLogin login;
    login.address = facts.unitAddress;
    login.port = facts.unitPort;
    // The UDP port comes from the session's settings, not from the facts about the unit.
    login.udpPort = m_session.settings().udpBasePort;
    login.userName = facts.userName;
    login.encodedPassword = facts.encodedPassword;
    // The password is passed on in its encoded form, exactly as the session holds it.
    return login;
}

void SessionFileExport::sendAbortData(quint32 dataChannelId)
{
    m_session.transport().sendAbortData(dataChannelId);
}

QString SessionFileExport::modelName(quint32 identityCode) const
{
    return UnitIdentity::ModelName(identityCode);
}

quint64 SessionFileExport::pictureTime() const
{
    return m_session.lifecycle().pictureTime();
}

int SessionFileExport::cameraCount() const
{
    return m_session.facts().cameraCount;
}

bool WorkflowRunningExport::isRunning() const
{
    return m_workflow.ExportInProgress();
}

bool WorkflowRunningExport::isSilent() const
{
    return m_workflow.dataChannelSilent();
}

void WorkflowRunningExport::cancel()
{
    m_workflow.CancelFileExport();
}

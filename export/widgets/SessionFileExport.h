#pragma once

#include "export/ExportSession.h"
#include "session/RunningExport.h"

#include <QObject>

class ExportWorkflow;
class Session;

// The session as the file export sees it: the session's unit and login, AbortData over its control
// transport, the model names, the picture on screen.
class SessionFileExport final : public QObject, public FileExportSession
{
public:
    explicit SessionFileExport(Session& session) : m_session(session) {}
    ExportLogin currentLogin() const override;
    void sendAbortData(quint32 dataChannelId) override;
    QString modelName(quint32 identityCode) const override;
    quint64 pictureTime() const override;
    int cameraCount() const override;

private:
    Session& m_session;
};

// The export workflow as the session sees it, owned by the window's file export.
class WorkflowRunningExport final : public QObject, public RunningExport
{
public:
    WorkflowRunningExport(ExportWorkflow& workflow, QObject* owner) : QObject(owner), m_workflow(workflow) {}
    bool isRunning() const override;
    bool isSilent() const override;
    void cancel() override;

private:
    ExportWorkflow& m_workflow;
};

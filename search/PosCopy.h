#pragma once

#include "protocol/UnitClock.h"
#include "search/SearchExport.h"
#include "session/SessionFeature.h"

#include <QObject>
#include <memory>

class ExportWorkflow;
class PosSearch;
class Session;

namespace Wire {
class MessageView;
}

// The POS window's "Copy" after its PosDataRequest: the unit's PosDataReply names the camera and range of
// the line's footage, which go to the export workflow (the save dialog, then the data channel). A refused
// reply shows "Data error" in the window's progress text; a reply that no Copy waits for starts nothing.
class PosCopy : public SessionFeature
{
    Q_OBJECT

public:
    // Registers the PosDataReply handler in the session's table.
    PosCopy(FeatureSession& session, PosSearch& search, SearchExport& copyExport, QObject* parent = nullptr);
    // The session's and the workflow's own.
    PosCopy(Session& session, PosSearch& search, ExportWorkflow& workflow, QObject* parent = nullptr);
    ~PosCopy() override;

    void MyPosDataReplyHandler(int transport, const Wire::MessageView& message);

private:
    PosSearch& m_search;
    std::unique_ptr<SearchExport> m_workflowExport; // the session's own, over the workflow
    SearchExport& m_export;
};

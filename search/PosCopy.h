#pragma once

#include "protocol/UnitClock.h"

#include <QObject>
#include <functional>

class ExportWorkflow;
class PosSearch;
class ReplyTable;
class Session;

namespace Wire {
class MessageView;
}

// The POS window's "Copy" after its PosDataRequest: the unit's PosDataReply names the camera and range of
// the line's footage, which go to the export workflow (the save dialog, then the data channel). A refused
// reply shows "Data error" in the window's progress text; a reply that no Copy waits for starts nothing.
class PosCopy : public QObject
{
    Q_OBJECT

public:
    struct Link
    {
        // The save dialog, the "Archiving between" line and the export of the range.
        std::function<void(quint32 cameraMask, UnitClock::UnitTime from, UnitClock::UnitTime to)> startCopy;
    };

    // Registers the PosDataReply handler in the table.
    PosCopy(ReplyTable& replies, PosSearch& search, Link link, QObject* parent = nullptr);
    // The session's and the workflow's own.
    PosCopy(Session& session, PosSearch& search, ExportWorkflow& workflow, QObject* parent = nullptr);

    void MyPosDataReplyHandler(int transport, const Wire::MessageView& message);

private:
    PosSearch& m_search;
    Link m_link;
};

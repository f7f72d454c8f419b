#pragma once

#include "protocol/SearchMessages.h"
#include "protocol/StatusMessages.h"

#include <QString>

class ControlRequestSender;
class ReplyTable;
class RequestCountdowns;
struct SessionState;

// The door through which a feature (events, POS text, administration, telemetry) meets the session: the session's
// facts, whether it is logged in, its reply table and countdowns, and the requests a feature sends over the
// current control transport. Session is the real one; a feature's tests give a fake.
class FeatureSession
{
public:
    virtual ~FeatureSession() = default;

    virtual const SessionState& facts() const = 0;
    virtual bool isLoggedIn() const = 0;
    // Control requests can go out (a TCP control channel is reopened after the video channel).
    virtual bool controlReady() const = 0;
    virtual ReplyTable& replies() const = 0;
    virtual RequestCountdowns& countdowns() const = 0;

    // The current transport's sender, or null (logged) when the named request cannot go now; and the
    // address it goes to.
    virtual ControlRequestSender* requestSender(const char* name) = 0;
    virtual QString unitAddress() const = 0;

    virtual void SendMCICommand(const QString& text) = 0;
    virtual void SendEventFilterRequest(const Messages::EventFilterRequest& body) = 0;
    virtual void SendEventsRequest(const Messages::EventsRequest& body) = 0;
    virtual void SendEventDataRequest(const Messages::EventDataRequest& body) = 0;
    virtual void SendPosFilterRequest(const Messages::PosFilterRequest& body) = 0;
    virtual void SendPosLinesRequest(const Messages::PosLinesRequest& body) = 0;
    virtual void SendPosDataRequest(const Messages::PosDataRequest& body) = 0;
    virtual void SendTelemetryCommand(const Messages::TelemetryCommand& command) = 0;
    virtual void SendTelemetryStatusRequest() = 0;
};

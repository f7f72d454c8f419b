/*
 * Test doubles for a session as a feature sees it. FakeSessionUnit decides which sender address
 * counts as the session's unit, and FakeFeatureSession hands out the test's SessionState,
 * ReplyTable and RequestCountdowns by reference while recording each Send call in a public list or
 * counter instead of sending it. A test builds those three objects, constructs the fake over them,
 * sets ready, sender and address, runs the feature and then inspects what was recorded. The
 * referenced objects must outlive the fake.
 */
#pragma once

#include "session/FeatureSession.h"
#include "session/ReplyTable.h"
#include "session/RequestCountdowns.h"
#include "session/SessionState.h"

#include <QString>
#include <QStringList>
#include <vector>

// The session's unit as a test names it: datagrams from that address only, from every address (Any), or
// from none (no address).
class FakeSessionUnit : public SessionUnitCheck
{
public:
    // With the default empty address no datagram is accepted from anywhere.
    explicit FakeSessionUnit(QString address = {}) : m_address(std::move(address)) {}
    static FakeSessionUnit Any()
    {
        FakeSessionUnit unit;
        // m_any wins over the address check in isSessionUnit.
        unit.m_any = true;
        return unit;
    }
    bool isSessionUnit(const QString& address) const override
    {
        // An empty m_address matches nothing, not even an empty sender address.
        return m_any || (!m_address.isEmpty() && address == m_address);
    }

private:
    QString m_address;
    bool m_any = false;
};

// A session as a feature sees it: the test's facts, reply table and countdowns, and every request kept
// instead of sent. `sender` (null: none) is what requestSender() gives for every request.
class FakeFeatureSession : public FeatureSession
{
public:
    // Only references are kept: changes the test makes to these objects later are seen by the
    // feature.
    FakeFeatureSession(const SessionState& facts, ReplyTable& table, RequestCountdowns& countdowns)
        : m_facts(facts), m_table(table), m_countdowns(countdowns)
    {}

    // controlReady() returns this; it is true unless the test clears it.
    bool ready = true;
    // Returned for every requestSender() call, whatever name is passed.
    ControlRequestSender* sender = nullptr;
    QString address;

    // The text of each SendMCICommand call, in call order.
    QStringList mciLines;
    std::vector<Messages::EventFilterRequest> eventFilters;
    std::vector<Messages::EventsRequest> eventPages;
    std::vector<Messages::EventDataRequest> eventData;
    std::vector<Messages::PosFilterRequest> posFilters;
    std::vector<Messages::PosLinesRequest> posLines;
    std::vector<Messages::PosDataRequest> posData;
    std::vector<Messages::TelemetryCommand> telemetryCommands;
    // The status request has no body, so only the calls are counted.
    int telemetryStatusRequests = 0;

    const SessionState& facts() const override { return m_facts; }
    // Login follows the test's SessionState, so a test logs out by changing loginState there.
    bool isLoggedIn() const override { return m_facts.loginState == SessionState::LoggedIn; }
    bool controlReady() const override { return ready; }
    // These const accessors give non-const references to the test's own objects.
    ReplyTable& replies() const override { return m_table; }
    RequestCountdowns& countdowns() const override { return m_countdowns; }
    ControlRequestSender* requestSender(const char*) override { return sender; }
    QString unitAddress() const override { return address; }

    void SendMCICommand(const QString& text) override { mciLines << text; }
    void SendEventFilterRequest(const Messages::EventFilterRequest& body) override { eventFilters.push_back(body); }
    void SendEventsRequest(const Messages::EventsRequest& body) override { eventPages.push_back(body); }
    void SendEventDataRequest(const Messages::EventDataRequest& body) override { eventData.push_back(body); }
    void SendPosFilterRequest(const Messages::PosFilterRequest& body) override { posFilters.push_back(body); }
    void SendPosLinesRequest(const Messages::PosLinesRequest& body) override { posLines.push_back(body); }
    void SendPosDataRequest(const Messages::PosDataRequest& body) override { posData.push_back(body); }
    void SendTelemetryCommand(const Messages::TelemetryCommand& command) override
    {
        telemetryCommands.push_back(command);
    }
    void SendTelemetryStatusRequest() override { ++telemetryStatusRequests; }

private:
    const SessionState& m_facts;
    ReplyTable& m_table;
    RequestCountdowns& m_countdowns;
};

#pragma once

#include "protocol/MessageType.h"
#include "session/FeatureSession.h"
#include "session/RequestCountdowns.h"

#include <QObject>
#include <QString>
#include <functional>

namespace Wire {
class MessageView;
}

// What every feature that talks to the unit does the same way: its replies taken from the session's unit
// through the session's reply table, its waits registered with the session's countdowns, and the rule for
// an unanswered request that is sent again.
class SessionFeature : public QObject
{
    Q_OBJECT

public:
    explicit SessionFeature(FeatureSession& session, QObject* parent = nullptr);

protected:
    using ReplyHandler = std::function<void(int transport, const Wire::MessageView& message)>;

    // "TCP : " or "UDP : " for the transport a reply came on, as the log lines about replies begin.
    static QString Prefix(int transport);
    // The function trace line "name()".
    static void Trace(const char* name);

    FeatureSession& session() const { return m_session; }
    const SessionState& facts() const { return m_session.facts(); }
    RequestCountdowns& countdowns() const { return m_session.countdowns(); }

    // A reply of this type from the session's unit goes to the handler.
    void onReply(MessageType type, ReplyHandler handler);
    template <typename Feature>
    void onReply(MessageType type, void (Feature::*handler)(int, const Wire::MessageView&))
    {
        auto* feature = static_cast<Feature*>(this);
        onReply(type,
                [feature, handler](int transport, const Wire::MessageView& m) { (feature->*handler)(transport, m); });
    }

    // A wait of `seconds` on the countdowns: its progress prefix, its expiry line (empty when onExpiry logs
    // its own) and what runs on expiry (nothing: the wait is only disarmed).
    RequestCountdowns::KindId addWait(int seconds, const QString& progressPrefix, const QString& expiredLine,
                                      std::function<void()> onExpiry = {});
    // An unanswered request about to be sent again: true with one more try counted; false when it was sent
    // too often, the wait then disarmed and its count back to nought.
    bool countResend(RequestCountdowns::KindId wait);

private:
    FeatureSession& m_session;
};

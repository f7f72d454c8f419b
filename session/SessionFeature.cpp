/*
 * Gives every feature the same plumbing. Reply handlers are registered in the session's reply
 * table and filtered to the session's unit. Waits go into the session's countdowns, and resends
 * are counted against each wait's retry limit.
 */
#include "session/SessionFeature.h"

#include "diagnostics/DebugLog.h"
#include "session/ReplyTable.h"

SessionFeature::SessionFeature(FeatureSession& session, QObject* parent) : QObject(parent), m_session(session) {}

QString SessionFeature::Prefix(int transport)
{
    return transport == 1 ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ");
}

void SessionFeature::Trace(const char* name)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QLatin1String(name) + QStringLiteral("()"));
}

void SessionFeature::onReply(MessageType type, ReplyHandler handler)
{
    // The table's handler also receives a sender object and an address; the feature sees only the
    // transport and the message.
    m_session.replies().add(
        type,
        [handler = std::move(handler)](QObject*, int transport, const Wire::MessageView& m, const QString&) {
            handler(transport, m);
        },
        ReplyTable::Senders::SessionUnit);
}

RequestCountdowns::KindId SessionFeature::addWait(int seconds, const QString& progressPrefix,
                                                  const QString& expiredLine, std::function<void()> onExpiry)
{
    return countdowns().add({seconds, progressPrefix, expiredLine, std::move(onExpiry)});
}

bool SessionFeature::countResend(RequestCountdowns::KindId wait)
{
    RequestCountdowns& waits = countdowns();
    // When the retries run out, the wait is disarmed and its count reset, so a later request
    // starts again from nought.
    if (waits.mayRetry(wait)) {
        waits.addRetry(wait);
        return true;
    }
    waits.disarm(wait);
    waits.resetRetries(wait);
    return false;
}

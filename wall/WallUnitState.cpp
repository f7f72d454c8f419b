/*
 * Tracks one unit's session phase and turns the events reported to it into captions, reconnect
 * countdowns and a single login question. setPhase() is the one place the phase changes; it emits
 * changed() only on a real change. lost() starts a countdown of m_pause.next() seconds that tick()
 * lowers each second until it switches to Connecting and emits reconnectDue().
 */
#include "wall/WallUnitState.h"

WallUnitState::WallUnitState(QObject* parent) : QObject(parent)
{
    // One tick per second, so the countdown's number is in seconds.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &WallUnitState::tick);
}

QString WallUnitState::Caption(Phase phase, int secondsLeft)
{
    switch (phase) {
    case Phase::Connecting:
        return QCoreApplication::translate("WallUnitState", "Connecting");
    case Phase::Live:
        return QCoreApplication::translate("WallUnitState", "Live");
    case Phase::LoginRefused:
        return QCoreApplication::translate("WallUnitState", "Login refused");
    case Phase::UnitLost:
        return QCoreApplication::translate("WallUnitState", "Unit lost");
    case Phase::Reconnecting:
        if (secondsLeft == 1)
            return QCoreApplication::translate("WallUnitState", "Unit lost: reconnecting in 1 second");
        return QCoreApplication::translate("WallUnitState", "Unit lost: reconnecting in %1 seconds").arg(secondsLeft);
    }
    return {};
}

void WallUnitState::setPhase(Phase phase, int secondsLeft)
{
    // The timer stops before the duplicate check, so re-entering the same phase other than
    // Reconnecting still ends any countdown.
    if (phase != Phase::Reconnecting)
        m_timer.stop();
    if (phase == m_phase && secondsLeft == m_secondsLeft)
        return;
    m_phase = phase;
    m_secondsLeft = secondsLeft;
    Q_EMIT changed();
}

void WallUnitState::connecting()
{
    setPhase(Phase::Connecting);
}

void WallUnitState::connected()
{
    // The pause is reset so the next loss starts its pauses over, and any open question is
    // dropped.
    m_pause.reset();
    m_questionPending = false;
    setPhase(Phase::Live);
}

void WallUnitState::loginRefused()
{
    setPhase(Phase::LoginRefused);
    // Further refusals while the question is open only set the phase; no second question is
    // raised.
    if (m_questionPending)
        return;
    m_questionPending = true;
    Q_EMIT loginQuestion();
}

void WallUnitState::lost()
{
    // A unit that refused the login closes the session too: calling it again with the same credentials
    // would only be refused again (and could lock the account), so it waits for the operator. A loss
    // reported twice (socket error, then close) is one loss: the pause grows once.
    if (m_phase == Phase::LoginRefused || m_phase == Phase::Reconnecting || m_phase == Phase::UnitLost)
        return;
    setPhase(Phase::Reconnecting, m_pause.next());
    m_timer.start();
}

void WallUnitState::answerLoginQuestion(bool tryAgain)
{
    if (!m_questionPending)
        return;
    m_questionPending = false;
    // Declining leaves the phase at LoginRefused, which lost() ignores, so no call is made.
    if (!tryAgain)
        return;
    setPhase(Phase::Connecting);
    Q_EMIT reconnectDue();
}

void WallUnitState::stop()
{
    m_timer.stop();
    // Only a running countdown becomes UnitLost; any other phase is left as it is.
    if (m_phase == Phase::Reconnecting)
        setPhase(Phase::UnitLost);
}

void WallUnitState::tick()
{
    if (m_phase != Phase::Reconnecting)
        return;
    // With 3 seconds left, ticks show 2 and then 1; the tick at 1 calls the unit again.
    if (m_secondsLeft > 1) {
        setPhase(Phase::Reconnecting, m_secondsLeft - 1);
        return;
    }
    setPhase(Phase::Connecting);
    Q_EMIT reconnectDue();
}

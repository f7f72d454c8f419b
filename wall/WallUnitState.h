#pragma once

#include "wall/ReconnectPause.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

// The state of one unit's session as its tiles show it, and what follows from it: a lost unit is called
// again after a growing pause (counted down on the tiles), a refused login asks the operator once for the
// unit, however many tiles show it, and never leads to calls of its own.
class WallUnitState : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The phase or the countdown changed: the unit's tiles show caption() again.
    void changed();
    // The pause is over: call the unit again (the phase is Connecting by now).
    void reconnectDue();
    // The unit refused the login: ask the operator for this unit's credentials. Not raised again while
    // the question is open.
    void loginQuestion();

public:
    enum class Phase
    {
        Connecting,
        Live,
        LoginRefused,
        UnitLost,     // lost, and not called again (stopped)
        Reconnecting, // lost, called again when the countdown ends
    };

    explicit WallUnitState(QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    // Seconds until the next call while Reconnecting, else 0.
    int secondsLeft() const { return m_secondsLeft; }
    bool questionPending() const { return m_questionPending; }
    QString caption() const { return Caption(m_phase, m_secondsLeft); }
    // Every text a tile shows for a unit's state, in one place.
    static QString Caption(Phase phase, int secondsLeft = 0);

    // What happened to the unit's session:
    // a call is under way (the first, or one after a pause or a new login),
    void connecting();
    // the unit accepted the session: its pictures may come, and the next loss starts the pauses over,
    void connected();
    // the unit refused the login,
    void loginRefused();
    // the session ended without the operator asking (socket closed, unit silent or gone).
    void lost();

    // The operator's answer to the login question: true when new credentials are to be tried (a call is
    // due at once), false when the unit is left refused (no calls until the operator asks again).
    void answerLoginQuestion(bool tryAgain);
    // The unit leaves the wall or the wall closes: no further calls.
    void stop();

    // One second of the countdown: the one-second timer's work (tests call it directly).
    void tick();

private:
    void setPhase(Phase phase, int secondsLeft = 0);

    Phase m_phase = Phase::Connecting;
    int m_secondsLeft = 0;
    bool m_questionPending = false;
    ReconnectPause m_pause;
    QTimer m_timer;
};

#pragma once

#include "dialogs/TfrmLogin.h"
#include "session/Session.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/InstanceNumber.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/WaitFor.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class Clock;
class TfrmController;
class TfrmLogin;

// The end-to-end fixture: the real viewer (its main window on the offscreen platform, in this process)
// against vidora-unit serving one unit on a free port of 127.0.0.2, each test with its own configuration
// and runtime folders. Message boxes answer "ok" by themselves; the log and the dialogs shown are captured
// from the log sink for the whole test. A stand-in viewer reserves an instance number, so the test's
// viewer has a UDP base port of its own.
class ViewerSession : public ::testing::Test
{
protected:
    ViewerSession();
    ~ViewerSession() override;

    // Starts the unit with these options (a fresh one for every call) and a viewer if there is none yet.
    // With a clock the unit reads its time from it (the clock must outlive the unit).
    void startUnit(const QStringList& options, const Clock* clock = nullptr);
    void startUnit(std::initializer_list<const char*> options, const Clock* clock = nullptr)
    {
        startUnit(RunningUnit::ToList(options), clock);
    }
    TfrmController& viewer() { return *m_viewer; }
    RunningUnit& unit() { return *m_unit; }

    // Types the unit's address and port into the address box and presses Connect.
    void connectToUnit();
    // The login dialog answers with these credentials each time it shows (and records its titles).
    void answerLogins(const QList<std::pair<QString, QString>>& answers);
    void cancelLogins();
    // The login dialog runs `answer` with itself each time it shows, in place of any earlier answer.
    template <class Answer>
    void answerLoginDialog(Answer answer)
    {
        m_loginAnswer.set(loginDialog(), std::move(answer));
    }
    QStringList loginTitles() const { return m_loginTitles; }

    // What the viewer logged and showed since the test began.
    const LogCapture& log() const { return m_log; }
    // A debug line with exactly this text (any level).
    bool logged(const QString& text) const { return m_log.contains(text); }
    bool logged(const char* text) const { return logged(QString::fromUtf8(text)); }
    // A message box or information dialog with this text was shown.
    bool dialogShown(const QString& text) const { return m_log.dialogShown(text); }
    bool dialogShown(const char* text) const { return dialogShown(QString::fromUtf8(text)); }
    bool waitForLine(const char* text, int timeoutMs = 5000) const
    {
        return m_log.waitForLine(QString::fromUtf8(text), timeoutMs);
    }
    // Some line or dialog contains `part` (e.g. a password that must never be logged).
    bool anywhereInLog(const QString& part) const;

    // The camera byte of the picture a tile shows, 0 when it shows none.
    int tileCamera(int tile) const;

    std::unique_ptr<RunningUnit> m_unit;
    std::unique_ptr<TfrmController> m_viewer;

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    LogCapture m_log;
    QStringList m_loginTitles;
    DialogAnswer m_loginAnswer;

    TfrmLogin* loginDialog();
};

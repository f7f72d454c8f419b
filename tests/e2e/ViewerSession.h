#pragma once

#include "../unit/RunningUnit.h"
#include "session/Session.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class TfrmController;
class TfrmLogin;

// The end-to-end fixture: the real viewer (its main window on the offscreen platform, in this process)
// against vidora-unit serving one unit on a free port of 127.0.0.2, each test with its own configuration
// and runtime folders and debug file. Message boxes answer "ok" by themselves and are checked through the
// dialog lines of the debug file.
// Registers a stand-in running viewer with a random instance number in `runtimeDir`, so that the viewer a
// test creates numbers itself above it and has a UDP base port of its own: tests run in parallel, and
// viewers sharing a base port would hear each other's units. Returns the stand-in's base port.
quint16 ReserveInstanceNumber(const QString& runtimeDir);

class ViewerSession : public ::testing::Test
{
protected:
    ViewerSession();
    ~ViewerSession() override;

    // Starts the unit with these options (a fresh one for every call) and a viewer if there is none yet.
    void startUnit(const QStringList& options);
    void startUnit(std::initializer_list<const char*> options) { startUnit(RunningUnit::ToList(options)); }
    TfrmController& viewer() { return *m_viewer; }
    RunningUnit& unit() { return *m_unit; }

    // Types the unit's address and port into the address box and presses Connect.
    void connectToUnit();
    // The login dialog answers with these credentials each time it shows (and records its titles).
    void answerLogins(const QList<std::pair<QString, QString>>& answers);
    void cancelLogins();
    QStringList loginTitles() const { return m_loginTitles; }

public:
    // Serves the event loop until the condition holds or the time is up; returns the condition.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000);
    static void serveEvents(int ms);

protected:
    QString debugText() const;
    // A debug line with exactly this text (any level).
    bool logged(const QString& text) const;
    bool logged(const char* text) const { return logged(QString::fromUtf8(text)); }
    // A message box or information dialog with this text was shown.
    bool dialogShown(const QString& text) const;
    bool dialogShown(const char* text) const { return dialogShown(QString::fromUtf8(text)); }
    bool waitForLine(const char* text, int timeoutMs = 15000) const;

    // The camera byte of the picture a tile shows, 0 when it shows none.
    int tileCamera(int tile) const;

    std::unique_ptr<RunningUnit> m_unit;
    std::unique_ptr<TfrmController> m_viewer;

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    QStringList m_loginTitles;
};

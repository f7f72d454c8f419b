/*
 * Recording fakes for the four interfaces a ConnectionLifecycle is built on: video channel,
 * control requests, session view and session cameras. Each override either stores its arguments in
 * a public field, as a count, a formatted string or a value, or returns an answer the test set
 * beforehand. A test builds one of each, hands them to the object under test, drives it, then
 * compares the recorded fields. The fakes share no state with one another.
 */
#pragma once

#include "protocol/ChannelClient.h"
#include "session/ControlRequests.h"
#include "session/SessionCameras.h"
#include "session/SessionView.h"
#include "video/VideoChannel.h"

#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>

// Stand-ins for what the connection lifecycle talks to, recording what it was asked to do.

class FakeVideoChannel : public VideoChannel
{
public:
    // Hands out the fake's own control block, so whatever the code under test writes into it
    // (address, port, mode) is what OpenConnection records and what tests read back.
    TCP_CONTROL& control() override { return m_control; }
    bool OpenConnection() override
    {
        // Counts each open and records the address and port held in the control block at that
        // moment, so a test can see where each open was aimed; it always reports success.
        ++opened;
        openedTo << QStringLiteral("%1:%2").arg(m_control.address).arg(m_control.port);
        return true;
    }
    bool CloseSocket() override
    {
        // Only counted; closing always succeeds.
        ++closed;
        return true;
    }
    void AnswerChallenge(const QByteArray& userName, const QByteArray& password, const QByteArray& encodedPassword,
                         quint32 digestParameter, const QByteArray& challenge, quint32 unitVersion) override
    {
        // Runs the real ChannelClient::ChallengeResponse, so tests can compare the exact response
        // that would be sent, paired with the user name, in call order.
        logins.push_back({userName, ChannelClient::ChallengeResponse(userName, password, encodedPassword,
                                                                     digestParameter, challenge, unitVersion)});
    }
    void ChangePassword(const QByteArray& encodedPassword) override { passwordChanges << encodedPassword; }
    void RequestLive(quint32 cameraMask, quint32 resolution) override
    {
        // Live and play requests share one list in call order, e.g. mask 5 at resolution 2 gives
        // "live 5 2".
        requests << QStringLiteral("live %1 %2").arg(cameraMask).arg(resolution);
    }
    void RequestPlay(quint32 cameraMask, quint32 playMode, qint32 speed, UnitClock::UnitTime,
                     UnitClock::UnitTime) override
    {
        // The two unit times are ignored; only mask, mode and speed are recorded.
        requests << QStringLiteral("play %1 %2 %3").arg(cameraMask).arg(playMode).arg(speed);
        // The steady-clock moment of each play request is kept so a test can measure the gap
        // between successive plays.
        playTimes.push_back(std::chrono::steady_clock::now());
    }
    void setPosTextAvailable(bool) override {}

    int opened = 0;
    int closed = 0;
    QStringList openedTo;
    std::vector<std::pair<QByteArray, QByteArray>> logins;
    QList<QByteArray> passwordChanges;
    QStringList requests;
    std::vector<std::chrono::steady_clock::time_point> playTimes;

private:
    // Default-constructed; only the code under test fills it in.
    TCP_CONTROL m_control;
};

// Records each outgoing control message as a line of text in sent, in call order, and the last
// unit address as address:port.
class FakeControlRequests : public ControlRequests
{
public:
    void setUnit(const QString& address, quint16 port) override
    {
        unit = QStringLiteral("%1:%2").arg(address).arg(port);
    }
    void sendChannelClose(quint32 channelId, bool reopening) override
    {
        sent << QStringLiteral("ChannelClose %1 %2").arg(channelId).arg(reopening);
    }
    void sendSystemStatusRequest(quint32 channelId) override
    {
        sent << QStringLiteral("SystemStatusRequest %1").arg(channelId);
    }
    void sendImageControlRequest(quint32 channelId, const Messages::ImageControlRequest&) override
    {
        // The request's contents are dropped; only the channel id is recorded.
        sent << QStringLiteral("ImageControlRequest %1").arg(channelId);
    }

    QString unit;
    QStringList sent;
};

// Dialog answers are queued or fixed by the test beforehand; everything shown to the operator is
// appended to a list.
class FakeSessionView : public SessionView
{
public:
    QString addressText() const override { return address; }
    void setAddressText(const QString& text) override { address = text; }
    std::optional<Credentials> askLogin(const QString& title) override
    {
        // The title is recorded before whileAsking runs, so it is kept whatever the hook does.
        loginTitles << title;
        if (whileAsking)
            whileAsking();
        // Each call consumes one queued answer, including queued empty ones; once the queue is
        // empty every call returns no credentials.
        if (loginAnswers.empty())
            return std::nullopt;
        const std::optional<Credentials> answer = loginAnswers.front();
        loginAnswers.pop_front();
        return answer;
    }
    std::optional<QString> askNewPassword(const QString& title) override
    {
        newPasswordTitles << title;
        if (whileAsking)
            whileAsking();
        // Unlike the login queue, the same answer is returned on every call.
        return newPasswordAnswer;
    }
    bool isLoginOpen() const override { return loginOpen; }
    // Only counted; loginOpen keeps whatever value the test gave it.
    void cancelLogin() override { ++loginCancels; }
    void cancelNewPassword() override {}
    void showNotice(const QString& text) override { notices << text; }
    // Notices and information go to the same list, so tests cannot tell them apart.
    void showInformation(const QString& text) override { notices << text; }
    // Caption and text are joined with a bar, e.g. "Error|Lost".
    void showWarning(const QString& caption, const QString& text) override { warnings << caption + u'|' + text; }
    bool askLosingWork(const QString& caption, const QString&) override
    {
        questions << caption;
        // Only the caption is recorded; answerYes defaults to false, so every question is declined
        // unless the test changes it.
        return answerYes;
    }
    bool ask(const QString& caption, const QString&) override
    {
        questions << caption;
        return answerYes;
    }
    void resetTitle() override {}
    void showVideo(bool show) override { videoShown = show; }
    void enableControls(bool enable) override { controlsEnabled = enable; }
    void showFeatureButtons(const FeatureButtons& buttons) override { features = buttons; }
    void clearTiles() override {}
    void titleTiles(const std::array<QString, 16>&, int) override {}
    void showCamerasUnavailable(quint32 cameraMask, const std::array<QString, 16>&) override
    {
        // Only the mask is kept; the camera titles are ignored.
        unavailableMask = cameraMask;
    }
    void showTileNotice(int tile, const QString& title, const QString& status) override
    {
        // E.g. tile 3, title "Cam", status "Lost" gives "3|Cam|Lost".
        tileNotices << QStringLiteral("%1|%2|%3").arg(tile).arg(title, status);
    }
    void setPixelAspect(double) override {}
    void enterFullScreen() override {}
    void maximise() override {}
    // Window state is fixed at 0 and the window never reports being minimised.
    int windowState() const override { return 0; }
    bool isMinimised() const override { return false; }
    void showNormal() override {}
    void bringToFront() override {}

    QString address;
    // Runs while the login or password dialog is open (the operator taking their time).
    std::function<void()> whileAsking;
    std::deque<std::optional<Credentials>> loginAnswers;
    std::optional<QString> newPasswordAnswer;
    bool loginOpen = false;
    bool answerYes = false;
    int loginCancels = 0;
    bool videoShown = false;
    bool controlsEnabled = false;
    quint32 unavailableMask = 0;
    FeatureButtons features;
    QStringList loginTitles, newPasswordTitles, notices, warnings, questions, tileNotices;
};

// Keeps the playback permission, go-to fields and connect reply; CurrentMask returns the last
// viewable mask from ConnectReply and Resolution is fixed at 2.
class FakeSessionCameras : public SessionCameras
{
public:
    void ResetForNewConnection() override {}
    void SetPlaybackAllowed(bool allowed) override { playbackAllowed = allowed; }
    void ConnectReply(int count, quint32 viewable, quint32, quint32, quint32, bool fresh) override
    {
        cameraCount = count;
        viewableMask = viewable;
        // Counts only the replies flagged fresh.
        freshReplies += fresh ? 1 : 0;
    }
    void TakeRecordedSessionStart(UnitClock::UnitTime, bool) override {}
    void ShowStartCamera(int) override {}
    void ResolutionClick(int) override {}
    void ShowLayout(int) override {}
    // Time and date are joined by a space, so two empty fields give " ".
    void SetGotoControls(const QString& time, const QString& date) override { gotoControls << time + u' ' + date; }
    quint32 CurrentMask() const override { return viewableMask; }
    int Resolution() const override { return 2; }
    // Both request builders return default-constructed requests.
    Messages::ImageControlRequest StartRecordedSession(std::optional<UnitClock::UnitTime>) override { return {}; }
    Messages::ImageControlRequest SessionPlayRequest() const override { return {}; }

    // Starts true, so playback counts as allowed until SetPlaybackAllowed says otherwise.
    bool playbackAllowed = true;
    QStringList gotoControls;
    int cameraCount = 0;
    quint32 viewableMask = 0;
    int freshReplies = 0;
};

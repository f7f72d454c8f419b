// The "Text" window's widgets over the POS search, with the unit's replies fed to the reply table.
#include "search/ui/TfrmPOS.h"

#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "search/SearchExport.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "tests/support/FakeFeatureSession.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <span>

namespace {

// The session's side: the search and lines requests kept as text, in the order they went.
class PosRequests final : public FakeFeatureSession
{
public:
    using FakeFeatureSession::FakeFeatureSession;
    // The mask is written in hex, so four cameras with box 2 unchecked read "filter 1 0xfffd".
    QStringList sent;
    // Unlike the search test's fake, these overrides skip the base, so only this text is kept.
    void SendPosFilterRequest(const Messages::PosFilterRequest& r) override
    {
        sent << QStringLiteral("filter %1 0x%2").arg(r.filterNumber).arg(r.sourceMask, 0, 16);
    }
    void SendPosLinesRequest(const Messages::PosLinesRequest& r) override
    {
        sent << QStringLiteral("lines %1 %2 %3").arg(r.filterNumber).arg(r.firstLine).arg(r.lineCount);
    }
};

// No export runs; a copy goes nowhere.
class NoExport final : public SearchExport
{
public:
    bool offerToCancelForCopy(const QString&, const QString&) override { return true; }
    void setMaxFileSize(quint64) override {}
    void startCopy(quint32, UnitClock::UnitTime, UnitClock::UnitTime) override {}
};

// Records the questions and answers them as the test says.
class ScriptedQuestion : public YesNoQuestion
{
public:
    // Logs "caption:text" and returns `answer`, which is false until a test sets it, so by default
    // each question is answered No.
    bool ask(QWidget*, const QString& caption, const QString& text) override
    {
        asked << caption + u':' + text;
        return answer;
    }

    QStringList asked;
    bool answer = false;
};

class TfrmPOSTest : public ::testing::Test
{
protected:
    // Twelve cameras, so both box rows are laid out. Connected with no search waiting prepares the
    // window. The window is shown so that isVisible reflects each panel's own visibility.
    TfrmPOSTest()
    {
        facts.loginState = SessionState::LoggedIn;
        facts.cameraCount = 12;
        facts.posTextAvailable = true;
        facts.sessionRequest = SessionState::PlaybackRequest;
        search = std::make_unique<PosSearch>(session, copyExport);
        window = std::make_unique<TfrmPOS>(*search, question);
        search->Connected(true, facts.cameraCount);
        window->show();
    }

    void receive(QByteArray datagram)
    {
        udp.ProcessMessage(QStringLiteral("127.0.0.2"), std::span<char>(datagram.data(), size_t(datagram.size())));
    }
    // findChild looks the widget up by object name and returns null if none matches, so a wrong
    // name crashes the test rather than failing it.
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    QCheckBox* box(const char* name) { return window->findChild<QCheckBox*>(QLatin1String(name)); }
    QWidget* widget(const char* name) { return window->findChild<QWidget*>(QLatin1String(name)); }

    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit = FakeSessionUnit::Any();
    ReplyTable table{udp, tcp, sessionUnit};
    RequestCountdowns countdowns;
    SessionState facts;
    PosRequests session{facts, table, countdowns};
    NoExport copyExport;
    QStringList& sent = session.sent;
    ScriptedQuestion question;
    std::unique_ptr<PosSearch> search;
    std::unique_ptr<TfrmPOS> window;
};

// The four bound fields come filled, so a search can be pressed without typing. ShowText joins its
// lines with newlines.
TEST_F(TfrmPOSTest, TheWindowIsTheTextWindowWithTheFilterShown)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Text"));
    EXPECT_EQ(window->size(), QSize(TfrmPOS::ClientWidth, TfrmPOS::ClientHeight));
    EXPECT_EQ(window->Memo1()->height(), TfrmPOS::MemoHeight);
    EXPECT_TRUE(window->Memo1()->isReadOnly());
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("txtSearchText"))->text(), QStringLiteral("Keyword"));
    EXPECT_TRUE(widget("pnlPOSFilter")->isVisible());
    EXPECT_FALSE(widget("pnlPOSResults")->isVisible());
    EXPECT_TRUE(button("cmdSelectFilter")->isChecked());
    // "Now" filled both bounds.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(window->field(i)->hasAcceptableInput()) << i;
    window->ShowText({QStringLiteral("TOP"), QStringLiteral("ITEM 1.00")});
    EXPECT_EQ(window->Memo1()->toPlainText(), QStringLiteral("TOP\nITEM 1.00"));
}

TEST_F(TfrmPOSTest, CameraBoxesFollowTheUnitsCameraCountAndHiddenCheckedBoxesStillCount)
{
    // Twelve cameras: 1 to 8 over the second row's 9 and 10 to 16.
    for (const char* name : {"chkPosCam1", "chkPosCam8", "chkPosCam9b", "chkPosCam10", "chkPosCam16"})
        EXPECT_TRUE(box(name)->isVisible()) << name;
    EXPECT_FALSE(box("chkPosCam9a")->isVisible());
    EXPECT_LT(box("chkPosCam1")->y(), box("chkPosCam9b")->y());
    // PreparePosWindow lays the boxes out again from the new count of four.
    facts.cameraCount = 4;
    search->PreparePosWindow();
    for (const char* name : {"chkPosCam1", "chkPosCam4"})
        EXPECT_TRUE(box(name)->isVisible()) << name;
    for (const char* name : {"chkPosCam5", "chkPosCam9a", "chkPosCam9b", "chkPosCam16"})
        EXPECT_FALSE(box(name)->isVisible()) << name;
    // Clearing box 2 drops bit 1 from the full 0xFFFF, which gives 0xfffd.
    box("chkPosCam2")->setChecked(false);
    button("cmdPOSSearch")->click();
    ASSERT_FALSE(sent.isEmpty());
    // Boxes 5 to 16 are hidden but checked; the first row's 9 stands for camera 9 under ten cameras.
    EXPECT_EQ(sent.last(), QStringLiteral("filter 1 0xfffd"));
}

TEST_F(TfrmPOSTest, APageFillsTheListAndClosingARunningSearchAsksFirst)
{
    button("cmdPOSSearch")->click();
    EXPECT_TRUE(widget("pnlPOSResults")->isVisible());
    EXPECT_FALSE(widget("pnlPOSFilter")->isVisible());
    EXPECT_TRUE(widget("lblSearching")->isVisible());
    EXPECT_FALSE(button("cmdPosNext")->isEnabled());

    // No: the window stays with its results; the search goes on.
    button("cmdClose")->click();
    ASSERT_EQ(question.asked.size(), 1);
    EXPECT_EQ(question.asked[0], QStringLiteral("Search:Search in progress...\n\nDo you want to stop searching?"));
    EXPECT_TRUE(window->isVisible());
    button("cmdSelectFilter")->click();
    EXPECT_TRUE(button("cmdSelectResults")->isChecked());
    EXPECT_TRUE(widget("pnlPOSResults")->isVisible());

    receive(Messages::BuildPosFilterReply(1, {1, 0}));
    for (quint32 n = 1; n <= 8; ++n)
        receive(Messages::BuildPosLinesReply(
            1, {1, 2, n, n > 3 ? 1u : 0u, {1700000000 + qint32(n), 0}, "LINE " + QByteArray::number(n)}));
    QTreeWidget* list = window->lstPosResults();
    ASSERT_EQ(list->topLevelItemCount(), 8);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("02"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("LINE 1"));
    EXPECT_TRUE(list->topLevelItem(5)->text(3).isEmpty());
    EXPECT_TRUE(button("cmdPOSCopy")->isEnabled());
    EXPECT_FALSE(widget("lblSearching")->isVisible());

    // The page is shown: Close hides the window without asking.
    button("cmdClose")->click();
    EXPECT_EQ(question.asked.size(), 2); // the Filter press above asked too
    EXPECT_FALSE(window->isVisible());

    // A running search stopped from Close with Yes: the unit is told and the filter comes back.
    window->show();
    button("cmdSelectFilter")->click();
    button("cmdPOSSearch")->click();
    question.answer = true;
    button("cmdClose")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sent.last(), QStringLiteral("lines 2 -1 -1"));
    EXPECT_TRUE(search->view().filterPanelShown);
}

} // namespace

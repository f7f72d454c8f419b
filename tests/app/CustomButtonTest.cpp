// The custom button a connection file or a handed-over session brings: its caption, when it shows, and
// what a click does (bring up the target window, end the session, minimise), through a stand-in switcher
// so that no other program's window is touched.
#include "app/CustomButton.h"

#include "WindowParts.h"
#include "app/TfrmController.h"
#include "diagnostics/DebugLog.h"
#include "session/Session.h"
#include "session/SessionRequest.h"
#include "session/StartModes.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the real window switcher. Each RaiseWindowTitled call appends "raise " and the
// title to the shared log, then returns the result the case chose, so no window is searched for.
class RecordingSwitcher : public WindowSwitcher
{
public:
    RecordingSwitcher(Result result, QStringList& log) : m_result(result), m_log(log) {}
    Result RaiseWindowTitled(const QString& titlePrefix) override
    {
        m_log << QStringLiteral("raise ") + titlePrefix;
        return m_result;
    }

private:
    Result m_result;
    // Refers to the test's own list, so switcher calls and the disconnect and minimise signals
    // land in one list in the order they happen.
    QStringList& m_log;
};

// Builds a goto-mode request to a loopback address. Only the caption and action differ between
// cases.
SessionRequest WithCustomButton(const QString& caption, const QString& action)
{
    SessionRequest request;
    request.address = QStringLiteral("127.0.0.2");
    request.mode = SessionRequest::ConnectModeGoto;
    request.customCaption = caption;
    request.customAction = action;
    return request;
}

// One row of the display table. Each request goes to Define in the order given, then
// SessionChanged gets loggedIn. An empty expected caption means the button must end up undefined,
// and caption text and target are then left unchecked.
struct ShowCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> requests; // caption, action, in the order they came
    bool loggedIn;
    bool shown;
    const char* caption; // the button's text when defined
    const char* target;
};

class CustomButtonShows : public ::testing::TestWithParam<ShowCase>
{};

TEST_P(CustomButtonShows, CaptionAndTargetComeWithTheRequest)
{
    const ShowCase& c = GetParam();
    QWidget row;
    CustomButton button(&row);
    for (const auto& [caption, action] : c.requests)
        button.Define(WithCustomButton(QString::fromUtf8(caption), QString::fromUtf8(action)));
    button.SessionChanged(c.loggedIn);
    EXPECT_EQ(!button.mmcmdCustom()->isHidden(), c.shown);
    // A non-empty expected caption selects the defined checks; the empty string selects the
    // undefined check.
    if (*c.caption) {
        EXPECT_TRUE(button.defined());
        EXPECT_EQ(button.mmcmdCustom()->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(button.target(), QString::fromUtf8(c.target));
    } else {
        EXPECT_FALSE(button.defined());
    }
}

// Taken together, the button shows only when it is defined with a non-empty caption and a session
// is up. An empty action still defines it, and each later request replaces or clears the earlier
// definition.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomButtonShows,
    ::testing::Values(
        ShowCase{"NeverDefined", {}, true, false, "", ""},
        ShowCase{"DefinedAndLoggedIn", {{"Back", "Site plan"}}, true, true, "Back", "Site plan"},
        ShowCase{"DefinedWithoutSession", {{"Back", "Site plan"}}, false, false, "Back", "Site plan"},
        ShowCase{"ActionMayBeEmpty", {{"Back", ""}}, true, true, "Back", ""},
        ShowCase{"NoCaptionNoButton", {{"", "Site plan"}}, true, false, "", ""},
        ShowCase{"LaterRequestWithoutCaptionUndefines", {{"Back", "Site plan"}, {"", ""}}, true, false, "", ""},
        ShowCase{
            "LaterRequestReplaces", {{"Back", "Site plan"}, {"Map", "Gate house"}}, true, true, "Map", "Gate house"}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

struct ClickCase
{
    const char* name;
    bool defined;
    WindowSwitcher::Result result;
    QStringList expected;
};

class CustomButtonClick : public ::testing::TestWithParam<ClickCase>
{};

// Whatever the switcher reports, a click on a defined button logs raise, then disconnect, then
// minimise. An undefined button logs nothing.
TEST_P(CustomButtonClick, BringsUpTheTargetThenEndsTheSessionAndMinimises)
{
    const ClickCase& c = GetParam();
    QWidget row;
    CustomButton button(&row);
    QStringList log;
    button.setWindowSwitcher(std::make_unique<RecordingSwitcher>(c.result, log));
    QObject::connect(&button, &CustomButton::disconnectRequested, &button,
                     [&] { log << QStringLiteral("disconnect"); });
    QObject::connect(&button, &CustomButton::minimiseRequested, &button, [&] { log << QStringLiteral("minimise"); });
    if (c.defined)
        button.Define(WithCustomButton(QStringLiteral("Back"), QStringLiteral("Site plan")));
    button.SessionChanged(true);
    // A defined button is shown once SessionChanged(true) runs, so it can be clicked. An undefined
    // one stays hidden, so its click handler is called directly to show it still does nothing.
    if (c.defined)
        button.mmcmdCustom()->click();
    else
        button.mmcmdCustomClick();
    EXPECT_EQ(log, c.expected);
}

const QStringList SwitchAndLeave{QStringLiteral("raise Site plan"), QStringLiteral("disconnect"),
                                 QStringLiteral("minimise")};

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomButtonClick,
    ::testing::Values(ClickCase{"WindowFound", true, WindowSwitcher::Result::Raised, SwitchAndLeave},
                      ClickCase{"NoSuchWindow", true, WindowSwitcher::Result::NotFound, SwitchAndLeave},
                      ClickCase{"NoWindowSwitching", true, WindowSwitcher::Result::NotAvailable, SwitchAndLeave},
                      ClickCase{"Undefined", false, WindowSwitcher::Result::Raised, {}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The main window gives its custom button the caption of every request it starts.
TEST(CustomButtonInWindow, FollowsTheStartedRequest)
{
    // Both folders are named in the environment before the window is constructed. They are removed
    // from it only after the inner block has destroyed the window.
    QTemporaryDir runtime;
    QTemporaryDir config;
    qputenv("VIDORA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("VIDORA_CONFIG_DIR", config.path().toLocal8Bit());
    {
        TfrmController window(QStringList{QStringLiteral("vidora")});
        // part finds the window's CustomButton; every later check dereferences it, hence the
        // ASSERT.
        CustomButton* custom = part<CustomButton>(window);
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(custom->mmcmdCustom()->objectName(), QStringLiteral("mmcmdCustom"));
        // Among the session's controls, where the relay button is.
        EXPECT_EQ(custom->mmcmdCustom()->parentWidget(), part<QWidget>(window, "pnlControlButtons"));

        // Nothing is listening there; the session is ended before the event loop runs.
        SessionRequest request = WithCustomButton(QStringLiteral("Back"), QStringLiteral("Site plan"));
        // Port 1 on a loopback address, followed by a disconnect right after start, leaves no
        // session. The button is therefore hidden while its definition is checked.
        request.address = QStringLiteral("127.0.0.250:1");
        window.session().startModes().start(request);
        window.mmcmdDisconnectClick();
        // The definition outlives the session: caption and target are kept though the button is
        // hidden.
        EXPECT_TRUE(custom->defined());
        EXPECT_EQ(custom->mmcmdCustom()->text(), QStringLiteral("Back"));
        EXPECT_EQ(custom->target(), QStringLiteral("Site plan"));
        EXPECT_TRUE(custom->mmcmdCustom()->isHidden()); // no session

        // Clearing only the caption and starting the same request again undefines the button.
        request.customCaption.clear();
        window.session().startModes().start(request);
        window.mmcmdDisconnectClick();
        EXPECT_FALSE(custom->defined());
    }
    qunsetenv("VIDORA_RUNTIME_DIR");
    qunsetenv("VIDORA_CONFIG_DIR");
}

} // namespace

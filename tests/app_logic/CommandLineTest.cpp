/*
 * Feeds argument lists to `CommandLine::Parse` and checks every result it offers. These are the
 * outcome (session, no session, help or malformed), the filled `SessionRequest`, the switches
 * found anywhere on the line, and the usage and terminal help texts. They also cover the parameter
 * log lines with the password masked, the connection file path and the layout after connect.
 * Session and non-session forms are table-driven with gtest parameters. The other checks loop over
 * local case arrays, with each failure message naming the line.
 */
#include "session/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Outcome = CommandLine::Outcome;

// Puts a program path in front of the parameters because `Parse` receives the whole argument list,
// program name included. Index 0 is therefore never a parameter.
QStringList Line(std::initializer_list<const char*> parameters)
{
    QStringList arguments{QStringLiteral("/usr/bin/vidora")};
    for (const char* parameter : parameters)
        arguments << QString::fromUtf8(parameter);
    return arguments;
}

// Member defaults (empty strings, zero, false) let a case list only its leading fields in order.
// For example, {"unit.local", 1, 0} leaves no credentials and no full-screen flags.
struct Expected
{
    const char* address = "";
    qint32 camera = 0;
    qint32 mode = 0;
    const char* time = "";
    const char* date = "";
    const char* user = "";
    const char* password = "";
    bool credentials = false;
    bool full = false;
    bool maximise = false;
};

struct SessionCase
{
    const char* title;
    QStringList arguments;
    Expected expected;
};

// Test names in ctest show the case's title, not its bytes.
void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.title;
}

class SessionForms : public testing::TestWithParam<SessionCase>
{};

// Every session form must give a Session outcome, no usage text, automatic connection, and neither
// connection-file flag. Only the listed fields vary between cases.
TEST_P(SessionForms, FillTheRequest)
{
    const SessionCase& c = GetParam();
    const CommandLine line = CommandLine::Parse(c.arguments);
    ASSERT_EQ(line.outcome(), Outcome::Session);
    EXPECT_FALSE(line.endsProgram());
    EXPECT_TRUE(line.usageText().isEmpty());
    const SessionRequest& r = line.request();
    const Expected& e = c.expected;
    EXPECT_EQ(r.address, QString::fromUtf8(e.address));
    EXPECT_EQ(r.camera, e.camera);
    EXPECT_EQ(r.mode, e.mode);
    EXPECT_EQ(r.gotoTime, QString::fromUtf8(e.time));
    EXPECT_EQ(r.gotoDate, QString::fromUtf8(e.date));
    EXPECT_EQ(r.userName, QString::fromUtf8(e.user));
    EXPECT_EQ(r.password, QString::fromUtf8(e.password));
    EXPECT_EQ(r.commandLineCredentials, e.credentials);
    EXPECT_FALSE(r.connectionFileCredentials);
    EXPECT_TRUE(r.autoConnect);
    EXPECT_FALSE(r.connectionFileStart);
    EXPECT_EQ(r.fullScreenAfterConnect, e.full);
    EXPECT_EQ(r.maximiseAfterConnect, e.maximise);
}

// For LIVE, the mode is the resolution number itself (for example 2 for "2"); PLAY, GOTO and ADMIN
// set their `SessionRequest` constants. The FULL suffix sets full screen, FULLMAX also sets
// maximise, and ADMIN has no camera parameter yet yields camera 1.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, SessionForms,
    testing::Values(
        SessionCase{"LiveWithCredentials",
                    Line({"LIVE", "127.0.0.2", "3", "2", "admin", "secret"}),
                    {"127.0.0.2", 3, 2, "", "", "admin", "secret", true}},
        SessionCase{"LiveWithoutCredentials", Line({"live", "unit.local", "1", "0"}), {"unit.local", 1, 0}},
        // Five parameters: the lone user name is ignored.
        SessionCase{"LiveWithUserNameOnly", Line({"LIVE", "127.0.0.2", "4", "1", "admin"}), {"127.0.0.2", 4, 1}},
        SessionCase{
            "LiveFull", Line({"LiveFull", "127.0.0.2", "2", "1"}), {"127.0.0.2", 2, 1, "", "", "", "", false, true}},
        SessionCase{"LiveFullMax",
                    Line({"LIVEFULLMAX", "127.0.0.2", "2", "1"}),
                    {"127.0.0.2", 2, 1, "", "", "", "", false, true, true}},
        SessionCase{"Play", Line({"PLAY", "127.0.0.3", "5"}), {"127.0.0.3", 5, SessionRequest::ConnectModePlay}},
        SessionCase{"PlayWithCredentials",
                    Line({"PLAYFULL", "127.0.0.3", "5", "op", "pw"}),
                    {"127.0.0.3", 5, SessionRequest::ConnectModePlay, "", "", "op", "pw", true, true}},
        SessionCase{"PlayFullMax",
                    Line({"playfullmax", "127.0.0.3", "5"}),
                    {"127.0.0.3", 5, SessionRequest::ConnectModePlay, "", "", "", "", false, true, true}},
        SessionCase{"Goto",
                    Line({"GOTO", "127.0.0.2", "1", "10:20:30", "15/03/04"}),
                    {"127.0.0.2", 1, SessionRequest::ConnectModeGoto, "10:20:30", "15/03/04"}},
        SessionCase{"GotoWithUserNameOnly",
                    Line({"GOTO", "127.0.0.2", "1", "10:20:30", "15/03/04", "admin"}),
                    {"127.0.0.2", 1, SessionRequest::ConnectModeGoto, "10:20:30", "15/03/04"}},
        SessionCase{
            "GotoFullMaxWithCredentials",
            Line({"GOTOFULLMAX", "127.0.0.2", "1", "10:20:30", "15/03/04", "admin", "pw"}),
            {"127.0.0.2", 1, SessionRequest::ConnectModeGoto, "10:20:30", "15/03/04", "admin", "pw", true, true, true}},
        SessionCase{"Admin", Line({"ADMIN", "127.0.0.2"}), {"127.0.0.2", 1, SessionRequest::ConnectModeAdmin}},
        SessionCase{"AdminWithCredentials",
                    Line({"admin", "127.0.0.2", "root", "pw"}),
                    {"127.0.0.2", 1, SessionRequest::ConnectModeAdmin, "", "", "root", "pw", true}},
        // A switch counts as a parameter like any other: here it fills the user name position.
        SessionCase{"SwitchAfterVerb",
                    Line({"LIVE", "127.0.0.2", "1", "2", "TCP_ONLY", "AUDIO"}),
                    {"127.0.0.2", 1, 2, "", "", "TCP_ONLY", "AUDIO", true}},
        // Over-long tokens are cut to their field's limit.
        SessionCase{"OverLongTokensCut",
                    Line({"GOTO", "123456789012345678901234", "1", "10:20:30-and-a-lot-more", "15/03/04",
                          "u2345678901234567890123456789012345678901234567890XYZ",
                          "p2345678901234567890123456789012345678901234567890XYZ"}),
                    {"1234567890123456789", 1, SessionRequest::ConnectModeGoto, "10:20:30-and-a-lot-", "15/03/04",
                     "u234567890123456789012345678901234567890123456789",
                     "p234567890123456789012345678901234567890123456789", true}}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.title); });

struct OtherCase
{
    const char* title;
    QStringList arguments;
    Outcome outcome;
};

// Test names in ctest show the case's title, not its bytes.
void PrintTo(const OtherCase& c, std::ostream* os)
{
    *os << c.title;
}

class OtherForms : public testing::TestWithParam<OtherCase>
{};

// A non-session outcome leaves the request default-constructed. Help and Malformed end the
// program, while NoSession lets it start without a session.
TEST_P(OtherForms, StartNoSession)
{
    const OtherCase& c = GetParam();
    const CommandLine line = CommandLine::Parse(c.arguments);
    EXPECT_EQ(line.outcome(), c.outcome);
    EXPECT_EQ(line.request(), SessionRequest{});
    EXPECT_EQ(line.endsProgram(), c.outcome != Outcome::NoSession);
}

// An unknown first word, including a known verb with a suffix, starts the program with no session
// instead of counting as malformed. A known verb with missing or bad fields is Malformed.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, OtherForms,
    testing::Values(OtherCase{"NoParameters", Line({}), Outcome::NoSession},
                    OtherCase{"HelpUpper", Line({"HELP"}), Outcome::Help},
                    OtherCase{"HelpLower", Line({"help"}), Outcome::Help},
                    OtherCase{"HelpMixed", Line({"hElP"}), Outcome::Help},
                    OtherCase{"SlashQuestion", Line({"/?"}), Outcome::Help},
                    OtherCase{"SlashHelpMixed", Line({"/Help", "LIVE"}), Outcome::Help},
                    OtherCase{"PlayWithoutCamera", Line({"PLAY", "127.0.0.2"}), Outcome::Malformed},
                    OtherCase{"LiveWithoutResolution", Line({"LIVE", "127.0.0.2", "1"}), Outcome::Malformed},
                    OtherCase{"LiveCameraNotNumber", Line({"LIVE", "127.0.0.2", "one", "2"}), Outcome::Malformed},
                    OtherCase{"LiveResolutionNotNumber", Line({"LIVE", "127.0.0.2", "1", "hi"}), Outcome::Malformed},
                    // A negative resolution would otherwise become a recorded mode.
                    OtherCase{"LiveResolutionNegative", Line({"LIVE", "127.0.0.2", "1", "-2"}), Outcome::Malformed},
                    OtherCase{"LiveResolutionTooHigh", Line({"LIVE", "127.0.0.2", "1", "3"}), Outcome::Malformed},
                    OtherCase{"GotoWithoutDate", Line({"GOTO", "127.0.0.2", "1", "10:00:00"}), Outcome::Malformed},
                    OtherCase{"AdminWithoutAddress", Line({"ADMIN"}), Outcome::Malformed},
                    OtherCase{"EmptyAddress", Line({"PLAY", "", "1"}), Outcome::Malformed},
                    OtherCase{"UnknownVerb", Line({"WATCH", "127.0.0.2", "1", "2"}), Outcome::NoSession},
                    OtherCase{"VerbWithSuffix", Line({"LIVEX", "127.0.0.2", "1", "2"}), Outcome::NoSession},
                    OtherCase{"AdminHasNoFullForm", Line({"ADMINFULL", "127.0.0.2"}), Outcome::NoSession},
                    // Only the first parameter selects the form.
                    OtherCase{"TcpOnlyFirst", Line({"TCP_ONLY", "LIVE", "127.0.0.2", "1", "2"}), Outcome::NoSession}),
    [](const testing::TestParamInfo<OtherCase>& info) { return std::string(info.param.title); });

// Switches are found at any position and in any case, but only as whole words: "TCP_ONLYX" and
// "AUDIO2" set neither.
TEST(CommandLine, SwitchesAreFoundAnywhereInAnyCase)
{
    struct Case
    {
        QStringList arguments;
        bool tcp;
        bool audio;
    };
    const Case cases[] = {
        {Line({"TCP_ONLY", "LIVE", "127.0.0.2", "1", "2"}), true, false},
        {Line({"tcp_only"}), true, false},
        {Line({"LIVE", "127.0.0.2", "1", "2", "Audio"}), false, true},
        {Line({"audio", "PLAY", "127.0.0.2", "1", "Tcp_Only"}), true, true},
        {Line({"LIVE", "127.0.0.2", "1", "2"}), false, false},
        {Line({"TCP_ONLYX", "AUDIO2"}), false, false},
        {QStringList{QStringLiteral("TCP_ONLY")}, true, false}, // the program name is compared too
        // The switches count whatever else the line asks for: help, a connection file, a bad session line.
        {Line({"/?", "AUDIO"}), false, true},
        {Line({"/srv/units/door.qxv", "tcp_only"}), true, false},
        {Line({"LIVE", "127.0.0.2", "one", "2", "TCP_ONLY", "AUDIO"}), true, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::Parse(c.arguments);
        EXPECT_EQ(line.forceTcp(), c.tcp) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.audioEnabled(), c.audio) << c.arguments.join(u' ').toStdString();
    }
}

// The help text carries the note about optional credentials; a malformed line shows the same four
// form lines without that note.
TEST(CommandLine, UsageTextCarriesTheNoteOnlyForHelp)
{
    const QString lines =
        QStringLiteral("1)   LIVE   IP_ADDRESS CAMERA RESOLUTION(0=Lo, 1=Med, 2=Hi) [USERNAME] [PASSWORD]\n"
                       "2)   PLAY  IP_ADDRESS CAMERA [USERNAME] [PASSWORD]\n"
                       "3)   GOTO IP_ADDRESS CAMERA TIME(hh:mm:ss) DATE(dd/mm/yy) [USERNAME] [PASSWORD]\n"
                       "4)   ADMIN IP_ADDRESS [USERNAME] [PASSWORD]");
    // The lines operators know come first, unchanged; the further forms and the switches follow them.
    const QString help = CommandLine::Parse(Line({"help"})).usageText();
    EXPECT_TRUE(
        help.startsWith(QStringLiteral("Valid command line parameters:\n\n"
                                       "Note: Username and password are optional all other fields are compulsory\n\n") +
                        lines + QLatin1Char('\n')))
        << help.toStdString();
    const QString malformed = CommandLine::Parse(Line({"PLAY", "127.0.0.2"})).usageText();
    EXPECT_TRUE(malformed.startsWith(QStringLiteral("Valid command line parameters:\n\n") + lines + QLatin1Char('\n')))
        << malformed.toStdString();
    EXPECT_FALSE(malformed.contains(QStringLiteral("Note:")));
    EXPECT_EQ(CommandLine::UsageCaption(), QStringLiteral("QX Vidora"));
}

// Every word the parser acts on is shown in the usage box and in --help: a switch or form the line accepts
// but the texts leave out is a switch nobody finds.
TEST(CommandLine, UsageTextsShowEverythingTheLineAccepts)
{
    struct Accepted
    {
        const char* shownAs;
        QStringList arguments;
        bool (*taken)(const CommandLine&);
    };
    // Each entry holds the word the texts must show, a line that uses the switch, and a check that
    // the parse took it. For example, "layout=quad" must give layout 1.
    const Accepted switches[] = {
        {"TCP_ONLY", Line({"tcp_only"}),
         [](const CommandLine& l) {
             return l.forceTcp();
         }},
        {"AUDIO", Line({"Audio"}),
         [](const CommandLine& l) {
             return l.audioEnabled();
         }},
        {"LAYOUT=", Line({"layout=quad"}),
         [](const CommandLine& l) {
             return l.layoutAfterConnect() == 1;
         }},
        {"--password-file", Line({"--password-file", "/run/pw"}),
         [](const CommandLine& l) {
             return l.passwordFilePath() == QStringLiteral("/run/pw");
         }},
        {"--wall", Line({"--wall", "/home/o/site.wall"}),
         [](const CommandLine& l) {
             // Naming a wall file must not by itself start a session.
             return l.wallFilePath() == QStringLiteral("/home/o/site.wall") && l.outcome() == Outcome::NoSession;
         }},
    };
    // Both usage box texts (help and malformed) and the terminal help are checked for every word.
    const QString texts[] = {CommandLine::UsageText(true), CommandLine::UsageText(false),
                             CommandLine::TerminalHelp(QStringLiteral("vidora"))};
    QStringList tested;
    for (const Accepted& a : switches) {
        EXPECT_TRUE(a.taken(CommandLine::Parse(a.arguments))) << a.shownAs;
        for (const QString& text : texts)
            EXPECT_TRUE(text.contains(QLatin1String(a.shownAs))) << a.shownAs << "\n" << text.toStdString();
        tested << QLatin1String(a.shownAs);
    }
    // A switch added to the parser's table without a case here fails, and so does one the table lost.
    EXPECT_EQ(CommandLine::SwitchNames(), tested);

    const char* forms[] = {"LIVE",        "LIVEFULL", "LIVEFULLMAX", "PLAY",        "PLAYFULL",
                           "PLAYFULLMAX", "GOTO",     "GOTOFULL",    "GOTOFULLMAX", "ADMIN"};
    for (const char* form : forms) {
        // The same trailing fields are given to every form; the outcome may be Session or
        // Malformed, but never NoSession, which shows the verb was recognised.
        EXPECT_NE(CommandLine::Parse(Line({form, "127.0.0.2", "1", "2", "10:00:00"})).outcome(), Outcome::NoSession)
            << form;
        for (const QString& text : texts)
            EXPECT_TRUE(text.contains(QLatin1String(form) + QLatin1Char(',')) ||
                        text.contains(QLatin1String(form) + QLatin1Char('\n')))
                << form;
    }
    for (const char* help : {"/?", "/HELP", "HELP", "--help", "--version", ".qxv"})
        for (const QString& text : texts)
            EXPECT_TRUE(text.contains(QLatin1String(help))) << help;
}

// Only the first parameter is looked at, and the comparison is case-sensitive: "HELP" and "--HELP"
// are no terminal request.
TEST(CommandLine, HelpAndVersionForTheTerminalOnlyInTheFirstPlace)
{
    using Request = CommandLine::TerminalRequest;
    struct Case
    {
        std::vector<const char*> arguments;
        Request request;
    };
    const Case cases[] = {
        {{"vidora", "--help"}, Request::Help},
        {{"vidora", "-h"}, Request::Help},
        {{"vidora", "--version", "LIVE"}, Request::Version},
        {{"vidora"}, Request::None},
        {{"vidora", "HELP"}, Request::None}, // the usage box's form
        {{"vidora", "--HELP"}, Request::None},
        // In a password's place it is a password.
        {{"vidora", "LIVE", "127.0.0.2", "1", "2", "admin", "--help"}, Request::None},
        {{"vidora", "PLAY", "127.0.0.2", "1", "--version", "pw"}, Request::None},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        // The count excludes the closing nullptr, matching the usual argc/argv layout where
        // argv[argc] is null.
        EXPECT_EQ(CommandLine::TerminalRequestOf(int(c.arguments.size()), argv.data()), c.request)
            << c.arguments.size() << " " << (c.arguments.size() > 1 ? c.arguments[1] : "");
    }
}

// `masked` counts the program name at index 0. For a LIVE line the password is index 6: verb,
// address, camera, resolution and user name take indexes 1 to 5.
TEST(CommandLine, ParameterLinesMaskThePasswordPosition)
{
    struct Case
    {
        QStringList arguments;
        int masked; // index of the masked argument, -1 for none
    };
    const Case cases[] = {
        {Line({"LIVE", "127.0.0.2", "1", "2", "admin", "secret"}), 6},
        {Line({"GOTO", "127.0.0.2", "1", "10:00:00", "01/02/03", "admin", "secret"}), 7},
        {Line({"PLAY", "127.0.0.2", "1", "admin", "secret"}), 5},
        {Line({"ADMIN", "127.0.0.2", "admin", "secret"}), 4},
        // Malformed, yet the password is still not shown.
        {Line({"LIVE", "127.0.0.2", "x", "2", "admin", "secret"}), 6},
        {Line({"LIVE", "127.0.0.2", "1", "2", "secret"}), -1},
    };
    for (const Case& c : cases) {
        const QStringList lines = CommandLine::Parse(c.arguments).parameterLogLines();
        // One log line is expected per argument, program name included, numbered from 0.
        ASSERT_EQ(lines.size(), c.arguments.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QString prefix = QStringLiteral("Parameter (%1) = ").arg(i);
            const QString expected = prefix + (i == c.masked ? QStringLiteral("********") : c.arguments.at(i));
            EXPECT_EQ(lines.at(i), expected);
        }
        // With only five parameters, "secret" sits in the user name position and is shown; the
        // check applies only to cases with a masked index.
        EXPECT_FALSE(lines.join(u'\n').contains(u"secret") && c.masked >= 0);
    }
}

// A connection file must be an absolute path whose name contains ".qxv" in lower case. As
// "/tmp/a.qxv.bak" shows, anything after the extension is dropped from the returned path.
TEST(CommandLine, ConnectionFileIsAnAbsolutePathWithTheExactExtension)
{
    struct Case
    {
        QStringList arguments;
        const char* path;
    };
    const Case cases[] = {
        {Line({"/home/op/shop.qxv"}), "/home/op/shop.qxv"},
        {Line({"TCP_ONLY", "/srv/units/front door.qxv"}), "/srv/units/front door.qxv"},
        {Line({"/tmp/a.qxv.bak"}), "/tmp/a.qxv"},
        {Line({"shop.qxv"}), ""},          // relative: not a connection file
        {Line({"./shop.qxv"}), ""},        // relative
        {Line({"/home/op/shop.QXV"}), ""}, // the extension's case counts
        {Line({"/?"}), ""},
        {QStringList{QStringLiteral("/opt/vidora/bin.qxv/vidora")}, ""}, // the program itself is not looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::Parse(c.arguments).connectionFilePath(), QString::fromUtf8(c.path))
            << c.arguments.join(u' ').toStdString();
}

} // namespace

// The switch takes a layout name or a number from 0 to 7; 8, an empty value or an unknown word
// gives no layout. None of these changes the session outcome.
TEST(CommandLine, LayoutSwitchNamesTheLayoutShownAfterConnect)
{
    struct Case
    {
        const char* parameter;
        std::optional<int> layout;
    };
    const Case cases[] = {{"LAYOUT=SIXTEEN", 7},
                          {"layout=quad", 1},
                          {"LAYOUT=0", 0},
                          {"LAYOUT=7", 7},
                          {"LAYOUT=8", std::nullopt},
                          {"LAYOUT=", std::nullopt},
                          {"LAYOUT=ten", std::nullopt}};
    for (const Case& c : cases) {
        // The switch comes after the password, yet the credentials still fill their usual
        // positions.
        const CommandLine line = CommandLine::Parse(Line({"LIVE", "127.0.0.2", "1", "2", "demo", "demo", c.parameter}));
        EXPECT_EQ(line.outcome(), Outcome::Session) << c.parameter;
        EXPECT_EQ(line.layoutAfterConnect(), c.layout) << c.parameter;
        EXPECT_EQ(line.request().userName, QStringLiteral("demo")) << "the switch does not shift the credentials";
    }
    // Without the switch the optional stays empty, so no layout is chosen after connecting.
    EXPECT_FALSE(CommandLine::Parse(Line({"LIVE", "127.0.0.2", "1", "2"})).layoutAfterConnect());
}

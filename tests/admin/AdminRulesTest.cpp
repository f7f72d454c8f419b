/*
 * Tests the AdminRules functions: how ToggleRealm sets and clears the rights that go with each
 * realm, which realms RealmAt finds at a given x, the default rights of new users, built-in user
 * names, the pages each identity gets, the command lines for system settings, and the email record
 * texts. Rights are written as twelve '0' or '1' characters in the column order given above the
 * cases.
 */
#include "admin/AdminRules.h"

#include <gtest/gtest.h>

using namespace AdminRules;

namespace {

// Reads up to twelve characters, stopping early at the string's end. '1' gives 1 and any other
// character gives 0, and words past a short string stay 0.
Words FromDigits(const char* digits)
{
    Words words{};
    for (size_t i = 0; i < 12 && digits[i]; ++i)
        words[i] = digits[i] == '1' ? 1 : 0;
    return words;
}

// Writes '1' only for a word equal to 1, so any other value reads as '0'.
std::string Digits(const Words& words)
{
    std::string text;
    for (quint32 w : words)
        text += w == 1 ? '1' : '0';
    return text;
}

// Every one of the twelve realms is available.
std::array<bool, 12> All()
{
    std::array<bool, 12> a{};
    a.fill(true);
    return a;
}

} // namespace

TEST(AdminRules, EachToggleSetsAndClearsWhatGoesWithIt)
{
    struct Case
    {
        const char* before;
        int realm;
        bool own;
        const char* after;
        Notice notice;
        bool exportChanged;
    };
    //                 Live Play Telem Event Admin PWD PWOnce ViewAll MCI Export Web Text
    const Case cases[] = {
        {"110100000000", Play, false, "100000000000", Notice::None, false}, // Play cleared clears Event
        {"010000000000", Play, false, "000000000000", Notice::None, false},
        {"000000000000", Event, false, "010100000000", Notice::None, false}, // Event set sets Play
        {"010100000000", Event, false, "010000000000", Notice::None, false}, // Event cleared leaves Play
        {"000000000010", Admin, false, "100011000000", Notice::None, false}, // Admin: Live, PWD; Web off
        {"100011000000", Admin, false, "100001000000", Notice::None, false},
        {"100011000000", Admin, true, "100001000000", Notice::OwnAdminRemoved, false},
        {"000000000010", Pwd, false, "000001000000", Notice::None, false},    // PWD set clears Web
        {"000001100000", Pwd, false, "000000000000", Notice::None, false},    // PWD cleared clears PW Once
        {"000000000010", PwOnce, false, "000001100000", Notice::None, false}, // PW Once sets PWD, clears Web
        {"000001100000", PwOnce, false, "000001000000", Notice::None, false},
        {"000000000010", ViewAll, false, "000000010000", Notice::None, false},
        {"000000000010", Mci, false, "000000001000", Notice::None, false},
        {"000000000010", Export, false, "000000000100", Notice::None, false},
        {"000000000100", Export, true, "000000000000", Notice::None, true}, // own Export follows at once
        {"000000000000", Export, true, "000000000100", Notice::None, true},
        {"111111111100", Web, false, "111100000010", Notice::None, false},     // Web clears Admin..Export
        {"111111111100", Web, true, "111111111110", Notice::OwnWebSet, false}, // own: explained, reloaded
        {"000000000010", Web, false, "000000000000", Notice::None, false},
        {"000000000000", Live, false, "100000000000", Notice::None, false},
        {"000000000000", Telem, false, "001000000000", Notice::None, false},
        {"000000000000", Text, false, "000000000001", Notice::None, false},
    };
    // Every case must apply. Each one checks the words afterwards, the notice, and whether the
    // user's own Export right changed.
    for (const Case& c : cases) {
        Words words = FromDigits(c.before);
        const Toggle t = ToggleRealm(words, c.realm, c.own, All());
        // Names the failing case by its starting words and realm.
        const std::string where = std::string(c.before) + " realm " + std::to_string(c.realm);
        EXPECT_TRUE(t.applied) << where;
        EXPECT_EQ(Digits(words), c.after) << where;
        EXPECT_EQ(t.notice, c.notice) << where;
        EXPECT_EQ(t.ownExportChanged, c.exportChanged) << where;
    }
}

TEST(AdminRules, UnavailableRealmsAndClicksOutsideTheColumnsChangeNothing)
{
    // With Text unavailable, toggling Text does not apply. Realms 12 and -1 lie outside 0 to 11
    // and do not apply either, and the words stay as they were.
    std::array<bool, 12> eleven = All();
    eleven[Text] = false;
    Words words = FromDigits("110000000000");
    EXPECT_FALSE(ToggleRealm(words, Text, false, eleven).applied);
    EXPECT_FALSE(ToggleRealm(words, 12, false, All()).applied);
    EXPECT_FALSE(ToggleRealm(words, -1, false, All()).applied);
    EXPECT_EQ(Digits(words), "110000000000");

    // These checks fix the boundaries: x 55 finds no realm, the first realm column starts at 56,
    // and 714 is still the twelfth realm while 715 is past it.
    EXPECT_EQ(RealmAt(10), std::nullopt); // the name column
    EXPECT_EQ(RealmAt(55), std::nullopt);
    EXPECT_EQ(RealmAt(56), 0);
    EXPECT_EQ(RealmAt(110), 1);
    EXPECT_EQ(RealmAt(55 * 12 + 54), 11);
    EXPECT_EQ(RealmAt(55 * 13), std::nullopt); // beyond the twelfth realm column
}

TEST(AdminRules, NewUsersPagesAndCommandLines)
{
    // The flag adds the PWD, PW Once and MCI rights to the four rights every new user gets.
    EXPECT_EQ(Digits(NewUserWords(false)), "111100000000");
    EXPECT_EQ(Digits(NewUserWords(true)), "111111101000");
    EXPECT_TRUE(IsBuiltInUser(QStringLiteral("aDmIn")));
    EXPECT_TRUE(IsBuiltInUser(QStringLiteral("user")));
    // The name is matched whole, ignoring case, so "users" is not built in.
    EXPECT_FALSE(IsBuiltInUser(QStringLiteral("users")));

    struct PageCase
    {
        quint32 identity;
        bool mci;
        bool email, dialUp, system;
    };
    // For identity 4, the system page depends on the MCI flag (false without it, true with it).
    for (const PageCase c : {PageCase{4, false, true, false, false}, PageCase{4, true, true, false, true},
                             PageCase{3, true, false, false, false}, PageCase{8, true, true, true, true},
                             PageCase{9, true, true, false, true}, PageCase{10, false, true, true, false},
                             PageCase{11, true, true, true, true}, PageCase{12, true, true, false, true}}) {
        const Pages p = PagesFor(c.identity, c.mci);
        EXPECT_EQ(p.email, c.email) << c.identity;
        EXPECT_EQ(p.dialUp, c.dialUp) << c.identity;
        EXPECT_EQ(p.system, c.system) << c.identity << c.mci;
    }

    // In C++, "\\" is one backslash, so the fields are backslash-separated. PortCommand always
    // ends with the fixed field 8234, even when the port is empty.
    EXPECT_EQ(SystemNameCommand(QStringLiteral("Depot")), QStringLiteral("M\\SET\\SYSTEM_NAME\\Depot"));
    EXPECT_EQ(PortCommand(QStringLiteral("9000")), QStringLiteral("M\\SET\\PORT\\9000\\8234"));
    EXPECT_EQ(PortCommand(QString()), QStringLiteral("M\\SET\\PORT\\\\8234"));
    EXPECT_EQ(RelayCaptionCommand(QStringLiteral("Gate")), QStringLiteral("M\\SET\\RELAY_NAME\\Gate"));
    EXPECT_EQ(CameraTitleCommand(3, QStringLiteral("Yard")), QStringLiteral("M\\SET\\CAM_TITLE\\3\\Yard"));
}

TEST(AdminRules, EmailRecordTexts)
{
    // Recipients split at ';', and an empty text gives an empty list.
    EXPECT_EQ(SplitRecipients("a@x;b@y"), (QStringList{QStringLiteral("a@x"), QStringLiteral("b@y")}));
    EXPECT_EQ(SplitRecipients("a@x"), QStringList{QStringLiteral("a@x")});
    EXPECT_TRUE(SplitRecipients("").isEmpty());
    EXPECT_EQ(JoinRecipients({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}), QByteArray("A;B;C"));
    // A 600-character recipient joins to 511 bytes.
    EXPECT_EQ(JoinRecipients({QString(600, u'x')}).size(), 511);

    // A name without dots gives all zeros. Fields past the fourth are ignored, a 256 field becomes
    // 0, and a field that is not a number gives no address.
    EXPECT_EQ(ParseServerAddress(QStringLiteral("192.168.1.20")), (std::array<quint8, 4>{192, 168, 1, 20}));
    EXPECT_EQ(ParseServerAddress(QStringLiteral("mail")), (std::array<quint8, 4>{0, 0, 0, 0}));
    EXPECT_EQ(ParseServerAddress(QStringLiteral("1.2.3.4.5")), (std::array<quint8, 4>{1, 2, 3, 4}));
    EXPECT_EQ(ParseServerAddress(QStringLiteral("256.1.2.3")), (std::array<quint8, 4>{0, 1, 2, 3}));
    EXPECT_EQ(ParseServerAddress(QStringLiteral("10.x.0.1")), std::nullopt);
    EXPECT_EQ(ServerAddressText({10, 0, 0, 254}), QStringLiteral("10.0.0.254"));
    // A limit of 40 gives 39 characters from a 50-character text.
    EXPECT_EQ(FieldText(QString(50, u's'), 40).size(), 39);
}

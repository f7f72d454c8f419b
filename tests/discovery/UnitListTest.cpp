/*
 * Tests the list of units that answered a search and the way an address is chosen from it. Answers
 * are kept in arrival order with duplicates, up to MaximumUnits entries. NormaliseAddress drops
 * leading zeros from a dotted address of four numbers. It examines either only the first 15
 * characters or the whole text, and leaves anything else as it stands.
 */
#include "discovery/UnitList.h"

#include <gtest/gtest.h>

namespace {

using Check = UnitList::Check;

TEST(UnitList, AnswersStayInAnswerOrderWithDuplicates)
{
    UnitList list;
    ASSERT_TRUE(list.append(QStringLiteral("127.0.0.3"), QStringLiteral("Car park")));
    ASSERT_TRUE(list.append(QStringLiteral("127.0.0.2"), QStringLiteral("Front door")));
    // A duplicate answer is kept and listed again.
    ASSERT_TRUE(list.append(QStringLiteral("127.0.0.3"), QStringLiteral("Car park")));
    EXPECT_EQ(list.visibleTexts(false),
              (QStringList{QStringLiteral("Car park"), QStringLiteral("Front door"), QStringLiteral("Car park")}));
    EXPECT_EQ(list.visibleTexts(true),
              (QStringList{QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    list.clear();
    EXPECT_EQ(list.size(), 0);
}

TEST(UnitList, AFloodOfAnswersIsBounded)
{
    UnitList list;
    for (int i = 0; i < UnitList::MaximumUnits; ++i)
        ASSERT_TRUE(list.append(QStringLiteral("127.0.0.2"), QString::number(i)));
    // Once the limit is reached, further answers are refused and the list keeps the earlier ones.
    EXPECT_FALSE(list.append(QStringLiteral("127.0.0.9"), QStringLiteral("late")));
    EXPECT_EQ(list.size(), UnitList::MaximumUnits);
    EXPECT_EQ(list.units().last().name, QString::number(UnitList::MaximumUnits - 1));
}

TEST(UnitList, ChosenAddressNormalisesDottedAddresses)
{
    struct Case
    {
        const char* text;
        Check check;
        const char* expected;
    };
    const Case cases[] = {
        {"192.168.001.010:8234", Check::First15, "192.168.1.10:8234"},
        {"192.168.001.010:8234", Check::Whole, "192.168.1.10:8234"},
        {"010.000.000.002", Check::Whole, "10.0.0.2"}, // decimal, not octal
        {"127.0.0.2", Check::First15, "127.0.0.2"},
        {"unit.example:9000", Check::Whole, "unit.example:9000"}, // letters: unchanged
        {"unit7.example", Check::First15, "unit7.example"},
        // Only the first 15 characters are checked by the Local Units list; the tab checks everything.
        {"192.168.001.001x", Check::First15, "192.168.1.1"},
        {"192.168.001.001x", Check::Whole, "192.168.001.001x"},
        // Not four numbers: used as it stands rather than guessed at.
        {"1.2.3", Check::Whole, "1.2.3"},
        {"1..2.3", Check::Whole, "1..2.3"},
        {"99999999999.1.1.1", Check::Whole, "99999999999.1.1.1"},
        {":8234", Check::Whole, ":8234"},
        {"", Check::Whole, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitList::NormaliseAddress(QString::fromUtf8(c.text), c.check), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(UnitList, ChosenAddressByIndex)
{
    UnitList list;
    // The stored address keeps its zeros; they are removed only when an address is chosen.
    list.append(QStringLiteral("010.000.000.003"), QStringLiteral("Shop"));
    EXPECT_EQ(list.chosenAddress(0, Check::First15), QStringLiteral("10.0.0.3"));
    // An index outside the list, including a negative one, gives an empty address.
    EXPECT_EQ(list.chosenAddress(1, Check::First15), QString());
    EXPECT_EQ(list.chosenAddress(-1, Check::Whole), QString());
}

} // namespace

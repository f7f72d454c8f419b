#include "diagnostics/KeySequenceMatcher.h"

#include <gtest/gtest.h>

namespace {

// Feeds a string key by key and returns how often the sequence completed.
int completions(KeySequenceMatcher& m, const QString& keys)
{
    int n = 0;
    for (QChar k : keys)
        n += m.feed(k) ? 1 : 0;
    return n;
}

struct Case
{
    const char* keys;
    int completions;
};

class KeySequenceMatcherTest : public ::testing::TestWithParam<Case>
{};

TEST_P(KeySequenceMatcherTest, MatchesKeyByKey)
{
    KeySequenceMatcher m(QStringLiteral("KWIVR"));
    EXPECT_EQ(completions(m, QString::fromLatin1(GetParam().keys)), GetParam().completions) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeySequenceMatcherTest,
                         ::testing::Values(Case{"KWIVR", 1}, Case{"kwivr", 1}, Case{"KWIVRKWIVR", 2},
                                           // The repeated first letter resets and is not counted.
                                           Case{"KWIKWIVR", 0},
                                           // After the reset a fresh whole sequence still works.
                                           Case{"KWIKWIVRKWIVR", 1}, Case{"KKWIVR", 0}, Case{"XKWIVR", 1},
                                           Case{"KWIV", 0}, Case{"KWIVX", 0}, Case{"", 0}));

TEST(KeySequenceMatcher, PositionAdvancesAndResets)
{
    KeySequenceMatcher m(QStringLiteral("ZOMAF"));
    m.feed(QLatin1Char('Z'));
    m.feed(QLatin1Char('O'));
    EXPECT_EQ(m.position(), 2);
    m.feed(QLatin1Char('Z'));
    EXPECT_EQ(m.position(), 0);
}

} // namespace

/*
 * Tests PosKeyword's static Matches on one line, and an armed keyword that matchAndDisarm seeks in
 * a list of lines, giving the index of the first line holding it. Matching ignores letter case,
 * finds the keyword inside a longer line, and never matches an empty keyword.
 */
#include "video/PosKeyword.h"

#include <gtest/gtest.h>

TEST(PosKeyword, MatchesInAnyLetterCaseAndAnEmptyKeywordNever)
{
    const struct
    {
        const char* line;
        const char* keyword;
        bool matches;
    } cases[] = {
        {"2 x ZEBRA CAKE @1.99", "2 x zebra cake @1.99", true},
        {"2 x zebra cake @1.99", "ZEBRA", true},
        {"  TOTAL   12.00", "total   12.00", true},
        {"TOTAL", "TOTAL 12.00", false},
        {"SUBTOTAL", "", false},
        {"", "", false},
        {"", "A", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PosKeyword::Matches(QLatin1String(c.line), QLatin1String(c.keyword)), c.matches)
            << c.line << " / " << c.keyword;
        PosKeyword keyword;
        keyword.arm(QLatin1String(c.keyword));
        // "OTHER" comes first, so any match here is at index 1.
        EXPECT_EQ(keyword.matchAndDisarm({QStringLiteral("OTHER"), QLatin1String(c.line)}).has_value(), c.matches)
            << c.line << " / " << c.keyword;
        // A match disarms; a miss, the empty keyword included, leaves the keyword armed.
        EXPECT_EQ(keyword.armed(), !c.matches) << c.line << " / " << c.keyword;
    }
}

TEST(PosKeyword, TheFirstLineThatHoldsItDisarmsItOncePerArming)
{
    PosKeyword keyword;
    const QStringList lines{QStringLiteral("MILK 1L"), QStringLiteral("ZEBRA CAKE"), QStringLiteral("zebra cake")};
    // Not armed at first.
    EXPECT_FALSE(keyword.matchAndDisarm(lines).has_value());
    keyword.arm(QStringLiteral("Zebra Cake"));
    // Index 1 is the first line holding it in any case, though index 2 holds it too.
    EXPECT_EQ(keyword.matchAndDisarm(lines), std::optional<qsizetype>(1));
    EXPECT_FALSE(keyword.armed());
    // Once: the same text again finds nothing until the next arming.
    EXPECT_FALSE(keyword.matchAndDisarm(lines).has_value());
    keyword.arm(QStringLiteral("zebra cake"));
    // A miss keeps the arming, so the next call still finds index 1.
    EXPECT_FALSE(keyword.matchAndDisarm({QStringLiteral("MILK 1L")}).has_value());
    EXPECT_TRUE(keyword.armed());
    EXPECT_EQ(keyword.matchAndDisarm(lines), std::optional<qsizetype>(1));
    keyword.arm(QStringLiteral("ZEBRA"));
    // disarm drops an arming that never matched.
    keyword.disarm();
    EXPECT_FALSE(keyword.matchAndDisarm(lines).has_value());
}

/*
 * Checks UnitIdentity's text and lookup helpers against tables of codes, including the fallbacks
 * for codes it does not know.
 */
#include "session/UnitIdentity.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(UnitIdentity, VersionTexts)
{
    // The last two rows show that 0x104000 and 0 both print the same fallback text rather than a
    // version.
    const std::pair<quint32, const char*> cases[] = {
        {0x202002, "2.2 (002)"},  {0x202003, "2.2 (003)"},  {0x104001, "1.4 (001)"},
        {0x1A0FFF, "1.a0 (fff)"}, {0x104000, "< 1.4(001)"}, {0, "< 1.4(001)"},
    };
    for (const auto& [version, text] : cases)
        EXPECT_EQ(UnitIdentity::FormatVersion(version), QString::fromUtf8(text)) << std::hex << version;
}

TEST(UnitIdentity, ModelNamesAndUnknownCodes)
{
    QStringList names;
    // Codes 1 to 13 each need a name of their own; 0, 14 and the largest value fall back to
    // UNKNOWN.
    for (quint32 code = 1; code <= 13; ++code) {
        const QString name = UnitIdentity::ModelName(code);
        EXPECT_NE(name, QStringLiteral("UNKNOWN")) << code;
        EXPECT_FALSE(names.contains(name)) << code;
        names << name;
    }
    for (quint32 code : {0u, 14u, 0xFFFFFFFFu})
        EXPECT_EQ(UnitIdentity::ModelName(code), QStringLiteral("UNKNOWN")) << code;
}

TEST(UnitIdentity, EventCopyingModels)
{
    for (quint32 code = 0; code <= 20; ++code) {
        // Within 0 to 20 only code 4 and codes from 10 up may copy events.
        const bool expected = code == 4 || code >= 10;
        EXPECT_EQ(UnitIdentity::CanCopyEvents(code), expected) << code;
    }
}

TEST(UnitIdentity, VideoStandards)
{
    EXPECT_EQ(UnitIdentity::PixelAspect(0), 59.0 / 54.0);
    EXPECT_EQ(UnitIdentity::PixelAspect(1), 10.0 / 11.0);
    // An unknown standard such as 7 takes the PAL ratio, matching the line that says to assume
    // PAL.
    EXPECT_EQ(UnitIdentity::PixelAspect(7), 59.0 / 54.0);
    EXPECT_EQ(UnitIdentity::VideoStandardLine(0), QStringLiteral("Video standard is PAL"));
    EXPECT_EQ(UnitIdentity::VideoStandardLine(1), QStringLiteral("Video standard is NTSC"));
    EXPECT_EQ(UnitIdentity::VideoStandardLine(2), QStringLiteral("Video standard is UNKNOWN, assume PAL"));
}

} // namespace

#include "protocol/UnitClock.h"

#include "tests/support/CalendarTime.h"

#include <ctime>
#include <gtest/gtest.h>

using namespace UnitClock;

namespace {

// Independent reference: the C library's UTC conversion (proleptic Gregorian, agrees with the unit's
// every-fourth-year rule for 1970-2099).
qint64 ReferenceSeconds(const Tm& cal)
{
    std::tm t{};
    t.tm_year = cal.year;
    t.tm_mon = cal.mon;
    t.tm_mday = cal.mday;
    t.tm_hour = cal.hour;
    t.tm_min = cal.min;
    t.tm_sec = cal.sec;
    return qint64(timegm(&t));
}

} // namespace

TEST(UnitClock, MonthStartTableMatchesTheFourYearCycle)
{
    const qint16* table = MonthStartTable();
    const qint16 expectedStart[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365, 396, 424, 455};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table[i], expectedStart[i]) << i;
    EXPECT_EQ(table[24], 730);
    EXPECT_EQ(table[25], 761);
    EXPECT_EQ(table[26], 790); // 1972 is the leap year of the cycle
    EXPECT_EQ(table[36], 1096);
    EXPECT_EQ(table[37], 1127);
    EXPECT_EQ(table[38], 1155);
    EXPECT_EQ(table[39], 1186);
    EXPECT_EQ(table[46], 1400);
    EXPECT_EQ(table[47], 1430);
    EXPECT_EQ(table[48], 1461);
}

TEST(UnitClock, WorkedExample)
{
    const Tm cal = CalendarTime(2004, 3, 15, 10, 20, 30);
    EXPECT_EQ(DaysSince1970(cal), 12492);
    EXPECT_EQ(TmToTimeT(cal), 1079346030);
    EXPECT_EQ(TmToUnitTime(cal), (UnitTime{1079346030, 0}));

    const Tm back = TimeTToTm(1079346030);
    Tm expected = cal;
    expected.wday = 1; // Monday
    expected.yday = 31 + 29 + 14;
    expected.isdst = -1;
    EXPECT_EQ(back, expected);
}

TEST(UnitClock, LeapDaysConvertBothWays)
{
    struct Case
    {
        int year, month, day;
        int wday, yday;
    };
    const Case cases[] = {
        {1972, 2, 29, 2, 59},   // Tuesday
        {2000, 2, 29, 2, 59},   // Tuesday
        {2004, 12, 31, 5, 365}, // Friday, last day of a leap year
        {1973, 12, 31, 1, 364}, // end of a cycle
        {1974, 1, 1, 2, 0},     // start of the next cycle
    };
    for (const Case& c : cases) {
        const Tm cal = CalendarTime(c.year, c.month, c.day, 23, 59, 58);
        const qint32 seconds = TmToTimeT(cal);
        EXPECT_EQ(seconds, ReferenceSeconds(cal)) << c.year << '-' << c.month << '-' << c.day;
        Tm expected = cal;
        expected.wday = c.wday;
        expected.yday = c.yday;
        expected.isdst = -1;
        EXPECT_EQ(TimeTToTm(seconds), expected) << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(UnitClock, Year2100CountsAsLeapYear)
{
    // The four-year rule has no century exception: 2100-02-29 exists and is one day before 2100-03-01.
    EXPECT_EQ(DaysSince1970(CalendarTime(2100, 3, 1)) - DaysSince1970(CalendarTime(2100, 2, 28)), 2);
    EXPECT_EQ(DaysSince1970(CalendarTime(2100, 2, 29)), DaysSince1970(CalendarTime(2100, 2, 28)) + 1);
    // The real calendar skips it, so the unit's count is one day ahead of the Gregorian one from March.
    EXPECT_EQ(qint64(DaysSince1970(CalendarTime(2100, 3, 1))) * 86400,
              ReferenceSeconds(CalendarTime(2100, 3, 1)) + 86400);
}

TEST(UnitClock, ReceivedDstAndZoneBitsShiftTheShownTime)
{
    const qint32 base = TmToTimeT(CalendarTime(2010, 6, 1, 12, 0, 0));
    struct Case
    {
        const char* name;
        quint32 flags;
        int hour;
        int isdst;
    };
    const Case cases[] = {
        {"no shift", 0x000, 12, 0},
        {"dst 1 hour", 0x100, 13, 1},
        {"dst 3 hours", 0x300, 15, 3},
        {"zone -1", 0x3Fu << 10, 11, 0},
        {"zone +2", 2u << 10, 14, 0},
        {"zone -32", 0x20u << 10, 4, 0}, // 12 - 32 hours: the day before, 04:00
        {"zone -1 and dst 1", (0x3Fu << 10) | 0x100, 12, 1},
        {"dst unknown bit ignored", DstUnknownFlag, 12, 0},
    };
    for (const Case& c : cases) {
        const Tm cal = UnitTimeToTm({base, c.flags});
        EXPECT_EQ(cal.hour, c.hour) << c.name;
        EXPECT_EQ(cal.isdst, c.isdst) << c.name;
        EXPECT_EQ(cal.min, 0) << c.name;
    }
    EXPECT_EQ(UnitTimeToTm({base, 0x20u << 10}).mday, 31);
}

TEST(UnitClock, DstCalendarTimeRoundTrips)
{
    const Tm cal = CalendarTime(2006, 7, 14, 0, 30, 0, 1);
    const UnitTime time = TmToUnitTime(cal);
    Tm noDst = cal;
    noDst.isdst = 0;
    EXPECT_EQ(time.seconds, TmToTimeT(noDst) - 3600);
    EXPECT_EQ(time.flags, 0x100u);

    Tm expected = cal;
    expected.wday = 5;
    expected.yday = 194;
    EXPECT_EQ(UnitTimeToTm(time), expected);

    // DST unknown (-1) and none (0) leave the seconds alone and set no bits.
    Tm unknown = cal;
    unknown.isdst = -1;
    EXPECT_EQ(TmToUnitTime(unknown), (UnitTime{TmToTimeT(noDst), 0}));
}

TEST(UnitClock, TimeTToUnitTimeCarriesNoFlags)
{
    EXPECT_EQ(TimeTToUnitTime(1079346030), (UnitTime{1079346030, 0}));
    EXPECT_EQ(TimeTToUnitTime(1079346030).toU64(), (quint64(1079346030) << 32));
}

TEST(UnitClock, RoundTripsOverTheSupportedRange)
{
    // A stride that is prime to every calendar period visits all times of day, weekdays and months.
    for (qint64 seconds = 0; seconds <= 0x7FFFFFFF; seconds += 7919 * 127) {
        const Tm cal = TimeTToTm(qint32(seconds));
        ASSERT_EQ(TmToTimeT(cal), seconds);
        ASSERT_EQ(ReferenceSeconds(cal), seconds);
        std::tm reference{};
        const std::time_t t = std::time_t(seconds);
        gmtime_r(&t, &reference);
        ASSERT_EQ(cal.wday, reference.tm_wday) << seconds;
        ASSERT_EQ(cal.yday, reference.tm_yday) << seconds;
        const Tm shown = UnitTimeToTm(TmToUnitTime(cal));
        Tm expected = cal;
        expected.isdst = 0;
        ASSERT_EQ(shown, expected) << seconds;
    }
    const Tm last = TimeTToTm(0x7FFFFFFF);
    EXPECT_EQ(last.year, 138);
    EXPECT_EQ(last.mon, 0);
    EXPECT_EQ(last.mday, 19);
    EXPECT_EQ(last.hour, 3);
    EXPECT_EQ(last.min, 14);
    EXPECT_EQ(last.sec, 7);
}

TEST(UnitClock, OutOfRangeInputsStayBounded)
{
    // Before 1970 and past 2038 have no meaningful date; the conversions must still not read outside
    // the month table (checked by the sanitizers) and must give a date on the calendar grid.
    const Tm negative = TimeTToTm(-1);
    EXPECT_GE(negative.mon, 0);
    EXPECT_LE(negative.mon, 11);
    EXPECT_EQ(DaysSince1970(CalendarTime(1969, 12, 31)), -1);
    EXPECT_EQ(DaysSince1970(CalendarTime(1970, 13, 1)), 365); // month 12 is January of the next year
    EXPECT_EQ(DaysSince1970(CalendarTime(1970, 0, 1)), -31);  // month -1 is December of the year before
    (void)UnitTimeToTm({0x7FFFFFFF, 0x3Fu << 8});
}

TEST(UnitClock, FormatVersion)
{
    EXPECT_EQ(FormatVersion(0x202002), QStringLiteral("2.2 (002)"));
    EXPECT_EQ(FormatVersion(0x104001), QStringLiteral("1.4 (001)"));
    EXPECT_EQ(FormatVersion(0xABCDEFFF), QStringLiteral("abc.de (fff)"));
    EXPECT_EQ(FormatVersion(0x104000), QStringLiteral("< 1.4(001)"));
    EXPECT_EQ(FormatVersion(0), QStringLiteral("< 1.4(001)"));
}

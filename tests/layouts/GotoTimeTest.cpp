/*
 * Exercises GotoTime, which turns the go-to time and date texts into a seconds count and turns
 * moments back into texts for the panel's fields. Date order is an int: 0 for month-day-year, 1
 * for day-month-year and 2 for year-month-day, taken from a format string or a locale.
 * GetTimeTFromGotoFields reports unfinished texts as TimeIncomplete or DateIncomplete and
 * out-of-range fields as Invalid, logging a line that names the bad field. SetGotoControls and
 * SetGotoControlsToLocalTime go the other way, writing texts in the locale's order and separators;
 * one test reads them back to the same moment.
 */
#include "session/GotoTime.h"

#include "tests/support/CalendarTime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using GotoTime::Failure;

TEST(GotoTimeTest, DateOrderFromFormats)
{
    // The order comes from where the month, day and year letters stand. Upper-case letters read
    // the same as lower case, and an empty format gives 0.
    const std::vector<std::pair<QString, int>> cases{
        {QStringLiteral("M/d/yy"), 0},
        {QStringLiteral("MM/dd/yyyy"), 0},
        {QStringLiteral("dd/MM/yyyy"), 1},
        {QStringLiteral("d.M.yy"), 1},
        {QStringLiteral("yyyy-MM-dd"), 2},
        {QStringLiteral("yy/MM/dd"), 2},
        {QStringLiteral("YYYY.MM.DD"), 2},
        {QString(), 0},
        // A missing letter counts as position 0: year first, then no month at all.
        {QStringLiteral("dd yy"), 0},
    };
    // Each format prints on failure, so a failing row can be identified.
    for (const auto& [format, order] : cases)
        EXPECT_EQ(GotoTime::DateOrderFromFormat(format), order) << format.toStdString();
}

TEST(GotoTimeTest, DateOrderFromLocales)
{
    struct Case
    {
        QLocale locale;
        int order;
        QChar dateSeparator;
    };
    // Order and separator per locale: US is month first with '/', UK is day first with '/',
    // Germany is day first with '.', and Sweden and Japan are year first with '-' and '/'.
    const std::vector<Case> cases{
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, QLatin1Char('/')},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 1, QLatin1Char('/')},
        {QLocale(QLocale::German, QLocale::Germany), 1, QLatin1Char('.')},
        {QLocale(QLocale::Swedish, QLocale::Sweden), 2, QLatin1Char('-')},
        {QLocale(QLocale::Japanese, QLocale::Japan), 2, QLatin1Char('/')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GotoTime::DateOrder(c.locale), c.order) << c.locale.name().toStdString();
        EXPECT_EQ(GotoTime::DateSeparator(c.locale), c.dateSeparator) << c.locale.name().toStdString();
    }
}

TEST(GotoTimeTest, ThirtyFirstOfFebruaryLandsOnSecondOfMarch)
{
    // Expected moment: 2 March 2004, 10:20:30.
    const qint32 expected = UnitClock::TmToTimeT(CalendarTime(2004, 3, 2, 10, 20, 30));
    const std::vector<std::pair<QString, int>> dates{
        {QStringLiteral("31/02/04"), GotoTime::DayMonthYear},
        {QStringLiteral("02/31/04"), GotoTime::MonthDayYear},
        {QStringLiteral("04-02-31"), GotoTime::YearMonthDay},
    };
    // The same day is written in each of the three orders. The Tm fields use a zero-based month (2
    // for March) and years since 1900 (104 for 2004).
    for (const auto& [date, order] : dates) {
        const GotoTime::Result result = GotoTime::GetTimeTFromGotoFields(QStringLiteral("10:20:30"), date, order);
        ASSERT_EQ(result.failure, Failure::None) << date.toStdString();
        EXPECT_EQ(result.timeT, expected);
        const UnitClock::Tm back = UnitClock::TimeTToTm(result.timeT);
        EXPECT_EQ(back.mday, 2);
        EXPECT_EQ(back.mon, 2);
        EXPECT_EQ(back.year, 104);
    }
}

TEST(GotoTimeTest, DateGroupsFollowTheOrder)
{
    struct Case
    {
        int order;
        const char* line;
    };
    for (const Case& c : {Case{0, "Date Format = MDY"}, Case{1, "Date Format = DMY"}, Case{2, "Date Format = YMD"}}) {
        LogCapture log;
        // The same text means three different days.
        const auto result =
            GotoTime::GetTimeTFromGotoFields(QStringLiteral("00:00:00"), QStringLiteral("05/06/07"), c.order);
        ASSERT_EQ(result.failure, Failure::None);
        const UnitClock::Tm cal = UnitClock::TimeTToTm(result.timeT);
        const int expected[3][3] = {{2007, 5, 6}, {2007, 6, 5}, {2005, 6, 7}};
        EXPECT_EQ(cal.year + 1900, expected[c.order][0]);
        EXPECT_EQ(cal.mon + 1, expected[c.order][1]);
        EXPECT_EQ(cal.mday, expected[c.order][2]);
        EXPECT_EQ(log.count(QLatin1String(c.line)), 1);
    }
}

TEST(GotoTimeTest, ValidationFailures)
{
    struct Case
    {
        const char* time;
        const char* date; // day/month/year
        const char* line;
    };
    // Each edge is rejected: hour 24, minute 60, second 60, day 0 or 32, month 0 or 13. In the
    // second row every field is bad, and the hours line is the one expected.
    const std::vector<Case> cases{
        {"24:00:00", "01/01/04", "ValidateTimeAndDate : Hours invalid"},
        {"24:61:61", "00/13/04", "ValidateTimeAndDate : Hours invalid"},
        {"12:60:00", "01/01/04", "ValidateTimeAndDate : Minutes invalid"},
        {"12:00:60", "01/01/04", "ValidateTimeAndDate : Seconds invalid"},
        {"12:00:00", "00/01/04", "ValidateTimeAndDate : Day invalid"},
        {"12:00:00", "32/01/04", "ValidateTimeAndDate : Day invalid"},
        {"12:00:00", "15/13/04", "ValidateTimeAndDate : Month invalid"},
        {"12:00:00", "15/00/04", "ValidateTimeAndDate : Month invalid"},
    };
    // A new LogCapture per case, so each count covers a single call.
    for (const Case& c : cases) {
        LogCapture log;
        const auto result =
            GotoTime::GetTimeTFromGotoFields(QLatin1String(c.time), QLatin1String(c.date), GotoTime::DayMonthYear);
        EXPECT_EQ(result.failure, Failure::Invalid) << c.time << " " << c.date;
        EXPECT_EQ(log.count(QLatin1String(c.line)), 1) << c.time << " " << c.date;
    }
}

TEST(GotoTimeTest, IncompleteFieldsYieldNothing)
{
    const auto order = GotoTime::DayMonthYear;
    // A time with too few digits, or with the mask's '_' blank left in it, is incomplete. A date
    // holding a space or '+' is incomplete. When both texts are empty, the time is the one
    // reported.
    EXPECT_EQ(GotoTime::GetTimeTFromGotoFields(QStringLiteral("12:3"), QStringLiteral("01/01/04"), order).failure,
              Failure::TimeIncomplete);
    EXPECT_EQ(GotoTime::GetTimeTFromGotoFields(QStringLiteral("12:3_:00"), QStringLiteral("01/01/04"), order).failure,
              Failure::TimeIncomplete);
    EXPECT_EQ(GotoTime::GetTimeTFromGotoFields(QStringLiteral("12:30:00"), QStringLiteral("01/ 1/"), order).failure,
              Failure::DateIncomplete);
    EXPECT_EQ(GotoTime::GetTimeTFromGotoFields(QStringLiteral("12:30:00"), QStringLiteral("01/+1/04"), order).failure,
              Failure::DateIncomplete);
    EXPECT_EQ(GotoTime::GetTimeTFromGotoFields(QString(), QString(), order).failure, Failure::TimeIncomplete);
}

TEST(GotoTimeTest, ValidationClampsTheYear)
{
    // An out-of-range year is clamped, not rejected: 2100 becomes tm year 137 (2037) and 1890
    // becomes 0 (1900). Validation still returns true.
    UnitClock::Tm late = CalendarTime(2100, 1, 1, 0, 0, 0);
    ASSERT_TRUE(GotoTime::ValidateTimeAndDate(late));
    EXPECT_EQ(late.year, 137);
    UnitClock::Tm early = CalendarTime(1890, 1, 1, 0, 0, 0);
    ASSERT_TRUE(GotoTime::ValidateTimeAndDate(early));
    EXPECT_EQ(early.year, 0);
}

TEST(GotoTimeTest, GotoStartMarksDaylightSavingUnknown)
{
    const qint32 t = UnitClock::TmToTimeT(CalendarTime(2004, 3, 2, 10, 20, 30));
    LogCapture log;
    // The start keeps the seconds and sets flag 0x80, the flag PlayState's log calls DST Unknown.
    // The log gives the seconds and then the time with the date day first.
    const UnitClock::UnitTime from = GotoTime::GotoStartTime(t);
    EXPECT_EQ(from.seconds, t);
    EXPECT_EQ(from.flags, 0x80u);
    EXPECT_EQ(log.count(QStringLiteral("GotoTime = %1").arg(t)), 1);
    EXPECT_EQ(log.count(QStringLiteral("GotoTime = 10:20:30 02/03/2004")), 1);
}

TEST(GotoTimeTest, LocalTimeTextsFollowTheLocale)
{
    const QDateTime when(QDate(2004, 3, 15), QTime(9, 5, 7));
    struct Case
    {
        QLocale locale;
        const char* date;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::English, QLocale::UnitedStates), "03/15/04"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "15/03/04"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "04-03-15"},
    };
    for (const Case& c : cases) {
        // The second argument selects the fields: 2 for both, 0 for time only, 1 for date only.
        // Dates use two-digit years in each locale's order and separator.
        const auto both = GotoTime::SetGotoControlsToLocalTime(when, 2, c.locale);
        EXPECT_EQ(both.date, std::optional<QString>(QLatin1String(c.date))) << c.locale.name().toStdString();
        ASSERT_TRUE(both.time.has_value());
        const QChar sep = GotoTime::TimeSeparator(c.locale);
        EXPECT_EQ(*both.time, QStringLiteral("09") + sep + QStringLiteral("05") + sep + QStringLiteral("07"));
    }
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const auto timeOnly = GotoTime::SetGotoControlsToLocalTime(when, 0, us);
    EXPECT_TRUE(timeOnly.time.has_value());
    EXPECT_FALSE(timeOnly.date.has_value());
    const auto dateOnly = GotoTime::SetGotoControlsToLocalTime(when, 1, us);
    EXPECT_FALSE(dateOnly.time.has_value());
    EXPECT_TRUE(dateOnly.date.has_value());
}

// Texts of the command line and of connection files: the time keeps its digits with characters 3 and 6
// replaced by the locale's time separator; the date, given day first, is rewritten in the locale's order
// with its date separator; and what was written reads back as the moment it named.
TEST(GotoTimeTest, TextsFromTheCommandLineAreRewrittenInTheLocaleOrder)
{
    struct Case
    {
        QLocale locale;
        const char* time;
        const char* date;
        const char* dateShown;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::English, QLocale::UnitedStates), "10.20.30", "15/03/04", "03/15/04"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "10:20:30", "15-03-04", "15/03/04"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "10-20-30", "15/03/04", "04-03-15"},
        {QLocale(QLocale::German, QLocale::Germany), "10:20:30", "15/03/04", "15.03.04"},
    };
    for (const Case& c : cases) {
        const std::string name = c.locale.name().toStdString();
        LogCapture log;
        // The time's third and sixth characters become the locale's time separator. The day-first
        // date is reordered for the locale, and reading both texts back in the locale's order
        // gives 15 March 2004, 10:20:30.
        const auto texts = GotoTime::SetGotoControls(QLatin1String(c.time), QLatin1String(c.date), c.locale);
        EXPECT_EQ(log.count(QStringLiteral("SetGotoControls(Using strings)")), 1) << name;
        const QChar sep = GotoTime::TimeSeparator(c.locale);
        EXPECT_EQ(texts.time, std::optional<QString>(QStringLiteral("10") + sep + QStringLiteral("20") + sep +
                                                     QStringLiteral("30")))
            << name;
        EXPECT_EQ(texts.date, std::optional<QString>(QLatin1String(c.dateShown))) << name;
        const auto result = GotoTime::GetTimeTFromGotoFields(*texts.time, *texts.date, GotoTime::DateOrder(c.locale));
        ASSERT_EQ(result.failure, Failure::None) << name;
        EXPECT_EQ(result.timeT, UnitClock::TmToTimeT(CalendarTime(2004, 3, 15, 10, 20, 30))) << name;
    }

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A one-character time passes through unchanged, and an empty date still yields a date text.
    // The pair reads back as TimeIncomplete.
    const auto shortTexts = GotoTime::SetGotoControls(QStringLiteral("1"), QString(), us);
    EXPECT_EQ(shortTexts.time, std::optional<QString>(QStringLiteral("1")));
    EXPECT_EQ(GotoTime::GetTimeTFromGotoFields(*shortTexts.time, *shortTexts.date, 0).failure, Failure::TimeIncomplete);
}

TEST(GotoTimeTest, ZeroPrefixedString)
{
    // The value is cut to its last `width` digits or zero-padded to `width`: 2004 at width 2 gives
    // "04", 7 at width 4 gives "0007", and width 0 gives an empty text.
    EXPECT_EQ(GotoTime::ZeroPrefixedString(5, 2), QStringLiteral("05"));
    EXPECT_EQ(GotoTime::ZeroPrefixedString(2004, 2), QStringLiteral("04"));
    EXPECT_EQ(GotoTime::ZeroPrefixedString(7, 4), QStringLiteral("0007"));
    EXPECT_EQ(GotoTime::ZeroPrefixedString(123, 0), QString());
}

TEST(GotoTimeTest, InputMasksUseTheSeparators)
{
    // In Qt input masks each 0 accepts an optional digit, the separator is literal, and ";_" makes
    // '_' the blank character. That is why a '_' left in a field makes the time incomplete.
    EXPECT_EQ(GotoTime::TimeInputMask(QLatin1Char(':')), QStringLiteral("00:00:00;_"));
    EXPECT_EQ(GotoTime::DateInputMask(QLatin1Char('.')), QStringLiteral("00.00.00;_"));
}

} // namespace

/*
 * Writes unit calendar times as two-digit groups joined by the chosen separators, with the date
 * groups in the chosen order.
 */
#include "search/DateFormat.h"

#include "session/GotoTime.h"

namespace {

QString Two(int value)
{
    return GotoTime::ZeroPrefixedString(value, 2);
}

} // namespace

QString DateFormat::time(const UnitClock::Tm& cal) const
{
    return Two(cal.hour) + timeSeparator + Two(cal.min) + timeSeparator + Two(cal.sec);
}

QString DateFormat::date(const QString& day, const QString& month, const QString& year) const
{
    if (order == GotoTime::DayMonthYear)
        return day + dateSeparator + month + dateSeparator + year;
    if (order == GotoTime::YearMonthDay)
        return year + dateSeparator + month + dateSeparator + day;
    // Any order other than the two named, including the default 1, writes the month first.
    return month + dateSeparator + day + dateSeparator + year;
}

QString DateFormat::listDate(const UnitClock::Tm& cal) const
{
    // Tm counts years from 1900 and months from 0, so mon 0 is written "01". The two-digit year
    // keeps only the last two digits of the full year.
    const int year = cal.year + 1900;
    return date(Two(cal.mday), Two(cal.mon + 1), fourDigitYear ? QString::number(year) : Two(year % 100));
}

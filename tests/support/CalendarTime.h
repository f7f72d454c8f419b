#pragma once

#include "protocol/UnitClock.h"

// A unit clock calendar time written the way people write dates: the full year and months from 1.
inline UnitClock::Tm CalendarTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                  int isdst = 0)
{
    UnitClock::Tm cal;
    cal.year = year - 1900;
    cal.mon = month - 1;
    cal.mday = day;
    cal.hour = hour;
    cal.min = minute;
    cal.sec = second;
    cal.isdst = isdst;
    return cal;
}

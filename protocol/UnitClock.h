#pragma once

#include <QString>
#include <QtGlobal>

// The unit's clock: seconds since 1970 on the unit's wall clock plus a flags word. No time-zone shift is
// ever applied on this side: a typed time is sent as typed, a received time is shown as the unit shows it.
namespace UnitClock {

inline constexpr quint32 DstUnknownFlag = 0x80; // UNIT_TIME_DST_UNKNOWN
inline constexpr quint64 OpenEnd = 0xFFFFFFFFFFFFFFFFull;

struct UnitTime
{
    qint32 seconds = 0;
    quint32 flags = 0;

    // seconds x 2^32 + flags, as carried on the wire (big-endian) and in converted messages.
    quint64 toU64() const { return (quint64(quint32(seconds)) << 32) | flags; }
    static UnitTime fromU64(quint64 value) { return {qint32(quint32(value >> 32)), quint32(value)}; }
    friend bool operator==(const UnitTime&, const UnitTime&) = default;
};

// The C broken-down time record: month 0-11, year since 1900, day of week 0 = Sunday, DST flag
// positive = that many daylight-saving hours, 0 none, -1 unknown.
struct Tm
{
    int sec = 0;
    int min = 0;
    int hour = 0;
    int mday = 1;
    int mon = 0;
    int year = 70;
    int wday = 4;
    int yday = 0;
    int isdst = 0;
    friend bool operator==(const Tm&, const Tm&) = default;
};

// Days from 1970-01-01 to the first of each month of the four-year cycle 1970..1973; entry 48 = 1461.
const qint16* MonthStartTable();

// The conversions follow the unit's arithmetic exactly (truncating division, signed 32-bit seconds, every
// fourth year a leap year) and are meaningful for 1970 to 2099. Inputs outside that range give bounded,
// wrapped results and never read outside the month table.
qint32 DaysSince1970(const Tm& cal);
qint32 TmToTimeT(const Tm& cal);
UnitTime TmToUnitTime(const Tm& cal);
UnitTime TimeTToUnitTime(qint32 seconds);
Tm TimeTToTm(qint32 seconds);
Tm UnitTimeToTm(UnitTime time);

// A unit application version word as "major.minor (build)" in hexadecimal (major bits 20-31, minor 12-19,
// build 0-11): 0x202002 gives "2.2 (002)". Versions up to 0x104000 predate the version report and give
// "< 1.4(001)".
QString FormatVersion(quint32 version);

} // namespace UnitClock

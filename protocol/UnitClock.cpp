#include "protocol/UnitClock.h"

#include "protocol/Versions.h"

#include <array>

namespace UnitClock {

namespace {

// This side never applies a zone or daylight-saving shift of its own; the terms stay in the formulas so
// that a received time's own zone and DST hours are the only shift ever applied.
constexpr qint32 ZoneOffsetHours = 0;
constexpr qint32 DstHoursSetting = 0;

constexpr qint32 CycleDays = 1461;

constexpr std::array<qint16, 49> BuildMonthStarts()
{
    constexpr std::array<int, 12> monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::array<qint16, 49> table{};
    int day = 0;
    for (int year = 0; year < 4; ++year) {
        for (int month = 0; month < 12; ++month) {
            table[std::size_t(12 * year + month)] = qint16(day);
            day += monthDays[std::size_t(month)] + ((year == 2 && month == 1) ? 1 : 0);
        }
    }
    table[48] = qint16(day);
    return table;
}

constexpr std::array<qint16, 49> MonthStarts = BuildMonthStarts();
static_assert(MonthStarts[14] == 424 && MonthStarts[26] == 790 && MonthStarts[47] == 1430 && MonthStarts[48] == 1461);

// The unit works in signed 32-bit seconds; sums are formed wide and wrapped so that an out-of-range
// value wraps as it does on the unit instead of being undefined behaviour here.
constexpr qint32 Wrap32(qint64 value)
{
    return qint32(quint32(quint64(value)));
}

constexpr qint32 FloorDiv(qint32 a, qint32 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

const qint16* MonthStartTable()
{
    return MonthStarts.data();
}

qint32 DaysSince1970(const Tm& cal)
{
    qint32 years = cal.year - 70;
    qint32 month = cal.mon;
    if (years >= 0 && month >= 0 && month <= 11) {
        // The supported range: exactly the unit's arithmetic with truncating division.
        return Wrap32(qint64(years / 4) * CycleDays + MonthStarts[std::size_t(12 * (years % 4) + month)] + cal.mday -
                      1);
    }
    // Outside it the unit's formula would index before or past the table; normalise the month into the
    // year and count whole cycles downwards so that the table is never left.
    years += FloorDiv(month, 12);
    month -= FloorDiv(month, 12) * 12;
    const qint32 cycles = FloorDiv(years, 4);
    const qint32 yearInCycle = years - cycles * 4;
    return Wrap32(qint64(cycles) * CycleDays + MonthStarts[std::size_t(12 * yearInCycle + month)] + cal.mday - 1);
}

qint32 TmToTimeT(const Tm& cal)
{
    qint64 seconds = ((qint64(DaysSince1970(cal)) * 24 + cal.hour) * 60 + cal.min) * 60 + cal.sec;
    if (cal.isdst > 0)
        seconds -= qint64(cal.isdst) * 3600;
    seconds -= qint64(ZoneOffsetHours) * 3600;
    return Wrap32(seconds);
}

UnitTime TmToUnitTime(const Tm& cal)
{
    quint32 flags = 0;
    if (cal.isdst > 0)
        flags = (quint32(cal.isdst) & 3u) << 8;
    flags |= (quint32(ZoneOffsetHours) & 0x3Fu) << 10;
    return {TmToTimeT(cal), flags};
}

UnitTime TimeTToUnitTime(qint32 seconds)
{
    const quint32 flags = ((quint32(DstHoursSetting) & 3u) << 8) | ((quint32(ZoneOffsetHours) & 0x3Fu) << 10);
    return {seconds, flags};
}

Tm TimeTToTm(qint32 seconds)
{
    const qint32 s = Wrap32(qint64(seconds) + qint64(ZoneOffsetHours) * 3600);
    Tm cal;
    cal.sec = s % 60;
    const qint32 totalMinutes = s / 60;
    cal.min = totalMinutes % 60;
    const qint32 totalHours = totalMinutes / 60;
    cal.hour = totalHours % 24;
    const qint32 days = totalHours / 24;
    cal.wday = (days + 4) % 7;

    const qint32 cycles = days / CycleDays;
    const qint32 dayInCycle = days % CycleDays;
    // Negative seconds have no meaningful date; the bounds on the two searches only keep them inside
    // the table.
    int year = 3;
    while (year > 0 && dayInCycle < MonthStarts[std::size_t(12 * year)])
        --year;
    cal.year = 4 * cycles + 70 + year;
    cal.yday = dayInCycle - MonthStarts[std::size_t(12 * year)];
    int month = 11;
    while (month > 0 && dayInCycle < MonthStarts[std::size_t(12 * year + month)])
        --month;
    cal.mon = month;
    cal.mday = dayInCycle - MonthStarts[std::size_t(12 * year + month)] + 1;
    cal.isdst = -1;
    return cal;
}

Tm UnitTimeToTm(UnitTime time)
{
    qint32 zone = qint32((time.flags >> 10) & 0x3Fu);
    if (zone & 0x20)
        zone -= 0x40; // six-bit two's complement
    const qint32 dst = qint32((time.flags >> 8) & 3u);
    Tm cal = TimeTToTm(Wrap32(qint64(time.seconds) + qint64(zone + dst) * 3600));
    cal.isdst = dst;
    return cal;
}

QString FormatVersion(quint32 version)
{
    if (version <= Versions::LastUnreportedVersion)
        return QStringLiteral("< 1.4(001)");
    return QStringLiteral("%1.%2 (%3)")
        .arg(version >> 20, 0, 16)
        .arg((version >> 12) & 0xFFu, 0, 16)
        .arg(version & 0xFFFu, 3, 16, QLatin1Char('0'));
}

} // namespace UnitClock

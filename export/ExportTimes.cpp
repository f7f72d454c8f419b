/*
 * Converts between the File Export window's text fields and seconds on the unit's clock, and works
 * out which date order a short date format uses. TimeFromFields reads three two-digit groups from
 * each field, places the date groups by the given order, checks month, day (leap years included)
 * and time ranges, and hands a broken-down time to UnitClock. TimeField and DateField go the other
 * way through UnitClock::TimeTToTm and zero padding. Years are two digits added to 2000, so a date
 * written by DateField reads back to the same year only within 2000 to 2099.
 */
#include "export/ExportTimes.h"

#include "protocol/UnitClock.h"

namespace ExportTimes {

namespace {

// Takes two characters at offset 3 * index (0, 3 or 6) and accepts them only if exactly two remain
// after trimming and they parse as a number: "07" gives 7, while " 7" and "7:" give nothing.
std::optional<int> Group(const QString& field, int index)
{
    const QString text = field.mid(3 * index, 2).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || text.size() != 2)
        return std::nullopt;
    return value;
}

// Pads with zeros to two digits: 5 gives "05".
QString Two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

// Years from TimeFromFields are 2000 plus a two-digit group, and from 2000 to 2099 every year
// divisible by four is a leap year, 2000 included.
bool IsLeap(int year)
{
    return year % 4 == 0; // 2000 to 2099
}

} // namespace

// Compares the first positions of Y, M and D, ignoring case: "yyyy-MM-dd" gives YMD, "dd.MM.yyyy"
// gives DMY (D at 0 comes before M at 3), and "M/d/yy" gives MDY; a format with none of these
// letters also falls to MDY.
DateOrder OrderOf(const QString& shortDateFormat)
{
    const QString f = shortDateFormat.toUpper();
    const qsizetype y = f.indexOf(u'Y'), m = f.indexOf(u'M'), d = f.indexOf(u'D');
    if (y >= 0 && m >= 0 && y < m)
        return DateOrder::YMD;
    if (d >= 0 && m >= 0 && d < m)
        return DateOrder::DMY;
    return DateOrder::MDY;
}

QString OrderName(DateOrder order)
{
    switch (order) {
    case DateOrder::YMD:
        return QStringLiteral("YMD");
    case DateOrder::DMY:
        return QStringLiteral("DMY");
    case DateOrder::MDY:
        break;
    }
    return QStringLiteral("MDY");
}

// Example with DMY: the fields "14:05:09" and "29/02/23" give year 2023, which is not a leap year,
// so day 29 exceeds 28 and nothing is returned; "29/02/24" passes and goes on to UnitClock.
std::optional<qint32> TimeFromFields(const QString& timeField, const QString& dateField, DateOrder order)
{
    const auto h = Group(timeField, 0), mi = Group(timeField, 1), s = Group(timeField, 2);
    const auto a = Group(dateField, 0), b = Group(dateField, 1), c = Group(dateField, 2);
    if (!h || !mi || !s || !a || !b || !c)
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    switch (order) {
    case DateOrder::YMD:
        year = *a, month = *b, day = *c;
        break;
    case DateOrder::DMY:
        day = *a, month = *b, year = *c;
        break;
    case DateOrder::MDY:
        month = *a, day = *b, year = *c;
        break;
    }
    year += 2000;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0) || *h > 23 ||
        *mi > 59 || *s > 59)
        return std::nullopt;
    UnitClock::Tm tm;
    // As in the C struct tm, the year counts from 1900 and the month from 0.
    tm.year = year - 1900;
    tm.mon = month - 1;
    tm.mday = day;
    tm.hour = *h;
    tm.min = *mi;
    tm.sec = *s;
    return UnitClock::TmToTimeT(tm);
}

QString TimeField(qint32 seconds, QChar separator)
{
    const UnitClock::Tm tm = UnitClock::TimeTToTm(seconds);
    return Two(tm.hour) + separator + Two(tm.min) + separator + Two(tm.sec);
}

QString DateField(qint32 seconds, DateOrder order, QChar separator)
{
    const UnitClock::Tm tm = UnitClock::TimeTToTm(seconds);
    // The year is written as its last two digits, the form TimeFromFields reads back by adding
    // 2000.
    const QString d = Two(tm.mday), m = Two(tm.mon + 1), y = Two((tm.year + 1900) % 100);
    switch (order) {
    case DateOrder::YMD:
        return y + separator + m + separator + d;
    case DateOrder::DMY:
        return d + separator + m + separator + y;
    case DateOrder::MDY:
        break;
    }
    return m + separator + d + separator + y;
}

} // namespace ExportTimes

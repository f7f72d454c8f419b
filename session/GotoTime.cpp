/*
 * Builds and reads the texts of the go-to time and date fields. The locale's short formats give
 * the separators and the date order. The masks shape the fields, SetGotoControls and
 * SetGotoControlsToLocalTime fill them, and GetTimeTFromGotoFields reads them back through
 * ReadGroups and ValidateTimeAndDate into unit clock seconds. ReadGroups takes the groups by fixed
 * position, so every text must keep the eight-character "nn?nn?nn" layout that the masks and
 * setters produce.
 */
#include "session/GotoTime.h"

#include "diagnostics/DebugLog.h"

#include <algorithm>
#include <array>

namespace GotoTime {

namespace {

// The first character of a format that is not part of a field or a quoted literal.
QChar FirstSeparator(const QString& format, QChar fallback)
{
    // Digits and spaces count as separators too: "HH:mm" gives ':', "d.M.yy" gives '.', and a
    // format made only of letters and quotes gives the fallback.
    for (QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    return fallback;
}

QString MaskLiteral(QChar separator)
{
    // A separator that is itself an input mask character (such as '#', '>' or '\') gets a
    // backslash so the mask shows it literally; '/', ':' and '.' pass unchanged.
    static const QString MaskCharacters = QStringLiteral("AaNnXx90DdHhBb#><!;[]{}\\");
    return MaskCharacters.contains(separator) ? QStringLiteral("\\") + separator : QString(separator);
}

// Three two-digit groups at positions 1, 4 and 7 of an eight-character field; nothing when the field is not
// filled in.
std::optional<std::array<int, 3>> ReadGroups(const QString& text)
{
    if (text.size() != 8)
        return std::nullopt;
    std::array<int, 3> values{};
    for (int i = 0; i < 3; ++i) {
        // Each group is trimmed first, so a half-typed " 5" reads as 5, while a '_' or any other
        // non-digit rejects the whole field; "12:34:56" gives {12, 34, 56}.
        const QString group = text.mid(i * 3, 2).trimmed();
        if (group.isEmpty() || !std::all_of(group.begin(), group.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        values[size_t(i)] = group.toInt();
    }
    return values;
}

QString JoinDate(const QString& day, const QString& month, const QString& year, int order, QChar separator)
{
    switch (order) {
    case DayMonthYear:
        return day + separator + month + separator + year;
    case YearMonthDay:
        return year + separator + month + separator + day;
    default:
        return month + separator + day + separator + year;
    }
}

} // namespace

int DateOrderFromFormat(const QString& shortDateFormat)
{
    const QString upper = shortDateFormat.toUpper();
    // A letter that is missing counts as standing before every other.
    const auto position = [&upper](char letter) {
        // Case is ignored and a missing letter counts as 0. "M/d/yy" gives Y 4, M 0 and D 2, so
        // neither test passes and the order is MonthDayYear; "dd/MM/yyyy" gives D 0 before M 3, so
        // the order is DayMonthYear.
        return std::max<qsizetype>(0, upper.indexOf(QLatin1Char(letter)));
    };
    if (position('Y') < position('M'))
        return YearMonthDay;
    if (position('D') < position('M'))
        return DayMonthYear;
    return MonthDayYear;
}

int DateOrder(const QLocale& locale)
{
    return DateOrderFromFormat(locale.dateFormat(QLocale::ShortFormat));
}

QChar DateSeparator(const QLocale& locale)
{
    return FirstSeparator(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
}

QChar TimeSeparator(const QLocale& locale)
{
    return FirstSeparator(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
}

QString TimeInputMask(QChar separator)
{
    const QString sep = MaskLiteral(separator);
    // Three "00" groups with two separators make eight characters, with '_' shown for blanks; ':'
    // gives "00:00:00;_".
    return QStringLiteral("00") + sep + QStringLiteral("00") + sep + QStringLiteral("00;_");
}

QString DateInputMask(QChar separator)
{
    return TimeInputMask(separator);
}

QString ZeroPrefixedString(qint64 value, int width)
{
    if (width <= 0)
        return {};
    // The padding never cuts, so right() drops the leading digits of a wide value: 7 becomes "07"
    // and 2024 becomes "24".
    const QString text = QString::number(value).rightJustified(width, QLatin1Char('0'));
    return text.right(width);
}

bool ValidateTimeAndDate(UnitClock::Tm& cal)
{
    const auto fail = [](const char* what) {
        WriteDebugLine(Diagnostics::General,
                       QStringLiteral("ValidateTimeAndDate : ") + QLatin1String(what) + QStringLiteral(" invalid"));
        return false;
    };
    if (cal.hour < 0 || cal.hour > 23)
        return fail("Hours");
    if (cal.min < 0 || cal.min > 59)
        return fail("Minutes");
    if (cal.sec < 0 || cal.sec > 59)
        return fail("Seconds");
    if (cal.mday < 1 || cal.mday > 31)
        return fail("Day");
    if (cal.mon < 0 || cal.mon > 11)
        return fail("Month");
    // cal.year counts from 1900; a year past the range is moved rather than rejected, while a
    // second of 60 fails.
    cal.year = std::clamp(cal.year, 0, 137);
    return true;
}

Result GetTimeTFromGotoFields(const QString& timeText, const QString& dateText, int order)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("GetTimeTFromGotoControls()"));
    const auto time = ReadGroups(timeText);
    // The time is read first, so with both fields incomplete the time field is the one reported.
    if (!time) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("GetTimeTFromGotoControls : time incomplete"));
        return {Failure::TimeIncomplete, 0};
    }
    const auto date = ReadGroups(dateText);
    if (!date) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("GetTimeTFromGotoControls : date incomplete"));
        return {Failure::DateIncomplete, 0};
    }

    UnitClock::Tm cal;
    cal.hour = (*time)[0];
    cal.min = (*time)[1];
    cal.sec = (*time)[2];
    int day = 0;
    int month = 0;
    int year = 0;
    // Any order value other than the two named ones reads the date as month, day, year.
    switch (order) {
    case DayMonthYear:
        WriteDebugLine(Diagnostics::General, QStringLiteral("Date Format = DMY"));
        day = (*date)[0];
        month = (*date)[1];
        year = (*date)[2];
        break;
    case YearMonthDay:
        WriteDebugLine(Diagnostics::General, QStringLiteral("Date Format = YMD"));
        year = (*date)[0];
        month = (*date)[1];
        day = (*date)[2];
        break;
    default:
        WriteDebugLine(Diagnostics::General, QStringLiteral("Date Format = MDY"));
        month = (*date)[0];
        day = (*date)[1];
        year = (*date)[2];
        break;
    }
    cal.mday = day;
    // Trace: "13:05:09" and "25/12/24" in DayMonthYear give hour 13, min 5, sec 9, mday 25, mon 11
    // and year 124, that is 2024; a typed month 00 becomes -1 and fails, and year 99 becomes 199,
    // clamped to 137.
    cal.mon = month - 1;
    cal.year = year + 100;
    cal.isdst = 0;
    if (!ValidateTimeAndDate(cal))
        return {Failure::Invalid, 0};
    return {Failure::None, UnitClock::TmToTimeT(cal)};
}

UnitClock::UnitTime GotoStartTime(qint32 timeT)
{
    WriteDebugLine(Diagnostics::General, QStringLiteral("GotoTime = %1").arg(timeT));
    const UnitClock::Tm cal = UnitClock::TimeTToTm(timeT);
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("GotoTime = ") + QString::asprintf("%02d:%02d:%02d %02d/%02d/%04d", cal.hour, cal.min,
                                                                     cal.sec, cal.mday, cal.mon + 1, cal.year + 1900));
    UnitClock::UnitTime from = UnitClock::TimeTToUnitTime(timeT);
    from.flags |= UnitClock::DstUnknownFlag;
    return from;
}

FieldTexts SetGotoControlsToLocalTime(const QDateTime& when, int which, const QLocale& locale)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("SetGotoControlsToLocalTime()"));
    const QDateTime local = when.toLocalTime();
    const QTime t = local.time();
    const QDate d = local.date();
    const QChar timeSep = TimeSeparator(locale);
    FieldTexts texts;
    // A `which` other than 0, 1 or 2 leaves both texts unset.
    if (which == 0 || which == 2)
        texts.time = ZeroPrefixedString(t.hour(), 2) + timeSep + ZeroPrefixedString(t.minute(), 2) + timeSep +
                     ZeroPrefixedString(t.second(), 2);
    if (which == 1 || which == 2)
        texts.date = JoinDate(ZeroPrefixedString(d.day(), 2), ZeroPrefixedString(d.month(), 2),
                              ZeroPrefixedString(d.year() - 2000, 2), DateOrder(locale), DateSeparator(locale));
    return texts;
}

FieldTexts SetGotoControls(const QString& time, const QString& date, const QLocale& locale)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("SetGotoControls(Using strings)"));
    // The texts come from outside (command line, connection files): only the eight characters the fields
    // hold are used.
    QString t = time.left(8);
    const QChar timeSep = TimeSeparator(locale);
    // Positions 2 and 5 get the locale's separator whatever the source used, so "12.34.56" becomes
    // "12:34:56" under ':'; a shorter text keeps what it has.
    if (t.size() > 2)
        t[2] = timeSep;
    if (t.size() > 5)
        t[5] = timeSep;
    const QString d = date.left(8);
    // The date is always read as day, month, year at positions 0, 3 and 6 and rejoined in the
    // locale's order and separator: "25.12.24" under a yyyy-MM-dd locale becomes "24-12-25".
    return {t, JoinDate(d.mid(0, 2), d.mid(3, 2), d.mid(6, 2), DateOrder(locale), DateSeparator(locale))};
}

} // namespace GotoTime

#pragma once

#include "protocol/UnitClock.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// The go-to time and date fields: two-digit groups joined by the system separators, the date groups in the
// order of the system's short date format, a two-digit year meaning 2000 to 2099. Times are taken as typed
// and never shifted by a zone.
namespace GotoTime {

enum DateOrderValue : int
{
    MonthDayYear = 0,
    DayMonthYear = 1,
    YearMonthDay = 2,
};

// The order of the date groups in a short date format ("M/d/yy" 0, "dd/MM/yyyy" 1, "yyyy-MM-dd" 2).
int DateOrderFromFormat(const QString& shortDateFormat);
int DateOrder(const QLocale& locale = QLocale::system());
QChar DateSeparator(const QLocale& locale = QLocale::system());
QChar TimeSeparator(const QLocale& locale = QLocale::system());
// Input masks of the two fields with the given separators (eight characters each).
QString TimeInputMask(QChar separator);
QString DateInputMask(QChar separator);

// The decimal value left-padded with "0" to `width` characters, keeping the last `width` characters.
QString ZeroPrefixedString(qint64 value, int width);

// Range checks of typed calendar fields; clamps the year into 1900..2037. The day is not checked against
// the month's length (31/02 is 2 or 3 March).
bool ValidateTimeAndDate(UnitClock::Tm& cal);

enum class Failure
{
    None,
    TimeIncomplete, // the time field gets the focus back
    DateIncomplete, // the date field gets the focus back
    Invalid,        // InvalidMessage() is shown
};
struct Result
{
    Failure failure = Failure::None;
    qint32 timeT = 0;
};
// Reads the two field texts (as the fields hold them) in the given date order and converts them through
// the unit clock's calendar arithmetic.
Result GetTimeTFromGotoFields(const QString& timeText, const QString& dateText, int order);
// The start of a go-to: the typed time as a UnitTime with the DST state marked unknown; logs the time.
UnitClock::UnitTime GotoStartTime(qint32 timeT);

struct FieldTexts
{
    std::optional<QString> time;
    std::optional<QString> date;
};
// The fields set to a PC time: `which` 0 time only, 1 date only, 2 both.
FieldTexts SetGotoControlsToLocalTime(const QDateTime& when, int which, const QLocale& locale = QLocale::system());
// The fields set from texts of the command line or a connection file: time "hh?mm?ss", date "dd?mm?yy".
FieldTexts SetGotoControls(const QString& time, const QString& date, const QLocale& locale = QLocale::system());

inline QString InvalidMessage()
{
    return QStringLiteral("Specified time / date is invalid");
}
inline QString CurrentTimeCaption()
{
    return QStringLiteral("Current Time");
}
inline QString CurrentDateCaption()
{
    return QStringLiteral("Current Date");
}

} // namespace GotoTime

#pragma once

#include <QString>
#include <optional>

// The time and date fields of the File Export window: "hh:mm:ss" and three two-digit date groups in the
// system's short date order, read and filled on the unit's clock without any zone shift.
namespace ExportTimes {

enum class DateOrder
{
    MDY,
    DMY,
    YMD,
};

// The order of a short date format ("dd/MM/yyyy" gives DMY): Y before M is YMD, else D before M is DMY, else MDY.
DateOrder OrderOf(const QString& shortDateFormat);
QString OrderName(DateOrder order); // "YMD", "DMY" or "MDY"

// Seconds since 1970 on the unit's clock; nothing when a field is incomplete or the moment is invalid.
// The groups are read at character positions 1, 4 and 7 (two characters each), whatever the separators.
std::optional<qint32> TimeFromFields(const QString& timeField, const QString& dateField, DateOrder order);
// The two fields of a moment.
QString TimeField(qint32 seconds, QChar separator = u':');
QString DateField(qint32 seconds, DateOrder order, QChar separator = u'/');

} // namespace ExportTimes

#pragma once

#include "protocol/SearchMessages.h"
#include "protocol/UnitClock.h"
#include "search/DateFormat.h"

#include <QString>
#include <array>

// How an event of the unit's log is shown in the event list: its kind's name and glyph, the title column,
// the time column, and the texts of a refused search. Without widgets, so that the table can be checked.
namespace EventRows {

// Where the title column's text comes from.
enum class TitleSource
{
    CameraTitle, // the title of the camera numbered by the event's index
    Global,      // "---Global---"
    Panic,       // "---Panic---"
    UnitText,    // the unit's text for the event
    Unknown,     // "???"
};

struct KindInfo
{
    QString name;       // the row's caption
    int imageIndex = 0; // glyph of the event image list
    TitleSource title = TitleSource::Unknown;
    QString logTag; // " : ALM ", " : SYS ", " : ACT ", " : KEY " or " : ??? "
};

// The row's look for a source kind (Messages::EventSourceKind); a kind outside the table (a source number
// in no range) shows "???" like the unnamed kinds.
KindInfo InfoFor(int kind);

// Camera events name a camera by their index and can be replayed.
inline bool IsCameraEvent(int kind)
{
    return Messages::IsCameraEventKind(kind);
}

// One row of the list.
struct Row
{
    int slot = 0; // position in the page, 0..11
    quint32 eventNumber = 0;
    quint32 sourceWord = 0; // as the unit sent it
    int kind = Messages::NoEventSource;
    int index = 0;
    QString caption;
    int imageIndex = 0;
    QString state; // "+" on, "-" off
    QString title;
    QString time;
    QString toolTip; // the event named in full
    UnitClock::UnitTime when;
    int camera = 0; // the camera a camera event names (1..16); 0 otherwise
};

// Builds a valid record's row. Titles are the session's camera titles 1..16.
Row MakeRow(int slot, const Messages::EventReply& record, const std::array<QString, 16>& titles,
            const DateFormat& format);

// The time column: hh:mm:ss, a space, then the date groups in the date order, the year in four digits or two.
QString FormatTime(UnitClock::UnitTime time, const DateFormat& format);

// The information text of a refused search; a code without a text of its own names its number.
QString RefusalText(quint32 code);

inline QString NotAuthorisedText()
{
    return QStringLiteral("Event request not authorised");
}
inline QString NoEventsText()
{
    return QStringLiteral("No events found");
}
inline QString TimedOutText()
{
    return QStringLiteral("Event request timed out");
}
inline QString SelectEventText()
{
    return QStringLiteral("You must select an event");
}

} // namespace EventRows

/*
 * Maps event source kinds to a caption, glyph, title rule and log tag, and builds list rows from
 * the unit's event records. MakeRow decodes the source word, takes the title from the camera
 * titles, a fixed text or the unit's printable text, formats the time and writes a full tooltip.
 * RefusalText turns a refusal code into the information text.
 */
#include "search/EventRows.h"

#include "diagnostics/Printable.h"

namespace EventRows {

KindInfo InfoFor(int kind)
{
    const QString unknown = QStringLiteral("???");
    const QString system = QStringLiteral(" : SYS ");
    switch (kind) {
    case Messages::AlarmInputSource:
        return {QStringLiteral("ALARM"), 0, TitleSource::CameraTitle, QStringLiteral(" : ALM ")};
    case Messages::GlobalSystemSource:
        return {QStringLiteral("SYSTEM"), 0, TitleSource::Global, system};
    case 8:
        return {unknown, 0, TitleSource::UnitText, QStringLiteral(" : ??? ")};
    case Messages::ActivitySource:
        return {QStringLiteral("ACTIVITY"), 1, TitleSource::CameraTitle, QStringLiteral(" : ACT ")};
    case Messages::PanicSource:
        return {QStringLiteral("PANIC"), 4, TitleSource::Panic, system};
    case Messages::TimeChangeSource:
        return {QStringLiteral("TIME CHANGE"), 3, TitleSource::UnitText, system};
    case Messages::PowerSource:
        return {QStringLiteral("POWER UP/DOWN"), 2, TitleSource::UnitText, system};
    case Messages::CameraFailSource:
        return {QStringLiteral("CAM FAIL"), 6, TitleSource::CameraTitle, system};
    case Messages::SystemSource:
        return {QStringLiteral("SYSTEM"), 0, TitleSource::UnitText, system};
    case Messages::KeywordSource:
        return {QStringLiteral("KEYWORD"), 5, TitleSource::CameraTitle, QStringLiteral(" : KEY ")};
    default:
        return {unknown, 0, TitleSource::Unknown, QStringLiteral(" : ??? ")};
    }
}

QString FormatTime(UnitClock::UnitTime time, const DateFormat& format)
{
    const UnitClock::Tm cal = UnitClock::UnitTimeToTm(time);
    return format.time(cal) + QLatin1Char(' ') + format.listDate(cal);
}

Row MakeRow(int slot, const Messages::EventReply& record, const std::array<QString, 16>& titles,
            const DateFormat& format)
{
    const Messages::EventSource source = Messages::DecodeEventSource(record.source);
    const KindInfo info = InfoFor(source.kind);
    Row row;
    row.slot = slot;
    row.eventNumber = record.eventNumber;
    row.sourceWord = record.source;
    row.kind = source.kind;
    row.index = source.index;
    row.caption = info.name;
    row.imageIndex = info.imageIndex;
    // Any non-zero state counts as on.
    row.state = record.state != 0 ? QStringLiteral("+") : QStringLiteral("-");
    row.when = record.time;
    row.time = FormatTime(record.time, format);
    // The unit's text is shown as printable characters only: it comes from the network.
    const QString unitText = Diagnostics::Printable(record.title);
    switch (info.title) {
    case TitleSource::CameraTitle:
        // Camera ranges are sixteen wide, so the index names a camera 1..16.
        if (source.index >= 1 && source.index <= 16) {
            row.camera = source.index;
            row.title = titles[size_t(source.index - 1)];
        }
        break;
    case TitleSource::Global:
        row.title = QStringLiteral("---Global---");
        break;
    case TitleSource::Panic:
        row.title = QStringLiteral("---Panic---");
        break;
    case TitleSource::UnitText:
        row.title = unitText;
        break;
    case TitleSource::Unknown:
        row.title = QStringLiteral("???");
        break;
    }
    const QString stateWord = record.state != 0 ? QStringLiteral("on") : QStringLiteral("off");
    QString subject = row.title;
    // For an activity event that is on, camera 3 titled "Yard" gives "ACTIVITY on: camera 3 (Yard)
    // at …", while an alarm input reads "input 3 (Yard)". Events without a camera use their title
    // as it is.
    if (row.camera != 0 && source.kind != Messages::AlarmInputSource)
        subject = QStringLiteral("camera %1 (%2)").arg(row.camera).arg(row.title);
    else if (row.camera != 0)
        subject = QStringLiteral("input %1 (%2)").arg(row.camera).arg(row.title);
    row.toolTip = QStringLiteral("%1 %2: %3 at %4").arg(row.caption, stateWord, subject, row.time);
    return row;
}

QString RefusalText(quint32 code)
{
    // Not-authorised codes are checked first, then NothingFound; any other code, such as 7, gives
    // "Event request refused by the unit (code 7)".
    if (Messages::IsNotAuthorisedResult(code))
        return NotAuthorisedText();
    if (code == Messages::NothingFound)
        return NoEventsText();
    return QStringLiteral("Event request refused by the unit (code %1)").arg(code);
}

} // namespace EventRows

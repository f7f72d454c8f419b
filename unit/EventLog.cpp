/*
 * Holds the unit's events in one time-ordered list capped at MaxEvents. generate fills it from a
 * seeded random generator, and add takes further events, such as those ParseScript reads from
 * text. Make builds each event and cuts its text to 63 bytes. search walks the list with Matches
 * and returns positions, and those positions stay meaningful only while the list is unchanged.
 * activityAt scans for an on activity event at an exact second, and AlignToMovement moves
 * generated activity times back to a second where the picture pool restarts.
 */
#include "unit/EventLog.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <algorithm>

namespace {

constexpr quint32 SystemBit = 0x1;
constexpr quint32 ActivityBit = 0x2;
constexpr quint32 AlarmBit = 0x4;
constexpr quint32 KeywordBit = 0x8;

constexpr quint16 GlobalSystemSource = 16;
constexpr quint16 PanicSource = 34;
constexpr quint16 TimeChangeSource = 35;
constexpr quint16 PowerSource = 36;
constexpr qsizetype TextLimit = 63; // the 64-byte title field keeps its NUL
constexpr qint32 Day = 24 * 3600;
constexpr qint32 AlignWindowSeconds = 600;

const char* const KeywordTexts[] = {"NO SALE", "VOID", "REFUND", "DRAWER OPEN", "DISCOUNT", "CANCEL"};
const char* const SystemTexts[] = {"DISK 90% FULL",   "CONFIG CHANGED", "NETWORK LINK UP",
                                   "ARCHIVE STARTED", "FAN FAILURE",    "USER LOGIN"};

} // namespace

EventLog::Event EventLog::Make(quint32 typeBit, quint16 source, int camera, quint32 state, qint32 time, QByteArray text)
{
    Event event;
    event.typeBit = typeBit;
    event.source = source;
    event.camera = camera;
    event.state = state;
    event.time = time;
    // QByteArray::left returns the whole array when it is shorter than the limit, so short texts
    // pass unchanged and longer ones keep their first 63 bytes.
    event.text = text.left(TextLimit);
    return event;
}

std::optional<EventLog::Event> EventLog::ParseScript(const QString& script, qint32 startSeconds, QString* error)
{
    // Every failure path goes through here: the reason, prefixed with the whole script, is written
    // to *error and nothing is returned.
    const auto bad = [&](const QString& why) -> std::optional<Event> {
        *error = QStringLiteral("--event \"%1\": %2").arg(script, why);
        return std::nullopt;
    };
    // Fields past the fourth belong to TEXT and are joined again with their colons further down,
    // so "alarm:3:on:-60:DOOR: A" keeps the text "DOOR: A".
    const QStringList parts = script.split(u':');
    if (parts.size() < 4)
        return bad(QStringLiteral("expected TYPE:N:STATE:TIME[:TEXT]"));
    const QString type = parts[0].trimmed().toLower();
    bool ok = false;
    // N must parse as an integer even for power, timechange and panic, which then ignore its
    // value.
    const int n = parts[1].trimmed().toInt(&ok);
    if (!ok)
        return bad(QStringLiteral("N is not a number"));
    const QString stateText = parts[2].trimmed().toLower();
    quint32 state = 0;
    if (stateText == u"on" || stateText == u"1")
        state = 1;
    else if (stateText != u"off" && stateText != u"0")
        return bad(QStringLiteral("STATE must be on, off, 1 or 0"));
    const QString timeText = parts[3].trimmed();
    qint32 time = 0;
    // Example: "-60" with startSeconds 1000 gives time 940; a value above startSeconds is refused,
    // so relative times never fall before 0.
    if (timeText.startsWith(u'-')) {
        const qint64 back = timeText.mid(1).toLongLong(&ok);
        if (!ok || back < 0 || back > qint64(startSeconds))
            return bad(QStringLiteral("-S must be a number of seconds after 1970"));
        time = qint32(startSeconds - back);
    } else {
        // The unit's clock has no zone: the calendar time is taken as UTC-based seconds, as the unit counts.
        const QDateTime at = QDateTime::fromString(timeText, QStringLiteral("yyyyMMdd'T'HHmmss"));
        if (!at.isValid())
            return bad(QStringLiteral("TIME must be -S or YYYYMMDDThhmmss"));
        // The parsed date and time are rebuilt as UTC, so the machine's local zone never shifts
        // the result; the range check keeps the seconds inside qint32.
        const qint64 seconds = QDateTime(at.date(), at.time(), QTimeZone::utc()).toSecsSinceEpoch();
        if (seconds < 0 || seconds > 0x7FFFFFFF)
            return bad(QStringLiteral("TIME out of range"));
        time = qint32(seconds);
    }
    // Latin-1 keeps one byte per character; Make then cuts the bytes to 63.
    const QByteArray text = parts.mid(4).join(u':').toLatin1();

    // The camera types share this: N is checked to be 1..16 and the source is base + N, so alarm 3
    // gives source 2, activity 3 gives 20, camfail 3 gives 55 and keyword 3 gives 103.
    const auto camera = [&](quint32 bit, int base) -> std::optional<Event> {
        if (n < 1 || n > 16)
            return bad(QStringLiteral("N must be a camera 1 to 16"));
        return Make(bit, quint16(base + n), n, state, time, text);
    };
    if (type == u"alarm")
        return camera(AlarmBit, -1);
    if (type == u"activity")
        return camera(ActivityBit, 17);
    if (type == u"camfail")
        return camera(SystemBit, 52);
    if (type == u"keyword")
        return camera(KeywordBit, 100);
    if (type == u"system") {
        if (n < 0 || n > 12)
            return bad(QStringLiteral("N must be 0 (global) or 1 to 12"));
        // N 0 maps to GlobalSystemSource and N 1..12 to sources 69..80, the same numbers generate
        // uses for SystemTexts.
        return Make(SystemBit, quint16(n == 0 ? GlobalSystemSource : 68 + n), 0, state, time, text);
    }
    if (type == u"power")
        return Make(SystemBit, PowerSource, 0, state, time, text);
    if (type == u"timechange")
        return Make(SystemBit, TimeChangeSource, 0, state, time, text);
    if (type == u"panic")
        return Make(SystemBit, PanicSource, 0, state, time, text);
    if (type == u"source") {
        if (n < 0 || n > 32767)
            return bad(QStringLiteral("N must be a source number 0 to 32767"));
        return Make(SystemBit, quint16(n), 0, state, time, text);
    }
    return bad(QStringLiteral("unknown TYPE"));
}

qint32 EventLog::AlignToMovement(qint32 time, qint64 framePeriodMs, int poolFrames)
{
    // Period and pool are kept at least 1, so the division and the modulo never see zero.
    const qint64 period = qMax<qint64>(1, framePeriodMs);
    const int pool = qMax(1, poolFrames);
    // Walks back one second at a time, at most AlignWindowSeconds and never below second 0.
    // Example: period 40 ms and pool 50 give step 25 × second, a multiple of 50 only at even
    // seconds, so time 101 becomes 100.
    for (qint32 back = 0; back <= AlignWindowSeconds && back <= time; ++back) {
        const qint64 step = qint64(time - back) * 1000 / period;
        // The picture shown at that second is the first of the pool, and the one before it was not.
        if (step % pool == 0)
            return time - back;
    }
    // No start of the pool within the window: the time is kept as given.
    return time;
}

void EventLog::generate(quint32 seed, int count, qint32 startSeconds, int cameraCount, qint64 framePeriodMs,
                        int poolFrames)
{
    QRandomGenerator random(seed);
    // Truncating to the hour gives the same anchor for every startSeconds in that hour, e.g. 7265
    // and 7999 both give 7200, so the same seed gives the same log.
    const qint32 anchor = startSeconds - startSeconds % 3600;
    const int cameras = qBound(1, cameraCount, 16);
    // Offsets run 0..86399 seconds before the anchor; the clamp keeps every time at 0 or later.
    const auto at = [&](qint32 offset) {
        return qMax<qint32>(0, anchor - offset);
    };
    int made = 0;
    // Pairs count two, so the log can end one event above count; events that add drops past
    // MaxEvents still count, so the loop always ends.
    while (made < count) {
        const qint32 offset = qint32(random.bounded(Day));
        const int camera = int(random.bounded(cameras)) + 1;
        // pick splits 100 into bands: 25 alarm pairs, 35 activity, 10 keyword, 8 video-loss pairs,
        // 7 power pairs, 5 clock changes, 4 panic, 3 system texts and 3 restarts.
        const quint32 pick = random.bounded(100u);
        const QByteArray n = QByteArray::number(camera);
        if (pick < 25) {
            // An input goes active and clears a little later.
            const qint32 on = at(offset);
            // The alarm source is camera - 1, as the base -1 in ParseScript gives; the clear
            // follows 5..59 seconds after the set.
            add(Make(AlarmBit, quint16(camera - 1), camera, 1, on, "ALARM INPUT " + n));
            add(Make(AlarmBit, quint16(camera - 1), camera, 0, on + 5 + qint32(random.bounded(55)),
                     "ALARM INPUT " + n + " CLEAR"));
            made += 2;
        } else if (pick < 60) {
            // Only activity times are moved back to the start of the pool.
            const qint32 time = AlignToMovement(at(offset), framePeriodMs, poolFrames);
            add(Make(ActivityBit, quint16(17 + camera), camera, 1, time, "ACTIVITY CAMERA " + n));
            ++made;
        } else if (pick < 70) {
            const QByteArray word = KeywordTexts[random.bounded(int(std::size(KeywordTexts)))];
            add(Make(KeywordBit, quint16(100 + camera), camera, 1, at(offset), "KEYWORD " + word));
            ++made;
        } else if (pick < 78) {
            const qint32 lost = at(offset);
            add(Make(SystemBit, quint16(52 + camera), camera, 1, lost, "VIDEO LOSS CAMERA " + n));
            // The restore follows 60..659 seconds after the loss, under the same source.
            add(Make(SystemBit, quint16(52 + camera), camera, 0, lost + 60 + qint32(random.bounded(600)),
                     "VIDEO RESTORED CAMERA " + n));
            made += 2;
        } else if (pick < 85) {
            const qint32 down = at(offset);
            // Power goes off then on: state 0 when down, state 1 when up 30..119 seconds later.
            add(Make(SystemBit, PowerSource, 0, 0, down, "POWER DOWN"));
            add(Make(SystemBit, PowerSource, 0, 1, down + 30 + qint32(random.bounded(90)), "POWER UP"));
            made += 2;
        } else if (pick < 90) {
            // shift is -60..59; values of 0 and above get a "+", e.g. "CLOCK ADJUSTED +5S".
            const int shift = int(random.bounded(120)) - 60;
            add(Make(SystemBit, TimeChangeSource, 0, 1, at(offset),
                     "CLOCK ADJUSTED " + QByteArray(shift < 0 ? "" : "+") + QByteArray::number(shift) + "S"));
            ++made;
        } else if (pick < 94) {
            add(Make(SystemBit, PanicSource, 0, 1, at(offset), "PANIC BUTTON"));
            ++made;
        } else if (pick < 97) {
            const int which = int(random.bounded(int(std::size(SystemTexts))));
            // which 0..5 gives sources 69..74, the same as system N 1..6 in ParseScript.
            add(Make(SystemBit, quint16(69 + which), 0, 1, at(offset), SystemTexts[which]));
            ++made;
        } else {
            add(Make(SystemBit, GlobalSystemSource, 0, 1, at(offset), "SYSTEM RESTART"));
            ++made;
        }
    }
}

void EventLog::add(const Event& event)
{
    // Past MaxEvents a new event is dropped silently, whatever its time.
    if (m_events.size() >= MaxEvents)
        return;
    // Kept in time order; an event of the same second goes after those already there.
    const auto it = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                                     [](qint32 time, const Event& e) { return time < e.time; });
    m_events.insert(it, event);
}

bool EventLog::activityAt(int camera, qint64 second) const
{
    // A linear scan of the whole log for the exact second; off events and other types never count.
    return std::any_of(m_events.begin(), m_events.end(), [camera, second](const Event& event) {
        return event.typeBit == ActivityType && event.camera == camera && event.state != 0 && event.time == second;
    });
}

bool EventLog::Matches(const Event& event, const Filter& filter)
{
    // The event's type bit must be among the filter's types.
    if ((event.typeBit & filter.types) == 0)
        return false;
    const bool on = event.state != 0;
    // State bit 2 admits on events and bit 1 off events, so state 3 admits both and 0 admits none.
    if ((on && (filter.state & 2) == 0) || (!on && (filter.state & 1) == 0))
        return false;
    // from and to are both included.
    if (event.time < filter.from || event.time > filter.to)
        return false;
    // Camera events count only for the cameras asked for; the others belong to the whole unit.
    if (event.camera >= 1 && event.camera <= 32 && (filter.cameras & (1u << (event.camera - 1))) == 0)
        return false;
    return true;
}

QList<qsizetype> EventLog::search(const Filter& filter) const
{
    QList<qsizetype> found;
    // Positions are appended in list order, so the result is oldest first.
    for (qsizetype i = 0; i < m_events.size(); ++i) {
        if (Matches(m_events[i], filter))
            found.append(i);
    }
    return found;
}

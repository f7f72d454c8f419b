/*
 * Checks the pure row helpers. These decode a source word into kind and index, build the shown row
 * from an event reply and the camera titles, give the refusal texts, and format the time column.
 * Each test passes the fixed titles Cam1 to Cam16 and a record whose unit text is "UNIT TEXT". A
 * row's title therefore shows whether it came from the titles, from the unit or from a fixed
 * label. The format argument is read as date order, time separator, date separator and four-digit
 * year, as the FormatTime cases bear out.
 */
#include "search/EventRows.h"

#include <gtest/gtest.h>

namespace {

using EventRows::MakeRow;

std::array<QString, 16> Titles()
{
    std::array<QString, 16> titles;
    for (int i = 0; i < 16; ++i)
        titles[size_t(i)] = QStringLiteral("Cam%1").arg(i + 1);
    return titles;
}

// Event 1 with the given source and state; the tool tips show state 1 as on and 0 as off.
Messages::EventReply Record(quint32 source, quint32 state = 1)
{
    Messages::EventReply record;
    record.eventNumber = 1;
    record.source = source;
    record.state = state;
    record.title = "UNIT TEXT";
    return record;
}

struct SourceCase
{
    quint32 source;
    int kind;
    int index;
    const char* caption;
    int image;
    const char* title;
    int camera; // the camera a replay would show, 0 for none
};

// Every edge of the thirteen ranges, and the numbers outside them.
const SourceCase SourceCases[] = {
    {0, 0, 1, "ALARM", 0, "Cam1", 1},
    {15, 0, 16, "ALARM", 0, "Cam16", 16},
    {16, 1, 1, "SYSTEM", 0, "---Global---", 0},
    {17, 8, 1, "???", 0, "UNIT TEXT", 0},
    {18, 2, 1, "ACTIVITY", 1, "Cam1", 1},
    {20, 2, 3, "ACTIVITY", 1, "Cam3", 3},
    {33, 2, 16, "ACTIVITY", 1, "Cam16", 16},
    {34, 3, 1, "PANIC", 4, "---Panic---", 0},
    {35, 4, 1, "TIME CHANGE", 3, "UNIT TEXT", 0},
    {36, 5, 1, "POWER UP/DOWN", 2, "UNIT TEXT", 0},
    {37, 6, 1, "???", 0, "???", 0},
    {52, 6, 16, "???", 0, "???", 0},
    {53, 9, 1, "CAM FAIL", 6, "Cam1", 1},
    {68, 9, 16, "CAM FAIL", 6, "Cam16", 16},
    {69, 7, 1, "SYSTEM", 0, "UNIT TEXT", 0},
    {80, 7, 12, "SYSTEM", 0, "UNIT TEXT", 0},
    {81, 10, 1, "???", 0, "???", 0},
    {100, 10, 20, "???", 0, "???", 0},
    {101, 11, 1, "KEYWORD", 5, "Cam1", 1},
    {103, 11, 3, "KEYWORD", 5, "Cam3", 3},
    {116, 11, 16, "KEYWORD", 5, "Cam16", 16},
    {117, 12, 1, "???", 0, "???", 0},
    {200, 12, 84, "???", 0, "???", 0},
    {32767, 12, 32651, "???", 0, "???", 0},
    // Negative as signed 16-bit numbers: in no range, shown as unknown and never replayed.
    {32768, Messages::NoEventSource, 0, "???", 0, "???", 0},
    {0xFFFF, Messages::NoEventSource, 0, "???", 0, "???", 0},
    // Only the low 16 bits count.
    {0x10014, 2, 3, "ACTIVITY", 1, "Cam3", 3},
};

TEST(EventRows, EverySourceRangeEdgeDecodesToItsKindCaptionGlyphAndTitle)
{
    for (const SourceCase& c : SourceCases) {
        SCOPED_TRACE(c.source);
        const Messages::EventSource source = Messages::DecodeEventSource(c.source);
        EXPECT_EQ(source.kind, c.kind);
        EXPECT_EQ(source.index, c.index);
        // Slot 3 is passed through unchanged. The caption, glyph index, title and camera all
        // follow from the decoded kind.
        const EventRows::Row row = MakeRow(3, Record(c.source), Titles(), {1, u':', u'/', false});
        EXPECT_EQ(row.slot, 3);
        EXPECT_EQ(row.caption, QLatin1String(c.caption));
        EXPECT_EQ(row.imageIndex, c.image);
        EXPECT_EQ(row.title, QLatin1String(c.title));
        EXPECT_EQ(row.camera, c.camera);
        // In every case here, a row has a replay camera exactly when its kind is alarm, activity,
        // cam fail or keyword.
        EXPECT_EQ(row.camera != 0, EventRows::IsCameraEvent(row.kind));
    }
}

TEST(EventRows, EveryRefusalCodeHasItsText)
{
    const struct
    {
        quint32 code;
        const char* text;
    } cases[] = {
        {2, "Event request not authorised"},
        {6, "Event request not authorised"},
        {8, "Event request not authorised"},
        {9, "Event request not authorised"},
        {7, "No events found"},
        {1, "Event request refused by the unit (code 1)"},
        {3, "Event request refused by the unit (code 3)"},
        {10, "Event request refused by the unit (code 10)"},
    };
    // Codes 2, 6, 8 and 9 share one text, and 7 means nothing matched. Any other code is shown
    // with its number.
    for (const auto& c : cases)
        EXPECT_EQ(EventRows::RefusalText(c.code), QLatin1String(c.text)) << c.code;
}

TEST(EventRows, TheTimeColumnFollowsTheDateOrderAndAddsTheDaylightSavingHours)
{
    // 2004-03-02 13:05:09 on the unit's clock; one daylight-saving hour in the flags.
    const UnitClock::UnitTime time{1078232709, 1u << 8};
    const struct
    {
        int order;
        bool fourDigits;
        const char* text;
    } cases[] = {
        {0, false, "14:05:09 03/02/04"},
        {1, false, "14:05:09 02/03/04"},
        {2, false, "14:05:09 04/03/02"},
        {1, true, "14:05:09 02/03/2004"},
    };
    // Order 0 writes month/day/year, 1 day/month/year and 2 year/month/day. The last case widens
    // the year to four digits.
    for (const auto& c : cases)
        EXPECT_EQ(EventRows::FormatTime(time, {c.order, u':', u'/', c.fourDigits}), QLatin1String(c.text));
    // Without the hour flag the clock time stays 13:05:09, written with the given separators.
    EXPECT_EQ(EventRows::FormatTime({1078232709, 0}, {1, u'.', u'-', false}), QStringLiteral("13.05.09 02-03-04"));
}

TEST(EventRows, ARowNamesItsEventFullyAndShowsTheUnitsTextOnlyAsPrintable)
{
    Messages::EventReply record = Record(103, 0);
    record.time = {1078232709, 0};
    const EventRows::Row row = MakeRow(0, record, Titles(), {1, u':', u'/', false});
    // State 0 shows as a dash and the tool tip says "off". A source-0 alarm names an input rather
    // than a camera, and time 0 formats as 00:00:00 01/01/70.
    EXPECT_EQ(row.state, QStringLiteral("-"));
    EXPECT_EQ(row.toolTip, QStringLiteral("KEYWORD off: camera 3 (Cam3) at 13:05:09 02/03/04"));
    EXPECT_EQ(MakeRow(0, Record(0), Titles(), {1, u':', u'/', false}).toolTip,
              QStringLiteral("ALARM on: input 1 (Cam1) at 00:00:00 01/01/70"));

    Messages::EventReply power = Record(36);
    power.title = "POWER\nDOWN";
    // Control characters in the unit's text are escaped, so a newline shows as a backslash
    // followed by n.
    EXPECT_EQ(MakeRow(0, power, Titles(), {1, u':', u'/', false}).title, QStringLiteral("POWER\\nDOWN"));
}

} // namespace

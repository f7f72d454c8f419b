/*
 * Tests ImageRecordReader, which reads an image record in two ways: fixed fields at set offsets,
 * and searches for an information block, an audio block and a POS text block. The helpers build
 * each block byte by byte and place it into a zero-filled record that starts with the
 * start-of-image marker. The cases cover field values, presence flags, the scan limits (1,900
 * positions for the information and audio blocks, the first 32,000 bytes for POS text) and
 * truncated or overlong input. They also cover a round trip through ImageRecord::PosTextSegment
 * and the conversion of short date and time patterns. The last test checks that Parse plus the
 * positional readers, run on a copy of the bytes, agree with the searches.
 */
#include "protocol/ImageRecordReader.h"

#include "protocol/ImageRecord.h"
#include "protocol/Wire.h"
#include "tests/support/CalendarTime.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ImageRecordReader;

namespace {

// Builds a 92-byte information block: marker 0xFFE0, then segment length 90, which counts the
// length field but not the marker (2 + 90 = 92). The identifier starts at 4, the info word at 12,
// the 64-bit time at 24, the camera byte at 32, the flags at 60, and a 30-byte title field at 62,
// which ends the block (62 + 30 = 92).
QByteArray InfoBlockBytes(quint8 camera, UnitClock::UnitTime time, quint16 flags, QByteArrayView title,
                          QByteArrayView identifier = QByteArrayView("Brixmol\0", 8), quint32 infoWord = 1)
{
    QByteArray block(92, '\0');
    Wire::WriteBE16(block, 0, 0xFFE0);
    Wire::WriteBE16(block, 2, 90);
    // The identifier is copied only as far as the block reaches. The info word written next still
    // lands at offset 12, even over a longer identifier.
    for (qsizetype i = 0; i < identifier.size() && 4 + i < block.size(); ++i)
        block[4 + i] = identifier[i];
    Wire::WriteBE32(block, 12, infoWord);
    Wire::WriteBE64(block, 24, time.toU64());
    block[32] = char(camera);
    block[33] = char(0x20);
    Wire::WriteBE16(block, 60, flags);
    Wire::WriteText(block, 62, 30, title);
    return block;
}

// Builds an audio block: a 24-byte header followed by the samples. The segment length is 22 + n,
// so marker plus segment give 2 + 22 + n = 24 + n bytes. The predictor is stored as its 16-bit
// two's-complement pattern.
QByteArray AudioBlockBytes(quint32 rate, quint8 step, qint16 predictor, QByteArrayView samples)
{
    QByteArray block(24 + samples.size(), '\0');
    Wire::WriteBE16(block, 0, 0xFFE2);
    Wire::WriteBE16(block, 2, quint16(22 + samples.size()));
    std::memcpy(block.data() + 4, "audio\0", 6);
    Wire::WriteBE32(block, 12, rate);
    block[19] = char(step);
    Wire::WriteBE16(block, 20, quint16(predictor));
    std::memcpy(block.data() + 24, samples.data(), size_t(samples.size()));
    return block;
}

// Builds a POS text block of PosBlockSize bytes, with 20 slots of 64 bytes from offset 12. Line i
// is written from the slot's second byte, 13 + 64*i, for at most 50 bytes. The counter at 64 is
// written last, inside slot 0: slot 0's text spans 13 to 62, just before it.
QByteArray PosBlockBytes(quint32 counter, const std::vector<QByteArray>& lines)
{
    QByteArray block(PosBlockSize, '\0');
    Wire::WriteBE16(block, 0, 0xFFE3);
    std::memcpy(block.data() + 4, "text\0", 5);
    for (size_t i = 0; i < lines.size(); ++i)
        Wire::WriteText(block, 12 + qsizetype(i) * 64 + 1, 50, lines[i]);
    Wire::WriteBE32(block, 64, counter);
    return block;
}

// A record of `size` bytes opening with the start-of-image marker, with blocks placed where asked.
QByteArray Record(qsizetype size, const std::vector<std::pair<qsizetype, QByteArray>>& blocks)
{
    QByteArray record(size, '\0');
    record[0] = char(0xFF);
    record[1] = char(0xD8);
    // Later blocks overwrite earlier ones where they overlap. Bytes past `size` are dropped, which
    // is how the tests build truncated blocks.
    for (const auto& [pos, block] : blocks) {
        for (qsizetype i = 0; i < block.size() && pos + i < size; ++i)
            record[pos + i] = block[i];
    }
    return record;
}

// An arbitrary time; what is checked is that it comes back unchanged through the reader.
const UnitClock::UnitTime SomeTime{1'765'000'000, 0x80};

} // namespace

TEST(ImageRecordReader, InformationBlockAtItsUsualPlaceGivesEveryField)
{
    // With the block at 20, the fixed fields fall at record offsets 32 (info word), 52 (camera
    // byte) and 80 (flags), that is, 20 plus the block offsets.
    const QByteArray record = Record(4000, {{20, InfoBlockBytes(7, SomeTime, 0x0006, "Loading bay")}});

    const FixedFields fixed = ReadFixedFields(record);
    EXPECT_EQ(fixed.infoWord, 1u);
    EXPECT_EQ(fixed.cameraByte, 7);
    EXPECT_TRUE(fixed.textChanged());
    EXPECT_TRUE(fixed.audioPresent());
    EXPECT_TRUE(fixed.textPresent());

    const auto info = FindInfoBlock(record);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->position, 20);
    EXPECT_EQ(info->time, SomeTime);
    EXPECT_EQ(info->cameraByte, 7);
    EXPECT_EQ(info->flags, 0x0006);
    EXPECT_EQ(info->title, QByteArray("Loading bay"));
}

TEST(ImageRecordReader, PresenceFlagsFromFlagsWordAndCameraBit)
{
    struct Case
    {
        quint8 camera;
        quint16 flags;
        bool audio;
        bool text;
    };
    // Flag 0x0002 announces audio and 0x0004 text. Bit 0x40 of the camera byte also announces
    // text, and 0x0001 announces neither.
    const Case cases[] = {
        {3, 0x0000, false, false},       {3, 0x0002, true, false}, {3, 0x0004, false, true},
        {3 | 0x40, 0x0000, false, true}, // the camera byte's bit 0x40 also announces POS text
        {3, 0x0001, false, false},
    };
    for (const Case& c : cases) {
        const FixedFields fields =
            ReadFixedFields(Record(200, {{20, InfoBlockBytes(c.camera, SomeTime, c.flags, "")}}));
        EXPECT_EQ(fields.audioPresent(), c.audio) << int(c.camera) << " " << c.flags;
        EXPECT_EQ(fields.textPresent(), c.text) << int(c.camera) << " " << c.flags;
    }
}

TEST(ImageRecordReader, FixedFieldsOfAShortRecordReadAsZero)
{
    // A 40-byte record holds the info word at 32..35 but not the camera byte at 52 or the flags at
    // 80, which read as zero. The 92-byte block does not fit, so no search finds it.
    const QByteArray shortRecord = Record(40, {{20, InfoBlockBytes(9, SomeTime, 0x0002, "")}});
    const FixedFields fields = ReadFixedFields(shortRecord);
    EXPECT_EQ(fields.infoWord, 1u); // offset 32..35 lies inside
    EXPECT_EQ(fields.cameraByte, 0);
    EXPECT_EQ(fields.flags, 0);
    EXPECT_FALSE(FindInfoBlock(shortRecord).has_value());
}

TEST(ImageRecordReader, IdentifierIsComparedWholeWithItsNul)
{
    struct Case
    {
        QByteArrayView identifier;
        bool found;
    };
    // The identifier must match byte for byte, NUL included: longer, shorter or differently cased
    // versions are not found.
    const Case cases[] = {
        {QByteArrayView("Brixmol\0", 8), true},
        {QByteArrayView("BrixmolX\0", 9), false},
        {QByteArrayView("Brixmo\0", 7), false},
        {QByteArrayView("brixmol\0", 8), false},
    };
    for (const Case& c : cases) {
        const QByteArray record = Record(3000, {{500, InfoBlockBytes(2, SomeTime, 0, "T", c.identifier)}});
        EXPECT_EQ(FindInfoBlock(record).has_value(), c.found) << c.identifier.toByteArray().constData();
    }
}

TEST(ImageRecordReader, InformationBlockScanLimits)
{
    struct Case
    {
        qsizetype recordSize;
        qsizetype position;
        bool found;
    };
    // A marker is looked for at offsets 0 to 1899, and the block's first 62 bytes (everything
    // before the title) must fit. For example, in 200 bytes a block at 138 ends exactly at 200,
    // while one at 139 would need 201. In 1,900 bytes a block at 1850 would need 1912.
    const Case cases[] = {
        {5000, 1899, true},  // last position scanned
        {5000, 1900, false}, // first position not scanned
        {200, 100, true},    // a record shorter than 1,900 bytes is scanned as far as it reaches
        {200, 138, true},    // the fixed part ends exactly at the record's end
        {200, 139, false},   // the block would run past the record
        {1900, 1850, false}, // at a scanned position but not wholly inside
        {60000, 1899, true},
    };
    for (const Case& c : cases) {
        const QByteArray record = Record(c.recordSize, {{c.position, InfoBlockBytes(4, SomeTime, 0, "")}});
        const auto info = FindInfoBlock(record);
        EXPECT_EQ(info.has_value(), c.found) << c.recordSize << " @" << c.position;
        if (info) {
            EXPECT_EQ(info->position, c.position);
        }
    }
}

TEST(ImageRecordReader, FirstInformationBlockWinsAndTheClientSeesEveryOneInRange)
{
    const UnitClock::UnitTime later{SomeTime.seconds + 5, 0};
    // The blocks at 20 and 1500 lie in the scanned range. The one at 1950 lies past position 1899,
    // so ForEachInfoBlock must visit only the first two, in order.
    const QByteArray record = Record(8000, {{20, InfoBlockBytes(1, SomeTime, 0, "first")},
                                            {1500, InfoBlockBytes(2, later, 0, "second")},
                                            {1950, InfoBlockBytes(3, later, 0, "beyond")}});
    const auto info = FindInfoBlock(record);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->title, QByteArray("first"));

    std::vector<std::pair<quint8, UnitClock::UnitTime>> seen;
    ForEachInfoBlock(record, [&](const InfoBlock& block) { seen.emplace_back(block.cameraByte, block.time); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(quint8(1), SomeTime));
    EXPECT_EQ(seen[1], std::make_pair(quint8(2), later));
}

TEST(ImageRecordReader, TitleIsBoundedByTheSegmentAndTheRecord)
{
    QByteArray block = InfoBlockBytes(5, SomeTime, 0, "");
    // Thirty 'A's fill the title with no NUL, so only the segment's end stops it: 20 + 92 = 112,
    // where the 'B's begin.
    block.replace(62, 30, QByteArray(30, 'A')); // no NUL inside the segment
    // Segment length 90 ends 92 bytes past the marker; the bytes after it are not title.
    const auto full = FindInfoBlock(Record(400, {{20, block}, {112, QByteArray(40, 'B')}}));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->title, QByteArray(30, 'A'));

    // Record ends 10 bytes into the title.
    const auto cut = FindInfoBlock(Record(20 + 72, {{20, block}}));
    ASSERT_TRUE(cut.has_value());
    EXPECT_LE(cut->title.size(), 10);
}

TEST(ImageRecordReader, AudioBlockFieldsAndBounds)
{
    const QByteArray samples("\x12\x34\x56\x78\x9A", 5);
    // The header is 24 bytes, so the samples start at 112 + 24 = 136 and are compared as a view of
    // those bytes.
    const QByteArray record = Record(3000, {{112, AudioBlockBytes(22000, 17, -300, samples)}});
    const auto audio = FindAudioBlock(record); // its samples are a view into the record
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->sampleRate, 22000u);
    EXPECT_EQ(audio->stepIndex, 17);
    EXPECT_EQ(audio->predictor, -300);
    EXPECT_EQ(audio->samples.toByteArray(), samples);

    // Beyond the 1,900 positions.
    EXPECT_FALSE(FindAudioBlock(Record(5000, {{1900, AudioBlockBytes(11000, 0, 0, samples)}})).has_value());

    // A segment length that claims more samples than the first 32,000 bytes hold is not taken.
    QByteArray huge = AudioBlockBytes(11000, 0, 0, samples);
    // Length 0xFFFF would take the segment to 112 + 2 + 65535, past the first 32,000 bytes.
    Wire::WriteBE16(huge, 2, 0xFFFF);
    EXPECT_FALSE(FindAudioBlock(Record(40000, {{112, huge}})).has_value());

    // A segment length shorter than the header is not taken either.
    QByteArray tiny = AudioBlockBytes(11000, 0, 0, samples);
    // 21 is one short of the 22 the header needs, so no samples could follow.
    Wire::WriteBE16(tiny, 2, 21);
    EXPECT_FALSE(FindAudioBlock(Record(3000, {{112, tiny}})).has_value());
}

TEST(ImageRecordReader, PosTextBlockLinesAndCounter)
{
    // Slots without a line stay zero-filled and read as empty.
    std::vector<QByteArray> lines(20);
    lines[0] = "TOTAL 12.50";
    lines[19] = "WELCOME";
    const auto text = FindPosTextBlock(Record(10000, {{5000, PosBlockBytes(77, lines)}}));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->changeCounter, 77u);
    EXPECT_EQ(text->lines[0], QByteArray("TOTAL 12.50"));
    EXPECT_EQ(text->lines[19], QByteArray("WELCOME"));
    EXPECT_TRUE(text->lines[7].isEmpty());
}

TEST(ImageRecordReader, PosTextBlockMustLieInsideTheFirst32000Bytes)
{
    const std::vector<QByteArray> lines(20);
    struct Case
    {
        qsizetype recordSize;
        qsizetype position;
        bool found;
    };
    // The block must end by byte 32,000 and by the end of the record, so the exact fit is found
    // and one byte more is not. A block at 33000 starts past the limit.
    const Case cases[] = {
        {40000, 32000 - PosBlockSize, true}, {40000, 32000 - PosBlockSize + 1, false}, {40000, 33000, false},
        {2000, 2000 - PosBlockSize, true},   {2000, 2000 - PosBlockSize + 1, false},
    };
    for (const Case& c : cases) {
        const QByteArray record = Record(c.recordSize, {{c.position, PosBlockBytes(1, lines)}});
        EXPECT_EQ(FindPosTextBlock(record).has_value(), c.found) << c.recordSize << " @" << c.position;
    }
}

TEST(ImageRecordReader, PosTextBlockTruncatedOrWithOverlongLinesIsReadWithinItsBounds)
{
    // Every slot filled to its last byte, no terminating NUL anywhere: each line stops at its slot's end.
    QByteArray overlong = PosBlockBytes(0, {});
    // Each slot is filled with its own letter, with no NUL anywhere. Slot 0's 'A's also overwrite
    // the counter, which is why it then reads 0x41414141.
    for (int slot = 0; slot < 20; ++slot)
        std::memset(overlong.data() + 12 + slot * 64, 'A' + slot, 64);
    const struct
    {
        const char* what;
        QByteArray block;
        qsizetype cut; // bytes of the block inside the record
        bool found;
        qsizetype lineLength;
    } cases[] = {
        {"whole", overlong, PosBlockSize, true, 63},
        {"one byte short", overlong, PosBlockSize - 1, false, 0},
        {"cut inside the first slot", overlong, 40, false, 0},
        {"cut after the identifier", overlong, 9, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The block is placed at 300 in a record of 300 + cut bytes, so its kept part ends exactly
        // at the record's end. Any block shorter than PosBlockSize is not found.
        const QByteArray record = Record(300 + c.cut, {{300, c.block.left(c.cut)}});
        const auto text = FindPosTextBlock(record);
        ASSERT_EQ(text.has_value(), c.found);
        if (!text)
            continue;
        for (int slot = 0; slot < 20; ++slot) {
            ASSERT_EQ(text->lines[size_t(slot)].size(), c.lineLength) << slot;
            // The text starts at the slot's second byte and never runs into the next slot.
            EXPECT_EQ(text->lines[size_t(slot)], QByteArray(63, char('A' + slot))) << slot;
        }
        EXPECT_EQ(text->changeCounter, 0x41414141u);
    }
}

TEST(ImageRecordReader, PosTextAsTheUnitWritesItReadsBackLineForLine)
{
    QList<QByteArray> slots;
    for (int i = 0; i < 20; ++i)
        slots << QByteArray("LINE ") + QByteArray::number(i);
    // A first line longer than the room the counter leaves it is cut there, never over the counter.
    slots[0] = QByteArray(70, 'X');
    QByteArray record = Record(400, {});
    const QByteArray segment = ImageRecord::PosTextSegment(slots, 0xDEADBEEF);
    // Inserting grows the record by the segment's size, so the whole block lies inside it.
    record.insert(200, segment);
    const auto text = FindPosTextBlock(record);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->changeCounter, 0xDEADBEEFu);
    EXPECT_EQ(text->lines[0], QByteArray(50, 'X'));
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(text->lines[size_t(i)], slots[i]) << i;
}

TEST(ImageRecordReader, DateAndTimeFormatsFromShortFormats)
{
    struct Case
    {
        const char* date;
        const char* time;
        const char* dateFormat;
        const char* timeFormat;
    };
    // The year always becomes %Y, and the time always gains seconds in 24-hour form. Separators
    // come from the pattern, and spaces around them are dropped. With no separator or fewer than
    // three fields the result is %d/%m/%Y, and a percent sign is doubled so it stays literal.
    const Case cases[] = {
        {"dd/MM/yyyy", "HH:mm", "%d/%m/%Y", "%H:%M:%S"},
        {"M/d/yy", "h:mm AP", "%m/%d/%Y", "%H:%M:%S"},
        {"yyyy-MM-dd", "HH:mm", "%Y-%m-%d", "%H:%M:%S"},
        {"dd.MM.yy", "H.mm", "%d.%m.%Y", "%H.%M.%S"},
        {"y. MM. dd.", "H:mm", "%Y.%m.%d", "%H:%M:%S"},
        {"yyyyMMdd", "HHmm", "%d/%m/%Y", "%H:%M:%S"},      // no separator: a safe default
        {"dd%MM%yyyy", "HH:mm", "%d%%%m%%%Y", "%H:%M:%S"}, // a percent separator stays literal
        {"ddd, MMM d", "HH:mm", "%d/%m/%Y", "%H:%M:%S"},   // fewer than three fields
    };
    for (const Case& c : cases) {
        const DateTimeFormats formats =
            DateTimeFormats::fromFormats(QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        EXPECT_EQ(formats.date, QByteArray(c.dateFormat)) << c.date;
        EXPECT_EQ(formats.time, QByteArray(c.timeFormat)) << c.time;
    }
}

TEST(ImageRecordReader, LocaleFormatsProduceTheStatusTexts)
{
    const UnitClock::Tm cal = CalendarTime(2026, 12, 3, 14, 5, 9);

    // FormatTm applies the strftime-style result to a calendar time: the US locale puts the month
    // first, the German one uses dots and day first.
    const DateTimeFormats us = DateTimeFormats::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatTm(cal, us.date), QStringLiteral("12/03/2026"));
    EXPECT_EQ(FormatTm(cal, us.time), QStringLiteral("14:05:09"));

    const DateTimeFormats de = DateTimeFormats::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatTm(cal, de.date), QStringLiteral("03.12.2026"));
}

// The display thread reads the blocks at the places the receiver found once, in its own copy of the bytes:
// what it reads must be what the searches find, and a block the fixed fields do not announce is not read.
TEST(ImageRecordReader, ParsedRecordReadsInACopyWhatTheSearchesFind)
{
    // Flags 0x0006 announce audio and text. The quiet block announces neither, so those blocks
    // must not be read even though they are present.
    const QByteArray info = InfoBlockBytes(3, SomeTime, 0x0006, "Till");
    const QByteArray quiet = InfoBlockBytes(3, SomeTime, 0x0000, "Till");
    const QByteArray audio = AudioBlockBytes(8000, 5, -12, QByteArray(40, 'a'));
    QByteArray overlongAudio = AudioBlockBytes(8000, 5, -12, QByteArray(40, 'b'));
    // Length 60000 runs past the 4,000-byte record. Parse and the searches must agree on what they
    // make of it and of the sound block behind it.
    Wire::WriteBE16(overlongAudio, 2, 60000); // claims more than the record holds
    const QByteArray text = PosBlockBytes(9, {"ITEM 1.00", "TOTAL"});
    struct Case
    {
        const char* name;
        QByteArray record;
    };
    const Case cases[] = {
        {"no blocks", Record(4000, {})},
        {"every block", Record(4000, {{20, info}, {200, audio}, {400, text}})},
        {"blocks not announced", Record(4000, {{20, quiet}, {200, audio}, {400, text}})},
        {"overlong audio before a sound one", Record(4000, {{20, info}, {150, overlongAudio}, {300, audio}})},
        {"second information block", Record(4000, {{20, info}, {1000, InfoBlockBytes(5, SomeTime, 0, "Gate")}})},
        {"text past the scanned bytes", Record(40000, {{20, info}, {32100, text}})},
        {"short record", Record(30, {{20, info}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedRecord parsed = Parse(c.record);
        // A deep copy, so the readers below work in a different buffer from the one Parse and the
        // searches saw.
        const QByteArray copy(c.record.constData(), c.record.size());

        const FixedFields fixed = ReadFixedFields(c.record);
        EXPECT_EQ(parsed.fixed.flags, fixed.flags);
        EXPECT_EQ(parsed.fixed.cameraByte, fixed.cameraByte);

        std::vector<qsizetype> visited;
        ForEachInfoBlock(c.record, [&](const InfoBlock& block) { visited.push_back(block.position); });
        // The information block positions Parse stored must equal, in order, those
        // ForEachInfoBlock visits.
        EXPECT_EQ(std::vector<qsizetype>(parsed.infoPositions.begin(), parsed.infoPositions.end()), visited);

        const auto infoRead = DisplayInfoBlock(copy, parsed);
        // Each search result counts only when the fixed fields announce the block. That is the
        // rule the display-side readers must follow.
        const auto infoFound = fixed.infoPresent() ? FindInfoBlock(c.record) : std::nullopt;
        ASSERT_EQ(infoRead.has_value(), infoFound.has_value());
        if (infoRead) {
            EXPECT_EQ(infoRead->position, infoFound->position);
            EXPECT_EQ(infoRead->time, infoFound->time);
            EXPECT_EQ(infoRead->title, infoFound->title);
        }

        const auto audioRead = AudioBlockAt(copy, parsed.audioPosition);
        const auto audioFound = fixed.audioPresent() ? FindAudioBlock(c.record) : std::nullopt;
        ASSERT_EQ(audioRead.has_value(), audioFound.has_value());
        if (audioRead) {
            EXPECT_EQ(audioRead->position, audioFound->position);
            EXPECT_EQ(audioRead->samples, audioFound->samples);
            // The samples must be a view into the copy at the block's position plus the header
            // size, not into the original record.
            EXPECT_EQ(audioRead->samples.data(), copy.constData() + audioRead->position + AudioHeaderSize);
        }

        const auto textRead = PosTextBlockAt(copy, parsed.posTextPosition);
        const auto textFound = fixed.textPresent() ? FindPosTextBlock(c.record) : std::nullopt;
        ASSERT_EQ(textRead.has_value(), textFound.has_value());
        if (textRead) {
            EXPECT_EQ(textRead->changeCounter, textFound->changeCounter);
            EXPECT_EQ(textRead->lines, textFound->lines);
        }
    }
}

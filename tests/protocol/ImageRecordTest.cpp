/*
 * Checks BuildRecord, which inserts an information block into a JPEG right after a 20-byte start,
 * and the patch and read functions that rewrite or read fields in place. LibjpegStyleJpeg gives a
 * 28-byte input: 20 bytes of SOI and APP0, then 8 more that must follow the block unchanged.
 * SampleInfo gives a PictureInfo that each test edits. Non-JPEG and truncated input must yield an
 * empty record. PatchPicture and PatchSendStamp must change only their own bytes and must leave
 * input without a block untouched. The last test makes ImageRecordReader, the viewer side, read
 * back what the writer produced.
 */
#include "protocol/ImageRecord.h"

#include "protocol/ImageRecordReader.h"
#include "protocol/Wire.h"

#include <gtest/gtest.h>

using namespace ImageRecord;

namespace {

// SOI, the libjpeg JFIF APP0, a DQT stand-in and EOI: enough structure for the record builder.
QByteArray LibjpegStyleJpeg()
{
    // The explicit length 20 is needed because the literal has embedded zero bytes that would end
    // a plain C string early.
    QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    jpeg.append("\xFF\xDB\x00\x04\x12\x34\xFF\xD9", 8);
    return jpeg;
}

PictureInfo SampleInfo()
{
    PictureInfo info;
    // Seconds first, then the flag word; offsets 44 and 48 in the record hold them in that order.
    info.time = {1079346030, 0x80};
    info.cameraByte = 7;
    info.changeByte = PosTextChangedBit;
    info.flags = AudioPresentFlag;
    info.title = "Loading bay";
    return info;
}

} // namespace

TEST(ImageRecord, InformationBlockLiesAtItsFixedBodyOffsets)
{
    const QByteArray record = BuildRecord(LibjpegStyleJpeg(), SampleInfo());
    // 28 input bytes plus InfoBlockSize: the block is added, and no byte of the input is dropped.
    ASSERT_EQ(record.size(), 28 + InfoBlockSize);
    EXPECT_EQ(Wire::ReadBE16(record, 0), 0xFFD8);
    EXPECT_EQ(Wire::ReadBE16(record, 20), 0xFFE0);
    // A JPEG segment length counts its own two length bytes but not the two marker bytes, hence
    // InfoBlockSize - 2.
    EXPECT_EQ(Wire::ReadBE16(record, 22), InfoBlockSize - 2);
    EXPECT_EQ(QByteArray(record.constData() + 24, 8), QByteArray("Brixmol\0", 8));
    EXPECT_EQ(Wire::ReadBE32(record, 32), 1u);
    EXPECT_EQ(Wire::ReadBE32(record, 44), 1079346030u); // seconds first
    EXPECT_EQ(Wire::ReadBE32(record, 48), 0x80u);       // then flags
    EXPECT_EQ(quint8(record[52]), 7);
    EXPECT_EQ(quint8(record[53]), PosTextChangedBit);
    EXPECT_EQ(Wire::ReadBE16(record, 80), AudioPresentFlag);
    EXPECT_EQ(Wire::ReadText(record, 82, 30), QByteArray("Loading bay"));
    // The encoder's own segments follow the block unchanged.
    EXPECT_EQ(record.sliced(20 + InfoBlockSize), LibjpegStyleJpeg().sliced(20));
}

TEST(ImageRecord, JpegWithoutStandardJfifSegmentStillGetsTheBlockAtOffset20)
{
    // Neither input starts with the 18-byte APP0 the builder keeps. The builder writes its own
    // APP0 at offset 2 with length 16, spanning offsets 2 to 19, so the block still lands at 20.
    const QByteArray exifFirst("\xFF\xD8\xFF\xE1\x00\x04\xAA\xBB\xFF\xD9", 10);
    QByteArray thumbnailJfif("\xFF\xD8\xFF\xE0\x00\x13JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x01\x01\x00\x00\x00", 23);
    thumbnailJfif.append("\xFF\xD9", 2);
    for (const QByteArray& jpeg : {exifFirst, thumbnailJfif}) {
        const QByteArray record = BuildRecord(jpeg, SampleInfo());
        ASSERT_TRUE(ReadInfoBlock(record).has_value());
        EXPECT_EQ(Wire::ReadBE16(record, 2), 0xFFE0);
        EXPECT_EQ(Wire::ReadBE16(record, 4), 16);
        EXPECT_TRUE(record.endsWith("\xFF\xD9"));
    }
    // With no APP0 kept, everything after the 2-byte SOI follows the block unchanged.
    EXPECT_EQ(BuildRecord(exifFirst, SampleInfo()).sliced(20 + InfoBlockSize), exifFirst.sliced(2));
}

TEST(ImageRecord, NonJpegInputGivesNoRecord)
{
    // Both a foreign header and an empty array give an empty QByteArray; no partial record is
    // produced.
    EXPECT_TRUE(BuildRecord(QByteArray("GIF89a"), SampleInfo()).isEmpty());
    EXPECT_TRUE(BuildRecord(QByteArray(), SampleInfo()).isEmpty());
    // A JFIF segment whose length runs past the data.
    EXPECT_TRUE(BuildRecord(QByteArray("\xFF\xD8\xFF\xE0\x7F\xFFJFIF\x00", 11), SampleInfo()).isEmpty());
}

TEST(ImageRecord, PatchChangesOnlyTimeAndCamera)
{
    QByteArray record = BuildRecord(LibjpegStyleJpeg(), SampleInfo());
    const QByteArray before = record;
    // Writes the new time at offsets 44..51 and the camera byte at 52; nothing else may move.
    PatchPicture(record, {2000000000, 0x100}, 12);
    const auto info = ReadInfoBlock(record);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->time, (UnitClock::UnitTime{2000000000, 0x100}));
    EXPECT_EQ(info->cameraByte, 12);
    EXPECT_EQ(info->title, QByteArray("Loading bay"));
    EXPECT_EQ(info->flags, AudioPresentFlag);
    for (qsizetype i = 0; i < record.size(); ++i) {
        // Equivalent to offsets 44 through 52 inclusive, the nine bytes PatchPicture may write.
        const bool patched = (i >= 44 && i < 52) || i == 52;
        if (!patched) {
            EXPECT_EQ(record[i], before[i]) << "byte " << i;
        }
    }
}

TEST(ImageRecord, PatchLeavesRecordsWithoutABlockAlone)
{
    QByteArray plain = LibjpegStyleJpeg();
    const QByteArray before = plain;
    // A plain JPEG has no block, so the patch leaves it untouched. A 2-byte SOI is too short to
    // hold one, and the patch must not grow it.
    PatchPicture(plain, {1, 0}, 3);
    EXPECT_EQ(plain, before);
    QByteArray tiny("\xFF\xD8", 2);
    PatchPicture(tiny, {1, 0}, 3);
    EXPECT_EQ(tiny.size(), 2);
    EXPECT_FALSE(ReadInfoBlock(before).has_value());
}

// A send stamp lives in the unit's own bytes of the block: the fields a viewer reads stay as they were.
TEST(ImageRecord, SendStampReadsBackAndTouchesNoViewerField)
{
    QByteArray record = BuildRecord(LibjpegStyleJpeg(), SampleInfo());
    // A freshly built record carries no stamp, so the read gives nullopt rather than a zero stamp.
    EXPECT_FALSE(ReadSendStamp(record).has_value());
    const QByteArray before = record;
    PatchSendStamp(record, 0x0123456789ABCDEFull);
    EXPECT_EQ(ReadSendStamp(record), 0x0123456789ABCDEFull);
    EXPECT_EQ(record.size(), before.size());
    const auto info = ReadInfoBlock(record);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->time, SampleInfo().time);
    EXPECT_EQ(info->cameraByte, SampleInfo().cameraByte);
    EXPECT_EQ(info->changeByte, SampleInfo().changeByte);
    EXPECT_EQ(info->flags, SampleInfo().flags);
    EXPECT_EQ(info->title, SampleInfo().title);
    for (qsizetype i = 0; i < record.size(); ++i) {
        // The stamp occupies offsets 60..67, eight bytes; every other byte must match the
        // unpatched record.
        if (i < 60 || i >= 68) {
            EXPECT_EQ(record[i], before[i]) << "byte " << i;
        }
    }
    QByteArray plain = LibjpegStyleJpeg();
    // Without a block there is nowhere to stamp, so the array stays as built and still reads as
    // unstamped.
    PatchSendStamp(plain, 5);
    EXPECT_EQ(plain, LibjpegStyleJpeg());
    EXPECT_FALSE(ReadSendStamp(plain).has_value());
}

TEST(ImageRecord, LongTitleIsCutToItsField)
{
    PictureInfo info = SampleInfo();
    info.title = QByteArray(60, 'T');
    const auto read = ReadInfoBlock(BuildRecord(LibjpegStyleJpeg(), info));
    ASSERT_TRUE(read.has_value());
    // The title field is 30 bytes wide at offset 82, and 29 characters come back from a
    // 60-character title.
    EXPECT_EQ(read->title, QByteArray(29, 'T'));
}

// The unit's writer and the viewer's readers share one layout: whatever the writer puts into a record (and
// whatever a patch changes), the fixed-place read, the display thread's search and the client's search
// all find again.
TEST(ImageRecord, WrittenRecordsReadBackThroughTheViewerReaders)
{
    struct Case
    {
        // Per case, the values written, the title given and the title the readers must return
        // after truncation.
        quint8 camera;
        quint8 change;
        quint16 flags;
        QByteArray title;
        QByteArray titleRead;
    };
    // Covers an empty title, the sample, a camera byte with PosTextCameraBit set, and a
    // 40-character title cut to 29.
    const Case cases[] = {
        {1, 0, 0, "", ""},
        {7, PosTextChangedBit, AudioPresentFlag, "Loading bay", "Loading bay"},
        {16 | PosTextCameraBit, 0, TextPresentFlag, "Gate", "Gate"},
        {12, PosTextChangedBit, AudioPresentFlag | TextPresentFlag, QByteArray(40, 't'), QByteArray(29, 't')},
    };
    for (const Case& c : cases) {
        PictureInfo info = SampleInfo();
        info.cameraByte = c.camera;
        info.changeByte = c.change;
        info.flags = c.flags;
        info.title = c.title;
        QByteArray record = BuildRecord(LibjpegStyleJpeg(), info);
        const UnitClock::UnitTime patched{1079346999, 0x81};
        // Flipping bit 0 of the camera byte gives a value that differs from the built one in every
        // case, e.g. 7 becomes 6 and 12 becomes 13.
        PatchPicture(record, patched, quint8(c.camera ^ 0x01));

        const ImageRecordReader::FixedFields fixed = ImageRecordReader::ReadFixedFields(record);
        // infoWord is never set here, so the fixed-place reader must agree with the PictureInfo
        // default.
        EXPECT_EQ(fixed.infoWord, info.infoWord);
        EXPECT_EQ(fixed.cameraByte, quint8(c.camera ^ 0x01));
        EXPECT_EQ(fixed.changeByte, c.change);
        EXPECT_EQ(fixed.flags, c.flags);

        const auto found = ImageRecordReader::FindInfoBlock(record);
        ASSERT_TRUE(found.has_value()) << c.title.constData();
        // The search must find the block at the same body offset where the writer put it, not at a
        // later match.
        EXPECT_EQ(found->position, InfoBlockBodyOffset);
        EXPECT_EQ(found->time, patched);
        EXPECT_EQ(found->cameraByte, quint8(c.camera ^ 0x01));
        EXPECT_EQ(found->flags, c.flags);
        EXPECT_EQ(found->title, c.titleRead);

        int visits = 0;
        ImageRecordReader::ForEachInfoBlock(record, [&](const ImageRecordReader::InfoBlock& block) {
            ++visits;
            EXPECT_EQ(block.time, patched);
            EXPECT_EQ(block.title, c.titleRead);
        });
        // Exactly one callback: the walk must not report a second, false block inside the JPEG
        // data that follows.
        EXPECT_EQ(visits, 1);
    }
}

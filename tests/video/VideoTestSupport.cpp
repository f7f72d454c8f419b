/*
 * Supplies the shared pieces of the picture-path tests: a global gtest environment that makes a
 * QCoreApplication only when none exists yet, test-pattern JPEGs encoded once on first use, and
 * builders for image records. Record builds a whole record, and WithSegment splices the output of
 * AudioSegment or PosTextSegment into it.
 */
#include "VideoTestSupport.h"

#include "protocol/Wire.h"
#include "video/JpegImage.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One application object for the whole test program: the GUI thread of the picture path is the test's
// main thread.
class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A widget test's main has made its QApplication already.
        if (QCoreApplication::instance())
            return;
        // Static because QCoreApplication keeps references to argc and argv, so they must outlive
        // m_app.
        static int argc = 1;
        static char name[] = "video_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // When the application came from a widget test's main, m_app stays null and this reset does
    // nothing.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment); // gtest owns it

} // namespace

namespace VideoTest {

const QByteArray& Jpeg704x576()
{
    static const QByteArray jpeg = JpegEncoder::Encode(JpegEncoder::TestPattern(704, 576), 80);
    return jpeg;
}

const QByteArray& SmallJpeg()
{
    static const QByteArray jpeg = JpegEncoder::Encode(JpegEncoder::TestPattern(176, 144), 80);
    return jpeg;
}

QByteArray Record(quint8 camera, const QByteArray& title, quint16 flags, quint8 changeByte, const QByteArray& jpeg)
{
    ImageRecord::PictureInfo info;
    info.time = UnitClock::UnitTime{1'765'584'309, 0}; // 2025-12-13 00:05:09
    info.cameraByte = camera;
    info.changeByte = changeByte;
    info.flags = flags;
    info.title = title;
    return ImageRecord::BuildRecord(jpeg, info);
}

QByteArray WithSegment(QByteArray record, const QByteArray& segment)
{
    // The record is taken by value, so the caller's copy keeps no segment.
    record.insert(ImageRecord::InfoBlockBodyOffset + ImageRecord::InfoBlockSize, segment);
    return record;
}

QByteArray AudioSegment(quint32 sampleRate, const QByteArray& samples)
{
    QByteArray segment(24 + samples.size(), '\0');
    Wire::WriteBE16(segment, 0, 0xFFE2);
    // The length counts every byte but the two-byte marker: with 100 samples the segment is 124
    // bytes and the length is 122.
    Wire::WriteBE16(segment, 2, quint16(22 + samples.size()));
    Wire::WriteText(segment, 4, 6, "audio");
    Wire::WriteBE32(segment, 12, sampleRate);
    segment.replace(24, samples.size(), samples);
    return segment;
}

QByteArray PosTextSegment(quint32 counter, const QList<QByteArray>& lines)
{
    QByteArray segment(12 + 20 * 64, '\0');
    Wire::WriteBE16(segment, 0, 0xFFE3);
    Wire::WriteBE16(segment, 2, quint16(segment.size() - 2));
    Wire::WriteText(segment, 4, 5, "text");
    // At most 20 lines are written, each into its own 64-byte slot after the 12-byte header,
    // starting one byte in.
    for (qsizetype i = 0; i < lines.size() && i < 20; ++i)
        Wire::WriteText(segment, 12 + i * 64 + 1, 50, lines[i]);
    Wire::WriteBE32(segment, 64, counter);
    return segment;
}

} // namespace VideoTest

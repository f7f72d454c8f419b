#include "diagnostics/DebugLog.h"
#include "tests/support/JpegCheck.h"
#include "tests/support/LogCapture.h"
#include "video/JpegEncoder.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct RefusedCase
{
    int width;
    int height;
};

} // namespace

// libjpeg refuses a picture wider or taller than 65500: the unit's encoder logs it, gives nothing and
// encodes the next picture; libjpeg's error path never ends the process.
TEST(UnitJpegEncoder, RefusedPicturesAreLoggedAndTheNextOneEncodes)
{
    LogCapture log;

    const RefusedCase cases[] = {{70000, 1}, {1, 70000}, {65501, 2}};
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        log.clear();
        const std::vector<uchar> rgb(size_t(c.width) * size_t(c.height) * 3, uchar(0x80));
        EXPECT_TRUE(JpegEncoder::EncodeRgb(rgb.data(), c.width, c.height, 80).isEmpty());
        // The same line as the case before: the sink may count it as a repeat, the capture still sees it.
        EXPECT_TRUE(log.contains(QStringLiteral("JpegEncoder : libjpeg could not encode a picture")))
            << log.texts().join(QLatin1Char('\n')).toStdString();

        const std::vector<uchar> small(size_t(16) * 16 * 3, uchar(0x40));
        const QByteArray next = JpegEncoder::EncodeRgb(small.data(), 16, 16, 80);
        ASSERT_FALSE(next.isEmpty());
        EXPECT_EQ(DecodeJpegSize(next), QSize(16, 16));
    }
}

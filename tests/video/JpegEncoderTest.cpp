#include "video/JpegDecoder.h"
#include "video/JpegImage.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

struct RefusedCase
{
    int width;
    int height;
};

} // namespace

// libjpeg refuses a picture wider or taller than 65500: the encoder reports it and the process goes on.
TEST(JpegEncoder, RefusedPicturesGiveNothingAndTheNextOneEncodes)
{
    const RefusedCase cases[] = {{70000, 1}, {1, 70000}, {65501, 2}};
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        QImage image(c.width, c.height, QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        image.fill(Qt::gray);
        EXPECT_TRUE(JpegEncoder::Encode(image).isEmpty());

        const QByteArray next = JpegEncoder::Encode(JpegEncoder::TestPattern(176, 144));
        ASSERT_FALSE(next.isEmpty());
        JpegDecoder decoder;
        EXPECT_EQ(decoder.decode(next).size(), QSize(176, 144));
    }
    EXPECT_TRUE(JpegEncoder::Encode(QImage()).isEmpty());
}

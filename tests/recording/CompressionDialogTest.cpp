#include "recording/ui/CompressionDialog.h"

#include <QListWidget>
#include <QSlider>
#include <gtest/gtest.h>

// The dialog lists what FFmpeg offers for these frames and keeps a quality only for lossy encoders.
TEST(CompressionDialog, ListsTheOfferedEncodersAndTheQualityOfLossyOnes)
{
    const QList<AviEncoder> encoders = AviWriter::AvailableEncoders({352, 388});
    ASSERT_GE(encoders.size(), 2);
    CompressionDialog dialog(encoders, AviCompression{QStringLiteral("mjpeg"), 40});
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstCompressors"));
    auto* quality = dialog.findChild<QSlider*>(QStringLiteral("trkQuality"));
    ASSERT_TRUE(list && quality);
    ASSERT_EQ(list->count(), encoders.size());
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("(rawvideo)")));
    // The last choice comes back selected, with its quality.
    EXPECT_EQ(dialog.choice().encoder, QStringLiteral("mjpeg"));
    EXPECT_EQ(dialog.choice().quality, 40);
    EXPECT_TRUE(quality->isEnabled());
    list->setCurrentRow(0);
    EXPECT_FALSE(quality->isEnabled()); // uncompressed: nothing to set
    EXPECT_EQ(dialog.choice().encoder, QStringLiteral("rawvideo"));
    quality->setValue(90);
    list->setCurrentRow(1);
    EXPECT_EQ(dialog.choice().quality, 90);
}

TEST(CompressionDialog, NoEncoderNoChoice)
{
    CompressionDialog dialog({}, AviCompression{});
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstCompressors"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(dialog.findChild<QSlider*>(QStringLiteral("trkQuality"))->isEnabled());
}

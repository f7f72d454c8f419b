/*
 * Tests how InitialCameras::Set fills the TileCameras tables and the per-layout masks from a
 * camera bit mask and a count, and what DefaultMasks holds.
 */
#include "app/InitialCameras.h"

#include "video/TileCameras.h"

#include <gtest/gtest.h>

namespace {

TEST(InitialCameras, ViewableCamerasFillEveryLayoutFromTheFirstAgain)
{
    TileCameras tables;
    InitialCameras::ModeMasks masks = InitialCameras::DefaultMasks();
    // Cameras 2, 5 and 7 of eight.
    ASSERT_TRUE(InitialCameras::Set(tables, masks, 0x52, 8));
    // 0x52 sets bits 1, 4 and 6, which are cameras 2, 5 and 7. Layout 0's tile 1 and its mask take
    // the first of them: camera 2 and bit 0x2.
    EXPECT_EQ(tables.camera(0, 1), 2);
    EXPECT_EQ(masks[0], 0x2u);
    const std::array<int, 4> quad{2, 5, 7, 2};
    for (int tile = 1; tile <= 4; ++tile)
        EXPECT_EQ(tables.camera(1, tile), quad[size_t(tile - 1)]) << tile;
    // Layout 7's sixteen tiles cycle through the list by (tile - 1) % 3; for example, tile 4 gives
    // index 0, which is camera 2.
    const std::array<int, 3> viewable{2, 5, 7};
    for (int tile = 1; tile <= 16; ++tile)
        EXPECT_EQ(tables.camera(7, tile), viewable[size_t(tile - 1) % 3]) << tile;
    // The multi-camera masks wait for the unit's first status.
    EXPECT_EQ(masks[1], 0xFu);
    EXPECT_EQ(masks[7], 0xFFFFu);
}

TEST(InitialCameras, CamerasBeyondTheCountAreNotViewable)
{
    TileCameras tables;
    // Camera 9 and mask 0x100 are preset so that a call which changes nothing leaves them visible.
    tables.setCamera(1, 1, 9);
    InitialCameras::ModeMasks masks = InitialCameras::DefaultMasks();
    masks[0] = 0x100;
    // Bits only above the camera count, or none at all: nothing changes.
    for (const auto& [mask, count] : {std::pair{0xF0u, 4}, std::pair{0u, 16}, std::pair{0xFFFFu, 0}}) {
        // 0xF0 with count 4 has only bits 4 to 7, which are cameras 5 to 8, all above 4. Mask 0
        // has no bits, and count 0 allows no camera.
        EXPECT_FALSE(InitialCameras::Set(tables, masks, mask, count)) << mask << " " << count;
        EXPECT_EQ(tables.camera(1, 1), 9);
        EXPECT_EQ(masks[0], 0x100u);
    }
    // A count above 16 is taken as 16.
    ASSERT_TRUE(InitialCameras::Set(tables, masks, 0x8000, 1000));
    // 0x8000 is bit 15, camera 16, which lies within the count once it is taken as 16.
    EXPECT_EQ(tables.camera(0, 1), 16);
}

TEST(InitialCameras, DefaultMasksPerLayout)
{
    // The masks have the low 1, 4, 6, 6, 9, 10, 12 and 16 bits set.
    const InitialCameras::ModeMasks expected{0x1, 0xF, 0x3F, 0x3F, 0x1FF, 0x3FF, 0xFFF, 0xFFFF};
    EXPECT_EQ(InitialCameras::DefaultMasks(), expected);
}

} // namespace

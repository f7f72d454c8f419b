#include "layouts/CameraButtons.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

std::array<bool, 16> EnabledFor(quint32 mask)
{
    std::array<bool, 16> enabled{};
    for (int i = 0; i < 16; ++i)
        enabled[size_t(i)] = (mask >> i) & 1u;
    return enabled;
}

TEST(CameraButtonsTest, ArrangementByCameraCount)
{
    using A = CameraButtons::Arrangement;
    const std::vector<std::pair<int, A>> cases{{1, {4, false}}, {4, {4, false}}, {5, {6, false}},  {6, {6, false}},
                                               {7, {9, false}}, {9, {9, false}}, {10, {16, true}}, {16, {16, true}}};
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(CameraButtons::ArrangementFor(count), expected) << count;
}

TEST(CameraButtonsTest, ButtonsFollowTheViewableMask)
{
    LogCapture log;
    const auto state = CameraButtons::SetCameraControlState(0x00A5, 1, EnabledFor(0xFFFF));
    EXPECT_EQ(state.enabled, EnabledFor(0x00A5));
    EXPECT_TRUE(state.changeTo.empty());
    EXPECT_EQ(state.pressed, 1);
    EXPECT_EQ(log.count(QStringLiteral("Viewable mask : 000000A5")), 1);
}

TEST(CameraButtonsTest, PressedCameraThatIsLostMovesToTheFirstEnabledButton)
{
    LogCapture log;
    // Camera 3 is pressed and stops being viewable; camera 1 is still enabled and takes over.
    auto state = CameraButtons::SetCameraControlState(0x0003, 3, EnabledFor(0x000F));
    EXPECT_EQ(state.changeTo, std::vector<int>{1});
    EXPECT_EQ(state.pressed, 1);
    EXPECT_EQ(log.count(QStringLiteral("Change Pressed Key")), 1);

    // Camera 1 pressed, only camera 4 stays: camera 2 (still enabled from before) is chosen first, then lost
    // in its turn, then camera 3, then camera 4 stays.
    state = CameraButtons::SetCameraControlState(0x0008, 1, EnabledFor(0x000F));
    EXPECT_EQ(state.changeTo, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(state.pressed, 4);
    EXPECT_EQ(state.enabled, EnabledFor(0x0008));
}

} // namespace

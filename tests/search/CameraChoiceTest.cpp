// The camera boxes the event panel and the "Text" window share: the camera mask, and the two "9"s.
#include "search/ui/CameraChoice.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The names are the group, the box prefix, the "all" and "none" labels, and an empty last name.
// Box names are the prefix plus the camera number, and camera 9's box is "chkCam9a".
CameraChoice::Names TestNames()
{
    return {QStringLiteral("Cameras"), QStringLiteral("chkCam"), QStringLiteral("lblAll"), QStringLiteral("lblNone"),
            QString()};
}

TEST(CameraChoiceTest, TheMaskSetsAndReadsEveryCameraAndBothNinesFollowBitEight)
{
    CameraChoice choice(TestNames(), nullptr);
    // The masks are none, all, bit 8 alone, two alternating patterns and both end bits. Both 9
    // boxes must follow bit 8 (0x100), so 0x0100 checks both of them.
    for (const quint32 mask : {0x0000u, 0xFFFFu, 0x0100u, 0xA5A5u, 0x5A5Au, 0x8001u}) {
        choice.setMask(mask);
        EXPECT_EQ(choice.mask(), mask) << std::hex << mask;
        EXPECT_EQ(choice.box(CameraBoxes::Box9a)->isChecked(), (mask & 0x100) != 0) << std::hex << mask;
        EXPECT_EQ(choice.box(CameraBoxes::Box9b)->isChecked(), (mask & 0x100) != 0) << std::hex << mask;
    }
    // 0x0004 is bit 2, which is camera 3, so checked()[2] is set.
    choice.setMask(0x0004);
    EXPECT_EQ(choice.cameraBox(3)->objectName(), QStringLiteral("chkCam3"));
    EXPECT_EQ(choice.cameraBox(16)->objectName(), QStringLiteral("chkCam16"));
    EXPECT_EQ(choice.cameraBox(9)->objectName(), QStringLiteral("chkCam9a"));
    EXPECT_TRUE(choice.checked()[2]);
}

TEST(CameraChoiceTest, LinkedNinesFollowEachOtherBeforeTheFormHearsOfTheClick)
{
    // Unlinked, clicking 9b leaves 9a checked and the mask stays 0xFFFF, so bit 8 reads 9a.
    // Linked, 9a clears as well. The edited handler already sees 0xFEFF, so the nines are matched
    // before edited is emitted.
    for (const bool linked : {false, true}) {
        CameraChoice choice(TestNames(), nullptr);
        if (linked)
            choice.linkNines();
        choice.setMask(0xFFFF);
        quint32 heard = 0;
        std::array<bool, CameraBoxes::BoxCount> boxesHeard{};
        QObject::connect(&choice, &CameraChoice::edited, &choice, [&] {
            heard = choice.mask();
            boxesHeard = choice.checked();
        });
        choice.box(CameraBoxes::Box9b)->click();
        EXPECT_EQ(choice.box(CameraBoxes::Box9a)->isChecked(), !linked) << linked;
        EXPECT_EQ(boxesHeard[CameraBoxes::Box9a], !linked) << linked;
        EXPECT_FALSE(boxesHeard[CameraBoxes::Box9b]) << linked;
        EXPECT_EQ(heard, linked ? 0xFEFFu : 0xFFFFu) << linked;
    }
}

TEST(CameraChoiceTest, AllAndNoneCheckAndClearEveryBoxAndTellTheForm)
{
    CameraChoice choice(TestNames(), nullptr);
    QSignalSpy edited(&choice, &CameraChoice::edited);
    // Emitting the label's linkActivated runs the None action without a mouse click.
    Q_EMIT choice.findChild<QLabel*>(QStringLiteral("lblNone"))->linkActivated(QStringLiteral("lblNone"));
    for (const bool on : choice.checked())
        EXPECT_FALSE(on);
    Q_EMIT choice.findChild<QLabel*>(QStringLiteral("lblAll"))->linkActivated(QStringLiteral("lblAll"));
    for (const bool on : choice.checked())
        EXPECT_TRUE(on);
    // Each action emits edited once: None, then All.
    EXPECT_EQ(edited.count(), 2);
}

} // namespace

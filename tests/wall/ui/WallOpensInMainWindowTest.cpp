// A tile of the camera wall opened in the main window: the menu's "Camera Wall" makes the wall, and a
// double-click on a tile starts the main window's session with that unit and camera, Full and live, as a
// connection file would, logged in with the wall's credentials.
#include "../../app/WindowParts.h"
#include "../../e2e/ViewerSession.h"
#include "app/TfrmController.h"
#include "wall/ui/WallTileView.h"
#include "wall/ui/WallWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class WallOpensInMainWindow : public ViewerSession
{};

TEST_F(WallOpensInMainWindow, ADoubleClickedTileShowsItsCameraFullAndLiveInTheMainWindow)
{
    startUnit({"--user", "viewer:secret", "--fps", "5"});
    part<QAction>(viewer(), "mnuCameraWall")->trigger();
    auto* wall = viewer().findChild<WallWindow*>();
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->isVisible());

    const int unitIndex =
        wall->addUnit(WallUnit{unit().address().toString(), unit().port(), QStringLiteral("viewer"), {}});
    wall->setPassword(unitIndex, "secret");
    wall->setTile(0, unitIndex, 7);
    ASSERT_TRUE(WaitFor([&] { return wall->tile(0)->pictureCamera() == 7; }, 30000));

    QTest::mouseDClick(wall->tile(0), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn() && tileCamera(1) == 7; }, 30000));
    EXPECT_TRUE(part<QMenu>(*viewer().menuBar(), "mnuLayout")->actions().at(0)->isChecked());
    EXPECT_TRUE(logged("Using .QXV connection"));
    // The wall's credentials answered the login: no dialog asked.
    EXPECT_TRUE(loginTitles().isEmpty());
    // The wall goes on beside it.
    const int before = wall->tile(0)->pictureCount();
    EXPECT_TRUE(WaitFor([&] { return wall->tile(0)->pictureCount() > before; }, 30000));
}

} // namespace

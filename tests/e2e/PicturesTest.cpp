// Live pictures from the unit reach exactly the tiles that show their camera, in the full view and in
// multi-camera layouts, and follow a layout change made during the session.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "video/ui/TClientDisplay.h"
#include "video/ui/TileGeometry.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

const std::pair<QString, QString> Right{QStringLiteral("viewer"), QStringLiteral("secret")};

class Pictures : public ViewerSession
{
protected:
    void chooseLayout(int mode) { part<QMenu>(*viewer().menuBar(), "mnuLayout")->actions().at(mode)->trigger(); }

    // Waits until every tile of the layout shows a picture of the expected camera, then checks that the
    // tiles outside the layout show none.
    void expectTiles(int mode, const std::vector<int>& cameras)
    {
        const int tiles = TileGeometry::TileCount(mode);
        ASSERT_EQ(int(cameras.size()), tiles);
        const bool arrived = WaitFor(
            [&] {
                for (int tile = 1; tile <= tiles; ++tile)
                    if (tileCamera(tile) != cameras[size_t(tile - 1)])
                        return false;
                return true;
            },
            20000);
        const TClientDisplay& display = *part<TClientDisplay>(viewer());
        for (int tile = 1; tile <= 16; ++tile) {
            const int expected = tile <= tiles ? cameras[size_t(tile - 1)] : 0;
            EXPECT_EQ(tileCamera(tile), expected) << "tile " << tile;
            if (expected) {
                EXPECT_EQ(display.titleBar(tile)->text(), QStringLiteral("Camera %1").arg(expected)) << tile;
            }
        }
        ASSERT_TRUE(arrived);
    }
};

TEST_F(Pictures, EachLayoutShowsItsCamerasInItsTilesAndNowhereElse)
{
    struct Case
    {
        int mode;
        const char* cameraCount;
        std::vector<int> cameras; // tile 1 first
    };
    const Case cases[] = {
        {TClientDisplay::Full, "16", {1}},
        {TClientDisplay::Quad, "16", {1, 2, 3, 4}},
        {TClientDisplay::Sixteen, "16", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        // Fewer cameras than tiles: the viewable ones again from the first.
        {TClientDisplay::Quad, "3", {1, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startUnit({"--user", "viewer:secret", "--cameras", c.cameraCount, "--fps", "8"});
        chooseLayout(c.mode);
        answerLogins({Right});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        EXPECT_EQ(part<TClientDisplay>(viewer())->displayMode(), c.mode);
        expectTiles(c.mode, c.cameras);
        part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
        // Back to the no-session state: the full view of camera 1, no pictures.
        EXPECT_EQ(part<TClientDisplay>(viewer())->displayMode(), int(TClientDisplay::Full));
    }
}

TEST_F(Pictures, LayoutChangedDuringTheSessionAsksTheUnitForItsCameras)
{
    startUnit({"--user", "viewer:secret", "--cameras", "6", "--fps", "8"});
    answerLogins({Right});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    expectTiles(TClientDisplay::Full, {1});

    chooseLayout(TClientDisplay::Six);
    expectTiles(TClientDisplay::Six, {1, 2, 3, 4, 5, 6});
    chooseLayout(TClientDisplay::Quad);
    expectTiles(TClientDisplay::Quad, {1, 2, 3, 4});
}

} // namespace

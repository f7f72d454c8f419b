// The camera wall: a window of its own over sessions of its own; the main window only makes it and takes a
// tile opened from it as it would take a connection file.
#include "app/TfrmController.h"
#include "discovery/Favourites.h"
#include "session/Session.h"
#include "session/StartModes.h"
#include "wall/ui/WallWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

void TfrmController::buildWallMenu()
{
    QMenu* wall = menuBar()->addMenu(tr("&Wall"));
    wall->setObjectName(QStringLiteral("mnuWall"));
    QAction* cameraWall = wall->addAction(tr("Camera Wall"));
    cameraWall->setObjectName(QStringLiteral("mnuCameraWall"));
    connect(cameraWall, &QAction::triggered, this, &TfrmController::mnuCameraWallClick);
    // "--wall FILE": the wall opens once the window is complete.
    if (const QString path = m_commandLine.wallFilePath(); !path.isEmpty())
        QTimer::singleShot(0, this, [this, path] {
            mnuCameraWallClick();
            m_wall->openWall(path);
        });
}

void TfrmController::mnuCameraWallClick()
{
    if (!m_wall) {
        m_wall = new WallWindow(WallSources{Favourites::SettingsPathIn(m_paths.directory()), m_paths.recentStorePath(),
                                            m_discovery.get(), std::nullopt},
                                this);
        connect(m_wall, &WallWindow::openInMainWindow, this,
                [this](const SessionRequest& request) { m_session->startModes().startDropped(request); });
    }
    m_wall->show();
    m_wall->raise();
    m_wall->activateWindow();
}

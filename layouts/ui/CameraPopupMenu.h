#pragma once

#include <QMenu>
#include <QStringList>
#include <array>

// The right-click menu of the picture area (popupCameras): full screen and restore, aspect ratio, stretch to
// fill, always on top, snapshot and AVI items, and one item per viewable camera. Built afresh each time it opens.
class CameraPopupMenu : public QMenu
{
    Q_OBJECT

Q_SIGNALS:
    void fullScreenClicked();
    void restoreClicked();
    void aspectRatioToggled(bool on);
    void stretchToFillToggled(bool on);
    void alwaysOnTopToggled(bool on);
    void saveSnapshotClicked();
    void saveAviClicked();
    void stopAviClicked();
    void cameraClicked(int camera);

public:
    struct State
    {
        bool playback = false;
        quint32 playMode = 0;
        bool fullScreen = false; // the window shows pictures only
        bool fullLayout = true;  // the layout is Full
        bool aviRecording = false;
        bool stretchToFill = false; // pictures fill their tiles instead of keeping their shape
        quint32 viewableMask = 0;
        quint32 failMask = 0;
        QStringList titles; // camera n's title at n-1
    };

    explicit CameraPopupMenu(QWidget* parent = nullptr);

    // Sets which items are shown, enabled and checked (popupCamerasPopup).
    void Prepare(const State& state);
    // Full Screen or Restore and Aspect Ratio, as the window's view is.
    void SetFullScreen(bool fullScreen);

    QAction* mnuFullScreen() const { return m_fullScreen; }
    QAction* mnuRestoreScreen() const { return m_restore; }
    QAction* mnuMaintainAspectRatio() const { return m_aspectRatio; }
    QAction* mnuStretchToFill() const { return m_stretchToFill; }
    QAction* mnuAlwaysOnTop() const { return m_alwaysOnTop; }
    QAction* mnuSaveSnapshot() const { return m_snapshot; }
    QAction* mnuSaveAvi() const { return m_saveAvi; }
    QAction* mnuStopAvi() const { return m_stopAvi; }
    QAction* cameraItem(int camera) const;

private:
    QAction* m_fullScreen = nullptr;
    QAction* m_restore = nullptr;
    QAction* m_aspectRatio = nullptr;
    QAction* m_stretchToFill = nullptr;
    QAction* m_alwaysOnTop = nullptr;
    QAction* m_snapshot = nullptr;
    QAction* m_saveAvi = nullptr;
    QAction* m_stopAvi = nullptr;
    QAction* m_cameraSeparator = nullptr;
    std::array<QAction*, 16> m_cameras{};
};

/*
 * Builds the picture area's right-click menu once, in the constructor, and turns each item's
 * trigger into a signal; Prepare then sets which items are shown, enabled and checked from a State
 * value before the menu opens. The sixteen camera items are kept in an array at index camera-1,
 * and each item's connection carries its own camera number into cameraClicked.
 */
#include "layouts/ui/CameraPopupMenu.h"

#include "diagnostics/DebugLog.h"

CameraPopupMenu::CameraPopupMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("popupCameras"));
    m_fullScreen = addAction(tr("Full Screen"));
    m_fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    m_restore = addAction(tr("Restore"));
    m_restore->setShortcut(QKeySequence(Qt::Key_Escape));
    m_aspectRatio = addAction(tr("Aspect Ratio"));
    m_aspectRatio->setCheckable(true);
    m_stretchToFill = addAction(tr("Stretch to fill"));
    m_stretchToFill->setObjectName(QStringLiteral("mnuStretchToFill"));
    m_stretchToFill->setCheckable(true);
    m_alwaysOnTop = addAction(tr("Always On Top"));
    m_alwaysOnTop->setCheckable(true);
    addSeparator();
    m_snapshot = addAction(tr("Save Snapshot"));
    m_saveAvi = addAction(tr("Save AVI"));
    m_stopAvi = addAction(tr("Stop AVI"));
    m_cameraSeparator = addSeparator();
    for (int camera = 1; camera <= 16; ++camera) {
        QAction* item = addAction(QString::number(camera));
        item->setCheckable(true);
        m_cameras[size_t(camera - 1)] = item;
        // The lambda captures camera by value, so each item emits its own number rather than the
        // loop's final value.
        connect(item, &QAction::triggered, this, [this, camera] { Q_EMIT cameraClicked(camera); });
    }
    connect(m_fullScreen, &QAction::triggered, this, &CameraPopupMenu::fullScreenClicked);
    connect(m_restore, &QAction::triggered, this, &CameraPopupMenu::restoreClicked);
    connect(m_aspectRatio, &QAction::triggered, this, &CameraPopupMenu::aspectRatioToggled);
    connect(m_stretchToFill, &QAction::triggered, this, &CameraPopupMenu::stretchToFillToggled);
    connect(m_alwaysOnTop, &QAction::triggered, this, &CameraPopupMenu::alwaysOnTopToggled);
    connect(m_snapshot, &QAction::triggered, this, &CameraPopupMenu::saveSnapshotClicked);
    connect(m_saveAvi, &QAction::triggered, this, &CameraPopupMenu::saveAviClicked);
    connect(m_stopAvi, &QAction::triggered, this, &CameraPopupMenu::stopAviClicked);
}

QAction* CameraPopupMenu::cameraItem(int camera) const
{
    // Anything outside 1..16 gives nullptr, e.g. 0 or 17.
    return camera >= 1 && camera <= 16 ? m_cameras[size_t(camera - 1)] : nullptr;
}

void CameraPopupMenu::SetFullScreen(bool fullScreen)
{
    // Full Screen and Restore never show together; Aspect Ratio shows only alongside Restore.
    m_fullScreen->setVisible(!fullScreen);
    m_restore->setVisible(fullScreen);
    m_aspectRatio->setVisible(fullScreen);
}

void CameraPopupMenu::Prepare(const State& state)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("popupCamerasPopup()"));
    WriteDebugLine(
        Diagnostics::General,
        QStringLiteral("Current playmode = %1 Connect mode = %2").arg(state.playMode).arg(state.playback ? 1 : 0));
    SetFullScreen(state.fullScreen);
    m_stretchToFill->setChecked(state.stretchToFill);
    // Save Snapshot shows in every layout, while the AVI items and the separator above the camera
    // items show only in the Full layout.
    m_snapshot->setVisible(true);
    m_saveAvi->setVisible(state.fullLayout);
    m_stopAvi->setVisible(state.fullLayout);
    m_cameraSeparator->setVisible(state.fullLayout);
    // Save AVI and Stop AVI are enabled in turn: exactly one is usable, depending on whether
    // recording is on.
    m_saveAvi->setEnabled(!state.aviRecording);
    m_stopAvi->setEnabled(state.aviRecording);
    for (int camera = 1; camera <= 16; ++camera) {
        QAction* item = m_cameras[size_t(camera - 1)];
        // Camera n uses bit n-1 of both masks, e.g. camera 3 uses 0x4: viewableMask 0x5 shows
        // cameras 1 and 3, and failMask 0x4 leaves camera 3 unchecked.
        const quint32 bit = 1u << (camera - 1);
        item->setVisible((state.viewableMask & bit) != 0);
        // Titles come from the unit: only the sixteen that exist are used.
        item->setText(camera <= state.titles.size() && !state.titles[camera - 1].isEmpty() ? state.titles[camera - 1]
                                                                                           : QString::number(camera));
        item->setChecked((state.failMask & bit) == 0);
    }
}

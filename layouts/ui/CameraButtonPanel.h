#pragma once

#include <QWidget>
#include <array>

class QButtonGroup;
class QMenu;
class QPushButton;

// The camera buttons (cameras 1 to 16, camera 9 with a button for each arrangement), the Full and Multi
// layout buttons and the resolution buttons. It shows state and reports the operator's actions only.
class CameraButtonPanel : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    void cameraClicked(int camera);
    void fullReleased();
    void multiReleased();
    // Right button pressed on Multi: where, and whether Ctrl was held.
    void multiRightPressed(const QPoint& globalPosition, bool ctrlHeld);
    void resolutionClicked(int resolution);
    // "Auto": the resolution follows the layout's tiles.
    void autoResolutionClicked();
    // An item of the layout menu that Multi's right button opens.
    void layoutMenuItemClicked(int mode);

public:
    explicit CameraButtonPanel(QWidget* parent = nullptr);

    // The button in use for a camera (camera 9: "9a" in one row, "9b" in two rows); nullptr outside 1..16.
    QPushButton* cameraButton(int camera) const;
    QPushButton* mmcmdCam9a() const { return m_cam9a; }
    QPushButton* mmcmdCam9b() const { return m_cam9b; }
    QPushButton* mmcmdFull() const { return m_full; }
    QPushButton* mmcmdQuad() const { return m_multi; }
    QPushButton* resolutionButton(int resolution) const;
    QWidget* pnlResolution() const { return m_resolutionPanel; }
    QPushButton* autoResolutionButton() const { return m_autoResolution; }
    void PressAutoResolution();
    QMenu* popupDisplayMode() const { return m_layoutMenu; }
    // Opens the layout menu with the items this unit's camera count fills (every item with Ctrl held).
    void ShowLayoutMenu(const QPoint& globalPosition, bool ctrlHeld);

    // Shows the buttons a unit with this many cameras needs, or hides them all.
    void DisplayCameraControls(bool show, int cameraCount);
    void DisplayResolution(bool show);
    void PressCamera(int camera);
    // The camera whose button is pressed, 0 when none.
    int PressedCamera() const;
    std::array<bool, 16> EnabledStates() const;
    void SetEnabledStates(const std::array<bool, 16>& enabled);
    void SetCameraHint(int camera, const QString& hint);
    // The hints of cameras 1 to cameraCount, in camera order.
    void SetCameraHints(const std::array<QString, 16>& hints, int cameraCount);
    void PressFull();
    void PressMulti();
    void PressResolution(int resolution);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QPushButton*, 16> m_cameras{}; // camera 9 -> m_cam9a or m_cam9b as arranged
    QPushButton* m_cam9a = nullptr;
    QPushButton* m_cam9b = nullptr;
    QButtonGroup* m_cameraGroup = nullptr;
    QPushButton* m_full = nullptr;
    QPushButton* m_multi = nullptr;
    QWidget* m_resolutionPanel = nullptr;
    std::array<QPushButton*, 3> m_resolution{};
    QPushButton* m_autoResolution = nullptr;
    QMenu* m_layoutMenu = nullptr;
    std::array<QAction*, 8> m_layoutItems{}; // by mode; Full has none
    int m_cameraCount = 16;
};

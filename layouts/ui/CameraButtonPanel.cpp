/*
 * Builds the camera selection panel: sixteen camera buttons, the Full and Multi layout buttons
 * with a right-click layout menu, and the resolution buttons. Clicks come out as signals carrying
 * a camera number, layout mode or resolution index. Camera 9 has two buttons, one ending the first
 * row and one starting the second; m_cameras[8] points at the one the current arrangement uses,
 * and DisplayCameraControls switches it. The Press and Set methods change check, enabled and
 * tooltip states from outside without emitting the click signals.
 */
#include "layouts/ui/CameraButtonPanel.h"

#include "diagnostics/DebugLog.h"
#include "layouts/CameraButtons.h"
#include "layouts/CameraLayout.h"
#include "video/LayoutName.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Camera buttons are small squares; the layout and resolution buttons are wide enough for their words.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, bool checkable, int width = 34)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(checkable);
    // Every button is 30 pixels high; width is 34 by default and 52 for buttons with words.
    button->setFixedSize(width, 30);
    return button;
}

constexpr int WordButtonWidth = 52;

} // namespace

CameraButtonPanel::CameraButtonPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlCameras"));
    // The camera buttons, and under them the layout and resolution buttons.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    m_cameraGroup = new QButtonGroup(this);
    // Exclusive, so checking any camera button unchecks the one before, including the other button
    // of camera 9.
    m_cameraGroup->setExclusive(true);
    // Camera 9 is skipped here and made below as two buttons.
    for (int camera = 1; camera <= 16; ++camera) {
        if (camera == 9)
            continue;
        // Example: camera 12 goes to row 1, column 3, because 9b takes column 0.
        QPushButton* b = MakeButton(this, QStringLiteral("mmcmdCam%1").arg(camera), QString::number(camera), true);
        m_cameras[size_t(camera - 1)] = b;
        // 1-8 on the first row, 10-16 on the second after "9b".
        grid->addWidget(b, camera <= 8 ? 0 : 1, camera <= 8 ? camera - 1 : camera - 9);
    }
    m_cam9a = MakeButton(this, QStringLiteral("mmcmdCam9a"), QStringLiteral("9"), true);
    m_cam9b = MakeButton(this, QStringLiteral("mmcmdCam9b"), QStringLiteral("9"), true);
    grid->addWidget(m_cam9a, 0, 8);
    grid->addWidget(m_cam9b, 1, 0);
    // Until DisplayCameraControls runs, camera 9 means the first-row button.
    m_cameras[8] = m_cam9a;
    // Camera 9's slot here is m_cam9a. Each lambda captures its own number, and Alt shortcuts are
    // set only for cameras 1 to 8.
    for (int camera = 1; camera <= 16; ++camera) {
        QPushButton* b = camera == 9 ? m_cam9a : m_cameras[size_t(camera - 1)];
        m_cameraGroup->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, camera] { Q_EMIT cameraClicked(camera); });
        if (camera < 10 && camera != 9)
            b->setShortcut(QKeySequence(QStringLiteral("Alt+%1").arg(camera)));
    }
    // The second-row 9 joins the same exclusive group and also reports camera 9.
    m_cameraGroup->addButton(m_cam9b);
    connect(m_cam9b, &QPushButton::clicked, this, [this] { Q_EMIT cameraClicked(9); });
    // The captions are bare numbers: a screen reader says which camera. 9 is on both rows.
    for (int camera = 1; camera <= 16; ++camera)
        m_cameras[size_t(camera - 1)]->setAccessibleName(tr("Camera %1").arg(camera));
    // The loop named m_cam9a through m_cameras[8]; these lines name the second-row button.
    m_cam9b->setAccessibleName(tr("Camera 9"));
    m_cam9b->setAccessibleDescription(tr("Camera 9, second row"));
    column->addLayout(grid);
    column->addLayout(row);

    m_full = MakeButton(this, QStringLiteral("mmcmdFull"), tr("Full"), true, WordButtonWidth);
    m_multi = MakeButton(this, QStringLiteral("mmcmdQuad"), tr("Multi"), true, WordButtonWidth);
    // A new QButtonGroup is exclusive by default, so Full and Multi uncheck each other, as do the
    // resolution buttons below.
    auto* layoutGroup = new QButtonGroup(this);
    layoutGroup->addButton(m_full);
    layoutGroup->addButton(m_multi);
    m_full->setToolTip(tr("One camera (Ctrl+1)"));
    m_full->setShortcut(QKeySequence(tr("Ctrl+1")));
    m_multi->setToolTip(tr("Next multi-camera layout; right-click for the list (Ctrl+M)"));
    m_multi->setShortcut(QKeySequence(tr("Ctrl+M")));
    m_full->setChecked(true);
    // The layout buttons act on release (and Multi's right button opens the layout menu on press).
    connect(m_full, &QPushButton::clicked, this, &CameraButtonPanel::fullReleased);
    connect(m_multi, &QPushButton::clicked, this, &CameraButtonPanel::multiReleased);
    // The filter sees Multi's right-button press before the button does; see eventFilter.
    m_multi->installEventFilter(this);
    connect(this, &CameraButtonPanel::multiRightPressed, this, &CameraButtonPanel::ShowLayoutMenu);
    m_layoutMenu = new QMenu(this);
    m_layoutMenu->setObjectName(QStringLiteral("popupDisplayMode"));
    // Every layout but Full, which has its own button.
    for (int mode = CameraLayout::Quad; mode <= CameraLayout::Sixteen; ++mode) {
        QAction* item = m_layoutMenu->addAction(Layouts::Name(mode));
        m_layoutItems[size_t(mode)] = item;
        connect(item, &QAction::triggered, this, [this, mode] { Q_EMIT layoutMenuItemClicked(mode); });
    }
    row->addWidget(m_full);
    row->addWidget(m_multi);
    row->addStretch(1);

    m_resolutionPanel = new QWidget(this);
    m_resolutionPanel->setObjectName(QStringLiteral("pnlResolution"));
    auto* resolutionRow = new QHBoxLayout(m_resolutionPanel);
    resolutionRow->setContentsMargins(0, 0, 0, 0);
    auto* resolutionGroup = new QButtonGroup(this);
    const std::array<const char*, 3> names{"mmcmdLow", "mmcmdMed", "mmcmdHigh"};
    const std::array<QString, 3> captions{tr("Lo"), tr("Med"), tr("Hi")};
    for (int r = 0; r < 3; ++r) {
        QPushButton* b =
            MakeButton(m_resolutionPanel, QLatin1String(names[size_t(r)]), captions[size_t(r)], true, WordButtonWidth);
        m_resolution[size_t(r)] = b;
        resolutionGroup->addButton(b);
        resolutionRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, r] { Q_EMIT resolutionClicked(r); });
    }
    // Beside them, the choice that follows the layout.
    m_autoResolution =
        MakeButton(m_resolutionPanel, QStringLiteral("mmcmdAutoResolution"), tr("Auto"), true, WordButtonWidth);
    m_autoResolution->setAccessibleDescription(tr("Resolution to suit the tiles"));
    // Auto shares the group with the three resolutions, so choosing it unchecks the fixed one, and
    // the reverse.
    resolutionGroup->addButton(m_autoResolution);
    resolutionRow->addWidget(m_autoResolution);
    connect(m_autoResolution, &QPushButton::clicked, this, &CameraButtonPanel::autoResolutionClicked);
    m_resolution[2]->setChecked(true);
    m_resolution[0]->setAccessibleDescription(tr("Low resolution"));
    m_resolution[1]->setAccessibleDescription(tr("Medium resolution"));
    m_resolution[2]->setAccessibleDescription(tr("High resolution"));
    row->addWidget(m_resolutionPanel);

    // Tab goes as the eye reads: the first row (1 to 8, 9), the second (9, 10 to 16), then the buttons
    // under them. The buttons were made in another order.
    QWidget* previous = m_cameras[0];
    // Each call links the last widget to the next one and moves on, so the calls build one
    // unbroken chain.
    const auto chain = [&previous](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    // At this point m_cameras[8] is still m_cam9a, so the first row ends with it before 9b.
    for (int camera = 2; camera <= 9; ++camera)
        chain(m_cameras[size_t(camera - 1)]);
    chain(m_cam9b);
    for (int camera = 10; camera <= 16; ++camera)
        chain(m_cameras[size_t(camera - 1)]);
    for (QWidget* w : {static_cast<QWidget*>(m_full), static_cast<QWidget*>(m_multi),
                       static_cast<QWidget*>(m_resolution[0]), static_cast<QWidget*>(m_resolution[1]),
                       static_cast<QWidget*>(m_resolution[2]), static_cast<QWidget*>(m_autoResolution)})
        chain(w);

    // Hides every camera button at start and points camera 9 at the button the 16-camera
    // arrangement uses.
    DisplayCameraControls(false, 16);
}

// For camera 9 this returns whichever of its two buttons is current; numbers outside 1 to 16 give
// null.
QPushButton* CameraButtonPanel::cameraButton(int camera) const
{
    return camera >= 1 && camera <= 16 ? m_cameras[size_t(camera - 1)] : nullptr;
}

QPushButton* CameraButtonPanel::resolutionButton(int resolution) const
{
    return resolution >= 0 && resolution <= 2 ? m_resolution[size_t(resolution)] : nullptr;
}

// A right press on Multi is consumed here, after sending its screen position and whether Ctrl was
// held; other events pass on unchanged.
bool CameraButtonPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_multi && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            Q_EMIT multiRightPressed(mouse->globalPosition().toPoint(),
                                     mouse->modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The check on camera 9 moves to the button the new arrangement uses, and the exclusive group
// unchecks the old one. In two rows only 9b shows; in one row, 9a shows when nine or more cameras
// are shown.
void CameraButtonPanel::DisplayCameraControls(bool show, int cameraCount)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("DisplayCameraControls()"));
    m_cameraCount = cameraCount;
    const CameraButtons::Arrangement arrangement = CameraButtons::ArrangementFor(cameraCount);
    const bool wasNinePressed = m_cameras[8]->isChecked();
    m_cameras[8] = arrangement.twoRows ? m_cam9b : m_cam9a;
    if (wasNinePressed)
        m_cameras[8]->setChecked(true);
    for (int camera = 1; camera <= 16; ++camera) {
        if (camera == 9)
            continue;
        m_cameras[size_t(camera - 1)]->setVisible(show && camera <= arrangement.shown);
    }
    m_cam9a->setVisible(show && arrangement.shown >= 9 && !arrangement.twoRows);
    m_cam9b->setVisible(show && arrangement.twoRows);
}

// Each item's visibility is decided again at every opening, from the camera count stored by
// DisplayCameraControls and the Ctrl state. popup returns at once, and the choice comes back
// through layoutMenuItemClicked.
void CameraButtonPanel::ShowLayoutMenu(const QPoint& globalPosition, bool ctrlHeld)
{
    for (int mode = CameraLayout::Quad; mode < CameraLayout::ModeCount; ++mode)
        m_layoutItems[size_t(mode)]->setVisible(CameraLayout::LayoutMenuItemVisible(mode, m_cameraCount, ctrlHeld));
    m_layoutMenu->popup(globalPosition);
}

void CameraButtonPanel::DisplayResolution(bool show)
{
    m_resolutionPanel->setVisible(show);
}

// setChecked emits no clicked signal, so this marks the button without sending cameraClicked.
void CameraButtonPanel::PressCamera(int camera)
{
    if (QPushButton* b = cameraButton(camera))
        b->setChecked(true);
}

// Only the current camera 9 button is read; the result is 0 when none is checked.
int CameraButtonPanel::PressedCamera() const
{
    for (int camera = 1; camera <= 16; ++camera)
        if (m_cameras[size_t(camera - 1)]->isChecked())
            return camera;
    return 0;
}

// Index 8 reads the current camera 9 button.
std::array<bool, 16> CameraButtonPanel::EnabledStates() const
{
    std::array<bool, 16> enabled{};
    for (size_t i = 0; i < enabled.size(); ++i)
        enabled[i] = m_cameras[i]->isEnabled();
    return enabled;
}

// Index i is camera i + 1; the loop reaches only the current camera 9 button.
void CameraButtonPanel::SetEnabledStates(const std::array<bool, 16>& enabled)
{
    for (size_t i = 0; i < enabled.size(); ++i)
        m_cameras[i]->setEnabled(enabled[i]);
    // Both of camera 9's buttons follow its state.
    m_cam9a->setEnabled(enabled[8]);
    m_cam9b->setEnabled(enabled[8]);
}

void CameraButtonPanel::SetCameraHint(int camera, const QString& hint)
{
    if (QPushButton* b = cameraButton(camera))
        b->setToolTip(hint);
}

// Stops at cameraCount or 16, whichever is lower: a count of 4 sets hints for cameras 1 to 4 and
// leaves the rest as they were. Camera 9's hint goes only to its current button.
void CameraButtonPanel::SetCameraHints(const std::array<QString, 16>& hints, int cameraCount)
{
    for (int camera = 1; camera <= cameraCount && camera <= int(hints.size()); ++camera)
        SetCameraHint(camera, hints[size_t(camera - 1)]);
}

// The layout group unchecks Multi, and no fullReleased signal is sent.
void CameraButtonPanel::PressFull()
{
    m_full->setChecked(true);
}

void CameraButtonPanel::PressMulti()
{
    m_multi->setChecked(true);
}

void CameraButtonPanel::PressAutoResolution()
{
    m_autoResolution->setChecked(true);
}

// Indexes 0 to 2 are low, medium and high; any other value does nothing.
void CameraButtonPanel::PressResolution(int resolution)
{
    if (QPushButton* b = resolutionButton(resolution))
        b->setChecked(true);
}

#include "telemetry/ui/TelemetryPanel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using C = TelemetryControl;

// An arrow pointing the way the camera turns: 0 degrees up, clockwise.
QIcon ArrowIcon(qreal degrees)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(12, 12);
    painter.rotate(degrees);
    QPainterPath arrow;
    arrow.moveTo(0, -10);
    arrow.lineTo(8, -1);
    arrow.lineTo(3, -1);
    arrow.lineTo(3, 9);
    arrow.lineTo(-3, 9);
    arrow.lineTo(-3, -1);
    arrow.lineTo(-8, -1);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(30, 30, 30));
    return QIcon(pixmap);
}

struct Direction
{
    C::Control control;
    const char* objectName;
    qreal degrees;
    int row;
    int column;
    const char* tip;
};

const Direction Directions[] = {
    {C::UpLeft, "mmcmdTelemNW", 315, 0, 0, QT_TRANSLATE_NOOP("TelemetryPanel", "Tilt up and pan left")},
    {C::Up, "mmcmdTelemN", 0, 0, 1, QT_TRANSLATE_NOOP("TelemetryPanel", "Tilt up (Up arrow in full-screen view)")},
    {C::UpRight, "mmcmdTelemNE", 45, 0, 2, QT_TRANSLATE_NOOP("TelemetryPanel", "Tilt up and pan right")},
    {C::Left, "mmcmdTelemW", 270, 1, 0,
     QT_TRANSLATE_NOOP("TelemetryPanel", "Pan left (Left arrow in full-screen view)")},
    {C::Right, "mmcmdTelemE", 90, 1, 2,
     QT_TRANSLATE_NOOP("TelemetryPanel", "Pan right (Right arrow in full-screen view)")},
    {C::DownLeft, "mmcmdTelemSW", 225, 2, 0, QT_TRANSLATE_NOOP("TelemetryPanel", "Tilt down and pan left")},
    {C::Down, "mmcmdTelemS", 180, 2, 1,
     QT_TRANSLATE_NOOP("TelemetryPanel", "Tilt down (Down arrow in full-screen view)")},
    {C::DownRight, "mmcmdTelemSE", 135, 2, 2, QT_TRANSLATE_NOOP("TelemetryPanel", "Tilt down and pan right")},
};

const char* const DigitNames[] = {"mmcmdZero", "mmcmdOne", "mmcmdTwo",   "mmcmdThree", "mmcmdFour",
                                  "mmcmdFive", "mmcmdSix", "mmcmdSeven", "mmcmdEight", "mmcmdNine"};

} // namespace

TelemetryPanel::TelemetryPanel(TelemetryControl& control, QWidget* parent) : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("pnlTelemetry"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    auto* directions = new QGridLayout;
    for (const Direction& d : Directions) {
        QAbstractButton* b = addControl(d.control, QString::fromLatin1(d.objectName), QString(), tr(d.tip));
        b->setIcon(ArrowIcon(d.degrees));
        b->setIconSize(QSize(20, 20));
        directions->addWidget(b, d.row, d.column);
    }
    column->addLayout(directions);

    auto* lens = new QGridLayout;
    lens->addWidget(addControl(C::ZoomIn, QStringLiteral("mmcmdZoomIn"), tr("Zoom +"),
                               QStringLiteral("Zoom in, slowly with Ctrl (Insert, or Home slowly, in full-screen "
                                              "view)")),
                    0, 0);
    lens->addWidget(addControl(C::ZoomOut, QStringLiteral("mmcmdZoomOut"), tr("Zoom -"),
                               QStringLiteral("Zoom out, slowly with Ctrl (Delete, or End slowly, in full-screen "
                                              "view)")),
                    0, 1);
    lens->addWidget(addControl(C::FocusNear, QStringLiteral("mmcmdFocusNear"), tr("Near"),
                               tr("Focus near (Page Up in full-screen view)")),
                    1, 0);
    lens->addWidget(addControl(C::FocusFar, QStringLiteral("mmcmdFocusFar"), tr("Far"),
                               tr("Focus far (Page Down in full-screen view)")),
                    1, 1);
    lens->addWidget(addControl(C::Wash, QStringLiteral("mmcmdWash"), tr("Wash"), tr("Washer, while held")), 2, 0);
    lens->addWidget(addControl(C::Wipe, QStringLiteral("mmcmdWipe"), tr("Wipe"), tr("Wiper on or off")), 2, 1);
    lens->addWidget(addControl(C::Lamp, QStringLiteral("mmcmdLamp"), tr("Lamp"), tr("Lamp on or off")), 3, 0);
    lens->addWidget(addControl(C::AutoPan, QStringLiteral("mmcmdAutoPan"), tr("Auto Pan"), tr("Auto pan on or off")), 3,
                    1);
    lens->addWidget(
        addControl(C::Patrol, QStringLiteral("mmcmdPatrol"), tr("Patrol"), tr("Patrol the presets on or off")), 4, 0);
    column->addLayout(lens);

    auto* preset = new QToolButton(this);
    preset->setObjectName(QStringLiteral("imgPreset"));
    preset->setText(tr("Presets"));
    preset->setToolTip(tr("Show or hide the preset keypad"));
    preset->setEnabled(false);
    connect(preset, &QToolButton::clicked, this, &TelemetryPanel::TogglePresetKeypad);
    m_imgPreset = preset;
    column->addWidget(preset);

    m_presetWindow = new QFrame(this);
    m_presetWindow->setObjectName(QStringLiteral("imgPresetWindow"));
    m_presetWindow->setFrameShape(QFrame::Panel);
    m_presetWindow->setFrameShadow(QFrame::Sunken);
    auto* window = new QVBoxLayout(m_presetWindow);
    window->setContentsMargins(3, 3, 3, 3);
    auto* keypad = new QGridLayout;
    for (int digit = 0; digit <= 9; ++digit) {
        auto* b = new QPushButton(QString::number(digit), m_presetWindow);
        b->setObjectName(QString::fromLatin1(DigitNames[digit]));
        b->setToolTip(tr("Preset digit %1 (keypad %1 in full-screen view)").arg(digit));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, &m_control, [this, digit] { m_control.DigitClick(digit); });
        m_digits[size_t(digit)] = b;
        if (digit == 0)
            keypad->addWidget(b, 3, 1);
        else
            keypad->addWidget(b, (digit - 1) / 3, (digit - 1) % 3);
    }
    window->addLayout(keypad);
    auto* goRow = new QHBoxLayout;
    m_number = new QLineEdit(m_presetWindow);
    m_number->setObjectName(QStringLiteral("txtPresetNumber"));
    m_number->setToolTip(tr("Preset number"));
    m_number->setAccessibleName(tr("Preset number"));
    connect(m_number, &QLineEdit::textEdited, &m_control, &TelemetryControl::SetTypedPresetNumber);
    connect(&m_control, &TelemetryControl::presetNumberChanged, m_number, [this](const QString& number) {
        if (m_number->text() != number)
            m_number->setText(number);
    });
    m_goto = new TelemetryHoldButton(m_presetWindow);
    m_goto->setObjectName(QStringLiteral("mmcmdGotoPreset"));
    m_goto->setText(tr("Go"));
    m_goto->setToolTip(tr("Go to the preset (Enter in full-screen view)"));
    connect(m_goto, &TelemetryHoldButton::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
                if (m_control.GotoPresetMouseDown(button == Qt::RightButton) == TelemetryControl::GoOutcome::OpenMenu)
                    m_popupPreset->popup(at);
            });
    goRow->addWidget(m_number);
    goRow->addWidget(m_goto);
    window->addLayout(goRow);
    column->addWidget(m_presetWindow);
    column->addStretch();

    m_popupPreset = new QMenu(this);
    m_popupPreset->setObjectName(QStringLiteral("popupPreset"));
    QAction* save = m_popupPreset->addAction(tr("Save  Preset"));
    save->setObjectName(QStringLiteral("mnuSavePreset"));
    connect(save, &QAction::triggered, &m_control, &TelemetryControl::SavePreset);
    QAction* clear = m_popupPreset->addAction(tr("Clear Preset"));
    clear->setObjectName(QStringLiteral("mnuClearPreset"));
    connect(clear, &QAction::triggered, &m_control, &TelemetryControl::ClearPreset);

    connect(&m_control, &TelemetryControl::stateChanged, this, &TelemetryPanel::UpdateTelemetryState);
    connect(&m_control, &TelemetryControl::panelShown, this, &TelemetryPanel::ShowPanel);
    showKeypad(false);
    hide();
}

QAbstractButton* TelemetryPanel::addControl(TelemetryControl::Control control, const QString& objectName,
                                            const QString& text, const QString& tip)
{
    const bool held = TelemetryControl::ReleaseCommand(control).has_value();
    QAbstractButton* button = nullptr;
    if (held) {
        auto* b = new TelemetryHoldButton(this);
        connect(b, &TelemetryHoldButton::mouseDown, &m_control,
                [this, control](Qt::MouseButton mouse, Qt::KeyboardModifiers modifiers, const QPoint&) {
                    if (mouse == Qt::LeftButton)
                        m_control.ControlPressed(control, modifiers & Qt::ControlModifier);
                });
        connect(b, &TelemetryHoldButton::mouseUp, &m_control,
                [this, control](Qt::MouseButton) { m_control.ControlReleased(control); });
        button = b;
    } else {
        auto* b = new QPushButton(this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, &m_control, [this, control] {
            m_control.ControlClicked(control);
            // Pressed or not is the unit's to say, in its next status.
            UpdateTelemetryState(m_control.status());
        });
        button = b;
    }
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(tip);
    // The arrows have no caption: a screen reader says the command, without its key.
    if (text.isEmpty())
        button->setAccessibleName(tip.section(QStringLiteral(" ("), 0, 0));
    // Until the unit reports the camera's state.
    button->setEnabled(false);
    if (control == C::Wash || !held)
        button->setCheckable(true);
    m_buttons[size_t(control)] = button;
    return button;
}

void TelemetryPanel::showKeypad(bool show)
{
    m_keypadShown = show;
    m_presetWindow->setVisible(show);
}

void TelemetryPanel::TogglePresetKeypad()
{
    showKeypad(!m_keypadShown);
}

void TelemetryPanel::ShowPanel(bool show, bool goHint)
{
    // One message each, so that either hint reads whole in another language.
    m_goto->setToolTip(goHint ? tr("Go to the preset (Enter in full-screen view); right-click to save or clear it")
                              : tr("Go to the preset (Enter in full-screen view)"));
    setVisible(show);
}

void TelemetryPanel::UpdateTelemetryState(quint32 status)
{
    for (QAbstractButton* b : m_buttons)
        b->setEnabled(true);
    m_imgPreset->setEnabled(true);
    const std::pair<C::Control, quint32> toggles[] = {{C::Wash, C::WashOn},
                                                      {C::Wipe, C::WipeOn},
                                                      {C::Lamp, C::LampOn},
                                                      {C::Patrol, C::PatrolOn},
                                                      {C::AutoPan, C::AutoPanOn}};
    for (const auto& [control, bit] : toggles)
        m_buttons[size_t(control)]->setChecked((status & bit) != 0);
}

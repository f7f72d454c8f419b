/*
 * Builds every widget of the panel once and wires it to the TelemetryControl: each control with a
 * release command becomes a hold button that reports press and release, the rest become checkable
 * click buttons, and the digit keys, the number field, Go and its menu feed the preset methods.
 * The control's stateChanged and panelShown signals drive UpdateTelemetryState and ShowPanel.
 * arrange rebuilds only the layouts, for Column or Block, around the same widgets, so the
 * arrangement can change at any time. Command buttons and Presets start disabled until a status
 * arrives, and the panel and keypad start hidden.
 */
#include "telemetry/ui/TelemetryPanel.h"

#include "telemetry/ui/TelemetryButton.h"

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
#include <algorithm>

namespace {

using C = TelemetryControl;

// An arrow pointing the way the camera turns: 0 degrees up, clockwise.
QIcon ArrowIcon(qreal degrees)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating before rotating turns the arrow about the pixmap's centre. The path is drawn
    // around the origin with its tip at (0, -10), so 0 degrees points up and rotate(90) points it
    // right.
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

// One arrow button: its control, object name, icon angle, its cell in the 3x3 direction grid, and
// a tooltip marked for translation in the TelemetryPanel context and translated with tr where it
// is used.
struct Direction
{
    C::Control control;
    const char* objectName;
    qreal degrees;
    int row;
    int column;
    const char* tip;
};

// The eight arrows leave the grid's centre cell (1, 1) empty. Angles step 45 degrees clockwise
// from up, for example Right 90 and DownLeft 225.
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

// Indexed by digit, so DigitNames[3] names the key for 3.
const char* const DigitNames[] = {"mmcmdZero", "mmcmdOne", "mmcmdTwo",   "mmcmdThree", "mmcmdFour",
                                  "mmcmdFive", "mmcmdSix", "mmcmdSeven", "mmcmdEight", "mmcmdNine"};

} // namespace

TelemetryPanel::TelemetryPanel(TelemetryControl& control, QWidget* parent) : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("pnlTelemetry"));

    // The arrows pass an empty caption, so addControl gives each one the start of its tip as its
    // accessible name.
    for (const Direction& d : Directions) {
        QAbstractButton* b = addControl(d.control, QString::fromLatin1(d.objectName), QString(), tr(d.tip));
        b->setIcon(ArrowIcon(d.degrees));
        b->setIconSize(QSize(20, 20));
    }
    addControl(C::ZoomIn, QStringLiteral("mmcmdZoomIn"), tr("Zoom +"),
               tr("Zoom in, slowly with Ctrl (Insert, or Home slowly, in full-screen view)"));
    addControl(C::ZoomOut, QStringLiteral("mmcmdZoomOut"), tr("Zoom -"),
               tr("Zoom out, slowly with Ctrl (Delete, or End slowly, in full-screen view)"));
    addControl(C::FocusNear, QStringLiteral("mmcmdFocusNear"), tr("Near"),
               tr("Focus near (Page Up in full-screen view)"));
    addControl(C::FocusFar, QStringLiteral("mmcmdFocusFar"), tr("Far"),
               tr("Focus far (Page Down in full-screen view)"));
    addControl(C::Wash, QStringLiteral("mmcmdWash"), tr("Wash"), tr("Washer, while held"));
    addControl(C::Wipe, QStringLiteral("mmcmdWipe"), tr("Wipe"), tr("Wiper on or off"));
    addControl(C::Lamp, QStringLiteral("mmcmdLamp"), tr("Lamp"), tr("Lamp on or off"));
    addControl(C::AutoPan, QStringLiteral("mmcmdAutoPan"), tr("Auto Pan"), tr("Auto pan on or off"));
    addControl(C::Patrol, QStringLiteral("mmcmdPatrol"), tr("Patrol"), tr("Patrol the presets on or off"));

    // Disabled like the command buttons until UpdateTelemetryState enables it with the first
    // status.
    auto* preset = new QToolButton(this);
    preset->setObjectName(QStringLiteral("imgPreset"));
    preset->setText(tr("Presets"));
    preset->setToolTip(tr("Show or hide the preset keypad"));
    preset->setEnabled(false);
    connect(preset, &QToolButton::clicked, this, &TelemetryPanel::TogglePresetKeypad);
    m_imgPreset = preset;

    m_presetWindow = new QFrame(this);
    m_presetWindow->setObjectName(QStringLiteral("imgPresetWindow"));
    m_presetWindow->setFrameShape(QFrame::Panel);
    m_presetWindow->setFrameShadow(QFrame::Sunken);
    // The digit keys take no focus, and their clicks go to DigitClick. The control's
    // presetNumberChanged then puts the new number in the field.
    for (int digit = 0; digit <= 9; ++digit) {
        auto* b = new TelemetryButton(m_presetWindow);
        b->setText(QString::number(digit));
        b->setObjectName(QString::fromLatin1(DigitNames[digit]));
        b->setToolTip(tr("Preset digit %1 (keypad %1 in full-screen view)").arg(digit));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, &m_control, [this, digit] { m_control.DigitClick(digit); });
        m_digits[size_t(digit)] = b;
    }
    m_number = new QLineEdit(m_presetWindow);
    m_number->setObjectName(QStringLiteral("txtPresetNumber"));
    m_number->setToolTip(tr("Preset number"));
    m_number->setAccessibleName(tr("Preset number"));
    // Preset numbers are short: the field need not ask for the width of a sentence.
    m_number->setMinimumWidth(m_number->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    // At most about ten digits wide plus the same 12 pixels of frame room.
    m_number->setMaximumWidth(m_number->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    // textEdited fires only for the operator's edits and not for setText, so the echo from
    // presetNumberChanged does not come back into SetTypedPresetNumber.
    connect(m_number, &QLineEdit::textEdited, &m_control, &TelemetryControl::SetTypedPresetNumber);
    connect(&m_control, &TelemetryControl::presetNumberChanged, m_number, [this](const QString& number) {
        // Setting the text only when it differs leaves the cursor where the operator is typing,
        // because setText would move it to the end.
        if (m_number->text() != number)
            m_number->setText(number);
    });
    // Go is a hold button so that a mouse-down of either button, with its screen position, reaches
    // GotoPresetMouseDown.
    m_goto = new TelemetryHoldButton(m_presetWindow);
    m_goto->setObjectName(QStringLiteral("mmcmdGotoPreset"));
    m_goto->setText(tr("Go"));
    m_goto->setToolTip(tr("Go to the preset (Enter in full-screen view)"));
    connect(m_goto, &TelemetryHoldButton::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
                // Only the OpenMenu outcome opens the menu, at the press position. The lambda runs
                // only after construction, so m_popupPreset already exists when it is used.
                if (m_control.GotoPresetMouseDown(button == Qt::RightButton) == TelemetryControl::GoOutcome::OpenMenu)
                    m_popupPreset->popup(at);
            });
    arrange();

    // Save and Clear go straight to the control, which sends the preset command with the current
    // number.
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
    // The panel stays hidden until panelShown(true) arrives, and the keypad stays hidden until
    // Presets is clicked.
    showKeypad(false);
    hide();
}

void TelemetryPanel::setArrangement(Arrangement arrangement)
{
    // An unchanged arrangement returns early, so repeated placement on resize does not rebuild the
    // layouts.
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    arrange();
}

QGridLayout* TelemetryPanel::directionGrid()
{
    // A new grid on each call. The layout it is added to takes ownership of it.
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (const Direction& d : Directions)
        grid->addWidget(m_buttons[size_t(d.control)], d.row, d.column);
    return grid;
}

// The widgets stay; only the layouts that place them are made anew (deleting a layout leaves its widgets).
void TelemetryPanel::arrange()
{
    // A widget holds only one layout, and a new QVBoxLayout(this) would not install while the old
    // one remains, so both old layouts go first.
    delete layout();
    delete m_presetWindow->layout();
    const bool column = m_arrangement == Arrangement::Column;
    const C::Control lensControls[] = {C::ZoomIn, C::ZoomOut, C::FocusNear, C::FocusFar, C::Wash,
                                       C::Wipe,   C::Lamp,    C::AutoPan,   C::Patrol};

    auto* lens = new QGridLayout;
    lens->setSpacing(2);
    // Two to a row under the arrows; three to a row beside them, Presets closing the last row.
    const int perRow = column ? 2 : 3;
    int cell = 0;
    // cell runs from 0 to 8. In Column, perRow is 2, so Patrol (cell 8) lands alone at row 4,
    // column 0.
    for (C::Control c : lensControls) {
        lens->addWidget(m_buttons[size_t(c)], cell / perRow, cell % perRow);
        ++cell;
    }
    auto* keypad = new QGridLayout(m_presetWindow);
    keypad->setContentsMargins(3, 3, 3, 3);
    keypad->setSpacing(2);
    for (int digit = 0; digit <= 9; ++digit) {
        // Keys 1 to 9 map to places 0 to 8 and key 0 maps to place 9. In Column, 5 → place 4 → (1,
        // 1), a phone pad with 0 at (3, 1). In Block, the keys form two rows of five, and 0 →
        // place 9 → (1, 4).
        const int place = digit == 0 ? 9 : digit - 1;
        if (column)
            keypad->addWidget(m_digits[size_t(digit)], digit == 0 ? 3 : place / 3, digit == 0 ? 1 : place % 3);
        else
            keypad->addWidget(m_digits[size_t(digit)], place / 5, place % 5);
    }
    // In Column, the field and Go share row 4 across the three key columns. In Block, they take a
    // sixth column beside the two rows of keys.
    if (column) {
        auto* goRow = new QHBoxLayout;
        goRow->addWidget(m_number);
        goRow->addWidget(m_goto);
        keypad->addLayout(goRow, 4, 0, 1, 3);
    } else {
        keypad->addWidget(m_number, 0, 5);
        keypad->addWidget(m_goto, 1, 5);
    }

    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->setSpacing(4);
    if (column) {
        panel->addLayout(directionGrid());
        panel->addLayout(lens);
        panel->addWidget(m_imgPreset);
        panel->addWidget(m_presetWindow);
        panel->addStretch();
        // Column limits the panel's width to its hint so the pictures take the rest. Block limits
        // its height to its hint instead.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    } else {
        // In Block, Presets sits in the lens grid after Patrol at cell 9. In Column, it stands on
        // its own line under the grid.
        lens->addWidget(m_imgPreset, cell / perRow, cell % perRow);
        // Equal stretch spreads the lens buttons over the width left beside the arrows.
        for (int c = 0; c < perRow; ++c)
            lens->setColumnStretch(c, 1);
        auto* top = new QHBoxLayout;
        top->addLayout(directionGrid());
        top->addLayout(lens, 1);
        panel->addLayout(top);
        panel->addWidget(m_presetWindow);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
}

int TelemetryPanel::columnWidth() const
{
    // Estimates the Column layout from size hints, whatever the current arrangement, using the
    // same 2-pixel spacing. For example, lens 60, arrows 30 and keys 28 give max(122, 94, 94,
    // field term), plus 4 for the panel's 2-pixel margins.
    int lensWidth = 0;
    // Relies on the enum order, with the arrows first and ZoomIn to Patrol last.
    for (int c = C::ZoomIn; c < C::ControlCount; ++c) // the arrows come before the lens controls
        lensWidth = qMax(lensWidth, m_buttons[size_t(c)]->sizeHint().width());
    int keyWidth = 0;
    for (const QAbstractButton* d : m_digits)
        keyWidth = qMax(keyWidth, d->sizeHint().width());
    // All the arrows have the same icon size and no caption, so Up's hint stands for all three in
    // a row.
    const int arrowWidth = m_buttons[size_t(C::Up)]->sizeHint().width();
    const int spacing = 2;
    // The keypad term adds its 3-pixel margins on both sides. The last term is the field's minimum
    // width plus Go plus allowances for that row.
    const int inner = std::max({2 * lensWidth + spacing, 3 * arrowWidth + 2 * spacing, 3 * keyWidth + 2 * spacing + 6,
                                m_number->minimumWidth() + m_goto->sizeHint().width() + 6 + 6});
    return inner + 4;
}

QAbstractButton* TelemetryPanel::addControl(TelemetryControl::Control control, const QString& objectName,
                                            const QString& text, const QString& tip)
{
    // A control counts as held when it has a release command. Held controls send on mouse-down and
    // on mouse-up, while the others only click.
    const bool held = TelemetryControl::ReleaseCommand(control).has_value();
    QAbstractButton* button = nullptr;
    if (held) {
        auto* b = new TelemetryHoldButton(this);
        connect(b, &TelemetryHoldButton::mouseDown, &m_control,
                [this, control](Qt::MouseButton mouse, Qt::KeyboardModifiers modifiers, const QPoint&) {
                    // Only the left button presses, with Ctrl passed on for the zoom. The release
                    // below fires for any button's mouse-up.
                    if (mouse == Qt::LeftButton)
                        m_control.ControlPressed(control, modifiers & Qt::ControlModifier);
                });
        connect(b, &TelemetryHoldButton::mouseUp, &m_control,
                [this, control](Qt::MouseButton) { m_control.ControlReleased(control); });
        button = b;
    } else {
        auto* b = new TelemetryButton(this);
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
    // Wash is held yet checkable, so a WashOn status shows it pressed. The arrows, zoom and focus
    // never show a checked state.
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
    // Any status enables every command button, whatever its bits.
    for (QAbstractButton* b : m_buttons)
        b->setEnabled(true);
    m_imgPreset->setEnabled(true);
    // The status bits map to checked toggles. For example, 0x14 checks Lamp and Patrol and
    // unchecks Wash, Wipe and AutoPan.
    const std::pair<C::Control, quint32> toggles[] = {{C::Wash, C::WashOn},
                                                      {C::Wipe, C::WipeOn},
                                                      {C::Lamp, C::LampOn},
                                                      {C::Patrol, C::PatrolOn},
                                                      {C::AutoPan, C::AutoPanOn}};
    for (const auto& [control, bit] : toggles)
        m_buttons[size_t(control)]->setChecked((status & bit) != 0);
}

#pragma once

#include "telemetry/TelemetryControl.h"
#include "telemetry/ui/TelemetryHoldButton.h"

#include <QWidget>
#include <array>

class QFrame;
class QGridLayout;
class QLineEdit;
class QMenu;

// The telemetry panel pnlTelemetry: eight direction buttons, zoom and focus, wash, wipe, lamp, auto pan and
// patrol, and the preset keypad behind the preset image. It reports the operator's actions to the
// TelemetryControl and shows what it says. It stands as a narrow column beside the pictures, or as a short
// block under other controls when the window has no room beside them.
class TelemetryPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Arrangement
    {
        Column, // tall and narrow
        Block,  // wide and short: the lens buttons beside the arrows, the keypad in two rows
    };

    explicit TelemetryPanel(TelemetryControl& control, QWidget* parent = nullptr);

    Arrangement arrangement() const { return m_arrangement; }
    void setArrangement(Arrangement arrangement);
    // The width the panel takes as a column, whatever its arrangement now.
    int columnWidth() const;

    QAbstractButton* button(TelemetryControl::Control control) const { return m_buttons[size_t(control)]; }
    QAbstractButton* imgPreset() const { return m_imgPreset; }
    QAbstractButton* digit(int digit) const { return m_digits[size_t(qBound(0, digit, 9))]; }
    TelemetryHoldButton* mmcmdGotoPreset() const { return m_goto; }
    QLineEdit* txtPresetNumber() const { return m_number; }
    QMenu* popupPreset() const { return m_popupPreset; }
    bool keypadShown() const { return m_keypadShown; }

    // The preset image shows or hides the keypad, the field, Go and the preset window together.
    void TogglePresetKeypad();
    void ShowPanel(bool show, bool goHint);
    void UpdateTelemetryState(quint32 status);

private:
    QAbstractButton* addControl(TelemetryControl::Control control, const QString& objectName, const QString& text,
                                const QString& tip);
    void showKeypad(bool show);
    void arrange();
    QGridLayout* directionGrid();

    TelemetryControl& m_control;
    std::array<QAbstractButton*, TelemetryControl::ControlCount> m_buttons{};
    std::array<QAbstractButton*, 10> m_digits{};
    QAbstractButton* m_imgPreset = nullptr;
    QFrame* m_presetWindow = nullptr; // sized by its keypad
    TelemetryHoldButton* m_goto = nullptr;
    QLineEdit* m_number = nullptr;
    QMenu* m_popupPreset = nullptr;
    bool m_keypadShown = false;
    Arrangement m_arrangement = Arrangement::Column;
};

#pragma once

#include "protocol/StatusMessages.h"
#include "protocol/Wire.h"

#include <QObject>
#include <QString>
#include <optional>

class FeatureSession;
class ReplyTable;
class TelemetryView;

// Camera telemetry without widgets: what each control of the telemetry panel and each key of the
// full-screen view sends, the preset number and its keypad, the keys held down, and the unit's telemetry
// status. The panel (or a test) reports presses and releases here and shows what the signals say.
class TelemetryControl : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The panel shows or hides; the Go button's hint only with the Admin right.
    void panelShown(bool show, bool goHint);
    // UpdateTelemetryState: the controls are enabled and the toggles pressed as the status word says.
    void stateChanged(quint32 status);
    // The preset number changed (field and the display's preset label show it).
    void presetNumberChanged(const QString& number);
    // A typed preset number that is not a whole number: the conversion's error text.
    void conversionFailed(const QString& text);

public:
    // The panel's controls that send commands.
    enum Control
    {
        Up,
        UpRight,
        Right,
        DownRight,
        Down,
        DownLeft,
        Left,
        UpLeft,
        ZoomIn,
        ZoomOut,
        FocusNear,
        FocusFar,
        Wash,
        Wipe,
        Lamp,
        AutoPan,
        Patrol,
        ControlCount
    };

    struct Command
    {
        quint32 code = 0;
        quint32 parameter = 0;
        friend bool operator==(const Command&, const Command&) = default;
    };

    // Command codes.
    static constexpr quint32 GotoPresetCode = 1;
    static constexpr quint32 SavePresetCode = 2;
    static constexpr quint32 ClearPresetCode = 3;
    static constexpr quint32 MoveCode = 4;
    // Stop value of a key released after the view left full screen.
    static constexpr quint32 StopAll = 16;

    // Status word bits.
    static constexpr quint32 WashOn = 0x01;
    static constexpr quint32 WipeOn = 0x02;
    static constexpr quint32 LampOn = 0x04;
    static constexpr quint32 PatrolOn = 0x10;
    static constexpr quint32 AutoPanOn = 0x20;

    // Commands and status requests go through the session, whose rights decide what is offered, and
    // TelemetryStatus comes from its reply table (only from its unit); the view tells which camera is steered.
    TelemetryControl(FeatureSession& session, const TelemetryView& view, QObject* parent = nullptr);

    // Asked before the TCP control channel was accepted, the status request could not go: it goes now.
    void ControlChannelAccepted();

    // What a control sends when pressed (the left mouse button goes down; Ctrl held changes the zoom) and
    // when released; nothing for the controls that only click.
    static std::optional<Command> PressCommand(Control control, bool ctrl);
    static std::optional<Command> ReleaseCommand(Control control);
    static QString ControlName(Control control);
    void ControlPressed(Control control, bool ctrl);
    void ControlReleased(Control control);
    void ControlClicked(Control control);
    void TelemetryButtonChange(quint32 command, quint32 parameter);

    // Presets.
    QString presetNumber() const { return m_presetNumber; }
    // A keypad digit: appended, the first of three dropped.
    static QString AppendDigit(const QString& number, int digit);
    void DigitClick(int digit);
    // What the operator typed into the field.
    void SetTypedPresetNumber(const QString& text);
    enum class GoOutcome
    {
        Nothing,  // no number
        OpenMenu, // the preset menu (right button, Admin right)
        Sent,
    };
    GoOutcome GotoPresetMouseDown(bool rightButton);
    void SavePreset();
    void ClearPreset();

    // The keyboard of the full-screen view. True when the key was taken (the window does nothing else
    // with it).
    bool KeyDown(int key, bool keypad);
    bool KeyUp(int key);
    // Whether KeyDown would take this key now (so that no shortcut takes it first).
    bool TakesKey(int key, bool keypad) const;
    quint32 heldKeys() const { return m_heldKeys; }
    // The window lost the keyboard while keys were held: their releases will not come, so everything they
    // started stops now.
    void ReleaseHeldKeys();

    // CheckTelemetryEnabled's outcome for the panel.
    void DisplayTelemetryControls(bool show);
    bool isPanelShown() const { return m_panelShown; }

    void MyTelemetryHandler(int transport, const Wire::MessageView& message);
    void UpdateTelemetryState(quint32 status);
    quint32 status() const { return m_status; }

private:
    // Sends a preset command with the number (when it is a whole number) and empties it.
    void sendPresetCommand(quint32 code);
    void setPresetNumber(const QString& number);
    bool steerable() const;
    bool fullScreenLive() const;
    bool hasTelemetryRight() const;
    bool hasAdminRight() const;
    void registerReplies(ReplyTable& replies);

    FeatureSession& m_session;
    const TelemetryView& m_view;
    QString m_presetNumber;
    quint32 m_heldKeys = 0;
    quint32 m_status = 0;
    bool m_panelShown = false;
};

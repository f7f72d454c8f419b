/*
 * Turns the telemetry panel's buttons, the full-screen view's keys and the preset keypad into
 * telemetry commands for the camera selected in the view, and follows the unit's telemetry status
 * for that camera. Every command ends in TelemetryButtonChange, which sends it through the session
 * only for cameras 1 to 16. The constructor registers the status reply handler; showing the panel,
 * or a control channel accepted while it is shown, asks the unit for status, and each reply's word
 * for the selected camera is kept and emitted. The preset number, the mask of held navigation keys
 * and the panel's shown flag are the state these calls share.
 */
#include "telemetry/TelemetryControl.h"

#include "diagnostics/DebugLog.h"
#include "protocol/MessageType.h"
#include "session/FeatureSession.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "telemetry/TelemetryView.h"

#include <array>

namespace {

QString Hex8(quint32 value)
{
    // Eight upper-case hex digits, zero-padded: 0x4000 gives "00004000".
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString Prefix(int transport)
{
    // Any transport other than 1 is logged as UDP.
    return transport == 1 ? QStringLiteral("TCP : ") : QStringLiteral("UDP : ");
}

struct ControlCommands
{
    TelemetryControl::Control control;
    const char* name;
    std::optional<TelemetryControl::Command> press;
    std::optional<TelemetryControl::Command> pressWithCtrl; // when Ctrl changes it
    std::optional<TelemetryControl::Command> release;
};

using C = TelemetryControl;
// Rows are looked up by size_t(control), never through their control field, so row i must be the
// row for the Control whose value is i.
const std::array<ControlCommands, C::ControlCount> Commands = {{
    {C::Up, "Up", C::Command{4, 0x0400}, {}, C::Command{4, 2}},
    {C::UpRight, "Up Right", C::Command{4, 0x0600}, {}, C::Command{4, 3}},
    {C::Right, "Right", C::Command{4, 0x0200}, {}, C::Command{4, 1}},
    {C::DownRight, "Down Right", C::Command{4, 0x0A00}, {}, C::Command{4, 3}},
    {C::Down, "Down", C::Command{4, 0x0800}, {}, C::Command{4, 2}},
    {C::DownLeft, "Down Left", C::Command{4, 0x0900}, {}, C::Command{4, 3}},
    {C::Left, "Left", C::Command{4, 0x0100}, {}, C::Command{4, 1}},
    {C::UpLeft, "Up Left", C::Command{4, 0x0500}, {}, C::Command{4, 3}},
    {C::ZoomIn, "Zoom In", C::Command{4, 0x4000}, C::Command{4, 0x0040}, C::Command{4, 12}},
    {C::ZoomOut, "Zoom Out", C::Command{4, 0x8000}, C::Command{4, 0x0080}, C::Command{4, 12}},
    {C::FocusNear, "Focus Near", C::Command{4, 0x1000}, {}, C::Command{4, 4}},
    {C::FocusFar, "Focus Far", C::Command{4, 0x2000}, {}, C::Command{4, 4}},
    {C::Wash, "Wash", C::Command{7, 1}, {}, C::Command{7, 0}},
    // The toggles send on a click; the unit's next status shows whether they are on.
    {C::Wipe, "Wipe", C::Command{8, 2}, {}, {}},
    {C::Lamp, "Lamp", C::Command{9, 2}, {}, {}},
    {C::AutoPan, "Auto Pan", C::Command{5, 2}, {}, {}},
    {C::Patrol, "Patrol", C::Command{6, 2}, {}, {}},
}};

bool ClickOnly(TelemetryControl::Control control)
{
    // Rows without a release command (Wipe, Lamp, Auto Pan, Patrol) send once on a click; all
    // others send on press and on release.
    return !Commands[size_t(control)].release.has_value();
}

// The navigation keys of the full-screen view: what pressing and releasing sends, and the key's number as
// the log has always shown it.
struct NavigationKey
{
    int key;
    int logCode;
    quint32 press;
    quint32 release;
};

// A key's index in this array is also its bit in m_heldKeys, so the ten keys use bits 0 to 9.
const NavigationKey NavigationKeys[] = {
    {Qt::Key_PageUp, 33, 0x1000, 4}, {Qt::Key_PageDown, 34, 0x2000, 4}, {Qt::Key_End, 35, 0x0080, 4},
    {Qt::Key_Home, 36, 0x0040, 4},   {Qt::Key_Left, 37, 0x0100, 1},     {Qt::Key_Up, 38, 0x0400, 2},
    {Qt::Key_Right, 39, 0x0200, 1},  {Qt::Key_Down, 40, 0x0800, 2},     {Qt::Key_Insert, 45, 0x4000, 8},
    {Qt::Key_Delete, 46, 0x8000, 8},
};

int NavigationIndex(int key)
{
    for (size_t i = 0; i < std::size(NavigationKeys); ++i)
        if (NavigationKeys[i].key == key)
            return int(i);
    return -1;
}

bool PresetKey(int key, bool keypad)
{
    // Digits, period and comma count only from the keypad; Backspace, Enter and Return count from
    // any keyboard.
    return (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace ||
           (keypad && (key == Qt::Key_Period || key == Qt::Key_Comma)) || key == Qt::Key_Enter || key == Qt::Key_Return;
}

} // namespace

TelemetryControl::TelemetryControl(FeatureSession& session, const TelemetryView& view, QObject* parent)
    : QObject(parent), m_session(session), m_view(view)
{
    registerReplies(session.replies());
}

void TelemetryControl::ControlChannelAccepted()
{
    // The new channel is asked for status only while the panel is shown.
    if (m_panelShown)
        m_session.SendTelemetryStatusRequest();
}

bool TelemetryControl::hasTelemetryRight() const
{
    return m_session.facts().hasRight(SessionState::Telem);
}

bool TelemetryControl::hasAdminRight() const
{
    return m_session.facts().hasRight(SessionState::Admin);
}

void TelemetryControl::registerReplies(ReplyTable& replies)
{
    replies.add(
        MessageType::TelemetryStatus,
        [this](QObject*, int transport, const Wire::MessageView& message, const QString&) {
            MyTelemetryHandler(transport, message);
        },
        ReplyTable::Senders::SessionUnit);
}

std::optional<TelemetryControl::Command> TelemetryControl::PressCommand(Control control, bool ctrl)
{
    if (control < 0 || control >= ControlCount)
        return std::nullopt;
    const ControlCommands& c = Commands[size_t(control)];
    // Ctrl changes only rows with a pressWithCtrl command: Zoom In with Ctrl sends {4, 0x0040},
    // without it {4, 0x4000}; Ctrl on any other control sends its plain press.
    return ctrl && c.pressWithCtrl ? c.pressWithCtrl : c.press;
}

std::optional<TelemetryControl::Command> TelemetryControl::ReleaseCommand(Control control)
{
    if (control < 0 || control >= ControlCount)
        return std::nullopt;
    return Commands[size_t(control)].release;
}

QString TelemetryControl::ControlName(Control control)
{
    if (control < 0 || control >= ControlCount)
        return {};
    return QString::fromLatin1(Commands[size_t(control)].name);
}

void TelemetryControl::ControlPressed(Control control, bool ctrl)
{
    // Toggles act on the click, not the press, so pressing one sends nothing here.
    if (ClickOnly(control))
        return;
    if (const auto command = PressCommand(control, ctrl))
        TelemetryButtonChange(command->code, command->parameter);
}

void TelemetryControl::ControlReleased(Control control)
{
    if (const auto command = ReleaseCommand(control))
        TelemetryButtonChange(command->code, command->parameter);
}

void TelemetryControl::ControlClicked(Control control)
{
    if (!ClickOnly(control))
        return;
    if (const auto command = PressCommand(control, false))
        TelemetryButtonChange(command->code, command->parameter);
}

void TelemetryControl::TelemetryButtonChange(quint32 command, quint32 parameter)
{
    const int camera = m_view.selectedCamera();
    // Logged before the camera check, so a command that is not sent still shows in the log.
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("SendUDPTelemetryCommand called for camera ") +
                                              QString::number(camera) + QStringLiteral(" Command = ") +
                                              QString::number(command) + QStringLiteral(" Parameter = ") +
                                              Hex8(parameter) + QStringLiteral(" Parameter2 = FFFFFFFF"));
    if (camera < 1 || camera > 16) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("Telemetry command not sent: no camera selected"));
        return;
    }
    // The fourth field is always 0xFFFFFFFF, as the log line states.
    m_session.SendTelemetryCommand(Messages::TelemetryCommand{quint32(camera), command, parameter, 0xFFFFFFFF});
}

QString TelemetryControl::AppendDigit(const QString& number, int digit)
{
    if (digit < 0 || digit > 9)
        return number;
    // The number keeps its last three digits: "12" then 3 gives "123", and "123" then 4 gives
    // "234"; a digit outside 0 to 9 changes nothing.
    const QString kept = number.size() >= 3 ? number.right(2) : number;
    return kept + QChar(u'0' + digit);
}

void TelemetryControl::setPresetNumber(const QString& number)
{
    if (number == m_presetNumber)
        return;
    m_presetNumber = number;
    Q_EMIT presetNumberChanged(m_presetNumber);
}

void TelemetryControl::DigitClick(int digit)
{
    setPresetNumber(AppendDigit(m_presetNumber, digit));
}

void TelemetryControl::SetTypedPresetNumber(const QString& text)
{
    // The field takes two characters from the keyboard; the keypad alone builds three digits.
    m_presetNumber = text.left(2);
    // Emits only when the text was cut, since otherwise the field already shows what is held:
    // typing "123" keeps "12" and emits it, while "12" emits nothing.
    if (m_presetNumber != text)
        Q_EMIT presetNumberChanged(m_presetNumber);
}

void TelemetryControl::sendPresetCommand(quint32 code)
{
    // An empty number sends nothing; text that is not a number, such as "1a", raises
    // conversionFailed and keeps the number; otherwise the number becomes the command's parameter
    // and is cleared once sent.
    if (m_presetNumber.isEmpty())
        return;
    bool ok = false;
    const uint number = m_presetNumber.toUInt(&ok);
    if (!ok) {
        // The field keeps its text, as a failed conversion leaves it.
        Q_EMIT conversionFailed(QStringLiteral("'%1' is not a valid integer value").arg(m_presetNumber));
        return;
    }
    TelemetryButtonChange(code, number);
    setPresetNumber(QString());
}

TelemetryControl::GoOutcome TelemetryControl::GotoPresetMouseDown(bool rightButton)
{
    if (m_presetNumber.isEmpty())
        return GoOutcome::Nothing;
    // The right button opens the menu only for a user with the admin right; without that right it
    // sends Go To like the left button.
    if (rightButton && hasAdminRight())
        return GoOutcome::OpenMenu;
    sendPresetCommand(GotoPresetCode);
    return GoOutcome::Sent;
}

void TelemetryControl::SavePreset()
{
    sendPresetCommand(SavePresetCode);
}

void TelemetryControl::ClearPreset()
{
    sendPresetCommand(ClearPresetCode);
}

bool TelemetryControl::steerable() const
{
    const int camera = m_view.selectedCamera();
    const quint32 mask = m_view.telemetryMask();
    // Camera n is steerable when bit n-1 of the view's mask is set (camera 3 needs the bit of
    // value 4) and the user holds the telemetry right.
    return camera >= 1 && camera <= 16 && ((mask >> (camera - 1)) & 1u) && hasTelemetryRight();
}

bool TelemetryControl::fullScreenLive() const
{
    return m_view.fullScreen() && m_view.live();
}

bool TelemetryControl::TakesKey(int key, bool keypad) const
{
    // Keys are taken only in a live full-screen view of a steerable camera; otherwise false is
    // returned and nothing is sent.
    return fullScreenLive() && steerable() && (NavigationIndex(key) >= 0 || PresetKey(key, keypad));
}

bool TelemetryControl::KeyDown(int key, bool keypad)
{
    if (!TakesKey(key, keypad))
        return false;
    if (const int index = NavigationIndex(key); index >= 0) {
        const NavigationKey& k = NavigationKeys[size_t(index)];
        WriteDebugLine(Diagnostics::General, QStringLiteral("Key Down : ") + QString::number(k.logCode));
        // A held key repeats; the camera needs to hear it once.
        if (!(m_heldKeys & (1u << index))) {
            m_heldKeys |= 1u << index;
            TelemetryButtonChange(MoveCode, k.press);
        }
        return true;
    }
    // Preset keys: a digit appends, Enter or Return goes to the preset, and Backspace or a keypad
    // period or comma clears the number.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        DigitClick(key - Qt::Key_0);
    else if (key == Qt::Key_Enter || key == Qt::Key_Return)
        sendPresetCommand(GotoPresetCode);
    else
        setPresetNumber(QString());
    return true;
}

bool TelemetryControl::KeyUp(int key)
{
    const int index = NavigationIndex(key);
    if (index < 0)
        return false;
    if (!m_view.fullScreen()) {
        // The view left full screen while keys were held: whatever they started stops.
        ReleaseHeldKeys();
        return false;
    }
    const NavigationKey& k = NavigationKeys[size_t(index)];
    // Releasing a key that is not held sends nothing, yet the release is still claimed whenever
    // the key would have been taken.
    if (!(m_heldKeys & (1u << index)))
        return fullScreenLive() && steerable();
    m_heldKeys &= ~(1u << index);
    WriteDebugLine(Diagnostics::General, QStringLiteral("Key Up : ") + QString::number(k.logCode));
    // Each key sends its own release value (Left sends 1, Up sends 2), while the other held keys
    // stay held.
    TelemetryButtonChange(MoveCode, k.release);
    return true;
}

void TelemetryControl::ReleaseHeldKeys()
{
    if (!m_heldKeys)
        return;
    m_heldKeys = 0;
    // One StopAll command replaces each held key's release; nothing is sent when no key was held.
    TelemetryButtonChange(MoveCode, StopAll);
}

void TelemetryControl::DisplayTelemetryControls(bool show)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("DisplayTelemetryControls()"));
    // The unit refuses telemetry to a user without the right: such a user is not offered the panel.
    show = show && hasTelemetryRight();
    // Remembered so that ControlChannelAccepted asks for status again only while the panel is up.
    m_panelShown = show;
    Q_EMIT panelShown(show, hasAdminRight());
    if (show)
        m_session.SendTelemetryStatusRequest();
}

void TelemetryControl::MyTelemetryHandler(int transport, const Wire::MessageView& message)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("MyTelemetryHandler()"));
    const int camera = m_view.selectedCamera();
    if (camera < 1 || camera > 16) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) + QStringLiteral("Telem message dropped: no camera selected"));
        return;
    }
    if (message.size() < Messages::TelemetryStatusSize) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) +
                           QStringLiteral("Telem message dropped: %1 bytes is too short").arg(message.size()));
        return;
    }
    // Only the selected camera's word of the status is kept; a reply that arrives with no camera
    // selected, or is shorter than TelemetryStatusSize, is logged and dropped.
    const quint32 word = Messages::ReadTelemetryStatus(message).cameraStatus[size_t(camera - 1)];
    UpdateTelemetryState(word);
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("Telem message received for camera ") +
                                              QString::number(camera) + QStringLiteral(" : ") + Hex8(word));
}

void TelemetryControl::UpdateTelemetryState(quint32 status)
{
    m_status = status;
    // Emitted on every reply, even when the word is unchanged.
    Q_EMIT stateChanged(status);
}

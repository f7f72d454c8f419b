#include "session/LocalControl.h"

#include "diagnostics/DebugLog.h"

#include <QString>
#include <optional>

namespace {

// A decimal number, or nothing: "3x" or "" is not a camera.
std::optional<int> Decimal(const QByteArray& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

void LocalControl::call(const std::function<void()>& action)
{
    if (action)
        action();
}

void LocalControl::call(const std::function<void(const QString&)>& action, const QByteArray& argument)
{
    if (action)
        action(QString::fromLatin1(argument));
}

void LocalControl::ExecuteLocalCommand(quint32 command, const QByteArray& argument)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("ExecuteLocalCommand()"));
    switch (command) {
    case 1:
        call(PressConnect);
        return;
    case 2:
        call(SetAddress, argument);
        return;
    case 3:
        call(SetLoginUserName, argument);
        return;
    case 4:
        call(SetLoginPassword, argument);
        return;
    case 5:
        call(PressLogin);
        return;
    case 6:
        call(PressLoginCancel);
        return;
    case 7:
    case 10:
    case 11:
        call(PressDisconnect);
        return;
    case 8: {
        const std::optional<int> camera = Decimal(argument);
        const int count = CameraCount ? CameraCount() : 0;
        if (camera && *camera >= 1 && *camera <= count && ChangeCamera)
            ChangeCamera(*camera);
        else
            WriteDebugLine(
                Diagnostics::BoundsCheck,
                QStringLiteral("ExecuteLocalCommand : camera \"%1\" ignored").arg(QString::fromLatin1(argument)));
        return;
    }
    case 9: {
        const std::optional<int> resolution = Decimal(argument);
        if (resolution && *resolution >= 0 && *resolution <= 2 && PressResolution)
            PressResolution(*resolution);
        else
            WriteDebugLine(
                Diagnostics::BoundsCheck,
                QStringLiteral("ExecuteLocalCommand : resolution \"%1\" ignored").arg(QString::fromLatin1(argument)));
        return;
    }
    default:
        if (ShowMessage)
            ShowMessage(QStringLiteral("Unknown control message received"));
        return;
    }
}

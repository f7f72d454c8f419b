/*
 * Turns a numbered local command and its text argument into one of LocalControl's signals; the
 * only state read is the camera count in the session facts, taken when each command arrives.
 */
#include "session/LocalControl.h"

#include "diagnostics/DebugLog.h"
#include "session/SessionState.h"

#include <QString>
#include <optional>

namespace {

// A decimal number, or nothing: "3x" or "" is not a camera.
std::optional<int> Decimal(const QByteArray& text)
{
    bool ok = false;
    // Surrounding blanks are dropped before a base-10 parse, so " 3 " is camera 3.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

LocalControl::LocalControl(const SessionState& facts, QObject* parent) : QObject(parent), m_facts(facts) {}

void LocalControl::ExecuteLocalCommand(quint32 command, const QByteArray& argument)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("ExecuteLocalCommand()"));
    switch (command) {
    case 1:
        Q_EMIT connectPressed();
        return;
    case 2:
        // Arguments are read as Latin-1, one character per byte.
        Q_EMIT addressSet(QString::fromLatin1(argument));
        return;
    case 3:
        Q_EMIT loginUserNameSet(QString::fromLatin1(argument));
        return;
    case 4:
        Q_EMIT loginPasswordSet(QString::fromLatin1(argument));
        return;
    case 5:
        Q_EMIT loginPressed();
        return;
    case 6:
        Q_EMIT loginCancelPressed();
        return;
    case 7:
    // Three command numbers share the disconnect button.
    case 10:
    case 11:
        Q_EMIT disconnectPressed();
        return;
    case 8: {
        const std::optional<int> camera = Decimal(argument);
        // With four cameras, "4" is chosen, while "0", "5" or "x" is only logged.
        if (camera && *camera >= 1 && *camera <= m_facts.cameraCount)
            Q_EMIT cameraChosen(*camera);
        else
            WriteDebugLine(
                Diagnostics::BoundsCheck,
                QStringLiteral("ExecuteLocalCommand : camera \"%1\" ignored").arg(QString::fromLatin1(argument)));
        return;
    }
    case 9: {
        const std::optional<int> resolution = Decimal(argument);
        if (resolution && *resolution >= 0 && *resolution <= 2)
            Q_EMIT resolutionPressed(*resolution);
        else
            WriteDebugLine(
                Diagnostics::BoundsCheck,
                QStringLiteral("ExecuteLocalCommand : resolution \"%1\" ignored").arg(QString::fromLatin1(argument)));
        return;
    }
    // Command 0 and every number past 11 ask for a message instead of acting.
    default:
        Q_EMIT messageRequested(QStringLiteral("Unknown control message received"));
        return;
    }
}

/*
 * Parses a line of the form M\SET\<setting>\<value>, checks the value and applies it to UnitState,
 * answering each case with one reply line. The value is everything after the first backslash that
 * follows the setting, so it may itself hold backslashes.
 */
#include "unit/MciCommands.h"

#include "unit/UnitState.h"

namespace MciCommands {

namespace {

bool IsPrintable(const QByteArray& text)
{
    for (char c : text) {
        // Only bytes below 0x20 and the byte 0x7F are refused; bytes from 0x80 up pass.
        if (quint8(c) < 0x20 || quint8(c) == 0x7F)
            return false;
    }
    return true;
}

} // namespace

QByteArray Execute(UnitState& state, const QByteArray& line)
{
    static const QByteArray prefix = QByteArrayLiteral("M\\SET\\");
    if (!line.startsWith(prefix))
        return "ERROR : unknown command";
    const QByteArray rest = line.mid(prefix.size());
    const qsizetype slash = rest.indexOf('\\');
    if (slash < 0)
        return "ERROR : missing value";
    const QByteArray setting = rest.left(slash);
    const QByteArray value = rest.mid(slash + 1);
    if (!IsPrintable(value))
        return "ERROR : value holds control characters";

    if (setting == "SYSTEM_NAME") {
        // Names that are empty or longer than UnitState::NameLimit are rejected.
        if (value.isEmpty() || value.size() > UnitState::NameLimit)
            return "ERROR : name must have 1 to 31 characters";
        state.setName(value);
        return "OK";
    }
    if (setting == "RELAY_NAME") {
        if (value.size() > 31)
            return "ERROR : caption too long";
        state.setRelayCaption(value);
        return "OK";
    }
    if (setting == "PORT") {
        // For the value 8000\8001, only 8000 is checked and stored, and only as a pending port.
        const QList<QByteArray> ports = value.split('\\');
        bool ok = false;
        const uint port = ports.value(0).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return "ERROR : invalid port";
        state.setPendingPort(ports.value(0));
        return "OK : takes effect when the unit restarts";
    }
    if (setting == "CAM_TITLE") {
        const qsizetype sep = value.indexOf('\\');
        bool ok = false;
        // sep > 0 needs at least one character before the backslash. 3\Entrance gives camera 3 and
        // title Entrance, while a value without a backslash leaves ok false.
        const int camera = sep > 0 ? value.left(sep).toInt(&ok) : 0;
        if (!ok || !state.setTitle(camera, value.mid(sep + 1)))
            return "ERROR : invalid camera";
        return "OK";
    }
    return "ERROR : unknown setting";
}

} // namespace MciCommands

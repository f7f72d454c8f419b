#pragma once

#include <QLatin1String>
#include <QtGlobal>

// Why a unit refused a connect: the reason word of a ConnectReject (video and data channels) and of a
// ControlConnectReject (TCP control channel); both channels number their reasons alike.
namespace RejectReasons {

enum Reason : quint32
{
    ServerBusy = 0,
    LoginAttemptsExceeded = 1,
    AuthenticationRequired = 2, // also: a control connect from a user without a login
    AuthenticationInvalid = 3,
    RealmNotFound = 4, // also: a control connect from a user outside the export realm
    ReasonUnknown = 5, // also: a malformed connect
    PasswordChangeRequired = 6,
    OutOfMemory = 7,
    CorruptUsersFile = 8,
};
inline constexpr quint32 Count = 9;

// The name the viewer's logs give a reason ("Unrecognized case" for any other number).
inline QLatin1String LogName(quint32 reason)
{
    static constexpr const char* Names[Count] = {
        "Server Busy",       "Login attempts exceeded", "Authentification required",       "Authentification invalid",
        "Realm not found",   "Reason Unknown",          "Reason Password change required", "Unit out of memory error",
        "Corrupt users file"};
    return reason < Count ? QLatin1String(Names[reason]) : QLatin1String("Unrecognized case");
}

} // namespace RejectReasons

#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

class EventLog;
class LoginThrottle;
class PictureSource;
class PosTill;
class TelemetryCameras;
class TraceWriter;
class UnitState;
class UserStore;
struct UnitOptions;

// What the parts of one unit share: its model, users, pictures, options and trace, and the fault plan.
// Owned by the unit's server; the parts hold a reference for their lifetime.
struct UnitContext
{
    const UnitOptions* options = nullptr;
    UnitState* state = nullptr;
    UserStore* users = nullptr;
    LoginThrottle* throttle = nullptr;
    PictureSource* pictures = nullptr;
    TelemetryCameras* telemetry = nullptr; // the steerable cameras' state and live pictures
    TraceWriter* trace = nullptr;          // null without --trace
    const PosTill* till = nullptr;         // the POS tills; null without --pos
    const EventLog* events = nullptr;      // the event log (activity beeps in the audio)
    QHostAddress address;
    QString addressText;
    std::optional<qint64> startedMs; // on the state's monotonic clock, once the sockets are bound

    // --silent-after: past that moment the unit neither sends nor answers anything.
    bool silent() const;
};

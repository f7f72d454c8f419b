#pragma once

#include "protocol/AdminMessages.h"
#include "protocol/Ports.h"
#include "protocol/Wire.h"
#include "session/SessionRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Handing a session to a viewer that is already running: the ChangeSessionRequest that carries it, what
// the receiving viewer makes of it, and which running viewer gets it.
namespace SessionHandOver {

inline constexpr quint32 MessageLength = 324; // header length word: 328 bytes in all
inline constexpr int HighestCamera = 16;

// Field offsets and widths of the body; its integers are in the host's byte order.
namespace Field = Messages::ChangeSessionField;

// The message for the request, header big-endian, body integers in host order. A connection-file start
// always goes as GOTO. Texts are cut to their fields (31 bytes, 15 for the go-to time and date).
QByteArray BuildChangeSessionRequest(const SessionRequest& request);

// The fields a received ChangeSessionRequest carries (address, camera, mode, go-to time and date, user
// name, password, custom caption and action), or nothing when the message is too short or of another
// type. The header may be in either order (the view says which); the body is read in host order.
// A camera outside 1..16 becomes 1.
std::optional<SessionRequest> ReadChangeSessionRequest(const Wire::MessageView& message);

struct ChangeSessionOutcome
{
    SessionRequest request; // the start request after the hand-over
    bool actedOn = false;   // false: mode not taken (ADMIN or unknown): nothing was stored
    bool playback = false;  // when actedOn: connect in playback (PLAY, GOTO) or live
};

// ApplyChangeSession without the buttons: what the current start request becomes for a received one.
// The caller then disconnects, sets the go-to controls (GOTO), fills the address box from the outcome's
// request and connects. A request that brings no usable credentials clears the credential flags, so
// that credentials meant for an earlier unit never answer another unit's challenge.
ChangeSessionOutcome ApplyChangeSession(const SessionRequest& current, const SessionRequest& received);

// A ChangeSessionRequest is acted on only when it comes from this machine.
bool IsAcceptedSender(const QString& senderAddress);

// CreateInstanceList: the two-character instance numbers ("01") of the titles that are instance titles
// of the program ("Vidora (01)"), in title order.
QStringList CreateInstanceList(const QStringList& titles, const QString& programTitle = QStringLiteral("Vidora"));

// The UDP base port of the viewer that gets the session: the first listed instance whose number differs
// from this one's. Nothing when no other instance runs: the session then starts here (the hand-over
// question is not asked), rather than being sent to this viewer itself.
std::optional<quint16> HandOverPort(const QStringList& instanceList, int ownInstanceNumber);

// What a viewer started with a session does before starting it itself.
enum class StartChoice
{
    StartHere,             // no other viewer runs (or nothing to hand over): the session starts here
    AskFirst,              // the hand-over question decides
    HandOverWithoutAsking, // a connection file that says so: the session goes to the running viewer
};
StartChoice ChooseStart(const SessionRequest& request, bool anotherInstanceRuns);

// The hand-over question and its caption.
QString QuestionText();
QString QuestionCaption();

} // namespace SessionHandOver

/*
 * Builds and reads the ChangeSessionRequest that moves a session between viewers on one machine,
 * and decides where a started session goes. The sender builds the message from its start request,
 * with each text cut to fit its field. The receiver reads it back with bounded texts, checks that
 * the sender is local, and merges it into its own start request. Instance numbers taken from
 * window titles pick the receiving viewer's base port.
 */
#include "session/SessionHandOver.h"

#include "diagnostics/DebugLog.h"
#include "protocol/AdminMessages.h"
#include "protocol/MessageType.h"

#include <QHostAddress>

namespace SessionHandOver {

namespace {

// UTF-8 of the text, cut so that it fits maxBytes without splitting a character.
QByteArray Utf8Fitted(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // bytes.at(cut) is in range because the size exceeds maxBytes. Example: maxBytes is 31 and a
    // three-byte character sits in bytes 30 to 32. Byte 31 is a continuation byte, so cut steps
    // back to 30 and the whole character is dropped.
    qsizetype cut = maxBytes;
    // Step back over continuation bytes to the start of the character that does not fit.
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

QString Text(const QByteArray& field, int limit)
{
    // Decodes the field and holds it to the request's own limit for that text.
    return SessionText::Bounded(QString::fromUtf8(field), limit);
}

} // namespace

QByteArray BuildChangeSessionRequest(const SessionRequest& request)
{
    Messages::ChangeSessionRequest body;
    body.unitAddress =
        Utf8Fitted(SessionText::Bounded(request.address, SessionRequest::AddressLimit), Field::WideText - 1);
    body.camera = quint32(request.camera);
    // A connection-file start is sent as GOTO, whatever its own mode is.
    body.mode = request.connectionFileStart ? SessionRequest::ConnectModeGoto : request.mode;
    body.goToTime = Utf8Fitted(request.gotoTime, Field::GotoText - 1);
    body.goToDate = Utf8Fitted(request.gotoDate, Field::GotoText - 1);
    body.userName = Utf8Fitted(request.userName, Field::WideText - 1);
    body.password = Utf8Fitted(request.password, Field::WideText - 1);
    body.customCaption = Utf8Fitted(request.customCaption, Field::WideText - 1);
    body.customAction = Utf8Fitted(request.customAction, Field::WideText - 1);
    return Messages::BuildChangeSessionRequest(Messages::ChangeSessionChannelId, body);
}

std::optional<SessionRequest> ReadChangeSessionRequest(const Wire::MessageView& message)
{
    // The header's length word plus four gives the whole message size that must be present before
    // the body is read.
    constexpr qsizetype totalSize = qsizetype(MessageLength) + 4;
    if (message.type() != TypeNumber(MessageType::ChangeSessionRequest) || message.size() < totalSize) {
        WriteDebugLine(Diagnostics::BoundsCheck,
                       QStringLiteral("ChangeSessionRequest too short or of another type - dropped"));
        return std::nullopt;
    }
    const Messages::ChangeSessionRequest body = Messages::ReadChangeSessionRequest(message);
    SessionRequest request;
    request.address = Text(body.unitAddress, SessionRequest::AddressLimit);
    request.camera = qint32(body.camera);
    request.mode = body.mode;
    request.gotoTime = Text(body.goToTime, SessionRequest::GotoTextLimit);
    request.gotoDate = Text(body.goToDate, SessionRequest::GotoTextLimit);
    request.userName = Text(body.userName, SessionRequest::CredentialLimit);
    request.password = Text(body.password, SessionRequest::CredentialLimit);
    request.customCaption = Text(body.customCaption, SessionRequest::CustomCaptionLimit);
    request.customAction = Text(body.customAction, SessionRequest::CustomActionLimit);
    // A camera out of range does not drop the request: it goes through with camera 1.
    if (request.camera < 1 || request.camera > HighestCamera) {
        WriteDebugLine(
            Diagnostics::BoundsCheck,
            QStringLiteral("ChangeSessionRequest : camera %1 out of range - camera 1 used").arg(request.camera));
        request.camera = 1;
    }
    return request;
}

ChangeSessionOutcome ApplyChangeSession(const SessionRequest& current, const SessionRequest& received)
{
    ChangeSessionOutcome outcome;
    outcome.request = current;
    SessionRequest& request = outcome.request;
    const qint32 mode = received.mode;
    // Modes 0 to HighestResolution are live resolutions. Apart from those, only PLAY and GOTO are
    // taken. Any other mode returns the current request unchanged, with actedOn false.
    const bool live = mode >= 0 && mode <= SessionRequest::HighestResolution;
    if (!live && mode != SessionRequest::ConnectModePlay && mode != SessionRequest::ConnectModeGoto)
        return outcome;

    request.address = received.address;
    request.camera = received.camera;
    request.mode = mode;
    // A GOTO needs both; LIVE and PLAY take a user name even with an empty password.
    const bool credentials = mode == SessionRequest::ConnectModeGoto
                                 ? !received.userName.isEmpty() && !received.password.isEmpty()
                                 : !received.userName.isEmpty();
    if (credentials) {
        request.userName = received.userName;
        request.password = received.password;
    }
    // The credential flags describe only this request: command-line when it brought usable
    // credentials, and never from a connection file.
    request.commandLineCredentials = credentials;
    request.connectionFileCredentials = false;
    // A live mode keeps the go-to fields it had; PLAY clears them.
    if (mode == SessionRequest::ConnectModeGoto) {
        request.gotoTime = received.gotoTime;
        request.gotoDate = received.gotoDate;
    } else if (mode == SessionRequest::ConnectModePlay) {
        request.gotoTime.clear();
        request.gotoDate.clear();
    }
    // An empty caption removes the custom button rather than keeping the old one.
    if (!received.customCaption.isEmpty()) {
        request.customCaption = received.customCaption;
        request.customAction = received.customAction;
        request.customButtonDefined = true;
    } else {
        request.customButtonDefined = false;
    }
    // Every request that is acted on is marked autoConnect.
    request.autoConnect = true;
    outcome.actedOn = true;
    outcome.playback = !live;
    return outcome;
}

bool IsAcceptedSender(const QString& senderAddress)
{
    QHostAddress address(senderAddress);
    // An address that does not parse is refused.
    if (address.isNull())
        return false;
    bool mapped = false;
    // An IPv4-mapped IPv6 sender is checked as its IPv4 address, so the loopback test sees it as
    // IPv4.
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(ipv4);
    return address.isLoopback();
}

QStringList CreateInstanceList(const QStringList& titles, const QString& programTitle)
{
    QStringList numbers;
    for (const QString& title : titles) {
        // Example: a title of programTitle plus " (01)" is five characters longer. Its number
        // starts two characters after programTitle, past the space and the bracket.
        const qsizetype extra = title.size() - programTitle.size();
        // The bare program title, and titles more than six characters longer than it, are skipped.
        if (extra < 1 || extra > 6 || !title.startsWith(programTitle))
            continue;
        const QString number = title.mid(programTitle.size() + 2, 2);
        const auto digit = [](QChar c) {
            return c >= u'0' && c <= u'9';
        };
        if (number.size() == 2 && digit(number.at(0)) && digit(number.at(1)))
            numbers << number;
    }
    return numbers;
}

std::optional<quint16> HandOverPort(const QStringList& instanceList, int ownInstanceNumber)
{
    for (const QString& entry : instanceList) {
        bool ok = false;
        // Example: the list is "01", "02" and this viewer's own number is 1. "01" is skipped, and
        // "02" gives FirstBasePort + 1.
        const int number = entry.toInt(&ok, 10);
        if (ok && number >= 1 && number <= 99 && number != ownInstanceNumber)
            return quint16(Ports::FirstBasePort - 1 + number);
    }
    return std::nullopt;
}

StartChoice ChooseStart(const SessionRequest& request, bool anotherInstanceRuns)
{
    // With no other viewer running, or a request that neither comes from a connection file nor
    // connects by itself, there is nothing to hand over.
    if (!anotherInstanceRuns || (!request.connectionFileStart && !request.autoConnect))
        return StartChoice::StartHere;
    // Only a connection file with overrideSession set skips the question.
    if (request.connectionFileStart && request.overrideSession != 0)
        return StartChoice::HandOverWithoutAsking;
    return StartChoice::AskFirst;
}

QString QuestionText()
{
    return QStringLiteral("The viewer is already running... do you want to use it?");
}

QString QuestionCaption()
{
    return QStringLiteral("Vidora");
}

} // namespace SessionHandOver

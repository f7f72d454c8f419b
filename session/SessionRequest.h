#pragma once

#include "protocol/ConnectModes.h"

#include <QString>
#include <QtGlobal>

// A session asked for before the operator touched anything: by the command line, a connection file or
// another viewer handing its session over. The start modes keep one and consume its
// flags once the session is logged in.
struct SessionRequest
{
    // Field limits of the request; longer texts are cut to them when the request is filled.
    static constexpr int AddressLimit = 19;
    static constexpr int GotoTextLimit = 19;
    static constexpr int CredentialLimit = 49;
    static constexpr int CustomCaptionLimit = 19;
    static constexpr int CustomActionLimit = 99;

    // mode: the hand-over's mode word, 0, 1 and 2 a live session at that resolution (Lo, Med, Hi).
    static constexpr qint32 ConnectModePlay = ConnectModes::RequestPlay;   // CONNECT_MODE_PLAY
    static constexpr qint32 ConnectModeGoto = ConnectModes::RequestGoto;   // CONNECT_MODE_GOTO
    static constexpr qint32 ConnectModeAdmin = ConnectModes::RequestAdmin; // CONNECT_MODE_ADMIN
    static constexpr qint32 HighestResolution = ConnectModes::HighestLiveResolution;

    QString address;
    qint32 camera = 0;
    qint32 mode = 0;
    QString gotoTime; // "hh:mm:ss"
    QString gotoDate; // "dd/mm/yy", day first whatever the system's date order
    QString userName;
    QString password;
    quint32 overrideSession = 0; // connection files: non-zero hands over to a running viewer without asking
    QString customCaption;
    QString customAction;
    bool customButtonDefined = false;

    bool autoConnect = false;            // a valid command-line start (or a hand-over)
    bool connectionFileStart = false;    // started by a connection file
    bool commandLineCredentials = false; // user name and password to answer the first challenge
    bool connectionFileCredentials = false;
    bool fullScreenAfterConnect = false; // the FULL and FULLMAX forms
    bool maximiseAfterConnect = false;   // the FULLMAX forms

    bool isLive() const { return mode >= 0; }
    bool isRecorded() const { return mode == ConnectModePlay || mode == ConnectModeGoto; }
    // The live resolution of a LIVE request (0 Lo, 1 Med, 2 Hi); -1 for the other modes.
    int resolution() const { return mode >= 0 && mode <= HighestResolution ? mode : -1; }
    bool hasCredentials() const { return commandLineCredentials || connectionFileCredentials; }

    // The request as one log line; the password is never part of it.
    QString describeForLog() const;

    friend bool operator==(const SessionRequest&, const SessionRequest&) = default;
};

namespace SessionText {

// The text cut to at most limit characters (a surrogate pair is never split).
QString Bounded(const QString& text, int limit);

// What a secret is replaced with wherever it would be shown or logged: its length is not revealed.
QString Masked();

} // namespace SessionText

#pragma once

#include "protocol/Ports.h"
#include "protocol/Versions.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Everything vidora-unit can be told on its command line or in its configuration file. One value set
// describes every unit of the process; per-unit differences (address, name, unit ID) are derived from the
// unit's index.
struct UnitUser
{
    QString name;
    QString password;
    std::array<quint32, 12> rights{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

enum class ReplyKind
{
    Feature, // FeatureConnectReply (type 66)
    Connect, // ConnectReply with the unit's identity (version 0x10001)
    Generic, // ConnectReply of version 1: no identity, the viewer takes the unit as generic
};

// What the synthetic cameras show.
enum class PictureScene
{
    Simple,   // flat colours, title and a moving disc: small pictures
    Detailed, // texture, fine detail and sensor noise: the size of a real camera's pictures
};

// How fast an export streams: accelerated while the viewer shows no pictures (auto), or always one way.
enum class ExportPace
{
    Auto,
    Recording,
    Fast,
};

// How an export on the data channel misbehaves (--export-fault), after a number of good pictures.
enum class ExportFault
{
    None,
    Close,   // the unit closes the connection without NoData
    Silent,  // nothing more is sent; the connection stays open
    Corrupt, // the next picture is cut short
    Outside, // the next picture is timed an hour after the range
    Endless, // pictures go on past the end of the range and NoData never comes
};

struct UnitOptions
{
    // Network.
    QHostAddress firstAddress{QStringLiteral("127.0.0.2")};
    quint16 port = Ports::DefaultUnitPort;
    int units = 1;
    QHostAddress discoveryAddress{QStringLiteral("127.255.255.255")};

    // The unit model.
    QString name;   // empty: "UNIT-<n>"
    QString unitId; // empty: derived from the index; 12 upper-case hexadecimal digits
    quint32 identity = 4;
    quint32 applicationVersion = Versions::ReleaseVersion;
    bool ntsc = false;
    int cameras = 16;
    QStringList titles; // camera n's title at n-1; missing titles are "Camera n"
    std::optional<quint32> viewableMask;
    quint32 telemetryMask = 0;
    quint32 failedMask = 0;
    quint32 interval = 30;
    bool relayFeature = true;
    bool posFeature = false;
    QString relayCaption = QStringLiteral("Relay");
    bool relayOn = false;
    ReplyKind reply = ReplyKind::Feature;

    // Users and login.
    QList<UnitUser> users;
    bool noLogin = false;
    QStringList mustChangePassword;
    int maxFailedLogins = 0; // 0: no limit
    int lockoutSeconds = 300;

    // E-mail alerts set up as an installer would (--email-to): empty leaves e-mail off.
    static constexpr int MaxEmailRecipients = 5;       // as many as the viewer's list holds
    static constexpr int MaxEmailRecipientsText = 511; // joined by ";", within the record's 512-byte field
    QStringList emailRecipients;

    // Pictures and recordings.
    double fps = 10.0; // pictures per second per camera
    ExportPace exportPace = ExportPace::Auto;
    int poolFrames = 16; // pre-encoded pictures per camera and resolution
    int jpegQuality = 70;
    bool audio = false; // every picture carries its camera's sound
    PictureScene scene = PictureScene::Simple;
    bool sendStamps = false;      // live pictures carry their send time (latency benchmarks)
    qint64 timeOffsetSeconds = 0; // shifts the unit's clock
    int statusSeconds = 5;        // unsolicited SystemStatus period; 0: never

    // Limits per unit, so that idle, abandoned or slow peers cannot hold the unit's memory.
    int maxSessions = 32;           // open video channels (and, alike, TCP control channels)
    qint64 maxQueuedKb = 4096;      // queued for one viewer before its pictures are dropped
    int loginTimeoutSeconds = 60;   // until the login (or the control connect); 0: never
    int requestTimeoutSeconds = 60; // from the login until the first picture request; 0: never
    int maxPreLoginPerAddress = 8;  // connections not yet logged in, per address group (LoginThrottle)

    // Faults on demand.
    bool ignoreServiceCheck = false;
    bool noUdp = false;
    int silentAfterSeconds = -1; // negative: never
    std::optional<quint32> rejectReason;
    quint32 minViewerVersion = 0;
    std::optional<quint32> refuseControl; // MsgFail code for every control request
    ExportFault exportFault = ExportFault::None;
    qint64 exportFaultAfter = 0;             // good pictures of an export before its fault
    std::optional<quint32> announceInterval; // announced in connect replies instead of the interval

    // The event log: generated events (deterministic for the seed) and scripted ones (EventLog::ParseScript).
    quint32 eventsSeed = 1;
    int generatedEvents = 120;
    QStringList eventScripts;
    // Faults of event searches: the filter answered this late; page requests never answered.
    int eventFilterDelayMs = 0;
    bool dropEventReplies = false;

    // POS text (--pos): the tills' seed, scripted receipts (PosTill::ParseScript), how long a search runs,
    // and faults: the filter answered this late; page requests never answered.
    quint32 posSeed = 1;
    QStringList posScripts;
    int posSearchMs = 1200;
    int posFilterDelayMs = 0;
    bool dropPosReplies = false;

    QString tracePath;
    QString statePath; // what a restarted unit keeps (telemetry presets); empty: nothing is kept
    bool quiet = false;

    // Parses arguments (argv[0] included), reading the configuration file first when --config names one;
    // options on the command line win over the file. Returns nothing and sets error on bad input.
    static std::optional<UnitOptions> Parse(const QStringList& arguments, QString* error, QString* helpText = nullptr);
    // The text of a users file: NAME:PASSWORD[:RIGHTS] per line, blank lines and # comments skipped. False
    // with the number of the first bad line (never its text, which holds a password) in error.
    static bool ParseUsers(QByteArrayView contents, QList<UnitUser>* users, QString* error);

    QHostAddress addressOf(int index) const;
    QString nameOf(int index) const;
    QString unitIdOf(int index) const;
};

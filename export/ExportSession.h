#pragma once

#include <QByteArray>
#include <QString>

// Where and as whom an export logs in: the session's unit and login. The session keeps the password only
// in its encoded form; either form answers the data channel's challenge.
struct ExportLogin
{
    QString address;
    quint16 port = 0;
    quint32 udpPort = 0;
    QByteArray userName;
    QByteArray password;        // as typed (vidora-export)
    QByteArray encodedPassword; // the session's encoded password (the viewer)
};

// What the workflow asks of the session it exports for: the unit and login of the current session, the
// unit's AbortData request, the unit's model name for the log. The viewer answers from its session,
// vidora-export from its command line, tests with a fake.
class ExportSession
{
public:
    virtual ~ExportSession() = default;
    virtual ExportLogin currentLogin() const = 0;
    // AbortData with the data channel's id, the way the session reaches the unit.
    virtual void sendAbortData(quint32 dataChannelId) = 0;
    // Without a table of models the log shows the code.
    virtual QString modelName(quint32 identityCode) const { return QStringLiteral("code %1").arg(identityCode); }
};

// The window's file export asks more: the unit time of the picture on screen (the markers) and the unit's
// cameras (the File Export window's camera boxes).
class FileExportSession : public ExportSession
{
public:
    virtual quint64 pictureTime() const = 0;
    virtual int cameraCount() const = 0;
};

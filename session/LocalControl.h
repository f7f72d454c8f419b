#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

struct SessionState;

// Carries out the local control datagrams that other programs on this machine send to the viewer's UDP
// base port: each command presses one of the viewer's buttons or fills one of its fields. The UDP
// server hands over only datagrams from a loopback address.
class LocalControl : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void connectPressed();
    void disconnectPressed();
    void addressSet(const QString& text);
    void loginUserNameSet(const QString& text);
    void loginPasswordSet(const QString& text);
    void loginPressed();
    void loginCancelPressed();
    // Only a camera the session has (1 to the camera count).
    void cameraChosen(int camera);
    // 0 "Lo", 1 "Med", 2 "Hi".
    void resolutionPressed(int resolution);
    void messageRequested(const QString& text);

public:
    // The session's facts give the camera count.
    explicit LocalControl(const SessionState& facts, QObject* parent = nullptr);

    void ExecuteLocalCommand(quint32 command, const QByteArray& argument);

private:
    const SessionState& m_facts;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

// Carries out the local control datagrams that other programs on this machine send to the viewer's UDP
// base port: each command presses one of the viewer's buttons or fills one of its fields. The UDP
// server hands over only datagrams from a loopback address.
class LocalControl
{
public:
    std::function<void()> PressConnect;
    std::function<void()> PressDisconnect;
    std::function<void(const QString& text)> SetAddress;
    std::function<void(const QString& text)> SetLoginUserName;
    std::function<void(const QString& text)> SetLoginPassword;
    std::function<void()> PressLogin;
    std::function<void()> PressLoginCancel;
    std::function<int()> CameraCount;
    std::function<void(int camera)> ChangeCamera;
    // 0 "Lo", 1 "Med", 2 "Hi".
    std::function<void(int resolution)> PressResolution;
    std::function<void(const QString& text)> ShowMessage;

    void ExecuteLocalCommand(quint32 command, const QByteArray& argument);

private:
    static void call(const std::function<void()>& action);
    static void call(const std::function<void(const QString&)>& action, const QByteArray& argument);
};

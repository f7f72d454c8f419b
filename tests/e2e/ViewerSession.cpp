#include "ViewerSession.h"

#include "../app/WindowParts.h"
#include "app/TfrmController.h"
#include "app/TfrmLogin.h"
#include "diagnostics/DebugLog.h"
#include "protocol/ImageRecordReader.h"
#include "protocol/Ports.h"
#include "session/Session.h"
#include "video/TClientDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QUdpSocket>
#include <unistd.h>

quint16 ReserveInstanceNumber(const QString& runtimeDir)
{
    // The stand-in is the test runner itself (the parent process outlives the test).
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int number = 10 + QRandomGenerator::global()->bounded(88);
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::AnyIPv4, quint16(Ports::FirstBasePort + number)))
            continue;
        QDir().mkpath(runtimeDir);
        QFile entry(runtimeDir + QStringLiteral("/%1.instance").arg(qint64(getppid())));
        if (entry.open(QIODevice::WriteOnly))
            entry.write(QStringLiteral("Vidora (%1)\n").arg(number, 2, 10, QLatin1Char('0')).toUtf8());
        return quint16(Ports::FirstBasePort + number);
    }
    return 0;
}

ViewerSession::ViewerSession()
{
    // Units are reached directly; a system proxy setting must not get in between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qputenv("VIDORA_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("VIDORA_CONFIG_DIR", m_config.path().toLocal8Bit());
    qputenv("VIDORA_DIALOG_ANSWER", "ok");
    Diagnostics::DebugLog::instance().setFilePath(m_runtime.filePath(QStringLiteral("debug.txt")));
    ReserveInstanceNumber(m_runtime.path());
}

ViewerSession::~ViewerSession()
{
    m_viewer.reset();
    m_unit.reset();
    Diagnostics::DebugLog::instance().setFilePath(QString());
    for (const char* name : {"VIDORA_RUNTIME_DIR", "VIDORA_CONFIG_DIR", "VIDORA_DIALOG_ANSWER"})
        qunsetenv(name);
}

void ViewerSession::startUnit(const QStringList& options)
{
    m_unit.reset();
    m_unit = std::make_unique<RunningUnit>(options + QStringList{QStringLiteral("--quiet")});
    ASSERT_TRUE(m_unit->ok()) << m_unit->error().toStdString();
    if (!m_viewer) {
        m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
        m_viewer->show();
    }
}

void ViewerSession::connectToUnit()
{
    part<QComboBox>(*m_viewer, "cboIPADDR")
        ->setEditText(QStringLiteral("%1:%2").arg(m_unit->address().toString()).arg(m_unit->port()));
    part<QPushButton>(*m_viewer, "mmcmdInitialConnection")->click();
}

void ViewerSession::answerLogins(const QList<std::pair<QString, QString>>& answers)
{
    auto next = std::make_shared<int>(0);
    part<TfrmLogin>(*m_viewer, "frmLogin")->setScript([this, answers, next](TfrmLogin& dialog) {
        m_loginTitles << dialog.lblTitle()->text();
        const auto& answer = answers.at(std::min<qsizetype>(*next, answers.size() - 1));
        ++*next;
        dialog.enterCredentials(answer.first, answer.second);
        dialog.pressLogin();
    });
}

void ViewerSession::cancelLogins()
{
    part<TfrmLogin>(*m_viewer, "frmLogin")->setScript([this](TfrmLogin& dialog) {
        m_loginTitles << dialog.lblTitle()->text();
        dialog.pressCancel();
    });
}

bool ViewerSession::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void ViewerSession::serveEvents(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString ViewerSession::debugText() const
{
    QFile f(m_runtime.filePath(QStringLiteral("debug.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool ViewerSession::logged(const QString& text) const
{
    const QString all = debugText();
    for (const QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0 && line.mid(tab + 1) == text)
            return true;
    }
    return false;
}

bool ViewerSession::dialogShown(const QString& text) const
{
    const QString all = debugText();
    for (const QStringView line : QStringView(all).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("D\t")) && line.endsWith(QString(QLatin1Char('\t') + text)))
            return true;
    }
    return false;
}

bool ViewerSession::waitForLine(const char* text, int timeoutMs) const
{
    return waitFor([&] { return logged(text); }, timeoutMs);
}

int ViewerSession::tileCamera(int tile) const
{
    const QByteArray jpeg = part<TClientDisplay>(*m_viewer)->lastJpeg(tile);
    if (jpeg.isEmpty())
        return 0;
    const auto info = ImageRecordReader::FindInfoBlock(jpeg);
    return info ? info->cameraByte : -1;
}

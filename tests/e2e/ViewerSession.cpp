/*
 * Sets up and tears down the in-process viewer against a child unit for each test. The constructor
 * points the runtime and configuration folders at per-test temporary directories through
 * environment variables. The destructor destroys the viewer before the unit and then clears those
 * variables. The helpers drive the window through its named parts, answer the login dialog from a
 * list of credentials, and inspect the captured log and the pictures the tiles show.
 */
#include "ViewerSession.h"

#include "../app/WindowParts.h"
#include "app/TfrmController.h"
#include "dialogs/TfrmLogin.h"
#include "protocol/ImageRecordReader.h"
#include "session/Session.h"
#include "video/ui/TClientDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <algorithm>

ViewerSession::ViewerSession()
{
    // Units are reached directly; a system proxy setting must not get in between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Set here, before startUnit creates the viewer, so the viewer starts with them in place.
    qputenv("VIDORA_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("VIDORA_CONFIG_DIR", m_config.path().toLocal8Bit());
    qputenv("VIDORA_DIALOG_ANSWER", "ok");
    ReserveInstanceNumber(m_runtime.path());
}

ViewerSession::~ViewerSession()
{
    // Both are destroyed explicitly, before the environment variables are unset, and the viewer
    // goes before the unit.
    m_viewer.reset();
    m_unit.reset();
    for (const char* name : {"VIDORA_RUNTIME_DIR", "VIDORA_CONFIG_DIR", "VIDORA_DIALOG_ANSWER"})
        qunsetenv(name);
}

void ViewerSession::startUnit(const QStringList& options, const Clock* clock)
{
    // The old unit is destroyed before the new one starts, so this fixture runs one unit at a
    // time. The viewer is kept across calls.
    m_unit.reset();
    // --quiet is appended to whatever options the caller gives.
    m_unit = std::make_unique<RunningUnit>(options + QStringList{QStringLiteral("--quiet")}, clock);
    // ASSERT_TRUE returns from this function on failure, so no viewer is created when the unit did
    // not start.
    ASSERT_TRUE(m_unit->ok()) << m_unit->error().toStdString();
    if (!m_viewer) {
        m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
        m_viewer->show();
    }
}

void ViewerSession::connectToUnit()
{
    // The box gets address:port, built from the running unit.
    part<QComboBox>(*m_viewer, "cboIPADDR")
        ->setEditText(QStringLiteral("%1:%2").arg(m_unit->address().toString()).arg(m_unit->port()));
    part<QPushButton>(*m_viewer, "mmcmdInitialConnection")->click();
}

void ViewerSession::answerLogins(const QList<std::pair<QString, QString>>& answers)
{
    // The counter is shared, so every copy of the lambda advances the same index.
    auto next = std::make_shared<int>(0);
    answerLoginDialog([this, answers, next](TfrmLogin& dialog) {
        m_loginTitles << dialog.lblTitle()->text();
        // An index past the end reuses the last answer. With two answers, the third and later
        // dialogs get the second.
        const auto& answer = answers.at(std::min<qsizetype>(*next, answers.size() - 1));
        ++*next;
        dialog.enterCredentials(answer.first, answer.second);
        dialog.pressLogin();
    });
}

TfrmLogin* ViewerSession::loginDialog()
{
    return part<TfrmLogin>(*m_viewer, "frmLogin");
}

void ViewerSession::cancelLogins()
{
    answerLoginDialog([this](TfrmLogin& dialog) {
        m_loginTitles << dialog.lblTitle()->text();
        dialog.pressCancel();
    });
}

bool ViewerSession::anywhereInLog(const QString& part) const
{
    // Plain log lines are checked first, and only then the captions and texts of the dialogs
    // shown.
    if (m_log.countContaining(part) > 0)
        return true;
    const QList<LogCapture::Dialog> dialogs = m_log.dialogs();
    return std::any_of(dialogs.begin(), dialogs.end(), [&](const LogCapture::Dialog& dialog) {
        return dialog.caption.contains(part) || dialog.text.contains(part);
    });
}

int ViewerSession::tileCamera(int tile) const
{
    const QByteArray jpeg = part<TClientDisplay>(*m_viewer)->lastJpeg(tile);
    // 0 means the tile has shown no picture. -1 means it has one whose info block was not found.
    if (jpeg.isEmpty())
        return 0;
    const auto info = ImageRecordReader::FindInfoBlock(jpeg);
    return info ? info->cameraByte : -1;
}

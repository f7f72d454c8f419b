/*
 * Builds the Cameras page's sixteen title fields and sends the edited titles to the unit as
 * command lines through AdminSession::sendMci. Each field's textChanged sets one bit of a 16-bit
 * mask, bit n for camera n+1. showTitles fills the fields and clears the mask. sendChangedTitles
 * walks the mask in camera order and clears it afterwards. The window decides when these run
 * around its own questions.
 */
#include "admin/ui/AdminCamerasPage.h"

#include "admin/AdminRules.h"
#include "admin/AdminSession.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

AdminCamerasPage::AdminCamerasPage(AdminSession& admin, QWidget* parent) : QWidget(parent), m_admin(admin)
{
    setObjectName(QStringLiteral("tabCameraSetup"));
    auto* grid = new QGridLayout;
    // The fields form two columns of eight: camera n+1 goes to grid row n % 8 and column pair (n /
    // 8) * 2. For example, camera 11 (n = 10) sits in row 2, with its label in column 2 and its
    // field in column 3.
    for (int n = 0; n < 16; ++n) {
        m_camLabels[size_t(n)] = new QLabel(QStringLiteral("%1.").arg(n + 1), this);
        auto* title = new QLineEdit(this);
        title->setObjectName(QStringLiteral("txtCamTitle%1").arg(n + 1));
        title->setMaxLength(12);
        title->setProperty("tag", n + 1);
        m_camTitles[size_t(n)] = title;
        // textChanged also fires for setText, not only for typing, so filling the fields in
        // showTitles marks them too.
        connect(title, &QLineEdit::textChanged, this, [this, n] { m_changedTitles |= quint16(1u << n); });
        grid->addWidget(m_camLabels[size_t(n)], n % 8, (n / 8) * 2);
        grid->addWidget(title, n % 8, (n / 8) * 2 + 1);
    }
    auto* set = new QPushButton(tr("Set"), this);
    set->setObjectName(QStringLiteral("cmdCameraSet"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("cmdCameraClose"));
    connect(set, &QPushButton::clicked, this, &AdminCamerasPage::setClicked);
    connect(close, &QPushButton::clicked, this, &AdminCamerasPage::closeClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
}

void AdminCamerasPage::showTitles(const std::array<QString, 16>& titles, int cameraCount)
{
    for (int n = 0; n < 16; ++n) {
        // Cameras from cameraCount on keep their old text but are hidden. A count of 0 hides all
        // sixteen, and 16 or more shows all of them.
        const bool shown = n < cameraCount;
        if (shown)
            m_camTitles[size_t(n)]->setText(titles[size_t(n)]);
        m_camTitles[size_t(n)]->setVisible(shown);
        m_camLabels[size_t(n)]->setVisible(shown);
    }
    // The setText calls above have just set the bit of every shown title, so the mask is cleared
    // only after the loop.
    m_changedTitles = 0;
}

void AdminCamerasPage::sendChangedTitles()
{
    for (int n = 0; n < 16; ++n) {
        // Bit n stands for camera n+1: a mask of 0x0005 sends one line for camera 1 and then one
        // for camera 3.
        if (!(m_changedTitles & (1u << n)))
            continue;
        m_admin.sendMci(AdminRules::CameraTitleCommand(n + 1, m_camTitles[size_t(n)]->text()));
        // The unit takes the lines one after another.
        QThread::msleep(10);
    }
    m_changedTitles = 0;
}

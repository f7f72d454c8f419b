// The viewer's other windows at their own size and walked through the sizes of the main window (kept within
// each window's smallest and largest size), at scale factors 1 and 2: the dialogs (File Export among them),
// the debug window, the Setup window on each of its pages, and the POS "Text" window.
#include "../app/WindowParts.h"
#include "../e2e/ViewerSession.h"
#include "SizeWalk.h"
#include "admin/AdminSession.h"
#include "admin/ui/TfrmAdmin.h"
#include "app/TfrmController.h"
#include "search/ui/TfrmPOS.h"
#include "session/Session.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace SizeWalk;

class OtherWindowsFit : public ViewerSession
{
protected:
    // Logged in as the unit's administrator; the unit offers every page of Setup, mails its alarms (so the
    // e-mail page shows its day, night and weekend selections) and has tills.
    void logInAsAdministrator()
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("admin:Sizes-0f-Windows"),
                              QStringLiteral("--identity"), QStringLiteral("8"), QStringLiteral("--cameras"),
                              QStringLiteral("16"), QStringLiteral("--fps"), QStringLiteral("2"),
                              QStringLiteral("--pos"), QStringLiteral("--status-period"), QStringLiteral("0"),
                              QStringLiteral("--email-to"), QStringLiteral("control-room@example.org"),
                              QStringLiteral("--email-to"), QStringLiteral("night-guard@example.org")});
        answerLogins({{QStringLiteral("admin"), QStringLiteral("Sizes-0f-Windows")}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        // The address carries a port: Setup opens once control messages have their TCP channel.
        ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 1));
    }

    void showViewer()
    {
        m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
        viewer().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer()));
    }
};

// The window's dialogs (login, password change, File Export, notices, questions), each on its own.
TEST_F(OtherWindowsFit, TheDialogs)
{
    showViewer();
    const QList<QDialog*> dialogs = viewer().findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    EXPECT_FALSE(dialogs.isEmpty());
    for (QDialog* dialog : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const std::string name = "dialog-" + dialog->objectName().toStdString();
        KeepPicture(*dialog, name);
        ExpectFits(*dialog, name);
        Walk(*dialog, name);
        dialog->hide();
    }
}

TEST_F(OtherWindowsFit, TheDebugWindow)
{
    showViewer();
    viewer().ShowDebugWindow();
    QWidget* debug = topLevelPart<QWidget>("frmDebug");
    ASSERT_TRUE(debug);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(debug));
    ExpectFits(*debug, "debug");
    Walk(*debug, "debug");
    debug->hide();
}

// Setup on each of its pages, and on each sub-page of "e-mail" that the unit's settings show.
TEST_F(OtherWindowsFit, SetupOnEachPage)
{
    logInAsAdministrator();
    part<QPushButton>(viewer(), "mmcmdSetup")->click();
    TfrmAdmin& setup = viewer().frmAdmin();
    const auto settled = [&] {
        return WaitFor([&] { return setup.isVisible() && !viewer().admin().busy(); }, 20000);
    };
    ASSERT_TRUE(settled());
    ASSERT_TRUE(WaitFor([&] { return setup.userList()->rowCount() > 0; }));
    QTabWidget* pages = setup.pageControl();
    QStringList periods;
    for (int page = 0; page < pages->count(); ++page) {
        if (!pages->isTabVisible(page))
            continue;
        // Turning to "e-mail" asks for the settings again; the answer redraws its sub-pages.
        const QString emailReply = QStringLiteral("Received EmailReply");
        const qsizetype replies = log().countContaining(emailReply);
        pages->setCurrentIndex(page);
        ASSERT_TRUE(settled()) << page;
        if (page == 1) {
            ASSERT_TRUE(WaitFor([&] { return log().countContaining(emailReply) > replies; }));
        }
        const std::string name = "setup-" + std::to_string(page);
        ExpectFits(setup, name);
        Walk(setup, name);
        for (QTabWidget* inner : pages->widget(page)->findChildren<QTabWidget*>()) {
            for (int sub = 1; sub < inner->count(); ++sub) {
                if (!inner->isTabVisible(sub))
                    continue;
                inner->setCurrentIndex(sub);
                ASSERT_TRUE(settled()) << page << "." << sub;
                periods << inner->tabText(sub);
                Walk(setup, name + "." + std::to_string(sub));
            }
            inner->setCurrentIndex(0);
        }
    }
    // The unit mails by day, at night and at weekends: each selection was walked.
    EXPECT_EQ(periods, (QStringList{QStringLiteral("Day"), QStringLiteral("Night"), QStringLiteral("Weekend")}));
}

TEST_F(OtherWindowsFit, TheTextWindow)
{
    logInAsAdministrator();
    QAction* text = part<QAction>(viewer(), "mnuPOS");
    ASSERT_TRUE(WaitFor([&] { return text->isVisible(); }));
    text->trigger();
    TfrmPOS& window = viewer().frmPOS();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ExpectFits(window, "text");
    Walk(window, "text");
}

} // namespace

// Finding units on the (loopback) local network and keeping favourites through the "Unit Locator" panel.
#include "discovery/Discovery.h"

#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "discovery/ui/TfrmFavoriteAdd.h"
#include "discovery/ui/UnitLocator.h"
#include "protocol/TUDPMessageServer.h"
#include "session/Session.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QUdpSocket>

namespace {

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

using DiscoveryE2e = ViewerSession;

TEST_F(DiscoveryE2e, TwoUnitsAnswerAndAreListedInAnswerOrder)
{
    startUnit({"--units", "2", "--no-login"});
    auto* locator = part<UnitLocator>(viewer(), "pnlUnitLocator");
    auto* found = part<Discovery>(viewer());
    ASSERT_TRUE(locator && found);
    Discovery& discovery = *found;
    // This test's request goes to its own unit's port and is answered on a port of the test's own. The
    // window's base port still hears the answers to the window's start-up search, which went to the usual
    // unit port where units of other tests may listen: those answers are not this test's.
    discovery.setOwnListener(true);
    discovery.setPorts(FreeUdpPort(), unit().port());
    viewer().session().udp().Handlers[TUDPMessageServer::HelloSlot] = [](QObject*, int, const Wire::MessageView&,
                                                                         const QString&) {
    };
    QStringList answered; // the addresses in the order the answers were taken in
    QObject::connect(&discovery, &Discovery::unitsChanged, locator, [&] {
        if (discovery.units().size() > answered.size())
            answered << discovery.units().units().last().address;
    });
    locator->cmdSLDiscoverClick();
    ASSERT_TRUE(WaitFor([&] { return discovery.units().size() >= 2; }));
    // Both units (in this thread) answered at once when the request came in: any further answer is already
    // waiting on the socket and is taken in by the time everything queued has run.
    ASSERT_TRUE(ServePostedEvents());

    const QString port = QStringLiteral(":%1").arg(unit().port());
    QStringList expected{QStringLiteral("127.0.0.2") + port, QStringLiteral("127.0.0.3") + port};
    QStringList sorted = answered;
    sorted.sort();
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(discovery.units().size(), 2);
    EXPECT_EQ(Column(locator->lvLocal(), 1), answered);
    EXPECT_EQ(locator->lstLocalUnits()->count(), 2);

    // Choosing a row fills the address box; the port is kept.
    QTreeWidget* local = locator->lvLocal();
    local->setCurrentItem(local->topLevelItem(1));
    locator->lvLocalClick();
    EXPECT_EQ(part<QComboBox>(viewer(), "cboIPADDR")->currentText(), answered.at(1));
}

class Favourites : public ViewerSession
{
protected:
    void SetUp() override
    {
        startUnit({"--no-login"});
        locator = part<UnitLocator>(viewer(), "pnlUnitLocator");
    }
    // The dialog answers with these texts (or cancels when name is null).
    void answerDialog(const QString& name, const QString& address)
    {
        TfrmFavoriteAdd* dialog = locator->frmFavoriteAdd();
        QObject::disconnect(answer);
        answer = QObject::connect(dialog, &TfrmFavoriteAdd::shown, dialog, [dialog, name, address] {
            if (name.isNull()) {
                dialog->reject();
                return;
            }
            dialog->txtName()->setText(name);
            dialog->txtAddress()->setText(address);
            dialog->cmdAdd()->click();
        });
    }
    UnitLocator* locator = nullptr;
    QMetaObject::Connection answer;
};

TEST_F(Favourites, AddReplaceAndRemoveThroughThePanel)
{
    answerDialog(QStringLiteral("Gate"), QStringLiteral("10.0.0.5"));
    locator->cmdSLFavAddNewClick();
    answerDialog(QStringLiteral("Yard"), QStringLiteral("10.0.0.7:8300"));
    locator->cmdSLFavAddNewClick();
    EXPECT_EQ(Column(locator->lvFavorites(), 0), (QStringList{QStringLiteral("Yard"), QStringLiteral("Gate")}));

    // Modify the selected row: the old address's line is replaced.
    locator->lvFavorites()->setCurrentItem(locator->lvFavorites()->topLevelItem(1));
    answerDialog(QStringLiteral("Front gate"), QStringLiteral("10.0.0.6"));
    locator->cmdSLFavModifyClick();
    EXPECT_EQ(Column(locator->lvFavorites(), 1),
              (QStringList{QStringLiteral("10.0.0.7:8300"), QStringLiteral("10.0.0.6")}));

    // Sorting by address, then reversed by a second click.
    locator->lvFavoritesColumnClick(1);
    const QStringList once = Column(locator->lvFavorites(), 1);
    locator->lvFavoritesColumnClick(1);
    QStringList reversed = Column(locator->lvFavorites(), 1);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(once, reversed);

    // Delete after Yes.
    qputenv("VIDORA_DIALOG_ANSWER", "yes");
    locator->lvFavorites()->setCurrentItem(locator->lvFavorites()->topLevelItem(0));
    const QString removed = locator->lvFavorites()->topLevelItem(0)->text(1);
    locator->cmdSLFavDeleteClick();
    EXPECT_EQ(locator->lvFavorites()->topLevelItemCount(), 1);
    EXPECT_NE(locator->lvFavorites()->topLevelItem(0)->text(1), removed);
    // The list beside the address box follows.
    EXPECT_EQ(locator->lstDisplayFav()->count(), 1);

    // Nothing selected.
    locator->lvFavorites()->setCurrentItem(nullptr);
    locator->cmdSLFavDeleteClick();
    EXPECT_TRUE(dialogShown("You must select a unit"));
}

TEST_F(Favourites, AnAddressAlreadyKeptAsksBeforeModifying)
{
    answerDialog(QStringLiteral("Gate"), QStringLiteral("10.0.0.5"));
    locator->cmdSLFavAddNewClick();
    part<QComboBox>(viewer(), "cboIPADDR")->setEditText(QStringLiteral("10.0.0.5"));

    qputenv("VIDORA_DIALOG_ANSWER", "no");
    answerDialog(QStringLiteral("Changed"), QStringLiteral("10.0.0.5"));
    part<QAction>(viewer(), "mnuAddToFavorites")->trigger();
    EXPECT_TRUE(anywhereInLog(QStringLiteral("This unit is already in the favo")));
    EXPECT_EQ(Column(locator->lvFavorites(), 0), QStringList{QStringLiteral("Gate")});

    qputenv("VIDORA_DIALOG_ANSWER", "yes");
    part<QAction>(viewer(), "mnuAddToFavorites")->trigger();
    EXPECT_EQ(Column(locator->lvFavorites(), 0), QStringList{QStringLiteral("Changed")});
    EXPECT_EQ(Column(locator->lvFavorites(), 1), QStringList{QStringLiteral("10.0.0.5")});
}

} // namespace

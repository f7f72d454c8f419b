// The event panel's widgets over the event search, with the unit's replies fed to the reply table.
#include "search/ui/EventPanel.h"

#include "protocol/MessageType.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "search/EventSearch.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/WaitFor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <span>

namespace {

// The panel sits over a real event search whose session records requests. The unit's datagrams go
// through the UDP server's ProcessMessage into the reply table, as a socket would feed them.
class EventPanelTest : public ::testing::Test
{
protected:
    EventPanelTest()
    {
        // Logged in with sixteen viewable cameras, identity 4 and the export right.
        // EventSearchTest's copy cases show the copy button for this combination.
        facts.loginState = SessionState::LoggedIn;
        facts.cameraCount = 16;
        facts.viewableMask = 0xFFFF;
        facts.identityCode = 4;
        facts.accessRights[SessionState::Export] = 1;
        for (int i = 0; i < 16; ++i)
            facts.titles[size_t(i)] = QStringLiteral("Cam%1").arg(i + 1);
        search = std::make_unique<EventSearch>(session);
        panel = std::make_unique<EventPanel>(*search);
        panel->resize(500, 600);
        // Replays are kept as "camera seconds", so a test can trace which row was played.
        QObject::connect(search.get(), &EventSearch::replayRequested, &owner,
                         [this](int camera, UnitClock::UnitTime from, bool) {
                             replays << QStringLiteral("%1 %2").arg(camera).arg(from.seconds);
                         });
    }

    void receive(QByteArray datagram)
    {
        udp.ProcessMessage(QStringLiteral("127.0.0.2"), std::span<char>(datagram.data(), size_t(datagram.size())));
    }
    template <typename T>
    T* child(const char* name)
    {
        // Looks a widget up by object name. A missing widget fails the test but is still returned
        // as null, so the caller then dereferences null.
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Opens the panel, lists and has the unit send a page from `first` (valid up to `last`).
    void listPage()
    {
        search->cmdEventClick();
        // A connect reply's unit time fills the To fields.
        search->SetEventFilterTimeAndDate({1600000000, 0}, {});
        ASSERT_TRUE(panel->field(2)->hasAcceptableInput());
        ASSERT_TRUE(panel->field(3)->hasAcceptableInput());
        child<QPushButton>("cmdEventList")->click();
        // The list click sent a filter. The reply acknowledges that number with result 0, the
        // acceptance that asks for the first page.
        ASSERT_FALSE(filters.empty());
        receive(Messages::BuildEventFilterReply(1, {filters.back().filterNumber, 0, 30, 30}));
        sendPage(1, 30);
    }
    void sendPage(quint32 first, quint32 last)
    {
        // Each page is twelve replies. Numbers above `last` carry flag 1, which marks them invalid
        // and ends the result.
        for (quint32 n = first; n < first + 12; ++n) {
            Messages::EventReply e;
            e.eventNumber = n;
            e.flags = n > last ? 1 : 0;
            e.state = 1;
            // Source 18 + n % 16 stays in the activity range 18-33. For example, n = 1 gives 19,
            // which is camera 2, titled Cam2.
            e.source = 17 + (n % 16) + 1; // activity, camera n % 16 + 1
            // The time 2000000 + n lets a replay line name its event; event 4 gives "5 2000004".
            e.time = {2000000 + qint32(n), 0};
            receive(Messages::BuildEventReply(1, e));
        }
    }
    QTreeWidget* list() { return panel->EventListView(); }

    // Declared in construction order: the servers and session unit before the reply table, facts
    // and countdowns before the session, and the search before the panel that refers to it.
    // Destruction runs the other way, so the panel goes before the search.
    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit = FakeSessionUnit::Any();
    ReplyTable table{udp, tcp, sessionUnit};
    RequestCountdowns countdowns;
    SessionState facts;
    FakeFeatureSession session{facts, table, countdowns};
    // References into the fake session's records of filter and page requests.
    std::vector<Messages::EventFilterRequest>& filters = session.eventFilters;
    std::vector<Messages::EventsRequest>& pages = session.eventPages;
    QStringList replays;
    std::unique_ptr<EventSearch> search;
    std::unique_ptr<EventPanel> panel;
};

TEST_F(EventPanelTest, TheCameraBoxesFollowTheCameraCountAndNineHasTwoBoxesForOneBit)
{
    const struct
    {
        int count;
        int lastShown;
        bool nineA;
        bool nineB;
    } cases[] = {{4, 4, false, false}, {6, 6, false, false}, {9, 8, true, false}, {16, 16, false, true}};
    for (const auto& c : cases) {
        facts.cameraCount = c.count;
        search->cmdEventClick();
        for (int camera = 1; camera <= 16; ++camera) {
            // Camera 9 has two boxes, which are checked separately below.
            if (camera == 9)
                continue;
            EXPECT_EQ(panel->cameraBox(camera)->isVisibleTo(panel.get()), camera <= c.lastShown)
                << c.count << " " << camera;
        }
        EXPECT_EQ(child<QCheckBox>("chkEventCam9a")->isVisibleTo(panel.get()), c.nineA) << c.count;
        EXPECT_EQ(panel->cameraBox9b()->isVisibleTo(panel.get()), c.nineB) << c.count;
    }
    // The "none" link clears every camera bit.
    Q_EMIT child<QLabel>("Label3")->linkActivated(QStringLiteral("none"));
    EXPECT_EQ(search->filter().cameras, 0u);
    // Both camera 9 boxes stand for bit 0x100, so clicking 9b sets the bit and also checks 9a.
    panel->cameraBox9b()->click();
    EXPECT_EQ(search->filter().cameras, 0x100u);
    EXPECT_TRUE(child<QCheckBox>("chkEventCam9a")->isChecked());
    Q_EMIT child<QLabel>("Label1")->linkActivated(QStringLiteral("all"));
    EXPECT_EQ(search->filter().cameras, 0xFFFFu);
    child<QCheckBox>("chkTypeSystem")->click();
    EXPECT_EQ(search->filter().types, 0x7u);
    EXPECT_FALSE(child<QCheckBox>("chkTypeKeyword")->isVisibleTo(panel.get()));
}

TEST_F(EventPanelTest, TheListKeepsItsRowAndFocusWhilePagingAndTheKeysReplay)
{
    // The panel is shown and made active so that key clicks and focus behave as in a real window.
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    listPage();
    ASSERT_EQ(list()->topLevelItemCount(), 12);
    // Row 0 is event 1: source 19, activity on camera 2.
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("ACTIVITY"));
    EXPECT_EQ(list()->topLevelItem(0)->text(2), QStringLiteral("Cam2"));
    EXPECT_TRUE(list()->topLevelItem(0)->toolTip(3).startsWith(QStringLiteral("ACTIVITY on: camera 2 (Cam2) at ")));
    EXPECT_TRUE(child<QPushButton>("cmdEventCopy")->isVisibleTo(panel.get()));

    list()->setFocus();
    // Down from row 2 selects row 3, which is event 4. Its replay is camera 4 % 16 + 1 = 5 at
    // 2000004.
    list()->setCurrentItem(list()->topLevelItem(2));
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(list()->currentItem(), list()->topLevelItem(3));
    EXPECT_EQ(replays, QStringList{QStringLiteral("5 2000004")});

    // PageDown asks for twelve events from 13. When that page arrives it replaces the rows, while
    // the selected row index and the list's focus stay.
    QTest::keyClick(list(), Qt::Key_PageDown);
    ASSERT_EQ(pages.back(), (Messages::EventsRequest{13, 12}));
    sendPage(13, 30);
    EXPECT_EQ(search->rows().first().eventNumber, 13u);
    EXPECT_EQ(list()->currentItem(), list()->topLevelItem(3));
    EXPECT_TRUE(list()->hasFocus());

    // PageUp asks for events 1 to 12 again.
    QTest::keyClick(list(), Qt::Key_PageUp);
    EXPECT_EQ(pages.back(), (Messages::EventsRequest{1, 12}));
    // While the page is on its way the rows shown are not replayed.
    Q_EMIT list()->itemDoubleClicked(list()->topLevelItem(0), 0);
    EXPECT_EQ(replays.size(), 1);
    sendPage(1, 30);
    // A double-click plays whatever "Auto Update" says.
    child<QCheckBox>("cboUpdateImages")->click();
    EXPECT_TRUE(child<QPushButton>("cmdEventPlayImage")->isEnabled());
    Q_EMIT list()->itemDoubleClicked(list()->topLevelItem(0), 0);
    EXPECT_EQ(replays.last(), QStringLiteral("2 2000001"));
}

TEST_F(EventPanelTest, CopyPassesTheSelectedEventOn)
{
    listPage();
    QList<quint32> copied;
    QObject::connect(search.get(), &EventSearch::copyRequested, &owner,
                     [&](quint32 number, quint32 source, quint32 mask, UnitClock::UnitTime when) {
                         copied << number << source << mask << quint32(when.seconds);
                     });
    // With no row selected the signal still fires, with all fields zero. EventCopy answers number
    // 0 with its select-an-event notice.
    child<QPushButton>("cmdEventCopy")->click();
    EXPECT_EQ(copied, (QList<quint32>{0, 0, 0, 0}));
    copied.clear();
    list()->setCurrentItem(list()->topLevelItem(1));
    child<QPushButton>("cmdEventCopy")->click();
    // Row 1 is event 2: source 20, activity on camera 3. That gives mask 1 << 2 = 0x4 and the time
    // 2000002.
    EXPECT_EQ(copied, (QList<quint32>{2, 20, 0x4, 2000002}));
}

TEST_F(EventPanelTest, FloatingOverTheControlsItKeepsTheWindowsSizeAndCoversTheControlsOnly)
{
    // A window at the main window's smallest size: pictures that take what is left, the controls beside them.
    QWidget window;
    // The pictures stretch with factor 1 while the controls keep 354 pixels, so any width the
    // controls gain comes out of the pictures.
    auto* row = new QHBoxLayout(&window);
    auto* pictures = new QWidget(&window);
    auto* controls = new QWidget(&window);
    controls->setFixedWidth(354);
    row->addWidget(pictures, 1);
    row->addWidget(controls);
    // The panel is a hidden child of the window until the search opens it; floatOver ties its
    // place to the controls widget.
    auto* floating = new EventPanel(*search, &window);
    floating->hide();
    floating->floatOver(*controls);
    window.resize(780, 580);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int picturesWidth = pictures->width();

    // The controls make room for the panel where it needs more than they have; the pictures beside them are
    // never covered (the timeline under them stays usable).
    const auto liesOverTheControls = [&](const char* page) {
        // The window lays the controls out anew after the panel asked for its width.
        ASSERT_TRUE(WaitFor([&] {
            QCoreApplication::processEvents();
            return floating->geometry() == controls->geometry();
        })) << page;
        ASSERT_TRUE(floating->isVisible()) << page;
        EXPECT_EQ(window.size(), QSize(780, 580)) << page;
        const QRect over = floating->geometry();
        EXPECT_EQ(over.right(), controls->geometry().right()) << page;
        EXPECT_EQ(over.top(), controls->geometry().top()) << page;
        // The width is the larger of the controls' own 354 and the panel's minimum hint; a
        // 400-pixel hint would give 400.
        EXPECT_EQ(over.width(), qMax(354, floating->minimumSizeHint().width())) << page;
        EXPECT_EQ(controls->width(), over.width()) << page;
        // Whatever the width, the panel never reaches into the pictures' area and stays inside the
        // window.
        EXPECT_FALSE(over.intersects(pictures->geometry())) << page;
        EXPECT_GE(over.height(), floating->minimumSizeHint().height()) << page;
        EXPECT_TRUE(window.rect().contains(over)) << page;
    };
    // Sixteen cameras make the widest filter (two rows of boxes); the list page is narrower.
    search->cmdEventClick();
    liesOverTheControls("filter");
    listPage();
    ASSERT_EQ(list()->topLevelItemCount(), 12);
    liesOverTheControls("list");
    // Closing hides the panel. After one round of events, the controls and the pictures are back
    // to the widths they had before it opened.
    search->cmdEventCloseClick();
    EXPECT_FALSE(floating->isVisible());
    // Closed, it gives the controls their own width back.
    QCoreApplication::processEvents();
    EXPECT_EQ(controls->width(), 354);
    EXPECT_EQ(pictures->width(), picturesWidth);
}

} // namespace

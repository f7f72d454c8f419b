// The right-click menus beside the address box: switching the small list between the local units and the
// favourites, and adding the address box's or a listed unit's address to the favourites.
#include "discovery/ui/UnitListMenus.h"

#include "diagnostics/DebugLog.h"
#include "discovery/Discovery.h"
#include "discovery/ui/TfrmFavoriteAdd.h"
#include "discovery/ui/UnitLocator.h"
#include "protocol/StatusMessages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Builds a UnitLocator and UnitListMenus over a fresh Discovery and an editable address box, with
// the debug log written into a temporary folder so tests can read back the messages and trace
// lines it records.
class UnitListMenusTest : public ::testing::Test
{
protected:
    // The log is process-wide; the destructor clears its path and the dialog answer so the next
    // test starts without them.
    UnitListMenusTest() { Diagnostics::DebugLog::instance().setFilePath(m_dir.filePath(QStringLiteral("debug.txt"))); }
    ~UnitListMenusTest() override
    {
        Diagnostics::DebugLog::instance().setFilePath(QString());
        qunsetenv("VIDORA_DIALOG_ANSWER");
    }

    // Kept apart from the constructor so a test can set VIDORA_DIALOG_ANSWER first and choose the
    // day-before-month flag; the locator's settings file lives in the temporary folder.
    void build(bool dayBeforeMonth)
    {
        m_addressBox = std::make_unique<QComboBox>();
        m_addressBox->setEditable(true);
        m_side = std::make_unique<QWidget>();
        m_locator = std::make_unique<UnitLocator>(m_discovery, m_dir.filePath(QStringLiteral("vidora.ini")),
                                                  dayBeforeMonth, m_side.get(), nullptr);
        // The menus are built on the locator's lists and the address box, so they must come after
        // both.
        m_menus = std::make_unique<UnitListMenus>(*m_locator, m_addressBox.get());
    }

    // A right click on the widget, as the mouse would give it; the menu pops up without blocking.
    static void rightClick(QWidget* widget)
    {
        // Mouse reason, local point (4,4) with its matching global point; sendEvent delivers it at
        // once and the menu opens without blocking, so the test can go on and close it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), widget->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(widget, &event);
    }
    QListWidget* shownList() const
    {
        // When the local list is hidden the favourites list is the one a user could right-click.
        return m_locator->lstLocalUnits()->isHidden() ? m_locator->lstDisplayFav() : m_locator->lstLocalUnits();
    }

    void answerHello(const char* address, const char* name)
    {
        Messages::Hello hello;
        hello.address = address;
        hello.name = name;
        const QByteArray bytes = Messages::BuildHello(0, hello);
        m_discovery.MyHelloHandler(QStringLiteral("127.0.0.2"), Wire::MessageView(bytes, Wire::ByteOrder::Wire));
    }

    QString debugText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("debug.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared first so the folder exists before the log and the locator use it, and is removed
    // last.
    QTemporaryDir m_dir;
    Discovery m_discovery;
    std::unique_ptr<QComboBox> m_addressBox;
    std::unique_ptr<QWidget> m_side;
    std::unique_ptr<UnitLocator> m_locator;
    // Members are destroyed in reverse order, so the menus go before the locator and address box
    // they were built on.
    std::unique_ptr<UnitListMenus> m_menus;
};

// ---- Which list shows, and what its menu offers ------------------------------------------------------

enum class Choice
{
    LocalUnits,
    Favourites
};

// One run of the list-menu test: the menu choices made in order and which list should show after
// them.
struct DisplayCase
{
    const char* name;
    bool dayBeforeMonth;
    std::vector<Choice> choices;
    // True when the local unit list should be on show, false for the favourites.
    bool localShown;
};

class DisplayChoice : public UnitListMenusTest, public ::testing::WithParamInterface<DisplayCase>
{};

// Each choice is made from the menu of whichever list shows at that moment, so BackToLocalUnits
// picks Favourites from the local list and Local Units from the favourites list.
TEST_P(DisplayChoice, ListMenuItemsAndChecksFollowTheChoice)
{
    const DisplayCase& c = GetParam();
    build(c.dayBeforeMonth);
    for (const Choice choice : c.choices) {
        rightClick(shownList()->viewport());
        ASSERT_TRUE(m_menus->popupLocalUnitList()->isVisible());
        (choice == Choice::LocalUnits ? m_menus->mnuDisplayLocal() : m_menus->mnuDisplayFavorites())->trigger();
        // Hidden after each choice so the next right-click opens it afresh.
        m_menus->popupLocalUnitList()->hide();
    }

    // Exactly one list shows and exactly one display item is checked, the two agreeing.
    EXPECT_EQ(!m_locator->lstLocalUnits()->isHidden(), c.localShown);
    EXPECT_EQ(!m_locator->lstDisplayFav()->isHidden(), !c.localShown);
    EXPECT_EQ(m_menus->mnuDisplayLocal()->isChecked(), c.localShown);
    EXPECT_EQ(m_menus->mnuDisplayFavorites()->isChecked(), !c.localShown);

    // The list on show carries the menu; its local-unit items only while the local units are listed.
    rightClick(shownList()->viewport());
    EXPECT_TRUE(m_menus->popupLocalUnitList()->isVisible());
    // For the favourites list only the two display items stay in the menu.
    EXPECT_EQ(m_menus->mnuAddFavoritesFromLocalUnitList()->isVisible(), c.localShown);
    EXPECT_EQ(m_menus->mnuDiscoverLocalUnits()->isVisible(), c.localShown);
    EXPECT_TRUE(m_menus->mnuDisplayLocal()->isVisible());
    EXPECT_TRUE(m_menus->mnuDisplayFavorites()->isVisible());
    m_menus->popupLocalUnitList()->hide();

    // The captions do not follow the locale's spelling.
    QStringList captions;
    for (const QAction* item : m_menus->popupLocalUnitList()->actions())
        captions << item->text();
    // Five entries with an empty-text separator in the middle, in the same order whichever list
    // shows.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Add to Favorites"), QStringLiteral("Discover"), QString(),
                                     QStringLiteral("Display Local Units"), QStringLiteral("Display Favorites")}));
    EXPECT_TRUE(m_menus->popupLocalUnitList()->actions().at(2)->isSeparator());
    // The address box's menu has its own Add to Favorites item, separate from the list menu's.
    EXPECT_EQ(m_menus->mnuAddToFavorites()->text(), QStringLiteral("Add to Favorites"));
}

// The case name becomes the test name. The day-first cases give the same results as the others,
// and choosing a list already shown, or Favourites twice, leaves the state as one choice would.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoice,
    ::testing::Values(DisplayCase{"AtStart", false, {}, true},
                      DisplayCase{"Favourites", false, {Choice::Favourites}, false},
                      DisplayCase{"FavouritesInDayFirstLocale", true, {Choice::Favourites}, false},
                      DisplayCase{"BackToLocalUnits", false, {Choice::Favourites, Choice::LocalUnits}, true},
                      DisplayCase{"FavouritesChosenTwice", true, {Choice::Favourites, Choice::Favourites}, false},
                      DisplayCase{"LocalUnitsWhileShown", false, {Choice::LocalUnits}, true}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST_F(UnitListMenusTest, DiscoverItemStartsANewSearch)
{
    build(false);
    answerHello("127.0.0.2", "Shop");
    // The Hello puts exactly one unit in the list, so the drop to zero below is the Discover
    // item's doing.
    ASSERT_EQ(m_locator->lstLocalUnits()->count(), 1);
    rightClick(m_locator->lstLocalUnits()->viewport());
    m_menus->mnuDiscoverLocalUnits()->trigger();
    m_menus->popupLocalUnitList()->hide();
    // A new search starts from empty lists.
    EXPECT_EQ(m_locator->lstLocalUnits()->count(), 0);
    // The tab and newline around each name match the whole logged trace entry, not part of a
    // longer name.
    EXPECT_TRUE(debugText().contains(QStringLiteral("\tmnuDiscoverLocalUnitsClick()\n")));
    EXPECT_TRUE(debugText().contains(QStringLiteral("\tLocateUnitsOnSubnet()\n")));
}

TEST_F(UnitListMenusTest, DoubleClickInTheAddressBoxConnects)
{
    build(false);
    int connects = 0;
    QObject::connect(m_menus.get(), &UnitListMenus::connectRequested, m_menus.get(), [&] { ++connects; });
    // A double-click sent to the editable box's line edit; the signal must fire once for it.
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(4, 4), m_addressBox->lineEdit()->mapToGlobal(QPointF(4, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_addressBox->lineEdit(), &press);
    EXPECT_EQ(connects, 1);
}

// ---- Adding to the favourites from either menu ------------------------------------------------------

enum class Source
{
    AddressBox,
    LocalUnitList
};

struct AddCase
{
    const char* name;
    // Which menu's add item is used: the address box's or the local unit list's.
    Source source;
    const char* storedAddress; // a favourite kept beforehand ("" for none), named "Gate"
    const char* boxText;
    const char* helloAddress; // a unit in the local list ("" for none)
    // Makes row 0 of the local list current before the menu is used.
    bool selectUnit;
    const char* dialogAnswer; // VIDORA_DIALOG_ANSWER for the "already" question
    // What the favourite dialog showed, when it opened.
    std::optional<std::array<const char*, 3>> dialog;            // name, address, button
    const char* shownMessage;                                    // a message box expected ("" for none)
    // Read back from the store after the click; an empty list means nothing was kept.
    std::vector<std::pair<const char*, const char*>> favourites; // address, name after the click
};

class AddToFavourites : public UnitListMenusTest, public ::testing::WithParamInterface<AddCase>
{};

TEST_P(AddToFavourites, DialogOpensWithTheAddressAndKeepsTheFavourite)
{
    const AddCase& c = GetParam();
    // Set before build, so it is in place whenever a question is asked during the test.
    qputenv("VIDORA_DIALOG_ANSWER", c.dialogAnswer);
    build(false);
    if (*c.storedAddress) {
        ASSERT_TRUE(m_locator->favourites().store(QString::fromUtf8(c.storedAddress), QStringLiteral("Gate")));
    }
    m_addressBox->setEditText(QString::fromUtf8(c.boxText));
    if (*c.helloAddress)
        answerHello(c.helloAddress, "Shop");
    // Selecting row 0 relies on the Hello above, the only thing that fills the list.
    if (c.selectUnit)
        m_locator->lstLocalUnits()->setCurrentRow(0);

    std::optional<std::array<QString, 3>> shown;
    TfrmFavoriteAdd* dialog = m_locator->frmFavoriteAdd();
    // Runs when the favourite dialog appears: records its three fields, names an unnamed entry
    // Yard, then presses Add; a stored name such as Gate is left as it was.
    QObject::connect(dialog, &TfrmFavoriteAdd::shown, dialog, [&] {
        shown =
            std::array<QString, 3>{dialog->txtName()->text(), dialog->txtAddress()->text(), dialog->cmdAdd()->text()};
        if (dialog->txtName()->text().isEmpty())
            dialog->txtName()->setText(QStringLiteral("Yard"));
        dialog->cmdAdd()->click();
        if (dialog->isVisible())
            dialog->reject(); // refused: the test fails on what it showed rather than hanging
    });
    // Both paths open the menu with a real right-click first, so its items are set up as for a
    // user, then trigger the item after closing it.
    if (c.source == Source::AddressBox) {
        rightClick(m_addressBox->lineEdit());
        ASSERT_TRUE(m_menus->popupIPADDR()->isVisible());
        m_menus->popupIPADDR()->hide(); // a chosen item closes the menu before it acts
        m_menus->mnuAddToFavorites()->trigger();
    } else {
        rightClick(m_locator->lstLocalUnits()->viewport());
        ASSERT_TRUE(m_menus->popupLocalUnitList()->isVisible());
        m_menus->popupLocalUnitList()->hide();
        m_menus->mnuAddFavoritesFromLocalUnitList()->trigger();
    }

    // The dialog opened exactly when the case expects it to.
    ASSERT_EQ(shown.has_value(), c.dialog.has_value());
    if (c.dialog) {
        EXPECT_EQ((*shown)[0], QString::fromUtf8((*c.dialog)[0]));
        EXPECT_EQ((*shown)[1], QString::fromUtf8((*c.dialog)[1]));
        EXPECT_EQ((*shown)[2], QString::fromUtf8((*c.dialog)[2]));
    }
    // Message boxes are checked through the debug file; an empty entry means no message is looked
    // for.
    if (*c.shownMessage) {
        EXPECT_TRUE(debugText().contains(QString::fromUtf8(c.shownMessage))) << debugText().toStdString();
    }
    QList<Favourite> expected;
    for (const auto& [address, name] : c.favourites)
        expected << Favourite{QString::fromUtf8(address), QString::fromUtf8(name)};
    // Reloaded so the check sees what was written to the store, not only what the locator holds in
    // memory.
    m_locator->favourites().load();
    EXPECT_EQ(m_locator->favourites().entries(), expected);
}

// A new address keeps its port and, named by the dialog handler, becomes Yard. An address already
// kept asks first: yes opens the dialog in Modify mode with the stored name, no leaves it closed,
// and Gate stays either way. A listed unit's zero-padded address is shown and kept without the
// leading zeros, the box text being ignored. With no unit selected the dialog stays closed, the
// message asks for a selection and nothing is kept.
INSTANTIATE_TEST_SUITE_P(Cases, AddToFavourites,
                         ::testing::Values(AddCase{"AddressBoxNewAddress",
                                                   Source::AddressBox,
                                                   "",
                                                   "10.0.0.9:8300",
                                                   "",
                                                   false,
                                                   "ok",
                                                   std::array<const char*, 3>{"", "10.0.0.9:8300", "Add"},
                                                   "",
                                                   {{"10.0.0.9:8300", "Yard"}}},
                                           AddCase{"AddressBoxAlreadyKeptYesModifies",
                                                   Source::AddressBox,
                                                   "10.0.0.5",
                                                   "10.0.0.5",
                                                   "",
                                                   false,
                                                   "yes",
                                                   std::array<const char*, 3>{"Gate", "10.0.0.5", "Modify"},
                                                   "This unit is already in the favorites",
                                                   {{"10.0.0.5", "Gate"}}},
                                           AddCase{"AddressBoxAlreadyKeptNoLeavesIt",
                                                   Source::AddressBox,
                                                   "10.0.0.5",
                                                   "10.0.0.5",
                                                   "",
                                                   false,
                                                   "no",
                                                   std::nullopt,
                                                   "This unit is already in the favorites",
                                                   {{"10.0.0.5", "Gate"}}},
                                           AddCase{"ListedUnitWithoutLeadingZeros",
                                                   Source::LocalUnitList,
                                                   "",
                                                   "typed text",
                                                   "192.168.001.010:8234",
                                                   true,
                                                   "ok",
                                                   std::array<const char*, 3>{"", "192.168.1.10:8234", "Add"},
                                                   "",
                                                   {{"192.168.1.10:8234", "Yard"}}},
                                           AddCase{"ListedUnitAlreadyKept",
                                                   Source::LocalUnitList,
                                                   "192.168.1.10:8234",
                                                   "",
                                                   "192.168.001.010:8234",
                                                   true,
                                                   "yes",
                                                   std::array<const char*, 3>{"Gate", "192.168.1.10:8234", "Modify"},
                                                   "",
                                                   {{"192.168.1.10:8234", "Gate"}}},
                                           AddCase{"NoListedUnitSelected",
                                                   Source::LocalUnitList,
                                                   "",
                                                   "10.0.0.9",
                                                   "192.168.001.010:8234",
                                                   false,
                                                   "ok",
                                                   std::nullopt,
                                                   "You must select a unit",
                                                   {}}),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

} // namespace

// The test panel on its own: what each control logs, changes or asks of the window, and the OEM number
// in the store.
#include "diagnostics/ui/TestPanel.h"

#include "diagnostics/OemVersion.h"
#include "tests/support/Announcement.h"
#include "tests/support/LogCapture.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The window's side: fixed answers, and the store in a temporary folder.
class FakeSource final : public TestPanel::Source
{
public:
    // The source holds references, not copies, of the fixture's list and path. Assigning to
    // instances later therefore changes what instances() answers.
    FakeSource(const QStringList& instances, const QString& store) : m_instances(instances), m_store(store) {}
    quint16 udpBasePort() const override { return 5432; }
    QString unitId() const override { return QStringLiteral("0A1B2C3D4E5F"); }
    QStringList instances() const override { return m_instances; }
    QString oemStorePath() const override { return m_store; }

private:
    const QStringList& m_instances;
    const QString& m_store;
};

class TestPanelTest : public ::testing::Test
{
protected:
    TestPanelTest()
    {
        // This runs in the constructor body, after every member, instances and store included, has
        // been built. Each connection records what the panel emits in a fixture field for the
        // tests to check.
        panel.setSource(std::make_unique<FakeSource>(instances, store));
        QObject::connect(&panel, &TestPanel::tileSelected, &panel, [this](int tile) { tiles << tile; });
        QObject::connect(&panel, &TestPanel::stopSocketReadRequested, &panel, [this] { ++stops; });
        QObject::connect(&panel, &TestPanel::audioEnabledToggled, &panel, [this](bool on) { audio << on; });
        QObject::connect(&panel, &TestPanel::posTextAdded, &panel,
                         [this](const QStringList& lines) { posLines = lines; });
        panel.show();
    }
    // Looks up a child by object name as T, a push button by default. A missing widget is a
    // non-fatal failure that still returns null.
    template <typename T = QPushButton>
    T* w(const char* name)
    {
        T* widget = panel.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    LogCapture log;
    TestPanel panel;
    QList<int> tiles;
    QStringList instances{QStringLiteral("01"), QStringLiteral("02")};
    int stops = 0;
    QList<bool> audio;
    QStringList posLines;
    QTemporaryDir dir;
    // Built from dir, which is declared above and so exists first. The QX folder is not created
    // here, so the store starts out missing.
    QString store = dir.filePath(QStringLiteral("QX/VQRC.ini"));
};

TEST_F(TestPanelTest, EachControlLogsAndDoesWhatItSays)
{
    EXPECT_EQ(panel.title(), QStringLiteral("TEST PANEL"));
    EXPECT_TRUE(w("cmdUDPPort")->isHidden());
    // The button is hidden, but click() still runs its handler. The log must show the click before
    // the port line.
    w("cmdUDPPort")->click();
    EXPECT_TRUE(log.inOrder({QStringLiteral("cmdUDPPortClick()"), QStringLiteral("UDP Base Port = 5432")}));
    EXPECT_TRUE(log.contains(1, QStringLiteral("UDP Base Port = 5432")));

    // The tiles are clicked out of order so that tiles proves each button sends its own number,
    // not its position.
    for (int tile : {3, 1, 4, 2})
        w(QStringLiteral("spcmdQuad%1").arg(tile).toLatin1().constData())->click();
    EXPECT_EQ(tiles, (QList<int>{3, 1, 4, 2}));
    EXPECT_TRUE(log.contains(2, QStringLiteral("spcmdQuad4Click()")));

    w("cmdShowMAC")->click();
    EXPECT_EQ(w<QLabel>("lblMAC")->text(), QStringLiteral("0A1B2C3D4E5F"));

    // Rebuilt, not added to.
    w("cmdCreateInstanceList")->click();
    // FakeSource reads this list through its reference. The second click must show only 03, where
    // appending would have left three items.
    instances = {QStringLiteral("03")};
    w("cmdCreateInstanceList")->click();
    auto* list = w<QListWidget>("lstPreviousInstances");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("03"));

    w("cmdHandle")->click();
    EXPECT_EQ(w<QLabel>("lblHandle")->text(), TestPanel::HandleText(quint64(panel.winId())));

    w<QCheckBox>("chkAudioEnabled")->click();
    w<QCheckBox>("chkAudioEnabled")->click();
    EXPECT_EQ(audio, (QList<bool>{true, false}));

    w("Button2")->click();
    // Button2 hands posTextAdded 50 lines. Only the count and the last line, 1234567890 five
    // times, are checked.
    ASSERT_EQ(posLines.size(), 50);
    EXPECT_EQ(posLines.back(), QStringLiteral("12345678901234567890123456789012345678901234567890"));

    EXPECT_TRUE(w<QWidget>("grpActivityDetection")->isVisible());
    // The group is visible but disabled.
    EXPECT_FALSE(w<QWidget>("grpActivityDetection")->isEnabled());

    w("Button1")->click();
    // Button1 hides the panel.
    EXPECT_FALSE(panel.isVisible());
}

// The caption a control is known by: its accessible name, else a button's text or its buddy label's text.
QString OwnCaption(QWidget* control, const QWidget& window)
{
    // The order matters: an explicit accessible name wins, then a button's own text, then the text
    // of a label whose buddy is the control. Ampersands, which mark Qt keyboard mnemonics, are
    // removed. With none of these the caption is empty.
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return QString(button->text()).remove(QLatin1Char('&'));
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy() == control)
            return QString(label->text()).remove(QLatin1Char('&'));
    return {};
}

// A screen reader announces every control by its own caption, never by the title of the group it sits in.
TEST_F(TestPanelTest, EveryControlIsAnnouncedByItsOwnCaption)
{
    // Requiring more than 20 controls keeps a scan that found nothing from passing.
    int controls = 0;
    for (QWidget* control : panel.findChildren<QWidget*>()) {
        const bool interactive = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                                 qobject_cast<QAbstractItemView*>(control) ||
                                 qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control) ||
                                 qobject_cast<QPlainTextEdit*>(control);
        // A spin box's or combo box's own editor speaks through its owner.
        const bool part = qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
                          qobject_cast<QComboBox*>(control->parentWidget());
        // Widgets that take no input, and the inner editors of spin and combo boxes, are skipped.
        if (!interactive || part)
            continue;
        ++controls;
        const QString caption = OwnCaption(control, panel);
        EXPECT_FALSE(caption.isEmpty()) << control->objectName().toStdString();
        // The announced text must equal the control's own caption exactly, so a group box title
        // added to it fails.
        EXPECT_EQ(Announcement(control).toStdString(), caption.toStdString()) << control->objectName().toStdString();
    }
    EXPECT_GT(controls, 20);
    // These two are pinned by name as well: the instance-list button is announced as Instances.
    EXPECT_EQ(Announcement(w("cmdHandle")), QStringLiteral("Handle"));
    EXPECT_EQ(Announcement(w("cmdCreateInstanceList")), QStringLiteral("Instances"));
}

TEST_F(TestPanelTest, StopReadingIsOneWay)
{
    QPushButton* stop = w("cmdStopSocketRead");
    stop->click();
    EXPECT_EQ(stops, 1);
    // One click disables the button for good, so a stop can be asked for only once.
    EXPECT_FALSE(stop->isEnabled());
    stop->click(); // a disabled button takes no click
    EXPECT_EQ(stops, 1);
}

TEST(TestPanelFormats, HandleAndBitmapPositionLines)
{
    // The handle is shown in decimal and then as 8 uppercase hex digits: 305419896 is 0x12345678,
    // and 10 pads to 0x0000000A.
    EXPECT_EQ(TestPanel::HandleText(305419896), QStringLiteral("(305419896,0x12345678)"));
    EXPECT_EQ(TestPanel::HandleText(10), QStringLiteral("(10,0x0000000A)"));
    // The second corner is position plus size: 8 + 640 = 648 and 30 + 480 = 510.
    EXPECT_EQ(TestPanel::BitmapPositionLine(QStringLiteral("Panel1"), QRect(8, 30, 640, 480)),
              QStringLiteral("Panel1 : (8,30)-(648,510) (w:640,h:480)"));
}

TEST(TestPanelFormats, BitmapPositionsListThePanelsAndPicturesInWindowCoordinates)
{
    QWidget window;
    window.resize(400, 300);
    auto* panel = new QGroupBox(&window);
    panel->setObjectName(QStringLiteral("pnlCameras"));
    panel->setGeometry(10, 20, 200, 100);
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("imgNotes"));
    QPixmap notes(16, 12);
    notes.fill(Qt::black);
    picture->setPixmap(notes);
    // The picture sits at (5,6) inside a panel at (10,20), so the expected window coordinates are
    // (15,26)-(31,38).
    picture->setGeometry(5, 6, 16, 12);
    auto* caption = new QLabel(QStringLiteral("text only"), &window);
    caption->setObjectName(QStringLiteral("lblStatus"));
    auto* hidden = new QGroupBox(&window);
    hidden->setObjectName(QStringLiteral("pnlHidden"));
    hidden->hide();
    window.show();
    // The text-only label and the hidden group must be left out. The visible panel is listed
    // before the picture inside it.
    EXPECT_EQ(TestPanel::BitmapPositions(window),
              (QStringList{QStringLiteral("pnlCameras : (10,20)-(210,120) (w:200,h:100)"),
                           QStringLiteral("imgNotes : (15,26)-(31,38) (w:16,h:12)")}));
}

TEST_F(TestPanelTest, TheOemNumberChangesOnlyAnOemValueThatIsThere)
{
    auto* oem = w<QSpinBox>("txtOEM");
    EXPECT_EQ(oem->minimum(), 0);
    // The spin box allows OEM numbers 0 to 5 only.
    EXPECT_EQ(oem->maximum(), 5);

    oem->setValue(2); // no store yet
    EXPECT_TRUE(log.contains(1, QStringLiteral("SetOEMVersion : HKEY_CURRENT_USER\\SOFTWARE\\QX\\VQRC NOT found")));
    // A store that does not exist is reported and is not created.
    EXPECT_FALSE(QFile::exists(store));

    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("QX"))));
    // This creates the store with an unrelated key only.
    QSettings(store, QSettings::IniFormat).setValue(QStringLiteral("LastUpdated"), 1);
    oem->setValue(3); // the store without an OEM value
    EXPECT_TRUE(log.contains(1, QStringLiteral("SetOEMVersion : ValueExists(OEM) failed")));
    // An OEM value that is not there is not added.
    EXPECT_FALSE(QSettings(store, QSettings::IniFormat).contains(QStringLiteral("OEM")));

    QSettings(store, QSettings::IniFormat).setValue(QStringLiteral("OEM"), 0);
    oem->setValue(4);
    EXPECT_TRUE(log.contains(1, QStringLiteral("SetOEMVersion : Storing OEM")));
    // Only an OEM value that already exists is overwritten, here from 0 to 4.
    EXPECT_EQ(QSettings(store, QSettings::IniFormat).value(QStringLiteral("OEM")).toInt(), 4);

    if (::geteuid() != 0) { // root writes to a read-only file anyway
        // With the file read-only, the store cannot be opened for writing. The failure is logged
        // and the earlier 4 stays.
        QFile(store).setPermissions(QFile::ReadOwner);
        oem->setValue(5);
        EXPECT_TRUE(
            log.contains(1, QStringLiteral("SetOEMVersion : HKEY_CURRENT_USER\\SOFTWARE\\QX\\VQRC OpenKey Failed")));
        EXPECT_EQ(QSettings(store, QSettings::IniFormat).value(QStringLiteral("OEM")).toInt(), 4);
    }
}

} // namespace

// The camera wall against four vidora-unit processes on loopback addresses: every tile shows its own
// camera's pictures, a lost unit is found again without the operator, and a refused login stays with the
// unit that refused it.
#include "tests/support/UnitChildProcess.h"
#include "tests/support/WaitFor.h"
#include "wall/session/WallSessions.h"
#include "wall/ui/WallGridView.h"
#include "wall/ui/WallTileView.h"
#include "wall/ui/WallWindow.h"

#include <QInputDialog>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The password every unit accepts for user viewer; fillWall sends a different one only to the unit
// chosen as wrong.
const QByteArray Password = "secret";
constexpr int Units = 4;

// Unit indices are 0-based but titles are 1-based: unit 0, camera 3 gives "U1C3", which is how the
// unit is told to title that camera and what the tile must show.
QString Title(int unit, int camera)
{
    return QStringLiteral("U%1C%2").arg(unit + 1).arg(camera);
}

// Unit 2 gives "SITE3"; tiles of an unlabelled unit announce this name before the camera title.
QString UnitName(int unit)
{
    return QStringLiteral("SITE%1").arg(unit + 1);
}

// One unit as a child process on its own loopback address, on a port it keeps when restarted.
class UnitOnLoopback
{
public:
    explicit UnitOnLoopback(int index) : m_index(index), m_address(QStringLiteral("127.0.0.%1").arg(index + 2)) {}
    // Killing in the destructor keeps a failed test from leaving unit processes running.
    ~UnitOnLoopback() { kill(); }

    // Tries up to 20 random ports; a port that fails is cleared so the next attempt draws a new
    // one, and the one that works is kept for restart.
    bool start()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (m_port == 0)
                m_port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
            if (startOn(m_port))
                return true;
            m_port = 0;
        }
        return false;
    }
    // Reuses the kept port so the wall's session for this unit can reach the same address and port
    // again without being told anything.
    bool restart() { return startOn(m_port); }
    // A no-op when the process is not running, so the destructor after an explicit kill is
    // harmless; waits up to 5 s for the exit.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString address() const { return m_address; }
    quint16 port() const { return m_port; }

private:
    // The unit counts as started only once a TCP connection to its address and port succeeds, not
    // when the process merely launches.
    bool startOn(quint16 port)
    {
        QStringList arguments{
            QStringLiteral("--address"),     m_address,
            QStringLiteral("--port"),        QString::number(port),
            QStringLiteral("--user"),        QStringLiteral("viewer:") + QString::fromLatin1(Password),
            QStringLiteral("--fps"),         QStringLiteral("2"),
            QStringLiteral("--pool-frames"), QStringLiteral("2"),
            QStringLiteral("--name"),        UnitName(m_index)};
        // Gives each of the 16 cameras a title of the form "camera:title", e.g. "3:U1C3" for unit
        // 0, so each tile can check it shows its own camera.
        for (int camera = 1; camera <= 16; ++camera)
            arguments << QStringLiteral("--title") << QStringLiteral("%1:%2").arg(camera).arg(Title(m_index, camera));
        // The unit's output is discarded so it cannot fill a pipe nobody reads.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(UnitChildProcess::DefaultBinary(), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QTcpSocket probe;
        // The wait ends early when the process has exited or the probe has connected; an
        // unconnected probe is sent to connect again on each poll.
        const bool listening = WaitFor(
            [&] {
                if (m_process.state() != QProcess::Running)
                    return true;
                if (probe.state() == QAbstractSocket::ConnectedState)
                    return true;
                if (probe.state() == QAbstractSocket::UnconnectedState)
                    probe.connectToHost(m_address, port);
                return false;
            },
            20000);
        // A probe connected to a process that has since died is no success, hence all three
        // conditions.
        const bool up =
            listening && m_process.state() == QProcess::Running && probe.state() == QAbstractSocket::ConnectedState;
        probe.abort();
        // A unit that did not come up is killed so start's next attempt begins from a stopped
        // process.
        if (!up)
            kill();
        return up;
    }

    int m_index;
    QString m_address;
    quint16 m_port = 0;
    QProcess m_process;
};

class WallEndToEnd : public ::testing::Test
{
protected:
    // An ASSERT failure inside the loop returns from SetUp at once, so the test body does not run
    // with fewer than four units.
    void SetUp() override
    {
        for (int i = 0; i < Units; ++i) {
            m_units.push_back(std::make_unique<UnitOnLoopback>(i));
            ASSERT_TRUE(m_units.back()->start()) << "unit " << i;
        }
        // Memory-only credential storage keeps the tests away from any keyring; passwords come
        // only from setPassword or the password question.
        m_window = std::make_unique<WallWindow>(WallSources{{}, {}, nullptr, WallCredentials::Storage::MemoryOnly});
        m_window->resize(1200, 900);
        m_window->show();
    }

    // The four units on the wall, each with `cameras` cameras in consecutive tiles; unit `wrong` (if any)
    // gets a wrong password.
    void fillWall(int cameras, int wrong = -1)
    {
        // Unit u's camera c lands in tile u * cameras + c - 1: with 4 cameras, unit 2 camera 3 is
        // tile 10.
        for (int u = 0; u < Units; ++u) {
            const int unit = m_window->addUnit(
                WallUnit{m_units[size_t(u)]->address(), m_units[size_t(u)]->port(), QStringLiteral("viewer"), {}});
            // The tiles and checks below take the wall's unit index to equal the loopback unit's
            // index, so a mismatch stops the fill.
            ASSERT_EQ(unit, u);
            m_window->setPassword(unit, u == wrong ? QByteArray("wrong") : Password);
            for (int c = 1; c <= cameras; ++c)
                m_window->setTile(u * cameras + c - 1, unit, c);
        }
    }

    WallTileView& tile(int index) { return *m_window->tile(index); }

    // Every tile of these units shows pictures of its own camera, titled as that unit titles it; `since`
    // holds the picture counts that must be exceeded (new pictures), indexed by tile.
    bool showsOwnCameras(const std::vector<int>& units, int cameras, const std::vector<int>& since = {})
    {
        for (const int u : units)
            for (int c = 1; c <= cameras; ++c) {
                const int index = u * cameras + c - 1;
                const WallTileView& t = *m_window->tile(index);
                const int before = since.empty() ? 0 : since[size_t(index)];
                if (t.pictureCount() <= before || t.pictureCamera() != c || t.pictureTitle() != Title(u, c))
                    return false;
            }
        return true;
    }

    // Snapshot of picture counts for the first tiles, passed later as since so only pictures
    // arriving afterwards count.
    std::vector<int> pictureCounts(int tiles)
    {
        std::vector<int> counts;
        for (int i = 0; i < tiles; ++i)
            counts.push_back(tile(i).pictureCount());
        return counts;
    }

    std::vector<std::unique_ptr<UnitOnLoopback>> m_units;
    std::unique_ptr<WallWindow> m_window;
};

TEST_F(WallEndToEnd, SixtyFourTilesOfFourUnitsEachShowTheirOwnCamera)
{
    // 8 by 8 tiles hold 16 cameras of each of the 4 units.
    m_window->setGrid(*WallGrid::Columns(8, 8));
    fillWall(16);
    // The result is kept rather than asserted so the per-tile checks below run first and name each
    // failing tile.
    const bool all = WaitFor([&] { return showsOwnCameras({0, 1, 2, 3}, 16); }, 90000);
    for (int i = 0; i < 64; ++i) {
        // Tile 37 belongs to unit 2 (37 / 16) and shows camera 6 (37 % 16 + 1), titled "U3C6".
        const int unit = i / 16;
        const int camera = i % 16 + 1;
        EXPECT_EQ(tile(i).pictureCamera(), camera) << "tile " << i;
        EXPECT_EQ(tile(i).pictureTitle(), Title(unit, camera)) << "tile " << i;
        // A tile announces "unit name, camera title", e.g. "SITE3, U3C6".
        EXPECT_EQ(tile(i).accessibleName(), UnitName(unit) + QStringLiteral(", ") + Title(unit, camera))
            << "tile " << i;
    }
    ASSERT_TRUE(all);
    // One session per unit, each asking for its sixteen cameras at the small tiles' resolution.
    for (int u = 0; u < Units; ++u) {
        EXPECT_EQ(m_window->sessions().session(u)->state().phase(), WallUnitState::Phase::Live);
        EXPECT_EQ(m_window->sessions().session(u)->cameras().size(), 16u);
    }
}

TEST_F(WallEndToEnd, ALostUnitIsShownAndComesBackWithoutTheOperator)
{
    // 4 by 4 tiles, four cameras per unit, so unit 2 owns tiles 8 to 11.
    m_window->setGrid(*WallGrid::Columns(4, 4));
    fillWall(4);
    ASSERT_TRUE(WaitFor([&] { return showsOwnCameras({0, 1, 2, 3}, 4); }, 60000));

    // Killing unit 2 must turn only its four tiles to a state starting "Unit lost".
    m_units[2]->kill();
    const bool saysLost = WaitFor(
        [&] {
            for (int c = 0; c < 4; ++c)
                if (!tile(8 + c).stateText().startsWith(QStringLiteral("Unit lost")))
                    return false;
            return true;
        },
        30000);
    EXPECT_TRUE(saysLost) << tile(8).stateText().toStdString();
    // The other units go on: new pictures in every one of their tiles.
    const std::vector<int> before = pictureCounts(16);
    EXPECT_TRUE(WaitFor([&] { return showsOwnCameras({0, 1, 3}, 4, before); }, 30000));
    EXPECT_EQ(tile(0).stateText(), QStringLiteral("Live"));
    // Nothing was asked of the operator.
    EXPECT_EQ(m_window->passwordQuestion(2), nullptr);

    // The unit comes back on the same address and port; the wall must resume it by itself.
    ASSERT_TRUE(m_units[2]->restart());
    const std::vector<int> restarted = pictureCounts(16);
    EXPECT_TRUE(WaitFor([&] { return showsOwnCameras({2}, 4, restarted); }, 60000));
    EXPECT_EQ(tile(8).stateText(), QStringLiteral("Live"));
}

TEST_F(WallEndToEnd, AWrongPasswordRefusesOnlyThatUnitAndAsksOnce)
{
    m_window->setGrid(*WallGrid::Columns(4, 4));
    // Unit 1 gets the wrong password, so its tiles are 4 to 7.
    fillWall(4, 1);
    ASSERT_TRUE(WaitFor([&] { return showsOwnCameras({0, 2, 3}, 4); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return m_window->passwordQuestion(1) != nullptr; }, 30000));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(tile(4 + c).stateText(), QStringLiteral("Login refused"));
        EXPECT_EQ(tile(4 + c).pictureCount(), 0);
    }
    for (const int other : {0, 2, 3})
        EXPECT_EQ(m_window->passwordQuestion(other), nullptr) << other;
    // Still one question, however long the wall waits: the unit is not retried without an answer.
    QInputDialog* question = m_window->passwordQuestion(1);
    // Posted events are served so that any retry the wall had queued would run before the dialog
    // pointer is compared.
    ServePostedEvents();
    EXPECT_EQ(m_window->passwordQuestion(1), question);

    // Answering the question with the right password must bring unit 1's tiles to pictures.
    question->setTextValue(QString::fromLatin1(Password));
    question->accept();
    EXPECT_TRUE(WaitFor([&] { return showsOwnCameras({1}, 4); }, 60000));
}

TEST_F(WallEndToEnd, ASavedWallReopensAndToursWithTheSameCamerasInTheSameTiles)
{
    // Page 1: cameras 1 and 2 of units 1 and 2; page 2, a Quad layout: camera 5 of every unit, backwards.
    m_window->setGrid(*WallGrid::Columns(2, 2));
    // Each unit gets a label "Site n", which the reopened wall must use in tile names instead of
    // the unit's own name.
    for (int u = 0; u < Units; ++u) {
        m_window->addUnit(WallUnit{m_units[size_t(u)]->address(), m_units[size_t(u)]->port(), QStringLiteral("viewer"),
                                   QStringLiteral("Site %1").arg(u + 1)});
        m_window->setPassword(u, Password);
    }
    m_window->setTile(0, 0, 1);
    m_window->setTile(1, 0, 2);
    m_window->setTile(2, 1, 1);
    m_window->setTile(3, 1, 2);
    // addPage returns the new page's index, 1; the grid and tiles set after it belong to that
    // page.
    ASSERT_EQ(m_window->addPage(), 1);
    m_window->setGrid(WallGrid::Layout(Layouts::Quad));
    for (int t = 0; t < 4; ++t)
        m_window->setTile(t, 3 - t, 5);
    m_window->setTourSeconds(1);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.vwall"));
    ASSERT_TRUE(m_window->saveWall(path));
    // The document is copied before the window is destroyed so the reopened wall can be compared
    // with it.
    const WallDocument saved = m_window->document();
    m_window.reset();

    // A new window, at a different size, proves the file alone carries the wall.
    m_window = std::make_unique<WallWindow>(WallSources{{}, {}, nullptr, WallCredentials::Storage::MemoryOnly});
    m_window->resize(900, 700);
    m_window->show();
    ASSERT_TRUE(m_window->openWall(path));
    EXPECT_EQ(m_window->document(), saved);
    // A wall saved with a tour tours at once; held here until the first page has shown its pictures.
    EXPECT_TRUE(m_window->tour().isStarted());
    // Stopping the tour holds page 0 so its pictures can be checked before any page change.
    m_window->tour().stop();
    EXPECT_EQ(m_window->currentPage(), 0);
    // No password is in the file: the wall is given them again, as the keyring would.
    for (int u = 0; u < Units; ++u)
        m_window->setPassword(u, Password);
    // A page passes when each tile holds the expected unit and camera and has shown at least one
    // picture with that camera's title.
    const auto showsPage = [&](const std::vector<std::pair<int, int>>& expected) {
        for (size_t t = 0; t < expected.size(); ++t) {
            const WallTileView& view = tile(int(t));
            if (view.unit() != expected[t].first || view.camera() != expected[t].second || view.pictureCount() == 0 ||
                view.pictureTitle() != Title(expected[t].first, expected[t].second))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor([&] { return showsPage({{0, 1}, {0, 2}, {1, 1}, {1, 2}}); }, 60000));
    // The saved label replaces the unit's name: "Site 1, U1C1".
    EXPECT_EQ(tile(0).accessibleName(), QStringLiteral("Site 1, U1C1"));
    m_window->tour().start();
    // With one second per page the tour must reach page 1 well within 10 s.
    EXPECT_TRUE(WaitFor([&] { return m_window->currentPage() == 1; }, 10000));
    EXPECT_EQ(m_window->grid().tileCount(), 4);
    EXPECT_TRUE(WaitFor([&] { return showsPage({{3, 5}, {2, 5}, {1, 5}, {0, 5}}); }, 60000));
    // The tour wraps from the last page back to page 0.
    EXPECT_TRUE(WaitFor([&] { return m_window->currentPage() == 0; }, 10000));
}

TEST_F(WallEndToEnd, PlayAllFromPutsEveryUnitOfThePageIntoPlaybackAndShowsTheLargestDifference)
{
    m_window->setGrid(*WallGrid::Columns(2, 2));
    fillWall(1);
    ASSERT_TRUE(WaitFor([&] { return showsOwnCameras({0, 1, 2, 3}, 1); }, 60000));
    // Playback starts two minutes back for every unit of the page.
    m_window->playAllFrom(QDateTime::currentDateTime().addSecs(-120));
    // Counts taken after the switch, so only pictures delivered in playback satisfy the check.
    const std::vector<int> before = pictureCounts(4);
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int t = 0; t < 4; ++t)
                if (tile(t).stateText() != QStringLiteral("Playback"))
                    return false;
            // Every tile must both read "Playback" and show new pictures of its own camera.
            return showsOwnCameras({0, 1, 2, 3}, 1, before);
        },
        60000))
        << tile(0).stateText().toStdString();
    EXPECT_TRUE(WaitFor([&] { return !m_window->differenceText().isEmpty(); }, 10000));
    EXPECT_TRUE(m_window->differenceText().startsWith(QStringLiteral("Largest difference between tiles: ")))
        << m_window->differenceText().toStdString();
    // liveAll must bring the tiles back from playback to live.
    m_window->liveAll();
    EXPECT_TRUE(WaitFor([&] { return tile(0).stateText() == QStringLiteral("Live"); }, 30000));
}

} // namespace

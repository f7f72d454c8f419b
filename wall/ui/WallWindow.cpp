/*
 * Runs the wall window: it builds the unit tree beside the tile grid and keeps the shown page, the
 * per-unit sessions, the stored passwords and the tour in step with the open WallDocument. Changes
 * go first to the document, then refresh the tiles, then start m_pushTimer, so a burst of edits
 * reaches the sessions as one pushTiles call. Session signals flow back through refreshUnit,
 * showPicture and askPassword. Unit indices are shared by the document, m_sessions and
 * m_questions, so replacing the wall resets all three together in wallReplaced.
 */
#include "wall/ui/WallWindow.h"

#include "diagnostics/DebugLog.h"
#include "discovery/Discovery.h"
#include "platform/SecretMemory.h"
#include "protocol/Ports.h"
#include "session/ConnectionFile.h"
#include "wall/WallRecentList.h"
#include "wall/ui/WallGridView.h"
#include "wall/ui/WallTilePlacement.h"
#include "wall/ui/WallTileView.h"
#include "wall/ui/WallUnitTree.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>

namespace {

// Short enough not to be noticed; long enough that several tile changes in a row end in a single
// pushTiles call, because each change restarts the single-shot timer.
constexpr int PushDelayMs = 100;
// How often the status bar's time difference is recomputed while the units play back.
constexpr int DifferenceIntervalMs = 1000;

} // namespace

// Password storage comes from the sources when given; otherwise it is the keyring when one is
// built in, and memory only when none is.
WallWindow::WallWindow(const WallSources& sources, QWidget* parent)
    : QMainWindow(parent), m_sources(sources),
      m_credentials(sources.passwords.value_or(
          WallCredentials::KeyringBuiltIn() ? WallCredentials::Storage::Keyring : WallCredentials::Storage::MemoryOnly))
{
    setWindowTitle(tr("Camera Wall"));
    setAccessibleName(tr("Camera Wall"));
    auto* splitter = new QSplitter(this);
    m_tree = new WallUnitTree(splitter);
    m_grid = new WallGridView(splitter);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 4);
    setCentralWidget(splitter);
    m_pageLabel = new QLabel(this);
    m_passwordLabel = new QLabel(this);
    m_difference = new QLabel(this);
    m_difference->setAccessibleName(tr("Largest difference between picture times"));
    statusBar()->addWidget(m_pageLabel);
    statusBar()->addWidget(m_passwordLabel, 1);
    statusBar()->addPermanentWidget(m_difference);

    // Every tile the grid can hold is wired once here. The tile index travels with each signal, so
    // one handler serves all tiles.
    for (WallTileView* tile : m_grid->allTiles()) {
        connect(tile, &WallTileView::cameraDropped, this, &WallWindow::dropCamera);
        connect(tile, &WallTileView::emptyRequested, this, &WallWindow::emptyTile);
        connect(tile, &WallTileView::menuRequested, this, &WallWindow::showTileMenu);
        connect(tile, &WallTileView::focused, this, [this](int index) { m_currentTile = index; });
        connect(tile, &WallTileView::opened, this, [this](int index) {
            const SessionRequest request = openRequest(index);
            if (!request.address.isEmpty())
                Q_EMIT openInMainWindow(request);
        });
    }
    // A new tile placement changes tile sizes, so the sessions are told again after the push
    // delay.
    connect(m_grid, &WallGridView::tilesPlaced, this, [this] { m_pushTimer.start(); });
    connect(m_tree, &WallUnitTree::cameraChosen, this, &WallWindow::chooseCamera);

    connect(&m_sessions, &WallSessions::picture, this, &WallWindow::showPicture);
    connect(&m_sessions, &WallSessions::unitChanged, this, &WallWindow::refreshUnit);
    connect(&m_sessions, &WallSessions::loginRefused, this, [this](int unit) { askPassword(unit, true); });
    connect(&m_credentials, &WallCredentials::passwordFound, this, &WallWindow::passwordFound);
    // A password the store lacks is asked for on every unit using that account, since several
    // units can share one.
    connect(&m_credentials, &WallCredentials::passwordMissing, this, [this](const QString& account) {
        for (int unit = 0; unit < m_document.units().size(); ++unit)
            if (WallCredentials::Account(m_document.units().at(unit)) == account)
                askPassword(unit, false);
    });
    connect(&m_credentials, &WallCredentials::storageChanged, this, &WallWindow::refreshStatus);
    if (m_sources.discovery)
        connect(m_sources.discovery, &Discovery::unitsChanged, this, &WallWindow::fillTree);
    connect(&m_tour, &WallTour::pageChanged, this, &WallWindow::showPage);

    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(PushDelayMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &WallWindow::pushTiles);
    m_differenceTimer.setInterval(DifferenceIntervalMs);
    connect(&m_differenceTimer, &QTimer::timeout, this, &WallWindow::updateDifference);

    buildMenus();
    // Runs after buildMenus so that m_tourAction exists and a touring wall starts its tour at
    // once.
    wallReplaced();
    resize(1024, 700);
}

WallWindow::~WallWindow() = default;

bool WallWindow::openWall(const QString& given)
{
    // The absolute path is what gets remembered and shown, so a relative path given on the command
    // line still reopens later.
    const QString path = QFileInfo(given).absoluteFilePath();
    QString error;
    std::optional<WallDocument> opened = WallDocument::Open(path, &error);
    if (!opened) {
        warn(error);
        return false;
    }
    // The document is replaced only after a successful read, so a failed open leaves the current
    // wall as it was.
    m_document = std::move(*opened);
    m_path = path;
    rememberWall();
    wallReplaced();
    return true;
}

bool WallWindow::saveWall(const QString& given)
{
    const QString path = QFileInfo(given).absoluteFilePath();
    QString error;
    if (!m_document.save(path, &error)) {
        warn(error);
        return false;
    }
    m_path = path;
    rememberWall();
    refreshStatus();
    return true;
}

void WallWindow::rememberWall()
{
    // With no recent store the path is simply not remembered.
    if (!m_sources.recentStorePath.isEmpty())
        WallRecentList(m_sources.recentStorePath).add(m_path);
}

void WallWindow::wallReplaced()
{
    // A question still open belongs to a unit of the wall that is gone: its answer must reach no other.
    for (auto& [unit, question] : m_questions)
        if (question) {
            // The dialog is disconnected before closing so that its rejected signal cannot decline
            // a password for whichever unit takes that index next.
            question->disconnect(this);
            question->close();
        }
    m_questions.clear();
    // The sessions are rebuilt from the new document's units in order, so session i serves
    // document unit i.
    m_sessions.setUnits({m_document.units().begin(), m_document.units().end()});
    for (int unit = 0; unit < m_document.units().size(); ++unit)
        readPassword(unit);
    m_page = 0;
    m_tour.stop();
    // The tour gets the page count before showPage(0) asks it to show a page.
    m_tour.setPageCount(int(m_document.pages().size()));
    m_tour.setIntervalSeconds(m_document.tourSeconds());
    fillTree();
    showPage(0);
    // A wall saved with a tour interval tours from the start.
    if (m_tourAction)
        m_tourAction->setChecked(m_document.tourSeconds() > 0 && m_document.pages().size() > 1);
}

int WallWindow::addUnit(const WallUnit& unit)
{
    // A negative index means the document refused the unit; an index already covered by the
    // sessions means the address and port were already on the wall, and nothing new is started.
    const int index = m_document.addUnit(unit);
    if (index < 0)
        return -1;
    if (index >= m_sessions.unitCount()) {
        m_sessions.addUnit(m_document.units().at(index));
        readPassword(index);
        fillAddedUnits();
    }
    return index;
}

void WallWindow::readPassword(int unit)
{
    // No lookup is made for a unit without a user name, or one whose session already holds a
    // password, such as one typed during this run.
    const WallUnit& known = m_document.units().at(unit);
    const WallUnitSession* session = m_sessions.session(unit);
    if (known.userName.isEmpty() || !session || session->hasPassword())
        return;
    m_credentials.read(WallCredentials::Account(known));
}

void WallWindow::passwordFound(const QString& account, const QString& password)
{
    // The password is converted once, handed only to sessions that still lack one, and the local
    // bytes are wiped afterwards.
    QByteArray latin = password.toLatin1();
    for (int unit = 0; unit < m_document.units().size(); ++unit)
        if (WallCredentials::Account(m_document.units().at(unit)) == account)
            if (WallUnitSession* session = m_sessions.session(unit); session && !session->hasPassword())
                session->setPassword(latin);
    SecretMemory::Wipe(latin);
}

void WallWindow::setPassword(int unit, const QByteArray& password, bool keep)
{
    WallUnitSession* session = m_sessions.session(unit);
    if (!session)
        return;
    session->setPassword(password);
    const WallUnit& known = m_document.units().at(unit);
    // Only a unit with a user name has a store account, so the password of a unit without one
    // lives in memory only.
    if (keep && !known.userName.isEmpty())
        m_credentials.store(WallCredentials::Account(known), QString::fromLatin1(password));
}

void WallWindow::showPage(int index)
{
    // An out-of-range index is ignored, which keeps page() valid for everything below.
    if (index < 0 || index >= m_document.pages().size())
        return;
    m_page = index;
    m_tour.showPage(index);
    m_grid->setGrid(page().grid);
    for (int i = 0; i < m_grid->tileCount(); ++i)
        refreshTile(i);
    refreshStatus();
    // The new page may show different cameras, so the sessions are told after the push delay.
    m_pushTimer.start();
}

int WallWindow::addPage()
{
    // The new page starts with the current page's grid.
    const int index = m_document.addPage(page().grid);
    if (index < 0)
        return -1;
    m_tour.setPageCount(int(m_document.pages().size()));
    showPage(index);
    return index;
}

void WallWindow::removePage()
{
    // The last page is never removed. After a removal the index is clamped: with 3 pages and page
    // 2 showing, 2 pages remain and page 1 is shown.
    if (m_document.pages().size() <= 1 || !m_document.removePage(m_page))
        return;
    m_tour.setPageCount(int(m_document.pages().size()));
    showPage(std::min(m_page, int(m_document.pages().size()) - 1));
}

void WallWindow::setGrid(const WallGrid& grid)
{
    // The page is redrawn only when the document accepted the grid.
    if (!m_document.setGrid(m_page, grid))
        return;
    showPage(m_page);
}

void WallWindow::setTourSeconds(int seconds)
{
    if (m_document.setTourSeconds(seconds))
        m_tour.setIntervalSeconds(seconds);
}

WallTileView* WallWindow::tile(int index) const
{
    return m_grid->tile(index);
}

void WallWindow::setTile(int tile, int unit, int camera)
{
    // A tile may only name a unit that has a session; otherwise nothing changes.
    if (!m_sessions.session(unit) || !m_document.setTile(m_page, tile, unit, camera))
        return;
    refreshTile(tile);
    m_pushTimer.start();
}

void WallWindow::emptyTile(int tile)
{
    if (!m_document.clearTile(m_page, tile))
        return;
    refreshTile(tile);
    m_pushTimer.start();
}

void WallWindow::refreshTile(int index)
{
    WallTileView* view = m_grid->tile(index);
    // Tiles beyond the page's stored tiles are left untouched.
    if (!view || index >= page().tiles.size())
        return;
    const WallTile& use = page().tiles.at(index);
    const WallUnitSession* session = m_sessions.session(use.unit);
    // An empty tile, or one whose unit has no session, is shown cleared.
    if (!session || use.isEmpty()) {
        view->clear();
        return;
    }
    view->assign(use.unit, use.camera, session->unitTitle(), session->cameraTitle(use.camera));
    view->setStateText(m_sessions.stateText(use.unit));
}

void WallWindow::refreshUnit(int unit)
{
    // Only tiles on the current page showing this unit are redrawn.
    for (int i = 0; i < m_grid->tileCount() && i < page().tiles.size(); ++i)
        if (page().tiles.at(i).unit == unit)
            refreshTile(i);
    if (const WallUnitSession* session = m_sessions.session(unit)) {
        QStringList titles;
        // Camera numbers start at 1, while the facts list starts at index 0, so camera 1 takes
        // titles[0].
        for (int camera = 1; camera <= WallDocument::MaxCamera; ++camera)
            titles << session->facts().titles[size_t(camera - 1)];
        m_tree->setCameraTitles(session->unit().address, session->unit().port, titles);
    }
}

void WallWindow::refreshStatus()
{
    // Page numbers are shown counting from 1.
    m_pageLabel->setText(tr("Page %1 of %2").arg(m_page + 1).arg(m_document.pages().size()));
    m_passwordLabel->setText(m_credentials.storage() == WallCredentials::Storage::MemoryOnly
                                 ? WallCredentials::MemoryOnlyNotice()
                                 : QString());
    const QString file = m_path.isEmpty() ? tr("Untitled") : QFileInfo(m_path).fileName();
    setWindowTitle(tr("Camera Wall - %1").arg(file));
}

QString WallWindow::passwordNotice() const
{
    return m_passwordLabel->text();
}

void WallWindow::showPicture(int unit, int camera, const QImage& image, double displayAspect,
                             const QString& recordTitle)
{
    // The same camera may fill several tiles, and each of them gets the picture.
    for (int i = 0; i < m_grid->tileCount() && i < page().tiles.size(); ++i) {
        const WallTile& use = page().tiles.at(i);
        if (use.unit == unit && use.camera == camera)
            m_grid->tile(i)->showPicture(image, displayAspect, camera, recordTitle);
    }
}

void WallWindow::pushTiles()
{
    // A hidden window asks for no pictures. showEvent restarts the timer, so the tiles are pushed
    // once it appears.
    if (!isVisible())
        return;
    std::vector<WallTileUse> uses;
    for (int i = 0; i < m_grid->tileCount() && i < page().tiles.size(); ++i) {
        const WallTile& use = page().tiles.at(i);
        if (!use.isEmpty())
            uses.push_back(WallTileUse{use.unit, use.camera, m_grid->tile(i)->size()});
    }
    m_sessions.setTiles(uses);
}

void WallWindow::dropCamera(int tile, const QString& address, quint16 port, int camera)
{
    // Port 0 means no port was given, so the unit's default port is used. Dropping a camera of a
    // unit already on the wall reuses that unit.
    const int unit = addUnit(WallUnit{address, port ? port : Ports::DefaultUnitPort, {}, {}});
    if (unit < 0) {
        WriteDebugLine(Diagnostics::BoundsCheck, QStringLiteral("Wall : a camera of an invalid unit was dropped"));
        return;
    }
    setTile(tile, unit, camera);
}

void WallWindow::chooseCamera(const QString& address, quint16 port, int camera)
{
    // The choice lands in the tile last focused, or the one after the previous choice.
    dropCamera(m_currentTile, address, port, camera);
    // The next tile becomes the current one, so that a run of Enter presses fills the page in order.
    if (m_grid->tileCount() > 0)
        m_currentTile = (m_currentTile + 1) % m_grid->tileCount();
}

void WallWindow::showTileMenu(int index, const QPoint& where)
{
    m_currentTile = index;
    // The tour is paused while the modal menu is open, so the page cannot change under the tile
    // index captured in the actions.
    m_tour.pause();
    QMenu menu(this);
    menu.setAccessibleName(tr("Tile menu"));
    QMenu* show = menu.addMenu(tr("Show Camera"));
    for (int unit = 0; unit < m_sessions.unitCount(); ++unit) {
        const WallUnitSession* session = m_sessions.session(unit);
        QMenu* cameras = show->addMenu(session->unitTitle());
        for (int camera = 1; camera <= WallDocument::MaxCamera; ++camera)
            cameras->addAction(session->cameraTitle(camera), this,
                               [this, index, unit, camera] { setTile(index, unit, camera); });
    }
    QAction* empty = menu.addAction(tr("Empty Tile"), this, [this, index] { emptyTile(index); });
    QAction* open = menu.addAction(tr("Open in Main Window"), this, [this, index] {
        const SessionRequest request = openRequest(index);
        if (!request.address.isEmpty())
            Q_EMIT openInMainWindow(request);
    });
    // Emptying and opening are offered only for a tile that shows a camera.
    const bool filled = index < page().tiles.size() && !page().tiles.at(index).isEmpty();
    empty->setEnabled(filled);
    open->setEnabled(filled);
    menu.exec(where);
    m_tour.resume();
}

SessionRequest WallWindow::openRequest(int tile) const
{
    if (tile < 0 || tile >= page().tiles.size())
        return {};
    const WallTile& use = page().tiles.at(tile);
    const WallUnitSession* session = m_sessions.session(use.unit);
    if (!session || use.isEmpty())
        return {};
    // Read as a connection file naming the unit and the camera would be, then asked for live pictures.
    const QByteArray tokens =
        WallUnitSession::ConnectText(session->unit()).toUtf8() + ' ' + QByteArray::number(use.camera);
    const ConnectionFile file = ConnectionFile::Parse(tokens);
    if (!file.isRead())
        return {};
    SessionRequest request = file.request();
    // The main window is asked for the highest resolution, whatever the file text implied.
    request.mode = SessionRequest::HighestResolution;
    // Credentials are passed on only when the unit has both a user name and a known password.
    if (!session->unit().userName.isEmpty() && session->hasPassword()) {
        request.userName = session->unit().userName;
        request.password = QString::fromLatin1(session->password());
        request.connectionFileCredentials = true;
    }
    return request;
}

void WallWindow::askPassword(int unit, bool refused)
{
    WallUnitSession* session = m_sessions.session(unit);
    // A refusal asks again even when a password is held, because that password failed; otherwise a
    // held password means no question is needed.
    if (!session || (!refused && session->hasPassword()))
        return;
    // One question per unit, however many of its tiles are on the wall.
    if (QInputDialog* open = passwordQuestion(unit)) {
        open->raise();
        return;
    }
    auto* question = new QInputDialog(this);
    // The dialog deletes itself when closed, which empties its QPointer in m_questions.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowTitle(refused ? tr("Login refused") : tr("Password"));
    const QString who = session->unit().userName.isEmpty() ? QString() : session->unit().userName;
    question->setLabelText(refused ? tr("%1 refused the login of %2. Password:").arg(session->unitTitle(), who)
                                   : tr("Password of %2 for %1:").arg(session->unitTitle(), who));
    question->setTextEchoMode(QLineEdit::Password);
    question->setAccessibleName(tr("Password for %1").arg(session->unitTitle()));
    connect(question, &QInputDialog::textValueSelected, this,
            [this, unit](const QString& text) { setPassword(unit, text.toLatin1(), true); });
    connect(question, &QInputDialog::rejected, this, [this, unit] {
        if (WallUnitSession* s = m_sessions.session(unit))
            s->declinePassword();
    });
    m_questions[unit] = question;
    WriteDebugLine(
        Diagnostics::General,
        QStringLiteral("Wall : asking for the password of %1").arg(WallUnitSession::ConnectText(session->unit())));
    // open() does not block; the answer arrives through the two connections above.
    question->open();
}

QInputDialog* WallWindow::passwordQuestion(int unit) const
{
    const auto found = m_questions.find(unit);
    return found == m_questions.end() ? nullptr : found->second.data();
}

void WallWindow::playAllFrom(const QDateTime& when)
{
    // Typed times go to the units as typed, never shifted by a zone: the wall-clock fields as they are.
    const QDateTime asTyped(when.date(), when.time(), Qt::UTC);
    UnitClock::UnitTime from;
    // The seconds are narrowed to 32 bits for the unit.
    from.seconds = qint32(asTyped.toSecsSinceEpoch());
    from.flags = UnitClock::DstUnknownFlag;
    m_sessions.playAllFrom(from);
    m_differenceTimer.start();
    // Shows a value at once instead of waiting a full interval.
    updateDifference();
}

void WallWindow::liveAll()
{
    m_sessions.liveAll();
    m_differenceTimer.stop();
    m_difference->clear();
}

QString WallWindow::differenceText() const
{
    return m_difference->text();
}

void WallWindow::updateDifference()
{
    std::vector<WallTileUse> uses;
    for (int i = 0; i < m_grid->tileCount() && i < page().tiles.size(); ++i)
        if (!page().tiles.at(i).isEmpty())
            uses.push_back(WallTileUse{page().tiles.at(i).unit, page().tiles.at(i).camera, {}});
    const std::optional<qint64> difference = m_sessions.largestDifference(uses);
    // The label is emptied when the sessions report no difference.
    m_difference->setText(difference ? tr("Largest difference between tiles: %1 s").arg(*difference) : QString());
}

void WallWindow::closeEvent(QCloseEvent* event)
{
    // A closed wall keeps no connection open and tours no more.
    m_tour.stop();
    for (int i = 0; i < m_sessions.unitCount(); ++i)
        m_sessions.session(i)->stop();
    QMainWindow::closeEvent(event);
}

void WallWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Pushes the tiles once the window is on screen, since pushTiles does nothing while it is
    // hidden.
    m_pushTimer.start();
}

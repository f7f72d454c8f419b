#include "wall/ui/WallWindow.h"

#include "diagnostics/DebugLog.h"
#include "discovery/Discovery.h"
#include "discovery/Favourites.h"
#include "discovery/RecentAddresses.h"
#include "session/ConnectionFile.h"
#include "video/DisplayMode.h"
#include "wall/ui/WallGrid.h"
#include "wall/ui/WallTile.h"
#include "wall/ui/WallUnitTree.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>

namespace {

constexpr int PushDelayMs = 100;
constexpr int DifferenceIntervalMs = 1000;

} // namespace

WallWindow::WallWindow(const WallSources& sources, QWidget* parent)
    : QMainWindow(parent), m_sources(sources), m_tiles(WallGridShape::MaxTiles)
{
    setWindowTitle(tr("Camera Wall"));
    setAccessibleName(tr("Camera Wall"));
    auto* splitter = new QSplitter(this);
    m_tree = new WallUnitTree(splitter);
    m_grid = new WallGrid(splitter);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 4);
    setCentralWidget(splitter);
    m_difference = new QLabel(this);
    m_difference->setAccessibleName(tr("Largest difference between picture times"));
    statusBar()->addPermanentWidget(m_difference);

    for (WallTile* tile : m_grid->allTiles()) {
        connect(tile, &WallTile::cameraDropped, this, &WallWindow::dropCamera);
        connect(tile, &WallTile::emptyRequested, this, &WallWindow::emptyTile);
        connect(tile, &WallTile::menuRequested, this, &WallWindow::showTileMenu);
        connect(tile, &WallTile::focused, this, [this](int index) { m_currentTile = index; });
        connect(tile, &WallTile::opened, this, [this](int index) {
            const SessionRequest request = openRequest(index);
            if (!request.address.isEmpty())
                Q_EMIT openInMainWindow(request);
        });
    }
    connect(m_grid, &WallGrid::tilesPlaced, this, [this] { m_pushTimer.start(); });
    connect(m_tree, &WallUnitTree::cameraChosen, this, &WallWindow::chooseCamera);

    connect(&m_sessions, &WallSessions::picture, this, &WallWindow::showPicture);
    connect(&m_sessions, &WallSessions::unitChanged, this, &WallWindow::refreshUnit);
    connect(&m_sessions, &WallSessions::loginRefused, this, &WallWindow::askPassword);
    if (m_sources.discovery)
        connect(m_sources.discovery, &Discovery::unitsChanged, this, &WallWindow::fillTree);

    m_pushTimer.setSingleShot(true);
    m_pushTimer.setInterval(PushDelayMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &WallWindow::pushTiles);
    m_differenceTimer.setInterval(DifferenceIntervalMs);
    connect(&m_differenceTimer, &QTimer::timeout, this, &WallWindow::updateDifference);

    buildMenus();
    fillTree();
    setShape(WallGridShape::Grid(2, 2));
    resize(1024, 700);
}

WallWindow::~WallWindow() = default;

void WallWindow::buildMenus()
{
    QMenu* wall = menuBar()->addMenu(tr("&Wall"));
    wall->addAction(tr("Add Unit by Address..."), this, &WallWindow::askAddUnit);
    if (m_sources.discovery)
        wall->addAction(tr("Find Units on the Network"), m_sources.discovery, &Discovery::LocateUnitsOnSubnet);
    wall->addSeparator();
    wall->addAction(tr("Close"), this, &QWidget::close);

    QMenu* page = menuBar()->addMenu(tr("&Page"));
    buildShapeMenu(page);

    QMenu* play = menuBar()->addMenu(tr("P&lay"));
    play->addAction(tr("Play all from..."), this, &WallWindow::askPlayAllFrom);
    play->addAction(tr("Live"), this, &WallWindow::liveAll);
}

void WallWindow::buildShapeMenu(QMenu* menu)
{
    QMenu* grids = menu->addMenu(tr("Grid"));
    for (int side = 1; side <= WallGridShape::MaxSide; ++side) {
        const WallGridShape shape = WallGridShape::Grid(side, side);
        grids->addAction(shape.name(), this, [this, shape] { setShape(shape); });
    }
    grids->addAction(tr("Columns and Rows..."), this, [this] {
        QDialog dialog(this);
        dialog.setWindowTitle(tr("Columns and Rows"));
        auto* form = new QFormLayout(&dialog);
        auto* columns = new QSpinBox(&dialog);
        auto* rows = new QSpinBox(&dialog);
        for (QSpinBox* box : {columns, rows})
            box->setRange(1, WallGridShape::MaxSide);
        columns->setValue(m_grid->shape().isLayout() ? 2 : m_grid->shape().columns);
        rows->setValue(m_grid->shape().isLayout() ? 2 : m_grid->shape().rows);
        form->addRow(tr("Columns"), columns);
        form->addRow(tr("Rows"), rows);
        columns->setAccessibleName(tr("Columns"));
        rows->setAccessibleName(tr("Rows"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        if (dialog.exec() == QDialog::Accepted)
            setShape(WallGridShape::Grid(columns->value(), rows->value()));
    });
    QMenu* layouts = menu->addMenu(tr("Layout"));
    for (int mode = 0; mode < Layouts::DisplayModeCount; ++mode) {
        const WallGridShape shape = WallGridShape::Layout(mode);
        layouts->addAction(shape.name(), this, [this, shape] { setShape(shape); });
    }
}

void WallWindow::fillTree()
{
    QList<WallUnitTree::Entry> favourites;
    if (!m_sources.favouritesPath.isEmpty()) {
        Favourites list(m_sources.favouritesPath);
        if (list.load())
            for (const Favourite& favourite : list.entries())
                favourites << WallUnitTree::ParseAddress(favourite.address, favourite.name);
    }
    m_tree->setGroup(WallUnitTree::Favourites, favourites);

    QList<WallUnitTree::Entry> network;
    if (m_sources.discovery)
        for (const LocalUnit& unit : m_sources.discovery->units().units())
            network << WallUnitTree::ParseAddress(unit.address, unit.name);
    m_tree->setGroup(WallUnitTree::Network, network);

    QList<WallUnitTree::Entry> recent;
    if (!m_sources.recentStorePath.isEmpty())
        for (const QString& address : RecentAddresses(m_sources.recentStorePath).GetListOfPreviousConnections())
            recent << WallUnitTree::ParseAddress(address);
    m_tree->setGroup(WallUnitTree::Recent, recent);

    QList<WallUnitTree::Entry> added;
    for (int i = 0; i < m_sessions.unitCount(); ++i) {
        const WallUnitAddress& unit = m_sessions.session(i)->unit();
        added << WallUnitTree::Entry{unit.address, unit.port, unit.displayName};
    }
    m_tree->setGroup(WallUnitTree::Added, added);
    for (int i = 0; i < m_sessions.unitCount(); ++i)
        refreshUnit(i);
}

int WallWindow::addUnit(const WallUnitAddress& unit)
{
    const int existing = m_sessions.find(unit.address, unit.port);
    if (existing >= 0)
        return existing;
    const int index = m_sessions.addUnit(unit);
    fillTree();
    return index;
}

void WallWindow::setPassword(int unit, const QByteArray& password)
{
    if (WallUnitSession* session = m_sessions.session(unit))
        session->setPassword(password);
}

void WallWindow::setShape(const WallGridShape& shape)
{
    m_grid->setShape(shape);
    for (int i = 0; i < m_grid->tileCount(); ++i)
        refreshTile(i);
    m_pushTimer.start();
}

WallTile* WallWindow::tile(int index) const
{
    return m_grid->tile(index);
}

void WallWindow::setTile(int tile, int unit, int camera)
{
    if (tile < 0 || tile >= WallGridShape::MaxTiles || !m_sessions.session(unit) || camera < 1 || camera > 16)
        return;
    m_tiles[size_t(tile)] = TileUse{unit, camera};
    refreshTile(tile);
    m_pushTimer.start();
}

void WallWindow::emptyTile(int tile)
{
    if (tile < 0 || tile >= WallGridShape::MaxTiles)
        return;
    m_tiles[size_t(tile)] = TileUse{};
    refreshTile(tile);
    m_pushTimer.start();
}

void WallWindow::refreshTile(int index)
{
    WallTile* tile = m_grid->tile(index);
    if (!tile)
        return;
    const TileUse& use = m_tiles[size_t(index)];
    const WallUnitSession* session = m_sessions.session(use.unit);
    if (!session || use.camera == 0) {
        tile->clear();
        return;
    }
    tile->assign(use.unit, use.camera, session->unitTitle(), session->cameraTitle(use.camera));
    tile->setStateText(m_sessions.stateText(use.unit));
}

void WallWindow::refreshUnit(int unit)
{
    for (int i = 0; i < m_grid->tileCount(); ++i)
        if (m_tiles[size_t(i)].unit == unit)
            refreshTile(i);
    if (const WallUnitSession* session = m_sessions.session(unit)) {
        QStringList titles;
        for (int camera = 1; camera <= 16; ++camera)
            titles << session->facts().titles[size_t(camera - 1)];
        m_tree->setCameraTitles(session->unit().address, session->unit().port, titles);
    }
}

void WallWindow::showPicture(int unit, int camera, const QImage& image, const QString& recordTitle)
{
    for (int i = 0; i < m_grid->tileCount(); ++i) {
        const TileUse& use = m_tiles[size_t(i)];
        if (use.unit == unit && use.camera == camera)
            m_grid->tile(i)->showPicture(image, camera, recordTitle);
    }
}

void WallWindow::pushTiles()
{
    std::vector<WallTileUse> uses;
    for (int i = 0; i < m_grid->tileCount(); ++i) {
        const TileUse& use = m_tiles[size_t(i)];
        if (use.camera == 0)
            continue;
        const WallTile* tile = m_grid->tile(i);
        uses.push_back(WallTileUse{use.unit, use.camera, tile->size()});
    }
    m_sessions.setTiles(uses);
}

void WallWindow::dropCamera(int tile, const QString& address, quint16 port, int camera)
{
    const int unit = addUnit(WallUnitAddress{address, port, {}, {}});
    setTile(tile, unit, camera);
}

void WallWindow::chooseCamera(const QString& address, quint16 port, int camera)
{
    dropCamera(m_currentTile, address, port, camera);
    // The next tile is the current one, so that a run of Enter presses fills the page in order.
    if (m_grid->tileCount() > 0)
        m_currentTile = (m_currentTile + 1) % m_grid->tileCount();
}

void WallWindow::showTileMenu(int index, const QPoint& where)
{
    m_currentTile = index;
    QMenu menu(this);
    menu.setAccessibleName(tr("Tile menu"));
    QMenu* show = menu.addMenu(tr("Show Camera"));
    for (int unit = 0; unit < m_sessions.unitCount(); ++unit) {
        const WallUnitSession* session = m_sessions.session(unit);
        QMenu* cameras = show->addMenu(session->unitTitle());
        for (int camera = 1; camera <= 16; ++camera)
            cameras->addAction(session->cameraTitle(camera), this,
                               [this, index, unit, camera] { setTile(index, unit, camera); });
    }
    QAction* empty = menu.addAction(tr("Empty Tile"), this, [this, index] { emptyTile(index); });
    QAction* open = menu.addAction(tr("Open in Main Window"), this, [this, index] {
        const SessionRequest request = openRequest(index);
        if (!request.address.isEmpty())
            Q_EMIT openInMainWindow(request);
    });
    const bool filled = m_tiles[size_t(index)].camera != 0;
    empty->setEnabled(filled);
    open->setEnabled(filled);
    menu.exec(where);
}

SessionRequest WallWindow::openRequest(int tile) const
{
    if (tile < 0 || tile >= WallGridShape::MaxTiles)
        return {};
    const TileUse& use = m_tiles[size_t(tile)];
    const WallUnitSession* session = m_sessions.session(use.unit);
    if (!session || use.camera == 0)
        return {};
    // Read as a connection file naming the unit and the camera would be, then asked for live pictures.
    const QByteArray tokens = session->unit().connectText().toUtf8() + ' ' + QByteArray::number(use.camera);
    const ConnectionFile file = ConnectionFile::Parse(tokens);
    if (!file.isRead())
        return {};
    SessionRequest request = file.request();
    request.mode = SessionRequest::HighestResolution;
    if (!session->unit().userName.isEmpty() && session->hasPassword()) {
        request.userName = session->unit().userName;
        request.password = QString::fromLatin1(session->password());
        request.connectionFileCredentials = true;
    }
    return request;
}

void WallWindow::askPassword(int unit)
{
    WallUnitSession* session = m_sessions.session(unit);
    if (!session)
        return;
    // One question per unit, however many of its tiles are on the wall.
    if (QInputDialog* open = passwordQuestion(unit)) {
        open->raise();
        return;
    }
    auto* question = new QInputDialog(this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowTitle(tr("Login refused"));
    question->setLabelText(
        tr("%1 refused the login of %2. Password:").arg(session->unitTitle(), session->unit().userName));
    question->setTextEchoMode(QLineEdit::Password);
    question->setAccessibleName(tr("Password for %1").arg(session->unitTitle()));
    connect(question, &QInputDialog::textValueSelected, this,
            [this, unit](const QString& text) { setPassword(unit, text.toLatin1()); });
    m_questions[unit] = question;
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("Wall : asking for the password of %1").arg(session->unit().connectText()));
    question->open();
}

QInputDialog* WallWindow::passwordQuestion(int unit) const
{
    const auto found = m_questions.find(unit);
    return found == m_questions.end() ? nullptr : found->second.data();
}

void WallWindow::askAddUnit()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Add Unit by Address"));
    auto* form = new QFormLayout(&dialog);
    auto* address = new QLineEdit(&dialog);
    auto* user = new QLineEdit(&dialog);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    address->setMaxLength(SessionRequest::AddressLimit);
    user->setMaxLength(SessionRequest::CredentialLimit);
    password->setMaxLength(SessionRequest::CredentialLimit);
    address->setAccessibleName(tr("Address"));
    user->setAccessibleName(tr("User name"));
    password->setAccessibleName(tr("Password"));
    form->addRow(tr("Address"), address);
    form->addRow(tr("User name"), user);
    form->addRow(tr("Password"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || address->text().trimmed().isEmpty())
        return;
    const WallUnitTree::Entry entry = WallUnitTree::ParseAddress(address->text());
    const int unit = addUnit(WallUnitAddress{entry.address, entry.port, user->text(), {}});
    if (!password->text().isEmpty())
        setPassword(unit, password->text().toLatin1());
    password->clear();
}

void WallWindow::askPlayAllFrom()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Play all from"));
    auto* form = new QFormLayout(&dialog);
    auto* when = new QDateTimeEdit(QDateTime::currentDateTime().addSecs(-60), &dialog);
    when->setCalendarPopup(true);
    when->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    when->setAccessibleName(tr("Date and time"));
    form->addRow(tr("Date and time"), when);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() == QDialog::Accepted)
        playAllFrom(when->dateTime());
}

void WallWindow::playAllFrom(const QDateTime& when)
{
    // Typed times go to the unit as typed, never shifted by a zone: the local wall-clock fields.
    const QDateTime asTyped(when.date(), when.time(), Qt::UTC);
    UnitClock::UnitTime from;
    from.seconds = qint32(asTyped.toSecsSinceEpoch());
    from.flags = UnitClock::DstUnknownFlag;
    m_sessions.playAllFrom(from);
    m_differenceTimer.start();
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
    for (int i = 0; i < m_grid->tileCount(); ++i)
        if (m_tiles[size_t(i)].camera != 0)
            uses.push_back(WallTileUse{m_tiles[size_t(i)].unit, m_tiles[size_t(i)].camera, {}});
    const std::optional<qint64> difference = m_sessions.largestDifference(uses);
    m_difference->setText(difference ? tr("Largest difference between tiles: %1 s").arg(*difference) : QString());
}

void WallWindow::closeEvent(QCloseEvent* event)
{
    // A closed wall keeps no connection open.
    for (int i = 0; i < m_sessions.unitCount(); ++i)
        m_sessions.session(i)->stop();
    QMainWindow::closeEvent(event);
}

void WallWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_pushTimer.start();
}

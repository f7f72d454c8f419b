// The wall window's menus and the small dialogs behind them.
#include "dialogs/MessageBox.h"
#include "discovery/Discovery.h"
#include "discovery/Favourites.h"
#include "discovery/RecentAddresses.h"
#include "protocol/Ports.h"
#include "video/DisplayMode.h"
#include "wall/WallRecentList.h"
#include "wall/ui/WallTilePlacement.h"
#include "wall/ui/WallUnitTree.h"
#include "wall/ui/WallWindow.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

namespace {

// A dialog of a few labelled fields with OK and Cancel.
class FieldsDialog : public QDialog
{
public:
    // The form layout is created with the dialog as its owner.
    FieldsDialog(QWidget* parent, const QString& title) : QDialog(parent), m_form(new QFormLayout(this))
    {
        setWindowTitle(title);
    }
    template <typename Field>
    Field* add(const QString& label, Field* field)
    {
        field->setParent(this);
        field->setAccessibleName(label);
        m_form->addRow(label, field);
        return field;
    }
    bool ask()
    {
        // The buttons are added when asking, so they come after every field already added.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        m_form->addRow(buttons);
        // Blocks until OK or Cancel; true only for OK.
        return exec() == QDialog::Accepted;
    }

private:
    QFormLayout* m_form;
};

QString WallFilter()
{
    // The file dialog filter matches the wall file suffix.
    return WallWindow::tr("Camera walls (*.%1)").arg(QLatin1String(WallDocument::FileSuffix));
}

} // namespace

void WallWindow::buildMenus()
{
    QMenu* wall = menuBar()->addMenu(tr("&Wall"));
    wall->addAction(tr("Open Wall..."), QKeySequence::Open, this, &WallWindow::askOpenWall);
    QMenu* recent = wall->addMenu(tr("Recent Walls"));
    // Rebuilt each time the menu opens, so walls opened or saved since then appear.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentWalls(recent); });
    wall->addAction(tr("Save Wall"), QKeySequence::Save, this, [this] { askSaveWall(false); });
    wall->addAction(tr("Save Wall As..."), QKeySequence::SaveAs, this, [this] { askSaveWall(true); });
    wall->addSeparator();
    wall->addAction(tr("Add Unit by Address..."), this, &WallWindow::askAddUnit);
    // Finding units on the network is offered only when a discovery was given.
    if (m_sources.discovery)
        wall->addAction(tr("Find Units on the Network"), m_sources.discovery, &Discovery::LocateUnitsOnSubnet);
    wall->addSeparator();
    wall->addAction(tr("Close"), this, &QWidget::close);

    QMenu* pages = menuBar()->addMenu(tr("&Page"));
    buildGridMenu(pages);
    pages->addSeparator();
    pages->addAction(tr("New Page"), this, &WallWindow::addPage);
    pages->addAction(tr("Delete Page"), this, &WallWindow::removePage);
    pages->addAction(tr("Next Page"), QKeySequence(Qt::CTRL | Qt::Key_PageDown), this,
                     [this] { showPage((m_page + 1) % int(m_document.pages().size())); });
    pages->addAction(tr("Previous Page"), QKeySequence(Qt::CTRL | Qt::Key_PageUp), this, [this] {
        const int count = int(m_document.pages().size());
        // Adding count keeps the remainder non-negative: from page 0 of 3, (0 + 3 - 1) % 3 gives
        // page 2.
        showPage((m_page + count - 1) % count);
    });
    pages->addSeparator();
    m_tourAction = pages->addAction(tr("Tour"));
    m_tourAction->setCheckable(true);
    // Checking the action starts the tour, and unchecking it stops the tour.
    connect(m_tourAction, &QAction::toggled, this, [this](bool on) {
        if (on)
            m_tour.start();
        else
            m_tour.stop();
    });
    pages->addAction(tr("Tour Interval..."), this, &WallWindow::askTourSeconds);

    QMenu* play = menuBar()->addMenu(tr("P&lay"));
    play->addAction(tr("Play all from..."), this, &WallWindow::askPlayAllFrom);
    play->addAction(tr("Live"), this, &WallWindow::liveAll);
}

void WallWindow::buildGridMenu(QMenu* menu)
{
    QMenu* grids = menu->addMenu(tr("Grid"));
    // One square grid for each side from 1 to MaxSide, named as the tile placement names it.
    for (int side = 1; side <= WallGrid::MaxSide; ++side) {
        const WallGrid grid = *WallGrid::Columns(side, side);
        grids->addAction(WallTilePlacement::Name(grid), this, [this, grid] { setGrid(grid); });
    }
    grids->addAction(tr("Columns and Rows..."), this, &WallWindow::askColumnsAndRows);
    QMenu* layouts = menu->addMenu(tr("Layout"));
    // One entry for each display mode's layout.
    for (int mode = 0; mode < Layouts::DisplayModeCount; ++mode) {
        const WallGrid grid = WallGrid::Layout(Layouts::DisplayMode(mode));
        layouts->addAction(WallTilePlacement::Name(grid), this, [this, grid] { setGrid(grid); });
    }
}

void WallWindow::fillRecentWalls(QMenu* menu)
{
    menu->clear();
    const QStringList walls =
        m_sources.recentStorePath.isEmpty() ? QStringList() : WallRecentList(m_sources.recentStorePath).walls();
    for (const QString& path : walls)
        menu->addAction(path, this, [this, path] { openWall(path); });
    // A placeholder entry is disabled when there are no recent walls, so the menu still opens and
    // shows why it is empty.
    menu->setEnabled(true);
    if (walls.isEmpty())
        menu->addAction(tr("No recent walls"))->setEnabled(false);
}

void WallWindow::askOpenWall()
{
    // The tour is paused while the file dialog is open and resumed after it closes.
    m_tour.pause();
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Wall"), QString(), WallFilter());
    m_tour.resume();
    if (!path.isEmpty())
        openWall(path);
}

void WallWindow::askSaveWall(bool choosePath)
{
    QString path = m_path;
    // Save with a known path writes at once. Save As, or a wall not yet saved, asks for a path
    // first.
    if (choosePath || path.isEmpty()) {
        m_tour.pause();
        path = QFileDialog::getSaveFileName(this, tr("Save Wall"), m_path, WallFilter());
        m_tour.resume();
        if (path.isEmpty())
            return;
        const QString suffix = QLatin1Char('.') + QLatin1String(WallDocument::FileSuffix);
        // A name typed without the wall suffix has it appended, e.g. "lobby" becomes "lobby."
        // followed by the suffix.
        if (!path.endsWith(suffix))
            path += suffix;
    }
    saveWall(path);
}

void WallWindow::askAddUnit()
{
    m_tour.pause();
    FieldsDialog dialog(this, tr("Add Unit by Address"));
    auto* address = dialog.add(tr("Address"), new QLineEdit);
    auto* name = dialog.add(tr("Name"), new QLineEdit);
    auto* user = dialog.add(tr("User name"), new QLineEdit);
    auto* password = dialog.add(tr("Password"), new QLineEdit);
    // The field lengths are capped at the limits the document and session requests allow.
    address->setMaxLength(WallDocument::MaxAddressLength);
    name->setMaxLength(WallDocument::MaxNameLength);
    user->setMaxLength(WallDocument::MaxUserNameLength);
    password->setMaxLength(SessionRequest::CredentialLimit);
    password->setEchoMode(QLineEdit::Password);
    const bool accepted = dialog.ask();
    m_tour.resume();
    // A cancelled dialog or a blank address adds nothing.
    if (!accepted || address->text().trimmed().isEmpty())
        return;
    const WallUnitTree::Entry entry = WallUnitTree::ParseAddress(address->text());
    // With no port in the address, the unit's default port is used.
    const int unit =
        addUnit(WallUnit{entry.address, entry.port ? entry.port : Ports::DefaultUnitPort, user->text(), name->text()});
    if (unit < 0) {
        warn(tr("\"%1\" is not an address a unit can have.").arg(address->text()));
        return;
    }
    // A typed password is also offered to the store (keep), which takes it only when a user name
    // was given.
    if (!password->text().isEmpty())
        setPassword(unit, password->text().toLatin1(), true);
    // The field's copy of the password is emptied once it has been handed on.
    password->clear();
}

void WallWindow::askPlayAllFrom()
{
    m_tour.pause();
    FieldsDialog dialog(this, tr("Play all from"));
    // Starts one minute before now.
    auto* when = dialog.add(tr("Date and time"), new QDateTimeEdit(QDateTime::currentDateTime().addSecs(-60)));
    when->setCalendarPopup(true);
    when->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const bool accepted = dialog.ask();
    m_tour.resume();
    if (accepted)
        playAllFrom(when->dateTime());
}

void WallWindow::askTourSeconds()
{
    m_tour.pause();
    FieldsDialog dialog(this, tr("Tour Interval"));
    auto* seconds = dialog.add(tr("Seconds per page (0: no tour)"), new QSpinBox);
    // 0 seconds means no tour, as the label says.
    seconds->setRange(0, WallDocument::MaxTourSeconds);
    seconds->setValue(m_document.tourSeconds());
    const bool accepted = dialog.ask();
    m_tour.resume();
    if (accepted)
        setTourSeconds(seconds->value());
}

void WallWindow::askColumnsAndRows()
{
    m_tour.pause();
    FieldsDialog dialog(this, tr("Columns and Rows"));
    auto* columns = dialog.add(tr("Columns"), new QSpinBox);
    auto* rows = dialog.add(tr("Rows"), new QSpinBox);
    const WallGrid& grid = page().grid;
    for (QSpinBox* box : {columns, rows})
        box->setRange(1, WallGrid::MaxSide);
    // A layout has no plain columns and rows, so 2 by 2 is offered then.
    columns->setValue(grid.isLayout() ? 2 : grid.columns());
    rows->setValue(grid.isLayout() ? 2 : grid.rows());
    const bool accepted = dialog.ask();
    m_tour.resume();
    if (accepted)
        if (const std::optional<WallGrid> chosen = WallGrid::Columns(columns->value(), rows->value()))
            setGrid(*chosen);
}

void WallWindow::warn(const QString& text)
{
    MessageBox::show(this, tr("Camera Wall"), text, QMessageBox::Warning);
}

void WallWindow::fillTree()
{
    QList<WallUnitTree::Entry> favourites;
    // Favourites are listed only when the file is set and loads.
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
    // The Added group is rebuilt last, from the document's units.
    fillAddedUnits();
}

void WallWindow::fillAddedUnits()
{
    QList<WallUnitTree::Entry> added;
    for (const WallUnit& unit : m_document.units())
        added << WallUnitTree::Entry{unit.address, unit.port, unit.displayName};
    m_tree->setGroup(WallUnitTree::Added, added);
    // setGroup replaces the groups' items, so each session's camera titles are set again on every
    // listing of its unit.
    for (int i = 0; i < m_sessions.unitCount(); ++i)
        refreshUnit(i);
}

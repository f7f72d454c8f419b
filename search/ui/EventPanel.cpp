/*
 * Builds the event panel's widgets and keeps them in step with an EventSearch. Each operator
 * action is passed to the search, and the search's signals drive the redraw. The constructor
 * builds the filter page (type boxes, state radios, period fields, camera boxes) and the list page
 * (a QTreeWidget). It then connects the buttons to the search, and the search's changed,
 * rowsChanged, boundTextsSet and focusField signals to render, fillRows, showBoundTexts and the
 * period fields. fillRows rebuilds the list from the search's rows, and m_keepRow and m_keepFocus
 * carry the selected row and the focus across each clear; render resets m_keepRow on the filter
 * page. Arrow and page keys pressed in the list are caught by eventFilter and become search
 * requests.
 */
#include "search/ui/EventPanel.h"

#include "search/EventSearch.h"
#include "search/ui/CameraChoice.h"
#include "search/ui/NamedButton.h"
#include "search/ui/OverlayPlacement.h"
#include "search/ui/PeriodFields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The glyphs of the event image list by image index: alarm and system, activity, power, time change,
// panic, keyword, camera failure.
QIcon Glyph(int index)
{
    // One colour per image index; qBound clamps any index outside 0..6, so -1 paints the first
    // colour and 9 paints the last.
    static const QColor colours[] = {QColor(200, 40, 40),  QColor(40, 160, 60), QColor(230, 160, 20),
                                     QColor(60, 110, 200), QColor(160, 0, 160), QColor(20, 150, 160),
                                     QColor(90, 90, 90)};
    // A new QPixmap's contents are undefined, so it is filled transparent first; the corners
    // outside the circle then stay see-through.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[qBound(0, index, 6)]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 12, 12);
    // A fresh pixmap is painted on each call, and fillRows calls this once per row.
    return QIcon(pixmap);
}

// Names the box the way NamedButton names buttons, so the box can be looked up by its object name.
QCheckBox* CheckBox(const QString& text, const char* name, QWidget* parent, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

} // namespace

// The search gets the screen's date format before any widget is built and before
// SetupInitialEventFilter runs at the end.
EventPanel::EventPanel(EventSearch& search, QWidget* parent) : QFrame(parent), m_search(search)
{
    setObjectName(QStringLiteral("pnlEvents"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_search.setDateFormat(PeriodFields::ScreenDateFormat(*this));

    auto* column = new QVBoxLayout(this);
    m_lblEventFilter = new QLabel(tr("Event Filter"), this);
    m_lblEventFilter->setObjectName(QStringLiteral("lblEventFilter"));
    m_lblEventLog = new QLabel(tr("Event Log"), this);
    m_lblEventLog->setObjectName(QStringLiteral("lblEventLog"));
    column->addWidget(m_lblEventFilter);
    column->addWidget(m_lblEventLog);
    // buildFilterPage reads the search's current filter for the boxes' starting checks. It also
    // creates m_period, which the List lambda and the focusField connection below rely on.
    buildFilterPage();
    column->addWidget(m_pnlFilter);
    // Creates m_list. It is added to the column only after the button rows are built, and the
    // lambdas and eventFilter below use it.
    buildListPage();

    auto* buttons = new QHBoxLayout;
    m_cmdEventFilter = NamedButton(tr("Filter"), "cmdEventFilter", this);
    m_cmdEventList = NamedButton(tr("List"), "cmdEventList", this);
    m_cmdEventClose = NamedButton(tr("Close"), "cmdEventClose", this);
    buttons->addWidget(m_cmdEventFilter);
    buttons->addWidget(m_cmdEventList);
    buttons->addWidget(m_cmdEventClose);
    // The column runs: the two captions, the filter page, the list (stretch 1), an empty stretch,
    // the paging row, the replay row, and last the Filter/List/Close row.
    column->addWidget(m_list, 1);
    // Takes the room the list leaves on the filter page, so that the filter keeps together at the top.
    column->addStretch(0);
    auto* paging = new QHBoxLayout;
    m_cmdEventPrevious = NamedButton(QStringLiteral("<<"), "cmdEventPrevious", this);
    m_cmdEventNext = NamedButton(QStringLiteral(">>"), "cmdEventNext", this);
    m_cboUpdateImages = CheckBox(tr("Auto Update"), "cboUpdateImages", this, true);
    paging->addWidget(m_cmdEventPrevious);
    paging->addWidget(m_cmdEventNext);
    paging->addWidget(m_cboUpdateImages);
    column->addLayout(paging);
    auto* replay = new QHBoxLayout;
    m_cmdEventGrabImage = NamedButton(tr("Still"), "cmdEventGrabImage", this);
    m_cmdEventPlayImage = NamedButton(tr("Play"), "cmdEventPlayImage", this);
    m_cmdEventCopy = NamedButton(tr("Copy"), "cmdEventCopy", this);
    replay->addWidget(m_cmdEventGrabImage);
    replay->addWidget(m_cmdEventPlayImage);
    replay->addWidget(m_cmdEventCopy);
    column->addLayout(replay);
    column->addLayout(buttons);

    connect(m_cmdEventFilter, &QPushButton::clicked, &m_search, &EventSearch::cmdEventFilterClick);
    // The From and To texts, each with whether its mask is satisfied, are read from the period
    // fields when List is clicked.
    connect(m_cmdEventList, &QPushButton::clicked, this,
            [this] { m_search.cmdEventListClick(m_period->texts(true), m_period->texts(false)); });
    connect(m_cmdEventClose, &QPushButton::clicked, &m_search, &EventSearch::cmdEventCloseClick);
    connect(m_cmdEventNext, &QPushButton::clicked, &m_search, &EventSearch::RequestNextEventPage);
    connect(m_cmdEventPrevious, &QPushButton::clicked, &m_search, &EventSearch::RequestPreviousEventPage);
    // This is connected to clicked rather than toggled. clicked fires only for the operator, so
    // render's setChecked on this box is not echoed back to the search.
    connect(m_cboUpdateImages, &QCheckBox::clicked, this,
            [this](bool on) { m_search.cboUpdateImagesClick(on, selectedRow()); });
    // Still, Play and Copy pass the selected row, which is -1 when nothing is selected.
    connect(m_cmdEventGrabImage, &QPushButton::clicked, this,
            [this] { m_search.cmdEventGrabImageClick(selectedRow()); });
    connect(m_cmdEventPlayImage, &QPushButton::clicked, this,
            [this] { m_search.cmdEventPlayImageClick(selectedRow()); });
    connect(m_cmdEventCopy, &QPushButton::clicked, this, [this] { m_search.cmdEventCopyClick(selectedRow()); });

    connect(&m_search, &EventSearch::changed, this, &EventPanel::render);
    connect(&m_search, &EventSearch::rowsChanged, this, &EventPanel::fillRows);
    connect(&m_search, &EventSearch::boundTextsSet, this, &EventPanel::showBoundTexts);
    // The search names a field by index 0..3, in PeriodFields order, and that field takes the
    // focus.
    connect(&m_search, &EventSearch::focusField, m_period, &PeriodFields::focusField);
    // Every connection is already made, so signals the search emits while setting up reach render
    // and fillRows. The explicit render then covers the case where it emits none.
    m_search.SetupInitialEventFilter();
    render();
}

// The placement is parented to this panel, so the panel owns it and deletes it; no pointer to it
// is kept.
void EventPanel::floatOver(QWidget& anchor)
{
    new OverlayPlacement(*this, anchor);
}

QLineEdit* EventPanel::field(int index) const
{
    return m_period->field(index);
}

QCheckBox* EventPanel::cameraBox(int camera) const
{
    return m_cameras->cameraBox(camera);
}

// The second "9" box, reached by box index because cameraBox(9) gives the first row's "9".
QCheckBox* EventPanel::cameraBox9b() const
{
    return m_cameras->box(CameraBoxes::Box9b);
}

void EventPanel::buildFilterPage()
{
    m_pnlFilter = new QWidget(this);
    m_pnlFilter->setObjectName(QStringLiteral("pnlEventFilter"));
    auto* page = new QVBoxLayout(m_pnlFilter);
    page->setContentsMargins(0, 0, 0, 0);

    // Each starting check uses the same bits that typeBoxClicked writes: 0x1 System, 0x2 Activity,
    // 0x4 Alarm, 0x8 Keyword. For example, types 0x5 checks System and Alarm.
    const quint32 types = m_search.filter().types;
    auto* typeRow = new QHBoxLayout;
    m_chkTypeAlarm = CheckBox(tr("Alarm"), "chkTypeAlarm", m_pnlFilter, types & 0x4);
    m_chkTypeActivity = CheckBox(tr("Activity"), "chkTypeActivity", m_pnlFilter, types & 0x2);
    m_chkTypeSystem = CheckBox(tr("System"), "chkTypeSystem", m_pnlFilter, types & 0x1);
    m_chkTypeKeyword = CheckBox(tr("Keyword"), "chkTypeKeyword", m_pnlFilter, types & 0x8);
    // A click on any type box recomputes the whole mask from all four boxes.
    for (QCheckBox* box : {m_chkTypeAlarm, m_chkTypeActivity, m_chkTypeSystem, m_chkTypeKeyword}) {
        typeRow->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &EventPanel::typeBoxClicked);
    }
    page->addLayout(typeRow);

    auto* stateRow = new QHBoxLayout;
    m_rdoStateOff = new QRadioButton(tr("Off"), m_pnlFilter);
    m_rdoStateOff->setObjectName(QStringLiteral("rdoStateOff"));
    m_rdoStateOn = new QRadioButton(tr("On"), m_pnlFilter);
    m_rdoStateOn->setObjectName(QStringLiteral("rdoStateOn"));
    m_rdoStateBoth = new QRadioButton(tr("Both"), m_pnlFilter);
    m_rdoStateBoth->setObjectName(QStringLiteral("rdoStateBoth"));
    // On is the starting choice. The three radios share m_pnlFilter as their parent, so Qt's
    // auto-exclusivity keeps exactly one of them checked.
    m_rdoStateOn->setChecked(true);
    stateRow->addWidget(new QLabel(tr("State"), m_pnlFilter));
    for (QRadioButton* button : {m_rdoStateOff, m_rdoStateOn, m_rdoStateBoth}) {
        stateRow->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &EventPanel::stateClicked);
    }
    page->addLayout(stateRow);

    m_period = new PeriodFields(80, m_pnlFilter);
    page->addWidget(m_period);

    // Caption, box prefix chkEventCam, the link names Label1 and Label3, and an empty colour so
    // the links use the palette's.
    m_cameras = new CameraChoice({tr("Camera Select"), QStringLiteral("chkEventCam"), QStringLiteral("Label1"),
                                  QStringLiteral("Label3"), QString()},
                                 m_pnlFilter);
    m_cameras->setRowSpacing(8);
    // The filter's camera mask checks the boxes, both "9"s following bit 8. linkNines then keeps
    // the two "9"s together on later clicks.
    m_cameras->setMask(m_search.filter().cameras);
    m_cameras->linkNines();
    // Each edit sends the full mask. Only the first row's "9" counts for bit 8, so the linked "9"
    // keeps the two in agreement.
    connect(m_cameras, &CameraChoice::edited, this, [this] { m_search.setCameras(m_cameras->mask()); });
    page->addWidget(m_cameras);
}

void EventPanel::buildListPage()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("EventListView"));
    m_list->setAccessibleName(tr("Events"));
    // Column 0 holds the glyph and caption, column 1 the right-aligned state, then Title and Time.
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QString(), QString(), tr("Title"), tr("Time")});
    m_list->setRootIsDecorated(false);
    // Sorting stays off so that a row's index in the tree is the same as the search's row index,
    // which selectedRow, PlayEvent and RequestAnEventFromList depend on.
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsClickable(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnWidth(0, 18);
    m_list->setColumnWidth(1, 18);
    m_list->setColumnWidth(2, 84);
    m_list->setColumnWidth(3, 112);
    m_list->setMinimumWidth(250);
    // The panel sees the list's key presses before the tree does, so eventFilter can replace the
    // tree's own arrow and page navigation.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemClicked, this, &EventPanel::listClick);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double-click plays the event only while the search shows the list.
        if (m_search.view().listShown)
            m_search.PlayEvent(m_list->indexOfTopLevelItem(item));
    });
}

int EventPanel::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Selection is single, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void EventPanel::selectRow(int row)
{
    // A row the list does not have is ignored; this covers -1 from the search, or row 9 when a
    // page holds 5 rows.
    if (row < 0 || row >= m_list->topLevelItemCount())
        return;
    // Setting the current item moves the keyboard cursor, and setSelected marks the row as well.
    m_list->setCurrentItem(m_list->topLevelItem(row));
    m_list->topLevelItem(row)->setSelected(true);
}

void EventPanel::listClick()
{
    if (!m_search.view().listShown)
        return;
    // The clicked row goes to the search with step 0, and the row the search returns is the one
    // selected, which may differ from the clicked one.
    const int row = m_search.RequestAnEventFromList(selectedRow(), 0);
    selectRow(row);
}

bool EventPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so the tree's own Up/Down/Page handling never runs for
    // these four keys.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            // While the list is not shown, Up and Down are still swallowed but do nothing.
            if (!m_search.view().listShown)
                return true;
            // The search gets the current row and a step of +1 for Down or -1 for Up, then picks
            // the row to select.
            selectRow(m_search.RequestAnEventFromList(selectedRow(), key == Qt::Key_Down ? 1 : -1));
            return true;
        // Page Down and Page Up go to the search whether or not the list is shown.
        case Qt::Key_PageDown:
            m_search.RequestNextEventPage();
            return true;
        case Qt::Key_PageUp:
            m_search.RequestPreviousEventPage();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void EventPanel::render()
{
    const EventSearch::View& view = m_search.view();
    const bool filterPage = view.page == EventSearch::Page::Filter;
    const bool listPage = view.page == EventSearch::Page::List;
    // The Closed page hides the whole panel. Filter and List each show their own caption and part.
    setVisible(view.page != EventSearch::Page::Closed);
    m_lblEventFilter->setVisible(filterPage);
    m_pnlFilter->setVisible(filterPage);
    m_lblEventLog->setVisible(listPage);
    // The list stays on screen while a page is fetched (its rows are replaced when the page is complete), so
    // that it keeps the keyboard focus and Page Down and Page Up go on working.
    m_list->setVisible(listPage);
    // The Keyword type box appears only when the search reports keywords as available; its bit
    // stays in the mask either way.
    m_chkTypeKeyword->setVisible(m_search.KeywordAvailable());
    for (QWidget* w : {static_cast<QWidget*>(m_cmdEventNext), static_cast<QWidget*>(m_cmdEventPrevious),
                       static_cast<QWidget*>(m_cboUpdateImages), static_cast<QWidget*>(m_cmdEventGrabImage),
                       static_cast<QWidget*>(m_cmdEventPlayImage)})
        w->setVisible(listPage);
    // Copy needs both the list page and the view's copyShown.
    m_cmdEventCopy->setVisible(listPage && view.copyShown);
    m_cmdEventNext->setEnabled(view.nextEnabled);
    m_cmdEventPrevious->setEnabled(view.previousEnabled);
    // setChecked does not emit clicked, so this does not call cboUpdateImagesClick.
    m_cboUpdateImages->setChecked(view.autoUpdate);
    m_cmdEventGrabImage->setEnabled(view.stillPlayEnabled);
    m_cmdEventPlayImage->setEnabled(view.stillPlayEnabled);

    if (filterPage) {
        // A new search starts at its first row.
        m_keepRow = -1;
        // The camera boxes are laid out for the unit's camera count on each render of the filter
        // page.
        m_cameras->arrange(EventSearch::DisplayEventFilterCameras(m_search.CameraCount()));
    }
}

void EventPanel::fillRows()
{
    // Paging keeps the selected position and the focus, so the keys go on working: the list is emptied
    // when a page is complete and filled right after, so both are remembered across the empty list.
    if (const int selected = selectedRow(); selected >= 0)
        m_keepRow = selected;
    // ORed so that focus the list had before the emptying signal is not lost when the list is
    // refilled.
    m_keepFocus = m_keepFocus || m_list->hasFocus();
    m_list->clear();
    // An empty row set leaves m_keepRow and m_keepFocus as they are, for the fill that follows.
    if (m_search.rows().isEmpty())
        return;
    for (const EventRows::Row& row : m_search.rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setIcon(0, Glyph(row.imageIndex));
        item->setText(0, row.caption);
        item->setText(1, row.state);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, row.title);
        item->setText(3, row.time);
        for (int column = 0; column < 4; ++column)
            item->setToolTip(column, row.toolTip);
    }
    if (m_keepRow >= 0)
        selectRow(qMin(m_keepRow, m_list->topLevelItemCount() - 1));
    if (m_keepFocus)
        m_list->setFocus();
    // The focus is carried over for one fill only.
    m_keepFocus = false;
}

void EventPanel::showBoundTexts(bool from, const QString& time, const QString& date)
{
    // from picks the From row, otherwise the To row.
    m_period->setTexts(from, time, date);
}

void EventPanel::typeBoxClicked()
{
    // For example, System and Alarm checked give 0x1 | 0x4 = 0x5. Keyword is read even while its
    // box is hidden.
    quint32 types = 0;
    types |= m_chkTypeSystem->isChecked() ? 0x1u : 0u;
    types |= m_chkTypeActivity->isChecked() ? 0x2u : 0u;
    types |= m_chkTypeAlarm->isChecked() ? 0x4u : 0u;
    types |= m_chkTypeKeyword->isChecked() ? 0x8u : 0u;
    m_search.setTypes(types);
}

void EventPanel::stateClicked()
{
    // Off sends 1, On sends 2, and anything else (Both) sends 3.
    m_search.setState(m_rdoStateOff->isChecked() ? 1 : (m_rdoStateOn->isChecked() ? 2 : 3));
}

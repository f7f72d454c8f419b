/*
 * A fixed-size dialog for the POS text search. A read-only memo sits at the top, then a filter
 * panel and a results panel sharing one grid cell, then Filter/Results/Close buttons. Operator
 * actions go to PosSearch with the field texts, search text and camera check states. The search's
 * changed, rowsChanged, textCleared, camerasArranged and focusField signals drive render,
 * fillRows, ClearText, arrangeCameras and the period fields. Stopping a running search is first
 * asked through the YesNoQuestion, and the title bar's close goes the same way as the Close
 * button.
 */
#include "search/ui/TfrmPOS.h"

#include "search/ui/CameraChoice.h"
#include "search/ui/NamedButton.h"
#include "search/ui/PeriodFields.h"
#include "session/GotoTime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor Background(51, 51, 102);

} // namespace

// Uses the dialog's own m_messageBox for the stop question; the other constructor accepts any
// YesNoQuestion.
TfrmPOS::TfrmPOS(PosSearch& search, QWidget* parent) : TfrmPOS(search, m_messageBox, parent) {}

TfrmPOS::TfrmPOS(PosSearch& search, YesNoQuestion& question, QWidget* parent)
    : QDialog(parent), m_search(search), m_question(question)
{
    setObjectName(QStringLiteral("frmPOS"));
    setWindowTitle(tr("Text"));
    // A dialog border: a fixed size, no maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // The size is fixed at ClientWidth by ClientHeight, so OpenBeside can place the dialog by its
    // frame width.
    setFixedSize(ClientWidth, ClientHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Background);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // Without autofill the window's Background colour from the palette would not be painted.
    setAutoFillBackground(true);
    m_search.setDateFormat(PeriodFields::ScreenDateFormat(*this));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setAccessibleName(tr("POS text"));
    m_memo->setReadOnly(true);
    m_memo->setFixedHeight(MemoHeight);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Fixedsys is used when installed, otherwise the system's fixed font. A fixed pitch and NoWrap
    // keep columned text lined up.
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::TypeWriter);
    if (!QFontDatabase::hasFamily(fixed.family()))
        fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_memo->setFont(fixed);
    QPalette memoColours = m_memo->palette();
    memoColours.setColor(QPalette::Base, Background);
    memoColours.setColor(QPalette::Text, Qt::white);
    m_memo->setPalette(memoColours);
    column->addWidget(m_memo);

    // The results panel lies over the filter panel, with its place and size.
    auto* panels = new QGridLayout;
    buildFilterPanel();
    buildResultsPanel();
    panels->addWidget(m_pnlPOSFilter, 0, 0);
    // Both panels take cell 0,0; render shows whichever the view asks for.
    panels->addWidget(m_pnlPOSResults, 0, 0);
    column->addLayout(panels, 1);

    auto* bottom = new QHBoxLayout;
    m_cmdSelectFilter = NamedButton(tr("Filter"), "cmdSelectFilter", this);
    m_cmdSelectResults = NamedButton(tr("Results"), "cmdSelectResults", this);
    m_cmdClose = NamedButton(tr("Close"), "cmdClose", this);
    // A QButtonGroup is exclusive by default, so checking Filter or Results unchecks the other.
    m_filterResults = new QButtonGroup(this);
    for (QPushButton* button : {m_cmdSelectFilter, m_cmdSelectResults}) {
        button->setCheckable(true);
        m_filterResults->addButton(button);
    }
    m_cmdSelectFilter->setChecked(true);
    bottom->addWidget(m_cmdSelectFilter);
    bottom->addWidget(m_cmdSelectResults);
    bottom->addStretch();
    bottom->addWidget(m_cmdClose);
    column->addLayout(bottom);

    connect(m_cmdPOSSearch, &QPushButton::clicked, this, &TfrmPOS::cmdPOSSearchClick);
    connect(m_cmdSelectFilter, &QPushButton::clicked, this, &TfrmPOS::cmdSelectFilterClick);
    // Results goes straight to the search. Filter and Close first ask about stopping a running
    // search.
    connect(m_cmdSelectResults, &QPushButton::clicked, &m_search, &PosSearch::cmdSelectResultsClick);
    connect(m_cmdClose, &QPushButton::clicked, this, &TfrmPOS::cmdCloseClick);
    connect(m_cmdPosNext, &QPushButton::clicked, &m_search, &PosSearch::RequestNextPOSPage);
    connect(m_cmdPosPrevious, &QPushButton::clicked, &m_search, &PosSearch::RequestPrevPOSPage);
    // Copy and a list click pass the selected row, which is -1 when none is selected.
    connect(m_cmdPOSCopy, &QPushButton::clicked, this, [this] { m_search.StartPOSCopy(selectedRow()); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { m_search.lstPosResultsClick(selectedRow()); });

    connect(&m_search, &PosSearch::changed, this, &TfrmPOS::render);
    connect(&m_search, &PosSearch::rowsChanged, this, &TfrmPOS::fillRows);
    connect(&m_search, &PosSearch::textCleared, this, &TfrmPOS::ClearText);
    connect(&m_search, &PosSearch::camerasArranged, this, &TfrmPOS::arrangeCameras);
    connect(&m_search, &PosSearch::focusField, m_period, &PeriodFields::focusField);
    // Sixteen cameras until a unit says how many it has.
    arrangeCameras(16);
    // Both rows start at the current time before the first render.
    setNow(true);
    setNow(false);
    render();
}

void TfrmPOS::buildFilterPanel()
{
    m_pnlPOSFilter = new QWidget(this);
    m_pnlPOSFilter->setObjectName(QStringLiteral("pnlPOSFilter"));
    auto* page = new QVBoxLayout(m_pnlPOSFilter);

    auto* textRow = new QHBoxLayout;
    m_txtSearchText = new QLineEdit(tr("Keyword"), m_pnlPOSFilter);
    m_txtSearchText->setObjectName(QStringLiteral("txtSearchText"));
    m_txtSearchText->setAccessibleName(tr("Search text"));
    textRow->addWidget(m_txtSearchText, 1);
    m_cmdPOSSearch = NamedButton(tr("Search"), "cmdPOSSearch", m_pnlPOSFilter);
    textRow->addWidget(m_cmdPOSSearch);
    page->addLayout(textRow);

    // Each period field is 90 pixels wide. The Now buttons take column 3 of their row.
    m_period = new PeriodFields(90, m_pnlPOSFilter);
    QPushButton* fromNow = NamedButton(tr("Now"), "cmdSetFromNow", m_pnlPOSFilter);
    QPushButton* toNow = NamedButton(tr("Now"), "cmdSetToNow", m_pnlPOSFilter);
    m_period->addToRow(true, fromNow);
    m_period->addToRow(false, toNow);
    connect(fromNow, &QPushButton::clicked, this, [this] { setNow(true); });
    connect(toNow, &QPushButton::clicked, this, [this] { setNow(false); });
    page->addWidget(m_period);

    // The links are coloured white to show on the dark background.
    m_cameras = new CameraChoice({tr("Cameras"), QStringLiteral("chkPosCam"), QStringLiteral("lblSelectCamsAll"),
                                  QStringLiteral("lblSelectCamsNone"), QStringLiteral("white")},
                                 m_pnlPOSFilter);
    page->addWidget(m_cameras);
    // The stretch keeps the filter controls together at the top of the panel.
    page->addStretch();
}

void TfrmPOS::buildResultsPanel()
{
    m_pnlPOSResults = new QWidget(this);
    m_pnlPOSResults->setObjectName(QStringLiteral("pnlPOSResults"));
    auto* page = new QVBoxLayout(m_pnlPOSResults);
    m_list = new QTreeWidget(m_pnlPOSResults);
    m_list->setObjectName(QStringLiteral("lstPosResults"));
    m_list->setAccessibleName(tr("Found lines"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({tr("Time"), tr("Date"), tr("Cam"), tr("Text")});
    // Time, Date, Cam and Text widths, in that column order.
    const int widths[] = {60, 76, 36, 230};
    for (int c = 0; c < 4; ++c) {
        m_list->setColumnWidth(c, widths[c]);
        m_list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    page->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_cmdPosPrevious = NamedButton(tr("Previous"), "cmdPosPrevious", m_pnlPOSResults);
    m_cmdPosNext = NamedButton(tr("Next"), "cmdPosNext", m_pnlPOSResults);
    m_cmdPOSCopy = NamedButton(tr("Copy"), "cmdPOSCopy", m_pnlPOSResults);
    m_lblSearching = new QLabel(m_pnlPOSResults);
    m_lblSearching->setObjectName(QStringLiteral("lblSearching"));
    buttons->addWidget(m_cmdPosPrevious);
    buttons->addWidget(m_cmdPosNext);
    buttons->addWidget(m_cmdPOSCopy);
    buttons->addWidget(m_lblSearching, 1);
    page->addLayout(buttons);
}

void TfrmPOS::arrangeCameras(int cameraCount)
{
    // The search works out the box layout from the unit's camera count.
    m_cameras->arrange(PosSearch::ArrangeCameraBoxes(cameraCount));
}

QCheckBox* TfrmPOS::cameraBox(int index) const
{
    // Takes a box index, not a camera number, unlike EventPanel::cameraBox.
    return m_cameras->box(index);
}

QLineEdit* TfrmPOS::field(int index) const
{
    return m_period->field(index);
}

void TfrmPOS::setNow(bool from)
{
    // The current local time as GotoTime field texts; a part with no value becomes an empty text.
    const GotoTime::FieldTexts texts = GotoTime::SetGotoControlsToLocalTime(QDateTime::currentDateTime(), 2);
    QLineEdit* time = m_period->field(from ? 0 : 2);
    QLineEdit* date = m_period->field(from ? 1 : 3);
    const QLocale locale;
    // The masks are set again from the current locale before the texts, so each text is entered
    // against the current separators.
    time->setInputMask(GotoTime::TimeInputMask(GotoTime::TimeSeparator(locale)));
    date->setInputMask(GotoTime::DateInputMask(GotoTime::DateSeparator(locale)));
    time->setText(texts.time.value_or(QString()));
    date->setText(texts.date.value_or(QString()));
}

int TfrmPOS::selectedRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    // The current item counts only while it is selected; otherwise the result is -1.
    return item && item->isSelected() ? m_list->indexOfTopLevelItem(item) : -1;
}

void TfrmPOS::ClearText()
{
    m_memo->clear();
}

void TfrmPOS::ShowText(const QStringList& lines)
{
    m_memo->setPlainText(lines.join(u'\n'));
}

void TfrmPOS::OpenBeside(const QWidget* mainWindow)
{
    const QScreen* screen = mainWindow ? mainWindow->screen() : this->screen();
    // With no screen, a 1024x768 area is assumed.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The main window's top; the window keeps its own fixed size.
    const int top = mainWindow ? mainWindow->frameGeometry().top() : area.top();
    // Right edge against the screen's right edge. For example, an area spanning 0..1919 with a
    // 600-pixel frame puts the left edge at 1320.
    move(area.right() + 1 - frameGeometry().width(), top);
    // Both rows are reset to now, then the search is told the dialog opened, and only then is it
    // shown and raised.
    setNow(true);
    setNow(false);
    m_search.mnuPOSClick();
    show();
    raise();
}

void TfrmPOS::setSearchOffered(bool offered)
{
    // Both panels and the Filter/Results buttons follow the flag; Close and the memo stay enabled.
    for (QWidget* searchPart : {m_pnlPOSFilter, m_pnlPOSResults, static_cast<QWidget*>(m_cmdSelectFilter),
                                static_cast<QWidget*>(m_cmdSelectResults)})
        searchPart->setEnabled(offered);
}

void TfrmPOS::showEvent(QShowEvent* event)
{
    // FormShow: the results panel takes the filter panel's place and size.
    m_pnlPOSResults->setGeometry(m_pnlPOSFilter->geometry());
    QDialog::showEvent(event);
}

void TfrmPOS::closeEvent(QCloseEvent* event)
{
    // The title bar's close is the Close button: a running search is asked about first.
    event->ignore();
    cmdCloseClick();
}

bool TfrmPOS::askStop()
{
    // The answer is the operator's yes or no to stopping the search.
    return m_question.ask(this, tr("Search"),
                          tr("Search in progress...") + QStringLiteral("\n\n") + tr("Do you want to stop searching?"));
}

void TfrmPOS::cmdPOSSearchClick()
{
    // Passes the From and To texts with their validity, the search text, and one checked flag per
    // camera box.
    m_search.cmdPOSSearchClick(m_period->texts(true), m_period->texts(false), m_txtSearchText->text(),
                               m_cameras->checked());
}

void TfrmPOS::cmdSelectFilterClick()
{
    // askStop runs only while a search is running; otherwise the search is told false without
    // asking.
    m_search.cmdSelectFilterClick(m_search.view().searchRunning && askStop());
}

void TfrmPOS::cmdCloseClick()
{
    // The dialog hides only when the search agrees to close.
    if (m_search.cmdCloseClick(m_search.view().searchRunning && askStop()))
        hide();
}

void TfrmPOS::render()
{
    const PosSearch::View& view = m_search.view();
    m_pnlPOSFilter->setVisible(view.filterPanelShown);
    m_pnlPOSResults->setVisible(view.resultsPanelShown);
    m_cmdSelectFilter->setVisible(view.filterButtonsShown);
    m_cmdSelectResults->setVisible(view.filterButtonsShown);
    (view.resultsPressed ? m_cmdSelectResults : m_cmdSelectFilter)->setChecked(true);
    m_list->setEnabled(view.listEnabled);
    m_cmdPosPrevious->setEnabled(view.previousEnabled);
    m_cmdPosNext->setEnabled(view.nextEnabled);
    m_cmdPOSCopy->setEnabled(view.copyEnabled);
    m_lblSearching->setText(view.searchingText);
    m_lblSearching->setVisible(view.searchingShown);
}

void TfrmPOS::fillRows()
{
    // The list is rebuilt in full from the search's rows.
    m_list->clear();
    for (const PosSearch::Row& row : m_search.rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        // A row's text is split on bars. The first three fields, trimmed, fill Time, Date and Cam,
        // and a line with fewer fields leaves those columns empty.
        const QStringList fields = row.text.split(u'|');
        for (int c = 0; c < 3 && c < fields.size(); ++c)
            item->setText(c, fields[c].trimmed());
        // The text column keeps the till's own spacing, and a bar the text itself holds.
        item->setText(3, QStringList(fields.mid(3)).join(u'|'));
        for (int c = 0; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
}

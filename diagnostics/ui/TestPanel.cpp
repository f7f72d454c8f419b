/*
 * Builds the service test panel as a scrolling column of buttons, labels, lists and group boxes,
 * and answers their clicks. Most handlers write a function-trace line to the debug log and then do
 * one of three things: fill a label or list from the optional Source, write the OEM number to the
 * source's store, or emit a signal for the window to act on. With no Source set, the handlers that
 * need one show empty text, an empty list or port 0, or write nothing. The static helpers that
 * format bitmap positions and the window handle hold no state, so they can be called without a
 * panel.
 */
#include "diagnostics/ui/TestPanel.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/OemVersion.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

using Diagnostics::FunctionTrace;
using Diagnostics::General;

namespace {

// Number of identical 50-character rows that Pos Text sends in one posTextAdded signal.
constexpr int PosTextLines = 50;

// The group's controls sit on a body of their own: Qt names a titled group box as the label of its direct
// children, and a screen reader would announce each of them by the group's title instead of its caption.
QGroupBox* Group(const QString& title, QWidget* parent, QVBoxLayout*& layout)
{
    auto* group = new QGroupBox(title, parent);
    auto* body = new QWidget(group);
    (new QVBoxLayout(group))->addWidget(body);
    // The caller receives the body's layout through the reference parameter and adds its controls
    // to it; the returned group is what goes into the panel.
    layout = new QVBoxLayout(body);
    // Zero margins, so the body adds no inset of its own inside the group's frame.
    layout->setContentsMargins(0, 0, 0, 0);
    return group;
}

} // namespace

TestPanel::TestPanel(QWidget* parent) : QGroupBox(tr("TEST PANEL"), parent)
{
    // The name starts with pnl, so BitmapPositions lists this panel too while it is visible.
    setObjectName(QStringLiteral("pnlTesting"));
    // Many controls beside the pictures: they scroll rather than set the window's minimum height.
    auto* scroll = new QScrollArea(this);
    // Kept for minimumSizeHint, which measures the scroll area and its contents.
    m_scroll = scroll;
    // Resizable contents follow the scroll area's width; with the horizontal bar off,
    // minimumSizeHint is what keeps the panel from being made narrower than its contents.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(scroll);
    auto* panel = new QVBoxLayout(content);
    // Returns its argument with its own type, so a button can be added and connected in one
    // expression.
    const auto add = [panel](auto* w) {
        panel->addWidget(w);
        return w;
    };

    // button() parents to the panel, but addWidget moves the widget onto the content widget,
    // because Qt layouts reparent to the widget they manage.
    connect(add(button(tr("CLOSE"), "Button1")), &QPushButton::clicked, this, &TestPanel::Button1Click);
    m_lblUDPStatus = new QLabel(content);
    m_lblUDPStatus->setObjectName(QStringLiteral("lblUDPStatus"));
    add(m_lblUDPStatus);
    // Hidden, but in the panel like its neighbours rather than on the panel's titled frame.
    QPushButton* udpPort = add(button(tr("UDP Port"), "cmdUDPPort"));
    udpPort->hide();
    connect(udpPort, &QPushButton::clicked, this, &TestPanel::cmdUDPPortClick);
    // System Status gets no connection here; the owner reaches it through cmdSystemStatus().
    m_cmdSystemStatus = add(button(tr("System Status"), "cmdSystemStatus"));

    QVBoxLayout* quadLayout = nullptr;
    QGroupBox* quads = Group(tr("Active Quad"), content, quadLayout);
    auto* quadRow = new QHBoxLayout;
    quadLayout->addLayout(quadRow);
    for (int tile = 1; tile <= 4; ++tile) {
        auto* quad = new QPushButton(QString::number(tile), quads);
        quad->setObjectName(QStringLiteral("spcmdQuad%1").arg(tile));
        quad->setAccessibleName(tr("Active Quad %1").arg(tile));
        quadRow->addWidget(quad);
        // tile is captured by value, so each button reports its own number, 1 to 4, rather than
        // the loop's last value.
        connect(quad, &QPushButton::clicked, this, [this, tile] { spcmdQuadClick(tile); });
    }
    add(quads);

    // Never enabled: the viewer has no activity detection settings of its own.
    QVBoxLayout* activityLayout = nullptr;
    QGroupBox* activity = Group(tr("Activity Detection"), content, activityLayout);
    activity->setObjectName(QStringLiteral("grpActivityDetection"));
    activityLayout->addWidget(new QCheckBox(tr("Enabled"), activity));
    activity->setEnabled(false);
    add(activity);

    connect(add(button(tr("Unit ID"), "cmdShowMAC")), &QPushButton::clicked, this, &TestPanel::cmdShowMACClick);
    m_lblMAC = new QLabel(content);
    m_lblMAC->setObjectName(QStringLiteral("lblMAC"));
    m_lblMAC->setTextInteractionFlags(Qt::TextSelectableByMouse);
    add(m_lblMAC);

    QVBoxLayout* instanceLayout = nullptr;
    QGroupBox* instances = Group(tr("Previous Instance control (required)"), content, instanceLayout);
    auto* cmdInstances = new QPushButton(tr("Instances"), instances);
    cmdInstances->setObjectName(QStringLiteral("cmdCreateInstanceList"));
    m_lstPreviousInstances = new QListWidget(instances);
    m_lstPreviousInstances->setObjectName(QStringLiteral("lstPreviousInstances"));
    m_lstPreviousInstances->setAccessibleName(tr("Instances"));
    // Capped at 60 pixels so the instance list does not push the rest of the column down.
    m_lstPreviousInstances->setMaximumHeight(60);
    auto* cmdHandle = new QPushButton(tr("Handle"), instances);
    cmdHandle->setObjectName(QStringLiteral("cmdHandle"));
    m_lblHandle = new QLabel(instances);
    m_lblHandle->setObjectName(QStringLiteral("lblHandle"));
    for (QWidget* w : {static_cast<QWidget*>(cmdInstances), static_cast<QWidget*>(m_lstPreviousInstances),
                       static_cast<QWidget*>(cmdHandle), static_cast<QWidget*>(m_lblHandle)})
        instanceLayout->addWidget(w);
    connect(cmdInstances, &QPushButton::clicked, this, &TestPanel::cmdCreateInstanceListClick);
    connect(cmdHandle, &QPushButton::clicked, this, &TestPanel::cmdHandleClick);
    add(instances);

    // UDP Check and the two check boxes after it are only created here; their effect comes from
    // whoever connects through the accessors.
    m_cmdUDPCheck = add(button(tr("UDP Check"), "cmdUDPCheck"));
    m_chkIgnoreUDPCheckReply = new QCheckBox(tr("Ignore UDP Check Reply"), content);
    m_chkIgnoreUDPCheckReply->setObjectName(QStringLiteral("chkIgnoreUDPCheckReply"));
    add(m_chkIgnoreUDPCheckReply);
    m_chkForceTCP = new QCheckBox(tr("Force TCP"), content);
    m_chkForceTCP->setObjectName(QStringLiteral("chkForceTCP"));
    add(m_chkForceTCP);
    m_cmdStopSocketRead = add(button(tr("Stop Reading from Socket"), "cmdStopSocketRead"));
    connect(m_cmdStopSocketRead, &QPushButton::clicked, this, &TestPanel::cmdStopSocketReadClick);

    QVBoxLayout* timeoutLayout = nullptr;
    QGroupBox* timeout = Group(tr("Image Timeout"), content, timeoutLayout);
    m_optIgnoreImageTimeout = new QRadioButton(tr("Ignore Image Timeout"), timeout);
    m_optDefaultImageTimeout = new QRadioButton(tr("Use Default Timeout"), timeout);
    m_optCustomImageTimeout = new QRadioButton(tr("Use Custom Timeout"), timeout);
    // The custom time-out starts as the text 40 with the Default option checked; nothing here
    // checks that the text is a number.
    m_txtCustomImageTimeout = new QLineEdit(QStringLiteral("40"), timeout);
    m_optIgnoreImageTimeout->setObjectName(QStringLiteral("optIgnoreImageTimeout"));
    m_optDefaultImageTimeout->setObjectName(QStringLiteral("optDefaultImageTimeout"));
    m_optCustomImageTimeout->setObjectName(QStringLiteral("optCustomImageTimeout"));
    m_txtCustomImageTimeout->setObjectName(QStringLiteral("txtCustomImageTimeout"));
    m_txtCustomImageTimeout->setAccessibleName(tr("Custom Timeout"));
    m_optDefaultImageTimeout->setChecked(true);
    // The three options end up as siblings on the group's body, so Qt's auto-exclusive radio
    // buttons let only one of them be checked.
    for (QWidget* w : {static_cast<QWidget*>(m_optIgnoreImageTimeout), static_cast<QWidget*>(m_optDefaultImageTimeout),
                       static_cast<QWidget*>(m_optCustomImageTimeout), static_cast<QWidget*>(m_txtCustomImageTimeout)})
        timeoutLayout->addWidget(w);
    add(timeout);

    m_chkAudioEnabled = new QCheckBox(tr("Audio Enabled"), content);
    m_chkAudioEnabled->setObjectName(QStringLiteral("chkAudioEnabled"));
    // clicked, unlike toggled, fires for user clicks and click() but not for setChecked, so code
    // that sets the box does not echo the audio signal.
    connect(m_chkAudioEnabled, &QCheckBox::clicked, this, &TestPanel::chkAudioEnabledClick);
    add(m_chkAudioEnabled);

    auto* oemRow = new QHBoxLayout;
    auto* oemLabel = new QLabel(tr("OEM"), content);
    m_txtOEM = new QSpinBox(content);
    m_txtOEM->setObjectName(QStringLiteral("txtOEM"));
    // The range is set before the connection below, so clamping the start value into range writes
    // no OEM number.
    m_txtOEM->setRange(OemVersion::Minimum, OemVersion::Maximum);
    oemLabel->setBuddy(m_txtOEM);
    oemRow->addWidget(oemLabel);
    oemRow->addWidget(m_txtOEM, 1);
    panel->addLayout(oemRow);
    // valueChanged fires on every step or keystroke, so each intermediate number is written to the
    // store in turn.
    connect(m_txtOEM, &QSpinBox::valueChanged, this, &TestPanel::txtOEMChange);

    m_lstCustomLaunchApp = new QListWidget(content);
    m_lstCustomLaunchApp->setObjectName(QStringLiteral("lstCustomLaunchApp"));
    m_lstCustomLaunchApp->setAccessibleName(tr("Custom launch"));
    m_lstCustomLaunchApp->setMaximumHeight(60);
    add(m_lstCustomLaunchApp);

    connect(add(button(tr("Get Bitmap Positions"), "cmdGetBitmapPositions")), &QPushButton::clicked, this,
            &TestPanel::cmdGetBitmapPositionsClick);
    m_memoBMPPos = new QPlainTextEdit(content);
    m_memoBMPPos->setObjectName(QStringLiteral("memoBMPPos"));
    m_memoBMPPos->setAccessibleName(tr("Bitmap Positions"));
    m_memoBMPPos->setReadOnly(true);
    // No wrapping keeps one position per visible line.
    m_memoBMPPos->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memoBMPPos->setMinimumHeight(80);
    add(m_memoBMPPos);

    connect(add(button(tr("Pos Text"), "Button2")), &QPushButton::clicked, this, &TestPanel::Button2Click);
    // The stretch takes any spare height, so the controls stay packed at the top instead of
    // spreading out.
    panel->addStretch();
}

QSize TestPanel::minimumSizeHint() const
{
    // Starts from the group box's own minimum, which counts the title and the outer layout with
    // the scroll area's own minimum inside it.
    const QSize own = QGroupBox::minimumSizeHint();
    const QWidget* content = m_scroll->widget();
    // Without contents, only the group box's own minimum applies.
    if (!content)
        return own;
    // The scroll area's own minimum is replaced by its contents' beside the scroll bar.
    const int needed = content->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width() +
                       2 * m_scroll->frameWidth();
    // Only the shortfall is added. Example: contents 200 wide, a bar 15 wide and no frame give
    // needed 215; if the scroll area reports 70, the panel grows by 145. The height is left as it
    // is because the contents scroll vertically.
    return {own.width() + std::max(0, needed - m_scroll->minimumSizeHint().width()), own.height()};
}

// The name is read as Latin-1, so the names passed here should be plain ASCII.
QPushButton* TestPanel::button(const QString& text, const char* name)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Example: lblLogo with a rectangle at (10,20) of 30 by 40 gives lblLogo : (10,20)-(40,60)
// (w:30,h:40), because left plus width is used instead of QRect::right(), which would give 39.
QString TestPanel::BitmapPositionLine(const QString& name, const QRect& rect)
{
    // Right and bottom are the first column and row past the rectangle.
    return QStringLiteral("%1 : (%2,%3)-(%4,%5) (w:%6,h:%7)")
        .arg(name)
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.left() + rect.width())
        .arg(rect.top() + rect.height())
        .arg(rect.width())
        .arg(rect.height());
}

QStringList TestPanel::BitmapPositions(const QWidget& window)
{
    QStringList lines;
    // findChildren searches recursively, so pictures and panels at any depth below the window are
    // considered.
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        const QString name = w->objectName();
        // Skips unnamed widgets and widgets hidden relative to the window, including those inside
        // a hidden parent.
        if (name.isEmpty() || !w->isVisibleTo(&window))
            continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        // A label counts as a picture only while it holds a non-null pixmap; labels that show text
        // are left out.
        const bool picture = label && !label->pixmap().isNull();
        // QLabel is itself a QFrame, so labels are excluded here and judged only by the picture
        // rule; the prefix test is case-sensitive.
        const bool panel = (qobject_cast<const QFrame*>(w) || qobject_cast<const QGroupBox*>(w)) && !label &&
                           (name.startsWith(QLatin1String("pnl")) || name.startsWith(QLatin1String("Panel")));
        if (picture || panel)
            lines << BitmapPositionLine(name, QRect(w->mapTo(&window, QPoint(0, 0)), w->size()));
    }
    return lines;
}

QString TestPanel::HandleText(quint64 handle)
{
    // Example: handle 1234 gives (1234,0x000004D2); the hexadecimal part shows only the low 32
    // bits, padded to eight upper-case digits.
    return QStringLiteral("(%1,0x%2)")
        .arg(handle)
        .arg(QString::number(quint32(handle), 16).rightJustified(8, QLatin1Char('0')).toUpper());
}

TestPanel::~TestPanel() = default;

void TestPanel::setSource(std::unique_ptr<Source> source)
{
    // Takes ownership: a new source replaces and destroys the previous one, and nullptr returns
    // the handlers to their empty results.
    m_source = std::move(source);
}

void TestPanel::Button1Click()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("Button1Click()"));
    // Only hides the panel: its controls and their state remain and reappear as they were.
    hide();
}

void TestPanel::Button2Click()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("Button2Click()"));
    // Emits PosTextLines copies of one row of digits; the panel itself keeps none of them.
    Q_EMIT posTextAdded(
        QStringList(PosTextLines, QStringLiteral("12345678901234567890123456789012345678901234567890")));
}

void TestPanel::cmdUDPPortClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdUDPPortClick()"));
    // Without a source, the logged port is 0.
    WriteDebugLine(General,
                   QStringLiteral("UDP Base Port = ") + QString::number(m_source ? m_source->udpBasePort() : 0));
}

void TestPanel::spcmdQuadClick(int tile)
{
    // The trace name is built from the tile, for example spcmdQuad3Click() for tile 3.
    WriteDebugLine(FunctionTrace, QStringLiteral("spcmdQuad%1Click()").arg(tile));
    Q_EMIT tileSelected(tile);
}

void TestPanel::cmdShowMACClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdShowMACClick()"));
    // Without a source, the label is cleared to empty text.
    m_lblMAC->setText(m_source ? m_source->unitId() : QString());
}

void TestPanel::cmdCreateInstanceListClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdCreateInstanceListClick()"));
    // Cleared first, so repeated clicks replace the list rather than append to it; without a
    // source it stays empty.
    m_lstPreviousInstances->clear();
    if (m_source)
        m_lstPreviousInstances->addItems(m_source->instances());
}

void TestPanel::cmdHandleClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdHandleClick()"));
    // Uses winId() of the top-level window, for which Qt creates a native handle if it has none
    // yet.
    m_lblHandle->setText(HandleText(quint64(window()->winId())));
}

void TestPanel::cmdStopSocketReadClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdStopSocketReadClick()"));
    // One way: the video channel reads nothing more until the program ends.
    m_cmdStopSocketRead->setEnabled(false);
    Q_EMIT stopSocketReadRequested();
}

void TestPanel::chkAudioEnabledClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("chkAudioEnabledClick()"));
    // Reads the state after the click has changed it.
    Q_EMIT audioEnabledToggled(m_chkAudioEnabled->isChecked());
}

void TestPanel::txtOEMChange(int number)
{
    WriteDebugLine(FunctionTrace, QStringLiteral("txtOEMChange()"));
    // Without a source nothing is written; the spin box keeps the number, but it is not stored.
    if (m_source)
        OemVersion::SetOEMVersion(m_source->oemStorePath(), number);
}

void TestPanel::cmdGetBitmapPositionsClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("cmdGetBitmapPositionsClick()"));
    // Measures the top-level window that holds this panel, one line per widget joined with
    // newlines.
    m_memoBMPPos->setPlainText(BitmapPositions(*window()).join(QLatin1Char('\n')));
}

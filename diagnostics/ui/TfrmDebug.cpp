/*
 * Builds the Debug window and keeps its two log panes in step with the debug log. Lines arrive
 * from DebugLog's lineWritten signal through a queued connection. Each one passes its level's
 * filter box, gets a time stamp and a colour, and is stored in m_memo1Lines and m_memo2Lines. The
 * pane widgets are written at once only while the window is visible; otherwise they are marked
 * stale and rebuilt from the stores in showEvent. The MCI and System Name buttons turn their text
 * into mciCommandRequested, or into a log line when nothing is connected.
 */
#include "diagnostics/ui/TfrmDebug.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/WindowAccessibility.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* makePane(QWidget* parent, const QString& name)
{
    // A read-only, unwrapped pane with its scroll bar always shown and black text on light grey;
    // undo is off because the panes are only appended to and cleared.
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setUndoRedoEnabled(false);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    palette.setColor(QPalette::Text, Qt::black);
    pane->setPalette(palette);
    return pane;
}

QCheckBox* makeBox(QWidget* parent, const QString& name, const QString& caption, bool checked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

void appendColoured(QPlainTextEdit* pane, const QString& line, const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is added only after existing text, so the first line leaves no empty line above
    // it.
    if (!pane->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line, format);
}

QStringList linesOf(const QPlainTextEdit* pane)
{
    // An empty document would split into one empty string, so it gives an empty list instead.
    if (pane->document()->isEmpty())
        return {};
    return pane->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TfrmDebug::TfrmDebug(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(tr("Debug"));
    WindowAccessibility::Install();

    m_memo1 = makePane(this, QStringLiteral("Memo1"));
    // The pane drops its oldest block beyond 150 lines; appendLine trims m_memo1Lines to the same
    // count.
    m_memo1->setMaximumBlockCount(Memo1MaxLines);
    m_memo2 = makePane(this, QStringLiteral("Memo2"));
    // Tall enough for 11 line spacings plus 8 pixels (184 pixels at a 16-pixel spacing), so
    // Memo2's 10 lines fit without scrolling.
    m_memo2->setFixedHeight(m_memo2->fontMetrics().lineSpacing() * (Memo2MaxLines + 1) + 8);

    // General, Bounds Check and Messages start shown; Function Trace and Timer start filtered out.
    m_chkGeneral = makeBox(this, QStringLiteral("chkGeneral"), tr("General"), true);
    m_chkFunctionTrace = makeBox(this, QStringLiteral("chkFunctionTrace"), tr("Function Trace"), false);
    m_chkBoundsCheck = makeBox(this, QStringLiteral("chkBoundsCheck"), tr("Bounds Check"), true);
    m_chkMessages = makeBox(this, QStringLiteral("chkMessages"), tr("Messages"), true);
    m_chkTimer = makeBox(this, QStringLiteral("chkTimer"), tr("Timer"), false);

    m_txtMCI = new QLineEdit(this);
    m_txtMCI->setObjectName(QStringLiteral("txtMCI"));
    m_cmdSendMCI = new QPushButton(tr("Send MCI"), this);
    m_txtSystemName = new QLineEdit(this);
    m_txtSystemName->setObjectName(QStringLiteral("txtSystemName"));
    m_cmdSystemName = new QPushButton(tr("System Name"), this);
    m_cmdClear = new QPushButton(tr("Clear"), this);

    auto* filters = new QHBoxLayout;
    for (QCheckBox* box : {m_chkGeneral, m_chkFunctionTrace, m_chkBoundsCheck, m_chkMessages, m_chkTimer})
        filters->addWidget(box);
    auto* mciRow = new QHBoxLayout;
    mciRow->addWidget(m_txtMCI, 1);
    mciRow->addWidget(m_cmdSendMCI);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_txtSystemName, 1);
    nameRow->addWidget(m_cmdSystemName);
    nameRow->addWidget(m_cmdClear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo1, 1);
    layout->addWidget(m_memo2);
    layout->addLayout(filters);
    layout->addLayout(mciRow);
    layout->addLayout(nameRow);

    connect(m_cmdSendMCI, &QPushButton::clicked, this, &TfrmDebug::cmdSendMCIClick);
    connect(m_cmdSystemName, &QPushButton::clicked, this, &TfrmDebug::cmdSystemNameClick);
    connect(m_cmdClear, &QPushButton::clicked, this, &TfrmDebug::clear);
    // Lines may be written on any thread; the panes are only touched here, on the GUI thread.
    connect(&Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::lineWritten, this, &TfrmDebug::appendLine,
            Qt::QueuedConnection);

    double factor = 1.0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        factor = scaleFactor(screen->logicalDotsPerInch());
    // Example: at 120 logical dots per inch the factor is 0.8 and the window starts at 462 by 408;
    // without a screen it stays 578 by 510 and is not moved.
    resize(int(578 * factor), int(510 * factor));
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

double TfrmDebug::scaleFactor(double pixelsPerInch)
{
    // Readings of zero or below count as 96, so there is never a division by zero.
    if (pixelsPerInch <= 0 || pixelsPerInch == 96.0)
        return 1.0;
    return 96.0 / pixelsPerInch;
}

QColor TfrmDebug::levelColour(int level)
{
    // General and any unknown level share black.
    switch (level) {
    case Diagnostics::FunctionTrace:
        return QColor(0, 128, 0);
    case Diagnostics::BoundsCheck:
        return QColor(255, 0, 0);
    case Diagnostics::Messages:
        return QColor(255, 0, 255);
    case Diagnostics::Timer:
        return QColor(255, 255, 0);
    default:
        return QColor(0, 0, 0);
    }
}

QCheckBox* TfrmDebug::filterBox(int level) const
{
    switch (level) {
    case Diagnostics::General:
        return m_chkGeneral;
    case Diagnostics::FunctionTrace:
        return m_chkFunctionTrace;
    case Diagnostics::BoundsCheck:
        return m_chkBoundsCheck;
    case Diagnostics::Messages:
        return m_chkMessages;
    case Diagnostics::Timer:
        return m_chkTimer;
    default:
        return nullptr;
    }
}

void TfrmDebug::appendLine(int level, const QString& text)
{
    // Levels without a box are always shown.
    if (const QCheckBox* box = filterBox(level); box && !box->isChecked())
        return;
    // Read once, so the clearing and appending below agree on whether the widgets are touched.
    const bool visible = isVisible();
    // Memo2 cycles through 1 to 10 lines: an eleventh empties it first.
    if (m_memo2Lines.size() >= size_t(Memo2MaxLines)) {
        m_memo2Lines.clear();
        if (visible)
            m_memo2->clear();
    }
    // Built before any pane is touched, so both panes and both stores get the same time stamp and
    // colour.
    Line line{QDateTime::currentDateTime().toString(QStringLiteral("[HH:mm:ss] ")) + text, levelColour(level)};
    if (visible) {
        // Memo1 drops its oldest line itself (maximum block count).
        appendColoured(m_memo1, line.text, line.colour);
        appendColoured(m_memo2, line.text, line.colour);
    } else {
        // Only the flag is set; the stores below still take the line, so showEvent can rebuild
        // both panes.
        m_panesStale = true;
    }
    // Memo2 gets a copy first, because the move into Memo1 leaves line empty.
    m_memo2Lines.push_back(line);
    m_memo1Lines.push_back(std::move(line));
    // Trimmed to 150 to match the pane's maximum block count, so a rebuild shows the same lines.
    if (m_memo1Lines.size() > size_t(Memo1MaxLines))
        m_memo1Lines.pop_front();
}

void TfrmDebug::showEvent(QShowEvent* event)
{
    // The panes are filled before the base showEvent, so the window never appears with outdated
    // panes.
    if (m_panesStale)
        rebuildPanes();
    QWidget::showEvent(event);
}

void TfrmDebug::rebuildPanes()
{
    m_memo1->clear();
    m_memo2->clear();
    for (const Line& line : m_memo1Lines)
        appendColoured(m_memo1, line.text, line.colour);
    for (const Line& line : m_memo2Lines)
        appendColoured(m_memo2, line.text, line.colour);
    m_panesStale = false;
}

void TfrmDebug::clear()
{
    m_memo1Lines.clear();
    m_memo2Lines.clear();
    m_memo1->clear();
    m_memo2->clear();
    // Stores and widgets are both empty now, so no rebuild is pending.
    m_panesStale = false;
}

QStringList TfrmDebug::memo1Lines() const
{
    QStringList out;
    for (const Line& line : m_memo1Lines)
        out << line.text;
    return out;
}

QStringList TfrmDebug::memo2Lines() const
{
    QStringList out;
    for (const Line& line : m_memo2Lines)
        out << line.text;
    return out;
}

QColor TfrmDebug::memo1LineColour(int index) const
{
    // An index outside the stored lines gives an invalid QColor.
    if (index < 0 || size_t(index) >= m_memo1Lines.size())
        return {};
    return m_memo1Lines[size_t(index)].colour;
}

QStringList TfrmDebug::memo1PaneLines() const
{
    return linesOf(m_memo1);
}

QStringList TfrmDebug::memo2PaneLines() const
{
    return linesOf(m_memo2);
}

QColor TfrmDebug::memo1PaneLineColour(int index) const
{
    // Reads the colour of the block's first formatted range, which is the one appendColoured set;
    // an invalid index or an unformatted block gives an invalid QColor.
    const QTextBlock block = m_memo1->document()->findBlockByNumber(index);
    if (!block.isValid() || block.textFormats().isEmpty())
        return {};
    return block.textFormats().first().format.foreground().color();
}

void TfrmDebug::sendMCI(const QString& line)
{
    // Emits only when some receiver is connected; otherwise it logs at Messages level, and that
    // line comes back into this window through the log.
    if (isSignalConnected(QMetaMethod::fromSignal(&TfrmDebug::mciCommandRequested)))
        Q_EMIT mciCommandRequested(line);
    else
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("Debug: SendMCICommand Handler not defined"));
}

void TfrmDebug::cmdSendMCIClick()
{
    sendMCI(m_txtMCI->text());
}

void TfrmDebug::cmdSystemNameClick()
{
    // Example: the name Front gives M\SET\SYSTEM_NAME\Front.
    sendMCI(QStringLiteral("M\\SET\\SYSTEM_NAME\\") + m_txtSystemName->text());
}

/*
 * Runs the POS text search for the POS window. cmdPOSSearchClick reads the bounds and camera
 * boxes. InitialisePOSSearch stores the request and sends it at once in playback, or leaves it for
 * the next login and control channel. StartPOSSearch sends it under a new filter number, and an
 * accepted filter reply asks for pages of lines that fill slots until a full page becomes rows.
 * PosTick messages keep the lines wait alive and animate the progress text. Row clicks replay with
 * a keyword, and Copy sends the data request whose reply PosCopy takes.
 */
#include "search/PosSearch.h"

#include "diagnostics/DebugLog.h"
#include "export/ExportWorkflow.h"
#include "protocol/MessageType.h"
#include "session/ConnectionLifecycle.h"
#include "session/ControlTransportChoice.h"
#include "session/GotoTime.h"
#include "session/ReplyTable.h"
#include "session/Session.h"

#include <algorithm>

using Diagnostics::BoundsCheck;
using Diagnostics::FunctionTrace;
using Diagnostics::General;
using Diagnostics::Timer;

namespace {

const QString SearchingText = QStringLiteral("Searching");

} // namespace

// Builds the camera mask from the boxes: boxes 0 to 7 are cameras 1 to 8, camera 9 comes from
// Box9b with more than 9 cameras and from Box9a otherwise, and boxes 10 to 16 are cameras 10 to
// 16. With 16 cameras and boxes 0, Box9b and 10 checked, the mask is 0x1 | 0x100 | 0x200 = 0x301.
quint32 PosSearch::SourceMask(const std::array<bool, BoxCount>& checked, int cameraCount)
{
    quint32 mask = 0;
    for (int camera = 1; camera <= 8; ++camera)
        if (checked[size_t(camera - 1)])
            mask |= 1u << (camera - 1);
    if (checked[size_t(cameraCount > 9 ? Box9b : Box9a)])
        mask |= 1u << 8;
    for (int camera = 10; camera <= 16; ++camera)
        if (checked[size_t(camera)])
            mask |= 1u << (camera - 1);
    return mask;
}

PosSearch::PosSearch(FeatureSession& session, SearchExport& copyExport, QObject* parent)
    : SessionFeature(session, parent), m_export(copyExport)
{
    registerWaitsAndReplies();
}

// Creates its own WorkflowSearchExport, which m_export then refers to, and lets the session's
// login drive Connected.
PosSearch::PosSearch(Session& session, ExportWorkflow& workflow, QObject* parent)
    : SessionFeature(session, parent), m_workflowExport(std::make_unique<WorkflowSearchExport>(workflow)),
      m_export(*m_workflowExport)
{
    registerWaitsAndReplies();
    // Every connect (and feature) reply tells whether the unit has POS text for this user.
    connect(&session, &Session::loginStateChanged, this, [this, &session](int state) {
        if (state == SessionState::LoggedIn)
            Connected(session.facts().posTextAvailable, session.facts().cameraCount);
    });
    // The end of the session resets the window, and an accepted control channel lets a deferred
    // search start.
    connect(&session.lifecycle(), &ConnectionLifecycle::sessionEnded, this, &PosSearch::SessionEnded);
    connect(&session, &Session::controlChannelAccepted, this, &PosSearch::ControlChannelReady);
}

PosSearch::~PosSearch() = default;

void PosSearch::registerWaitsAndReplies()
{
    // The filter wait has no expiry callback here; the lines and data waits call LinesWaitExpired
    // and DataWaitExpired. PosDataReply is not registered here, since PosCopy takes it.
    m_filterWait = addWait(FilterReplySeconds, QStringLiteral("POS Filter Timeout = "),
                           QStringLiteral("Timed out waiting for Pos Filter Reply"));
    m_linesWait = addWait(LinesSeconds, QStringLiteral("POS Lines Timeout = "),
                          QStringLiteral("Timed out waiting for POS Lines Reply"), [this] { LinesWaitExpired(); });
    m_dataWait = addWait(DataSeconds, QStringLiteral("POS Data Timeout = "),
                         QStringLiteral("Timed out waiting for POS Data Reply"), [this] { DataWaitExpired(); });
    onReply(MessageType::PosFilterReply, &PosSearch::MyPosFilterReplyHandler);
    onReply(MessageType::PosLinesReply, &PosSearch::MyPosLinesReplyHandler);
    onReply(MessageType::PosTick, &PosSearch::MyPosTickHandler);
}

int PosSearch::linesRetryCount() const
{
    return countdowns().retryCount(m_linesWait);
}

// ---- The window ---------------------------------------------------------------------------------------

void PosSearch::mnuPOSClick()
{
    Trace("mnuPOSClick");
}

// Returns the bound typed in one pair of fields, or nothing when it cannot be used; unlike the
// event search, an invalid date shows no notice and stops the search.
std::optional<UnitClock::UnitTime> PosSearch::ReadPosTimeAndDate(const BoundTexts& texts, int timeField)
{
    Trace("ReadPosTimeAndDate");
    if (!texts.timeComplete) {
        Q_EMIT focusField(timeField);
        return std::nullopt;
    }
    if (!texts.dateComplete) {
        Q_EMIT focusField(timeField + 1);
        return std::nullopt;
    }
    // The focus returns to the time field before parsing, so a good bound leaves it there and a
    // failure below can move it to the date.
    Q_EMIT focusField(timeField);
    const GotoTime::Result result = GotoTime::GetTimeTFromGotoFields(texts.time, texts.date, m_dateFormat.order);
    switch (result.failure) {
    case GotoTime::Failure::TimeIncomplete:
        Q_EMIT focusField(timeField);
        return std::nullopt;
    case GotoTime::Failure::DateIncomplete:
        Q_EMIT focusField(timeField + 1);
        return std::nullopt;
    case GotoTime::Failure::Invalid:
        // A date the calendar refuses only logs (GetTimeTFromGotoFields did).
        return std::nullopt;
    case GotoTime::Failure::None:
        break;
    }
    UnitClock::UnitTime bound = UnitClock::TimeTToUnitTime(result.timeT);
    bound.flags |= UnitClock::DstUnknownFlag;
    return bound;
}

void PosSearch::cmdPOSSearchClick(const BoundTexts& from, const BoundTexts& to, const QString& searchText,
                                  const std::array<bool, BoxCount>& boxes)
{
    Trace("cmdPOSSearchClick");
    // A running search is stopped before the new one's fields are read.
    if (m_view.searchRunning)
        StopPOSSearch();
    // From uses fields 0 and 1, To fields 2 and 3; an unreadable bound ends the click with the
    // focus on the field at fault.
    const auto fromTime = ReadPosTimeAndDate(from, 0);
    if (!fromTime)
        return;
    const auto toTime = ReadPosTimeAndDate(to, 2);
    if (!toTime)
        return;
    // The unit's camera count decides which box stands for camera 9.
    const quint32 mask = SourceMask(boxes, facts().cameraCount);
    // The results panel shows the Searching text, with every paging, copy and list control off
    // until the first page fills.
    ClearlstPosResults();
    ShowPosResults(true);
    m_view.searchingText = SearchingText;
    m_view.searchingShown = true;
    m_view.previousEnabled = false;
    m_view.nextEnabled = false;
    m_view.copyEnabled = false;
    m_view.listEnabled = false;
    m_view.searchRunning = true;
    Q_EMIT changed();
    InitialisePOSSearch(mask, searchText, *toTime, *fromTime);
}

void PosSearch::cmdSelectFilterClick(bool stopConfirmed)
{
    Trace("cmdSelectFilterClick");
    // Without confirmation a running search is left alone and the results panel stays selected;
    // with it the search is stopped before the filter panel is shown.
    if (m_view.searchRunning && !stopConfirmed) {
        m_view.resultsPressed = true;
        Q_EMIT changed();
        return;
    }
    if (m_view.searchRunning) {
        StopPOSSearch();
        m_view.searchRunning = false;
    }
    m_view.resultsPressed = false;
    m_view.resultsPanelShown = false;
    m_view.filterPanelShown = true;
    Q_EMIT changed();
}

void PosSearch::cmdSelectResultsClick()
{
    Trace("cmdSelectResultsClick");
    m_view.resultsPressed = true;
    m_view.filterPanelShown = false;
    m_view.resultsPanelShown = true;
    Q_EMIT changed();
}

bool PosSearch::cmdCloseClick(bool stopConfirmed)
{
    Trace("cmdCloseClick");
    // Returns whether the window may close: at once with no search running, not while one runs
    // unconfirmed, and after stopping it when confirmed.
    if (!m_view.searchRunning)
        return true;
    if (!stopConfirmed)
        return false;
    cmdSelectFilterClick(true);
    return true;
}

void PosSearch::ResetPosWindow(bool show)
{
    Trace("ResetPosWindow");
    Q_EMIT textCleared();
    ClearlstPosResults();
    m_view.previousEnabled = false;
    m_view.nextEnabled = false;
    m_view.copyEnabled = false;
    // show decides both the filter panel and its buttons, while the results panel is always
    // hidden.
    m_view.filterPanelShown = show;
    m_view.filterButtonsShown = show;
    m_view.resultsPressed = false;
    m_view.resultsPanelShown = false;
    Q_EMIT changed();
}

void PosSearch::ShowPosResults(bool show)
{
    Trace("ShowPosResults");
    Q_EMIT textCleared();
    m_view.filterPanelShown = false;
    m_view.filterButtonsShown = show;
    m_view.resultsPressed = true;
    m_view.resultsPanelShown = true;
    Q_EMIT changed();
}

// ---- The search ----------------------------------------------------------------------------------------

void PosSearch::InitialisePOSSearch(quint32 sourceMask, const QString& searchText, UnitClock::UnitTime to,
                                    UnitClock::UnitTime from)
{
    Trace("InitialisePOSSearch");
    // The full layout, paused (in live mode the channel reopens in playback first).
    const bool playback = facts().sessionRequest == SessionState::PlaybackRequest;
    Q_EMIT openRequested();
    m_stored.from = from;
    m_stored.to = to;
    m_stored.sourceMask = sourceMask;
    // The request's field holds 51 characters and its NUL; a longer text is cut there.
    m_stored.searchText = searchText.toLatin1().left(SearchTextLimit);
    WriteDebugLine(BoundsCheck,
                   QStringLiteral("InitialisePOSSearch : Search Text = ") + QString::fromLatin1(m_stored.searchText));
    // Each new search starts with the lines wait's retries reset.
    countdowns().resetRetries(m_linesWait);
    if (playback)
        StartPOSSearch();
    else
        m_searchPending = true;
}

void PosSearch::StartPOSSearch()
{
    Trace("StartPOSSearch");
    // A new filter number makes replies of earlier searches fail the checks in the filter, lines
    // and tick handlers. The filter wait is armed before the request goes out, and m_fetching is
    // cleared so lines of the old page are dropped.
    m_dataPending = false;
    countdowns().arm(m_filterWait);
    ++m_filterNumber;
    m_fetching = false;
    m_stored.filterNumber = quint32(m_filterNumber);
    WriteDebugLine(BoundsCheck, QStringLiteral("StartPOSSearch : Sending PosFilterRequest, Search Text = ") +
                                    QString::fromLatin1(m_stored.searchText));
    session().SendPosFilterRequest(m_stored);
}

void PosSearch::StopPOSSearch()
{
    Trace("StopPOSSearch");
    // All three waits stop and late lines are dropped; the PosLinesRequest carries -1 for its
    // start and count under the current filter number.
    countdowns().disarm(m_filterWait);
    countdowns().disarm(m_linesWait);
    countdowns().disarm(m_dataWait);
    m_fetching = false;
    session().SendPosLinesRequest({quint32(m_filterNumber), -1, -1});
}

void PosSearch::PreparePosWindow()
{
    Trace("PreparePosWindow");
    Q_EMIT textCleared();
    // camerasArranged receives the unit's camera count before the window is reset with its filter
    // panel shown.
    Q_EMIT camerasArranged(facts().cameraCount);
    ResetPosWindow(true);
}

void PosSearch::Connected(bool posAvailable, int cameraCount)
{
    Q_UNUSED(cameraCount);
    // Any Copy waiting from before the login is forgotten, so its reply would be ignored.
    m_dataPending = false;
    Q_EMIT availabilityChanged(posAvailable);
    if (!posAvailable)
        return;
    // A search stored by InitialisePOSSearch outside playback starts now, or once the control
    // channel is accepted; without one the window is prepared afresh.
    if (m_searchPending) {
        m_searchPending = false;
        WriteDebugLine(BoundsCheck, QStringLiteral("FeatureConnectReply: calling StartPosSearch"));
        // Sent on a control channel that is not yet open again, the request would be lost.
        if (!session().controlReady()) {
            WriteDebugLine(BoundsCheck, QStringLiteral("StartPOSSearch waits for the control channel"));
            m_startOnControl = true;
            return;
        }
        StartPOSSearch();
        return;
    }
    PreparePosWindow();
}

void PosSearch::ControlChannelReady()
{
    // Acts only when Connected deferred a start, and only once.
    if (!m_startOnControl)
        return;
    m_startOnControl = false;
    StartPOSSearch();
}

void PosSearch::SessionEnded()
{
    // All pending work is dropped, so the next login prepares the window instead of starting an
    // old search, and the keyword and POS availability are cleared.
    m_searchPending = false;
    m_startOnControl = false;
    m_dataPending = false;
    m_fetching = false;
    m_view.searchRunning = false;
    m_view.searchingShown = false;
    ResetPosWindow(false);
    Q_EMIT keywordArmed(QString());
    Q_EMIT availabilityChanged(false);
}

void PosSearch::MyPosFilterReplyHandler(int transport, const Wire::MessageView& message)
{
    Trace("MyPosFilterReplyHandler");
    const Messages::PosFilterReply reply = Messages::ReadPosFilterReply(message);
    // StopPOSSearch and an earlier reply both disarm the filter wait, so a reply for the current
    // number after either is ignored too.
    if (qint32(reply.filterNumber) != m_filterNumber || !countdowns().isArmed(m_filterWait)) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("POS Filter Reply received : This has been superceeded - ignoring"));
        return;
    }
    countdowns().disarm(m_filterWait);
    // Any nonzero result is a refusal; the codes grouped below choose among the three notices.
    if (reply.result != 0) {
        WriteDebugLine(BoundsCheck, QStringLiteral("POS Filter Reply message received : NAK : error code = ") +
                                        QString::number(reply.result));
        switch (reply.result) {
        case 2:
        case 6:
        case 8:
        case 9:
            Q_EMIT notice(tr("POS request not authorised"));
            break;
        case 7:
            Q_EMIT notice(tr("No POS data found"));
            break;
        default:
            // Any other refusal: the unit said no, and the operator should know it.
            Q_EMIT notice(tr("POS request refused (code %1)").arg(reply.result));
            break;
        }
        return;
    }
    WriteDebugLine(Diagnostics::Messages,
                   Prefix(transport) + QStringLiteral("POS Filter Reply message received : ACK"));
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("POS Filter Reply message received"));
    m_firstLine = 1;
    RequestLines();
}

void PosSearch::RequestLines()
{
    // The page is emptied before the wait is armed and m_fetching set, so every line of the new
    // request lands in an empty slot.
    ClearPage();
    countdowns().arm(m_linesWait);
    m_fetching = true;
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending PosLinesRequest CurrentFilterNumber = ") +
                                              QString::number(m_filterNumber) + QStringLiteral(", Line start = ") +
                                              QString::number(m_firstLine));
    session().SendPosLinesRequest({quint32(m_filterNumber), m_firstLine, PageSize});
}

void PosSearch::MyPosLinesReplyHandler(int transport, const Wire::MessageView& message)
{
    Messages::PosLinesReply reply = Messages::ReadPosLinesReply(message);
    WriteDebugLine(General, Prefix(transport) + QStringLiteral("Pos Line Reply message received : filter = ") +
                                QString::number(reply.filterNumber) + QStringLiteral(" line number = ") +
                                QString::number(reply.lineNumber) +
                                (reply.invalid() ? QStringLiteral(" : Event Invalid") : QString()));
    // Only the page being fetched takes lines, and only those of the current search: a late line of a
    // stopped search must neither fill the page nor restart a wait that would retry it.
    if (!m_fetching || qint32(reply.filterNumber) != m_filterNumber) {
        WriteDebugLine(Diagnostics::Messages,
                       Prefix(transport) + QStringLiteral("Pos Line Reply not expected - ignoring"));
        return;
    }
    const qint64 slot = qint64(reply.lineNumber) - qint64(m_firstLine);
    if (slot < 0 || slot >= PageSize) {
        WriteDebugLine(BoundsCheck, Prefix(transport) +
                                        QStringLiteral("Pos Line Reply line number %1 is outside the page %2 to %3 - "
                                                       "ignoring")
                                            .arg(reply.lineNumber)
                                            .arg(m_firstLine)
                                            .arg(qint64(m_firstLine) + PageSize - 1));
        return;
    }
    WriteDebugLine(Diagnostics::Messages,
                   Prefix(transport) + QStringLiteral("Pos Line Reply message received - Resetting POS_LINES Timeout"));
    // Each accepted line restarts the lines wait.
    countdowns().arm(m_linesWait);
    // An invalid line gets camera -1, so FilllstPosResults treats it as not valid.
    if (reply.invalid())
        reply.camera = -1;
    m_page[size_t(slot)] = {reply, true};
    // A slot counts only when filled with a nonzero line number, and duplicates overwrite their
    // slot; the page completes once all PageSize slots hold such lines.
    const auto filled =
        std::count_if(m_page.begin(), m_page.end(), [](const Slot& s) { return s.filled && s.record.lineNumber != 0; });
    if (filled < PageSize)
        return;
    WriteDebugLine(Diagnostics::Messages, Prefix(transport) + QStringLiteral("All ") + QString::number(filled) +
                                              QStringLiteral(" pos line replies received - cancelling POS_LINES "
                                                             "Timeout"));
    countdowns().disarm(m_linesWait);
    m_fetching = false;
    ClearlstPosResults();
    FilllstPosResults();
}

void PosSearch::MyPosTickHandler(int, const Wire::MessageView& message)
{
    const Messages::PosTick tick = Messages::ReadPosTick(message);
    WriteDebugLine(Timer, QStringLiteral("POS TICK received - filter id = ") + QString::number(tick.filterNumber));
    // While a Copy waits for its data, ticks leave the lines wait alone.
    if (m_dataPending) {
        WriteDebugLine(BoundsCheck, QStringLiteral("Checking POSDataRequestPending - true"));
    } else {
        WriteDebugLine(BoundsCheck, QStringLiteral("Checking POSDataRequestPending - false"));
        // Only a wait for the current search's lines is kept alive; a stray tick starts no wait.
        if (m_fetching && qint32(tick.filterNumber) == m_filterNumber) {
            WriteDebugLine(Timer, QStringLiteral("POS TICK received - Resetting POS_LINES Timeout"));
            countdowns().arm(m_linesWait);
        }
    }
    // The progress text goes by its length: "Searching" with no to three dots, round again.
    switch (m_view.searchingText.size()) {
    // Example: Searching.. (11 characters) becomes Searching..., which becomes Searching on the
    // next tick; any other length stays as it is.
    case 9:
        m_view.searchingText = QStringLiteral("Searching.");
        break;
    case 10:
        m_view.searchingText = QStringLiteral("Searching..");
        break;
    case 11:
        m_view.searchingText = QStringLiteral("Searching...");
        break;
    case 12:
        m_view.searchingText = SearchingText;
        break;
    default:
        break;
    }
    Q_EMIT changed();
}

void PosSearch::ClearPage()
{
    m_page.fill({});
}

void PosSearch::ClearlstPosResults()
{
    m_rows.clear();
    Q_EMIT rowsChanged();
}

QString PosSearch::RowText(const Messages::PosLinesReply& record) const
{
    // A row reads time|date|  camera|text, with the camera padded to two digits, so camera 3 shows
    // as 03.
    const UnitClock::Tm cal = UnitClock::UnitTimeToTm(record.time);
    const QString time = m_dateFormat.time(cal);
    const QString date = m_dateFormat.listDate(cal);
    return time + u'|' + date + QStringLiteral("|  ") + GotoTime::ZeroPrefixedString(record.camera, 2) + u'|' +
           QString::fromLatin1(record.text);
}

void PosSearch::FilllstPosResults()
{
    Trace("FilllstPosResults");
    bool endSeen = false;
    bool anyValid = false;
    // Every slot yields a row, including empty and invalid ones, which keep their line number but
    // stay not valid; a row is valid only when filled, not invalid and on camera 1 to 16.
    for (const Slot& slot : m_page) {
        const Messages::PosLinesReply& record = slot.record;
        Row row;
        row.lineNumber = record.lineNumber;
        const bool valid = slot.filled && !record.invalid() && record.camera >= 1 && record.camera <= 16;
        if (!valid) {
            endSeen = true;
            WriteDebugLine(Diagnostics::Messages, QStringLiteral("Pos message list : line number = ") +
                                                      QString::number(record.lineNumber) +
                                                      QStringLiteral(" : Pos Line Invalid"));
        } else {
            anyValid = true;
            row.valid = true;
            row.camera = record.camera;
            row.time = record.time;
            row.lineText = QString::fromLatin1(record.text);
            row.text = RowText(record);
            WriteDebugLine(Diagnostics::Messages, QStringLiteral("Pos message list : line number = ") +
                                                      QString::number(record.lineNumber) + QStringLiteral(": ") +
                                                      row.text);
        }
        m_rows.append(row);
    }
    m_view.nextEnabled = !endSeen;
    m_view.previousEnabled = m_firstLine != 1;
    m_view.listEnabled = true;
    m_view.searchingShown = false;
    m_view.copyEnabled = anyValid;
    m_view.searchRunning = false;
    Q_EMIT rowsChanged();
    Q_EMIT changed();
}

void PosSearch::RequestNextPOSPage()
{
    Trace("RequestNextPOSPage");
    if (!m_view.nextEnabled)
        return;
    ClearlstPosResults();
    m_view.previousEnabled = false;
    m_view.nextEnabled = false;
    m_view.copyEnabled = false;
    m_firstLine += PageSize;
    m_view.searchingText = SearchingText;
    m_view.searchingShown = true;
    Q_EMIT changed();
    RequestLines();
}

void PosSearch::RequestPrevPOSPage()
{
    Trace("RequestPrevPOSPage");
    if (!m_view.previousEnabled)
        return;
    ClearlstPosResults();
    m_view.previousEnabled = false;
    m_view.nextEnabled = false;
    m_view.copyEnabled = false;
    m_firstLine = std::max(1, m_firstLine - PageSize);
    m_view.searchingText = SearchingText;
    m_view.searchingShown = true;
    Q_EMIT changed();
    RequestLines();
}

// ---- Replay and the keyword -----------------------------------------------------------------------------

void PosSearch::lstPosResultsClick(int row)
{
    Trace("lstPosResultsClick");
    if (row < 0 || row >= m_rows.size())
        return;
    Q_EMIT textCleared();
    Trace("RequestAnEventFromPOSList");
    const Row& line = m_rows.at(row);
    // An empty row (past the end of the result) replays nothing.
    if (!line.valid || line.camera < 1 || line.camera > 16)
        return;
    const quint32 mask = 1u << (line.camera - 1);
    WriteDebugLine(General,
                   QStringLiteral("RequestAnEventFromPOSList : Setting Full camera mask to ") + QString::number(mask));
    m_replayCamera = line.camera;
    // Armed before the pictures of the replay can arrive.
    Q_EMIT keywordArmed(line.lineText);
    Q_EMIT replayRequested(line.camera, line.time, false);
}

void PosSearch::PauseOnKeyword(UnitClock::UnitTime pictureTime)
{
    Trace("PauseOnKeyword");
    WriteDebugLine(General, QStringLiteral("PauseOnKeyword : keyword seen in the picture of ") +
                                QString::number(pictureTime.seconds));
    // The call itself is the signal to pause; the picture's time is only logged.
    Q_EMIT pauseRequested();
}

// ---- Copy ------------------------------------------------------------------------------------------------

void PosSearch::StartPOSCopy(int row)
{
    Trace("StartPOSCopy");
    // When offerToCancelForCopy returns false, nothing is sent.
    if (!m_export.offerToCancelForCopy(tr("POS Export"), tr("Pos export in progress")))
        return;
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).valid) {
        WriteDebugLine(BoundsCheck, QStringLiteral("StartPOSCopy : no line selected"));
        return;
    }
    const Row& line = m_rows.at(row);
    WriteDebugLine(BoundsCheck, QStringLiteral("Sending POS Data Request (filter=%1) for index %2 line_num = %3")
                                    .arg(m_filterNumber)
                                    .arg(row)
                                    .arg(line.lineNumber));
    // The export's file size limit is set before the request, so it is in place when PosCopy
    // starts the copy.
    m_export.setMaxFileSize(CopyMaxFileSize);
    WriteDebugLine(BoundsCheck, QStringLiteral("Setting POSDataRequestPending = true"));
    // m_dataPending lets PosCopy accept the reply and keeps ticks from re-arming the lines wait
    // meanwhile.
    m_dataPending = true;
    // Guarded like the other waits, so that a reply that never comes does not leave Copy waiting for ever.
    countdowns().arm(m_dataWait);
    session().SendPosDataRequest({quint32(m_filterNumber), line.lineNumber});
}

void PosSearch::PosDataReplyTaken(bool refused)
{
    WriteDebugLine(General, QStringLiteral("Cancelling POS_DATA Timeout"));
    // The wait stops and its retries reset whether the reply was accepted or refused, so the next
    // Copy starts with its full count.
    countdowns().disarm(m_dataWait);
    countdowns().resetRetries(m_dataWait);
    WriteDebugLine(BoundsCheck, QStringLiteral("Setting POSDataRequestPending = false"));
    m_dataPending = false;
    if (refused) {
        WriteDebugLine(General, QStringLiteral("POS data reply invalid"));
        // A refusal replaces the progress text with Data error and shows it.
        m_view.searchingText = tr("Data error");
        m_view.searchingShown = true;
        Q_EMIT changed();
    }
}

// ---- Expiries --------------------------------------------------------------------------------------------

void PosSearch::LinesWaitExpired()
{
    const int tries = countdowns().retryCount(m_linesWait);
    // When countResend allows no further try, the lines fetch stops and the operator is told,
    // while the window keeps its state.
    if (!countResend(m_linesWait)) {
        WriteDebugLine(General, QStringLiteral("Retried too many times - cancelling..POS_LINES Timeout"));
        m_fetching = false;
        Q_EMIT notice(tr("POS lines request timed out"));
        return;
    }
    WriteDebugLine(General, QStringLiteral("Timed out waiting for POS Lines Reply - Retrying..., Retry Count = ") +
                                QString::number(tries));
    // A retry restarts the whole search under a new filter number, so lines of the timed-out
    // request are ignored; the lines wait is disarmed while the filter wait guards the restart,
    // and the accepted reply arms it again.
    StartPOSSearch();
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Resetting POS_LINES Timeout for retry"));
    countdowns().disarm(m_linesWait);
}

void PosSearch::DataWaitExpired()
{
    // The pending flag is cleared first, so PosCopy ignores a reply arriving after the expiry;
    // only when countResend refuses another try is the time-out notice shown.
    m_dataPending = false;
    countdowns().disarm(m_dataWait);
    if (countResend(m_dataWait))
        return;
    WriteDebugLine(General, QStringLiteral("Retried too many times - cancelling..."));
    Q_EMIT notice(tr("POS data request timed out"));
}

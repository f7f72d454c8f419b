#pragma once

#include "protocol/SearchMessages.h"
#include "protocol/UnitClock.h"
#include "search/BoundTexts.h"
#include "search/CameraBoxes.h"
#include "search/DateFormat.h"
#include "search/SearchExport.h"
#include "session/RequestCountdowns.h"
#include "session/SessionFeature.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class ExportWorkflow;
class Session;
struct SessionState;

namespace Wire {
class MessageView;
}

// The POS text search of the "Text" window without its widgets: the search form's bounds and cameras, one
// search at a time with its filter number, the page of eight lines being fetched or shown, the waits and
// retries on the session's countdowns, the replay of a line with the keyword armed, and the POS data
// request of Copy. The window passes the operator's actions in and shows what changed(); the pictures
// follow openRequested, replayRequested and pauseRequested, which the main window connects to its camera
// selection; the display thread takes the keyword from keywordArmed.
class PosSearch : public SessionFeature
{
    Q_OBJECT

Q_SIGNALS:
    // The window's state (panels, buttons, progress text) changed.
    void changed();
    // The result list was emptied or filled.
    void rowsChanged();
    // The upper pane's text is to be emptied.
    void textCleared();
    // The information window with one line of text, shown modally.
    void notice(const QString& text);
    // One of the four time and date fields takes the focus (0 From time, 1 From date, 2 To time, 3 To date).
    void focusField(int field);
    // The connected unit offers POS text (and the user may read it), or no longer does.
    void availabilityChanged(bool available);
    // The camera boxes are to be arranged for this camera count.
    void camerasArranged(int cameraCount);
    // The pictures: the full layout paused for a search (entering playback from live); a line replayed at
    // normal speed from its time; the replay paused when its keyword showed up.
    void openRequested();
    void replayRequested(int camera, UnitClock::UnitTime from, bool still);
    void pauseRequested();
    // The keyword the display thread looks for from now on (armed); empty disarms.
    void keywordArmed(const QString& keyword);

public:
    static constexpr int PageSize = 8; // POS_PAGE_SIZE
    static constexpr int FilterReplySeconds = 31;
    static constexpr int LinesSeconds = 21;
    static constexpr int DataSeconds = 21;
    static constexpr qsizetype SearchTextLimit = 51; // the request's 52-byte field keeps its NUL
    static constexpr quint64 CopyMaxFileSize = 8000000000ull;
    // The seventeen camera boxes: 1 to 8, the first row's "9", the second row's "9", then 10 to 16.
    static constexpr int BoxCount = ::CameraBoxes::BoxCount;
    static constexpr int Box9a = ::CameraBoxes::Box9a;
    static constexpr int Box9b = ::CameraBoxes::Box9b;

    // What the window shows.
    struct View
    {
        bool filterPanelShown = true;
        bool resultsPanelShown = false;
        bool filterButtonsShown = false; // "Filter" and "Results"
        bool resultsPressed = false;     // else "Filter"
        bool listEnabled = false;
        bool previousEnabled = false;
        bool nextEnabled = false;
        bool copyEnabled = false;
        bool searchingShown = false;
        QString searchingText;
        bool searchRunning = false; // SearchRunning
    };

    // One slot of the page as the unit sent it (PosLineRecord), and the row the list shows for it.
    struct Slot
    {
        Messages::PosLinesReply record;
        bool filled = false;
    };
    struct Row
    {
        QString text; // fields separated by "|"; empty for an invalid line
        bool valid = false;
        int camera = 0;
        quint32 lineNumber = 0;
        UnitClock::UnitTime time;
        QString lineText;
    };

    using BoundTexts = ::BoundTexts;

    // Which boxes the window shows, by the unit's camera count.
    using CameraBoxes = ::CameraBoxes;
    static CameraBoxes ArrangeCameraBoxes(int cameraCount) { return CameraBoxes::ForCameraCount(cameraCount); }
    // The search's source mask from the seventeen boxes: bit n-1 for each checked box n, the second row's
    // "9" counting when the unit has more than nine cameras and the first row's otherwise.
    static quint32 SourceMask(const std::array<bool, BoxCount>& checked, int cameraCount);

    // Registers its replies in the session's table and its three waits with its countdowns.
    PosSearch(FeatureSession& session, SearchExport& copyExport, QObject* parent = nullptr);
    // The session's and the export workflow's own: follows the session's logins and its end.
    PosSearch(Session& session, ExportWorkflow& workflow, QObject* parent = nullptr);
    ~PosSearch() override;

    const View& view() const { return m_view; }
    const QList<Row>& rows() const { return m_rows; }
    const std::array<Slot, PageSize>& page() const { return m_page; }
    qint32 filterNumber() const { return m_filterNumber; }
    qint32 firstLine() const { return m_firstLine; }
    const Messages::PosFilterRequest& stored() const { return m_stored; }
    bool searchPending() const { return m_searchPending; }
    bool dataRequestPending() const { return m_dataPending; }
    int linesRetryCount() const;
    RequestCountdowns::KindId filterWait() const { return m_filterWait; }
    RequestCountdowns::KindId linesWait() const { return m_linesWait; }
    RequestCountdowns::KindId dataWait() const { return m_dataWait; }
    // The date order and separators of the fields and the list, and the four-digit year of screens of at
    // most 96 dpi.
    void setDateFormat(const DateFormat& format) { m_dateFormat = format; }

    // The window's operations.
    void cmdPOSSearchClick(const BoundTexts& from, const BoundTexts& to, const QString& searchText,
                           const std::array<bool, BoxCount>& boxes);
    void cmdSelectFilterClick(bool stopConfirmed);
    void cmdSelectResultsClick();
    // Close: false when the window stays open (a search runs and the operator said No).
    bool cmdCloseClick(bool stopConfirmed);
    void RequestNextPOSPage();
    void RequestPrevPOSPage();
    void lstPosResultsClick(int row);
    void StartPOSCopy(int row);
    // The window was opened from the picture menu.
    void mnuPOSClick();

    // The main window's operations.
    void InitialisePOSSearch(quint32 sourceMask, const QString& searchText, UnitClock::UnitTime to,
                             UnitClock::UnitTime from);
    void StartPOSSearch();
    void StopPOSSearch();
    void PreparePosWindow();
    void ResetPosWindow(bool show);
    void ShowPosResults(bool show);
    // The display thread saw the armed keyword in the text of the picture of that time.
    void PauseOnKeyword(UnitClock::UnitTime pictureTime);
    // Reply handlers.
    void MyPosFilterReplyHandler(int transport, const Wire::MessageView& reply);
    void MyPosLinesReplyHandler(int transport, const Wire::MessageView& reply);
    void MyPosTickHandler(int transport, const Wire::MessageView& tick);
    // The PosDataReply arrived (its handler is the Copy's): stops the wait; with refused, "Data error".
    void PosDataReplyTaken(bool refused);
    // A connection's feature reply (or connect reply) is in; the session ended.
    void Connected(bool posAvailable, int cameraCount);
    void SessionEnded();
    // The TCP control channel was accepted: a search that waited for it goes out.
    void ControlChannelReady();

private:
    void registerWaitsAndReplies();
    void LinesWaitExpired();
    void DataWaitExpired();
    void ClearPage();
    void ClearlstPosResults();
    void FilllstPosResults();
    void RequestLines();
    std::optional<UnitClock::UnitTime> ReadPosTimeAndDate(const BoundTexts& texts, int timeField);
    QString RowText(const Messages::PosLinesReply& record) const;

    std::unique_ptr<SearchExport> m_workflowExport; // the session's own, over the workflow
    SearchExport& m_export;
    View m_view;
    Messages::PosFilterRequest m_stored;
    qint32 m_filterNumber = 0;
    qint32 m_firstLine = 1;
    bool m_searchPending = false;  // PosSearchPending
    bool m_dataPending = false;    // POSDataRequestPending
    bool m_fetching = false;       // a page has been asked for and is not complete
    bool m_startOnControl = false; // the search waits for the control channel
    int m_replayCamera = 0;
    std::array<Slot, PageSize> m_page{};
    QList<Row> m_rows;
    RequestCountdowns::KindId m_filterWait = -1;
    RequestCountdowns::KindId m_linesWait = -1;
    RequestCountdowns::KindId m_dataWait = -1;
    DateFormat m_dateFormat;
};

#pragma once

#include "protocol/SearchMessages.h"
#include "unit/ControlRoute.h"
#include "unit/ControlService.h"
#include "unit/PerSession.h"
#include "unit/PosTill.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class VideoSession;
struct ControlRequest;
struct UnitContext;

// The unit's stored POS text and its searches. A PosFilterRequest (Text right, else refused with code 2)
// starts a search of the tills' stored lines; while it runs the unit sends PosTick every TickMs, and a
// PosLinesRequest is answered with one PosLinesReply per line asked for once the search is done (lines past
// the end marked invalid). First line and count -1 stop the search. A PosDataRequest names a line of the
// current search and is answered with the camera and time range of its footage, for the data channel. Each
// video channel has one search at a time; a new filter replaces it.
class PosService : public QObject
{
    Q_OBJECT

public:
    // Result codes of PosFilterReply.
    static constexpr quint32 Accepted = 0;
    static constexpr quint32 NotAuthorised = 2;
    static constexpr quint32 NothingFound = 7;
    // The footage of a line: from this long before it to this long after it, within the recording.
    static constexpr qint32 FootageBeforeSeconds = 10;
    static constexpr qint32 FootageAfterSeconds = 20;
    // Lines one search keeps, and replies one PosLinesRequest may ask for.
    static constexpr int MaxFound = 10000;
    static constexpr qint32 MaxLinesPerRequest = 64;
    static constexpr int TickMs = 400;

    PosService(UnitContext& unit, ControlService& control, QObject* parent = nullptr);
    ~PosService() override;

    // Opens the tills (seeded, with the scripted receipts) for a unit that started at startSeconds.
    void open(qint32 startSeconds);
    const PosTill* till() const { return m_till.get(); }

private:
    struct Search
    {
        quint32 filterNumber = 0;
        QList<PosTill::Line> found;
        qint64 doneAtMs = 0; // on the unit's monotonic clock: the search ends then
        bool running = false;
        // Where the search came from: ticks and a waiting page go back there.
        std::optional<ControlRoute> route;
        // A lines request waiting for the search to end.
        std::optional<Messages::PosLinesRequest> waiting;
    };

    void handleFilter(const ControlRequest& request);
    void answerFilter(const ControlRequest& request);
    void handleLines(const ControlRequest& request);
    void answerLines(const ControlRoute& route, const Search& search, const Messages::PosLinesRequest& body);
    void handleData(const ControlRequest& request);
    void tick();

    UnitContext& m_unit;
    ControlService& m_control;
    ControlTable<PosService> m_requests{*this, m_control};
    std::unique_ptr<PosTill> m_till;
    PerSession<Search> m_searches{this};
    QTimer m_ticker;
};

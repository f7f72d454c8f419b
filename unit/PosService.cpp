/*
 * Answers the viewer's POS requests against a PosTill that open builds from the options' seed, the
 * camera count and the scripts. A filter request searches at once and stores the found lines in
 * the session's Search. If anything was found, the search stays running for posSearchMs while one
 * shared timer sends ticks. A page request that arrives meanwhile is parked and answered by tick
 * once the time is up. Data requests turn a found line into a span of its camera's footage.
 */
#include "unit/PosService.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "protocol/MessageType.h"
#include "unit/ControlChannel.h"
#include "unit/ControlRequest.h"
#include "unit/ControlService.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"
#include "unit/VideoSession.h"

namespace {

constexpr int ExportRight = 9;
constexpr int TextRight = 11;

void Log(const UnitContext& unit, const QString& text)
{
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("vidora-unit %1: ").arg(unit.addressText) + text);
}

} // namespace

// Where a request came from, kept for the answers that follow later (ticks, a page once the search is done).
PosService::PosService(UnitContext& unit, ControlService& control, QObject* parent)
    : QObject(parent), m_unit(unit), m_control(control)
{
    // Only a unit that offers POS text knows these requests; the searches answer a user without the Text
    // right themselves, with the refusal code the viewer shows.
    if (!m_unit.options->posFeature)
        return;
    m_requests.add(TypeNumber(MessageType::PosFilterRequest), {1, true, false, -1}, &PosService::handleFilter);
    m_requests.add(TypeNumber(MessageType::PosLinesRequest), {1, true, false, -1}, &PosService::handleLines);
    m_requests.add(TypeNumber(MessageType::PosDataRequest), {1, true, false, -1}, &PosService::handleData);
    // The timer is only prepared here: answerFilter starts it, and tick stops it when no search is
    // left ticking.
    m_ticker.setInterval(TickMs);
    connect(&m_ticker, &QTimer::timeout, this, &PosService::tick);
}

PosService::~PosService() = default;

void PosService::open(qint32 startSeconds)
{
    const UnitOptions& options = *m_unit.options;
    if (!options.posFeature)
        return;
    // Calling open again replaces the till. A script that fails to parse is logged and skipped,
    // and the other scripts are still added.
    m_till = std::make_unique<PosTill>(options.posSeed, m_unit.state->cameraCount(), startSeconds);
    for (const QString& text : options.posScripts) {
        QString error;
        if (const auto script = PosTill::ParseScript(text, startSeconds, &error))
            m_till->addScript(*script);
        else
            Log(m_unit, error);
    }
    // The unit context gets a plain pointer, which stays valid only while m_till holds this till.
    m_unit.till = m_till.get();
    Log(m_unit, QStringLiteral("POS tills open for %1 cameras (seed %2), text stored from %3")
                    .arg(m_till->cameraCount())
                    .arg(options.posSeed)
                    .arg(m_till->openingSeconds()));
}

void PosService::handleFilter(const ControlRequest& request)
{
    // A delay of zero or less answers inside the handler; otherwise answerFilter runs after
    // delayMs.
    const int delayMs = m_unit.options->posFilterDelayMs;
    if (delayMs <= 0)
        answerFilter(request);
    else // a slow unit
        AnswerLater(delayMs, request, this, &PosService::answerFilter);
}

void PosService::answerFilter(const ControlRequest& request)
{
    const quint32 channelId = request.message.header().channelId;
    const Messages::PosFilterRequest body = Messages::ReadPosFilterRequest(request.message);
    Search* search = m_searches.of(request.session);
    // With no session, or before open has run, the request gets no reply at all.
    if (!search || !m_till)
        return;
    *search = Search{};
    // The previous search is already cleared before the right check, so a refused or empty filter
    // still drops the old results and any later page or data request for them.
    search->filterNumber = body.filterNumber;
    Messages::PosFilterReply reply;
    reply.filterNumber = body.filterNumber;
    if (!request.session->hasRight(TextRight)) {
        Log(m_unit, QStringLiteral("user \"%1\" lacks the Text right: POS search refused")
                        .arg(Diagnostics::Printable(request.session->userName())));
        reply.result = NotAuthorised;
        m_control.reply(request, Messages::BuildPosFilterReply(channelId, reply));
        return;
    }
    const qint64 now = m_unit.state->nowMs() / 1000;
    const qint64 from = body.from.seconds;
    const qint64 to = body.to.seconds;
    // A period wholly outside the stored text has nothing to search.
    if (from > to || to < m_till->openingSeconds() || from > now) {
        Log(m_unit,
            QStringLiteral("POS filter %1: no POS text stored from %2 to %3").arg(body.filterNumber).arg(from).arg(to));
        // With text stored from 1000, a request for 500 to 900 ends here with NothingFound.
        reply.result = NothingFound;
        m_control.reply(request, Messages::BuildPosFilterReply(channelId, reply));
        return;
    }
    // The requested cameras are masked with the unit's own cameras, and at most MaxFound lines are
    // kept.
    search->found =
        m_till->search(from, to, body.sourceMask & m_unit.state->cameraMask(), body.searchText, now, MaxFound);
    Log(m_unit, QStringLiteral("POS filter %1: \"%2\", cameras 0x%3, %4 to %5: %6 lines")
                    .arg(body.filterNumber)
                    .arg(Diagnostics::Printable(body.searchText))
                    .arg(body.sourceMask, 0, 16)
                    .arg(from)
                    .arg(to)
                    .arg(search->found.size()));
    if (search->found.isEmpty()) {
        // Said at once, so that the viewer tells the operator rather than showing a page of empty lines.
        reply.result = NothingFound;
        m_control.reply(request, Messages::BuildPosFilterReply(channelId, reply));
        return;
    }
    search->running = true;
    // doneAtMs is on the monotonic elapsed clock, the same clock tick compares against, not on
    // nowMs.
    search->doneAtMs = m_unit.state->clock().elapsedMs() + m_unit.options->posSearchMs;
    // The route lets later ticks and the parked page reach this requester after this handler
    // returns.
    search->route = ControlRoute::Of(request);
    reply.result = Accepted;
    m_control.reply(request, Messages::BuildPosFilterReply(channelId, reply));
    if (!m_ticker.isActive())
        m_ticker.start();
}

void PosService::tick()
{
    const qint64 nowMs = m_unit.state->clock().elapsedMs();
    bool running = false;
    // One timer serves every session, and a search keeps it alive only while its done time lies
    // ahead.
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
        Search& search = *it;
        if (!search.running || !search.route)
            continue;
        const std::optional<ControlRequest> to = search.route->request();
        // The requester's connection is gone, so the search stops without any further reply.
        if (!to) {
            search.running = false;
            continue;
        }
        if (nowMs < search.doneAtMs) {
            running = true;
            m_control.reply(*to, Messages::BuildPosTick(search.route->channelId, {search.filterNumber}));
            continue;
        }
        // Only the last parked page request is answered, through the route saved with it. The
        // request is copied and cleared before answerLines runs.
        search.running = false;
        if (search.waiting) {
            const Messages::PosLinesRequest waiting = *search.waiting;
            search.waiting.reset();
            answerLines(*search.route, search, waiting);
        }
    }
    if (!running)
        m_ticker.stop();
}

void PosService::handleLines(const ControlRequest& request)
{
    const Messages::PosLinesRequest body = Messages::ReadPosLinesRequest(request.message);
    Search* search = m_searches.of(request.session);
    if (!search)
        return;
    // -1 and -1 stop the search, so its ticks end. The found lines stay, and a later page request
    // is answered from them.
    if (body.firstLine == -1 && body.lineCount == -1) {
        Log(m_unit, QStringLiteral("POS search %1 stopped by the viewer").arg(search->filterNumber));
        search->running = false;
        search->waiting.reset();
        return;
    }
    // A fault option: the request is dropped without any reply.
    if (m_unit.options->dropPosReplies) {
        Log(m_unit, QStringLiteral("PosLinesRequest from %1 not answered (fault)").arg(request.peer.toString()));
        return;
    }
    if (search->running) {
        // The page follows when the search is done; the ticks go on meanwhile.
        search->waiting = body;
        // A later page request replaces the parked one and moves the route to the channel it came
        // from.
        search->route = ControlRoute::Of(request);
        return;
    }
    answerLines(ControlRoute::Of(request), *search, body);
}

void PosService::answerLines(const ControlRoute& route, const Search& search, const Messages::PosLinesRequest& body)
{
    const std::optional<ControlRequest> to = route.request();
    if (!to)
        return;
    // Without the right there is nothing to read; every reply is then past the end.
    const bool allowed = to->session->hasRight(TextRight);
    // A count of zero or below sends nothing, and a count above MaxLinesPerRequest is cut down to
    // it.
    qint32 count = body.lineCount;
    if (count > MaxLinesPerRequest) {
        Log(m_unit, QStringLiteral("PosLinesRequest for %1 lines answered with %2").arg(count).arg(MaxLinesPerRequest));
        count = MaxLinesPerRequest;
    }
    const qint64 found = allowed ? search.found.size() : 0;
    for (qint32 i = 0; i < count; ++i) {
        const qint64 number = qint64(body.firstLine) + i;
        Messages::PosLinesReply reply;
        reply.filterNumber = search.filterNumber;
        reply.lineNumber = quint32(qMax<qint64>(0, number));
        if (number >= 1 && number <= found) {
            const PosTill::Line& line = search.found.at(qsizetype(number - 1));
            reply.camera = line.camera;
            reply.time = UnitClock::TimeTToUnitTime(line.time);
            reply.text = line.text;
        } else {
            reply.flags = 0x1;
        }
        m_control.reply(*to, Messages::BuildPosLinesReply(route.channelId, reply));
    }
}

void PosService::handleData(const ControlRequest& request)
{
    const quint32 channelId = request.message.header().channelId;
    const Messages::PosDataRequest body = Messages::ReadPosDataRequest(request.message);
    Messages::PosDataReply reply;
    reply.firstWord = body.filterNumber;
    reply.lineNumber = body.lineNumber;
    // Flag 0x1 is sent on every refusal; only the success branch clears it.
    reply.flags = 0x1;
    const Search* search = m_searches.of(request.session);
    const qint64 nowSeconds = m_unit.state->nowMs() / 1000;
    if (!request.session || !request.session->hasRight(ExportRight) || !request.session->hasRight(TextRight)) {
        Log(m_unit, QStringLiteral("user \"%1\" lacks the Export or Text right: POS data refused")
                        .arg(Diagnostics::Printable(request.session ? request.session->userName() : QByteArray())));
    } else if (!search || search->filterNumber != body.filterNumber || body.lineNumber < 1 ||
               body.lineNumber > quint64(search->found.size())) {
        Log(m_unit, QStringLiteral("POS data for line %1 of filter %2 refused: not in the current search")
                        .arg(body.lineNumber)
                        .arg(body.filterNumber));
    } else {
        // Reached only when the filter number matches the session's current search and lineNumber
        // lies in 1 to found, so the index is in range.
        const PosTill::Line& line = search->found.at(qsizetype(body.lineNumber - 1));
        // Footage runs from FootageBeforeSeconds before the line to FootageAfterSeconds after it,
        // cut at zero and at the current time, so a line from just now ends at now.
        const qint64 from = qMax<qint64>(0, qint64(line.time) - FootageBeforeSeconds);
        const qint64 to = qMin<qint64>(nowSeconds, qint64(line.time) + FootageAfterSeconds);
        // A span that is empty after the cut, or a camera outside the unit's mask, leaves the
        // reply refused.
        if (from <= to && ((1u << (line.camera - 1)) & m_unit.state->cameraMask())) {
            reply.flags = 0;
            reply.camera = quint32(line.camera);
            reply.from = UnitClock::TimeTToUnitTime(qint32(from));
            reply.to = UnitClock::TimeTToUnitTime(qint32(to));
            Log(m_unit, QStringLiteral("POS line %1: footage of camera %2 from %3 to %4")
                            .arg(body.lineNumber)
                            .arg(line.camera)
                            .arg(from)
                            .arg(to));
        }
    }
    m_control.reply(request, Messages::BuildPosDataReply(channelId, reply));
}

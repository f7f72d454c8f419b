#include "video/TDisplayThread.h"

#include "diagnostics/DebugLog.h"
#include "protocol/UnitClock.h"
#include "video/DisplayMode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Decoding keeps pace with the pictures when it is served before the program's other work: the calling
// thread's nice value one below the process's. Linux refuses it to a user without the right to raise
// priorities; the thread then runs at normal priority, which only costs pictures under load.
bool RaiseCallingThreadOneStep()
{
    errno = 0;
    const int normal = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (normal == -1 && errno != 0)
        return false;
    return setpriority(PRIO_PROCESS, id_t(gettid()), normal - 1) == 0;
}

constexpr qsizetype MinimumRecordSize = 21; // a record of 20 bytes or less is never decoded

// The tiles of the layout that show this camera. A camera byte outside 1..16 (a damaged record, or the
// POS bit set) matches none.
std::array<bool, TileLayoutSnapshot::MaxTiles> MatchTiles(const TileLayoutSnapshot& layout, int camera)
{
    std::array<bool, TileLayoutSnapshot::MaxTiles> tiles{};
    if (camera < 1 || camera > TileLayoutSnapshot::MaxTiles)
        return tiles;
    if (layout.displayMode < Layouts::Full || layout.displayMode >= Layouts::DisplayModeCount)
        return tiles;
    const int count =
        layout.displayMode == Layouts::Full ? 1 : std::clamp(layout.tileCount, 0, TileLayoutSnapshot::MaxTiles);
    for (int i = 0; i < count; ++i)
        tiles[size_t(i)] = layout.tileCameras[size_t(i)] == camera;
    return tiles;
}

// The size to decode for: the largest on-screen size among the tiles that show the picture. A tile of
// unknown size asks for the full picture; a picture shown nowhere needs only the smallest scale.
QSize ShownSize(const TileLayoutSnapshot& layout, const std::array<bool, TileLayoutSnapshot::MaxTiles>& tiles)
{
    QSize largest;
    bool any = false;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i])
            continue;
        const QSize size = layout.tileSizes[i];
        if (size.isEmpty())
            return {};
        largest = any ? largest.expandedTo(size) : size;
        any = true;
    }
    return any ? largest : QSize(1, 1);
}

// The decode size of the zoomed tiles among those that show the picture (the largest), empty when none
// of them is zoomed.
QSize ZoomedSize(const TileLayoutSnapshot& layout, const std::array<bool, TileLayoutSnapshot::MaxTiles>& tiles)
{
    QSize largest;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i] && !layout.zoomedSizes[i].isEmpty())
            largest = largest.isEmpty() ? layout.zoomedSizes[i] : largest.expandedTo(layout.zoomedSizes[i]);
    return largest;
}

double ThreadCpuSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0.0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

TDisplayThread::TDisplayThread(PictureStats& stats)
    : m_stats(stats), m_formats(ImageRecordReader::DateTimeFormats::system())
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        WriteDebugLine(Diagnostics::General, QStringLiteral("TDisplayThread: no wake-up channel, pictures not shown"));
        return;
    }
    m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
    QObject::connect(m_wakeNotifier.get(), &QSocketNotifier::activated, m_wakeNotifier.get(), [this] {
        eventfd_t count = 0;
        eventfd_read(m_wakeFd, &count);
        serveCall();
    });
}

TDisplayThread::~TDisplayThread()
{
    stop();
    m_wakeNotifier.reset();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void TDisplayThread::start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    {
        std::lock_guard lock(m_callMutex);
        m_stopping = false;
    }
    m_priority = Priority::Pending;
    m_thread = std::thread([this] { run(); });
}

void TDisplayThread::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_event.set();
    std::vector<std::function<void()>> abandoned; // freed outside the lock
    {
        std::lock_guard lock(m_callMutex);
        m_stopping = true;
        // Not yet taken by the GUI thread: they never will be.
        abandoned.swap(m_calls);
    }
    m_callDone.notify_all();
    m_thread.join();
}

bool TDisplayThread::handOver(QByteArrayView record, const ImageRecordReader::ParsedRecord& parsed)
{
    // The fill slot is never the working buffer and never a waiting slot, so it is written unlocked.
    QByteArray& slot = m_slots[size_t(m_fillStream)];
    // A slot whose bytes a tile still keeps (as the JPEG it shows) gets fresh memory instead of a copy.
    if (!slot.isDetached())
        slot = QByteArray();
    slot.resize(record.size());
    if (!record.isEmpty())
        std::memcpy(slot.data(), record.data(), size_t(record.size()));
    m_parsedSlots[size_t(m_fillStream)] = parsed;

    if (record.size() < MinimumRecordSize)
        return false;
    const int cameraByte = parsed.fixed.cameraByte;
    const int camera = cameraByte >= 1 && cameraByte < CameraKeys ? cameraByte : 0;
    {
        std::unique_lock lock(m_lock);
        if (m_cameraWaiting[size_t(camera)])
            return false;
        m_waiting[size_t((m_waitingHead + m_waitingCount) % CameraKeys)] = {m_fillStream, camera};
        ++m_waitingCount;
        m_cameraWaiting[size_t(camera)] = true;
        m_slotWaiting[size_t(m_fillStream)] = true;
        // At most CameraKeys slots wait, so one of the SlotCount is always free.
        for (int i = 1; i < SlotCount; ++i) {
            const int candidate = (m_fillStream + i) % SlotCount;
            if (!m_slotWaiting[size_t(candidate)]) {
                m_fillStream = candidate;
                break;
            }
        }
    }
    m_event.set();
    return true;
}

bool TDisplayThread::takeWaiting()
{
    std::unique_lock lock(m_lock);
    if (m_waitingCount == 0)
        return false;
    const Waiting next = m_waiting[size_t(m_waitingHead)];
    m_waitingHead = (m_waitingHead + 1) % CameraKeys;
    --m_waitingCount;
    m_cameraWaiting[size_t(next.camera)] = false;
    m_slotWaiting[size_t(next.slot)] = false;
    // The slot now holds the old working buffer, free for a later picture.
    std::swap(m_working, m_slots[size_t(next.slot)]);
    std::swap(m_workingParsed, m_parsedSlots[size_t(next.slot)]);
    return true;
}

void TDisplayThread::setLayout(const TileLayoutSnapshot& layout)
{
    std::unique_lock lock(m_lock);
    m_layout = layout;
}

void TDisplayThread::setOptions(const Options& options)
{
    std::unique_lock lock(m_lock);
    m_options = options;
}

void TDisplayThread::setDateTimeFormats(const ImageRecordReader::DateTimeFormats& formats)
{
    std::unique_lock lock(m_lock);
    m_formats = formats;
}

void TDisplayThread::setAudioSink(AudioSink sink)
{
    std::unique_lock lock(m_lock);
    m_audioSink = std::move(sink);
}

void TDisplayThread::run()
{
    const bool raised = RaiseCallingThreadOneStep();
    if (!raised)
        WriteDebugLine(Diagnostics::General, QStringLiteral("Display thread : running at normal priority"));
    m_priority = raised ? Priority::Raised : Priority::Normal;
    bool more = false;
    while (!m_stop.load()) {
        // The event is set once per hand-off; pictures still waiting from earlier hand-offs are taken
        // without waiting for it.
        if (!more && !m_event.wait(WakeInterval))
            continue;
        if (!takeWaiting()) {
            more = false;
            continue;
        }
        TileLayoutSnapshot layout;
        Options options;
        AudioSink audio;
        ImageRecordReader::DateTimeFormats formats;
        {
            std::shared_lock lock(m_lock);
            more = m_waitingCount > 0;
            layout = m_layout;
            options = m_options;
            formats = m_formats;
            if (m_audioSink && options.audioEnabled && layout.displayMode == Layouts::Full)
                audio = m_audioSink;
        }
        processRecord(layout, options, audio, formats);
        publishCpuTime();
    }
    publishCpuTime();
}

void TDisplayThread::processRecord(const TileLayoutSnapshot& layout, const Options& options, const AudioSink& audio,
                                   const ImageRecordReader::DateTimeFormats& formats)
{
    const ImageRecordReader::FixedFields& fixed = m_workingParsed.fixed;
    if (!fixed.infoPresent())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    if (fixed.audioPresent() && audio) {
        if (const auto block = ImageRecordReader::AudioBlockAt(m_working, m_workingParsed.audioPosition))
            audio(*block);
    }
    processPosText(fixed, layout, options);

    std::optional<ImageRecordReader::InfoBlock> info;
    if (fixed.infoPresent())
        info = ImageRecordReader::DisplayInfoBlock(m_working, m_workingParsed);
    if (!info) {
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    auto picture = std::make_shared<DecodedPicture>();
    picture->camera = info->cameraByte;
    picture->tiles = MatchTiles(layout, info->cameraByte);
    const UnitClock::Tm cal = UnitClock::UnitTimeToTm(info->time);
    picture->details.cameraNumber = QString::number(info->cameraByte);
    picture->details.title = QString::fromLatin1(info->title);
    picture->details.dateText = ImageRecordReader::FormatTm(cal, formats.date);
    picture->details.timeText = ImageRecordReader::FormatTm(cal, formats.time);

    const QSize zoomed = ZoomedSize(layout, picture->tiles);
    picture->image = zoomed.isEmpty() ? m_decoder.decode(m_working, ShownSize(layout, picture->tiles))
                                      : m_decoder.decodeKeepingScale(m_working, zoomed);
    picture->sourceSize = m_decoder.lastSourceSize();
    picture->scaleDenominator = m_decoder.lastDenominator();
    if (picture->image.isNull()) {
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);
        WriteDebugLine(Diagnostics::BoundsCheck,
                       QStringLiteral("TDisplayThread: picture not decoded: ") + m_decoder.lastError());
    } else {
        m_stats.decoded.fetch_add(1, std::memory_order_relaxed);
        picture->jpeg = m_working;
    }

    const bool shown = std::find(picture->tiles.begin(), picture->tiles.end(), true) != picture->tiles.end();
    // A picture no tile shows changes nothing on screen, unless a recording takes every decoded picture.
    if (!shown && !(options.recording && !picture->image.isNull()))
        return;
    postToGui([this, picture] { Q_EMIT showPicture(*picture); });
}

void TDisplayThread::processPosText(const ImageRecordReader::FixedFields& fixed, const TileLayoutSnapshot& layout,
                                    const Options& options)
{
    const bool liveOrPlayback =
        options.connectionMode == ConnectModes::Live || options.connectionMode == ConnectModes::Playback;
    if (layout.displayMode != Layouts::Full || !liveOrPlayback) {
        // Emptied once when the layout leaves full view; repeating it for every picture would only cost
        // a call into the GUI thread each time.
        if (!m_posTextCleared && callOnGui([this] { Q_EMIT posTextCleared(); }))
            m_posTextCleared = true;
        return;
    }
    if (!fixed.textPresent() || !options.posTextAvailable)
        return;
    const auto text = ImageRecordReader::PosTextBlockAt(m_working, m_workingParsed.posTextPosition);
    if (!text || (!fixed.textChanged() && text->changeCounter == m_lastTextCounter))
        return;
    m_lastTextCounter = text->changeCounter;
    QStringList lines;
    lines.reserve(ImageRecordReader::PosLineCount);
    for (int slot = ImageRecordReader::PosLineCount - 1; slot >= 0; --slot)
        lines.append(QString::fromLatin1(text->lines[size_t(slot)]));
    m_posTextCleared = false;
    // The first line written that holds the armed keyword pauses the replay, once per arming.
    std::optional<UnitClock::UnitTime> keywordAt;
    if (m_posKeyword.matchAndDisarm(lines)) {
        const auto info = ImageRecordReader::DisplayInfoBlock(m_working, m_workingParsed);
        keywordAt = info ? info->time : UnitClock::UnitTime{};
    }
    callOnGui([this, lines, keywordAt] {
        Q_EMIT posTextCleared();
        Q_EMIT posText(lines);
        if (keywordAt)
            Q_EMIT pausedOnKeyword(*keywordAt);
    });
}

bool TDisplayThread::postToGui(std::function<void()> work, quint64* posted)
{
    bool wake = false;
    {
        std::unique_lock lock(m_callMutex);
        m_callDone.wait(lock, [this] { return m_calls.size() < MaxPendingCalls || m_stopping; });
        if (m_stopping)
            return false;
        // Calls already queued have woken the GUI thread, which takes them all, this one included.
        wake = m_calls.empty();
        m_calls.push_back(std::move(work));
        ++m_callsPosted;
        if (posted)
            *posted = m_callsPosted;
    }
    if (wake && (m_wakeFd < 0 || eventfd_write(m_wakeFd, 1) != 0)) {
        // No way to wake the GUI thread: nothing queued now will run.
        std::vector<std::function<void()>> dropped; // freed outside the lock
        std::lock_guard lock(m_callMutex);
        dropped.swap(m_calls);
        return false;
    }
    return true;
}

bool TDisplayThread::callOnGui(std::function<void()> work)
{
    quint64 posted = 0;
    if (!postToGui(std::move(work), &posted))
        return false;
    std::unique_lock lock(m_callMutex);
    m_callDone.wait(lock, [this, posted] { return m_callsServed >= posted || m_stopping; });
    // Abandoned when the stop came first: the GUI thread no longer finds it.
    return m_callsServed >= posted;
}

void TDisplayThread::serveCall()
{
    // A call that runs an event loop of its own may come back here; the outer pass serves the rest.
    if (m_servingCalls)
        return;
    quint64 last = 0;
    {
        std::lock_guard lock(m_callMutex);
        if (m_calls.empty())
            return;
        std::swap(m_serving, m_calls);
        last = m_callsPosted;
    }
    // The queue has room again: the display thread may go on while these run.
    m_callDone.notify_all();
    m_servingCalls = true;
    for (std::function<void()>& work : m_serving)
        work();
    m_serving.clear();
    m_servingCalls = false;
    {
        std::lock_guard lock(m_callMutex);
        m_callsServed = std::max(m_callsServed, last);
    }
    m_callDone.notify_all();
}

void TDisplayThread::publishCpuTime()
{
    m_stats.displayThreadCpuSeconds.store(ThreadCpuSeconds(), std::memory_order_relaxed);
}

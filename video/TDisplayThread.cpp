#include "video/TDisplayThread.h"

#include "diagnostics/DebugLog.h"
#include "protocol/UnitClock.h"
#include "video/DisplayMode.h"
#include "video/JpegDecoder.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <thread>

namespace {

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
{}

TDisplayThread::~TDisplayThread()
{
    stop();
}

void TDisplayThread::start()
{
    if (m_workers)
        return;
    m_calls.open();
    m_workers = DisplayWorkers::shared();
    std::lock_guard lock(m_lock);
    m_scheduling = true;
    // What was handed over while stopped is decoded now.
    for (int i = 0; i < m_readyCount; ++i)
        m_workers->schedule(*this);
}

void TDisplayThread::stop()
{
    if (!m_workers)
        return;
    {
        std::lock_guard lock(m_lock);
        m_scheduling = false;
    }
    // A worker that waits for the GUI thread gives up, so that the wait below ends.
    m_calls.abandon();
    m_workers->withdraw(*this);
    m_workers.reset();
}

TDisplayThread::Priority TDisplayThread::priority() const
{
    if (!m_workers)
        return Priority::Pending;
    switch (m_workers->priority()) {
    case DisplayWorkers::Priority::Raised:
        return Priority::Raised;
    case DisplayWorkers::Priority::Normal:
        return Priority::Normal;
    case DisplayWorkers::Priority::Pending:
        break;
    }
    return Priority::Pending;
}

bool TDisplayThread::handOver(QByteArrayView record, const ImageRecordReader::ParsedRecord& parsed)
{
    if (record.size() < MinimumRecordSize)
        return false;
    // The one copy: out of the channel's reassembly buffer, which the next message reuses. Made before the
    // lock, which the workers only ever hold for a moment.
    PictureRecord incoming{QByteArray(record.data(), record.size()), parsed};
    const int cameraByte = parsed.fixed.cameraByte;
    const int camera = cameraByte >= 1 && cameraByte < CameraKeys ? cameraByte : 0;
    PictureRecord replaced; // freed outside the lock
    {
        std::lock_guard lock(m_lock);
        const auto key = size_t(camera);
        if (m_isWaiting[key]) {
            replaced = std::move(m_waiting[key]);
            m_waiting[key] = std::move(incoming);
        } else {
            m_waiting[key] = std::move(incoming);
            m_isWaiting[key] = true;
            // A camera a worker decodes becomes ready when that worker is done with it.
            if (!m_decoding[key]) {
                m_ready[size_t((m_readyHead + m_readyCount) % CameraKeys)] = camera;
                ++m_readyCount;
                if (m_scheduling)
                    m_workers->schedule(*this);
            }
        }
    }
    if (!replaced.bytes.isNull())
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void TDisplayThread::setLayout(const TileLayoutSnapshot& layout)
{
    std::lock_guard lock(m_lock);
    m_layout = layout;
}

void TDisplayThread::setOptions(const Options& options)
{
    std::lock_guard lock(m_lock);
    m_options = options;
}

void TDisplayThread::setDateTimeFormats(const ImageRecordReader::DateTimeFormats& formats)
{
    std::lock_guard lock(m_lock);
    m_formats = formats;
}

void TDisplayThread::setAudioSink(AudioSink sink)
{
    std::lock_guard lock(m_lock);
    m_audioSink = std::move(sink);
}

bool TDisplayThread::takeNext(Job& job)
{
    std::lock_guard lock(m_lock);
    if (m_readyCount == 0)
        return false;
    job.camera = m_ready[size_t(m_readyHead)];
    m_readyHead = (m_readyHead + 1) % CameraKeys;
    --m_readyCount;
    const auto key = size_t(job.camera);
    m_isWaiting[key] = false;
    m_decoding[key] = true;
    job.record = std::move(m_waiting[key]);
    m_waiting[key] = {};
    job.layout = m_layout;
    job.options = m_options;
    job.formats = m_formats;
    if (m_audioSink && job.options.audioEnabled && job.layout.displayMode == Layouts::Full)
        job.audio = m_audioSink;
    return true;
}

void TDisplayThread::finish(int camera)
{
    std::lock_guard lock(m_lock);
    const auto key = size_t(camera);
    m_decoding[key] = false;
    // A newer picture arrived meanwhile: the camera is ready again, behind the cameras that already are.
    if (m_isWaiting[key]) {
        m_ready[size_t((m_readyHead + m_readyCount) % CameraKeys)] = camera;
        ++m_readyCount;
        if (m_scheduling)
            m_workers->schedule(*this);
    }
}

void TDisplayThread::decodeNext(JpegDecoder& decoder)
{
    const double cpuBefore = ThreadCpuSeconds();
    Job job;
    if (!takeNext(job))
        return;
    process(job, decoder);
    // The picture is on its way to the GUI thread (or dropped): the camera's next picture may follow it.
    finish(job.camera);
    m_stats.displayThreadCpuSeconds.fetch_add(ThreadCpuSeconds() - cpuBefore, std::memory_order_relaxed);
}

void TDisplayThread::process(Job& job, JpegDecoder& decoder)
{
    const ImageRecordReader::FixedFields& fixed = job.record.parsed.fixed;
    if (!fixed.infoPresent())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    processAudioAndText(job);

    const QByteArray& bytes = job.record.bytes;
    std::optional<ImageRecordReader::InfoBlock> info;
    if (fixed.infoPresent())
        info = ImageRecordReader::DisplayInfoBlock(bytes, job.record.parsed);
    if (!info) {
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }

    auto picture = std::make_shared<DecodedPicture>();
    picture->camera = info->cameraByte;
    picture->tiles = MatchTiles(job.layout, info->cameraByte);
    const UnitClock::Tm cal = UnitClock::UnitTimeToTm(info->time);
    picture->details.cameraNumber = QString::number(info->cameraByte);
    picture->details.title = QString::fromLatin1(info->title);
    picture->details.dateText = ImageRecordReader::FormatTm(cal, job.formats.date);
    picture->details.timeText = ImageRecordReader::FormatTm(cal, job.formats.time);

    const QSize zoomed = ZoomedSize(job.layout, picture->tiles);
    picture->image = zoomed.isEmpty() ? decoder.decode(bytes, ShownSize(job.layout, picture->tiles))
                                      : decoder.decodeKeepingScale(bytes, zoomed);
    picture->sourceSize = decoder.lastSourceSize();
    picture->scaleDenominator = decoder.lastDenominator();
    if (picture->image.isNull()) {
        m_stats.dropped.fetch_add(1, std::memory_order_relaxed);
        WriteDebugLine(Diagnostics::BoundsCheck,
                       QStringLiteral("TDisplayThread: picture not decoded: ") + decoder.lastError());
    } else {
        m_stats.decoded.fetch_add(1, std::memory_order_relaxed);
        // Shared, not copied: the tiles keep the very bytes that came off the channel.
        picture->jpeg = std::move(job.record.bytes);
    }

    const bool shown = std::find(picture->tiles.begin(), picture->tiles.end(), true) != picture->tiles.end();
    // A picture no tile shows changes nothing on screen, unless a recording takes every decoded picture.
    if (!shown && !(job.options.recording && !picture->image.isNull()))
        return;
    // Posting waits only while the GUI thread's queue is full; only then is another worker worth waking.
    std::optional<DisplayWorkers::Waiting> waiting;
    if (m_calls.full())
        waiting.emplace();
    m_calls.post([this, picture] { Q_EMIT showPicture(*picture); });
}

void TDisplayThread::processAudioAndText(const Job& job)
{
    // The POS window and the sound follow the pictures one at a time, whichever worker has them.
    std::lock_guard lock(m_textLock);
    const ImageRecordReader::FixedFields& fixed = job.record.parsed.fixed;
    if (fixed.audioPresent() && job.audio) {
        if (const auto block = ImageRecordReader::AudioBlockAt(job.record.bytes, job.record.parsed.audioPosition))
            job.audio(*block);
    }
    processPosText(job);
}

void TDisplayThread::processPosText(const Job& job)
{
    const bool liveOrPlayback =
        job.options.connectionMode == ConnectModes::Live || job.options.connectionMode == ConnectModes::Playback;
    if (job.layout.displayMode != Layouts::Full || !liveOrPlayback) {
        // Emptied once when the layout leaves full view; repeating it for every picture would only cost
        // a call into the GUI thread each time.
        if (!m_posTextCleared) {
            const DisplayWorkers::Waiting waiting; // until the GUI thread has run the call
            m_posTextCleared = m_calls.call([this] { Q_EMIT posTextCleared(); });
        }
        return;
    }
    const ImageRecordReader::FixedFields& fixed = job.record.parsed.fixed;
    if (!fixed.textPresent() || !job.options.posTextAvailable)
        return;
    const auto text = ImageRecordReader::PosTextBlockAt(job.record.bytes, job.record.parsed.posTextPosition);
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
        const auto info = ImageRecordReader::DisplayInfoBlock(job.record.bytes, job.record.parsed);
        keywordAt = info ? info->time : UnitClock::UnitTime{};
    }
    const DisplayWorkers::Waiting waiting; // until the GUI thread has run the call
    m_calls.call([this, lines, keywordAt] {
        Q_EMIT posTextCleared();
        Q_EMIT posText(lines);
        if (keywordAt)
            Q_EMIT pausedOnKeyword(*keywordAt);
    });
}

/*
 * Drives ArchiveIndex::indexMore() on its own thread in steps of StepBytes. It reports progress
 * from that thread at most every ProgressIntervalMs, and once more when indexing ends. stop() sets
 * a flag that is read only between steps and then joins, so a step already running always finishes
 * first.
 */
#include "archive/ArchiveIndexBuilder.h"

#include "archive/ArchiveIndex.h"

#include <chrono>

ArchiveIndexBuilder::ArchiveIndexBuilder(std::shared_ptr<ArchiveIndex> index, QObject* parent)
    : QObject(parent), m_index(std::move(index))
{}

ArchiveIndexBuilder::~ArchiveIndexBuilder()
{
    stop();
}

void ArchiveIndexBuilder::start()
{
    // A thread that is still joinable, even one whose loop has already returned, makes start do
    // nothing, and so does a null index.
    if (m_thread.joinable() || !m_index)
        return;
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void ArchiveIndexBuilder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ArchiveIndexBuilder::run()
{
    using Clock = std::chrono::steady_clock;
    auto lastReport = Clock::now();
    bool more = true;
    while (more && !m_stop.load()) {
        more = m_index->indexMore(StepBytes);
        // The `!more` term forces one last report when indexing completes, so listeners see the
        // final state even inside the interval.
        if (Clock::now() - lastReport >= std::chrono::milliseconds(ProgressIntervalMs) || !more) {
            lastReport = Clock::now();
            Q_EMIT progressed(m_index->progress(), m_index->indexedUntilMs());
        }
    }
    m_running = false;
    if (!more)
        Q_EMIT finished();
}

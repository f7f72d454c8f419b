/*
 * Converts image archives into container files in two passes. The first pass opens each distinct
 * archive and scans its records for the camera set, the first and last picture times and the
 * picture count; the archives are then ordered by first picture. The second pass feeds every
 * record to one ContainerWriter, whose metadata and expected cameras come from the first pass, and
 * turns the event loop in batches so that cancel() can take effect. Every failure leaves through
 * failWith, which sets the exit code and text and logs them.
 */
#include "export/container/ArchiveConversion.h"

#include "archive/ArchiveScanner.h"
#include "archive/ArchiveSeries.h"
#include "diagnostics/DebugLog.h"
#include "export/container/ContainerMetadata.h"
#include "export/container/ContainerWriter.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Pictures between two looks at the event loop (a Ctrl-C).
constexpr qint64 PicturesPerTurn = 4096;

// What the first pass learns about one archive; the series stays open for the second pass.
struct Source
{
    std::unique_ptr<ArchiveSeries> series;
    qint64 firstMs = 0;
    qint64 lastMs = 0;
    quint32 cameras = 0;
    qint64 pictures = 0;
};

} // namespace

ArchiveConversion::ArchiveConversion(const ConvertOptions& options) : m_options(options) {}

ArchiveConversion::Result ArchiveConversion::run()
{
    Result result;
    const auto failWith = [&result](int code, const QString& text) {
        result.exitCode = code;
        result.text = text;
        WriteDebugLine(Diagnostics::General, QStringLiteral("Convert : ") + text);
        return result;
    };

    // Each archive once, whichever of its files was named.
    std::vector<Source> sources;
    QStringList firsts;
    for (const QString& name : std::as_const(m_options.archives)) {
        // Any part's name becomes the absolute path of the series' first file, so naming two parts
        // of the same archive opens it only once.
        const QString first = QFileInfo(ArchiveSeries::FirstFileOf(name)).absoluteFilePath();
        if (firsts.contains(first))
            continue;
        firsts << first;
        Source source;
        source.series = std::make_unique<ArchiveSeries>();
        // An archive that cannot be opened ends the whole conversion before any output is created.
        if (!source.series->open(name))
            return failWith(ExportOptions::Unreadable,
                            QStringLiteral("cannot read %1: %2").arg(name, source.series->errorString()));
        // The first pass: cameras, span and pictures of the archive.
        ArchiveScanner scanner(*source.series);
        ArchiveRecord record;
        while (scanner.next(record)) {
            // The first record seeds firstMs, since the default of 0 would otherwise win every
            // minimum.
            if (source.pictures == 0)
                source.firstMs = record.timeMs;
            source.firstMs = std::min(source.firstMs, record.timeMs);
            source.lastMs = std::max(source.lastMs, record.timeMs);
            // Camera numbers start at 1, so camera 1 sets bit 0 and camera 3 sets bit 2.
            source.cameras |= 1u << ((record.camera - 1) & 31);
            ++source.pictures;
        }
        if (source.pictures == 0)
            return failWith(ExportOptions::Unreadable, QStringLiteral("no pictures in %1").arg(name));
        sources.push_back(std::move(source));
    }
    // A stable sort, so archives with the same first time keep the order in which they were named.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const Source& a, const Source& b) { return a.firstMs < b.firstMs; });

    quint32 cameras = 0;
    // After sorting, the earliest start is the first source's, while the latest end may come from
    // any source.
    qint64 firstMs = sources.front().firstMs;
    qint64 lastMs = sources.front().lastMs;
    for (const Source& source : sources) {
        cameras |= source.cameras;
        lastMs = std::max(lastMs, source.lastMs);
    }

    const QString out = m_options.output;
    bool exists = QFileInfo::exists(out);
    // With per-camera output, the names for cameras 1 to 16 are checked as well, and any one of
    // them existing requires --overwrite.
    for (int camera = 1; m_options.perCamera && camera <= 16; ++camera)
        exists = exists || QFileInfo::exists(ContainerFormats::PerCameraName(out, camera));
    if (exists && !m_options.overwrite)
        return failWith(ExportOptions::WriteFailed,
                        QStringLiteral("%1 exists; give --overwrite to replace it").arg(out));
    if (const int removed = SafeFile::RemoveStaleTemporaries(QFileInfo(out).absolutePath()); removed > 0)
        WriteDebugLine(
            Diagnostics::General,
            QStringLiteral("Convert : removed %1 temporary file(s) of conversions that did not finish").arg(removed));

    ContainerWriter::Options options;
    options.format = m_options.format;
    options.perCamera = m_options.perCamera;
    // The metadata span is in whole seconds, truncated from the millisecond times.
    options.metadata = ContainerMetadata::Of(m_options.unitName, firstMs / 1000, lastMs / 1000);
    ContainerWriter writer(out, options);
    writer.failAfterBytes = failAfterBytes;
    writer.expectCameras(cameras);

    qint64 skippedBytes = 0;
    qint64 read = 0;
    for (const Source& source : sources) {
        ArchiveScanner scanner(*source.series);
        ArchiveRecord record;
        while (scanner.next(record)) {
            if (!writer.add(record.bytes, record.timeMs))
                return failWith(ExportOptions::WriteFailed,
                                QStringLiteral("conversion failed: %1; no file written").arg(writer.errorString()));
            // Every 4096 pictures the event loop runs, so a signal's event can set m_cancelled;
            // discard then drops the partial output.
            if (++read % PicturesPerTurn == 0) {
                QCoreApplication::processEvents();
                if (m_cancelled) {
                    writer.discard();
                    return failWith(ExportOptions::Cancelled, QStringLiteral("conversion cancelled; no file written"));
                }
            }
        }
        // Damaged bytes the scanner skipped are summed for the closing text.
        skippedBytes += scanner.skippedBytes();
    }
    if (!writer.finish())
        return failWith(ExportOptions::WriteFailed,
                        QStringLiteral("conversion failed: %1; no file written").arg(writer.errorString()));
    result.files = writer.fileNames();
    result.pictures = writer.picturesWritten();
    result.passedOver = writer.picturesSkipped();
    result.text = QStringLiteral("converted %1 pictures of %2 camera(s) into %3 file(s)")
                      .arg(result.pictures)
                      .arg(qPopulationCount(cameras))
                      .arg(result.files.size());
    if (result.passedOver > 0 || skippedBytes > 0)
        result.text += QStringLiteral("; %1 picture(s) passed over, %2 damaged byte(s) skipped")
                           .arg(result.passedOver)
                           .arg(skippedBytes);
    WriteDebugLine(Diagnostics::General, QStringLiteral("Convert : ") + result.text);
    return result;
}

/*
 * Implements the shared libjpeg error manager. The constructor points libjpeg's standard manager
 * at ErrorExit and OutputMessage, and ErrorExit formats libjpeg's message into `message` before
 * jumping back to the owner's setjmp.
 */
#include "video/JpegErrors.h"

#include "diagnostics/DebugLog.h"

namespace {

void OutputMessage(j_common_ptr info)
{
    const char* name = JpegErrors::Of(info)->logName;
    // A null or empty log name drops warnings and traces entirely.
    if (!name || !*name)
        return;
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WriteDebugLine(Diagnostics::General,
                   QString::fromLatin1(name) + QStringLiteral(" : ") + QString::fromLocal8Bit(text));
}

} // namespace

void JpegErrors::Abandon(j_common_ptr info)
{
    std::longjmp(Of(info)->jump, 1);
}

void JpegErrors::ErrorExit(j_common_ptr info)
{
    (*info->err->format_message)(info, Of(info)->message);
    Abandon(info);
}

template <typename Info>
JpegObject<Info>::JpegObject(const char* logName)
{
    errors.logName = logName;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = &JpegErrors::ErrorExit;
    errors.base.output_message = &OutputMessage;
}

// Explicit instantiations, so this one constructor definition serves both aliases.
template class JpegObject<jpeg_compress_struct>;
template class JpegObject<jpeg_decompress_struct>;

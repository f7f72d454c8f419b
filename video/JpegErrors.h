#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

// libjpeg's error handling for every encoder and decoder of ours. libjpeg's own error_exit ends the
// process; this one keeps the message and jumps back to the setjmp on `jump`. Warnings and traces go to
// the debug log under the owner's name instead of standard error (nowhere when the name is empty).
struct JpegErrors
{
    jpeg_error_mgr base{}; // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};
    const char* logName = "";

    static JpegErrors* Of(j_common_ptr info) { return reinterpret_cast<JpegErrors*>(info->err); }
    // Back to the setjmp with `message` as it stands.
    [[noreturn]] static void Abandon(j_common_ptr info);
    // libjpeg's error_exit: the library's message, then back to the setjmp.
    [[noreturn]] static void ErrorExit(j_common_ptr info);
};

// One libjpeg compressor or decompressor with its error manager, destroyed with the object. The jump
// must land in a frame that is still running, so the owner calls setjmp(errors.jump) itself before any
// libjpeg call that can fail (jpeg_create_* included), in a frame that holds nothing else with a
// destructor: a longjmp skips C++ clean-up between libjpeg and the setjmp, never the object itself.
template <typename Info>
class JpegObject
{
public:
    explicit JpegObject(const char* logName);
    ~JpegObject() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&info)); } // nothing to do if never created
    JpegObject(const JpegObject&) = delete;
    JpegObject& operator=(const JpegObject&) = delete;

    Info info{};
    JpegErrors errors;
};

using JpegCompressor = JpegObject<jpeg_compress_struct>;
using JpegDecompressor = JpegObject<jpeg_decompress_struct>;

extern template class JpegObject<jpeg_compress_struct>;
extern template class JpegObject<jpeg_decompress_struct>;

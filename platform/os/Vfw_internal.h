// What the video file service's reading and writing halves share: the objects behind the handles, with
// their reference counts, and owners of FFmpeg's structures. Included only by platform/os's Vfw files.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/os/Vfw.h"

// A file handle; released when its last reference (the caller's and one per stream) goes.
struct IAVIFile {
    virtual ~IAVIFile() = default;
    ULONG Refs = 1;
};

// A stream handle; each stream holds a reference to what it was made from (its file or, for a
// compressing stream, the stream it writes into).
struct IAVIStream {
    virtual ~IAVIStream() = default;
    ULONG Refs = 1;
    AVISTREAMINFOA Info{};
};

namespace platform::detail {

struct AVFormatInputDeleter {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct AVCodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AVFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AVPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using AVFormatInputPtr = std::unique_ptr<AVFormatContext, AVFormatInputDeleter>;
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

// The largest picture, in pixels, any frame may have whatever its header says.
constexpr int64_t kAVIMaxFramePixels = int64_t(1) << 28;
// libswscale's flags for every conversion, the ones FFmpeg's own tools use, so that converted frames are
// the pixels those tools give.
constexpr int kAVIScaleFlags = SWS_BICUBIC;

// A picture's frame with buffers of libav's own alignment and padding; null when they can't be had.
AVFramePtr NewPicture(AVPixelFormat Format, int32_t Width, int32_t Height);

// Converts a picture of Height rows into 24-bit blue-green-red rows at Dst, Stride bytes apart (negative
// for bottom-up rows); only each row's Width pixels are written. libswscale's vector code stores whole
// groups of pixels past a row's end, and its last pixels depend on how the destination is aligned, so it
// converts into Work, a frame of libav's own alignment and padding, and the rows are copied out from there.
bool ScaleToBgrRows(SwsContext* Scaler, const uint8_t* const Src[4], const int SrcStride[4], int32_t Width,
                    int32_t Height, AVFramePtr& Work, uint8_t* Dst, int64_t Stride);

// Writing: AVIFileOpenA's create mode and the stream calls on a file being written.
HRESULT CreateAviFile(PAVIFILE* File, const std::string& FileName);
} // namespace platform::detail

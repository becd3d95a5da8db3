// The FFmpeg functions that the video file service calls, loaded with their libraries on the first call
// (see LazyLibrary.h). The file names carry the major versions of the headers built against.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include "platform/os/LazyLibrary.h"

namespace {
// AV_STRINGIFY expands the header's major version macro before making it a string literal, and
// that literal joins the one before it, so a header declaring major version N gives
// "libavutil.so.N". Naming the major keeps the library in step with the headers: the service reads
// FFmpeg's structures field by field (an AVFrame's width, format, data and linesize), and their
// layout is fixed only within one major version. libavutil supplies the log level set to quiet at
// the first AVFileInit, rational reduction, option dictionaries and frame allocation.
constexpr char kUtil[] = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
// libavcodec, built from the same macro pattern: packets and their side data (the palette that
// TakePalette reads or adds), decoders and encoders, and the copies of codec parameters between a
// stream and a codec context. Packets are allocated and freed through this one library, the way
// the deleters in Vfw_internal.h pair av_packet_alloc with av_packet_free.
constexpr char kCodec[] = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
// libavformat: opening the AVI demuxer, reading packets, seeking by the stream's index, and the
// muxer and avio calls for files being written. Its AVFormatContext and AVStream are read directly
// (nb_streams, streams, time_base, codecpar, nb_frames), which is the layout most tied to the
// major version chosen here.
constexpr char kFormat[] = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
// libswscale converts every picture that is neither PAL8 nor BGR24 into 24-bit blue-green-red
// rows. sws_getCachedContext hands back the context it was given when the sizes, formats and flags
// are unchanged, and otherwise frees it and returns a new one; that is why Vfw.cpp releases its
// owner's pointer into the call and takes the result back.
constexpr char kScale[] = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
} // namespace

// libavutil
LAZY_FORWARD(kUtil, void, av_log_set_level, (int level), (level))
LAZY_FORWARD(kUtil, int, av_reduce, (int* dst_num, int* dst_den, int64_t num, int64_t den, int64_t max),
             (dst_num, dst_den, num, den, max))
LAZY_FORWARD(kUtil, int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),
             (pm, key, value, flags))
LAZY_FORWARD(kUtil, void, av_dict_free, (AVDictionary * *m), (m))
LAZY_FORWARD(kUtil, AVFrame*, av_frame_alloc, (void), ())
LAZY_FORWARD(kUtil, void, av_frame_free, (AVFrame * *frame), (frame))
LAZY_FORWARD(kUtil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
LAZY_FORWARD(kUtil, int, av_frame_make_writable, (AVFrame * frame), (frame))

// libavcodec
LAZY_FORWARD(kCodec, AVPacket*, av_packet_alloc, (void), ())
LAZY_FORWARD(kCodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
LAZY_FORWARD(kCodec, int, av_new_packet, (AVPacket * pkt, int size), (pkt, size))
LAZY_FORWARD(kCodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
LAZY_FORWARD(kCodec, int, av_packet_make_writable, (AVPacket * pkt), (pkt))
LAZY_FORWARD(kCodec, uint8_t*, av_packet_get_side_data,
             (const AVPacket* pkt, enum AVPacketSideDataType type, size_t* size), (pkt, type, size))
LAZY_FORWARD(kCodec, uint8_t*, av_packet_new_side_data,
             (AVPacket * pkt, enum AVPacketSideDataType type, size_t size), (pkt, type, size))
LAZY_FORWARD(kCodec, void, av_packet_free_side_data, (AVPacket * pkt), (pkt))
LAZY_FORWARD(kCodec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
             (pkt, tb_src, tb_dst))
LAZY_FORWARD(kCodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
LAZY_FORWARD(kCodec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
LAZY_FORWARD(kCodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
LAZY_FORWARD(kCodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
LAZY_FORWARD(kCodec, int, avcodec_open2,
             (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options), (avctx, codec, options))
LAZY_FORWARD(kCodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
LAZY_FORWARD(kCodec, AVCodecParameters*, avcodec_parameters_alloc, (void), ())
LAZY_FORWARD(kCodec, void, avcodec_parameters_free, (AVCodecParameters * *par), (par))
LAZY_FORWARD(kCodec, int, avcodec_parameters_copy, (AVCodecParameters * dst, const AVCodecParameters* src),
             (dst, src))
LAZY_FORWARD(kCodec, int, avcodec_parameters_from_context,
             (AVCodecParameters * par, const AVCodecContext* codec), (par, codec))
LAZY_FORWARD(kCodec, int, avcodec_parameters_to_context,
             (AVCodecContext * codec, const AVCodecParameters* par), (codec, par))
LAZY_FORWARD(kCodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt),
             (avctx, avpkt))
LAZY_FORWARD(kCodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
LAZY_FORWARD(kCodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame), (avctx, frame))
LAZY_FORWARD(kCodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt), (avctx, avpkt))

// libavformat
LAZY_FORWARD(kFormat, const AVInputFormat*, av_find_input_format, (const char* short_name), (short_name))
LAZY_FORWARD(kFormat, AVFormatContext*, avformat_alloc_context, (void), ())
LAZY_FORWARD(kFormat, void, avformat_free_context, (AVFormatContext * s), (s))
LAZY_FORWARD(kFormat, int, avformat_open_input,
             (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
             (ps, url, fmt, options))
LAZY_FORWARD(kFormat, void, avformat_close_input, (AVFormatContext * *s), (s))
LAZY_FORWARD(kFormat, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
LAZY_FORWARD(kFormat, int, av_seek_frame,
             (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
             (s, stream_index, timestamp, flags))
LAZY_FORWARD(kFormat, int, av_index_search_timestamp, (AVStream * st, int64_t timestamp, int flags),
             (st, timestamp, flags))
LAZY_FORWARD(kFormat, int, avformat_index_get_entries_count, (const AVStream* st), (st))
LAZY_FORWARD(kFormat, const AVIndexEntry*, avformat_index_get_entry, (AVStream * st, int idx), (st, idx))
LAZY_FORWARD(kFormat, int, avformat_alloc_output_context2,
             (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name,
              const char* filename),
             (ctx, oformat, format_name, filename))
LAZY_FORWARD(kFormat, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))
LAZY_FORWARD(kFormat, int, avformat_write_header, (AVFormatContext * s, AVDictionary** options), (s, options))
LAZY_FORWARD(kFormat, int, av_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
LAZY_FORWARD(kFormat, int, av_write_trailer, (AVFormatContext * s), (s))
LAZY_FORWARD(kFormat, int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags))
LAZY_FORWARD(kFormat, int, avio_closep, (AVIOContext * *s), (s))

// libswscale
LAZY_FORWARD(kScale, struct SwsContext*, sws_getContext,
             (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
              enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
              const double* param),
             (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
LAZY_FORWARD(kScale, struct SwsContext*, sws_getCachedContext,
             (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW,
              int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
              const double* param),
             (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
LAZY_FORWARD(kScale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
LAZY_FORWARD(kScale, int, sws_scale,
             (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]),
             (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

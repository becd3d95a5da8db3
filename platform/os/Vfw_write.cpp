// Writing AVI files over libavformat's AVI muxer: frames given as bottom-up DIB rows are stored as the AVI
// format keeps uncompressed frames (blue-green-red or palette rows, bottom row first) or encoded by
// libavcodec's Motion JPEG encoder. The file is written beside its destination and put in its place when
// the last handle is released, after the muxer has written the index and the header's counts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/Vfw_internal.h"
#include "platform/rtl/SysUtils.h"

using namespace platform::detail;

namespace {

constexpr DWORD kHandlerDIB = mmioFOURCC('D', 'I', 'B', ' ');
constexpr DWORD kHandlerMJPG = mmioFOURCC('M', 'J', 'P', 'G');

struct AviWriteFile : IAVIFile {
    std::unique_ptr<TReplacingFile> Target;
    AVFormatContext* Format = nullptr;
    bool HeaderWritten = false;
    bool Failed = false;   // a libav call failed: the destination is not replaced
    bool Finished = false; // the file was completed (or given up): nothing more goes into it
    ~AviWriteFile() override { Finish(); }
    bool EnsureHeader();
    HRESULT Finish();
};

// How frames of the stream's format become packets.
struct FrameWriter {
    AVStream* Stream = nullptr;
    AVRational TimeBase{1, 1}; // scale / rate: one unit a frame
    int32_t Width = 0, Height = 0, Bits = 0;
    int64_t RowLen = 0;
    std::vector<uint32_t> Palette; // ARGB, for 8-bit frames
    bool PaletteSent = false;
    AVPixelFormat SourceFormat = AV_PIX_FMT_NONE;
    bool CopyRows = false; // stored as they come (24 bits, or 8 with the palette)
    SwsContextPtr Scaler;
    AVFramePtr Source;    // the frame being converted, top-down
    AVFramePtr Converted; // uncompressed frames converted to 24 bits
    AVCodecContextPtr Encoder;
    AVFramePtr Picture;
    AVPacketPtr Packet;
};

// A stream as created (frames stored uncompressed) or a compressing stream over one (Source).
struct AviWriteStream : IAVIStream {
    AviWriteFile* File = nullptr;
    AviWriteStream* Source = nullptr;
    DWORD Handler = kHandlerDIB;
    DWORD Quality = ICQUALITY_HIGH;
    bool Formatted = false; // a format was set on this stream or on one compressing into it
    std::unique_ptr<FrameWriter> Writer;
    ~AviWriteStream() override {
        Writer.reset();
        if (Source)
            AVIStreamRelease(Source);
        else
            AVIFileRelease(File);
    }
    AviWriteStream* Base() { return Source ? Source : this; }
};

// The trailer, the close and the rename each can fail on a full disc (the muxer's buffer reaches the
// file only then): any failure leaves the destination as it was, and the temporary file goes with Target.
HRESULT AviWriteFile::Finish() {
    if (Finished) return Failed ? AVIERR_FILEWRITE : AVIERR_OK;
    Finished = true;
    if (!Format || Format->nb_streams == 0) Failed = true;
    if (!Failed) Failed = !EnsureHeader() || av_write_trailer(Format) < 0;
    if (Format && Format->pb) Failed = avio_closep(&Format->pb) < 0 || Failed;
    avformat_free_context(Format);
    Format = nullptr;
    if (!Failed) {
        try {
            Target->Commit();
        } catch (const Exception&) {
            Failed = true;
        }
    }
    Target.reset();
    return Failed ? AVIERR_FILEWRITE : AVIERR_OK;
}

bool AviWriteFile::EnsureHeader() {
    if (HeaderWritten) return true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    HeaderWritten = avformat_write_header(Format, &options) >= 0;
    av_dict_free(&options);
    Failed = Failed || !HeaderWritten;
    return HeaderWritten;
}

AVPixelFormat DibPixelFormat(int32_t Bits, const std::vector<uint32_t>& Palette) {
    switch (Bits) {
    case 1: {
        // 1 bits are white unless the first colour is the brighter one.
        auto grey = [](uint32_t c) { return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF); };
        return Palette.size() >= 2 && grey(Palette[0]) > grey(Palette[1]) ? AV_PIX_FMT_MONOWHITE
                                                                          : AV_PIX_FMT_MONOBLACK;
    }
    case 8:
        return AV_PIX_FMT_PAL8;
    case 24:
        return AV_PIX_FMT_BGR24;
    case 32:
        return AV_PIX_FMT_BGR0;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// The frame header's size, depth and colours; false for what the writer does not take.
bool ReadFormat(const void* Format, LONG FormatSize, FrameWriter& w) {
    if (!Format || FormatSize < LONG(sizeof(BITMAPINFOHEADER))) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, Format, sizeof h);
    if (h.biSize < sizeof h || h.biSize > uint32_t(FormatSize) || h.biWidth <= 0 || h.biHeight <= 0 ||
        h.biCompression != BI_RGB || int64_t(h.biWidth) * h.biHeight > kAVIMaxFramePixels)
        return false;
    w.Width = h.biWidth;
    w.Height = h.biHeight;
    w.Bits = h.biBitCount;
    w.RowLen = ((int64_t(w.Width) * w.Bits + 31) / 32) * 4;
    if (w.Bits <= 8) {
        const uint32_t entries =
            h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 256) : 1u << std::min(w.Bits, 8);
        const auto* colours = static_cast<const uint8_t*>(Format) + h.biSize;
        if (h.biSize + uint64_t(entries) * 4 <= uint64_t(FormatSize)) {
            for (uint32_t i = 0; i < entries; ++i)
                w.Palette.push_back(0xFF000000u | uint32_t(colours[4 * i]) |
                                    uint32_t(colours[4 * i + 1]) << 8 | uint32_t(colours[4 * i + 2]) << 16);
        } else if (w.Bits == 1) {
            w.Palette = {0xFF000000u, 0xFFFFFFFFu};
        } else {
            return false;
        }
        w.Palette.resize(256, 0xFF000000u);
    }
    w.SourceFormat = DibPixelFormat(w.Bits, w.Palette);
    return w.SourceFormat != AV_PIX_FMT_NONE;
}

// The libav stream of a writer: Motion JPEG through the encoder at the stream's quality, or raw rows.
HRESULT SetUpStream(AviWriteStream* s, FrameWriter& w) {
    AviWriteStream* base = s->Base();
    AVFormatContext* format = base->File->Format;
    av_reduce(&w.TimeBase.num, &w.TimeBase.den, base->Info.dwScale, base->Info.dwRate, INT32_MAX);
    AVCodecParameters* p = avcodec_parameters_alloc();
    if (!p) return AVIERR_MEMORY;
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> params(
        p, [](AVCodecParameters* q) { avcodec_parameters_free(&q); });
    AVPixelFormat target = AV_PIX_FMT_BGR24;
    if (s->Handler == kHandlerMJPG) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        AVCodecContextPtr c(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!c) return AVIERR_NOCOMPRESSOR;
        c->width = w.Width;
        c->height = w.Height;
        c->pix_fmt = target = AV_PIX_FMT_YUVJ420P;
        c->color_range = AVCOL_RANGE_JPEG;
        c->time_base = w.TimeBase;
        c->thread_count = 1;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * AVIQualityToQScale(s->Quality);
        if (avcodec_open2(c.get(), codec, nullptr) < 0 || avcodec_parameters_from_context(p, c.get()) < 0)
            return AVIERR_COMPRESSOR;
        p->codec_tag = kHandlerMJPG;
        w.Picture = NewPicture(target, w.Width, w.Height);
        if (!w.Picture) return AVIERR_MEMORY;
        w.Encoder = std::move(c);
    } else {
        w.CopyRows = w.Bits == 24 || w.Bits == 8;
        p->codec_type = AVMEDIA_TYPE_VIDEO;
        p->codec_id = AV_CODEC_ID_RAWVIDEO;
        p->width = w.Width;
        p->height = w.Height;
        p->format = w.Bits == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
        p->bits_per_coded_sample = w.Bits == 8 ? 8 : 24;
    }
    if (!w.CopyRows) {
        w.Scaler.reset(sws_getContext(w.Width, w.Height, w.SourceFormat, w.Width, w.Height, target,
                                      kAVIScaleFlags, nullptr, nullptr, nullptr));
        if (!w.Scaler) return AVIERR_BADFORMAT;
        w.Source = NewPicture(w.SourceFormat, w.Width, w.Height);
        if (!w.Source) return AVIERR_MEMORY;
        if (w.Bits == 8) std::memcpy(w.Source->data[1], w.Palette.data(), AVPALETTE_SIZE);
    }
    AVStream* st = avformat_new_stream(format, nullptr);
    if (!st || avcodec_parameters_copy(st->codecpar, p) < 0) return AVIERR_MEMORY;
    st->time_base = w.TimeBase;
    st->avg_frame_rate = st->r_frame_rate = av_inv_q(w.TimeBase);
    w.Stream = st;
    return AVIERR_OK;
}

bool Mux(AviWriteFile* file, FrameWriter& w, AVPacket* pkt, bool key) {
    pkt->stream_index = w.Stream->index;
    if (key) pkt->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(pkt, w.TimeBase, w.Stream->time_base);
    if (av_write_frame(file->Format, pkt) < 0 || file->Format->pb->error) file->Failed = true;
    return !file->Failed;
}

// The caller's bottom-up rows into the top-down source frame, each row's last pixel repeated over its
// padding: libswscale reads whole groups of pixels past a row's end, and averages pixel pairs for colour
// samples, so what lies beyond the picture must be its edge, not another row or bytes past the caller's
// block.
void LoadSource(FrameWriter& w, const uint8_t* Rows) {
    const AVFrame* src = w.Source.get();
    const size_t used = size_t((int64_t(w.Width) * w.Bits + 7) / 8), pixel = size_t(w.Bits / 8);
    for (int32_t y = 0; y < w.Height; ++y) {
        uint8_t* row = src->data[0] + int64_t(src->linesize[0]) * y;
        std::memcpy(row, Rows + w.RowLen * (w.Height - 1 - y), used);
        if (pixel == 0) {
            std::memset(row + used, 0, size_t(src->linesize[0]) - used);
            continue;
        }
        for (size_t x = used; x + pixel <= size_t(src->linesize[0]); x += pixel)
            std::memcpy(row + x, row + used - pixel, pixel);
    }
}

// One frame through the encoder, which gives one packet a picture.
bool Encode(AviWriteFile* file, FrameWriter& w, const uint8_t* Rows, LONG Start, bool key) {
    AVFrame* pic = w.Picture.get();
    if (av_frame_make_writable(pic) < 0) return false;
    LoadSource(w, Rows);
    if (sws_scale(w.Scaler.get(), w.Source->data, w.Source->linesize, 0, w.Height, pic->data,
                  pic->linesize) != w.Height)
        return false;
    pic->pts = Start;
    pic->quality = w.Encoder->global_quality;
    if (avcodec_send_frame(w.Encoder.get(), pic) < 0) return false;
    AVPacketPtr pkt(av_packet_alloc());
    while (pkt && avcodec_receive_packet(w.Encoder.get(), pkt.get()) == 0) {
        if (!Mux(file, w, pkt.get(), key)) return false;
        av_packet_unref(pkt.get());
    }
    return bool(pkt);
}

// The writer's packet for the next uncompressed frame, the last frame's side data and flags dropped.
AVPacket* NextPacket(FrameWriter& w) {
    if (!w.Packet) {
        w.Packet.reset(av_packet_alloc());
        return w.Packet.get();
    }
    av_packet_free_side_data(w.Packet.get());
    w.Packet->flags = 0;
    return w.Packet.get();
}

// Rows converted to 24 bits, in a packet buffer that serves every frame (the muxer writes a packet out
// before it returns; it would copy one it kept). Rows go back bottom-up, as the muxer is told.
bool ConvertRows(FrameWriter& w, AVPacket* pkt, const uint8_t* Rows) {
    const int64_t rowLen = ((int64_t(w.Width) * 24 + 31) / 32) * 4;
    if (rowLen * w.Height > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    if (!pkt->buf ? av_new_packet(pkt, int(rowLen * w.Height)) < 0 : av_packet_make_writable(pkt) < 0)
        return false;
    LoadSource(w, Rows);
    if (!ScaleToBgrRows(w.Scaler.get(), w.Source->data, w.Source->linesize, w.Width, w.Height, w.Converted,
                        pkt->data + rowLen * (w.Height - 1), -rowLen))
        return false;
    const size_t used = size_t(w.Width) * 3;
    for (int32_t y = 0; y < w.Height && int64_t(used) < rowLen; ++y)
        std::memset(pkt->data + rowLen * y + used, 0, size_t(rowLen) - used);
    return true;
}

// One frame stored uncompressed. Rows the format keeps as they are (24 bits, or 8 with the palette) go
// to the muxer straight from the caller's block: the packet owns no buffer, and the muxer writes it out
// before it returns (one it kept would be copied first).
bool Store(AviWriteFile* file, FrameWriter& w, const uint8_t* Rows, LONG Start, bool key) {
    AVPacket* pkt = NextPacket(w);
    if (!pkt) return false;
    if (w.CopyRows) {
        if (w.RowLen * w.Height > INT32_MAX) return false;
        pkt->data = const_cast<uint8_t*>(Rows);
        pkt->size = int(w.RowLen * w.Height);
    } else if (!ConvertRows(w, pkt, Rows)) {
        return false;
    }
    if (w.Bits == 8 && !w.PaletteSent) {
        uint8_t* side = av_packet_new_side_data(pkt, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (!side) return false;
        std::memcpy(side, w.Palette.data(), AVPALETTE_SIZE);
        w.PaletteSent = true;
    }
    pkt->pts = pkt->dts = Start;
    return Mux(file, w, pkt, key);
}

} // namespace

HRESULT platform::detail::CreateAviFile(PAVIFILE* File, const std::string& FileName) {
    auto f = std::make_unique<AviWriteFile>();
    try {
        f->Target = std::make_unique<TReplacingFile>(FileName);
    } catch (const Exception&) {
        return AVIERR_FILEOPEN;
    }
    if (avformat_alloc_output_context2(&f->Format, nullptr, "avi", nullptr) < 0 || !f->Format)
        return AVIERR_INTERNAL;
    if (avio_open(&f->Format->pb, f->Target->GetTempName().c_str(), AVIO_FLAG_WRITE) < 0)
        return AVIERR_FILEOPEN;
    *File = f.release();
    return AVIERR_OK;
}

int32_t platform::detail::AVIQualityToQScale(DWORD Quality) {
    const int32_t q = int32_t(std::min(Quality, ICQUALITY_HIGH));
    return 31 - (q * 30 + 5000) / 10000;
}

HRESULT platform::detail::AVIFileEndWrite(PAVIFILE File) {
    auto* f = dynamic_cast<AviWriteFile*>(File);
    return f ? f->Finish() : AVIERR_BADHANDLE;
}

HRESULT AVIFileCreateStreamA(PAVIFILE File, PAVISTREAM* Stream, AVISTREAMINFOA* Info) {
    if (!Stream || !Info) return AVIERR_BADPARAM;
    *Stream = nullptr;
    auto* f = dynamic_cast<AviWriteFile*>(File);
    if (!f) return AVIERR_BADHANDLE;
    if (Info->fccType != streamtypeVIDEO || f->HeaderWritten || f->Finished) return AVIERR_UNSUPPORTED;
    if (Info->dwScale == 0 || Info->dwRate == 0 || Info->dwScale > INT32_MAX || Info->dwRate > INT32_MAX)
        return AVIERR_BADPARAM;
    auto* s = new AviWriteStream;
    s->Info = *Info;
    s->File = f;
    ++f->Refs;
    *Stream = s;
    return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* Compressed, PAVISTREAM Source, AVICOMPRESSOPTIONS* Options,
                                void*) {
    if (!Compressed || !Options) return AVIERR_BADPARAM;
    *Compressed = nullptr;
    auto* source = dynamic_cast<AviWriteStream*>(Source);
    if (!source || source->Source) return AVIERR_BADHANDLE;
    const DWORD handler = Options->fccHandler ? Options->fccHandler : kHandlerDIB;
    if (handler != kHandlerDIB && (handler != kHandlerMJPG || !avcodec_find_encoder(AV_CODEC_ID_MJPEG)))
        return AVIERR_NOCOMPRESSOR;
    auto* s = new AviWriteStream;
    s->Info = source->Info;
    s->Info.fccHandler = handler;
    s->File = source->File;
    s->Source = source;
    ++source->Refs;
    s->Handler = handler;
    s->Quality = std::min(Options->dwQuality, ICQUALITY_HIGH);
    *Compressed = s;
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM Stream, LONG Position, const void* Format, LONG FormatSize) {
    auto* s = dynamic_cast<AviWriteStream*>(Stream);
    if (!s) return AVIERR_BADHANDLE;
    if (Position != 0 || s->Base()->Formatted || s->File->HeaderWritten || s->File->Finished)
        return AVIERR_UNSUPPORTED;
    auto w = std::make_unique<FrameWriter>();
    if (!ReadFormat(Format, FormatSize, *w)) return AVIERR_BADFORMAT;
    if (const HRESULT r = SetUpStream(s, *w); r != AVIERR_OK) return r;
    s->Writer = std::move(w);
    s->Base()->Formatted = true;
    return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM Stream, LONG Start, LONG Samples, const void* Buffer, LONG BufferSize,
                       DWORD Flags, LONG* SamplesWritten, LONG* BytesWritten) {
    auto* s = dynamic_cast<AviWriteStream*>(Stream);
    if (!s) return AVIERR_BADHANDLE;
    if (!s->Writer) return AVIERR_BADFORMAT;
    FrameWriter& w = *s->Writer;
    if (Start < 0 || Samples != 1 || !Buffer || BufferSize < 0) return AVIERR_BADPARAM;
    if (BufferSize < w.RowLen * w.Height) return AVIERR_BADSIZE;
    AviWriteFile* file = s->File;
    const auto* rows = static_cast<const uint8_t*>(Buffer);
    const bool key = (Flags & AVIIF_KEYFRAME) != 0;
    if (file->Finished) return AVIERR_FILEWRITE;
    if (file->Failed || !file->EnsureHeader() ||
        !(w.Encoder ? Encode(file, w, rows, Start, key) : Store(file, w, rows, Start, key))) {
        file->Failed = true;
        return AVIERR_FILEWRITE;
    }
    if (SamplesWritten) *SamplesWritten = 1;
    if (BytesWritten) *BytesWritten = LONG(w.RowLen * w.Height);
    return AVIERR_OK;
}

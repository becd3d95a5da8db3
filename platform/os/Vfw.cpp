// Reading AVI files over libavformat's AVI demuxer and libavcodec's decoders: the file and stream
// handles, the stream information, and the frame reader that turns decoded pictures into packed DIBs.
// Also the calls that both reading and writing handles answer.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/os/Vfw_internal.h"

using namespace platform::detail;

namespace {

std::atomic<int32_t> gUsers{0};

struct AviReadFile : IAVIFile {
    std::string Name;
    AVFormatInputPtr Format;
};

struct AviReadStream : IAVIStream {
    AviReadFile* File = nullptr;
    int32_t Index = 0; // libavformat's stream number
    ~AviReadStream() override { AVIFileRelease(File); }
};

// The AVI demuxer alone: a file of another container must not open as one. Packets the demuxer finds
// cut short are dropped, so a damaged frame is missing rather than shown with what lies beyond it. Only a
// regular file is opened: a FIFO nobody writes to would hold the reader for ever, and a device never ends.
AVFormatInputPtr OpenAviInput(const std::string& Name) {
    struct stat st {};
    if (::stat(Name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const AVInputFormat* avi = av_find_input_format("avi");
    AVFormatContext* f = avformat_alloc_context();
    if (!f) return nullptr;
    f->flags |= AVFMT_FLAG_DISCARD_CORRUPT;
    if (!avi || avformat_open_input(&f, Name.c_str(), avi, nullptr) < 0) return nullptr;
    return AVFormatInputPtr(f);
}

// Frames of a stream: the index where the file has one, else the count its header declares.
DWORD FrameCount(AVStream* st) {
    const int32_t entries = avformat_index_get_entries_count(st);
    if (entries > 0) return DWORD(entries);
    return DWORD(std::clamp<int64_t>(st->nb_frames, 0, INT32_MAX));
}

DWORD LargestSample(AVStream* st) {
    int32_t largest = 0;
    for (int32_t i = 0, n = avformat_index_get_entries_count(st); i < n; ++i)
        largest = std::max(largest, avformat_index_get_entry(st, i)->size);
    return DWORD(largest);
}

void FillInfo(AVStream* st, AVISTREAMINFOA& info) {
    const AVCodecParameters* p = st->codecpar;
    info = {};
    info.fccType = p->codec_type == AVMEDIA_TYPE_VIDEO   ? streamtypeVIDEO
                   : p->codec_type == AVMEDIA_TYPE_AUDIO ? streamtypeAUDIO
                                                         : 0;
    info.fccHandler = p->codec_tag;
    info.dwScale = DWORD(st->time_base.num);
    info.dwRate = DWORD(st->time_base.den);
    info.dwStart =
        st->start_time == AV_NOPTS_VALUE ? 0 : DWORD(std::clamp<int64_t>(st->start_time, 0, INT32_MAX));
    info.dwLength = FrameCount(st);
    info.dwSuggestedBufferSize = LargestSample(st);
    info.dwQuality = 0xFFFFFFFF;
    info.rcFrame = {0, 0, p->width, p->height};
}

bool MatchesType(const AVCodecParameters* p, DWORD type) {
    return type == 0 || (type == streamtypeVIDEO && p->codec_type == AVMEDIA_TYPE_VIDEO) ||
           (type == streamtypeAUDIO && p->codec_type == AVMEDIA_TYPE_AUDIO);
}

} // namespace

// Decodes one video stream with a demuxer of its own, so that its seeks move nothing else.
struct IGetFrame {
    AviReadStream* Stream = nullptr;
    AVFormatInputPtr Format;
    AVCodecContextPtr Decoder;
    AVPacketPtr Packet{av_packet_alloc()};
    AVFramePtr Frame{av_frame_alloc()};
    SwsContextPtr Scaler;
    AVFramePtr Converted; // the last conversion to 24 bits
    std::vector<uint8_t> Dib;
    int64_t Next = 0;     // the position the decoder gives next
    bool Drained = false; // the demuxer reached the end and the decoder was told so
    // Palette pictures: the palette that is in force, put on the first packet after a seek, since the
    // demuxer gives it only with the packet where it appeared.
    std::array<uint8_t, AVPALETTE_SIZE> Palette{};
    bool HavePalette = false;
    bool PaletteDue = false;

    ~IGetFrame() { AVIStreamRelease(Stream); }
    AVStream* St() const { return Format->streams[Stream->Index]; }
    bool OpenDecoder();
    bool Rewind();
    bool PositionAt(int64_t k);
    void TakePalette(AVPacket* pkt);
    bool Feed();
    AVFrame* DecodeNext();
    const uint8_t* Pack(const AVFrame* f, size_t* Length);
};

void AVIFileInit() {
    if (gUsers.fetch_add(1) == 0) av_log_set_level(AV_LOG_QUIET);
}

void AVIFileExit() {
    int32_t users = gUsers.load();
    while (users > 0 && !gUsers.compare_exchange_weak(users, users - 1)) {
    }
}

HRESULT AVIFileOpenA(PAVIFILE* File, LPCSTR FileName, UINT Mode, void*) {
    if (!File) return AVIERR_BADPARAM;
    *File = nullptr;
    if (!FileName) return AVIERR_BADPARAM;
    if (gUsers.load() == 0) return AVIERR_INTERNAL;
    if (Mode & OF_CREATE) return CreateAviFile(File, FileName);
    if (Mode & OF_WRITE) return AVIERR_UNSUPPORTED;
    auto f = std::make_unique<AviReadFile>();
    f->Name = FileName;
    f->Format = OpenAviInput(f->Name);
    if (!f->Format) return AVIERR_FILEOPEN;
    *File = f.release();
    return AVIERR_OK;
}

HRESULT AVIFileGetStream(PAVIFILE File, PAVISTREAM* Stream, DWORD Type, LONG Index) {
    if (!Stream) return AVIERR_BADPARAM;
    *Stream = nullptr;
    auto* f = dynamic_cast<AviReadFile*>(File);
    if (!f) return AVIERR_BADHANDLE;
    for (uint32_t i = 0; i < f->Format->nb_streams; ++i) {
        AVStream* st = f->Format->streams[i];
        if (!MatchesType(st->codecpar, Type) || Index-- != 0) continue;
        auto* s = new AviReadStream;
        FillInfo(st, s->Info);
        s->File = f;
        s->Index = int32_t(i);
        ++f->Refs;
        *Stream = s;
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

ULONG AVIFileRelease(PAVIFILE File) {
    if (!File) return 0;
    const ULONG refs = --File->Refs;
    if (refs == 0) delete File;
    return refs;
}

ULONG AVIStreamRelease(PAVISTREAM Stream) {
    if (!Stream) return 0;
    const ULONG refs = --Stream->Refs;
    if (refs == 0) delete Stream;
    return refs;
}

HRESULT AVIStreamInfo(PAVISTREAM Stream, AVISTREAMINFOA* Info, LONG Size) {
    if (!Stream || !Info || Size < 0) return AVIERR_BADPARAM;
    std::memcpy(Info, &Stream->Info, std::min<size_t>(size_t(Size), sizeof(AVISTREAMINFOA)));
    return AVIERR_OK;
}

// --- the frame reader ----------------------------------------------------------------------------------

// A decoder for the stream, held to buffers of a few times the stream's declared picture (decoders align
// their pictures and keep scratch rows beside them), so no packet can make it allocate far beyond what
// the header announced; frames larger than announced are refused when they are packed.
bool IGetFrame::OpenDecoder() {
    const AVCodecParameters* p = St()->codecpar;
    const AVCodec* codec = avcodec_find_decoder(p->codec_id);
    if (!codec) return true;
    AVCodecContextPtr c(avcodec_alloc_context3(codec));
    if (!c || avcodec_parameters_to_context(c.get(), p) < 0) return false;
    c->thread_count = 1;
    c->pkt_timebase = St()->time_base;
    const int64_t w = std::clamp<int64_t>(p->width, 0, kAVIMaxFramePixels);
    const int64_t h = std::clamp<int64_t>(p->height, 0, kAVIMaxFramePixels);
    c->max_pixels = std::min(kAVIMaxFramePixels, 4 * (w + 256) * (h + 256));
    if (avcodec_open2(c.get(), codec, nullptr) < 0) return true;
    Decoder = std::move(c);
    if (p->bits_per_coded_sample >= 1 && p->bits_per_coded_sample <= 8 && p->extradata_size > 0) {
        // The stream format's colour table closes the header's extra data.
        const int32_t bytes = std::min(4 << p->bits_per_coded_sample, p->extradata_size);
        for (int32_t i = 0; i < bytes / 4; ++i) {
            const uint8_t* q = p->extradata + p->extradata_size - bytes + 4 * i;
            const uint32_t argb = 0xFF000000u | uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16;
            std::memcpy(Palette.data() + 4 * i, &argb, 4);
        }
        HavePalette = true;
    }
    return true;
}

bool IGetFrame::Rewind() {
    AVFormatInputPtr again = OpenAviInput(Stream->File->Name);
    if (!again || uint32_t(Stream->Index) >= again->nb_streams) return false;
    Format = std::move(again);
    avcodec_flush_buffers(Decoder.get());
    Next = 0;
    Drained = false;
    PaletteDue = HavePalette;
    return true;
}

// Leaves the decoder where decoding forward reaches frame k: as it is when k lies ahead and no key frame
// stands between, else at the key frame at or before k, else (no index to seek by) at the start.
bool IGetFrame::PositionAt(int64_t k) {
    if (k == Next) return true;
    AVStream* st = St();
    const int32_t entry = av_index_search_timestamp(st, k, AVSEEK_FLAG_BACKWARD);
    const int64_t key = entry >= 0 ? avformat_index_get_entry(st, entry)->timestamp : -1;
    if (k > Next && key <= Next) return true;
    if (key >= 0 && av_seek_frame(Format.get(), Stream->Index, key, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(Decoder.get());
        Next = key;
        Drained = false;
        PaletteDue = HavePalette;
        return true;
    }
    return Rewind();
}

void IGetFrame::TakePalette(AVPacket* pkt) {
    size_t size = 0;
    if (const uint8_t* pal = av_packet_get_side_data(pkt, AV_PKT_DATA_PALETTE, &size);
        pal && size == AVPALETTE_SIZE) {
        std::memcpy(Palette.data(), pal, AVPALETTE_SIZE);
        HavePalette = true;
    } else if (PaletteDue) {
        if (uint8_t* side = av_packet_new_side_data(pkt, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE))
            std::memcpy(side, Palette.data(), AVPALETTE_SIZE);
    }
    PaletteDue = false;
}

// Gives the decoder the stream's next packet, or the end of the data; packets that don't decode are
// passed over. False once there is nothing more to give.
bool IGetFrame::Feed() {
    while (!Drained) {
        if (av_read_frame(Format.get(), Packet.get()) < 0) {
            Drained = true;
            avcodec_send_packet(Decoder.get(), nullptr);
            return true;
        }
        if (Packet->stream_index != Stream->Index) {
            av_packet_unref(Packet.get());
            continue;
        }
        TakePalette(Packet.get());
        const int r = avcodec_send_packet(Decoder.get(), Packet.get());
        av_packet_unref(Packet.get());
        if (r >= 0) return true;
    }
    return false;
}

AVFrame* IGetFrame::DecodeNext() {
    for (;;) {
        const int r = avcodec_receive_frame(Decoder.get(), Frame.get());
        if (r >= 0) return Frame.get();
        if (r != AVERROR(EAGAIN) || !Feed()) return nullptr;
    }
}

// The decoded picture as a packed bottom-up DIB: palette pictures keep their 8 bits and colours, 24-bit
// blue-green-red ones are copied, every other layout is converted to 24 bits by libswscale.
const uint8_t* IGetFrame::Pack(const AVFrame* f, size_t* Length) {
    const int32_t w = f->width, h = f->height;
    const RECT& declared = Stream->Info.rcFrame;
    if (w <= 0 || h <= 0 || int64_t(w) * h > kAVIMaxFramePixels ||
        (declared.Width() > 0 && declared.Height() > 0 && (w > declared.Width() || h > declared.Height())))
        return nullptr;
    const bool pal = f->format == AV_PIX_FMT_PAL8;
    const int32_t bits = pal ? 8 : 24, colours = pal ? 256 : 0;
    const int64_t rowLen = ((int64_t(w) * bits + 31) / 32) * 4;
    const size_t header = sizeof(BITMAPINFOHEADER) + size_t(colours) * 4;
    try {
        Dib.resize(header + size_t(rowLen * h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = uint16_t(bits);
    bih.biCompression = BI_RGB;
    bih.biSizeImage = uint32_t(rowLen * h);
    bih.biClrUsed = uint32_t(colours);
    std::memcpy(Dib.data(), &bih, sizeof bih);
    for (int32_t i = 0; i < colours; ++i) {
        uint32_t argb;
        std::memcpy(&argb, f->data[1] + 4 * i, 4);
        uint8_t* q = Dib.data() + sizeof bih + 4 * i;
        q[0] = uint8_t(argb), q[1] = uint8_t(argb >> 8), q[2] = uint8_t(argb >> 16), q[3] = 0;
    }
    uint8_t* bottom = Dib.data() + header + size_t(rowLen * (h - 1));
    const size_t used = size_t(w) * size_t(bits / 8);
    for (int32_t y = 0; y < h && int64_t(used) < rowLen; ++y)
        std::memset(bottom - rowLen * y + used, 0, size_t(rowLen) - used);
    if (pal || f->format == AV_PIX_FMT_BGR24) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(bottom - rowLen * y, f->data[0] + int64_t(f->linesize[0]) * y, used);
    } else {
        Scaler.reset(sws_getCachedContext(Scaler.release(), w, h, AVPixelFormat(f->format), w, h,
                                          AV_PIX_FMT_BGR24, kAVIScaleFlags, nullptr, nullptr, nullptr));
        if (!ScaleToBgrRows(Scaler.get(), f->data, f->linesize, w, h, Converted, bottom, -rowLen))
            return nullptr;
    }
    if (Length) *Length = Dib.size();
    return Dib.data();
}

AVFramePtr platform::detail::NewPicture(AVPixelFormat Format, int32_t Width, int32_t Height) {
    AVFramePtr f(av_frame_alloc());
    if (!f) return nullptr;
    f->format = Format;
    f->width = Width;
    f->height = Height;
    if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
    return f;
}

bool platform::detail::ScaleToBgrRows(SwsContext* Scaler, const uint8_t* const Src[4], const int SrcStride[4],
                                      int32_t Width, int32_t Height, AVFramePtr& Work, uint8_t* Dst,
                                      int64_t Stride) {
    if (!Scaler) return false;
    if (!Work || Work->width != Width || Work->height != Height) {
        Work = NewPicture(AV_PIX_FMT_BGR24, Width, Height);
        if (!Work) return false;
    }
    if (sws_scale(Scaler, Src, SrcStride, 0, Height, Work->data, Work->linesize) != Height) return false;
    const size_t used = size_t(Width) * 3;
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Dst + Stride * y, Work->data[0] + int64_t(Work->linesize[0]) * y, used);
    return true;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM Stream, const BITMAPINFOHEADER* Wanted) {
    auto* s = dynamic_cast<AviReadStream*>(Stream);
    if (!s || Wanted || s->Info.fccType != streamtypeVIDEO) return nullptr;
    auto g = std::make_unique<IGetFrame>();
    ++s->Refs;
    g->Stream = s;
    g->Format = OpenAviInput(s->File->Name);
    if (!g->Packet || !g->Frame || !g->Format || uint32_t(s->Index) >= g->Format->nb_streams ||
        !g->OpenDecoder())
        return nullptr;
    return g.release();
}

const uint8_t* AVIStreamGetFrame(PGETFRAME Reader, LONG Position, size_t* Length) {
    if (!Reader || !Reader->Decoder || Position < 0 || DWORD(Position) >= Reader->Stream->Info.dwLength ||
        !Reader->PositionAt(Position))
        return nullptr;
    while (const AVFrame* f = Reader->DecodeNext()) {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = Reader->Next;
        Reader->Next = ts + 1;
        if (ts < Position) continue;
        if (ts > Position) return nullptr;
        return Reader->Pack(f, Length);
    }
    return nullptr;
}

HRESULT AVIStreamGetFrameClose(PGETFRAME Reader) {
    if (!Reader) return AVIERR_BADHANDLE;
    delete Reader;
    return AVIERR_OK;
}

HRESULT AVISaveOptionsFree(int32_t Streams, AVICOMPRESSOPTIONS** Options) {
    if (Streams < 0 || (Streams > 0 && !Options)) return AVIERR_BADPARAM;
    for (int32_t i = 0; i < Streams; ++i)
        if (Options[i]) {
            Options[i]->lpFormat = Options[i]->lpParms = nullptr;
            Options[i]->cbFormat = Options[i]->cbParms = 0;
        }
    return AVIERR_OK;
}

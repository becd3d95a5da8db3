// iecli avi-info, avi-frame and avi-write: frames of AVI files read through the input/output component,
// and AVI files written through the platform's video file calls with the options the compression dialog
// returns.
#include <cstdio>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imageio/DarurIdIO.h"
#include "platform/os/Vfw.h"
#include "platform/rtl/SysUtils.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

int RunInfo(const Args& args);
int RunFrame(const Args& args);
int RunWrite(const Args& args);
int RunFrames(const Args& args);

const Command kInfo{"avi-info", "FILE",
                    "opens the AVI file and loads frame 0; prints the frame count and delay and the frame's "
                    "size and samples; exit 1 when it fails",
                    RunInfo};
const Command kFrame{"avi-frame", "FILE K OUT.ppm",
                     "writes frame K (from 0) of the AVI file; exit 1 when it fails", RunFrame};
const Command kWrite{"avi-write", "OUT.avi [--codec raw|mjpeg] [--quality Q] [--rate R] FRAME.ppm...",
                     "writes the pictures as the frames of a new AVI file, uncompressed (the default) or as "
                     "Motion JPEG of quality Q (0 to 100, default 75), R frames a second (default 25)",
                     RunWrite};
const Command kFrames{
    "avi-frames", "FILE",
    "loads every frame of the AVI file in turn; prints how many loaded; exit 1 when one fails", RunFrames};
const Register regs[] = {Register{kInfo}, Register{kFrame}, Register{kWrite}, Register{kFrames}};

// The component over a bitmap of the command's own.
struct Reader {
    // The bitmap is declared before io, so it exists when the constructor attaches it and is
    // destroyed only after io.
    TIEBitmap bitmap;
    TDarurIdIO io{nullptr};
    // After this attachment, every load the component makes lands in bitmap.
    Reader() { io.SetAttachedIEBitmap(&bitmap); }
};

int RunInfo(const Args& args) {
    if (args.size() != 1) return Usage(kInfo);
    Reader r;
    r.io.OpenAVIFile(args[0]);
    // Frame 0 is loaded so that the IO parameters hold the file's frame count and delay and the
    // frame's size. They are printed even when loading failed, and only the exit code shows the
    // failure.
    r.io.LoadFromAVI(0);
    const TIOParamsVals& p = r.io.GetIOParams();
    std::printf("AVI_FrameCount=%d\nAVI_FrameDelayTime=%d\nWidth=%d\nHeight=%d\nBitsPerSample=%d\n"
                "SamplesPerPixel=%d\n",
                p.AVI_FrameCount, p.AVI_FrameDelayTime, p.Width, p.Height, p.BitsPerSample,
                p.SamplesPerPixel);
    return r.io.GetAborting() ? 1 : 0;
}

int RunFrame(const Args& args) {
    if (args.size() != 3) return Usage(kFrame);
    Reader r;
    r.io.OpenAVIFile(args[0]);
    // K counts from 0. A failed open or load leaves the component aborting, and that is checked
    // before anything is written.
    r.io.LoadFromAVI(StrToInt(args[1]));
    if (r.io.GetAborting()) {
        std::fprintf(stderr, "iecli avi-frame: frame %s of %s can't be read\n", args[1].c_str(),
                     args[0].c_str());
        return 1;
    }
    SavePnmBitmap(args[2], r.bitmap);
    return 0;
}

int RunFrames(const Args& args) {
    if (args.size() != 1) return Usage(kFrames);
    Reader r;
    // OpenAVIFile's result is the frame count. The loop stops at the first frame that fails, so
    // loaded counts the frames before it: a 10-frame file whose frame 4 fails prints 4 and exits
    // 1.
    const int32_t count = r.io.OpenAVIFile(args[0]);
    int32_t loaded = 0;
    for (int32_t k = 0; k < count && !r.io.GetAborting(); ++k) {
        r.io.LoadFromAVI(k);
        loaded += !r.io.GetAborting();
    }
    std::printf("%d\n", loaded);
    return r.io.GetAborting() ? 1 : 0;
}

struct WriteOptions {
    std::string Out;
    AVICOMPRESSOPTIONS Compression{};
    DWORD Rate = 25;
    std::vector<std::string> Frames;
};

// False for arguments that make no sense.
bool ParseWrite(const Args& args, WriteOptions& o) {
    // These defaults are set before parsing: uncompressed DIB frames, quality 7500 on the 0 to
    // 10000 scale, and AVICOMPRESSF_VALID so the options are used as given.
    o.Compression.fccType = streamtypeVIDEO;
    o.Compression.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    o.Compression.dwQuality = 7500;
    o.Compression.dwFlags = AVICOMPRESSF_VALID;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A flag is taken as a flag only when a value follows it. Otherwise it falls through and
        // becomes the output or a frame name.
        const bool hasValue = i + 1 < args.size();
        if (a == "--codec" && hasValue) {
            const std::string codec = args[++i];
            if (codec != "raw" && codec != "mjpeg") return false;
            o.Compression.fccHandler =
                codec == "raw" ? mmioFOURCC('D', 'I', 'B', ' ') : mmioFOURCC('M', 'J', 'P', 'G');
        } else if (a == "--quality" && hasValue) {
            const int32_t q = StrToInt(args[++i]);
            if (q < 0 || q > 100) return false;
            // Quality 0 to 100 is scaled to the codec's 0 to 10000 range, so 75 becomes 7500, the
            // same as the default.
            o.Compression.dwQuality = DWORD(q) * 100;
        } else if (a == "--rate" && hasValue) {
            const int32_t r = StrToInt(args[++i]);
            if (r <= 0) return false;
            o.Rate = DWORD(r);
        } else if (o.Out.empty()) {
            o.Out = a;
        } else {
            o.Frames.push_back(a);
        }
    }
    // Both an output file and at least one frame are required.
    return !o.Out.empty() && !o.Frames.empty();
}

// A picture file read by the library's own PNM reader, as a packed 24-bit DIB in Dib, whose block serves
// every frame; false when it can't be read.
bool FrameDib(Reader& r, const std::string& Path, std::vector<uint8_t>& Dib) {
    r.io.LoadFromFilePXM(Path);
    if (r.io.GetAborting()) return false;
    // The picture is converted to 24-bit RGB when the reader gave another format, such as ie8g for
    // a grey file, so every frame's DIB has the same layout.
    if (r.bitmap.GetPixelFormat() != ie24RGB) r.bitmap.SetPixelFormat(ie24RGB);
    // Dib is overwritten for each frame. RunWrite reads a BITMAPINFOHEADER from its front and
    // treats the remaining bytes as the pixel rows.
    _CopyBitmaptoDIBEx(&r.bitmap, 0, 0, 0, 0, Dib);
    return true;
}

// The handles of a file being written, released in the order the writer releases them.
struct WriteHandles {
    PAVIFILE File = nullptr;
    PAVISTREAM Stream = nullptr;
    PAVISTREAM Compressed = nullptr;
    // The handles are released in the reverse order of their creation, then AVIFileExit runs. It
    // pairs with the AVIFileInit that RunWrite calls just before constructing this object, so
    // every return after that point runs it.
    ~WriteHandles() {
        AVIStreamRelease(Compressed);
        AVIStreamRelease(Stream);
        AVIFileRelease(File);
        AVIFileExit();
    }
};

int RunWrite(const Args& args) {
    WriteOptions o;
    if (!ParseWrite(args, o)) return Usage(kWrite);
    AVIFileInit();
    WriteHandles h;
    if (AVIFileOpenA(&h.File, o.Out.c_str(), OF_WRITE | OF_CREATE, nullptr) != AVIERR_OK) {
        std::fprintf(stderr, "iecli avi-write: unable to create AVI file %s\n", o.Out.c_str());
        return 1;
    }
    BITMAPINFOHEADER first{};
    Reader pictures;
    std::vector<uint8_t> dib;
    for (size_t k = 0; k < o.Frames.size(); ++k) {
        if (!FrameDib(pictures, o.Frames[k], dib)) {
            std::fprintf(stderr, "iecli avi-write: %s can't be read\n", o.Frames[k].c_str());
            return 1;
        }
        BITMAPINFOHEADER bih;
        // Each frame's header is read from the front of its packed DIB. Only the first frame sets
        // up the stream; later frames are checked against it.
        std::memcpy(&bih, dib.data(), sizeof bih);
        if (k == 0) {
            first = bih;
            // Each frame lasts dwScale / dwRate seconds, so at rate 25 frame k plays at k / 25
            // seconds.
            AVISTREAMINFOA info{};
            info.fccType = streamtypeVIDEO;
            info.dwScale = 1;
            info.dwRate = o.Rate;
            info.dwSuggestedBufferSize = DWORD(dib.size());
            info.rcFrame = {0, 0, bih.biWidth, bih.biHeight};
            // The options array exists only for AVISaveOptionsFree, which releases whatever format
            // and parameter buffers the compression options hold, whether or not the stream was
            // made.
            AVICOMPRESSOPTIONS* options[] = {&o.Compression};
            // The stream's format is the first frame's header alone (sizeof bih bytes). It is set
            // on the compressed stream so the codec knows what input it receives.
            const bool made =
                AVIFileCreateStreamA(h.File, &h.Stream, &info) == AVIERR_OK &&
                AVIMakeCompressedStream(&h.Compressed, h.Stream, &o.Compression, nullptr) == AVIERR_OK &&
                AVIStreamSetFormat(h.Compressed, 0, dib.data(), sizeof bih) == AVIERR_OK;
            AVISaveOptionsFree(1, options);
            if (!made) {
                std::fprintf(stderr, "iecli avi-write: unable to make the video stream of %s\n",
                             o.Out.c_str());
                return 1;
            }
        } else if (bih.biWidth != first.biWidth || bih.biHeight != first.biHeight) {
            std::fprintf(stderr, "iecli avi-write: %s is not of the first frame's size\n",
                         o.Frames[k].c_str());
            return 1;
        }
        // The bytes after the header are the frame's pixel rows. They are written as one sample at
        // position k and marked as a key frame.
        const LONG rowBytes = LONG(dib.size() - sizeof bih);
        if (AVIStreamWrite(h.Compressed, LONG(k), 1, dib.data() + sizeof bih, rowBytes, AVIIF_KEYFRAME,
                           nullptr, nullptr) != AVIERR_OK) {
            std::fprintf(stderr, "iecli avi-write: frame %zu can't be written to %s\n", k, o.Out.c_str());
            return 1;
        }
    }
    // AVIFileEndWrite runs before WriteHandles releases the handles, and a failure here is
    // reported with exit 1.
    if (platform::detail::AVIFileEndWrite(h.File) != AVIERR_OK) {
        std::fprintf(stderr, "iecli avi-write: %s can't be written\n", o.Out.c_str());
        return 1;
    }
    return 0;
}

} // namespace
} // namespace iecli

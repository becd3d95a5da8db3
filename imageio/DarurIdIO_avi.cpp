// Frames of AVI files through the platform's video file service: OpenAVIFile opens a file's first video
// stream, LoadFromAVI decodes one frame into the image buffer, CloseAVIFile lets the file go. The service
// is started once per process and shut down at the library's end.
#include <algorithm>
#include <mutex>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/ieutils.h"
#include "imageio/DarurIdIO.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A frame's 24-bit picture may be at most this many times the whole file, the same bound any reader
// puts on what a header claims: a video file holds at least the key frame a picture is decoded from.
constexpr int64_t kMaxFrameExpansion = 1024;

std::mutex gAVIFileInitLock;

// The library's end.
struct TAVIFileLibraryEnd {
    ~TAVIFileLibraryEnd() { IEExitAVIFile(); }
} gAVIFileLibraryEnd;

} // namespace

// trunc(1 / (rate / scale) * 1000) computed in whole numbers, where it is exact.
int32_t imageio::detail::AVIFrameDelay(const AVISTREAMINFOA& Info) {
    if (Info.dwRate == 0 || Info.dwScale == 0) return 0;
    return int32_t(std::min<int64_t>(int64_t(Info.dwScale) * 1000 / Info.dwRate, INT32_MAX));
}

void IEInitAVIFile() {
    std::lock_guard lock(gAVIFileInitLock);
    if (gAVIFILEinit) return;
    AVIFileInit();
    gAVIFILEinit = true;
}

void IEExitAVIFile() {
    std::lock_guard lock(gAVIFileInitLock);
    if (!gAVIFILEinit) return;
    AVIFileExit();
    gAVIFILEinit = false;
}

void IESetSamplesByBitCount(TIOParamsVals& Params, int32_t BitCount) {
    switch (BitCount) {
    case 1:
    case 4:
    case 8:
        Params.BitsPerSample = BitCount;
        Params.SamplesPerPixel = 1;
        break;
    case 15:
        Params.BitsPerSample = 5;
        Params.SamplesPerPixel = 3;
        break;
    case 16:
    case 24:
    case 32:
        Params.BitsPerSample = 8;
        Params.SamplesPerPixel = 3;
        break;
    default:
        break;
    }
}

int32_t TDarurIdIO::OpenAVIFile(const std::string& FileName) {
    CloseAVIFile();
    fAborting = false;
    TIOParamsVals& p = *fIOParams;
    p.AVI_FrameCount = 0;
    p.FileName = FileName;
    p.FileType = ioUnknown;
    IEInitAVIFile();
    if (AVIFileOpenA(&fAVIFile, FileName.c_str(), OF_READ | OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK ||
        AVIFileGetStream(fAVIFile, &fAVIStream, streamtypeVIDEO, 0) != AVIERR_OK ||
        AVIStreamInfo(fAVIStream, &fAVIStreamInfo, sizeof fAVIStreamInfo) != AVIERR_OK ||
        !(fAVIGetFrame = AVIStreamGetFrameOpen(fAVIStream, nullptr))) {
        CloseAVIFile();
        fAborting = true;
        return 0;
    }
    fAVIFileBytes = FileSize(FileName);
    p.AVI_FrameCount = int32_t(fAVIStreamInfo.dwLength);
    p.AVI_FrameDelayTime = 0;
    return p.AVI_FrameCount;
}

// A frame that can't be delivered (no file, an index outside the stream, a picture larger than the file
// could hold, a codec without decoder, data that doesn't decode) sets Aborting and leaves the buffer.
void TDarurIdIO::LoadFromAVI(int32_t FrameIndex) {
    if (StartAsync([this, FrameIndex] { LoadFromAVI(FrameIndex); })) return;
    fAborting = false;
    WithFinishWork([&] {
        if (!fIEBitmap) return;
        Rewrap();
        if (!fAVIGetFrame || uint32_t(FrameIndex) >= fAVIStreamInfo.dwLength) {
            fAborting = true;
            return;
        }
        TIOParamsVals& p = *fIOParams;
        p.AVI_FrameCount = int32_t(fAVIStreamInfo.dwLength);
        p.AVI_FrameDelayTime = imageio::detail::AVIFrameDelay(fAVIStreamInfo);
        const TRect& r = fAVIStreamInfo.rcFrame;
        size_t length = 0;
        const uint8_t* frame =
            IEDeclaredSizeFits(r.Width(), r.Height(), 24, fAVIFileBytes, kMaxFrameExpansion)
                ? AVIStreamGetFrame(fAVIGetFrame, FrameIndex, &length)
                : nullptr;
        TIEDibbitmap dib;
        const int32_t bits = frame ? _IECopyDIB2Bitmap2Ex(frame, length, &dib) : 0;
        if (bits == 0) {
            fAborting = true;
            return;
        }
        fIEBitmap->CopyFromTDibBitmap(&dib);
        IESetSamplesByBitCount(p, bits);
        p.DpiX = gSystemDPIX;
        p.DpiY = gSystemDPIY;
        p.Width = dib.GetWidth();
        p.Height = dib.GetHeight();
        p.FreeColorMap();
        Update();
    });
}

void TDarurIdIO::CloseAVIFile() {
    if (fAVIGetFrame) AVIStreamGetFrameClose(fAVIGetFrame);
    if (fAVIStream) AVIStreamRelease(fAVIStream);
    if (fAVIFile) AVIFileRelease(fAVIFile);
    fAVIGetFrame = nullptr;
    fAVIStream = nullptr;
    fAVIFile = nullptr;
}

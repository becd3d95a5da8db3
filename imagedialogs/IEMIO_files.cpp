// TDarurIdMIO's files: every frame of a GIF, every page of a TIFF and every frame of an AVI read into the
// attached view, and the view's images written out as such a file. Frames are inserted from the view's
// selected image on; GIF and TIFF frames are each decoded from the start of the stream.
#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEMView.h"
#include "imageio/Giffilter.h"
#include "imageio/Tiffilt.h"
#include "platform/os/Vfw.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"

namespace {

constexpr int32_t kFirstGifDelay = 10; // ms, until a frame gives its own
constexpr int32_t kTIFFPageDelay = 100;
// An AVI frame takes at least its chunk's 8-byte header in the file, whatever the header claims.
constexpr int64_t kMinAVIFrameBytes = 8;
// A resolution ratio beyond this is bad data: the rescaled frame would be an absurd size.
constexpr int32_t kMaxDPIRatio = 16;

// The readers and writers report through the component's events, not the record: it carries only the
// abort flag.
TProgressRec AbortOnly(bool* Aborting) {
    TProgressRec progress;
    progress.Aborting = Aborting;
    return progress;
}

// Milliseconds an AVI frame lasts, 1000 x scale / rate rounded; 0 when either is 0.
int32_t AVIFrameDelay(const AVISTREAMINFOA& Info) {
    if (Info.dwRate == 0 || Info.dwScale == 0) return 0;
    return int32_t(std::min<int64_t>(Round(1000.0 * Info.dwScale / Info.dwRate), INT32_MAX));
}

// Rate and scale for a first delay of D ms: 1000 / D frames a second rounded, scale 1; below one a
// second (which rounds to the invalid rate 0), rate 1000 and scale D.
void AVIRateFor(int32_t Delay, AVISTREAMINFOA& Info) {
    const int32_t d = std::max(Delay, 1);
    const int64_t rate = Round(1000.0 / d);
    Info.dwRate = rate >= 1 ? DWORD(rate) : 1000;
    Info.dwScale = rate >= 1 ? 1 : DWORD(d);
}


// The handles of an AVI file being written, released compressed stream first.
struct TAVIWriteHandles {
    PAVIFILE File = nullptr;
    PAVISTREAM Stream = nullptr;
    PAVISTREAM Compressed = nullptr;
    AVICOMPRESSOPTIONS Options{};
    bool OptionsChosen = false;
    ~TAVIWriteHandles() {
        AVICOMPRESSOPTIONS* options[] = {&Options};
        if (OptionsChosen) AVISaveOptionsFree(1, options);
        if (Compressed) AVIStreamRelease(Compressed);
        if (Stream) AVIStreamRelease(Stream);
        if (File) AVIFileRelease(File);
    }
};

// The stream at the first image's rate, through the compressor the user chooses: 1 when it is ready, 0
// when the user cancelled, -1 when it could not be made.
int32_t StartAVIStream(TAVIWriteHandles& h, int32_t Delay, const std::vector<uint8_t>& Dib,
                       const BITMAPINFOHEADER& Header) {
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    AVIRateFor(Delay, info);
    info.dwSuggestedBufferSize = DWORD(Dib.size());
    info.rcFrame = {0, 0, Header.biWidth, Header.biHeight};
    if (AVIFileCreateStreamA(h.File, &h.Stream, &info) != AVIERR_OK) return -1;
    AVICOMPRESSOPTIONS* options[] = {&h.Options};
    if (!AVISaveOptions(nullptr, 0, 1, &h.Stream, options)) return 0;
    h.OptionsChosen = true;
    if (AVIMakeCompressedStream(&h.Compressed, h.Stream, &h.Options, nullptr) != AVIERR_OK ||
        AVIStreamSetFormat(h.Compressed, 0, Dib.data(), LONG(sizeof Header)) != AVIERR_OK)
        return -1;
    return 1;
}

// Room reserved in the view's store for the frames after the first: the declared length counts only as
// far as the file could hold that many frames (each takes at least its chunk's header) and their
// pictures stay within a reader's cap, so a header that claims a giant stream reserves nothing absurd.
int32_t AVIFramesToReserve(int32_t Declared, int64_t FileBytes, TIEBitmap* First) {
    const int64_t frameBytes =
        std::max<int64_t>(IERowLen64(First->GetWidth(), First->GetBitCount()) * First->GetHeight(), 1);
    const int64_t fileFrames = FileBytes / kMinAVIFrameBytes;
    return int32_t(std::max<int64_t>(std::min({int64_t(Declared), fileFrames, IEMaxReaderBytes / frameBytes}) - 1, 0));
}

// Every frame is read from the stream's start: from memory, so that the walks past the earlier frames cost
// no file reads.
void ReadWholeFile(const std::string& FileName, TMemoryStream& Data) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    Data.LoadFromStream(&file);
    Data.SetPosition(0);
}

} // namespace

// --- by extension -----------------------------------------------------------------------------------------

void TDarurIdMIO::LoadFromFile(const std::string& FileName) {
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    if (ext == ".gif")
        LoadFromFileGif(FileName);
    else if (ext == ".tif" || ext == ".tiff")
        LoadFromFileTIFF(FileName);
    else if (ext == ".avi")
        LoadFromFileAVI(FileName);
}

void TDarurIdMIO::SaveToFile(const std::string& FileName) {
    const std::string ext = LowerCase(ExtractFileExt(FileName));
    if (ext == ".gif")
        SaveToFileGif(FileName);
    else if (ext == ".tif" || ext == ".tiff")
        SaveToFileTIFF(FileName);
    else if (ext == ".avi")
        SaveToFileAVI(FileName);
}

// --- the common steps -------------------------------------------------------------------------------------

void TDarurIdMIO::Progress(int32_t Done, int32_t Count) {
    if (OnProgress && Count > 0) OnProgress(this, int32_t(Round(double(Done) * 100 / Count)));
}

void TDarurIdMIO::AdjustDPI(TIEBitmap* Bitmap, TIOParamsVals& Params) const {
    TIOParamsVals& p = Params;
    if (!fAutoAdjustDPI || p.DpiX == p.DpiY || p.DpiX <= 0 || p.DpiY <= 0) return;
    if (p.DpiX > p.DpiY * kMaxDPIRatio || p.DpiY > p.DpiX * kMaxDPIRatio) return;
    if (p.Height < p.Width) {
        p.Height = int32_t(Round(double(p.Height) / p.DpiY * p.DpiX));
        p.DpiY = p.DpiX;
    } else {
        p.Width = int32_t(Round(double(p.Width) / p.DpiX * p.DpiY));
        p.DpiX = p.DpiY;
    }
    if (p.Width <= 0 || p.Height <= 0 || Bitmap->GetWidth() == 0 || Bitmap->GetHeight() == 0) return;
    TIEBitmap resized;
    if (fFilteredAdjustDPI) {
        if (Bitmap->GetPixelFormat() != ie24RGB) Bitmap->SetPixelFormat(ie24RGB);
        resized.Allocate(p.Width, p.Height, ie24RGB);
        _ResampleEx(Bitmap, &resized, rfFastLinear, nullptr, nullptr);
    } else {
        resized.Allocate(p.Width, p.Height, Bitmap->GetPixelFormat());
        _IEBmpStretchEx(Bitmap, &resized);
    }
    Bitmap->Assign(&resized);
}

void TDarurIdMIO::ReadFrames(TStream* Stream, TIEFileTypeCode FileType, const TFrameReader& Read,
                             const std::function<void(int32_t idx, const TIOParamsVals& Params)>& Stored) {
    if (!fMView) return;
    fAborting = false;
    const int64_t start = Stream->GetPosition();
    int32_t i = std::max(fMView->GetSelectedImage(), 0);
    int32_t count = 0;
    for (int32_t f = 0; f == 0 || f < count; ++f, ++i) {
        fMView->InsertImageEx(i);
        TIOParamsVals& params = *GetParams(i);
        Stream->SetPosition(start);
        params.GIF_ImageIndex = f;
        params.TIFF_ImageIndex = f;
        TIEBitmap bitmap;
        TProgressRec progress = AbortOnly(&fAborting);
        Read(&bitmap, count, params, progress);
        if (!fAborting && count > 0) AdjustDPI(&bitmap, params);
        params.TIFF_ImageIndex = i;
        params.GIF_ImageIndex = i;
        params.FileType = FileType;
        params.FileName.clear();
        if (!fAborting && count > 0 && !fMView->SetIEBitmapEx(i, &bitmap)) fAborting = true;
        if (fAborting || count <= 0) {
            fMView->DeleteImage(i);
            break;
        }
        Stored(i, params);
        Progress(f, count);
        if (fAborting) break;
    }
    Update();
}

// Each image goes out as it is stored in the view; the extent of the frames (with their positions) is
// answered, for the GIF's logical screen.
TSize TDarurIdMIO::WriteFrames(TStream* Stream, const TFrameWriter& Write) {
    TSize extent{0, 0};
    if (!fMView || fMView->GetImageCount() == 0) return extent;
    fAborting = false;
    const int64_t start = Stream->GetPosition();
    const int32_t count = fMView->GetImageCount();
    TIOParamsVals defaults;
    for (int32_t k = 0; k < count; ++k) {
        Stream->SetPosition(start);
        TIEBitmap bitmap;
        if (!CopyOut(k, bitmap)) break;
        TIOParamsVals& params = GetParams(k) ? *GetParams(k) : defaults;
        extent.cx = std::max(extent.cx, bitmap.GetWidth() + params.GIF_XPos);
        extent.cy = std::max(extent.cy, bitmap.GetHeight() + params.GIF_YPos);
        TProgressRec progress = AbortOnly(&fAborting);
        Write(Stream, k == 0, &bitmap, params, progress);
        Progress(k, count);
        if (fAborting) break;
    }
    return extent;
}

// An image without a picture (one its store could not hold) fails the writing rather than be written
// as an empty frame.
bool TDarurIdMIO::CopyOut(int32_t idx, TIEBitmap& Bitmap) {
    fMView->CopyToIEBitmap(idx, &Bitmap);
    if (Bitmap.GetWidth() <= 0 || Bitmap.GetHeight() <= 0) {
        fAborting = true;
        return false;
    }
    if (Bitmap.GetPixelFormat() != ie24RGB && Bitmap.GetPixelFormat() != ie1g) Bitmap.SetPixelFormat(ie24RGB);
    return true;
}

void TDarurIdMIO::SaveReplacing(const std::string& FileName, const std::function<bool(const std::string&)>& Save) {
    if (!fMView || fMView->GetImageCount() == 0) return;
    platform::detail::TReplacingFile target(FileName);
    bool written = false;
    try {
        written = Save(target.GetTempName());
    } catch (const EStreamError&) {
        // Some writers raise on a short write (a full disc) rather than set the flag: the same failure.
        fAborting = true;
    }
    if (written && !fAborting) target.Commit();
}

// --- GIF ----------------------------------------------------------------------------------------------------

void TDarurIdMIO::LoadFromFileGif(const std::string& FileName) {
    TMemoryStream data;
    ReadWholeFile(FileName, data);
    LoadFromStreamGif(&data);
}

// A frame without a delay of its own lasts as long as the last one that had one.
void TDarurIdMIO::LoadFromStreamGif(TStream* Stream) {
    int32_t delay = kFirstGifDelay;
    ReadFrames(
        Stream, ioGIF,
        [Stream](TIEBitmap* Bitmap, int32_t& Count, TIOParamsVals& Params, TProgressRec& Progress) {
            TIEMask* mask = nullptr;
            ReadGifStream(Stream, Bitmap, Count, Params, Progress, false, mask, true);
        },
        [&](int32_t idx, const TIOParamsVals& Params) {
            fMView->SetImageBackground(idx, TRGB2TColor(Params.GIF_Background));
            if (Params.GIF_DelayTime > 0) delay = Params.GIF_DelayTime * 10;
            fMView->SetImageDelayTime(idx, delay);
        });
}

void TDarurIdMIO::SaveToFileGif(const std::string& FileName) {
    SaveReplacing(FileName, [&](const std::string& Temp) {
        TSize extent;
        {
            TFileStream file(Temp, fmOpenReadWrite);
            extent = WriteGifFrames(&file);
        }
        if (!fAborting) _GifMakeAnimate(Temp, 0, extent.cx, extent.cy);
        return true;
    });
}

void TDarurIdMIO::SaveToStreamGif(TStream* Stream) { WriteGifFrames(Stream); }

// The first frame makes the file, every later one is inserted at its index (its position).
TSize TDarurIdMIO::WriteGifFrames(TStream* Stream) {
    return WriteFrames(Stream, [](TStream* S, bool First, TIEBitmap* Bitmap, TIOParamsVals& Params,
                                  TProgressRec& Progress) {
        if (First)
            WriteGifStream(S, Bitmap, Params, Progress);
        else
            _InsertGifImStream(S, Bitmap, Params, Progress);
    });
}

// --- TIFF ---------------------------------------------------------------------------------------------------

void TDarurIdMIO::LoadFromFileTIFF(const std::string& FileName) {
    TMemoryStream data;
    ReadWholeFile(FileName, data);
    LoadFromStreamTIFF(&data);
}

void TDarurIdMIO::LoadFromStreamTIFF(TStream* Stream) {
    ReadFrames(
        Stream, ioTIFF,
        [Stream](TIEBitmap* Bitmap, int32_t& Count, TIOParamsVals& Params, TProgressRec& Progress) {
            TIEMask* mask = nullptr;
            TIFFReadStream(Bitmap, Stream, Count, &Params, Progress, false, mask, true, true);
        },
        [this](int32_t idx, const TIOParamsVals&) { fMView->SetImageDelayTime(idx, kTIFFPageDelay); });
}

void TDarurIdMIO::SaveToFileTIFF(const std::string& FileName) {
    SaveReplacing(FileName, [&](const std::string& Temp) {
        TFileStream file(Temp, fmOpenReadWrite);
        SaveToStreamTIFF(&file);
        return true;
    });
}

// The first page makes the file, every later one is added at its index (its position).
void TDarurIdMIO::SaveToStreamTIFF(TStream* Stream) {
    WriteFrames(Stream, [](TStream* S, bool First, TIEBitmap* Bitmap, TIOParamsVals& Params,
                           TProgressRec& Progress) { TIFFWriteStream(S, !First, Bitmap, Params, Progress); });
}

// --- AVI ----------------------------------------------------------------------------------------------------

// The frames come through an input/output component of our own, which checks every frame against the
// file before decoding it.
void TDarurIdMIO::LoadFromFileAVI(const std::string& FileName) {
    if (!fMView) return;
    fAborting = false;
    TDarurIdIO reader(nullptr);
    const int32_t n = reader.OpenAVIFile(FileName);
    if (reader.GetAborting()) {
        fAborting = true;
        return;
    }
    const int32_t delay = AVIFrameDelay(reader.GetAVIStreamInfo());
    int32_t i = std::max(fMView->GetSelectedImage(), 0);
    for (int32_t f = 0; f < n; ++f, ++i) {
        reader.LoadFromAVI(f);
        if (reader.GetAborting()) {
            fAborting = true;
            break;
        }
        TIEBitmap* frame = reader.GetIEBitmap();
        fMView->InsertImageEx(i);
        if (!fMView->SetIEBitmapEx(i, frame)) {
            fMView->DeleteImage(i);
            fAborting = true;
            break;
        }
        if (f == 0)
            fMView->PrepareSpaceFor(frame->GetWidth(), frame->GetHeight(), frame->GetBitCount(),
                                    AVIFramesToReserve(n, FileSize(FileName), frame));
        fMView->SetImageDelayTime(i, delay);
        TIOParamsVals& params = *GetParams(i);
        const TIOParamsVals& read = reader.GetIOParams();
        params.GIF_DelayTime = int32_t(Round(delay / 10.0));
        params.BitsPerSample = read.BitsPerSample;
        params.SamplesPerPixel = read.SamplesPerPixel;
        params.TIFF_ImageIndex = i;
        params.GIF_ImageIndex = i;
        params.DpiX = read.DpiX;
        params.DpiY = read.DpiY;
        params.Width = read.Width;
        params.Height = read.Height;
        params.FileName = FileName;
        params.FileType = ioUnknown;
        params.FreeColorMap();
        Progress(f, n);
        if (fAborting) break;
    }
    reader.CloseAVIFile();
    Update();
}

void TDarurIdMIO::SaveToFileAVI(const std::string& FileName) {
    if (!fMView || fMView->GetImageCount() == 0) return;
    fAborting = false;
    IEInitAVIFile();
    SaveReplacing(FileName, [&](const std::string& Temp) { return WriteAVI(Temp); });
}

// Every frame has the first image's size: an image of another size is replaced by the last image of that
// size met so far. False when the user cancelled the compressor dialog (nothing is written).
bool TDarurIdMIO::WriteAVI(const std::string& FileName) {
    TAVIWriteHandles h;
    if (AVIFileOpenA(&h.File, FileName.c_str(), OF_WRITE | OF_CREATE, nullptr) != AVIERR_OK)
        throw EInvalidGraphicOperation("unable to create AVI file");
    const int32_t count = fMView->GetImageCount();
    std::vector<uint8_t> last;
    int32_t width = 0, height = 0;
    for (int32_t k = 0; k < count; ++k) {
        TIEBitmap bitmap;
        if (!CopyOut(k, bitmap)) return false;
        if (k == 0) {
            width = bitmap.GetWidth();
            height = bitmap.GetHeight();
        }
        if (bitmap.GetWidth() == width && bitmap.GetHeight() == height) last = _CopyBitmaptoDIBEx(&bitmap, 0, 0, 0, 0);
        BITMAPINFOHEADER header;
        std::memcpy(&header, last.data(), sizeof header);
        if (k == 0) {
            const int32_t made = StartAVIStream(h, fMView->GetImageDelayTime(0), last, header);
            if (made < 0) fAborting = true;
            if (made <= 0) return false;
        }
        // A 1-bit DIB carries its two colours before the rows.
        const size_t rows = sizeof header + (header.biBitCount == 1 ? 8 : 0);
        const LONG length = LONG(int64_t(_BitmapRowLen(width, header.biBitCount)) * height);
        if (AVIStreamWrite(h.Compressed, LONG(k), 1, last.data() + rows, length, AVIIF_KEYFRAME, nullptr, nullptr) !=
            AVIERR_OK)
            fAborting = true;
        Progress(k, count);
        if (fAborting) break;
    }
    // The file service writes its index and puts the file in place only now; a full disc shows here.
    if (!fAborting && platform::detail::AVIFileEndWrite(h.File) != AVIERR_OK) fAborting = true;
    return !fAborting;
}

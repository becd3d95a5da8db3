// The save-parameters dialog's preview: the source picture written with the active page's working copy
// by the format's real writer, its size shown, and the look of the result put into the result view. JPEG
// and JPEG 2000 are written to memory and decoded back; the other formats are only counted, and their
// look is imitated by reducing the colours of a copy of the source.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "imagecore/iedib.h"
#include "imagecore/ieutils.h"
#include "imagedialogs/IOPreviews.h"
#include "imagedialogs/IOPreviewsDepths.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdView.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

using iopreviews::DepthOf;
using iopreviews::TDepth;

// A colours index outside its list writes the source's own depth.
constexpr TDepth kSourceDepth{8, 3};

// The number of colours of a depth, counted in 64 bits: 32-bit arithmetic wraps some depths of more than
// 256 colours to 0 (three samples of 16 bits, four of 8), which would reduce the picture to black and white.
int64_t ColorCount(TDepth D) {
    const int64_t bits = int64_t(D.Bits) * D.Samples;
    if (bits < 0) return 0;
    return bits >= 62 ? INT64_MAX : int64_t(1) << bits;
}

// The progress bar returns to 0 however the preview ends.
struct TProgressReset {
    TProgressBar* Bar;
    ~TProgressReset() { Bar->SetPosition(0); }
};

} // namespace

void TfIOPreviews::Progress(TObject*, int32_t per) {
    ProgressBar1->SetPosition(Round(double(per) / fProgressDivisor) + fProgressOffset);
}

void TfIOPreviews::Preview() {
    try {
        applyAct(DarurId2);
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
}

void TfIOPreviews::applyAct(TDarurIdView* View) {
    TMemoryStream memory;
    TNulStream counter;
    TProgressReset reset{ProgressBar1};
    TBitmap* source = DarurId1->GetBitmap();
    TBitmap* result = View->GetBitmap();
    TIOParamsVals& p = fPreviewIO->GetIOParams();
    const TWorking& w = fWork;
    const TTabSheet* page = PageControl1->GetActivePage();
    fPreviewIO->SetAttachedBitmap(source);
    fProgressOffset = 0;
    fProgressDivisor = 1;
    // The size labels take the new size only once the whole preview has succeeded.
    int64_t size = -1;
    std::vector<const char*> labels;

    // The look of a palette format: reduced to its colours, the palette it would hold kept for the panels.
    const auto paletteRule = [&](TDepth Depth) {
        const int64_t n = ColorCount(Depth);
        if (n > 256) {
            p.FreeColorMap();
            return;
        }
        fPreviewProc->SetAttachedBitmap(result);
        TRGB* palette = p.NewColorMap(int32_t(n));
        fPreviewProc->ConvertToPalette(int32_t(n), palette, int32_t(n));
    };
    // The members are called through std::invoke: GCC's vptr check misreads `this` for a
    // pointer-to-member call written with ->* inside a lambda of a member function.
    const auto writeCounted = [&](void (TDarurIdIO::*Save)(TStream*), std::vector<const char*> Labels) {
        std::invoke(Save, fPreviewIO, &counter);
        size = counter.GetSize();
        labels = std::move(Labels);
        IECopyBitmap(source, result);
    };
    const auto writeAndRead = [&](void (TDarurIdIO::*Save)(TStream*), void (TDarurIdIO::*Load)(TStream*),
                                  std::vector<const char*> Labels) {
        fProgressDivisor = 2;
        std::invoke(Save, fPreviewIO, &memory);
        size = memory.GetSize();
        labels = std::move(Labels);
        memory.SetPosition(0);
        fPreviewIO->SetAttachedBitmap(result);
        fProgressOffset = 50;
        std::invoke(Load, fPreviewIO, &memory);
    };

    if (page == TabSheetJPEG1 || page == TabSheetJPEG2) {
        WriteJpeg(p);
        writeAndRead(&TDarurIdIO::SaveToStreamJpeg, &TDarurIdIO::LoadFromStreamJpeg, {"Label25", "Label76"});
    } else if (page == TabSheetJ20001) {
        p.J2000_Rate = w.J2000Rate;
        p.J2000_ColorSpace = TIOJ2000ColorSpace(w.J2000ColorSpace);
        writeAndRead(&TDarurIdIO::SaveToStreamJ2K, &TDarurIdIO::LoadFromStreamJ2K, {"Label70"});
    } else if (page == TabSheetTIFF1 || page == TabSheetTIFF2) {
        p.TIFF_LZWDecompFunc = w.TiffLZWDecomp;
        p.TIFF_LZWCompFunc = w.TiffLZWComp;
        p.TIFF_Compression = TIOTIFFCompression(w.TiffCompression);
        p.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret(w.TiffPhotometric);
        p.SamplesPerPixel = w.TiffSamples;
        p.BitsPerSample = w.TiffBits;
        writeCounted(&TDarurIdIO::SaveToStreamTIFF, {"Label18", "Label80"});
        const bool grey = w.TiffPhotometric == ioTIFF_WHITEISZERO || w.TiffPhotometric == ioTIFF_BLACKISZERO;
        if (grey && w.TiffBits == 8 && w.TiffSamples == 1) {
            fPreviewProc->SetAttachedBitmap(result);
            fPreviewProc->ConvertToGray();
            p.FreeColorMap();
        } else if (w.TiffPhotometric <= ioTIFF_TRANSPMASK) {
            paletteRule({w.TiffBits, w.TiffSamples});
        }
    } else if (page == TabSheetGIF1 || page == TabSheetGIF2) {
        p.GIF_LZWDecompFunc = w.GifLZWDecomp;
        p.GIF_LZWCompFunc = w.GifLZWComp;
        p.BitsPerSample = w.GifBits;
        p.SamplesPerPixel = 1;
        p.GIF_Interlaced = w.GifInterlaced;
        writeCounted(&TDarurIdIO::SaveToStreamGif, {"Label30", "Label86"});
        paletteRule({w.GifBits, 1});
    } else if (page == TabSheetBMP1 || page == TabSheetPCX1) {
        const bool bmp = page == TabSheetBMP1;
        const TDepth depth = bmp ? DepthOf(iopreviews::kBmpColors, w.BmpColors, kSourceDepth)
                                 : DepthOf(iopreviews::kPcxColors, w.PcxColors, kSourceDepth);
        if (bmp) p.BMP_Compression = TIOBMPCompression(w.BmpCompression);
        else p.PCX_Compression = TIOPCXCompression(w.PcxCompression);
        p.BitsPerSample = depth.Bits;
        p.SamplesPerPixel = depth.Samples;
        if (bmp) writeCounted(&TDarurIdIO::SaveToStreamBMP, {"Label42"});
        else writeCounted(&TDarurIdIO::SaveToStreamPCX, {"Label48"});
        if (const int64_t n = ColorCount(depth); n < 257) {
            fPreviewProc->SetAttachedBitmap(result);
            fPreviewProc->ConvertTo(int32_t(n));
        }
    } else if (page == TabSheetPNG1) {
        const TDepth depth = DepthOf(iopreviews::kPngColors, w.PngColors, kSourceDepth);
        p.BitsPerSample = depth.Bits;
        p.SamplesPerPixel = depth.Samples;
        p.PNG_Interlaced = w.PngInterlaced;
        p.PNG_Filter = TIOPNGFilter(w.PngFilter);
        p.PNG_Compression = w.PngCompression;
        writeCounted(&TDarurIdIO::SaveToStreamPNG, {"Label53"});
        paletteRule(depth);
    } else if (page == TabSheetTGA1) {
        const TDepth depth = DepthOf(iopreviews::kPngColors, w.TgaColors, kSourceDepth);
        p.BitsPerSample = depth.Bits;
        p.SamplesPerPixel = depth.Samples;
        p.TGA_Compressed = w.TgaCompressed;
        writeCounted(&TDarurIdIO::SaveToStreamTGA, {"Label61"});
        paletteRule(depth);
    }
    for (const char* name : labels)
        LabelNamed(name)->SetCaption(IntToStr(size) + " bytes");
    View->LockPaint();
    if (View == DarurId2) {
        DarurId2->SetZoom(DarurId1->GetZoom());
        DarurId2->SetViewXY(DarurId1->GetViewX(), DarurId1->GetViewY());
    }
    View->UnLockPaint();
}

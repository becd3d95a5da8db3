// Metafile import: a WMF or EMF file played by the drawing layer onto a 24-bit DIB of the size asked
// for, filled first with the background colour; and the same drawing merged over part of the picture.
#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"

namespace {

// The picture's size for a metafile of MetaWidth x MetaHeight pixels asked for as Width x Height
// (negative: keep the aspect ratio; both negative: the metafile's own size), its larger side at most
// 2800. The products and quotients are 64-bit; false when a side ends at 0 or below.
bool MetafileSize(int64_t MetaWidth, int64_t MetaHeight, int32_t Width, int32_t Height, int32_t& w,
                  int32_t& h) {
    int64_t W = MetaWidth, H = MetaHeight;
    if (Width >= 0 && Height >= 0) {
        W = Width, H = Height;
    } else if (Width < 0 && Height >= 0) {
        if (MetaHeight <= 0) return false;
        W = MetaWidth * Height / MetaHeight, H = Height;
    } else if (Height < 0 && Width >= 0) {
        if (MetaWidth <= 0) return false;
        W = Width, H = MetaHeight * Width / MetaWidth;
    }
    if (W <= 0 || H <= 0) return false;
    constexpr int64_t kLimit = 2800;
    if (W > kLimit || H > kLimit) {
        if (H > W)
            W = W * kLimit / H, H = kLimit;
        else
            H = H * kLimit / W, W = kLimit;
    }
    if (W <= 0 || H <= 0) return false;
    w = int32_t(W), h = int32_t(H);
    return true;
}

// The metafile of a file and a DIB of the picture's size; false for data that is not a metafile or a
// size with a side of 0 (the framework's error for a file that cannot be opened goes on to the caller).
bool Prepare(const std::string& FileName, int32_t Width, int32_t Height, TMetafile& Meta, TIEDibbitmap& Dib) {
    try {
        Meta.LoadFromFile(FileName);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    int32_t w = 0, h = 0;
    return MetafileSize(Meta.GetWidth(), Meta.GetHeight(), Width, Height, w, h) &&
           Dib.Allocate(w, h, ie24RGB);
}

void Play(const TMetafile& Meta, TIEDibbitmap& Dib) {
    const RECT all{0, 0, Dib.GetWidth(), Dib.GetHeight()};
    PlayMetafile(Dib.GetDC(), Meta.GetData().data(), Meta.GetData().size(), &all);
}

} // namespace

void TDarurIdIO::ImportMetafile(const std::string& FileName, int32_t Width, int32_t Height) {
    if (StartAsync([this, FileName, Width, Height] { ImportMetafile(FileName, Width, Height); })) return;
    fAborting = false;
    if (Width == 0 || Height == 0) return FinishWork();
    WithFinishWork([&] {
        if (!fIEBitmap) return;
        Rewrap();
        fIOParams->ResetInfo();
        TMetafile meta;
        TIEDibbitmap dib;
        if (!Prepare(FileName, Width, Height, meta, dib)) {
            fAborting = true;
            return;
        }
        const int32_t w = dib.GetWidth(), h = dib.GetHeight();
        TIOParamsVals& p = *fIOParams;
        p.FileName = FileName;
        p.FileType = meta.GetEnhanced() ? ioEMF : ioWMF;
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 3;
        p.Width = w, p.Height = h;
        p.DpiX = gSystemDPIX, p.DpiY = gSystemDPIY;
        p.FreeColorMap();
        if (fAttachedView) fAttachedView->SetDPI(p.DpiX, p.DpiY);
        HBRUSH background = CreateSolidBrush(ColorToRGB(GetBackground()));
        const RECT all{0, 0, w, h};
        FillRect(dib.GetDC(), &all, background);
        DeleteObject(background);
        Play(meta, dib);
        fIEBitmap->CopyFromTDibBitmap(&dib);
        RemoveOrFillAlphaChannel();
        Update();
    });
}

void TDarurIdIO::MergeMetafile(const std::string& FileName, int32_t x, int32_t y, int32_t Width,
                               int32_t Height) {
    fAborting = false;
    if (Width == 0 || Height == 0) return FinishWork();
    WithFinishWork([&] {
        if (!fIEBitmap) return;
        Rewrap();
        TMetafile meta;
        TIEDibbitmap dib;
        if (!Prepare(FileName, Width, Height, meta, dib)) {
            fAborting = true;
            return;
        }
        fIEBitmap->CopyToTDibBitmap(&dib, x, y, dib.GetWidth(), dib.GetHeight());
        Play(meta, dib);
        fIEBitmap->MergeFromTDibBitmap(&dib, x, y);
        Update();
    });
}

// The Fourier image of the current picture (iefft): a new transform of the picture or of a resized copy,
// and the spectrum or the inverse transform written back. None of them saves an undo copy.
#include <algorithm>
#include <memory>

#include "imagecore/iestretch.h"
#include "imageview/DarurIdProc.h"

TIEFtImage* TDarurIdProc::FTCreateImage(TIEFtImageType ImageType, int32_t NewWidth, int32_t NewHeight) {
    if (!FIEBitmap || FIEBitmap->GetPixelFormat() != pf24bit) return nullptr;
    TBitmap* source = FIEBitmap;
    TBitmap resized;
    if (NewWidth >= 0 || NewHeight >= 0) {
        const int64_t w = FIEBitmap->GetWidth(), h = FIEBitmap->GetHeight();
        if (w < 1 || h < 1) return nullptr;
        const int64_t width = NewWidth < 0 ? NewHeight * w / h : NewWidth;
        const int64_t height = NewHeight < 0 ? NewWidth * h / w : NewHeight;
        // Refused before the copy is made: a size the transform cannot take must not be allocated.
        if (width < 1 || height < 1 || std::max(width, height) > IEFtMaxSize) return nullptr;
        resized.SetPixelFormat(pf24bit);
        resized.SetSize(int32_t(width), int32_t(height));
        _IEBmpStretch(FIEBitmap, &resized);
        source = &resized;
    }
    auto image = std::make_unique<TIEFtImage>();
    image->FOnProgress = OnProgress;
    if (!image->BuildFT(source, ImageType)) return nullptr;
    return image.release();
}

void TDarurIdProc::FTConvertFrom(TIEFtImage* FtImage) {
    if (!FIEBitmap || !FtImage) return;
    FtImage->BuildBitmap(FIEBitmap);
    Update();
}

void TDarurIdProc::FTDisplayFrom(TIEFtImage* FtImage) {
    if (!FIEBitmap || !FtImage) return;
    FtImage->GetFTImage(FIEBitmap);
    Update();
}

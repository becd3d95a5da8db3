// TIEBitmap over framework bitmaps: own or lent storage, row addresses, palette and canvas.
#include "imagecore/iebitmap.h"

// TODO: framework storage, once the framework bitmap is in the drawing layer.
void TIEBitmap::ReleaseWrappedBitmap() { WrappedBitmap = nullptr; }
void TIEBitmap::AllocateTBitmapStorage() {}
void TIEBitmap::SetTBitmapSize(int32_t NewWidth, int32_t NewHeight) {
    Width = NewWidth;
    Height = NewHeight;
}
void TIEBitmap::BuildBitmapScanlines() {}
void TIEBitmap::FreeBitmapScanlines() { RowAddresses.clear(); }
void TIEBitmap::EncapsulateTBitmap(TBitmap*) { FreeImage(); }
void TIEBitmap::UpdateTBitmapPalette() {}
TCanvas* TIEBitmap::GetCanvas() { return nullptr; }
void TIEBitmap::ConvertTBitmapInPlace(TIEPixelFormat) {}
void TIEBitmap::AssignFormatToTBitmap(TIEBitmap&) {}
void TIEBitmap::AssignFromOther(TObject*) {}
void TIEBitmap::CopyToTBitmap(TBitmap*) {}
void TIEBitmap::CopyFromTBitmap(TBitmap*) {}

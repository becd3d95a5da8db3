// The processing component's clipboard: pictures go to the clipboard and come back as packed DIBs, whole,
// as the selection, at a point or stretched into the selection; the selection is cleared, cut or cropped
// in place. The free functions copy and clear polygons, compare bitmaps and load a DIB into a bitmap.
#include <cstring>

#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Clipbrd.h"

using imageview::proc::FillSolid;

namespace {

// The clipboard for the length of one operation: opened without an owner window and closed again.
class ClipboardSession {
  public:
    ClipboardSession() : FOpen(OpenClipboard(nullptr) != FALSE) {}
    ~ClipboardSession() {
        if (FOpen) CloseClipboard();
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool Open() const { return FOpen; }

  private:
    bool FOpen;
};

// Replaces the clipboard's contents with the DIB; false when the clipboard could not take it.
bool WriteClipboard(const std::vector<uint8_t>& Dib) {
    ClipboardSession session;
    if (!session.Open()) return false;
    EmptyClipboard();
    HGLOBAL block = platform::detail::GlobalBlockOf(Dib.data(), Dib.size());
    return block && SetClipboardData(CF_DIB, block) != nullptr;
}

// The rows the DIB writer and the mask copy read are 1- or 24-bit; other depths go as a 24-bit copy.
std::vector<uint8_t> DibOf(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::unique_ptr<TBitmap> converted;
    return _CopyBitmaptoDIB(IE1or24BitRows(Bitmap, converted), x1, y1, x2, y2);
}

// Box becomes the mask's bounding box of Source: the pixels under the mask, white elsewhere (as a newly
// sized bitmap starts). Other depths than 1 and 24 bits are copied from a 24-bit copy.
void CopyMaskedBox(TBitmap* Source, TIEMask* Mask, TBitmap* Box) {
    std::unique_ptr<TBitmap> converted;
    TBitmap* rows = IE1or24BitRows(Source, converted);
    Box->SetPixelFormat(rows->GetPixelFormat());
    Box->SetSize(Mask->GetX2() - Mask->GetX1() + 1, Mask->GetY2() - Mask->GetY1() + 1);
    Mask->CopyBitmap(Box, rows, true, false);
}

bool HasPixels(const TIEMask* Mask) { return Mask && !Mask->IsEmpty(); }

// The bits of one row that hold pixels: whole bytes, then the leading bits of a last partial byte.
int32_t RowBits(TBitmap* Bitmap) {
    switch (Bitmap->GetPixelFormat()) {
    case pf1bit:
        return Bitmap->GetWidth();
    case pf4bit:
        return Bitmap->GetWidth() * 4;
    case pf8bit:
        return Bitmap->GetWidth() * 8;
    case pf15bit:
    case pf16bit:
        return Bitmap->GetWidth() * 16;
    case pf24bit:
        return Bitmap->GetWidth() * 24;
    default:
        return Bitmap->GetWidth() * 32;
    }
}

} // namespace

// ---- the free functions ----------------------------------------------------------------------------

void _ClearSelMask(TBitmap* Bitmap, TIEMask* Mask, TColor Colour) {
    if (!HasPixels(Mask)) return;
    TBitmap box;
    _CopyBitmapRect(Bitmap, &box, Mask->GetX1(), Mask->GetY1(), Mask->GetX2() + 1, Mask->GetY2() + 1);
    FillSolid(&box, Colour, Rect(0, 0, box.GetWidth(), box.GetHeight()));
    Mask->CopyBitmap(Bitmap, &box, false, true);
}

void _ClearSel(TBitmap* Bitmap, const TPoint* Points, int32_t Count, TColor Colour) {
    IEForEachPolygonClipped(Bitmap, Points, Count, [&] {
        FillSolid(Bitmap, Colour, Rect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()));
    });
}

void _CopyBitmapPoly(TBitmap* Source, TBitmap* Dest, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const TPoint* Points, int32_t Count) {
    std::vector<TPoint> moved(Points, Points + Count);
    for (TPoint& p : moved)
        if (p.X != IEPolygonSeparator) p = TPoint{p.X - x1, p.Y - y1};
    Dest->SetPixelFormat(Source->GetPixelFormat());
    Dest->SetSize(x2 - x1, y2 - y1);
    IEForEachPolygonClipped(Dest, moved.data(), Count, [&] {
        Dest->GetCanvas()->CopyRect(Rect(0, 0, x2 - x1, y2 - y1), Source->GetCanvas(), Rect(x1, y1, x2, y2));
    });
}

bool _BitmapCompareX(TBitmap* First, TBitmap* Second) {
    if (First->GetWidth() != Second->GetWidth() || First->GetHeight() != Second->GetHeight() ||
        First->GetPixelFormat() != Second->GetPixelFormat())
        return false;
    const int32_t bits = RowBits(First), bytes = bits / 8;
    const uint8_t lastMask = uint8_t(0xFF00 >> (bits % 8));
    for (int32_t y = 0; y < First->GetHeight(); ++y) {
        const auto* a = static_cast<const uint8_t*>(First->GetScanLine(y));
        const auto* b = static_cast<const uint8_t*>(Second->GetScanLine(y));
        if (std::memcmp(a, b, size_t(bytes)) != 0) return false;
        if (bits % 8 && ((a[bytes] ^ b[bytes]) & lastMask)) return false;
    }
    return true;
}

int32_t _IECopyDIB2Bitmap2(const uint8_t* Dib, size_t Length, TBitmap* Bitmap, const uint8_t* PixelData,
                           size_t PixelDataLength) {
    Bitmap->SetSize(1, 1);
    return _CopyDIB2Bitmap(Dib, Length, Bitmap, PixelData, PixelDataLength);
}

// ---- the component's operations --------------------------------------------------------------------

// The block's length is what the clipboard says it holds: the DIB is untrusted and is read only within it.
bool TDarurIdProc::ReadClipboard(TBitmap* Bitmap) {
    ClipboardSession session;
    if (!session.Open() || !IsClipboardFormatAvailable(CF_DIB)) return false;
    HANDLE block = GetClipboardData(CF_DIB);
    if (!block) return false;
    const auto* dib = static_cast<const uint8_t*>(GlobalLock(block));
    const int32_t bits = dib ? _IECopyDIB2Bitmap2(dib, GlobalSize(block), Bitmap) : 0;
    GlobalUnlock(block);
    return bits != 0;
}

std::vector<uint8_t> TDarurIdProc::SelectionDib(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                TIEMask* Mask) {
    if (!HasPixels(Mask)) return DibOf(FIEBitmap, x1, y1, x2, y2);
    TBitmap box;
    CopyMaskedBox(FIEBitmap, Mask, &box);
    return DibOf(&box, 0, 0, 0, 0);
}

void TDarurIdProc::CopyToClipboard() {
    if (FIEBitmap) WriteClipboard(DibOf(FIEBitmap, 0, 0, 0, 0));
}

// The picture is decoded before anything changes: a clipboard without a picture, or with one that can't
// be read, leaves the image as it was and saves no undo copy.
void TDarurIdProc::PasteWith(const std::string& Caption, const std::function<void(TBitmap*)>& Draw) {
    if (!FIEBitmap) return;
    TBitmap pasted;
    if (!ReadClipboard(&pasted)) return;
    if (FAutoUndo) SaveUndoCaptioned(Caption);
    Draw(&pasted);
    Update();
}

void TDarurIdProc::PasteFromClipboard() {
    PasteWith("PastFromClipboard", [this](TBitmap* Pasted) { IECopyBitmap(Pasted, FIEBitmap); });
}

// The caption carries x and y as passed; the picture goes where they point in the bitmap.
void TDarurIdProc::PointPasteFromClip(int32_t x, int32_t y) {
    int32_t bx = x, by = y;
    auto* view = dynamic_cast<TDarurIdView*>(FAttachedDarurId);
    if (view && view->GetSelectionBase() == iesbClientArea) {
        bx = view->XScr2Bmp(x);
        by = view->YScr2Bmp(y);
    }
    PasteWith("PointPasteFromClip " + std::to_string(x) + "," + std::to_string(y),
              [&](TBitmap* Pasted) { FIEBitmap->GetCanvas()->Draw(bx, by, Pasted); });
}

void TDarurIdProc::PointPasteFromClipBitmap(int32_t x, int32_t y) {
    PasteWith("PointPasteFromClip " + std::to_string(x) + "," + std::to_string(y),
              [&](TBitmap* Pasted) { FIEBitmap->GetCanvas()->Draw(x, y, Pasted); });
}

// The selection's rectangle receives the picture; the mask's shape plays no part.
void TDarurIdProc::SelPasteFromClipStretch() {
    if (!FIEBitmap) return;
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    if (!GetReSel(x1, y1, x2, y2, poly, count, mask)) {
        PasteFromClipboard();
        return;
    }
    PasteWith("SelPasteFromClipStretch",
              [&](TBitmap* Pasted) { FIEBitmap->GetCanvas()->StretchDraw(Rect(x1, y1, x2, y2), Pasted); });
}

void TDarurIdProc::SelCopyToClip() {
    if (!FIEBitmap) return;
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    if (!GetReSel(x1, y1, x2, y2, poly, count, mask)) {
        CopyToClipboard();
        return;
    }
    WriteClipboard(SelectionDib(x1, y1, x2, y2, mask));
}

// The selection is cleared only once it is on the clipboard: a clipboard that can't be opened must not
// cost the cut pixels.
void TDarurIdProc::SelCutToClip() {
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    if (!FIEBitmap || !GetReSel(x1, y1, x2, y2, poly, count, mask)) return;
    if (FAutoUndo) SaveUndoCaptioned("SelCutToClip");
    if (WriteClipboard(SelectionDib(x1, y1, x2, y2, mask))) {
        if (HasPixels(mask))
            _ClearSelMask(FIEBitmap, mask, GetReBackground());
        else
            FillSolid(FIEBitmap, GetReBackground(), Rect(x1, y1, x2, y2));
    }
    Update();
}

void TDarurIdProc::ClearSel() {
    if (!FIEBitmap) return;
    if (FAutoUndo) SaveUndoCaptioned("ClearSel");
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    GetReSel(x1, y1, x2, y2, poly, count, mask);
    if (HasPixels(mask)) _ClearSelMask(FIEBitmap, mask, GetReBackground());
    Update();
}

// The alpha channel is removed before the update: the view would otherwise keep one of the old size.
void TDarurIdProc::CropSel() {
    if (!FIEBitmap) return;
    if (FAutoUndo) SaveUndoCaptioned("CropSel");
    int32_t x1, y1, x2, y2, count;
    TPoint* poly;
    TIEMask* mask;
    if (GetReSel(x1, y1, x2, y2, poly, count, mask) && HasPixels(mask)) {
        TBitmap box;
        CopyMaskedBox(FIEBitmap, mask, &box);
        IECopyBitmap(&box, FIEBitmap);
        if (FAttachedDarurId) FAttachedDarurId->RemoveAlphaChannel();
    }
    Update();
}

// Pictures moved from the source into bitmaps: one into the caller's bitmap, or page after page to the
// caller's callback; strips of the buffered transfer pasted as they come (collected first while the
// picture's length is unknown), or the native transfer's packed DIB imported.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imagedialogs/imscan_internal.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/Graphics.h"

namespace {

struct TStrip {
    TW_IMAGEMEMXFER Record;
    std::vector<uint8_t> Bytes;
};

struct TPage {
    TW_IMAGEINFO Info{};
    bool Undefined = false;
    TIEBitmap* Bitmap = nullptr;
    std::unique_ptr<TIEBitmap> Owned; // the page loop's bitmap
    std::string Name;
};

constexpr uint32_t kMaxStripBuffer = 16u << 20;

int32_t Round(double v) { return int32_t(v >= 0 ? v + 0.5 : v - 0.5); }

void SetSampleLayout(TIOParamsVals& p, const TW_IMAGEINFO& Info) {
    if (Info.BitsPerPixel >= 1 && Info.BitsPerPixel <= 8) {
        p.BitsPerSample = Info.BitsPerPixel;
        p.SamplesPerPixel = 1;
    } else if (Info.BitsPerPixel == 24) {
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 3;
    }
}

void FillParams(TIOParamsVals& p, const TW_IMAGEINFO& Info) {
    SetSampleLayout(p, Info);
    p.DpiX = Round(Fix32ToFloat(Info.XResolution));
    p.DpiY = Round(Fix32ToFloat(Info.YResolution));
    p.Width = Info.ImageWidth;
    p.Height = Info.ImageLength;
    p.FreeColorMap();
}

bool PreparePage(TIETWScanRecord& Rec, TPage& Page) {
    try {
        if (IETWCall(Rec, true, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &Page.Info) != TWRC_SUCCESS) {
            EndTransfer(Rec);
            return false;
        }
        const TW_IMAGEINFO& info = Page.Info;
        if (info.PixelType > TWPT_RGB || info.Planar || info.Compression != 0) Rec.BufferedTransfer = false;
        if (!Rec.MultiPage && Rec.IOParams) FillParams(*Rec.IOParams, info);
        Page.Undefined = info.ImageWidth < 0 || info.ImageLength < 0;
        if (Page.Undefined) return true;
        if (info.ImageWidth == 0 || info.ImageLength == 0 ||
            int64_t(info.ImageWidth) * info.ImageLength > kMaxPixels) {
            EndTransfer(Rec);
            return false;
        }
        const bool oneBit = info.BitsPerPixel == 1;
        const TIEPixelFormat format = oneBit ? ie1g : ie24RGB;
        if (!Rec.MultiPage) {
            Page.Bitmap = Rec.Bitmap;
        } else {
            Page.Owned = std::make_unique<TIEBitmap>();
            Page.Bitmap = Page.Owned.get();
        }
        TIEBitmap* b = Page.Bitmap;
        if (b && !(b->GetWidth() == info.ImageWidth && b->GetHeight() == info.ImageLength &&
                   b->GetPixelFormat() == format))
            if (!b->Allocate(info.ImageWidth, info.ImageLength, format)) throw Exception("Out of memory");
        return b != nullptr;
    } catch (...) {
        EndTransfer(Rec);
        return false;
    }
}

std::string ReadCaption(TIETWScanRecord& Rec) {
    TW_CAPABILITY cap{CAP_CAPTION, TWON_DONTCARE16, nullptr};
    std::string name;
    if (IETWCall(Rec, true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) return name;
    const size_t size = GlobalSize(cap.hContainer);
    if (const auto* p = static_cast<const char*>(GlobalLock(cap.hContainer)); p && size > 2)
        name.assign(p + 2, strnlen(p + 2, size - 2));
    GlobalUnlock(cap.hContainer);
    GlobalFree(cap.hContainer);
    return name;
}

void Report(TIETWScanRecord& Rec, double Percent) {
    if (Rec.Progress && Rec.Progress->OnProgress) Rec.Progress->OnProgress(Rec.Progress->Sender, int32_t(Percent));
}

void MarkClose(TIETWScanRecord& Rec) {
    if (Rec.HideDialog) Rec.CloseRequested = true;
}

// Undefined length: the strips, in the order received, once the size is known; false when the size the
// source gives at the end is refused.
bool PasteCollected(TIETWScanRecord& Rec, TPage& Page, std::vector<TStrip>& Strips) {
    Rec.Pending.Count = 0;
    IETWCall(Rec, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &Rec.Pending);
    Rec.State = Rec.Pending.Count != 0 ? 6 : 5;
    // The size is known now; the page is prepared again in the state it needs.
    const int32_t state = Rec.State;
    Rec.State = 6;
    const bool ready = PreparePage(Rec, Page) && !Page.Undefined;
    Rec.State = state;
    if (!ready) return false;
    for (const TStrip& s : Strips)
        PasteStrip(Page.Bitmap, Page.Info, s.Record, s.Bytes.data());
    return true;
}

void BufferedTransfer(TIETWScanRecord& Rec, TPage& Page) {
    std::vector<TStrip> strips;
    int64_t collected = 0;
    const double scale = Page.Info.ImageLength > 0 ? 100.0 / Page.Info.ImageLength : 0;
    TW_SETUPMEMXFER setup{};
    if (IETWCall(Rec, true, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS || setup.Preferred == 0)
        return Rec.State = 6, MarkClose(Rec);
    // The source's preferred size is only a wish: the buffer stays within a bound of our own.
    std::vector<uint8_t> buffer(std::min<uint32_t>(uint32_t(setup.Preferred), kMaxStripBuffer), 0);
    uint32_t firstY = 0;
    bool first = true;
    for (;;) {
        TW_IMAGEMEMXFER strip;
        std::memset(&strip, 0xFF, sizeof strip);
        strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, uint32_t(buffer.size()), buffer.data()};
        const TW_UINT16 rc = IETWCall(Rec, true, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        strip.BytesWritten = std::min<uint32_t>(uint32_t(strip.BytesWritten), uint32_t(buffer.size()));
        if (Rec.MultiPage) {
            if (first) firstY = strip.YOffset;
            strip.YOffset -= firstY;
        }
        first = false;
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
            if (Page.Undefined) {
                collected += strip.BytesWritten;
                if (collected > kMaxPixels) return EndTransfer(Rec), MarkClose(Rec);
                strips.push_back({strip, std::vector<uint8_t>(buffer.begin(), buffer.begin() + strip.BytesWritten)});
            } else {
                PasteStrip(Page.Bitmap, Page.Info, strip, buffer.data());
            }
        }
        if (rc == TWRC_XFERDONE) {
            Page.Name = ReadCaption(Rec);
            Rec.State = 7;
            Rec.TransferDone = !Page.Undefined || PasteCollected(Rec, Page, strips);
            return;
        }
        if (rc == TWRC_FAILURE) return Rec.State = 6, MarkClose(Rec);
        if (rc == TWRC_CANCEL) return Rec.State = 7, MarkClose(Rec);
        Report(Rec, (double(strip.YOffset) + strip.Rows) * scale);
        if (!Rec.MultiPage && Rec.Progress && Rec.Progress->Aborting && *Rec.Progress->Aborting)
            return Rec.State = 7, MarkClose(Rec);
    }
}

void NativeTransfer(TIETWScanRecord& Rec, TPage& Page) {
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = IETWCall(Rec, true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    if (rc == TWRC_XFERDONE) {
        if (!Page.Bitmap) { // a page of undefined length gets its bitmap from the picture
            Page.Owned = std::make_unique<TIEBitmap>();
            Page.Bitmap = Page.Owned.get();
        }
        const size_t size = GlobalSize(dib);
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(dib)))
            Rec.TransferDone = _CopyDIB2BitmapEx(p, size, Page.Bitmap) != 0;
        GlobalUnlock(dib);
        GlobalFree(dib);
        Page.Name = ReadCaption(Rec);
        Rec.State = 7;
        return;
    }
    Rec.State = rc == TWRC_CANCEL ? 7 : 6;
    if (rc == TWRC_FAILURE || rc == TWRC_CANCEL) MarkClose(Rec);
}

void Transfer(TIETWScanRecord& Rec, TPage& Page) {
    if (Rec.BufferedTransfer)
        BufferedTransfer(Rec, Page);
    else
        NativeTransfer(Rec, Page);
}

// What a transferred picture tells of itself: layout, resolution and size, no palette, and the source's
// caption as its name.
void StorePage(TIOParamsVals& p, const TPage& Page) {
    FillParams(p, Page.Info);
    p.FileName = Page.Name;
}

// A page callback that names another object for the page's values gets them there with the size and
// resolution as it left them in the ones it was handed (evening out the resolution changes both).
void StoreSeenPage(TIOParamsVals& p, const TPage& Page, const TIOParamsVals& Seen) {
    StorePage(p, Page);
    p.Width = Seen.Width;
    p.Height = Seen.Height;
    p.DpiX = Seen.DpiX;
    p.DpiY = Seen.DpiY;
}

} // namespace

void EndTransfer(TIETWScanRecord& Rec) {
    if (Rec.State == 7) {
        Rec.Pending.Count = 0;
        IETWCall(Rec, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &Rec.Pending);
        Rec.State = Rec.Pending.Count != 0 ? 6 : 5;
    }
    if (Rec.State == 6) {
        Rec.Pending.Count = 0;
        IETWCall(Rec, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &Rec.Pending);
        Rec.State = 5;
    }
}

void PasteStrip(TIEBitmap* Bitmap, const TW_IMAGEINFO& Info, const TW_IMAGEMEMXFER& Strip, const uint8_t* Locked) {
    if (!Bitmap || !Locked) return;
    const int64_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight();
    const int64_t x0 = Strip.XOffset, y0 = Strip.YOffset, bpr = Strip.BytesPerRow;
    const int32_t bpp = Info.BitsPerPixel;
    if (x0 >= width || bpr <= 0 || !(bpp == 24 || bpp == 8 || bpp == 1)) return;
    // Rows the strip's bytes really hold, columns the bitmap and each row can take.
    const int64_t rows = std::min<int64_t>(Strip.Rows, Strip.BytesWritten / bpr);
    const int64_t rowPixels = bpp == 1 ? bpr * 8 : bpr / (bpp / 8);
    const int64_t columns = std::min({int64_t(Strip.Columns), width - x0, rowPixels});
    for (int64_t r = 0; r < rows && y0 + r < height; ++r) {
        const uint8_t* src = Locked + r * bpr;
        auto* dst = static_cast<uint8_t*>(Bitmap->GetScanLine(int32_t(y0 + r)));
        for (int64_t x = 0; x < columns; ++x) {
            if (bpp == 24) {
                uint8_t* d = dst + (x0 + x) * 3;
                d[0] = src[x * 3 + 2], d[1] = src[x * 3 + 1], d[2] = src[x * 3];
            } else if (bpp == 8) {
                uint8_t* d = dst + (x0 + x) * 3;
                d[0] = d[1] = d[2] = src[x];
            } else {
                const int64_t to = x0 + x;
                const uint8_t bit = uint8_t(0x80 >> (to % 8));
                if (src[x / 8] & (0x80 >> (x % 8)))
                    dst[to / 8] |= bit;
                else
                    dst[to / 8] &= uint8_t(~bit);
            }
        }
    }
}

void TransferOneImage(TIETWScanRecord& Rec) {
    TPage page;
    if (!PreparePage(Rec, page)) {
        Rec.CloseRequested = true;
        return;
    }
    if (page.Undefined && !Rec.BufferedTransfer) page.Bitmap = Rec.Bitmap;
    Transfer(Rec, page);
    if (Rec.TransferDone && Rec.IOParams) StorePage(*Rec.IOParams, page);
    EndTransfer(Rec);
}

void TransferPages(TIETWScanRecord& Rec) {
    while (Rec.State == 6) {
        if (Rec.Progress && Rec.Progress->Aborting && *Rec.Progress->Aborting) return EndTransfer(Rec);
        TPage page;
        if (!PreparePage(Rec, page)) {
            Rec.CloseRequested = true;
            return;
        }
        const bool earlier = std::exchange(Rec.TransferDone, false);
        Transfer(Rec, page);
        const bool done = Rec.TransferDone;
        Rec.TransferDone = earlier || done;
        // A page that failed or was cancelled half-way is no page: it is not handed on, and a source that
        // fails would otherwise be asked for the same image again and again.
        if (!done || !page.Bitmap) return EndTransfer(Rec);
        if (page.Bitmap->GetPixelFormat() == ie1g && Rec.Invert1Bit && Rec.BufferedTransfer) _Negative1BitEx(page.Bitmap);
        // The callback is handed the page's values already stored (in the scan's parameters, else in an
        // object of the loop's own), so that what it makes of the page, such as evening out its
        // resolution, works with them.
        TIOParamsVals own;
        TIOParamsVals* seen = Rec.IOParams ? Rec.IOParams : &own;
        StorePage(*seen, page);
        TIOParamsVals* params = seen;
        if (Rec.MultiCallBack) Rec.MultiCallBack(page.Bitmap, params);
        page.Owned.reset();
        if (params && params != seen) StoreSeenPage(*params, page, *seen);
        if (Rec.State == 7) {
            Rec.Pending.Count = 0;
            IETWCall(Rec, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &Rec.Pending);
            Rec.State = Rec.Pending.Count != 0 ? 6 : 5;
        }
    }
}

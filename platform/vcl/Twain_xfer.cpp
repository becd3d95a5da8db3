// A source's pages: sane_start per page, the frame read on SANE's worker thread while the GUI thread
// keeps serving messages, samples turned into the protocol's rows (16-bit samples keep their high byte,
// the three frames of a three-pass scan merged), handed over in strips or as one packed DIB.
#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/qt/QtApp.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Twain_internal.h"

namespace platform::detail {
namespace {

// Serves the GUI thread's events while the worker reads.
void ServeWhileWaiting() {
    ServeSentMessages();
    platform::qt::ProcessPendingEvents();
}

// SANE frame formats 2 to 4 are the red, green and blue frames of a three-pass scan; 0 is grey and
// 1 is interleaved RGB.
bool ThreePass(const TSaneParameters& p) { return p.Format >= 2 && p.Format <= 4; }

// One SANE line as protocol samples: 1 bit stays packed (1 black), 8 and 16 bits become 8.
void ConvertLine(const TSaneParameters& p, const uint8_t* In, uint8_t* Out, int32_t Samples) {
    // Grey line art keeps SANE's packing, where 1 is also black, so the bytes are copied as they
    // are; 10 samples take (10 + 7) / 8 = 2 bytes.
    if (p.Depth == 1 && p.Format == 0) {
        std::memcpy(Out, In, size_t((Samples + 7) / 8));
    } else if (p.Depth == 1) {
        // One-bit colour samples are unpacked most significant bit first into 0 or 255: sample 9
        // is bit 6 of byte 1.
        for (int32_t i = 0; i < Samples; ++i)
            Out[i] = (In[i / 8] >> (7 - i % 8)) & 1 ? 255 : 0;
    } else if (p.Depth == 16) {
        for (int32_t i = 0; i < Samples; ++i) {
            uint16_t v;
            // The copy avoids an unaligned read; the sample is taken in native byte order, so
            // 0x12AB becomes 0x12.
            std::memcpy(&v, In + 2 * i, 2);
            Out[i] = uint8_t(v >> 8);
        }
    } else {
        std::memcpy(Out, In, size_t(Samples));
    }
}

// Returns at once for a started page, so each transfer call can begin with it. Otherwise it clears
// the page and reads resolution and feeder before Start. Unusable parameters cancel the scan, and
// the page stays unstarted.
bool StartPage(TTwainSource& s) {
    TTwainPage& page = s.Page;
    if (page.Started) return true;
    page = TTwainPage{};
    page.Resolution = SourceResolution(*s.Device);
    std::string source;
    page.Feeder = s.Device->GetString("source", source) && IsFeeder(source);
    if (s.Device->Start() != kSaneGood || !s.Device->GetParameters(page.Params)) {
        s.Device->Cancel();
        return false;
    }
    const TSaneParameters& p = page.Params;
    if (p.PixelsPerLine <= 0 || p.BytesPerLine <= 0 || !(p.Depth == 1 || p.Depth == 8 || p.Depth == 16)) {
        s.Device->Cancel();
        return false;
    }
    page.Started = true;
    ++s.PageNumber;
    page.Width = p.PixelsPerLine;
    page.Lines = p.Lines;
    const bool colour = p.Format != 0;
    // Any format other than grey gives 24 bits, three-pass frames included. RowBytes is then 30
    // for a width of 10, or (10 + 7) / 8 = 2 at one bit.
    page.BitsPerPixel = colour ? 24 : p.Depth == 1 ? 1 : 8;
    page.RowBytes = page.BitsPerPixel == 1 ? (page.Width + 7) / 8 : page.Width * page.BitsPerPixel / 8;
    page.Reader = s.Device->ReadFrame();
    return true;
}

// Multiplies in 64 bits so that a wide page with many rows cannot overflow before the comparison.
bool TooLarge(const TTwainPage& page, int64_t Rows) { return int64_t(page.Width) * Rows > kMaxPixels; }

// Whole lines of the bytes read so far, converted; a three-pass frame goes to its plane.
void TakeLines(TTwainPage& page) {
    const TSaneParameters& p = page.Params;
    // Only whole lines are converted; a partial line's bytes stay in Raw until the next read
    // completes it.
    const size_t lines = page.Raw.size() / size_t(p.BytesPerLine);
    if (lines == 0) return;
    const int32_t samples = p.Format == 1 ? page.Width * 3 : page.Width;
    // A three-pass plane holds one byte per pixel, Width bytes a line. RowsDone counts only
    // finished RGB rows, so planes leave it alone until MergePlanes.
    std::vector<uint8_t>& out = ThreePass(p) ? page.Planes.back() : page.Rows;
    const size_t rowBytes = ThreePass(p) ? size_t(page.Width) : size_t(page.RowBytes);
    const size_t at = out.size();
    out.resize(at + lines * rowBytes);
    for (size_t i = 0; i < lines; ++i)
        ConvertLine(p, page.Raw.data() + i * size_t(p.BytesPerLine), out.data() + at + i * rowBytes, samples);
    page.Raw.erase(page.Raw.begin(), page.Raw.begin() + std::ptrdiff_t(lines * size_t(p.BytesPerLine)));
    if (!ThreePass(p)) page.RowsDone += int32_t(lines);
}

void MergePlanes(TTwainPage& page) {
    // The shortest plane decides the merged size, and RowsDone becomes whole rows: planes of 3000
    // bytes at width 100 give 30 rows.
    const size_t pixels = std::min({page.Planes[0].size(), page.Planes[1].size(), page.Planes[2].size()});
    page.Rows.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            page.Rows[i * 3 + size_t(c)] = page.Planes[size_t(c)][i];
    page.RowsDone = int32_t(pixels / size_t(page.Width));
    page.Planes.clear();
}

// Reads until rows are ready past the ones handed over, or the page ended; false on an error.
bool Pump(TTwainSource& s, bool Whole) {
    TTwainPage& page = s.Page;
    // The first plane must exist before TakeLines writes into it.
    if (ThreePass(page.Params) && page.Planes.empty()) page.Planes.emplace_back();
    // With Whole set it reads to the page's end; otherwise it stops once at least one row lies
    // past those already handed over.
    while (!page.Complete && (Whole || page.RowsDone <= page.FirstRow)) {
        if (page.Reader->Next(page.Raw, ServeWhileWaiting)) {
            TakeLines(page);
            // The rows of the plane being read count as well, so a three-pass page is stopped
            // before it grows too large.
            if (TooLarge(page, page.RowsDone + int64_t(page.Planes.empty() ? 0 : page.Planes.back().size() / size_t(page.Width)))) {
                page.Status = -1;
                return false;
            }
            continue;
        }
        // Next answering false means the frame ended; only EOF lets the page go on.
        page.Status = page.Reader->Status();
        page.Reader.reset();
        if (page.Status != kSaneEof) return false;
        if (page.Params.LastFrame) {
            if (ThreePass(page.Params)) MergePlanes(page);
            page.Complete = true;
            break;
        }
        // The next frame of a three-pass scan.
        if (s.Device->Start() != kSaneGood || !s.Device->GetParameters(page.Params)) return page.Status = -1, false;
        page.Planes.emplace_back();
        page.Reader = s.Device->ReadFrame();
    }
    return true;
}

TW_UINT16 FailedRead(TTwainSource& s) {
    // The status is read first because CancelPage clears the page.
    const bool cancelled = s.Page.Status == kSaneCancelled;
    CancelPage(s);
    return cancelled ? TWRC_CANCEL : TWRC_FAILURE;
}

} // namespace

void CancelPage(TTwainSource& s) {
    // No page started means no scan to cancel.
    if (!s.Page.Started) return;
    s.Page.Reader.reset(); // cancels a frame still being read
    s.Device->Cancel();
    // After the reset, the next transfer call starts a new page.
    s.Page = TTwainPage{};
}

TW_UINT16 ImageInfo(TTwainSource& s, TW_IMAGEINFO& Info) {
    // A description stored by PendingXfers is handed out only once, then the live page is
    // described again.
    if (s.Finished) {
        Info = *s.Finished;
        s.Finished.reset();
        return TWRC_SUCCESS;
    }
    if (!StartPage(s)) return TWRC_FAILURE;
    const TTwainPage& page = s.Page;
    std::memset(&Info, 0, sizeof Info);
    Info.XResolution = Info.YResolution = FloatToFix32(page.Resolution);
    Info.ImageWidth = page.Width;
    // A page of unknown length reports -1 until it is complete, then the rows it actually had.
    Info.ImageLength = page.Lines >= 0 ? page.Lines : page.Complete ? page.RowsDone : -1;
    const bool colour = page.BitsPerPixel == 24;
    Info.SamplesPerPixel = colour ? 3 : 1;
    for (int i = 0; i < Info.SamplesPerPixel; ++i)
        Info.BitsPerSample[i] = int16_t(colour ? 8 : page.BitsPerPixel);
    Info.BitsPerPixel = int16_t(page.BitsPerPixel);
    Info.PixelType = int16_t(colour ? TWPT_RGB : page.BitsPerPixel == 1 ? TWPT_BW : TWPT_GRAY);
    return TWRC_SUCCESS;
}

TW_UINT16 SetupMemXfer(TTwainSource& s, TW_SETUPMEMXFER& Setup) {
    if (!StartPage(s)) return TWRC_FAILURE;
    const uint32_t row = uint32_t(s.Page.RowBytes);
    Setup.MinBufSize = row;
    // As many whole rows as fit in 64 KiB: a 3000-byte row gives 21 rows, 63000 bytes. A row wider
    // than 64 KiB gives a single row.
    Setup.Preferred = Setup.MaxBufSize = std::max<uint32_t>(row, 64 * 1024 / row * row);
    return TWRC_SUCCESS;
}

TW_UINT16 MemXfer(TTwainSource& s, TW_IMAGEMEMXFER& Strip) {
    if (!StartPage(s)) return TWRC_FAILURE;
    TTwainPage& page = s.Page;
    if (!Pump(s, false)) return FailedRead(s);
    const uint32_t rowBytes = uint32_t(page.RowBytes);
    if (!Strip.Memory.TheMem || Strip.Memory.Length < rowBytes) return TWRC_FAILURE;
    // The strip takes the rows that are ready, limited to the number that fit in the caller's
    // buffer.
    const int32_t rows = std::min<int32_t>(page.RowsDone - page.FirstRow, int32_t(Strip.Memory.Length / rowBytes));
    const size_t bytes = size_t(rows) * rowBytes;
    std::memcpy(Strip.Memory.TheMem, page.Rows.data(), bytes);
    // Rows always starts at row FirstRow, so the rows just handed over are dropped from its front.
    page.Rows.erase(page.Rows.begin(), page.Rows.begin() + std::ptrdiff_t(bytes));
    Strip.Compression = 0;
    Strip.BytesPerRow = rowBytes;
    Strip.Columns = uint32_t(page.Width);
    Strip.Rows = uint32_t(rows);
    Strip.XOffset = 0;
    Strip.YOffset = uint32_t(page.FirstRow);
    Strip.BytesWritten = uint32_t(bytes);
    page.FirstRow += rows;
    // XFERDONE only once the page ended and its last row went out.
    return page.Complete && page.FirstRow == page.RowsDone ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 NativeXfer(TTwainSource& s, TW_HANDLE& Dib) {
    if (!StartPage(s)) return TWRC_FAILURE;
    if (!Pump(s, true)) return FailedRead(s);
    TTwainPage& page = s.Page;
    // The palette has 2 entries at one bit, 256 for grey and none for 24 bits.
    const int32_t bpp = page.BitsPerPixel, colours = bpp == 24 ? 0 : bpp == 1 ? 2 : 256;
    // DIB rows are padded to 4 bytes: width 10 at 24 bits needs 30 bytes, padded to 32.
    const size_t stride = size_t((page.Width * bpp + 31) / 32 * 4);
    const int32_t height = page.RowsDone - page.FirstRow;
    const size_t header = sizeof(BITMAPINFOHEADER) + size_t(colours) * 4;
    HGLOBAL h = GlobalAlloc(GHND, header + stride * size_t(height));
    auto* p = static_cast<uint8_t*>(h ? GlobalLock(h) : nullptr);
    if (!p) return GlobalFree(h), FailedRead(s);
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = page.Width;
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = uint16_t(bpp);
    bih.biClrUsed = uint32_t(colours);
    std::memcpy(p, &bih, sizeof bih);
    for (int32_t i = 0; i < colours; ++i) {
        // Line art holds 1 for black, as the source's pixel flavour says.
        const uint8_t v = bpp == 1 ? uint8_t(i ? 0 : 255) : uint8_t(i);
        const uint8_t quad[4] = {v, v, v, 0};
        std::memcpy(p + sizeof bih + size_t(i) * 4, quad, 4);
    }
    const size_t rowBytes = size_t(page.RowBytes);
    for (int32_t y = 0; y < height; ++y) {
        // A positive biHeight makes the DIB bottom-up, so the first row is written last.
        uint8_t* dst = p + header + size_t(height - 1 - y) * stride;
        const uint8_t* src = page.Rows.data() + size_t(y) * rowBytes;
        if (bpp == 24)
            for (int32_t x = 0; x < page.Width; ++x)
                dst[x * 3] = src[x * 3 + 2], dst[x * 3 + 1] = src[x * 3 + 1], dst[x * 3 + 2] = src[x * 3];
        else
            std::memcpy(dst, src, rowBytes);
    }
    GlobalUnlock(h);
    page.Rows.clear();
    // Marks every row as handed over, which PendingXfers checks to see whether the page was taken
    // whole.
    page.FirstRow = page.RowsDone;
    Dib = h;
    return TWRC_XFERDONE;
}

TW_UINT16 PendingXfers(TTwainSource& s, TW_UINT16 MSG, TW_PENDINGXFERS& Pending) {
    Pending.Count = 0;
    if (MSG == MSG_RESET) {
        CancelPage(s);
    } else if (MSG == MSG_ENDXFER) {
        // A page counts as taken whole only when it ended and each of its rows was handed over.
        const bool whole = s.Page.Complete && s.Page.FirstRow == s.Page.RowsDone;
        // The page's length is known only now, so its description is kept for the next ImageInfo.
        if (whole && s.Page.Lines < 0) {
            TW_IMAGEINFO info;
            ImageInfo(s, info);
            s.Finished = info;
        }
        // A page left unfinished, or a source without a feeder, ends the scanning. A feeder
        // instead starts its next page, and if that start fails the count stays 0.
        if (!whole || !s.Page.Feeder) {
            CancelPage(s);
        } else {
            s.Page = TTwainPage{};
            if (StartPage(s)) Pending.Count = 0xFFFF; // more pages wait, how many is not known
        }
    } else {
        return TWRC_FAILURE;
    }
    // With nothing pending and no dialog of its own, the source asks its window to close it.
    if (Pending.Count == 0 && !s.ShowUI) PostSourceEvent(s, WM_TWAIN_CLOSEDSREQ);
    return TWRC_SUCCESS;
}

} // namespace platform::detail

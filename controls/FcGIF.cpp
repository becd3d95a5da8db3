// The GIF picture class: the shared image data, reading a GIF file into frames that keep their raster
// data as read, decoding a frame into its bitmap on demand (the LZW decoder is in FcGIF_decode.cpp),
// drawing, copying between graphics, the clipboard read and the registration with the picture class.
#include "controls/FcGIF.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "controls/AniFile.h"
#include "controls/FcUtils.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"

// When true, a frame whose data runs past the end is kept and marked corrupted; when false,
// ReadFrame raises a read error for it.
bool GIFLoadCorrupted = true;

// Maps message ids to their texts; an unknown id gives an empty string. The text for
// sGIFUnknownExtension is a printf format that takes the label.
std::string GIFString(int32_t Id) {
    switch (Id) {
    case sGIFUnknownVersion:
        return "Unknown GIF version";
    case sGIFEncodingError:
        return "GIF image encoding error";
    case sGIFCorruptData:
        return "GIF encoded data is corrupt";
    case sGIFCodeSizeRange:
        return "GIF code size not in range 2 to 9";
    case sGIFColorCount:
        return "Wrong number of colors; must be a power of 2";
    case sGIFUnknownExtension:
        return "Unrecognized extension block: %.2x";
    case sGIFNoDataToWrite:
        return "No GIF Data to write";
    case sGIFCannotResize:
        return "Cannot change the Size of a GIF image";
    case sGIFImageDescription:
        return "CompuServe GIF Image";
    default:
        return {};
    }
}

using gif_detail::BitsForColorCount;
using gif_detail::ColorOf;
using gif_detail::StreamReadError;

namespace {

// Decode refuses frames whose width times height exceeds 2^28 = 268,435,456 pixels, before it
// allocates a bitmap.
constexpr int64_t kMaxFramePixels = int64_t(1) << 28;
// These are the block introducers and extension labels of the GIF format.
constexpr uint8_t kExtension = '!', kImage = ',', kTrailer = ';';
constexpr uint8_t kLabelGraphicControl = 0xF9, kLabelComment = 0xFE, kLabelPlainText = 0x01,
                  kLabelApplication = 0xFF;

bool AtEnd(TMemoryStream* S) { return S->GetPosition() >= S->GetSize(); }

uint8_t ReadByte(TMemoryStream* S) {
    uint8_t b;
    S->ReadBuffer(&b, 1);
    return b;
}

// GIF words are little-endian, so bytes 0x40, 0x01 give 320.
uint16_t ReadWord(TMemoryStream* S) {
    uint8_t b[2];
    S->ReadBuffer(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
}

// The next block introducer: zero bytes are skipped and the end of the data counts as the trailer.
uint8_t NextIntroducer(TMemoryStream* S) {
    uint8_t b = 0;
    while (b == 0) {
        if (S->Read(&b, 1) != 1) return kTrailer;
    }
    return b;
}

// The table is zeroed first, then 2^Bits entries of three bytes are read; Bits 8 reads 768 bytes,
// and ReadBuffer raises if the stream holds fewer.
void ReadColorTable(TMemoryStream* S, TGIFColorTable& Table, int32_t Bits) {
    Table = TGIFColorTable{};
    Table.Count = 1 << Bits;
    S->ReadBuffer(Table.Colors, Table.Count * 3);
}

// Data sub-blocks, one line each, up to a zero length or the end of the data.
void ReadSubBlocks(TMemoryStream* S, TStringList* Lines) {
    for (;;) {
        uint8_t n = 0;
        if (S->Read(&n, 1) != 1 || n == 0) return;
        std::string line(n, '\0');
        // A block cut short by the end of the data is kept at the length actually read, and it
        // ends the list.
        line.resize(size_t(S->Read(line.data(), n)));
        Lines->Add(line);
        if (line.size() < n) return;
    }
}

// Reads the label after the '!', then the label's fixed header. A graphic control header is 6
// bytes with no sub-blocks after it, a plain text header is 13 bytes and an application header 12;
// comments have no header. Any other label raises with its value in hex.
std::unique_ptr<TExtension> ReadExtension(TMemoryStream* S) {
    auto ext = std::make_unique<TExtension>();
    const uint8_t label = ReadByte(S);
    size_t header = 0;
    bool blocks = true;
    switch (label) {
    case kLabelGraphicControl:
        ext->ExtType = etGraphicControl, header = 6, blocks = false;
        break;
    case kLabelComment:
        ext->ExtType = etComment;
        break;
    case kLabelPlainText:
        ext->ExtType = etPlainText, header = 13;
        break;
    case kLabelApplication:
        ext->ExtType = etApplication, header = 12;
        break;
    default: {
        char text[64];
        std::snprintf(text, sizeof text, GIFString(sGIFUnknownExtension).c_str(), unsigned(label));
        throw EInvalidGraphicOperation(text);
    }
    }
    ext->Header.resize(header);
    if (header) S->ReadBuffer(ext->Header.data(), int32_t(header));
    if (blocks) {
        ext->Data = new TStringList;
        ReadSubBlocks(S, ext->Data);
    }
    return ext;
}

// Scoped ownership of a bitmap handle until it is handed over.
struct TOwnedBitmap {
    HBITMAP Handle = nullptr;
    // A handle still owned is deleted, so a bitmap made in Decode is freed if decoding throws
    // before the handle is handed over.
    ~TOwnedBitmap() {
        if (Handle) DeleteObject(Handle);
    }
    // Gives up ownership and returns the handle, leaving nothing for the destructor to delete.
    HBITMAP Release() { return std::exchange(Handle, nullptr); }
};

} // namespace

[[noreturn]] void gif_detail::Raise(int32_t Id) { throw EInvalidGraphicOperation(GIFString(Id)); }
[[noreturn]] void gif_detail::StreamReadError() { throw EInvalidGraphicOperation("Stream read error"); }

// Table entries are stored red, green, blue, and TColor holds red in the low byte, so bytes (0x10,
// 0x20, 0x30) give 0x302010.
TColor gif_detail::ColorOf(const TGIFColorTable& Table, int32_t Index) {
    const uint8_t* c = Table.Colors[Index];
    return TColor(c[0] | (c[1] << 8) | (c[2] << 16));
}

// Count must be an exact power of two from 2 to 256: 2 gives 1 and 256 gives 8, while 1, 3 or 512
// raise sGIFColorCount.
uint8_t gif_detail::BitsForColorCount(int32_t Count) {
    for (uint8_t bits = 1; bits <= 8; ++bits)
        if (Count == 1 << bits) return bits;
    Raise(sGIFColorCount);
}

// TGIFData, TGIFItem

TGIFData::TGIFData() : Comment(new TStringList) {}
TGIFData::~TGIFData() { delete Comment; }
// Empties the comment lines but keeps the list itself.
void TGIFData::FreeHandle() { Comment->Clear(); }

TGIFItem::TGIFItem() = default;
TGIFItem::~TGIFItem() = default;
// Only the coded data is emptied; the size and colour table are kept.
void TGIFItem::FreeHandle() {
    if (ImageData) ImageData->SetSize(0);
}

// TExtension

TExtension::~TExtension() { delete Data; }

// A source that is not an extension goes to the base Assign. Type and header are always copied,
// but Data only when the source has some, so a source without Data leaves this extension's lines
// as they were.
void TExtension::Assign(const TPersistent* Source) {
    auto* e = dynamic_cast<const TExtension*>(Source);
    if (!e) return TPersistent::Assign(Source);
    if (e == this) return;
    ExtType = e->ExtType;
    Header = e->Header;
    if (!e->Data) return;
    if (!Data) Data = new TStringList;
    Data->Assign(e->Data);
}

// TGIFFrame

TGIFFrame::TGIFFrame(TGIFImage* AOwner) : FOwner(AOwner) { Reset(); }

// Each frame holds one reference on its item, which frames may share, and releases it when
// destroyed or reset.
TGIFFrame::~TGIFFrame() {
    if (FImage) FImage->Release();
}

// Reset gives the frame a fresh item of its own, with one reference, in place of any item it
// shared.
void TGIFFrame::Reset() {
    if (FImage) FImage->Release();
    FImage = new TGIFItem;
    FImage->Reference();
    FExtensions.clear();
    FLeft = FTop = 0;
    FInterlaced = FCorrupted = FGreyScale = FLocalColors = false;
    FTransparentColor = clNone;
    FDelay = 0;
    FDisposalMethod = 0;
}

// Reads the 9-byte image descriptor: left, top, width and height as little-endian words, then the
// packed field, where 0x40 means interlaced, 0x80 means a local table follows, and the low three
// bits give that table's size.
void TGIFFrame::ReadRasterData(TMemoryStream* S) {
    uint8_t d[9];
    S->ReadBuffer(d, 9);
    FLeft = d[0] | (d[1] << 8), FTop = d[2] | (d[3] << 8);
    FImage->Width = d[4] | (d[5] << 8), FImage->Height = d[6] | (d[7] << 8);
    FImage->PackedFields = d[8];
    FInterlaced = (d[8] & 0x40) != 0;
    FLocalColors = (d[8] & 0x80) != 0;
    if (FLocalColors) {
        // Low bits of 7 give 8 bits per pixel and a local table of 256 entries.
        FImage->BitsPerPixel = uint8_t((d[8] & 7) + 1);
        ReadColorTable(S, FImage->ColorTable, FImage->BitsPerPixel);
    } else {
        // Without a local table the item's table is cleared here, and ReadFrame copies in the
        // global one.
        FImage->ColorTable = TGIFColorTable{};
    }
    // The code size byte and the sub-blocks are copied as they are; a sub-block that runs past the end
    // of the data marks the frame corrupted and is left out.
    const auto* data = static_cast<const uint8_t*>(S->GetMemory());
    const size_t size = size_t(S->GetSize()), start = size_t(S->GetPosition());
    size_t at = start;
    // When no byte is left for the code size, ReadBuffer is called only so that the stream raises
    // its read error.
    if (at >= size) S->ReadBuffer(d, 1);
    ++at;
    // The scan steps from one length byte to the next without copying; for example, blocks [3 x y
    // z][0] move at by 4, then by 1, and the loop stops after the zero.
    while (at < size) {
        const size_t n = data[at];
        if (at + 1 + n > size) {
            FCorrupted = true;
            break;
        }
        at += 1 + n;
        if (n == 0) break;
    }
    FImage->ImageData = std::make_unique<TMemoryStream>();
    // The copy runs from the code size byte through the terminator, or up to the last whole block
    // when the frame is corrupted.
    FImage->ImageData->WriteBuffer(data + start, int32_t(at - start));
    FImage->ImageData->SetPosition(0);
    // After a corrupted frame the stream is put at its end, so ParseStream's loop stops.
    S->SetPosition(FCorrupted ? int64_t(size) : int64_t(at));
}

// Decodes on first use and keeps the result. A bitmap that is still empty is rebuilt, and a frame
// without coded data gets an empty bitmap without decoding.
TBitmap* TGIFFrame::FrameBitmap() {
    if (FBitmap && !FBitmap->GetEmpty()) return FBitmap.get();
    FBitmap = std::make_unique<TBitmap>();
    if (!FImage->ImageData || FImage->ImageData->GetSize() == 0) return FBitmap.get();
    Decode();
    return FBitmap.get();
}

void TGIFFrame::Decode() {
    const uint8_t bpp = FImage->BitsPerPixel;
    if (bpp < 1 || bpp > 8) gif_detail::Raise(sGIFColorCount);
    // Bits per pixel round up to a bitmap depth: 1 stays 1, 2 to 4 become 4, and 5 to 8 become 8.
    const int32_t depth = bpp == 1 ? 1 : bpp <= 4 ? 4 : 8;
    const int32_t w = FImage->Width, h = FImage->Height;
    if (int64_t(w) * int64_t(h) > kMaxFramePixels) gif_detail::Raise(sGIFCorruptData);
    // The palette of the frame's bitmap: its table, then grey 128 up to 2^depth entries.
    BITMAPINFO256 info{};
    info.bmiHeader = {40, w, h, 1, uint16_t(depth), BI_RGB, 0, 0, 0, 0, 0};
    uint32_t colors[256];
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* c = FImage->ColorTable.Colors[i];
        const bool inTable = i < FImage->ColorTable.Count;
        // Palette entries are blue, green, red, while colors[] holds 0xRRGGBB for the decoder;
        // entries past the table's count are grey 128.
        info.bmiColors[i] = inTable ? RGBQUAD{c[2], c[1], c[0], 0} : RGBQUAD{128, 128, 128, 128};
        colors[i] = inTable ? uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2] : 0x808080u;
    }
    // A 1-bit frame stays a device-independent bitmap; the others become device bitmaps, whose pixels
    // the decoder writes in their colours straight away, every one of them (those the data leaves out in
    // colour 0, as a zeroed index would be), so their memory is not zeroed first.
    const bool device = depth != 1;
    void* bits = nullptr;
    TOwnedBitmap dib{device ? platform::detail::CreateUnclearedCompatibleBitmap(nullptr, w, h)
                            : CreateDIBSection(nullptr, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0)};
    if (!dib.Handle) throw EOutOfMemory("Out of system resources");
    // For a device bitmap the pixel pointer comes from its DIBSECTION, and the decoder writes
    // 32-bit pixels, as the 32 passed below tells it.
    if (device) {
        DIBSECTION ds{};
        GetObject(dib.Handle, sizeof ds, &ds);
        bits = ds.dsBm.bmBits;
    }
    // Progress is reported as starting, then running through the decoder, then ending with 100, or
    // ending with the error text when decoding throws. The rethrow leaves dib to free the bitmap.
    FOwner->ReportProgress(psStarting, 0);
    try {
        FImage->ImageData->SetPosition(0);
        // The callback is built only when the owner has an OnProgress handler; otherwise an empty
        // function reaches the decoder.
        std::function<void(uint8_t)> progress;
        if (FOwner->OnProgress) progress = [this](uint8_t p) { FOwner->ReportProgress(psRunning, p); };
        const gif_detail::TDecodeInput in{FImage->ImageData.get(), w, h, device ? 32 : depth, FInterlaced, bpp,
                                          colors};
        // A true result marks the frame corrupted, but the pixels decoded so far are still kept.
        if (gif_detail::DecodeLZW(in, static_cast<uint8_t*>(bits), progress)) FCorrupted = true;
    } catch (const std::exception& e) {
        FOwner->ReportProgress(psEnding, 0, e.what());
        throw;
    }
    FOwner->ReportProgress(psEnding, 100);
    // The bitmap takes the handle only here; until this line, dib owns it.
    FBitmap->SetHandle(dib.Release());
}

// Returns 0 without decoding when there is nothing to decode; otherwise asking for the size
// decodes the frame.
int32_t TGIFFrame::GetWidth() {
    if (!FBitmap && (!FImage->ImageData || FImage->ImageData->GetSize() == 0)) return 0;
    return FrameBitmap()->GetWidth();
}

int32_t TGIFFrame::GetHeight() {
    if (!FBitmap && (!FImage->ImageData || FImage->ImageData->GetSize() == 0)) return 0;
    return FrameBitmap()->GetHeight();
}

// Returns the first comment extension's lines, creating the list if needed. When no comment
// extension exists, one is added with ForWriting; otherwise the result is null.
TStringList* TGIFFrame::GetComment(bool ForWriting) {
    for (auto& e : FExtensions)
        if (e->ExtType == etComment) {
            if (!e->Data) e->Data = new TStringList;
            return e->Data;
        }
    if (!ForWriting) return nullptr;
    auto e = std::make_unique<TExtension>();
    e->ExtType = etComment;
    e->Data = new TStringList;
    FExtensions.push_back(std::move(e));
    return FExtensions.back()->Data;
}

// The key colour is used only when the caller asks for transparency and the frame has one.
void TGIFFrame::DrawFrame(TCanvas* ACanvas, const TRect& Rect, bool Transparent) {
    TBitmap* b = FrameBitmap();
    if (FTransparentColor != clNone && Transparent)
        KeyedStretchBitmapRect(ACanvas, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                               TRect{0, 0, b->GetWidth(), b->GetHeight()}, b, FTransparentColor);
    else
        ACanvas->StretchDraw(Rect, b);
}

void TGIFFrame::Assign(const TPersistent* Source) {
    if (!Source) {
        Reset();
        FBitmap.reset();
    } else if (auto* f = dynamic_cast<const TGIFFrame*>(Source)) {
        if (f == this) return;
        // The new item is referenced before the old one is released, so the data is held
        // throughout the swap.
        f->FImage->Reference();
        FImage->Release();
        FImage = f->FImage;
        // A frame taken from another image is marked as having local colours, because its item
        // carries that image's table with it.
        FLocalColors = f->FOwner == FOwner ? f->FLocalColors : true;
        FLeft = f->FLeft, FTop = f->FTop;
        FInterlaced = f->FInterlaced;
        FTransparentColor = f->FTransparentColor;
        FDelay = f->FDelay;
        FDisposalMethod = f->FDisposalMethod;
        FGreyScale = f->FGreyScale;
        FCorrupted = f->FCorrupted;
        // The bitmap follows the shared data: a source without one leaves this frame to decode its own.
        FBitmap.reset();
        if (f->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(f->FBitmap.get());
        }
        // A comment is copied only when the source has a non-empty one; otherwise any comment here
        // is left as it was.
        TStringList* comment = const_cast<TGIFFrame*>(f)->GetComment();
        if (comment && comment->GetCount() > 0) GetComment(true)->Assign(comment);
    } else if (auto* image = dynamic_cast<const TGIFImage*>(Source)) {
        // An image with no frames changes nothing. Otherwise it hands over its current frame, or
        // frame 0 when the current index is out of range.
        if (image->GetFrameCount() == 0) return;
        const int32_t i = image->FCurrentFrame;
        return Assign(image->GetFrame(i >= 0 && i < image->GetFrameCount() ? i : 0));
    } else if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
        AssignGraphic(const_cast<TGraphic*>(g));
    } else {
        return TPersistent::Assign(Source);
    }
    // Only the null, frame and graphic cases reach this line, and the screen size is then
    // recomputed to cover the changed frame.
    if (FOwner) FOwner->RecomputeScreenSize();
}

// The graphic is copied into a new bitmap, and the frame keeps no coded data, so it is only ever
// drawn from that bitmap.
void TGIFFrame::AssignGraphic(TGraphic* Graphic) {
    Reset();
    FBitmap.reset();
    if (Graphic->GetEmpty()) return;
    FBitmap = std::make_unique<TBitmap>();
    auto* source = dynamic_cast<TBitmap*>(Graphic);
    try {
        FBitmap->Assign(Graphic);
        if (source) FBitmap->SetMonochrome(source->GetMonochrome());
    } catch (const Exception&) {
        // A graphic the bitmap cannot copy is drawn onto it over magenta.
        FBitmap->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        FBitmap->SetSize(Graphic->GetWidth(), Graphic->GetHeight());
        FBitmap->GetCanvas()->Draw(0, 0, Graphic);
    }
    // A source bitmap gives its own transparent colour. Any other graphic gives the palette colour
    // nearest the bitmap's brush colour, which is magenta after the fallback above.
    if (!Graphic->GetTransparent()) return;
    if (source)
        FTransparentColor = source->GetTransparentColor();
    else
        FTransparentColor = TColor(GetNearestColor(FBitmap->GetCanvas()->GetHandle(),
                                                   ColorToRGB(FBitmap->GetCanvas()->GetBrush()->GetColor())));
}

// Another frame or image is filled through its own Assign. Any other graphic receives the decoded
// bitmap, and a bitmap destination also gets the key colour matched to its palette and is made
// transparent.
void TGIFFrame::AssignTo(TPersistent* Dest) const {
    if (dynamic_cast<TGIFFrame*>(Dest) || dynamic_cast<TGIFImage*>(Dest)) return Dest->Assign(this);
    auto* g = dynamic_cast<TGraphic*>(Dest);
    if (!g) return TPersistent::AssignTo(Dest);
    g->Assign(const_cast<TGIFFrame*>(this)->FrameBitmap());
    auto* b = dynamic_cast<TBitmap*>(Dest);
    if (!b || FTransparentColor == clNone) return;
    b->SetTransparentColor(
        TColor(GetNearestColor(b->GetCanvas()->GetHandle(), ColorToRGB(FTransparentColor))));
    b->SetTransparent(true);
}

// TGIFImage

TGIFImage::TGIFImage() {
    ResetImage();
    FTransparent = true;
}

TGIFImage::~TGIFImage() {
    // The change handler is cleared first so that tearing down the frames notifies no one.
    OnChange = nullptr;
    if (FImage) FImage->Release();
    FFrames.clear();
}

// Releases the shared data and starts fresh data with one reference, so an image assigned from
// another stops sharing its data here.
void TGIFImage::ResetImage() {
    if (FImage) FImage->Release();
    FImage = new TGIFData;
    FImage->Reference();
    FFrames.clear();
    FCorrupted = false;
    FCurrentFrame = -1;
    FBackgroundColor = clNone;
    // An image starts with no frames, no current frame, no background colour, one repeat, no
    // looping and version 0, which ReadHeader or AppendFrame set later.
    FRepeatCount = 1;
    FLooping = false;
    FVersion = 0;
}

void TGIFImage::ReportProgress(TProgressStage Stage, uint8_t Percent, const std::string& Msg) {
    Progress(this, Stage, Percent, false, TRect{0, 0, 0, 0}, Msg);
}

void TGIFImage::LoadFromStream(TStream* Stream) {
    // The GIF is taken to run to the end of the stream.
    ParseStream(Stream->GetSize() - Stream->GetPosition(), Stream, true);
}

void TGIFImage::ReadData(TStream* Stream) { ReadWithLength(Stream, true); }

// The data is preceded by its length as a 4-byte value.
void TGIFImage::ReadWithLength(TStream* Stream, bool DecodeFirst) {
    uint32_t size = 0;
    Stream->ReadBuffer(&size, 4);
    ParseStream(int64_t(size), Stream, DecodeFirst);
}

void TGIFImage::LoadFromClipboardFormat(UINT AFormat, HANDLE AData, HPALETTE APalette) {
    // The GIF clipboard format is preferred. Without it, the given format is read as a bitmap and
    // becomes a single frame.
    HANDLE gif = GetClipboardData(CF_GIF());
    if (!gif) {
        TBitmap bitmap;
        bitmap.LoadFromClipboardFormat(AFormat, AData, APalette);
        Assign(&bitmap);
        return;
    }
    const size_t size = GlobalSize(gif);
    // GlobalSize is checked against the largest count that a memory stream write accepts.
    if (size > size_t(INT32_MAX)) throw EReadError("Stream read error");
    TMemoryStream block;
    block.WriteBuffer(GlobalLock(gif), int32_t(size));
    GlobalUnlock(gif);
    block.SetPosition(0);
    // The clipboard block starts with its length, as ReadData expects. Frames are not decoded yet,
    // since a bitmap may replace frame 0's picture below.
    ReadWithLength(&block, false);
    HANDLE dib = FFrames.empty() ? nullptr : GetClipboardData(CF_DIB);
    if (!dib) return;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromClipboardFormat(CF_DIB, dib, APalette);
    // The picture another program offers beside a GIF file is the file as shown: the whole screen, with
    // its transparent pixels filled. Only a bitmap that can be frame 0's own picture replaces decoding it.
    TGIFFrame* first = FFrames[0].get();
    if (bitmap->GetWidth() == first->FImage->Width && bitmap->GetHeight() == first->FImage->Height &&
        first->FTransparentColor == clNone)
        first->FBitmap = std::move(bitmap);
}

void TGIFImage::ParseStream(int64_t Size, TStream* Stream, bool DecodeFirst) {
    // Loading always starts from a reset image, so an empty or zero-length stream leaves no
    // frames.
    ResetImage();
    if (Size > 0) {
        // A length the stream cannot hold is refused before anything is allocated for it.
        if (Size > Stream->GetSize() - Stream->GetPosition() || Size > INT32_MAX)
            throw EReadError("Stream read error");
        TMemoryStream s;
        s.SetSize(Size);
        Stream->ReadBuffer(s.GetMemory(), int32_t(Size));
        ReadHeader(&s);
        uint8_t intro = NextIntroducer(&s);
        while (intro != 0 && intro != kTrailer && !AtEnd(&s)) {
            // Control and comment extensions gathered before an image are handed to the frame that
            // follows them.
            std::vector<std::unique_ptr<TExtension>> run;
            while (intro == kExtension) {
                std::unique_ptr<TExtension> ext = ReadExtension(&s);
                intro = NextIntroducer(&s);
                // A plain text extension discards the extensions gathered before it, so they do
                // not reach the next frame.
                if (ext->ExtType == etPlainText) run.clear();
                // Application extensions are only checked for loop settings and are not kept.
                if (ext->ExtType == etApplication) CheckLoop(*ext);
                if (ext->ExtType == etGraphicControl || ext->ExtType == etComment)
                    run.push_back(std::move(ext));
            }
            if (intro == kImage) {
                FFrames.push_back(std::unique_ptr<TGIFFrame>(ReadFrame(&s, run)));
                intro = NextIntroducer(&s);
                // After a frame, any byte that does not start a block ends the parse, just as the
                // trailer does.
                if (intro != kExtension && intro != kImage && intro != kTrailer) intro = 0;
            } else if (FImage->Comment->GetCount() == 0 && !run.empty()) {
                // A run of extensions with no image after it supplies the image-wide comment, but
                // only while that comment is still empty. With run emptied, an introducer that
                // starts no block then raises on the next pass.
                KeepComments(run);
            } else if (intro != 0 && intro != kTrailer) {
                StreamReadError();
            }
        }
    }
    // The first frame becomes current and is decoded unless the caller defers it.
    if (!FFrames.empty()) {
        FCurrentFrame = 0;
        if (DecodeFirst) DecodeFirstFrame();
    }
    SetPaletteModified(true);
    Changed(this);
}

// A first frame that fails to decode is removed before the error goes on; if frames remain, index
// 0 then names the frame after it.
void TGIFImage::DecodeFirstFrame() {
    try {
        CurrentBitmap();
    } catch (...) {
        FFrames.erase(FFrames.begin());
        if (FFrames.empty()) FCurrentFrame = -1;
        throw;
    }
}

void TGIFImage::ReadHeader(TMemoryStream* S) {
    char h[6];
    S->ReadBuffer(h, 6);
    // The signature is compared in upper case and the version in lower case, so "gif89A" is
    // accepted. 87a becomes version 1 and 89a version 2.
    const std::string signature = UpperCase(std::string(h, 3)), version = LowerCase(std::string(h + 3, 3));
    if (signature != "GIF" || (version != "87a" && version != "89a")) gif_detail::Raise(sGIFUnknownVersion);
    FVersion = version == "87a" ? 1 : 2;
    FScreenWidth = ReadWord(S);
    FScreenHeight = ReadWord(S);
    // In the packed field, 0x80 means a global table follows, bits 4 to 6 hold the colour
    // resolution less one, and the low three bits the table size less one; for example, 0xF7 gives
    // a resolution of 8 bits and 256 colours.
    const uint8_t packed = ReadByte(S), background = ReadByte(S);
    FImage->AspectRatio = ReadByte(S);
    FImage->ColorResBits = uint8_t(((packed >> 4) & 7) + 1);
    FImage->BitsPerPixel = uint8_t((packed & 7) + 1);
    if (packed & 0x80) {
        ReadColorTable(S, FImage->ColorTable, FImage->BitsPerPixel);
        // The background colour is set only when its index falls inside the table; otherwise it
        // stays clNone.
        if (background < FImage->ColorTable.Count) FBackgroundColor = ColorOf(FImage->ColorTable, background);
    }
}

// Only the two identifiers below are recognised. The header's first byte must be 11, the length of
// the identifier that follows it.
void TGIFImage::CheckLoop(const TExtension& Ext) {
    static constexpr const char* kLoopers[] = {"NETSCAPE2.0", "ANIMEXTS1.0"};
    if (Ext.Header.size() < 12 || Ext.Header[0] != 11 || !Ext.Data || Ext.Data->GetCount() == 0) return;
    const std::string id(reinterpret_cast<const char*>(Ext.Header.data() + 1), 11);
    if (id != kLoopers[0] && id != kLoopers[1]) return;
    const std::string& line = Ext.Data->Get(0);
    // The first sub-block must start with 1, and its next two bytes are the repeat count,
    // little-endian and capped at 30000; for example, 1, 0x05, 0x00 gives 5.
    if (line.size() < 3 || line[0] != 1) return;
    FLooping = true;
    FRepeatCount = std::min<uint16_t>(uint16_t(uint8_t(line[1]) | (uint8_t(line[2]) << 8)), 30000);
}

// Reads one frame after its extensions, and ownership of the returned frame passes to the caller.
TGIFFrame* TGIFImage::ReadFrame(TMemoryStream* S, std::vector<std::unique_ptr<TExtension>>& Extensions) {
    auto frame = std::make_unique<TGIFFrame>(this);
    TGIFItem* item = frame->FImage;
    // The frame's bits per pixel default to the global table's size; ReadRasterData overwrites
    // them when the frame brings its own table.
    if (FImage->ColorTable.Count > 0) item->BitsPerPixel = BitsForColorCount(FImage->ColorTable.Count);
    frame->FExtensions = std::move(Extensions);
    try {
        frame->ReadRasterData(S);
        if (frame->FCorrupted && !GIFLoadCorrupted) StreamReadError();
    } catch (...) {
        // On failure the coded data read so far is dropped before the frame itself is destroyed.
        item->ImageData.reset();
        throw;
    }
    // A frame with zero width or height takes the logical screen's size.
    if (item->Width == 0) item->Width = FScreenWidth;
    if (item->Height == 0) item->Height = FScreenHeight;
    if (!frame->FLocalColors) item->ColorTable = FImage->ColorTable;
    ApplyExtensions(frame.get());
    return frame.release();
}

// In a control header, byte 1 is the packed field, bytes 2 and 3 the delay in hundredths of a
// second, and byte 4 the transparent index.
void TGIFImage::ApplyExtensions(TGIFFrame* Frame) {
    Frame->FDelay = 0;
    for (const auto& e : Frame->FExtensions) {
        if (e->ExtType != etGraphicControl) continue;
        const std::vector<uint8_t>& h = e->Header;
        const uint8_t packed = h[1], index = h[4];
        // Bit 0 of the packed field marks a transparent index; an index outside the table leaves
        // the colour as it was.
        if (!(packed & 1))
            Frame->FTransparentColor = clNone;
        else if (index < Frame->FImage->ColorTable.Count)
            Frame->FTransparentColor = ColorOf(Frame->FImage->ColorTable, index);
        // A delay of more than 655.35 s is held as the longest the field can count.
        const int32_t delay = (h[2] | (h[3] << 8)) * 10;
        // When several control extensions precede a frame, the largest delay wins.
        Frame->FDelay = uint16_t(std::min(std::max<int32_t>(Frame->FDelay, delay), 65535));
        // The disposal method is taken from bits 2 to 4 of the packed field.
        Frame->FDisposalMethod = uint8_t((packed >> 2) & 7);
    }
}

// Comment runs are joined with a separating "\r\n\r\n" entry, and the run is emptied afterwards in
// every case.
void TGIFImage::KeepComments(std::vector<std::unique_ptr<TExtension>>& Extensions) {
    bool first = true;
    for (const auto& e : Extensions) {
        if (e->ExtType != etComment || !e->Data) continue;
        if (!first) FImage->Comment->Add("\r\n\r\n");
        FImage->Comment->AddStrings(e->Data);
        first = false;
    }
    Extensions.clear();
}

// An image with no frames is first given one by assigning an empty bitmap, so the lookup below has
// frame 0 to fall back on.
TBitmap* TGIFImage::CurrentBitmap() const {
    if (FFrames.empty()) {
        TBitmap empty;
        const_cast<TGIFImage*>(this)->Assign(&empty);
    }
    const bool inRange = FCurrentFrame >= 0 && FCurrentFrame < GetFrameCount();
    return FFrames[inRange ? size_t(FCurrentFrame) : 0]->FrameBitmap();
}

void TGIFImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FCurrentFrame >= 0 && FCurrentFrame < GetFrameCount())
        FFrames[size_t(FCurrentFrame)]->DrawFrame(ACanvas, Rect, GetTransparent());
}

// Two images are equal only when they share the same data object, as after Assign from one to the
// other; matching content alone does not count.
bool TGIFImage::Equals(TGraphic* Graphic) {
    auto* other = dynamic_cast<TGIFImage*>(Graphic);
    return other && other->FImage == FImage;
}

// Answers without decoding: a frame counts as filled when it has a bitmap, decoded or assigned, or
// has coded data.
bool TGIFImage::GetEmpty() const {
    if (FFrames.empty()) return true;
    const bool inRange = FCurrentFrame >= 0 && FCurrentFrame < GetFrameCount();
    const TGIFFrame& f = *FFrames[inRange ? size_t(FCurrentFrame) : 0];
    if (f.FBitmap) return false;
    return !f.FImage->ImageData || f.FImage->ImageData->GetSize() == 0;
}

int32_t TGIFImage::GetWidth() const {
    // Unlike GetEmpty, the width and height decode the current frame when needed.
    if (GetEmpty() || FCurrentFrame >= GetFrameCount()) return 0;
    return CurrentBitmap()->GetWidth();
}

int32_t TGIFImage::GetHeight() const {
    if (GetEmpty() || FCurrentFrame >= GetFrameCount()) return 0;
    return CurrentBitmap()->GetHeight();
}

HPALETTE TGIFImage::GetPalette() const { return FFrames.empty() ? nullptr : CurrentBitmap()->GetPalette(); }

// The image is transparent only when transparency is enabled and at least one frame has a key
// colour.
bool TGIFImage::GetTransparent() const {
    if (!FTransparent) return false;
    return std::any_of(FFrames.begin(), FFrames.end(),
                       [](const auto& f) { return f->FTransparentColor != clNone; });
}

// The size follows the frames, so setting it raises.
void TGIFImage::SetWidth(int32_t) { gif_detail::Raise(sGIFCannotResize); }
void TGIFImage::SetHeight(int32_t) { gif_detail::Raise(sGIFCannotResize); }

// The new frame becomes current. A single frame sets version 1 if none is set yet, and two or more
// frames need version 2.
int32_t TGIFImage::AppendFrame(TGraphic* Graphic) {
    FFrames.push_back(std::make_unique<TGIFFrame>(this));
    FCurrentFrame = GetFrameCount() - 1;
    FFrames.back()->Assign(Graphic);
    if (FVersion == 0) FVersion = 1;
    if (FFrames.size() > 1) FVersion = 2;
    return FCurrentFrame;
}

// The screen covers every frame's offset plus its size; for example, a frame at left 10 that is 50
// wide needs a width of 60.
void TGIFImage::RecomputeScreenSize() {
    // A frame not yet decoded counts with the size its data decodes to, so that copying or saving an
    // image neither decodes every frame nor fails on a frame whose data is cut short.
    int32_t w = 0, h = 0;
    for (const auto& f : FFrames) {
        const bool decoded = f->FBitmap && !f->FBitmap->GetEmpty();
        const bool coded = f->FImage->ImageData && f->FImage->ImageData->GetSize() > 0;
        const int32_t fw = decoded ? f->FBitmap->GetWidth() : coded ? f->FImage->Width : 0;
        const int32_t fh = decoded ? f->FBitmap->GetHeight() : coded ? f->FImage->Height : 0;
        w = std::max(w, f->FLeft + fw);
        h = std::max(h, f->FTop + fh);
    }
    // The totals are stored as 16-bit words, the size the GIF header uses.
    FScreenWidth = uint16_t(w), FScreenHeight = uint16_t(h);
}

// Dispatches on the source type: an image shares its data, a frame or a bitmap makes a one-frame
// image, an animated cursor goes through AssignCursor, and anything else goes to the base class.
void TGIFImage::Assign(const TPersistent* Source) {
    if (!Source) {
        ResetImage();
        Changed(this);
    } else if (auto* image = dynamic_cast<const TGIFImage*>(Source)) {
        if (image != this) AssignImage(image);
    } else if (auto* frame = dynamic_cast<const TGIFFrame*>(Source)) {
        AssignFrame(frame);
    } else if (auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
        ResetImage();
        AppendFrame(const_cast<TBitmap*>(bitmap));
        Changed(this);
    } else if (auto* cursor = dynamic_cast<const TAnimatedCursorImage*>(Source)) {
        AssignCursor(cursor);
    } else {
        TGraphic::Assign(Source);
    }
}

// The image-wide data is shared by reference, and each frame is rebuilt by assigning the source
// frame, which shares that frame's item as well.
void TGIFImage::AssignImage(const TGIFImage* Source) {
    Source->FImage->Reference();
    FImage->Release();
    FImage = Source->FImage;
    FVersion = Source->FVersion;
    FBackgroundColor = Source->FBackgroundColor;
    FRepeatCount = Source->FRepeatCount;
    FLooping = Source->FLooping;
    FCorrupted = Source->FCorrupted;
    FFrames.clear();
    for (const auto& s : Source->FFrames) {
        auto f = std::make_unique<TGIFFrame>(this);
        f->FImage->BitsPerPixel = s->FImage->BitsPerPixel;
        f->Assign(s.get());
        // Assign marks frames from another image as having local colours, so the source's flag is
        // restored here.
        f->FLocalColors = s->FLocalColors;
        FFrames.push_back(std::move(f));
    }
    FScreenWidth = Source->FScreenWidth, FScreenHeight = Source->FScreenHeight;
    FCurrentFrame = Source->FCurrentFrame;
    Changed(this);
}

// A frame from an image brings that image's global table and colour settings, so the palette its
// data relies on still applies.
void TGIFImage::AssignFrame(const TGIFFrame* Source) {
    ResetImage();
    if (Source->FOwner) {
        const TGIFData& from = *Source->FOwner->FImage;
        FImage->AspectRatio = from.AspectRatio;
        FImage->BitsPerPixel = from.BitsPerPixel;
        FImage->ColorResBits = from.ColorResBits;
        FImage->ColorTable = from.ColorTable;
    }
    FFrames.push_back(std::make_unique<TGIFFrame>(this));
    FCurrentFrame = GetFrameCount() - 1;
    FFrames.back()->Assign(Source);
    if (FVersion == 0) FVersion = 1;
    Changed(this);
}

// Other graphics receive the current frame, or frame 0 when the index is past the end. An empty
// image passes null to the destination's Assign.
void TGIFImage::AssignTo(TPersistent* Dest) const {
    if (dynamic_cast<TGIFImage*>(Dest)) return Dest->Assign(this);
    if (!dynamic_cast<TGraphic*>(Dest)) return TGraphic::AssignTo(Dest);
    if (GetEmpty()) return Dest->Assign(nullptr);
    if (FCurrentFrame >= 0)
        FFrames[FCurrentFrame < GetFrameCount() ? size_t(FCurrentFrame) : 0]->AssignTo(Dest);
    else
        Dest->Assign(CurrentBitmap());
}

// Registration

uint32_t CF_GIF() { return RegisterClipboardFormat("GIF Image"); }

void UnregisterGIFImage() { TPicture::UnregisterFileFormat("gif"); }

// Registration runs once however often this is called. The static initialiser registers the file
// format, the clipboard format and both classes.
void RegisterGIFImage() {
    static const bool registered = [] {
        TPicture::RegisterFileFormat("gif", GIFString(sGIFImageDescription), [] { return new TGIFImage; });
        TPicture::RegisterClipboardFormat(CF_GIF(), [] { return new TGIFImage; });
        RegisterClass("TGIFFrame", [] { return new TGIFFrame(nullptr); });
        RegisterClass<TGIFImage>();
        return true;
    }();
    // Made after the picture class's registry, so that it goes first at the end.
    static const struct TAtEnd {
        ~TAtEnd() { UnregisterGIFImage(); }
    } atEnd;
    (void)registered;
    (void)atEnd;
}

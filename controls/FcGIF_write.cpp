// Writing GIF files: frames that hold only a bitmap are coded (reduced to 8 bits by ColorReduction when
// deeper) with the LZW encoder; each frame's graphic control extension follows its fields; frames read
// from a file keep their raster data byte for byte. The written file also goes to the clipboard.
#include <algorithm>
#include <array>
#include <cstring>

#include "controls/ColorReduction.h"
#include "controls/FcGIF.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"

using gif_detail::BitsForColorCount;
using gif_detail::ColorOf;

namespace {

// Extension labels, looked up by an extension's ExtType in WriteFrame, so their order must follow
// TGIFExtensionType: 0xF9 graphic control, 0x01 plain text, 0xFF application and 0xFE comment, as
// GIF89a numbers them.
constexpr uint8_t kLabels[4] = {0xF9, 0x01, 0xFF, 0xFE}; // by TGIFExtensionType

void PutByte(TStream* S, uint8_t B) { S->WriteBuffer(&B, 1); }

void PutWord(TStream* S, int32_t W) {
    // GIF stores 16-bit fields low byte first, so 300 is written as 0x2C then 0x01; bits above the
    // lowest 16 are dropped.
    const uint8_t b[2] = {uint8_t(W & 0xFF), uint8_t((W >> 8) & 0xFF)};
    S->WriteBuffer(b, 2);
}

// Each non-empty line as one sub-block of at most 255 bytes, then the terminator.
void PutSubBlocks(TStream* S, const TStringList* Lines) {
    // A null list writes only the terminator. A line longer than 255 bytes keeps just its first
    // 255, and an empty line is skipped because a zero length byte would end the block sequence.
    for (int32_t i = 0; Lines && i < Lines->GetCount(); ++i) {
        const std::string& line = Lines->Get(i);
        const size_t n = std::min<size_t>(line.size(), 255);
        if (n == 0) continue;
        PutByte(S, uint8_t(n));
        S->WriteBuffer(line.data(), int32_t(n));
    }
    PutByte(S, 0);
}

void PutColorTable(TStream* S, const TGIFColorTable& Table) {
    // Writes exactly Count RGB triples, and nothing for an empty table; the table size in the
    // packed byte is set separately by the callers.
    if (Table.Count > 0) S->WriteBuffer(Table.Colors, Table.Count * 3);
}

// The smallest n of at least 1 with 2^n not below Count.
uint8_t BitsToHold(int32_t Count) {
    // Count 2 gives 1, 5 gives 3 (2, 4 and 8 are tried), 16 gives 4. Any Count above 128 gives 8,
    // and 0 or 1 gives 1.
    uint8_t n = 1;
    while (n < 8 && (1 << n) < Count)
        ++n;
    return n;
}

// The encoder's codes, least significant bit first, cut into sub-blocks of 255 bytes.
class TCodeWriter {
  public:
    explicit TCodeWriter(TStream* S) : FStream(S) {}
    // FIndex is the bit position of the next code in FBuffer. A code of at most 12 bits, shifted
    // by up to 7, fits in three bytes. The first byte is OR-ed with the bits already there. The
    // next two are not used yet, so plain stores suffice.
    void Emit(uint32_t Code, int32_t Size) {
        const uint32_t v = Code << (FIndex & 7);
        uint8_t* at = FBuffer.data() + (FIndex >> 3);
        at[0] |= uint8_t(v);
        at[1] = uint8_t(v >> 8);
        at[2] = uint8_t(v >> 16);
        FIndex += uint32_t(Size);
        // Once 2040 bits (255 whole bytes) are filled, they go out as one full sub-block. The at
        // most two bytes of bits past them move to the front, and the rest is zeroed so the next
        // OR starts clean.
        if (FIndex < 2040) return;
        PutByte(FStream, 255);
        FStream->WriteBuffer(FBuffer.data(), 255);
        FBuffer[0] = FBuffer[255], FBuffer[1] = FBuffer[256];
        std::fill(FBuffer.begin() + 2, FBuffer.end(), uint8_t(0));
        FIndex -= 2040;
    }
    void Flush() {
        // Writes the bytes that hold the remaining bits, with a partial last byte rounded up, then
        // the zero-length block that ends the raster data. It is called once, after the last Emit.
        const uint32_t n = (FIndex + 7) / 8;
        if (n > 0) {
            PutByte(FStream, uint8_t(n));
            FStream->WriteBuffer(FBuffer.data(), int32_t(n));
        }
        PutByte(FStream, 0);
    }

  private:
    TStream* FStream;
    std::array<uint8_t, 260> FBuffer{};
    uint32_t FIndex = 0;
};

// The string table: open addressing over 17777 slots, one node per code.
class TStringTable {
  public:
    // Codes never exceed 4095, far below the slot count, so a probe always meets an empty slot and
    // stops.
    static constexpr int32_t kSlots = 17777;
    TStringTable() { Clear(); }
    // Only the slots are reset. Stale prefix and suffix entries stay unreachable, because a node
    // is found only through a slot.
    void Clear() { FSlots.fill(-1); }
    // The slot of (Prefix, Suffix) from Hash upward, or the first empty one; Found tells which.
    int32_t Probe(int32_t Hash, uint16_t Prefix, uint8_t Suffix, bool& Found) const {
        // Linear probing that wraps from the last slot to 0. A node matches on its stored prefix
        // code and suffix pixel, so different strings that share a start slot are told apart.
        for (int32_t s = Hash;; s = s + 1 == kSlots ? 0 : s + 1) {
            const int16_t n = FSlots[size_t(s)];
            if (n < 0) {
                Found = false;
                return s;
            }
            if (FPrefix[size_t(n)] == Prefix && FSuffix[size_t(n)] == Suffix) {
                Found = true;
                return s;
            }
        }
    }
    uint16_t CodeAt(int32_t Slot) const { return uint16_t(FSlots[size_t(Slot)]); }
    // Slot comes from a Probe that found nothing, so the new node fills the empty slot that Probe
    // reported.
    void Put(int32_t Slot, uint16_t Code, uint16_t Prefix, uint8_t Suffix) {
        FSlots[size_t(Slot)] = int16_t(Code);
        FPrefix[Code] = Prefix, FSuffix[Code] = Suffix;
    }

  private:
    std::array<int16_t, kSlots> FSlots;
    std::array<uint16_t, 4096> FPrefix{};
    std::array<uint8_t, 4096> FSuffix{};
};

} // namespace

// Pixels is the pixel array of a bottom-up DIB at 1, 4 or 8 bits per pixel, with rows padded to 4
// bytes. The output is the frame's raster data: the minimum code size byte, then the code
// sub-blocks.
void EncodeLZW(TStream* Stream, const BITMAPINFOHEADER& Header, const uint8_t* Pixels,
               const std::function<void(uint8_t Percent)>& Progress) {
    const int32_t bitCount = Header.biBitCount, width = Header.biWidth, height = std::abs(Header.biHeight);
    // GIF needs a minimum code size of at least 2, so the first code width is at least 3. 1-bit
    // pixels start at 3 bits, 4-bit at 5 and 8-bit at 9, with clear and end codes 4 and 5, 16 and
    // 17, or 256 and 257.
    const int32_t startSize = std::max(bitCount + 1, 3);
    PutByte(Stream, uint8_t(startSize - 1));
    const uint32_t clear = 1u << (startSize - 1), end = clear + 1;
    uint32_t last = end, limit = 1u << startSize;
    int32_t codeSize = startSize;
    auto table = std::make_unique<TStringTable>();
    TCodeWriter out(Stream);
    out.Emit(clear, codeSize);
    const size_t stride = size_t((int64_t(width) * bitCount + 31) / 32 * 4);
    uint32_t counter = 0, prefix = 0, hash = 0;
    for (int32_t row = 0; row < height; ++row) {
        // Row 0 is the last row in memory, so the image is coded top row first.
        const uint8_t* line = Pixels + size_t(height - 1 - row) * stride;
        for (int32_t x = 0; x < width; ++x) {
            // 4-bit pixels take the high nibble first and 1-bit pixels the most significant bit
            // first; any other bit count is read as 1-bit.
            const uint8_t p = bitCount == 8   ? line[x]
                              : bitCount == 4 ? uint8_t(x & 1 ? line[x >> 1] & 15 : line[x >> 1] >> 4)
                                              : uint8_t((line[x >> 3] >> (7 - (x & 7))) & 1);
            // counter is the length of the current string. Its first pixel only starts the string
            // and seeds the hash; for example, pixel 0 seeds 903.
            if (++counter == 1) {
                prefix = p, hash = (p + 3u) * 301u;
                continue;
            }
            // The hash follows the pixels and the string length, so a string reached again probes
            // from the same slot. Probe still compares prefix code and suffix, so a collision
            // costs only extra probes.
            hash = ((p + counter + 4u) * hash) % uint32_t(TStringTable::kSlots);
            bool found = false;
            const int32_t slot = table->Probe(int32_t(hash), uint16_t(prefix), p, found);
            // The extended string is already in the table, so its code becomes the prefix and the
            // string keeps growing.
            if (found) {
                prefix = table->CodeAt(slot);
                continue;
            }
            // Not found: the prefix's code goes out, the extended string takes the next free code
            // in the slot Probe reported, and pixel p starts a new string.
            out.Emit(prefix, codeSize);
            const uint32_t code = ++last;
            table->Put(slot, uint16_t(code), uint16_t(prefix), p);
            prefix = p, hash = (p + 3u) * 301u, counter = 1;
            // The width grows once a code equal to the limit is made. At 9 bits, making code 512
            // switches later codes to 10 bits and the limit to 1024.
            if (code >= limit) {
                limit <<= 1, ++codeSize;
            } else if (code >= 4094) {
                out.Emit(prefix, codeSize);
                out.Emit(clear, codeSize);
                counter = 0, last = end, codeSize = startSize, limit = 1u << startSize;
                table->Clear();
            }
        }
        // Progress is reported per row; row 49 of 200 reports 25.
        if (Progress) Progress(uint8_t(int64_t(row + 1) * 100 / height));
    }
    // The last string, the end code, and the final partial sub-block with its terminator close the
    // data.
    out.Emit(prefix, codeSize);
    out.Emit(end, codeSize);
    out.Flush();
}

// SaveToStream writes the plain file; WriteData puts the file's byte count before it.
void TGIFImage::SaveToStream(TStream* Stream) { WriteGIF(Stream, false); }
void TGIFImage::WriteData(TStream* Stream) { WriteGIF(Stream, true); }

// The file is written before frame 0's bitmap fills the arguments, so that a failure leaves no block
// behind that nobody owns.
void TGIFImage::SaveToClipboardFormat(UINT& AFormat, HANDLE& AData, HPALETTE& APalette) {
    if (FFrames.empty()) return;
    // The GIF file goes on the clipboard only when every frame already holds raster data.
    // Otherwise only frame 0's bitmap formats are provided, and no frame is compressed here.
    const bool coded = std::all_of(FFrames.begin(), FFrames.end(), [](const auto& f) {
        return f->FImage->ImageData && f->FImage->ImageData->GetSize() > 0;
    });
    TMemoryStream file;
    if (coded) WriteGIF(&file, true);
    // AFormat, AData and APalette come from frame 0's bitmap whether or not a GIF is added.
    FFrames[0]->FrameBitmap()->SaveToClipboardFormat(AFormat, AData, APalette);
    if (!coded) return;
    // When GlobalBlockOf gives no block, the clipboard gets no GIF format.
    if (HGLOBAL block = platform::detail::GlobalBlockOf(file.GetMemory(), size_t(file.GetSize())))
        SetClipboardData(CF_GIF(), block);
}

void TGIFImage::WriteGIF(TStream* Stream, bool WithLength) {
    if (FFrames.empty()) gif_detail::Raise(sGIFNoDataToWrite);
    // Every frame gets raster data before anything is written; a frame that has none is compressed
    // from its bitmap.
    for (const auto& f : FFrames)
        if (!f->FImage->ImageData || f->FImage->ImageData->GetSize() == 0) CompressBitmap(f.get());
    // SyncControlExtension and the comment check below may set FVersion to 2. They run before
    // WriteFile because WriteFile writes the signature from FVersion.
    for (const auto& f : FFrames)
        SyncControlExtension(f.get());
    if (FImage->Comment->GetCount() > 0) FVersion = 2;
    // The file is built in memory first. This way its size is known for the length prefix, and
    // Stream receives nothing if writing fails midway.
    TMemoryStream file;
    WriteFile(&file);
    if (WithLength) {
        const uint32_t size = uint32_t(file.GetSize());
        // The length is the four bytes of the 32-bit size, in the host's byte order.
        Stream->WriteBuffer(&size, 4);
    }
    Stream->WriteBuffer(file.GetMemory(), int32_t(file.GetSize()));
}

void TGIFImage::WriteFile(TStream* S) {
    S->WriteBuffer(FVersion == 2 ? "GIF89a" : "GIF87a", 6);
    RecomputeScreenSize();
    PutWord(S, FScreenWidth);
    PutWord(S, FScreenHeight);
    const TGIFColorTable& global = FImage->ColorTable;
    uint8_t packed = 0, background = 0;
    if (global.Count > 0) {
        // 0x80 flags a global colour table. Bits 4 to 6 take the colour resolution from the colour
        // count, and the low 3 bits give the table size as BitsPerPixel - 1, e.g. 7 at 8 bits per
        // pixel.
        packed = uint8_t(0x80 + (BitsForColorCount(global.Count) - 1) * 16 + (FImage->BitsPerPixel - 1));
        // The background index is the first table entry whose colour equals FBackgroundColor. With
        // clNone, with no match, or with no global table, it stays 0.
        for (int32_t i = 0; FBackgroundColor != clNone && i < global.Count; ++i)
            if (ColorOf(global, i) == FBackgroundColor) {
                background = uint8_t(i);
                break;
            }
    }
    PutByte(S, packed);
    PutByte(S, background);
    PutByte(S, FImage->AspectRatio);
    PutColorTable(S, global);
    // The looping application extension is written only for a looping image of more than one
    // frame. It holds the introducer, the label, block size 11 and the 11-byte application name,
    // then a 3-byte sub-block of 1 and the repeat count, then the terminator.
    if (FLooping && FFrames.size() > 1) {
        S->WriteBuffer("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        PutWord(S, FRepeatCount);
        PutByte(S, 0);
    }
    for (const auto& f : FFrames)
        WriteFrame(S, f.get());
    // The image's comment goes after all frames, just before the 0x3B trailer.
    if (FImage->Comment->GetCount() > 0) {
        PutByte(S, 0x21);
        PutByte(S, 0xFE);
        PutSubBlocks(S, FImage->Comment);
    }
    PutByte(S, 0x3B);
}

void TGIFImage::WriteFrame(TStream* S, TGIFFrame* Frame) {
    // Each extension is written from its stored header bytes. A graphic control header, as
    // SyncControlExtension builds it, already ends with its terminator; the other types add their
    // data lines as sub-blocks.
    for (const auto& e : Frame->FExtensions) {
        PutByte(S, 0x21);
        PutByte(S, kLabels[e->ExtType]);
        if (!e->Header.empty()) S->WriteBuffer(e->Header.data(), int32_t(e->Header.size()));
        if (e->ExtType != etGraphicControl) PutSubBlocks(S, e->Data);
    }
    TGIFItem* item = Frame->FImage;
    // Image descriptor: separator 0x2C, then left, top, width and height as 16-bit words.
    PutByte(S, 0x2C);
    PutWord(S, Frame->FLeft);
    PutWord(S, Frame->FTop);
    PutWord(S, item->Width);
    PutWord(S, item->Height);
    uint8_t packed = 0;
    // With a local table, BitsPerPixel is reset from the table's own count; 16 colours give 4 and
    // the packed byte 0x83. This also changes the item's stored BitsPerPixel.
    if (Frame->FLocalColors) {
        item->BitsPerPixel = BitsToHold(item->ColorTable.Count);
        packed = uint8_t(0x80 + item->BitsPerPixel - 1);
    }
    // 0x40 marks interlaced rows. The raster data is copied unchanged, so it must already be in
    // that order.
    if (Frame->FInterlaced) packed |= 0x40;
    PutByte(S, packed);
    if (Frame->FLocalColors) PutColorTable(S, item->ColorTable);
    // The raster data begins with its minimum code size byte, as EncodeLZW writes it.
    S->WriteBuffer(item->ImageData->GetMemory(), int32_t(item->ImageData->GetSize()));
}

void TGIFImage::SyncControlExtension(TGIFFrame* Frame) {
    auto& list = Frame->FExtensions;
    TExtension* control = nullptr;
    // When a frame holds several graphic control extensions, the last one is the one updated.
    for (const auto& e : list)
        if (e->ExtType == etGraphicControl) control = e.get();
    // A control extension is added only for a delay, a transparent colour or a disposal method
    // other than 0. Its header holds block size 4, the packed fields, the delay's low and high
    // bytes, the transparent index and the terminator.
    if (!control &&
        (Frame->FDelay != 0 || Frame->FTransparentColor != clNone || Frame->FDisposalMethod != 0)) {
        auto e = std::make_unique<TExtension>();
        e->ExtType = etGraphicControl;
        e->Header = {4, 0, 0, 0, 0, 0};
        control = e.get();
        list.push_back(std::move(e));
    }
    if (control) {
        std::vector<uint8_t>& h = control->Header;
        // FDelay is in milliseconds and the field in hundredths of a second, so 1000 gives 100 and
        // any remainder below 10 ms is dropped.
        const uint16_t delay = uint16_t(Frame->FDelay / 10);
        h[2] = uint8_t(delay & 0xFF), h[3] = uint8_t(delay >> 8);
        const TGIFColorTable& table = Frame->FImage->ColorTable;
        int32_t index = -1;
        // The transparent index is the first entry of the frame's own table that matches
        // FTransparentColor. With no match, bit 0 of the packed byte is cleared and the old index
        // byte is left in place.
        for (int32_t i = 0; Frame->FTransparentColor != clNone && i < table.Count && index < 0; ++i)
            if (ColorOf(table, i) == Frame->FTransparentColor) index = i;
        if (index >= 0)
            h[4] = uint8_t(index), h[1] |= 1;
        else
            h[1] &= uint8_t(~1);
        // Disposal goes into bits 2 to 4, so method 2 makes them 0x08; the other packed bits are
        // kept.
        h[1] = uint8_t((h[1] & ~0x1C) | (Frame->FDisposalMethod << 2));
    }
    // Empty comment extensions are removed. The walk runs from the back so that an erase never
    // shifts an entry not yet checked.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->ExtType == etComment && (!list[i]->Data || list[i]->Data->GetCount() == 0))
            list.erase(list.begin() + std::ptrdiff_t(i));
    // Any extension that remains needs GIF89a; FVersion is never lowered here.
    if (!list.empty()) FVersion = 2;
}

void TGIFImage::CompressBitmap(TGIFFrame* Frame) {
    if (!Frame->FBitmap || Frame->FBitmap->GetEmpty()) gif_detail::Raise(sGIFNoDataToWrite);
    TBitmap* bitmap = Frame->FBitmap.get();
    const TPixelFormat format = bitmap->GetPixelFormat();
    std::unique_ptr<TMemoryStream> image;
    // Only 1, 4 and 8-bit bitmaps are coded directly. Deeper ones are reduced to an 8-bit DIB, by
    // greyscale mapping for a greyscale frame and by DefaultMappingMethod otherwise; a greyscale
    // result marks the frame.
    if (format != pf1bit && format != pf4bit && format != pf8bit) {
        const uint8_t method = Frame->FGreyScale ? uint8_t(mmGreyscale) : DefaultMappingMethod;
        image.reset(ConvertBitmapToDIB(bitmap, pf8bit, method));
        if (method == mmGreyscale) Frame->FGreyScale = true;
    }
    // With no conversion, or an empty one, the bitmap's own stream is used. CompressDIBStream
    // reads it as a bitmap file: file header, info header, palette, then pixels at bfOffBits.
    if (!image || image->GetSize() == 0) {
        image = std::make_unique<TMemoryStream>();
        bitmap->SaveToStream(image.get());
    }
    CompressDIBStream(Frame, image.get());
}

void TGIFImage::CompressDIBStream(TGIFFrame* Frame, TMemoryStream* Stream) {
    const auto* data = static_cast<const uint8_t*>(Stream->GetMemory());
    const size_t size = size_t(Stream->GetSize());
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER h;
    // Input is rejected before encoding in these cases: a stream too short for both headers, a bit
    // count other than 1, 4 or 8, a negative width, or a palette or pixel array that runs past the
    // stream's end. The palette is always taken as the full 2, 16 or 256 entries.
    if (size < sizeof fh + sizeof h) gif_detail::Raise(sGIFEncodingError);
    std::memcpy(&fh, data, sizeof fh);
    std::memcpy(&h, data + sizeof fh, sizeof h);
    const int32_t colors = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
    if (colors == 0 || h.biWidth < 0) gif_detail::Raise(sGIFEncodingError);
    const int64_t stride = (int64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const size_t paletteAt = sizeof fh + h.biSize;
    if (paletteAt + size_t(colors) * 4 > size ||
        fh.bfOffBits + stride * std::abs(int64_t(h.biHeight)) > int64_t(size))
        gif_detail::Raise(sGIFEncodingError);
    // Rows are coded in plain order, so the frame is no longer interlaced.
    Frame->FInterlaced = false;
    TGIFItem* item = Frame->FImage;
    item->ColorTable = TGIFColorTable{};
    item->ColorTable.Count = colors;
    // Palette entries are stored as blue, green, red, reserved; the colour table takes red, green,
    // blue.
    for (int32_t i = 0; i < colors; ++i) {
        const uint8_t* q = data + paletteAt + size_t(i) * 4;
        item->ColorTable.Colors[i][0] = q[2], item->ColorTable.Colors[i][1] = q[1],
        item->ColorTable.Colors[i][2] = q[0];
    }
    if (item->ImageData)
        item->ImageData->SetSize(0);
    else
        item->ImageData = std::make_unique<TMemoryStream>();
    ReportProgress(psStarting, 0);
    // Encoder progress is passed on only when OnProgress is set. An abort also resets the frame;
    // any other error is reported and rethrown without resetting it.
    try {
        std::function<void(uint8_t)> progress;
        if (OnProgress) progress = [this](uint8_t p) { ReportProgress(psRunning, p); };
        EncodeLZW(item->ImageData.get(), h, data + fh.bfOffBits, progress);
    } catch (const EAbort& e) {
        ReportProgress(psEnding, 0, e.what());
        Frame->Reset();
        throw;
    } catch (const std::exception& e) {
        ReportProgress(psEnding, 0, e.what());
        throw;
    }
    ReportProgress(psEnding, 100);
    item->ImageData->SetPosition(0);
    item->BitsPerPixel = BitsToHold(colors);
    // The first frame coded while there is no global table supplies that table. Each later coded
    // frame keeps its colours as a local table, even when they match.
    if (FImage->ColorTable.Count > 0) {
        Frame->FLocalColors = true;
    } else {
        FImage->ColorTable = item->ColorTable;
        FImage->BitsPerPixel = item->BitsPerPixel;
        Frame->FLocalColors = false;
    }
    item->Width = h.biWidth, item->Height = std::abs(h.biHeight);
    // The logical screen grows to hold the frame at its offset; sums past 65535 wrap in the 16-bit
    // fields.
    FScreenWidth = uint16_t(std::max<int32_t>(FScreenWidth, Frame->FLeft + item->Width));
    FScreenHeight = uint16_t(std::max<int32_t>(FScreenHeight, Frame->FTop + item->Height));
}

// Feeds the scanner's transfer code what a lying source could send, decoded from the input: image
// descriptions (at the start and at the end of a page of unknown length), the strip buffer it prefers,
// strips with their claimed sizes and offsets, and a native picture; as one picture or as pages. Every
// strip must stay inside the bitmap and its buffer, and no size is allocated before it was checked.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iemmf.h"
#include "imagedialogs/imscan_internal.h"
#include "tests/imagedialogs/FakeTwainSource.h"

namespace {

struct Input {
    const uint8_t* Data;
    size_t Size, At = 0;
    uint32_t Byte() { return At < Size ? Data[At++] : 0; }
    uint32_t U16() { return Byte() | Byte() << 8; }
    uint32_t U32() { return U16() | U16() << 16; }
};

TW_UINT16 ResultCode(uint32_t v) {
    static constexpr TW_UINT16 codes[] = {TWRC_SUCCESS, TWRC_SUCCESS, TWRC_SUCCESS, TWRC_XFERDONE, TWRC_FAILURE,
                                          TWRC_CANCEL};
    return codes[v % 6];
}

// Sizes are small (-128 to 127), or at least 2^30 or negative when the input asks for large ones: sizes
// between would only spend the runs on allocating and clearing bitmaps of up to the largest size allowed.
int32_t Dimension(Input& in, bool Wide) {
    return Wide ? int32_t(in.U32() | 0x40000000u) : int32_t(int8_t(in.Byte()));
}

TW_IMAGEINFO DecodeInfo(Input& in, bool Wide) {
    static constexpr int16_t depths[] = {1, 8, 24, 16};
    const int32_t width = Dimension(in, Wide), length = Dimension(in, Wide);
    const uint32_t kind = in.Byte();
    TW_IMAGEINFO info = faketwain::Info(width, length, depths[kind % 4]);
    info.Planar = (kind >> 2) & 1;
    info.Compression = (kind >> 3) & 1;
    info.PixelType = int16_t((kind >> 4) % 5);
    info.XResolution = {int16_t(in.U16()), 0};
    return info;
}

faketwain::Strip DecodeStrip(Input& in) {
    faketwain::Strip s;
    TW_IMAGEMEMXFER& r = s.Record;
    r.Columns = in.U16(), r.Rows = in.U16(), r.XOffset = in.U16(), r.YOffset = in.U32();
    r.BytesPerRow = in.U16(), r.BytesWritten = in.U32();
    s.RC = ResultCode(in.Byte());
    const size_t bytes = std::min<size_t>(in.U16(), in.Size - std::min(in.At, in.Size));
    s.Bytes.assign(in.Data + in.At, in.Data + in.At + bytes);
    in.At += bytes;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bitmaps stay in memory, and no run reads the system's free memory (which would dominate the runs).
    static const bool inMemory = (IESetFreeMemoryOverride(int64_t(4) << 30), true);
    (void)inMemory;
    Input in{data, size};
    const uint32_t flags = in.Byte();
    const bool buffered = flags & 1, multi = flags & 2, wide = flags & 4, native = flags & 8;
    faketwain::Script script;
    script.Pages = int32_t(in.Byte() % 4) + 1;
    script.Infos = {DecodeInfo(in, wide)};
    if (flags & 16) script.Infos.push_back(DecodeInfo(in, wide));
    const uint32_t preferred = in.U16();
    script.Setup = {preferred, preferred, preferred};
    if (native) {
        script.NativeRC = ResultCode(in.Byte());
        script.Dib.assign(data + std::min(in.At, size), data + size);
    } else {
        for (int i = 0; i < 64 && in.At < size; ++i)
            script.Strips.push_back(DecodeStrip(in));
    }
    faketwain::Current() = &script;
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    TIETWScanRecord rec;
    rec.Entry = &faketwain::Entry;
    rec.State = 6;
    rec.HideDialog = flags & 32;
    rec.BufferedTransfer = buffered;
    rec.Invert1Bit = flags & 64;
    rec.MultiPage = multi;
    rec.Bitmap = &bitmap;
    rec.IOParams = &params;
    rec.MultiCallBack = [](TIEBitmap* Page, TIOParamsVals*) {
        if (Page->GetWidth() > 0) (void)Page->GetScanLine(Page->GetHeight() - 1);
    };
    if (multi) TransferPages(rec);
    else TransferOneImage(rec);
    faketwain::Current() = nullptr;
    return 0;
}

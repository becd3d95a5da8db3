// TIcon: the icon file image with its first entry decoded (DIB entries with their AND mask, PNG entries
// through Qt's image reader), drawn by the drawing layer's icon rule; and the table of named icon
// resources behind LoadIconA.
#include <QImage>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr int32_t kMaxIconSide = 4096; // far beyond any icon; keeps a hostile header from allocating

[[noreturn]] void Invalid() { throw EInvalidGraphic("Icon image is not valid"); }

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The bytes of one directory entry's image: checked against the file image before anything is read.
struct Entry {
    const uint8_t* data;
    size_t size;
};

Entry FirstEntry(const std::vector<uint8_t>& file) {
    // Directory: reserved 0, type 1 (icon) or 2 (cursor), count, then 16-byte entries.
    if (file.size() < 22 || Le16(&file[0]) != 0 || (Le16(&file[2]) != 1 && Le16(&file[2]) != 2) ||
        Le16(&file[4]) == 0)
        Invalid();
    const uint64_t size = Le32(&file[6 + 8]), offset = Le32(&file[6 + 12]);
    if (offset > file.size() || size > file.size() - offset || size == 0) Invalid();
    return {file.data() + offset, size_t(size)};
}

bool IsPng(const Entry& e) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return e.size >= 8 && std::equal(kSignature, kSignature + 8, e.data);
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

ICONPIXELS DecodePng(const Entry& e) {
    // The size in the header chunk is checked before the decoder allocates for it.
    if (e.size < 24 || Be32(e.data + 16) > uint32_t(kMaxIconSide) || Be32(e.data + 20) > uint32_t(kMaxIconSide))
        Invalid();
    QImage image;
    if (e.size > size_t(INT32_MAX) || !image.loadFromData(e.data, int(e.size), "PNG") ||
        image.width() > kMaxIconSide || image.height() > kMaxIconSide)
        Invalid();
    image = image.convertToFormat(QImage::Format_ARGB32);
    ICONPIXELS p;
    p.width = image.width(), p.height = image.height(), p.alpha = true;
    p.argb.resize(size_t(p.width) * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(row, row + p.width, p.argb.begin() + ptrdiff_t(y) * p.width);
    }
    return p;
}

// A DIB entry: the information header with the height of colours and mask together, the colour table,
// the colour rows and the mask rows, both bottom-up and padded to 4 bytes.
struct DibLayout {
    int32_t width, height, bits;
    uint64_t palette, colorRows, maskRows; // offsets within the entry
    uint32_t colors;
    uint64_t colorStride, maskStride, end;
};

DibLayout LayoutOf(const Entry& e) {
    if (e.size < 40) Invalid();
    const uint32_t headerSize = Le32(e.data);
    const int32_t width = int32_t(Le32(e.data + 4)), doubled = int32_t(Le32(e.data + 8));
    DibLayout l{};
    l.bits = int32_t(Le16(e.data + 14));
    if (headerSize < 40 || headerSize > e.size || Le32(e.data + 16) != 0 || width <= 0 || doubled <= 1 ||
        width > kMaxIconSide || doubled / 2 > kMaxIconSide)
        Invalid();
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24 && l.bits != 32) Invalid();
    l.width = width, l.height = doubled / 2;
    const uint32_t used = Le32(e.data + 32);
    l.colors = l.bits <= 8 ? (used && used < (1u << l.bits) ? used : 1u << l.bits) : 0;
    l.palette = headerSize;
    l.colorStride = (uint64_t(width) * uint64_t(l.bits) + 31) / 32 * 4;
    l.maskStride = (uint64_t(width) + 31) / 32 * 4;
    l.colorRows = l.palette + uint64_t(l.colors) * 4;
    l.maskRows = l.colorRows + l.colorStride * uint64_t(l.height);
    l.end = l.maskRows + l.maskStride * uint64_t(l.height);
    return l;
}

uint32_t ColorIndex(const uint8_t* row, int32_t x, int32_t bits) {
    if (bits == 8) return row[x];
    if (bits == 4) return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

ICONPIXELS DecodeDib(const Entry& e) {
    const DibLayout l = LayoutOf(e);
    // A 32-bit entry may leave out its mask when its alpha says everything; every other needs it.
    const bool hasMask = l.end <= e.size;
    if (!hasMask && (l.bits != 32 || l.maskRows > e.size)) Invalid();
    ICONPIXELS p;
    p.width = l.width, p.height = l.height;
    p.argb.resize(size_t(l.width) * size_t(l.height));
    p.andMask.assign(p.argb.size(), 0);
    bool anyAlpha = false;
    for (int32_t y = 0; y < l.height; ++y) {
        const int32_t stored = l.height - 1 - y;
        const uint8_t* colors = e.data + l.colorRows + l.colorStride * uint64_t(stored);
        const uint8_t* mask = e.data + l.maskRows + l.maskStride * uint64_t(stored);
        for (int32_t x = 0; x < l.width; ++x) {
            uint32_t& out = p.argb[size_t(y) * size_t(l.width) + size_t(x)];
            if (l.bits <= 8) {
                const uint32_t i = ColorIndex(colors, x, l.bits);
                out = i < l.colors ? Le32(e.data + l.palette + 4 * i) & 0xFFFFFF : 0;
                out |= 0xFF000000u;
            } else if (l.bits == 24) {
                out = 0xFF000000u | Le16(colors + 3 * x) | uint32_t(colors[3 * x + 2]) << 16;
            } else {
                out = Le32(colors + 4 * x);
                anyAlpha = anyAlpha || (out >> 24) != 0;
            }
            if (hasMask) p.andMask[size_t(y) * size_t(l.width) + size_t(x)] = uint8_t((mask[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    p.alpha = anyAlpha;
    if (!anyAlpha && !hasMask) Invalid();
    return p;
}

struct ResourceTable {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<std::vector<uint8_t>>> images;
};

ResourceTable& Resources() {
    static ResourceTable table;
    return table;
}

} // namespace

TIcon::TIcon() { FTransparent = true; }

void TIcon::Assign(const TPersistent* Source) {
    if (auto* i = dynamic_cast<const TIcon*>(Source)) {
        FPixels = i->FPixels;
        return AssignStored(*i);
    }
    TGraphic::Assign(Source);
}

void TIcon::LoadFromStream(TStream* Stream) {
    std::vector<uint8_t> data = ReadRest(Stream);
    const Entry first = FirstEntry(data);
    ICONPIXELS pixels = IsPng(first) ? DecodePng(first) : DecodeDib(first);
    const int32_t w = pixels.width, h = pixels.height;
    FPixels = std::move(pixels);
    Store(std::move(data), w, h);
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FPixels.argb.empty()) return TStoredGraphic::Draw(ACanvas, Rect);
    DrawIconPixels(ACanvas->GetHandle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), FPixels);
}

void TIcon::SetHandle(HICONRES Value) {
    if (!Value) {
        FPixels = {};
        Store({}, 0, 0);
        return;
    }
    TMemoryStream s;
    if (!Value->empty()) s.WriteBuffer(Value->data(), int32_t(Value->size()));
    s.SetPosition(0);
    LoadFromStream(&s);
}

void RegisterIconResource(const std::string& Name, std::vector<uint8_t> FileImage) {
    std::lock_guard<std::mutex> guard(Resources().lock);
    Resources().images[Name] = std::make_unique<std::vector<uint8_t>>(std::move(FileImage));
}

HICONRES LoadIconA(HINSTANCE, const std::string& Name) {
    std::lock_guard<std::mutex> guard(Resources().lock);
    auto it = Resources().images.find(Name);
    return it == Resources().images.end() ? nullptr : it->second.get();
}

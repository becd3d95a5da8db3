// Small TIFF files built byte by byte for the codec's tests: pages of chosen tags and strip data, in
// either byte order, chained as the test wants (loops included).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"
#include "tests/imageio/CodecFiles.h"

namespace tifftest {

using codectest::Bytes;

enum : uint16_t { BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, UNDEFINED = 7, SRATIONAL = 10 };

// One page: its entries (sorted by tag when built) and its strips, which are placed before the IFD and
// pointed to by StripOffsets and StripByteCounts unless the test gives those tags itself.
struct TinyPage {
    struct Entry {
        uint16_t Tag, Type;
        uint32_t Count;
        Bytes Value; // in the file's byte order
    };
    std::vector<Entry> Entries;
    std::vector<Bytes> Strips;
    bool Intel = true;

    void Put(Bytes& b, uint32_t v, int32_t size) const {
        for (int32_t i = 0; i < size; ++i)
            b.push_back(uint8_t(v >> (8 * (Intel ? i : size - 1 - i))));
    }
    TinyPage& Add(uint16_t tag, uint16_t type, const std::vector<uint32_t>& values) {
        Bytes b;
        for (uint32_t v : values) {
            if (type == RATIONAL || type == SRATIONAL) {
                Put(b, v, 4);
                Put(b, 1, 4);
            } else {
                Put(b, v, type == SHORT ? 2 : type == LONG ? 4 : 1);
            }
        }
        return Raw(tag, type, uint32_t(values.size()), b);
    }
    TinyPage& Short(uint16_t tag, const std::vector<uint32_t>& v) { return Add(tag, SHORT, v); }
    TinyPage& Long(uint16_t tag, const std::vector<uint32_t>& v) { return Add(tag, LONG, v); }
    TinyPage& Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
        Bytes b;
        Put(b, numerator, 4);
        Put(b, denominator, 4);
        return Raw(tag, RATIONAL, 1, b);
    }
    // Count is the string's length plus Nuls.
    TinyPage& Text(uint16_t tag, const std::string& s, int32_t nuls = 1, uint16_t type = ASCII) {
        Bytes b(s.begin(), s.end());
        b.resize(b.size() + size_t(nuls), 0);
        return Raw(tag, type, uint32_t(b.size()), b);
    }
    // Replaces an entry of the same tag.
    TinyPage& Raw(uint16_t tag, uint16_t type, uint32_t count, const Bytes& value) {
        std::erase_if(Entries, [&](const Entry& e) { return e.Tag == tag; });
        Entries.push_back({tag, type, count, value});
        return *this;
    }
    bool Has(uint16_t tag) const {
        for (const auto& e : Entries)
            if (e.Tag == tag) return true;
        return false;
    }
};

// A page of Width x Height with the common tags and one strip of Data.
inline TinyPage Page(uint32_t width, uint32_t height, uint32_t bits, uint32_t samples, uint32_t photometric,
                     const Bytes& data, uint32_t compression = 1, bool intel = true) {
    TinyPage p;
    p.Intel = intel;
    p.Long(256, {width}).Long(257, {height}).Short(259, {compression}).Short(262, {photometric});
    p.Short(277, {samples}).Long(278, {height});
    p.Short(258, std::vector<uint32_t>(samples, bits));
    p.Strips.push_back(data);
    return p;
}

// The file: header, then each page's strips (tiles when the page has TileWidth), out-of-line values and
// IFD. Next[i] names the page whose IFD follows page i (-1: none); by default each page links to the next.
// IfdAt receives where each page's IFD lies.
inline Bytes Build(std::vector<TinyPage> pages, std::vector<int32_t> next = {},
                   std::vector<size_t>* IfdAt = nullptr) {
    const bool intel = pages.empty() || pages[0].Intel;
    if (next.empty())
        for (size_t i = 0; i < pages.size(); ++i)
            next.push_back(i + 1 < pages.size() ? int32_t(i + 1) : -1);
    Bytes f = {uint8_t(intel ? 'I' : 'M'), uint8_t(intel ? 'I' : 'M')};
    TinyPage order;
    order.Intel = intel;
    order.Put(f, 42, 2);
    order.Put(f, 0, 4);
    std::vector<size_t> ifdAt, linkAt;
    for (TinyPage& p : pages) {
        std::vector<uint32_t> offsets, counts;
        for (const Bytes& s : p.Strips) {
            offsets.push_back(uint32_t(f.size()));
            counts.push_back(uint32_t(s.size()));
            f.insert(f.end(), s.begin(), s.end());
        }
        const bool tiled = p.Has(322);
        if (!p.Strips.empty() && !p.Has(tiled ? 324 : 273)) {
            Bytes o, c;
            for (size_t i = 0; i < offsets.size(); ++i) {
                p.Put(o, offsets[i], 4);
                p.Put(c, counts[i], 4);
            }
            p.Entries.push_back({uint16_t(tiled ? 324 : 273), LONG, uint32_t(offsets.size()), o});
            p.Entries.push_back({uint16_t(tiled ? 325 : 279), LONG, uint32_t(counts.size()), c});
        }
        std::stable_sort(p.Entries.begin(), p.Entries.end(),
                         [](const TinyPage::Entry& a, const TinyPage::Entry& b) { return a.Tag < b.Tag; });
        std::vector<uint32_t> valueAt;
        for (const auto& e : p.Entries) {
            valueAt.push_back(uint32_t(f.size()));
            if (e.Value.size() > 4) f.insert(f.end(), e.Value.begin(), e.Value.end());
        }
        if (f.size() % 2) f.push_back(0);
        ifdAt.push_back(f.size());
        p.Put(f, uint32_t(p.Entries.size()), 2);
        for (size_t i = 0; i < p.Entries.size(); ++i) {
            const auto& e = p.Entries[i];
            p.Put(f, e.Tag, 2);
            p.Put(f, e.Type, 2);
            p.Put(f, e.Count, 4);
            if (e.Value.size() > 4) {
                p.Put(f, valueAt[i], 4);
            } else {
                Bytes v = e.Value;
                v.resize(4, 0);
                f.insert(f.end(), v.begin(), v.end());
            }
        }
        linkAt.push_back(f.size());
        p.Put(f, 0, 4);
    }
    auto patch = [&](size_t at, uint32_t v) {
        Bytes b;
        order.Put(b, v, 4);
        std::copy(b.begin(), b.end(), f.begin() + std::ptrdiff_t(at));
    };
    if (!pages.empty()) patch(4, uint32_t(ifdAt[0]));
    for (size_t i = 0; i < pages.size(); ++i)
        if (next[i] >= 0) patch(linkAt[i], uint32_t(ifdAt[size_t(next[i])]));
    if (IfdAt) *IfdAt = ifdAt;
    return f;
}

// What TIFFReadStream gives for a file held in memory, with the LZW decoder set.
struct Read : codectest::Decoded {
    int32_t Pages = -1;
    TIEMask* Mask = nullptr;
    ~Read() { delete Mask; }
    Read(const Bytes& file, int32_t index = 0, bool preview = false, bool ignoreAlpha = false,
         const std::function<void(TIOParamsVals&)>& setup = {}) {
        TMemoryStream s;
        codectest::Fill(s, file);
        Params.TIFF_ImageIndex = index;
        Params.TIFF_LZWDecompFunc = TIFFLZWDecompress;
        if (setup) setup(Params);
        TProgressRec p = Progress();
        TIFFReadStream(&Bitmap, &s, Pages, &Params, p, preview, Mask, false, ignoreAlpha);
    }
};

} // namespace tifftest

// iecli iptc-read and iptc-wrap: the IPTC records of a JPEG file's APP13 segments, and a plain marker
// splice that puts a new APP13 block holding one caption into a JPEG file.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/ieiptc.h"
#include "tools/iecli/Iecli.h"

namespace {

constexpr uint8_t kAPP0 = 0xE0, kAPP1 = 0xE1, kAPP13 = 0xED, kSOS = 0xDA;

struct Segment {
    uint8_t Marker;
    size_t Start;  // offset of the 0xFF
    size_t End;    // offset after the payload
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The marker segments between SOI and the first SOS (the scan data is copied as it stands).
std::vector<Segment> Segments(const std::vector<uint8_t>& jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::runtime_error("not a JPEG file");
    std::vector<Segment> list;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (jpeg[pos] != 0xFF) throw std::runtime_error("damaged marker at offset " + std::to_string(pos));
        const uint8_t marker = jpeg[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        const size_t length = size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size()) throw std::runtime_error("truncated JPEG segment");
        list.push_back({marker, pos, pos + 2 + length});
        if (marker == kSOS) break;
        pos += 2 + length;
    }
    return list;
}

int RunRead(const iecli::Args& args);
const iecli::Command kRead{"iptc-read", "FILE.jpg", "prints 'record:dataset text' for every IPTC record of the APP13 segments",
                           RunRead};
const iecli::Register regRead{kRead};

int RunRead(const iecli::Args& args) {
    if (args.size() != 1) return iecli::Usage(kRead);
    const auto jpeg = ReadFile(args[0]);
    for (const Segment& s : Segments(jpeg)) {
        if (s.Marker != kAPP13) continue;
        TIEIPTCInfoList list;
        list.LoadFromStandardBuffer(jpeg.data() + s.Start + 4, int32_t(s.End - s.Start - 4));
        for (int32_t i = 0; i < list.GetCount(); ++i)
            std::printf("%d:%d %s\n", list.GetRecordNumber(i), list.GetDataSet(i), list.GetStrings(i).c_str());
    }
    return 0;
}

int RunWrap(const iecli::Args& args);
const iecli::Command kWrap{"iptc-wrap", "TEXT IN.jpg OUT.jpg",
                           "writes OUT as IN with one new APP13 block holding the caption 2:120 = TEXT",
                           RunWrap};
const iecli::Register regWrap{kWrap};

// The new block goes where the first APP13 was, else after the first APP0, else before the first
// APP1, else right after SOI; every other APP13 is dropped and all other bytes are copied.
int RunWrap(const iecli::Args& args) {
    if (args.size() != 3) return iecli::Usage(kWrap);
    TIEIPTCInfoList list;
    list.AddStringItem(2, 120, args[0]);
    const std::vector<uint8_t> block = list.SaveToStandardBuffer();
    if (block.size() > 65533) throw std::runtime_error("the APP13 block does not fit in one JPEG segment");
    const auto jpeg = ReadFile(args[1]);
    const auto segments = Segments(jpeg);
    size_t insertAt = 2;
    for (const Segment& s : segments) {
        if (s.Marker == kAPP13 || s.Marker == kAPP1) {
            insertAt = s.Start;
            break;
        }
        if (s.Marker == kAPP0) {
            insertAt = s.End;
            break;
        }
    }
    std::vector<uint8_t> out;
    size_t copied = 0;
    auto copyTo = [&](size_t end) {
        out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(copied), jpeg.begin() + std::ptrdiff_t(end));
        copied = end;
    };
    auto putBlock = [&] {
        const size_t length = block.size() + 2;
        const uint8_t header[] = {0xFF, kAPP13, uint8_t(length >> 8), uint8_t(length)};
        out.insert(out.end(), std::begin(header), std::end(header));
        out.insert(out.end(), block.begin(), block.end());
    };
    bool placed = false;
    for (const Segment& s : segments) {
        if (!placed && s.Start >= insertAt) {
            copyTo(insertAt);
            putBlock();
            placed = true;
        }
        if (s.Marker == kAPP13) {
            copyTo(s.Start);
            copied = s.End;
        }
    }
    if (!placed) {
        copyTo(insertAt);
        putBlock();
    }
    copyTo(jpeg.size());
    const std::string temp = args[2] + ".part";
    {
        std::ofstream f(temp, std::ios::binary);
        f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!f.flush()) {
            std::filesystem::remove(temp);
            throw std::runtime_error("cannot write " + args[2]);
        }
    }
    std::filesystem::rename(temp, args[2]);
    return 0;
}

}  // namespace

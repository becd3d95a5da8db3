#include "tools/iecli/Ppm.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace iecli {

namespace {

class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) fail("cannot open");
        data_.assign(std::istreambuf_iterator<char>(in), {});
    }

    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error(path_ + ": " + why);
    }

    void skipSpaceAndComments() {
        while (pos_ < data_.size()) {
            if (data_[pos_] == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n') ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(data_[pos_]))) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    std::string token() {
        skipSpaceAndComments();
        std::string t;
        while (pos_ < data_.size() && !std::isspace(static_cast<unsigned char>(data_[pos_]))) t += data_[pos_++];
        if (t.empty()) fail("truncated header");
        return t;
    }

    int32_t number() {
        std::string t = token();
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) fail("bad number '" + t + "'");
        if (t.size() > 9) fail("number too large");
        return std::stoi(t);
    }

    // Binary samples start after exactly one white-space byte.
    void endOfHeader() {
        if (pos_ >= data_.size()) fail("truncated header");
        ++pos_;
    }

    uint32_t byte() {
        if (pos_ >= data_.size()) fail("truncated pixel data");
        return static_cast<uint8_t>(data_[pos_++]);
    }

    std::string line() {
        std::string s;
        while (pos_ < data_.size() && data_[pos_] != '\n') s += data_[pos_++];
        if (pos_ < data_.size()) ++pos_;
        return s;
    }

private:
    std::string path_;
    std::string data_;
    size_t pos_ = 0;
};

uint8_t Scale(uint32_t v, uint32_t maxval) {
    if (v > maxval) v = maxval;
    return static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
}

void Allocate(RawImage& img, Reader& r) {
    if (img.width <= 0 || img.height <= 0) r.fail("empty picture");
    if (int64_t(img.width) * img.height * img.channels > (int64_t(1) << 31)) r.fail("picture too large");
    img.pixels.assign(size_t(img.width) * size_t(img.height) * size_t(img.channels), 0);
}

RawImage ReadPam(Reader& r) {
    RawImage img;
    int32_t depth = 0, maxval = 0;
    std::string tupltype;
    for (;;) {
        std::string key = r.token();
        if (key == "ENDHDR") break;
        if (key == "WIDTH") img.width = r.number();
        else if (key == "HEIGHT") img.height = r.number();
        else if (key == "DEPTH") depth = r.number();
        else if (key == "MAXVAL") maxval = r.number();
        else if (key == "TUPLTYPE") tupltype = r.token();
        else r.fail("unknown PAM header key " + key);
    }
    r.line();
    if (depth != 1 && depth != 2 && depth != 3 && depth != 4) r.fail("unsupported PAM depth");
    if (maxval <= 0 || maxval > 65535) r.fail("bad maxval");
    const int32_t stored = depth;
    img.channels = depth == 2 ? 4 : depth;
    Allocate(img, r);
    const bool wide = maxval > 255;
    for (size_t i = 0; i < size_t(img.width) * size_t(img.height); ++i) {
        uint8_t s[4] = {0, 0, 0, 255};
        for (int32_t c = 0; c < stored; ++c) {
            uint32_t v = r.byte();
            if (wide) v = (v << 8) | r.byte();
            s[c] = Scale(v, uint32_t(maxval));
        }
        uint8_t* p = img.pixels.data() + i * size_t(img.channels);
        if (stored == 2) {
            p[0] = p[1] = p[2] = s[0];
            p[3] = s[1];
        } else {
            for (int32_t c = 0; c < stored; ++c) p[c] = s[c];
        }
    }
    return img;
}

}  // namespace

RawImage ReadPnm(const std::string& path) {
    Reader r(path);
    std::string magic = r.token();
    if (magic == "P7") return ReadPam(r);
    if (magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') r.fail("not a netpbm file");
    const int kind = magic[1] - '0';
    const bool plain = kind <= 3;
    const bool bits = kind == 1 || kind == 4;
    RawImage img;
    img.width = r.number();
    img.height = r.number();
    int32_t maxval = bits ? 1 : r.number();
    if (maxval <= 0 || maxval > 65535) r.fail("bad maxval");
    img.channels = (kind == 3 || kind == 6) ? 3 : 1;
    Allocate(img, r);
    if (!plain) r.endOfHeader();
    const bool wide = maxval > 255;
    for (int32_t y = 0; y < img.height; ++y) {
        uint8_t* row = img.Row(y);
        uint32_t bitbuf = 0;
        for (int32_t x = 0; x < img.width; ++x) {
            for (int32_t c = 0; c < img.channels; ++c) {
                uint32_t v;
                if (bits && !plain) {
                    if (x % 8 == 0) bitbuf = r.byte();
                    v = (bitbuf >> (7 - x % 8)) & 1;
                } else if (plain) {
                    if (bits) {
                        r.skipSpaceAndComments();
                        v = r.byte() - '0';
                        if (v > 1) r.fail("bad bit");
                    } else {
                        v = uint32_t(r.number());
                    }
                } else {
                    v = r.byte();
                    if (wide) v = (v << 8) | r.byte();
                }
                // In PBM a set bit is black.
                row[x * img.channels + c] = bits ? (v ? 0 : 255) : Scale(v, uint32_t(maxval));
            }
        }
    }
    return img;
}

void WritePnm(const std::string& path, const RawImage& image) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error(path + ": cannot create");
    if (image.channels == 4) {
        out << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
            << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    } else {
        out << (image.channels == 1 ? "P5" : "P6") << "\n" << image.width << " " << image.height << "\n255\n";
    }
    out.write(reinterpret_cast<const char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    if (!out) throw std::runtime_error(path + ": write failed");
}

}  // namespace iecli

/*
 * Reads netpbm and PAM files (P1 to P7) row by row into 8-bit interleaved samples, and writes P5,
 * P6 or P7 files. The reader parses and checks the header in its constructor. It compares the
 * file's size with the samples the header declares and builds a table that scales every sample
 * value to 0..255. ReadRow is then called once per row, top to bottom, Height() times. The writer
 * decides from what exists at the path whether to write through a temporary file, in place, or as
 * it is, and writes the header at once. A result counts only after Finish succeeds: a newly
 * created file is removed by the destructor otherwise. ReadPnm and WritePnm apply these over a
 * whole RawImage.
 */
#include "tools/iecli/Ppm.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>

namespace iecli {

namespace {
// The size of the writer's stdio buffer, 1 MiB.
constexpr size_t kWriteBuffer = size_t(1) << 20;
} // namespace

PnmRowReader::PnmRowReader(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) Fail("cannot open");
    const std::string magic = Token();
    if (magic == "P7") {
        kind_ = 7;
        ReadPamHeader();
    } else {
        if (magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
            Fail("not a netpbm file");
        // The digit of the magic number is the kind: "P6" gives 6.
        kind_ = magic[1] - '0';
        width_ = Number();
        height_ = Number();
        // PBM files (P1, P4) have no maxval in their header, so 1 stands for it.
        const bool bits = kind_ == 1 || kind_ == 4;
        maxval_ = bits ? 1 : uint32_t(Number());
        // Kinds 3 and 6 hold RGB; the others hold grey. Outside P7, the file holds exactly the
        // samples each output pixel needs.
        stored_ = channels_ = (kind_ == 3 || kind_ == 6) ? 3 : 1;
        // Binary samples start after exactly one white-space byte.
        if (kind_ >= 4 && std::fgetc(file_.get()) == EOF) Fail("truncated header");
    }
    // The start of the pixel data, to return to after measuring the file.
    const int64_t dataStart = std::ftell(file_.get());
    // A maxval of 0 (a PAM header without MAXVAL gives this) would divide by zero when the scale
    // table is built.
    if (maxval_ == 0 || maxval_ > 65535) Fail("bad maxval");
    // A PAM header without WIDTH or HEIGHT leaves 0 and fails here.
    if (width_ <= 0 || height_ <= 0) Fail("empty picture");
    // The cap counts output channels: 50000x50000 grey is 2.5e9 samples and is refused.
    if (int64_t(width_) * height_ * channels_ > (int64_t(1) << 31)) Fail("picture too large");
    // The file must hold the samples its header declares before anyone makes room for them: a raw row
    // takes its bytes, a plain sample at least a digit and a separator (a plain bit, one digit).
    const int64_t samples = int64_t(width_) * height_ * stored_;
    // For a 2x2 P3 file: 12 samples need at least 23 bytes. For P4, a row of width 10 takes 2
    // bytes. For P5, P6 and P7 with maxval above 255, each sample takes 2 bytes.
    const int64_t least = kind_ == 1   ? samples
                          : kind_ <= 3 ? 2 * samples - 1
                          : kind_ == 4 ? (int64_t(width_) + 7) / 8 * height_
                                       : samples * (maxval_ > 255 ? 2 : 1);
    // When the stream cannot seek, as with a pipe, this check is skipped and truncation is caught
    // by ReadRow instead.
    if (std::fseek(file_.get(), 0, SEEK_END) == 0) {
        const int64_t size = std::ftell(file_.get());
        std::fseek(file_.get(), dataStart, SEEK_SET);
        if (size - dataStart < least) Fail("truncated pixel data");
    }
    // With samples up to 16 bits, the table covers every 16-bit value; otherwise every byte value.
    scale_.resize(maxval_ > 255 ? 65536 : 256);
    for (uint32_t v = 0; v < scale_.size(); ++v)
        scale_[v] = uint8_t((std::min(v, maxval_) * 255 + maxval_ / 2) / maxval_);
}

void PnmRowReader::Fail(const std::string& why) const { throw std::runtime_error(path_ + ": " + why); }

int PnmRowReader::Peek() {
    const int c = std::fgetc(file_.get());
    if (c != EOF) std::ungetc(c, file_.get());
    return c;
}

// A comment runs from '#' through its newline, and the newline is consumed with it.
void PnmRowReader::SkipSpaceAndComments() {
    for (int c = Peek(); c != EOF; c = Peek()) {
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = std::fgetc(file_.get());
        } else if (std::isspace(c)) {
            std::fgetc(file_.get());
        } else {
            break;
        }
    }
}

// A token stops before white space, leaving it unread. An empty token can only mean end of file.
std::string PnmRowReader::Token() {
    SkipSpaceAndComments();
    std::string t;
    for (int c = Peek(); c != EOF && !std::isspace(c); c = Peek())
        t += char(std::fgetc(file_.get()));
    if (t.empty()) Fail("truncated header");
    return t;
}

int32_t PnmRowReader::Number() {
    const std::string t = Token();
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) Fail("bad number '" + t + "'");
    // Only digits are allowed, so there is no sign. Nine digits at most keeps std::stoi below
    // 2^31.
    if (t.size() > 9) Fail("number too large");
    return std::stoi(t);
}

// Keys may come in any order until ENDHDR. The TUPLTYPE word is read and dropped, so the layout
// follows DEPTH alone.
void PnmRowReader::ReadPamHeader() {
    int32_t depth = 0, maxval = 0;
    for (;;) {
        const std::string key = Token();
        if (key == "ENDHDR") break;
        if (key == "WIDTH")
            width_ = Number();
        else if (key == "HEIGHT")
            height_ = Number();
        else if (key == "DEPTH")
            depth = Number();
        else if (key == "MAXVAL")
            maxval = Number();
        else if (key == "TUPLTYPE")
            Token();
        else
            Fail("unknown PAM header key " + key);
    }
    // The rest of the ENDHDR line, including its newline, is discarded so that samples start on
    // the next line.
    for (int c = std::fgetc(file_.get()); c != EOF && c != '\n';)
        c = std::fgetc(file_.get());
    if (depth < 1 || depth > 4) Fail("unsupported PAM depth");
    maxval_ = uint32_t(maxval);
    stored_ = depth;
    // Depth 2 (grey and alpha) is widened to four channels, RGBA; depths 1, 3 and 4 keep their
    // count.
    channels_ = depth == 2 ? 4 : depth;
}

void PnmRowReader::Scale(uint8_t* row, size_t count) const {
    // With maxval 255 the table is the identity, so the pass is skipped.
    if (maxval_ == 255) return;
    for (size_t i = 0; i < count; ++i)
        row[i] = scale_[row[i]];
}

void PnmRowReader::ReadRow(uint8_t* row) {
    const size_t pixels = size_t(width_), samples = pixels * size_t(stored_);
    std::FILE* f = file_.get();
    if (kind_ <= 3) {
        // Plain files: one number (or, in PBM, one digit) a sample; a set PBM bit is black.
        for (size_t i = 0; i < samples; ++i) {
            uint32_t v = 0;
            if (kind_ == 1) {
                SkipSpaceAndComments();
                const int c = std::fgetc(f);
                if (c == EOF) Fail("truncated pixel data");
                // The subtraction is unsigned, so any character other than '0' or '1', including
                // those below '0', exceeds 1.
                v = uint32_t(c - '0');
                if (v > 1) Fail("bad bit");
                row[i] = v ? 0 : 255;
            } else {
                // Number() throws on a non-digit. Values past the table's end are clamped to its
                // last entry, which maps to 255.
                row[i] = scale_[std::min<uint32_t>(uint32_t(Number()), uint32_t(scale_.size() - 1))];
            }
        }
        return;
    }
    // Wide samples are two bytes each, most significant byte first.
    const bool wide = maxval_ > 255;
    // P4 packs 8 pixels per byte, and each row is padded to whole bytes.
    const size_t bytes = kind_ == 4 ? (pixels + 7) / 8 : samples * (wide ? 2 : 1);
    // Data is read straight into the caller's row only when the file's layout is already the
    // output's: 8-bit samples, no grey-alpha widening, no packed bits.
    uint8_t* in = stored_ == channels_ && !wide && kind_ != 4 ? row : (raw_.resize(bytes), raw_.data());
    if (std::fread(in, 1, bytes, f) != bytes) Fail("truncated pixel data");
    if (kind_ == 4) {
        for (size_t x = 0; x < pixels; ++x)
            row[x] = (in[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        return;
    }
    if (wide) {
        for (size_t i = 0; i < samples; ++i)
            raw_[i] = scale_[size_t(in[2 * i]) << 8 | in[2 * i + 1]];
        in = raw_.data();
    } else {
        Scale(in, samples);
    }
    if (in == row) return;
    // Grey and alpha become R = G = B = grey, with the alpha kept.
    if (stored_ == 2) {
        for (size_t x = 0; x < pixels; ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = in[2 * x];
            row[4 * x + 3] = in[2 * x + 1];
        }
    } else {
        std::memcpy(row, in, samples);
    }
}

namespace {
enum class Target { kNew, kRegular, kOther };

Target TargetOf(const std::string& path) {
    struct stat st;
    // Any stat failure counts as a new file.
    if (::stat(path.c_str(), &st) != 0) return Target::kNew;
    return S_ISREG(st.st_mode) ? Target::kRegular : Target::kOther;
}
} // namespace

PnmRowWriter::PnmRowWriter(const std::string& path, int32_t width, int32_t height, int32_t channels)
    : path_(path), buffer_(new char[kWriteBuffer]), rowBytes_(size_t(width) * size_t(channels)) {
    const Target target = TargetOf(path);
    std::string name = path;
    if (target == Target::kRegular) {
        try {
            replacing_ = std::make_unique<platform::detail::TReplacingFile>(path);
        } catch (const std::exception&) {
            throw std::runtime_error(path + ": cannot create");
        }
        // An existing regular file is not touched until Finish commits the temporary file.
        name = replacing_->GetTempName();
    }
    file_.reset(std::fopen(name.c_str(), "wb"));
    if (!file_) throw std::runtime_error(path + ": cannot create");
    // Only a file this writer created is removed if it is destroyed before Finish.
    created_ = target == Target::kNew;
    // setvbuf must come before any output on the stream, so it precedes the header.
    std::setvbuf(file_.get(), buffer_.get(), _IOFBF, kWriteBuffer);
    if (channels == 4)
        std::fprintf(file_.get(),
                     "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width,
                     height);
    else
        std::fprintf(file_.get(), "%s\n%d %d\n255\n", channels == 1 ? "P5" : "P6", width, height);
}

void PnmRowWriter::WriteRow(const uint8_t* row) {
    // Output is buffered, so many write errors show only when Finish flushes.
    if (std::fwrite(row, 1, rowBytes_, file_.get()) != rowBytes_)
        throw std::runtime_error(path_ + ": write failed");
}

PnmRowWriter::~PnmRowWriter() {
    // The stream is closed before the partial file is removed. After a finished write, file_ is
    // already empty.
    file_.reset();
    if (created_) std::remove(path_.c_str());
}

void PnmRowWriter::Finish() {
    // The flush and the error flag catch failures deferred by buffering. fclose is checked as
    // well, since closing can also fail to write.
    const bool failed = std::fflush(file_.get()) != 0 || std::ferror(file_.get());
    // release() hands the stream to fclose, so the unique_ptr does not close it a second time.
    if (std::fclose(file_.release()) != 0 || failed) throw std::runtime_error(path_ + ": write failed");
    try {
        if (replacing_) replacing_->Commit();
    } catch (const std::exception&) {
        throw std::runtime_error(path_ + ": write failed");
    }
    // created_ is cleared only after every step succeeds, so a failure anywhere in Finish still
    // lets the destructor remove a new file.
    created_ = false;
}

RawImage ReadPnm(const std::string& path) {
    PnmRowReader reader(path);
    RawImage img;
    img.width = reader.Width();
    img.height = reader.Height();
    img.channels = reader.Channels();
    // The buffer is sized by the reader's output channels, which are 4 for a grey-alpha PAM.
    img.pixels.resize(size_t(img.width) * size_t(img.height) * size_t(img.channels));
    for (int32_t y = 0; y < img.height; ++y)
        reader.ReadRow(img.Row(y));
    return img;
}

void WritePnm(const std::string& path, const RawImage& image) {
    PnmRowWriter writer(path, image.width, image.height, image.channels);
    for (int32_t y = 0; y < image.height; ++y)
        writer.WriteRow(image.Row(y));
    // Without Finish, a newly created file would be removed when writer goes out of scope.
    writer.Finish();
}

}  // namespace iecli

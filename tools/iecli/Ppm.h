// Reading and writing the netpbm/PAM files iecli exchanges with independent tools. Pixels are kept
// top-down, interleaved, 8 bits per sample: 1 channel (grey), 3 (RGB) or 4 (RGBA). Files are read and
// written a row at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace iecli {

struct RawImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 3;
    std::vector<uint8_t> pixels;  // width * height * channels bytes, top row first

    uint8_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width) * size_t(channels); }
    const uint8_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width) * size_t(channels); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A P1-P6 file (samples scaled to 0..255 when maxval differs) or a P7 file (GRAYSCALE, RGB, RGB_ALPHA;
// grey with alpha comes out as RGBA), read row by row after its header. Throws std::runtime_error with a
// clear message on a bad or truncated file.
class PnmRowReader {
  public:
    explicit PnmRowReader(const std::string& path);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Channels() const { return channels_; }
    // The next row: Width() * Channels() bytes.
    void ReadRow(uint8_t* row);

  private:
    [[noreturn]] void Fail(const std::string& why) const;
    int Peek();
    void SkipSpaceAndComments();
    std::string Token();
    int32_t Number();
    void ReadPamHeader();
    void Scale(uint8_t* row, size_t count) const;

    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    int32_t width_ = 0, height_ = 0, channels_ = 3;
    int32_t stored_ = 3; // samples a pixel holds in the file
    int kind_ = 6;       // 1 to 7 of the magic number
    uint32_t maxval_ = 255;
    std::vector<uint8_t> scale_; // every sample value to 0..255
    std::vector<uint8_t> raw_;   // one row as the file holds it
};

// Writes P5 for 1 channel, P6 for 3 and P7 (RGB_ALPHA) for 4, a row at a time. Rows are gathered in a
// buffer of 1 MiB and written a buffer at a time: a picture's rows one write each would cost a system call
// per row, which for a 12-megapixel picture is more than the rest of the writing.
// An existing regular file is written over through a temporary file renamed into place by Finish; a new
// file is written in place and removed when the writing stops short; anything else (/dev/null, a pipe)
// is written as it is.
class PnmRowWriter {
  public:
    PnmRowWriter(const std::string& path, int32_t width, int32_t height, int32_t channels);
    ~PnmRowWriter();
    PnmRowWriter(const PnmRowWriter&) = delete;
    PnmRowWriter& operator=(const PnmRowWriter&) = delete;
    void WriteRow(const uint8_t* row);
    // Flushes and closes the file (and puts it in place); throws when anything could not be written.
    void Finish();

  private:
    std::string path_;
    std::unique_ptr<platform::detail::TReplacingFile> replacing_; // set when an existing file is written over
    bool created_ = false;                                      // a new file, removed unless finished
    std::unique_ptr<char[]> buffer_; // the stream's buffer, so it outlives the stream
    std::unique_ptr<std::FILE, FileCloser> file_;
    size_t rowBytes_ = 0;
};

RawImage ReadPnm(const std::string& path);
void WritePnm(const std::string& path, const RawImage& image);

}  // namespace iecli

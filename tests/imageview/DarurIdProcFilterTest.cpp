// The convolution filters and the user filter file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "imageview/DarurId.h"
#include "platform/rtl/SysUtils.h"
#include "tests/imageview/ProcFixtures.h"
#include "tests/imageview/ViewFixtures.h"

using namespace proctest;
using viewtest::TempPath;

namespace {

// The convolution written plainly: every output from the untouched source, neighbours clamped to the
// picture, the sum divided with truncation toward zero and clamped. The presets whose divisor is not 1
// (ImageMagick rounds where this truncates) are checked against it.
void ModelFilter(TBitmap* Bitmap, const TGraphFilter& f, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The model filters from this untouched copy, so each output reads only original neighbours.
    // Writing into Bitmap while reading from it would let pixels that were already filtered feed
    // the later sums.
    TBitmap source;
    IECopyBitmap(Bitmap, &source);
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    // Only the right and bottom bounds are clamped to the picture. The rect {20, 15, 400, 300} on
    // the 23 x 17 noise covers columns 20..22 and rows 15..16.
    x2 = std::min(x2, w), y2 = std::min(y2, h);
    // A divisor of 0 is read as 1. A negative divisor is kept, so with -7 a sum of 70 becomes -10
    // and is then clamped to 0.
    const int64_t divisor = f.Divisor == 0 ? 1 : f.Divisor;
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                // The sum is kept in 64 bits because the third added kernel multiplies 2000000000
                // by a byte of up to 255, which overflows 32 bits.
                int64_t sum = 0;
                for (int32_t j = -1; j <= 1; ++j)
                    for (int32_t i = -1; i <= 1; ++i) {
                        // Neighbours outside the picture are clamped to the nearest edge. At x = 0
                        // the column x - 1 reads column 0 again, so edge pixels stand in for their
                        // missing neighbours.
                        const TRGB p = At(&source, std::clamp(x + i, 0, w - 1), std::clamp(y + j, 0, h - 1));
                        // Values is indexed [row][column] with j choosing the row. Channel c is
                        // byte c of the TRGB, and the write below uses the same byte index, so the
                        // layout of the struct does not matter here.
                        sum += int64_t(f.Values[j + 1][i + 1]) * reinterpret_cast<const uint8_t*>(&p)[c];
                    }
                // C++ integer division truncates toward zero. A sum of -13 with divisor 9 gives
                // -1, which the clamp turns into 0.
                reinterpret_cast<uint8_t*>(static_cast<TRGB*>(Bitmap->GetScanLine(y)) + x)[c] =
                    uint8_t(std::clamp<int64_t>(sum / divisor, 0, 255));
            }
}

// Reads the whole file as raw bytes. If the file cannot be opened, the stream fails and the vector
// comes back empty.
std::vector<uint8_t> FileBytes(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement. That flushes and closes the file
// before any later load reads it.
void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

} // namespace

TEST(ApplyFilter, EveryPresetAndOddKernelsEqualThePlainConvolution) {
    // Every preset is checked, plus three kernels chosen for edge cases. Filter k seeds both noise
    // pictures with k, so ours and model always start identical.
    std::vector<TGraphFilter> filters(std::begin(IEFiltPres), std::end(IEFiltPres));
    filters.push_back({{{3, -7, 2}, {0, 11, -5}, {1, 4, -2}}, 0});                // divisor 0 taken as 1
    filters.push_back({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, -7});                   // negative divisor
    filters.push_back({{{0, 0, 0}, {0, 2000000000, 0}, {0, 0, -1}}, 1000000000}); // sums past 32 bits
    struct Rect {
        int32_t x1, y1, x2, y2;
    } rects[] = {{0, 0, 23, 17}, {5, 3, 12, 9}, {20, 15, 400, 300}};
    for (size_t k = 0; k < filters.size(); ++k)
        for (const Rect& r : rects) {
            TBitmap ours, model;
            MakeNoise(&ours, 23, 17, uint32_t(k));
            MakeNoise(&model, 23, 17, uint32_t(k));
            // A default progress record with no handler set.
            TProgressRec progress;
            _ApplyFilter(&ours, filters[k], r.x1, r.y1, r.x2, r.y2, progress);
            ModelFilter(&model, filters[k], r.x1, r.y1, r.x2, r.y2);
            EXPECT_TRUE(SameRows(&ours, &model)) << "filter " << k << " rect " << r.x1 << "," << r.y1;
        }
}

TEST(ApplyFilter, EdgesAndSmallPictures) {
    TBitmap b;
    MakeUniform(&b, 5, 4, CreateRGB(200, 100, 50));
    TProgressRec progress;
    _ApplyFilter(&b, IEFiltPres[fpEdge], 0, 0, 5, 4, progress);
    EXPECT_EQ(PixelOf(&b, 2, 2), 0u) << "a uniform picture has no edges";
    MakeUniform(&b, 1, 1, CreateRGB(7, 8, 9));
    _ApplyFilter(&b, IEFiltPres[fpBlur], 0, 0, 1, 1, progress);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x070809u) << "every neighbour of a single pixel is itself";
    // 2 x 2: each pixel counts four times, its row and column neighbours twice, the diagonal once.
    MakePicture(&b, 2, 2, [](int32_t x, int32_t y) { return CreateRGB(uint8_t(60 * (x + 2 * y)), 0, 0); });
    _ApplyFilter(&b, IEFiltPres[fpBlur], 0, 0, 2, 2, progress);
    // Red is 0, 60, 120 and 180 at (0,0), (1,0), (0,1) and (1,1). With clamping, the 3 x 3 window
    // of (0,0) holds (0,0) four times, (1,0) and (0,1) twice each, and (1,1) once. That gives 540
    // / 9 = 60. The shift by 16 takes the red byte, as 0x070809 for CreateRGB(7, 8, 9) shows.
    EXPECT_EQ(PixelOf(&b, 0, 0) >> 16, uint32_t((4 * 0 + 2 * 60 + 2 * 120 + 180) / 9));
}

TEST(ApplyFilter, ReportsTheRowRuleAndLeavesOtherFormatsAlone) {
    TBitmap b;
    MakeNoise(&b, 4, 3);
    Recorder r;
    TProgressRec progress;
    // The recorder collects every value passed to the progress handler.
    progress.OnProgress = r.Handler();
    _ApplyFilter(&b, IEFiltPres[fpBlur], 0, 0, 4, 3, progress);
    EXPECT_EQ(r.Values, (std::vector<int32_t>{40, 80, 120})) << "three rows pass 100, as the rule says";
    MakeNoise(&b, 4, 60);
    r.Values.clear();
    _ApplyFilter(&b, IEFiltPres[fpBlur], 0, 0, 4, 60, progress);
    // With 60 rows, the last value reported must land exactly on 100.
    EXPECT_EQ(r.Values.back(), 100);
    TBitmap grey, before;
    MakeNoise(&grey, 6, 6);
    // The picture is switched to 8 bits before the copy, so the comparison checks that the edge
    // filter left this format byte for byte as it was.
    grey.SetPixelFormat(pf8bit);
    IECopyBitmap(&grey, &before);
    _ApplyFilter(&grey, IEFiltPres[fpEdge], 0, 0, 6, 6, progress);
    EXPECT_TRUE(SameRows(&grey, &before));
}

TEST(FilterFile, SavesFortyThreeBytesAndLoadsThemBack) {
    const std::string path = TempPath("f.flt");
    // The divisor 0x01020304 makes the byte order visible in the file, and the -9 shows how
    // negative values are stored.
    const TGraphFilter f{{{1, 2, 3}, {4, 5, 6}, {7, 8, -9}}, 0x01020304};
    SaveFilterToFile(path, f);
    const std::vector<uint8_t> bytes = FileBytes(path);
    // 43 bytes is three leading bytes, nine 4-byte kernel values (36) and a 4-byte divisor. Bytes
    // 3..6 are the first value, 1, stored as 1, 0, 0, 0.
    ASSERT_EQ(bytes.size(), 43u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
              (std::vector<uint8_t>{1, 3, 3, 1, 0, 0, 0}));
    // Bytes 35..38 hold -9 in little-endian two's complement (F7 FF FF FF). Bytes 39..42 hold the
    // divisor with its least significant byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 35, bytes.end()),
              (std::vector<uint8_t>{0xF7, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
    const TGraphFilter back = LoadFilterFromFile(path);
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
}

// Decision: a file of another kind, or one cut short, raises instead of handing back a record filled in
// part or not at all.
TEST(FilterFile, RefusesOtherFilesWhole) {
    const std::string path = TempPath("f.flt");
    // A valid file is written first, then three broken versions are made from it: one with byte 2
    // changed, one cut to 42 bytes, and one empty.
    SaveFilterToFile(path, IEFiltPres[fpEmboss]);
    std::vector<uint8_t> bytes = FileBytes(path);
    const std::string bad = TempPath("bad.flt");
    std::vector<uint8_t> wrongStart = bytes;
    wrongStart[2] = 4;
    for (const auto& content :
         {wrongStart, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), std::vector<uint8_t>{}}) {
        WriteBytes(bad, content);
        // Streaming the size names which of the three files failed to raise.
        EXPECT_THROW(LoadFilterFromFile(bad), EReadError) << content.size();
    }
    // A missing file raises the open error, not a read error.
    EXPECT_THROW(LoadFilterFromFile(TempPath("missing.flt")), EFOpenError);
    // A path whose folder does not exist makes the save raise the create error.
    EXPECT_THROW(SaveFilterToFile(TempPath("no/such/folder/f.flt"), IEFiltPres[fpNone]), EFCreateError);
}

TEST(TDarurIdProc, ApplyFilterPresetWorksOnTheCurrentImageAsApplyFilter) {
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 30, 20);
    TBitmap expected;
    IECopyBitmap(view.GetFBitmap(), &expected);
    // The preset is applied to the whole current image, and one undo copy captioned "ApplyFilter"
    // is recorded.
    view.ApplyFilterPreset(fpHighPass3);
    // The model runs on a copy taken before the call, so both start from the same noise.
    ModelFilter(&expected, IEFiltPres[fpHighPass3], 0, 0, 30, 20);
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &expected));
    EXPECT_EQ(view.GetUndoCaptions(0), "ApplyFilter");
}

/*
 * Tests the JPEG 2000 reader, writer and signature probes against OpenJPEG's command-line tools,
 * its library and ImageMagick's convert. Read puts bytes into a memory stream and decodes them
 * into the Bitmap and Params it inherits, and Write encodes a bitmap back into bytes. ReadSamples
 * parses the PNM picture that opj_decompress writes, and DifferentFromScaled counts the pixels
 * that disagree with it once each sample is scaled to 8 bits. EncodeWithOpenJpeg builds the
 * unusual layouts that opj_compress can't make. Within one test, every OpjDecompress call writes
 * the same ref.pnm in the test's ScratchDir, so each result must be used before the next call.
 */
#include "imageio/Iej2000.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <openjpeg.h>

#include "imageio/DarurIdIO.h"
#include "imageio/IOParamsVals.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace testpics;

namespace {

// Decoding helper. Run fills a fresh memory stream from the bytes and decodes with the progress
// record that Decoded supplies; each call replaces Bitmap and Params in place, so a Read can be
// prefilled first.
struct Read : Decoded {
    Read() = default;
    explicit Read(const Bytes& data, bool Preview = false) { Run(data, Preview); }
    void Run(const Bytes& data, bool Preview = false, const TIEProgressEvent& OnProgress = {}) {
        TMemoryStream s;
        Fill(s, data);
        TProgressRec p = Progress();
        // An empty std::function leaves the record's own handler in place; only a given one
        // replaces it.
        if (OnProgress) p.OnProgress = OnProgress;
        J2KReadStream(&s, &Bitmap, Params, p, Preview);
    }
    // A picture that a failed read must leave as it was.
    void Prefill() {
        // The 2 x 2 picture of (1, 2, 3) that Untouched looks for after a read that must fail.
        Fill24(Bitmap, 2, 2, [](int32_t, int32_t) { return CreateRGB(1, 2, 3); });
    }
    // Checks only the width and one pixel, so a read that resizes or repaints the bitmap is
    // caught.
    bool Untouched() { return Bitmap.GetWidth() == 2 && Bitmap.GetPixels(1, 1) == CreateRGB(1, 2, 3); }
};

// Without a caller's flag, a local one receives the abort, so the codec always has a flag to set
// but the caller can't see it.
Bytes Write(TIEBitmap& b, TIOParamsVals& params, int32_t format, bool* aborting = nullptr) {
    TMemoryStream s;
    bool flag = false;
    TProgressRec p;
    p.Aborting = aborting ? aborting : &flag;
    J2KWriteStream(&s, &b, params, p, format);
    return Contents(s);
}

// Our lossless file of the test photo.
Bytes PhotoFile(int32_t w, int32_t h, int32_t format) {
    // Format 0 gives the boxed JP2 file and 1 the bare code stream, as the signature check in
    // DefaultWritesAreLossless shows.
    TIEBitmap photo;
    Photo(photo, w, h);
    TIOParamsVals params;
    return Write(photo, params, format);
}

// A reference decoder's picture with its samples whole (up to 16 bits) and its maximum value.
struct Samples {
    // Values holds the samples interleaved per pixel: 3 channels for a P6 file, 1 for anything
    // else.
    int32_t Width = 0, Height = 0, Channels = 0, MaxVal = 0;
    std::vector<int32_t> Values;
    // Index of sample c of pixel (x, y); for Width 4 and 3 channels, (1, 2, 0) is (2 x 4 + 1) x 3
    // = 27.
    int32_t At(int32_t x, int32_t y, int32_t c) const {
        return Values[(size_t(y) * size_t(Width) + size_t(x)) * size_t(Channels) + size_t(c)];
    }
};

// Reads the header's width, height and maxval as whitespace-separated tokens, skipping comment
// lines, then reads the raster that follows.
Samples ReadSamples(const std::string& path) {
    const Bytes data = ReadBytes(path);
    // Only the first 256 bytes are parsed as text, so the header must fit within them.
    std::istringstream in(std::string(data.begin(), data.begin() + std::min<size_t>(data.size(), 256)));
    std::string magic, token;
    in >> magic;
    Samples s;
    s.Channels = magic == "P6" ? 3 : 1;
    int32_t* fields[] = {&s.Width, &s.Height, &s.MaxVal};
    for (int32_t* f : fields) {
        // A token starting with '#' begins a comment: getline drops the rest of its line and the
        // loop reads the next token.
        while (in >> token && token[0] == '#')
            std::getline(in, token);
        *f = std::stoi(token);
    }
    // tellg stands just after the maxval token, and the single whitespace byte after it is
    // skipped; "P6\n67 45\n255\n" puts the raster at byte 13.
    const size_t start = size_t(in.tellg()) + 1, wide = s.MaxVal > 255 ? 2 : 1;
    s.Values.resize(size_t(s.Width) * size_t(s.Height) * size_t(s.Channels));
    // A raster shorter than width x height x channels samples throws rather than reading past the
    // data.
    if (data.size() < start + s.Values.size() * wide) throw std::runtime_error("short file " + path);
    for (size_t i = 0; i < s.Values.size(); ++i)
        s.Values[i] = wide == 2 ? data[start + 2 * i] << 8 | data[start + 2 * i + 1] : data[start + i];
    return s;
}

// opj_decompress's picture of a file, with extra options.
Samples OpjDecompress(const ScratchDir& dir, const std::string& file, const std::string& options = "") {
    // The old reference is removed first, so a failed decode can't leave the previous picture to
    // be compared; the options go after the output path.
    RunCommand("rm -f " + dir / "ref.pnm" + "; opj_decompress -quiet -i " + file + " -o " + dir / "ref.pnm " +
               options);
    return ReadSamples(dir / "ref.pnm");
}

// Pixels whose 8-bit value differs from the reference sample scaled as trunc(v / maxval x 255).
int64_t DifferentFromScaled(TIEBitmap& b, const Samples& ref) {
    // A size mismatch returns the largest count, so any expectation of 0 fails.
    if (b.GetWidth() != ref.Width || b.GetHeight() != ref.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < ref.Height; ++y)
        for (int32_t x = 0; x < ref.Width; ++x) {
            const TRGB p = b.GetPixels(x, y);
            const int32_t got[3] = {p.r, p.g, p.b};
            for (int32_t c = 0; c < 3; ++c)
                if (got[c] != int64_t(ref.At(x, y, ref.Channels == 1 ? 0 : c)) * 255 / ref.MaxVal) {
                    ++n;
                    // One wrong channel marks the pixel, so the count is of pixels, not samples.
                    break;
                }
        }
    return n;
}

// A picture encoded straight through OpenJPEG, for layouts opj_compress can't make: any precision and
// sign, components sampled on coarser grids, an image origin away from 0, any colour space.
struct Layout {
    // dx and dy are the component's sampling steps on the reference grid, prec its bits per sample
    // and sgnd its signedness.
    struct Component {
        uint32_t dx = 1, dy = 1, prec = 8;
        bool sgnd = false;
    };
    std::vector<Component> comps;
    // The reference grid by default is 23 x 17 with its origin at 0; x0 and y0 move it.
    uint32_t x0 = 0, y0 = 0, width = 23, height = 17;
    OPJ_COLOR_SPACE space = OPJ_CLRSPC_UNSPECIFIED;
    bool jp2 = false;
};
// Sample (i, j) of component c, counted on the component's own grid.
using SampleFn = std::function<int32_t(uint32_t c, uint32_t i, uint32_t j)>;

// Rounds up: CeilDiv(7, 2) is 4.
uint32_t CeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

void EncodeWithOpenJpeg(const std::string& path, const Layout& l, const SampleFn& value) {
    std::vector<opj_image_cmptparm_t> parts(l.comps.size());
    for (size_t c = 0; c < parts.size(); ++c) {
        const Layout::Component& k = l.comps[c];
        parts[c] = {};
        parts[c].dx = k.dx;
        parts[c].dy = k.dy;
        // A component covers ceil(x0 / dx) up to ceil(x1 / dx) on its own grid; x0 3, width 23 and
        // dx 2 give start 2, end ceil(26 / 2) = 13 and width 11.
        parts[c].x0 = CeilDiv(l.x0, k.dx);
        parts[c].y0 = CeilDiv(l.y0, k.dy);
        parts[c].w = CeilDiv(l.x0 + l.width, k.dx) - parts[c].x0;
        parts[c].h = CeilDiv(l.y0 + l.height, k.dy) - parts[c].y0;
        parts[c].prec = k.prec;
        parts[c].sgnd = k.sgnd;
    }
    // The image's reference-grid bounds are set explicitly after creation, so they match the
    // component bounds computed above.
    opj_image_t* image = opj_image_create(uint32_t(parts.size()), parts.data(), l.space);
    // An ASSERT inside this helper records the failure and leaves only the helper.
    ASSERT_NE(image, nullptr);
    image->x0 = l.x0;
    image->y0 = l.y0;
    image->x1 = l.x0 + l.width;
    image->y1 = l.y0 + l.height;
    // Samples are stored row by row, and value receives coordinates on the component's own grid.
    for (uint32_t c = 0; c < image->numcomps; ++c)
        for (uint32_t j = 0; j < image->comps[c].h; ++j)
            for (uint32_t i = 0; i < image->comps[c].w; ++i)
                image->comps[c].data[j * image->comps[c].w + i] = value(c, i, j);
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    // Two resolution levels mean one wavelet decomposition. One layer at rate 0 with distortion
    // allocation is OpenJPEG's unlimited-rate, lossless setting.
    p.numresolution = 2;
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    opj_codec_t* codec = opj_create_compress(l.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    // OPJ_FALSE opens the file for writing.
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The && chain stops at the first failing step, and the stream, codec and image are destroyed
    // whatever the outcome, before the assertion can leave the helper.
    const bool ok = opj_setup_encoder(codec, &p, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    ASSERT_TRUE(ok) << path;
}

// A photo-like picture with detail in every channel (ImageMagick's plasma with a fixed seed).
std::string PlasmaPpm(const ScratchDir& dir, int32_t w, int32_t h, int32_t depth = 8) {
    // The fixed seed gives the same picture on each run; depth 16 writes a PPM with maxval 65535.
    const std::string path = dir / ("plasma" + std::to_string(depth) + ".ppm");
    RunCommand("convert -seed 3 -size " + std::to_string(w) + "x" + std::to_string(h) +
               " plasma:fractal -depth " + std::to_string(depth) + " " + path);
    return path;
}

} // namespace

// Each case sits after three lead bytes with the position at 3. The probes must read from the
// current position and put it back, and the second probe runs on the same stream, so it depends on
// the first one restoring it. The empty case holds only the lead bytes.
TEST(J2KTryStream, RecognisesTheSignaturesAndLeavesThePosition) {
    const struct {
        Bytes data;
        bool jp2, j2k;
    } cases[] = {
        {{0, 0, 0, 12, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A, 0}, true, false},
        {{0xFF, 0x4F, 0xFF, 0x51, 0}, false, true},
        {{0, 0, 0, 12, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87}, false, false}, // one byte short
        {{0xFF, 0x4F, 0xFF, 0x52}, false, false},
        {{0xFF, 0xD8, 0xFF, 0xE0}, false, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        TMemoryStream s;
        Bytes shifted = {1, 2, 3};
        shifted.insert(shifted.end(), c.data.begin(), c.data.end());
        Fill(s, shifted);
        s.SetPosition(3);
        EXPECT_EQ(J2KTryStreamJP2(&s), c.jp2);
        EXPECT_EQ(s.GetPosition(), 3);
        EXPECT_EQ(J2KTryStreamJ2K(&s), c.j2k);
        EXPECT_EQ(s.GetPosition(), 3);
    }
}

// The source pictures are 67 x 45; the cases cover both containers, a moved origin, tiles with
// precincts and a progression order, a lossy irreversible file, 16-bit samples and grey.
TEST(J2KReadStream, OpjCompressFilesLoadWithTheDecodersPixels) {
    ScratchDir dir("j2k-opj");
    const std::string rgb = PlasmaPpm(dir, 67, 45), rgb16 = PlasmaPpm(dir, 67, 45, 16);
    const std::string grey = dir / "grey.pgm";
    RunCommand("convert " + rgb + " -colorspace gray " + grey);
    const struct {
        std::string source, options, name;
        int32_t bits, samples;
    } cases[] = {
        {rgb, "", "c.jp2", 8, 3},
        {rgb, "", "c.j2k", 8, 3},
        {rgb, "-d 16,16", "origin.j2k", 8, 3},
        {rgb, "-d 5,3 -t 32,32 -p RLCP", "tiles.jp2", 8, 3},
        {rgb, "-r 20 -I", "lossy.j2k", 8, 3},
        {rgb16, "", "deep.jp2", 16, 3},
        {grey, "", "g.jp2", 8, 1},
        {grey, "-n 3", "g.j2k", 8, 1},
    };
    for (const auto& c : cases) {
        const std::string file = dir / c.name;
        RunCommand("opj_compress -i " + c.source + " -o " + file + " " + c.options);
        Read r(ReadBytes(file));
        // A failed decode stops the test, since the comparisons below would be meaningless.
        ASSERT_FALSE(r.Aborting) << c.name;
        EXPECT_EQ(r.Bitmap.GetPixelFormat(), ie24RGB) << c.name;
        EXPECT_EQ(DifferentFromScaled(r.Bitmap, OpjDecompress(dir, file)), 0) << c.name;
        // The size stays 67 x 45 even for the file whose origin is at 16,16.
        EXPECT_EQ(r.Params.Width, 67);
        EXPECT_EQ(r.Params.Height, 45);
        EXPECT_EQ(r.Params.BitsPerSample, c.bits) << c.name;
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples) << c.name;
        EXPECT_EQ(r.Params.DpiX, gSystemDPIX);
        EXPECT_EQ(r.Params.DpiY, gSystemDPIY);
        EXPECT_EQ(r.LastPercent, 97) << c.name; // trunc(44 x 100 / 45): rows are counted from 0
    }
}

// Samples of every precision reach 8 bits as trunc(v / (2^p - 1) x 255); signed ones are first moved
// up by 2^(p-1), as the reference decoder writes grey ones (its colour output clips them at 0 instead).
TEST(J2KReadStream, PrecisionsAndSignsScaleLikeTheDecodersOutput) {
    ScratchDir dir("j2k-prec");
    const struct {
        uint32_t prec;
        bool sgnd;
        int32_t comps;
    } cases[] = {{1, false, 1},  {3, false, 1}, {4, false, 3},  {8, true, 1},
                 {12, false, 1}, {12, true, 1}, {16, false, 3}, {16, true, 1}};
    for (const auto& c : cases) {
        Layout l;
        // Every component of a case gets the same precision and sign.
        l.comps.assign(size_t(c.comps), {1, 1, c.prec, c.sgnd});
        // range is 2^p, and signed values start at -2^(p-1); for 8 signed bits the samples run
        // from -128 to 127.
        const int64_t range = int64_t(1) << c.prec, low = c.sgnd ? -(range / 2) : 0;
        const std::string file = dir / "p.j2k";
        EncodeWithOpenJpeg(file, l, [&](uint32_t comp, uint32_t i, uint32_t j) {
            // The modulo keeps each sample inside the range; at 3 bits, i = 1, j = 0 and comp 0
            // give 977 % 8 = 1.
            return int32_t(low + (int64_t(i) * 977 + j * 131 + comp * 5000) % range);
        });
        Read r(ReadBytes(file));
        const std::string what = std::to_string(c.prec) + (c.sgnd ? " signed" : "");
        ASSERT_FALSE(r.Aborting) << what;
        EXPECT_EQ(r.Params.BitsPerSample, int32_t(c.prec)) << what;
        // Only a single 1-bit component comes back as a bilevel bitmap; every other case comes
        // back as 24-bit RGB.
        EXPECT_EQ(r.Bitmap.GetPixelFormat(), c.prec == 1 && c.comps == 1 ? ie1g : ie24RGB) << what;
        EXPECT_EQ(DifferentFromScaled(r.Bitmap, OpjDecompress(dir, file)), 0) << what;
    }
}

// Each pixel takes the sample at or left of (and above) it on the component's grid, counted on the
// image's reference grid; where no sample lies, 0, as the reference decoder's upsampling gives.
TEST(J2KReadStream, SubsampledComponentsSpreadLikeTheDecodersUpsampling) {
    ScratchDir dir("j2k-sub");
    // Origins that aren't multiples of the steps move where each component's first sample falls on
    // the reference grid.
    const struct { uint32_t x0, y0; } origins[] = {{0, 0}, {1, 1}, {3, 2}, {16, 16}};
    for (const auto& o : origins) {
        Layout l;
        l.x0 = o.x0;
        l.y0 = o.y0;
        // A full component, one with every second row, and one with every second column and third
        // row.
        l.comps = {{1, 1, 8, false}, {1, 2, 8, false}, {2, 3, 8, false}};
        const std::string file = dir / "s.j2k";
        EncodeWithOpenJpeg(file, l, [](uint32_t c, uint32_t i, uint32_t j) {
            return int32_t((i * 37 + j * 11 + c * 90) % 256);
        });
        Read r(ReadBytes(file));
        ASSERT_FALSE(r.Aborting);
        // -upsample makes opj_decompress bring every component to full size, which gives the
        // reference to compare against.
        EXPECT_EQ(DifferentFromScaled(r.Bitmap, OpjDecompress(dir, file, "-upsample")), 0)
            << o.x0 << "," << o.y0;
    }
}

TEST(J2KReadStream, ColourSpacesAreTakenByName) {
    ScratchDir dir("j2k-spaces");
    const std::string file = dir / "s.jp2";
    // Y, Cb, Cr of the left half (128, 128, 128), of the right half (255, 128, 255).
    Layout ycc;
    ycc.jp2 = true;
    ycc.space = OPJ_CLRSPC_SYCC;
    ycc.comps.assign(3, {});
    EncodeWithOpenJpeg(file, ycc,
                       [](uint32_t c, uint32_t i, uint32_t) { return i < 10 || c == 1 ? 128 : 255; });
    Read r(ReadBytes(file));
    ASSERT_FALSE(r.Aborting);
    EXPECT_EQ(r.Bitmap.GetPixels(0, 0), CreateRGB(128, 128, 128));
    // red 255 + 178 and blue 255 + 0 are clamped; green 255 - 91.
    EXPECT_EQ(r.Bitmap.GetPixels(22, 16), CreateRGB(255, 164, 255));

    Layout greyAlpha;
    greyAlpha.jp2 = true;
    greyAlpha.space = OPJ_CLRSPC_GRAY;
    greyAlpha.comps.assign(2, {});
    EncodeWithOpenJpeg(file, greyAlpha,
                       [](uint32_t c, uint32_t i, uint32_t) { return c == 0 ? int32_t(i) : 7; });
    Read g(ReadBytes(file));
    ASSERT_FALSE(g.Aborting);
    EXPECT_EQ(g.Params.SamplesPerPixel, 1);
    EXPECT_EQ(g.Bitmap.GetPixels(9, 4), CreateRGB(9, 9, 9));

    // OpenJPEG writes no CMYK or e-YCC colour box, so the enumerated space of an sRGB file is changed;
    // a space the library doesn't know (14, CIELab) is judged by the component count.
    Layout rgb;
    rgb.jp2 = true;
    rgb.space = OPJ_CLRSPC_SRGB;
    rgb.comps.assign(4, {});
    EncodeWithOpenJpeg(file, rgb, [](uint32_t c, uint32_t, uint32_t) { return int32_t(c * 50); });
    const Bytes srgb = ReadBytes(file);
    // The byte at colr + 10 is the last of the four-byte enumerated colour space, which follows
    // the box type and its method, precedence and approximation bytes.
    const size_t colr = std::string(srgb.begin(), srgb.end()).find("colr");
    ASSERT_NE(colr, std::string::npos);
    for (uint8_t space : {12, 24, 14}) {
        Bytes data = srgb;
        // Confirms that the offset lands on the value the sRGB file carried before it is
        // overwritten.
        ASSERT_EQ(data[colr + 10], 16);
        data[colr + 10] = space;
        Read d;
        d.Prefill();
        d.Run(data);
        if (space == 14) {
            EXPECT_FALSE(d.Aborting);
            // The four components hold 0, 50, 100 and 150; the first three become the pixel's red,
            // green and blue.
            EXPECT_EQ(d.Bitmap.GetPixels(1, 1), CreateRGB(0, 50, 100));
        } else {
            EXPECT_TRUE(d.Aborting) << int(space);
            EXPECT_TRUE(d.Untouched()) << int(space);
        }
    }
}

TEST(J2KReadStream, PreviewFillsTheParametersOnly) {
    Read d;
    // A colour map set before the preview must be cleared by it, and no pixels are decoded.
    d.Params.NewColorMap(4);
    d.Run(PhotoFile(40, 30, 0), true);
    EXPECT_FALSE(d.Aborting);
    EXPECT_EQ(d.Bitmap.GetWidth(), 0);
    EXPECT_EQ(d.Params.Width, 40);
    EXPECT_EQ(d.Params.Height, 30);
    EXPECT_EQ(d.Params.BitsPerSample, 8);
    EXPECT_EQ(d.Params.SamplesPerPixel, 3);
    EXPECT_EQ(d.Params.ColorMapCount, 0);
}

TEST(J2KReadStream, DamagedStreamsSetTheAbortFlagAndLeaveTheBitmap) {
    const Bytes jp2 = PhotoFile(64, 48, 0), j2k = PhotoFile(64, 48, 1);
    Bytes garbage = j2k;
    // Every seventh byte from byte 60 on is flipped, leaving the start of the stream intact.
    for (size_t i = 60; i < garbage.size(); i += 7)
        garbage[i] ^= 0x5A;
    Bytes huge = j2k; // SIZ: Xsiz and Ysiz of 60000 x 60000
    for (size_t at : {8, 12})
        huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = 0xEA, huge[at + 3] = 0x60;
    // SIZ: XTsiz and YTsiz of 1 x 1, so one tile a pixel: more tiles than the bytes could carry.
    Bytes manyTiles = jp2;
    // Found by searching for the marker bytes inside the JP2 boxes; one tile per pixel of the 64 x
    // 48 picture gives 3072 tiles.
    const size_t siz = std::string(jp2.begin(), jp2.end()).find("\xFF\x4F\xFF\x51");
    for (size_t at : {siz + 24, siz + 28})
        manyTiles[at] = 0, manyTiles[at + 1] = 0, manyTiles[at + 2] = 0, manyTiles[at + 3] = 1;
    // SIZ: Xsiz and Ysiz of 2^32 - 1 with 1 x 1 tiles: 2^64 tiles, a count no 64-bit integer holds.
    Bytes tiles2pow64 = j2k;
    for (size_t at : {8, 12, 24, 28})
        std::fill(tiles2pow64.begin() + long(at), tiles2pow64.begin() + long(at + 4), at < 24 ? 0xFF : 0);
    for (size_t at : {27, 31})
        tiles2pow64[at] = 1;
    // A box of the largest 64-bit length before the code stream box.
    Bytes longBox = jp2;
    const uint8_t xl[] = {0, 0, 0, 1, 'j', 'u', 'n', 'k', 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Inserted after the 12-byte signature box: a length field of 1 means the real length follows
    // in the next eight bytes.
    longBox.insert(longBox.begin() + 12, std::begin(xl), std::end(xl));
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"3072 tiles in a JP2 file of a few kilobytes", manyTiles},
        {"2^64 tiles", tiles2pow64},
        {"a box of 2^63 - 1 bytes before the code stream", longBox},
        {"JP2 cut in half", Bytes(jp2.begin(), jp2.begin() + long(jp2.size() / 2))},
        {"code stream cut after its header", Bytes(j2k.begin(), j2k.begin() + 80)},
        {"signature only", Bytes(jp2.begin(), jp2.begin() + 12)},
        {"scrambled code stream", garbage},
        {"60000 x 60000 declared in a few hundred bytes", huge},
        {"not JPEG 2000", Bytes(100, 0x42)},
    };
    // Each damaged file must raise the abort flag and leave the prefilled 2 x 2 picture as it was.
    for (const auto& c : cases) {
        Read d;
        d.Prefill();
        d.Run(c.data);
        EXPECT_TRUE(d.Aborting) << c.what;
        EXPECT_TRUE(d.Untouched()) << c.what;
    }
}

TEST(J2KReadStream, StopsWhenTheProgressHandlerAborts) {
    Read d;
    int32_t reports = 0;
    // The picture is 40 rows high, and the handler asks to stop once a report reaches 50 percent.
    d.Run(PhotoFile(30, 40, 1), false, [&](TObject*, int32_t percent) {
        ++reports;
        if (percent >= 50) d.Aborting = true;
    });
    EXPECT_TRUE(d.Aborting);
    EXPECT_EQ(reports, 21); // rows 0 to 20; row 20 reports trunc(20 x 2.5) = 50
}

TEST(J2KWriteStream, DefaultWritesAreLossless) {
    ScratchDir dir("j2k-lossless");
    TIEBitmap photo;
    photo.SetLocation(ieMemory);
    Photo(photo, 67, 45);
    // Both formats, each written with default parameters.
    for (int32_t format : {0, 1}) {
        TIOParamsVals params;
        const std::string file = dir / (format == 0 ? "w.jp2" : "w.j2k");
        WriteBytes(file, Write(photo, params, format));
        EXPECT_EQ(ReadBytes(file)[format == 0 ? 4 : 1], format == 0 ? 0x6A : 0x4F);
        // The reference decoder reproduces the original exactly, so the default write loses
        // nothing.
        EXPECT_EQ(DifferentFromScaled(photo, OpjDecompress(dir, file)), 0) << file;
        Read back(ReadBytes(file));
        // The reader gives the same pixels as the reference decoder for the file just written.
        EXPECT_EQ(DifferentFromScaled(back.Bitmap, OpjDecompress(dir, file)), 0);
    }
}

// The grey weights are 21, 71 and 8 hundredths; a 1-bit picture is written as 1-bit grey whatever the
// parameters said.
TEST(J2KWriteStream, GreyAndBilevelPictures) {
    ScratchDir dir("j2k-grey");
    TIEBitmap red;
    Fill24(red, 9, 9,
           [](int32_t x, int32_t) { return x == 0 ? CreateRGB(255, 0, 0) : CreateRGB(10, 200, 90); });
    TIOParamsVals params;
    params.J2000_ColorSpace = ioJ2000_GRAYLEV;
    WriteBytes(dir / "g.j2k", Write(red, params, 1));
    const Samples grey = OpjDecompress(dir, dir / "g.j2k");
    EXPECT_EQ(grey.Channels, 1);
    // 255 x 21 / 100 = 53.55, truncated to 53.
    EXPECT_EQ(grey.At(0, 0, 0), 53);
    // (210 + 14200 + 720) / 100 = 151.
    EXPECT_EQ(grey.At(1, 0, 0), (10 * 21 + 200 * 71 + 90 * 8) / 100);

    TIEBitmap bilevel;
    bilevel.SetLocation(ieMemory);
    bilevel.Allocate(13, 5, ie1g);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 13; ++x)
            bilevel.SetPixels_ie1g(x, y, (x + y) % 3 == 0);
    TIOParamsVals p1;
    // The parameters ask for 8-bit RGB; the writer overwrites them with what it actually wrote,
    // and the caller sees the change.
    p1.BitsPerSample = 8;
    p1.J2000_ColorSpace = ioJ2000_RGB;
    WriteBytes(dir / "b.jp2", Write(bilevel, p1, 0));
    EXPECT_EQ(p1.BitsPerSample, 1);
    EXPECT_EQ(p1.J2000_ColorSpace, ioJ2000_GRAYLEV);
    const Samples bits = OpjDecompress(dir, dir / "b.jp2");
    EXPECT_EQ(bits.MaxVal, 1);
    // (3, 0) gives 3, a multiple of 3, so it is set; (1, 0) is not.
    EXPECT_EQ(bits.At(3, 0, 0), 1);
    EXPECT_EQ(bits.At(1, 0, 0), 0);
    Read back(ReadBytes(dir / "b.jp2"));
    EXPECT_EQ(back.Bitmap.GetPixelFormat(), ie1g);
    // (2, 1) sums to 3 and is set; (3, 1) sums to 4 and is clear.
    EXPECT_TRUE(back.Bitmap.GetPixels_ie1g(2, 1));
    EXPECT_FALSE(back.Bitmap.GetPixels_ie1g(3, 1));
}

// Samples are written as trunc(v / 255 x (2^p - 1)) for BitsPerSample p.
TEST(J2KWriteStream, BitsPerSampleSetsThePrecision) {
    ScratchDir dir("j2k-bits");
    TIEBitmap photo;
    Photo(photo, 20, 10);
    for (int32_t bits : {4, 12, 16}) {
        TIOParamsVals params;
        params.BitsPerSample = bits;
        WriteBytes(dir / "p.j2k", Write(photo, params, 1));
        const Samples ref = OpjDecompress(dir, dir / "p.j2k");
        ASSERT_EQ(ref.MaxVal, (1 << bits) - 1);
        int64_t wrong = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const TRGB p = photo.GetPixels(x, y);
                wrong +=
                    ref.At(x, y, 0) != p.r * ref.MaxVal / 255 || ref.At(x, y, 2) != p.b * ref.MaxVal / 255;
            }
        EXPECT_EQ(wrong, 0) << bits;
    }
}

TEST(J2KWriteStream, RateAndProgressionOrder) {
    ScratchDir dir("j2k-rate");
    TIEBitmap photo;
    photo.SetLocation(ieMemory);
    ReadPpm(PlasmaPpm(dir, 256, 192), photo);
    // 147456 bytes of 24-bit samples, the base that a rate scales.
    const int64_t raw = 256 * 192 * 3;
    const struct {
        double rate;
        TIOJ2000ScalableBy order;
        const char* prg;
        bool lossless;
    } cases[] = {
        {0.1, ioJ2000_Resolution, "prg=0x1\n", false}, {0.5, ioJ2000_Rate, "prg=0\n", false},
        {1.0, ioJ2000_Resolution, "prg=0x1\n", true},  {0.0, ioJ2000_Rate, "prg=0\n", true},
        {-2.0, ioJ2000_Rate, "prg=0\n", true},
    };
    for (const auto& c : cases) {
        TIOParamsVals params;
        params.J2000_Rate = c.rate;
        params.J2000_ScalableBy = c.order;
        const Bytes file = Write(photo, params, 1);
        WriteBytes(dir / "r.j2k", file);
        EXPECT_NE(RunCommand("opj_dump -i " + dir / "r.j2k").find(c.prg), std::string::npos) << c.rate;
        const int64_t differing = DifferentFromScaled(photo, OpjDecompress(dir, dir / "r.j2k"));
        if (c.lossless) {
            EXPECT_EQ(differing, 0) << c.rate;
        } else {
            EXPECT_GT(differing, 0) << c.rate;
            // 5 % slack over the target: at rate 0.1 the file may hold about 15483 bytes.
            EXPECT_LE(double(file.size()), raw * c.rate * 1.05) << c.rate;
        }
    }
}

TEST(J2KWriteStream, FailuresSetTheAbortFlag) {
    TIEBitmap photo;
    Photo(photo, 40, 30);
    TIOParamsVals params;
    bool aborting = false;
    TMemoryStream target;
    iotest::FailingStream shortStream(&target, 100);
    TProgressRec p;
    p.Aborting = &aborting;
    // The write goes through a FailingStream built with a limit of 100, over the memory target.
    J2KWriteStream(&shortStream, &photo, params, p, 0);
    EXPECT_TRUE(aborting);

    iotest::FailingStream raising(&target, 100, true);
    aborting = false;
    J2KWriteStream(&raising, &photo, params, p, 1);
    EXPECT_TRUE(aborting);

    aborting = false;
    // Format 2 matches neither container, and an unallocated bitmap has nothing to write; each
    // must set the flag.
    Write(photo, params, 2, &aborting);
    EXPECT_TRUE(aborting) << "no such format";
    TIEBitmap empty;
    aborting = false;
    Write(empty, params, 0, &aborting);
    EXPECT_TRUE(aborting) << "empty picture";
}

// Rows are reported from 0; an abort from the handler ends the rows, and the picture is still encoded.
TEST(J2KWriteStream, ReportsEachRowAndStopsFillingOnAbort) {
    TIEBitmap photo;
    Photo(photo, 16, 8);
    std::vector<int32_t> reports;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    // 8 rows report row x 100 / 8, so 0, 12, 25, 37 and 50; the abort set at 50 ends the rows, but
    // a stream is still written.
    p.OnProgress = [&](TObject*, int32_t percent) {
        reports.push_back(percent);
        if (percent >= 50) aborting = true;
    };
    TMemoryStream s;
    TIOParamsVals params;
    J2KWriteStream(&s, &photo, params, p, 1);
    EXPECT_EQ(reports, (std::vector<int32_t>{0, 12, 25, 37, 50}));
    EXPECT_TRUE(aborting);
    EXPECT_GT(s.GetSize(), 0);
}

// The picture is written at the stream's position and read from there: its offsets count from it.
TEST(J2KWriteStream, WritesAndReadsAtTheStreamsPosition) {
    TIEBitmap photo;
    photo.SetLocation(ieMemory);
    Photo(photo, 21, 13);
    for (int32_t format : {0, 1}) {
        TMemoryStream s;
        // Four lead bytes come before the picture. The write must end at the stream's end, and the
        // read starts at byte 4, just after the lead.
        s.WriteBuffer("lead", 4);
        bool aborting = false;
        TProgressRec p;
        p.Aborting = &aborting;
        TIOParamsVals params;
        J2KWriteStream(&s, &photo, params, p, format);
        ASSERT_FALSE(aborting);
        EXPECT_EQ(s.GetPosition(), s.GetSize());
        s.SetPosition(4);
        Decoded d;
        TProgressRec q = d.Progress();
        J2KReadStream(&s, &d.Bitmap, d.Params, q, false);
        ASSERT_FALSE(d.Aborting);
        for (int32_t y = 0; y < 13; ++y)
            for (int32_t x = 0; x < 21; ++x)
                ASSERT_EQ(d.Bitmap.GetPixels(x, y), photo.GetPixels(x, y));
    }
}

TEST(TDarurIdIO, Jpeg2000MethodsSetTheFileTypeAndName) {
    ScratchDir dir("j2k-io");
    TIEBitmap bitmap;
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&bitmap);
    Photo(bitmap, 30, 20);
    // The type written is taken from the extension; FindFileFormat must then tell the two files
    // apart by their content.
    io.SaveToFile(dir / "a.jp2");
    io.SaveToFile(dir / "a.j2c");
    ASSERT_FALSE(io.GetAborting());
    EXPECT_EQ(FindFileFormat(dir / "a.jp2", true), ioJP2);
    EXPECT_EQ(FindFileFormat(dir / "a.j2c", true), ioJ2K);
    io.LoadFromFile(dir / "a.j2c");
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIOParams().FileType, ioJ2K);
    EXPECT_EQ(io.GetIOParams().FileName, dir / "a.j2c");
    EXPECT_EQ(bitmap.GetWidth(), 30);

    TMemoryStream s;
    Fill(s, ReadBytes(dir / "a.jp2"));
    io.LoadFromStream(&s);
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIOParams().FileType, ioJP2);
    // A load from a stream leaves no file name.
    EXPECT_EQ(io.GetIOParams().FileName, "");
    s.SetPosition(0);
    // The stream is rewound first, because the load above moved its position.
    io.ParamsFromStream(&s);
    EXPECT_EQ(io.GetIOParams().Width, 30);
    EXPECT_EQ(io.GetIOParams().FileType, ioJP2);
}

// The input/output component: its defaults, the operation pattern, dispatch by name, code and content
// through the registry, and saves that replace files only when they succeed.
#include "imageio/DarurIdIO.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vcl/ExtCtrls.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace iotest;
using namespace codectest;
using testpics::ScratchDir;

namespace {

// Reads the whole file into a string, so a test can compare it with TstBytes output or with
// literal text; ReadBytes throws when the file can't be opened.
std::string ReadAll(const std::string& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// Writes through an ofstream, so an existing file is cut to the new contents.
void WriteAll(const std::string& path, const std::string& s) { WriteBytes(path, Bytes(s.begin(), s.end())); }

// Counts the directory's direct entries, so a failed save can be checked for any file left next to
// the target.
size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

// Records the events of one component as a string ("P" progress, "F" finish work).
struct EventLog {
    std::string events;
    // The handlers keep this log's address, so the log must stay alive while the component raises
    // events; a newer EventLog on the same component replaces these handlers, which gives each
    // loop pass below a fresh, empty record.
    explicit EventLog(TDarurIdIO& io) {
        io.OnProgress = [this](TObject*, int32_t) { events += "P"; };
        io.OnFinishWork = [this](TObject*) { events += "F"; };
    }
};

} // namespace

TEST(TDarurIdIO, NewComponentHasItsDefaults) {
    TDarurIdIO io(nullptr);
    EXPECT_FALSE(io.GetAborting());
    EXPECT_FALSE(io.GetStreamHeaders());
    EXPECT_TRUE(io.GetSimplifiedParamsDialogs());
    EXPECT_EQ(io.GetBackground(), 0);
    EXPECT_EQ(io.GetAsyncRunning(), 0);
    EXPECT_EQ(io.GetIOParams().FileType, 0);
    // The parameters point back to the component that owns them.
    EXPECT_EQ(io.GetIOParams().fDarurIdIO, &io);
    ASSERT_NE(io.GetIEBitmap(), nullptr);
}

TEST(TDarurIdIO, RegistryFormatLoadsAndSavesByNameCodeAndContent) {
    // The format, code 100, exists only inside this test; the destructor removes it so other tests
    // don't find it.
    TestFormatRegistration reg;
    ScratchDir dir("io-registry");
    // TstBytes(5, 4, 77) is a 12-byte header and 5 * 4 * 3 = 60 sample bytes, 72 in all.
    WriteAll(dir / "a.tst", TstBytes(5, 4, 77));
    TDarurIdIO io(nullptr);
    EventLog log(io);
    io.LoadFromFile(dir / "a.tst");
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 5);
    EXPECT_EQ(io.GetIOParams().FileType, TestFormat);
    EXPECT_EQ(io.GetIOParams().FileName, dir / "a.tst");
    EXPECT_EQ(log.events, "PPPPF"); // one report per row, OnFinishWork last

    // The upper-case extension must still select the format registered as "TST".
    io.SaveToFile(dir / "b.TST");
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(ReadAll(dir / "b.TST"), TstBytes(5, 4, 77));

    TMemoryStream m;
    const std::string bytes = "xx" + TstBytes(2, 3, 9);
    m.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    // Starting at offset 2 skips the two leading bytes, so content detection sees the "TST1" magic
    // first.
    m.SetPosition(2);
    io.LoadFromStream(&m); // found by the format's own test, ahead of the fixed tests
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIEBitmap()->GetHeight(), 3);
    EXPECT_EQ(io.GetIOParams().FileName, "");

    TMemoryStream out;
    io.SaveToStream(&out, TestFormat);
    // 12 header bytes plus 2 * 3 * 3 = 18 samples make 30 bytes, which shows the 2 x 3 picture
    // from the stream load was written.
    EXPECT_EQ(out.GetSize(), int64_t(TstBytes(2, 3, 9).size()));
    io.LoadFromFileFormat(dir / "a.tst", TestFormat);
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 5);
}

TEST(TDarurIdIO, NamesWithoutAReaderSetAbortingAndChangeNothing) {
    TestFormatRegistration reg;
    ScratchDir dir("io-names");
    WriteAll(dir / "a.tst", TstBytes(3, 2, 1));
    TDarurIdIO io(nullptr);
    // A first good load sets width 3, so the loop can show that failed names leave the picture
    // alone.
    io.LoadFromFile(dir / "a.tst");
    // A double extension, no extension and an extension without a reader; none of these files
    // exists, yet no exception is expected.
    for (const char* name : {"a.jpeg.bak", "noextension", "x.avi"}) {
        EventLog log(io);
        io.LoadFromFile(dir / name);
        EXPECT_TRUE(io.GetAborting()) << name;
        EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 3);
        // The name and type from the earlier good load are cleared, although the picture stays.
        EXPECT_EQ(io.GetIOParams().FileName, "");
        EXPECT_EQ(io.GetIOParams().FileType, 0);
        EXPECT_EQ(log.events, "");
    }
    EventLog log(io);
    io.SetAborting(false);
    // An empty name does nothing at all: no abort and no events.
    io.LoadFromFile("");
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(log.events, "");

    // None of these extensions has a writer here, so each save must fail without touching the
    // existing file.
    for (const char* name : {"old.ico", "old.cur", "old.wmf", "old.emf", "old.xyz"}) {
        WriteAll(dir / name, "original");
        io.SaveToFile(dir / name);
        EXPECT_TRUE(io.GetAborting()) << name;
        EXPECT_EQ(ReadAll(dir / name), "original");
    }
    // A null stream with the icon code gives an abort, not an exception.
    io.SaveToStream(nullptr, ioICO);
    EXPECT_TRUE(io.GetAborting());
}

TEST(TDarurIdIO, FormatsWithoutTheirCodecYetSetAborting) {
    ScratchDir dir("io-later");
    WriteAll(dir / "scan.pix", "not really a targa file");
    TDarurIdIO io(nullptr);
    io.LoadFromFile(dir / "scan.pix"); // the Targa reader
    EXPECT_TRUE(io.GetAborting());
    // Unlike names without a reader, a known extension records its type and the path even though
    // the read fails.
    EXPECT_EQ(io.GetIOParams().FileType, ioTGA);
    EXPECT_EQ(io.GetIOParams().FileName, dir / "scan.pix");
    for (const char* name : {"m.wmf", "m.emf"}) {
        WriteAll(dir / name, "metafile");
        io.LoadFromFile(dir / name);
        EXPECT_TRUE(io.GetAborting()) << name;
    }
    TMemoryStream m;
    // An empty stream with the metafile code forced.
    io.LoadFromStreamFormat(&m, ioWMF);
    EXPECT_TRUE(io.GetAborting());
}

TEST(TDarurIdIO, FinishWorkComesLastAlsoWhenTheCodecRaises) {
    TestFormatRegistration reg;
    ScratchDir dir("io-raise");
    // Height -1 makes ReadTst throw after the header; TstBytes clamps the height to 0, so no
    // sample bytes follow.
    WriteAll(dir / "bad.tst", TstBytes(2, -1, 0));
    TDarurIdIO io(nullptr);
    EventLog log(io);
    bool abortingSeen = false;
    // Replaces the log's finish handler, still logging, so the aborting flag can be sampled while
    // the handler runs.
    io.OnFinishWork = [&](TObject*) {
        log.events += "F";
        abortingSeen = io.GetAborting();
    };
    EXPECT_THROW(io.LoadFromFile(dir / "bad.tst"), EReadError);
    // Only "F": the reader throws before any row, so no progress is reported.
    EXPECT_EQ(log.events, "F");
    EXPECT_TRUE(abortingSeen); // the handler already knows the operation failed
    // A failed open in a format-specific load still raises OnFinishWork.
    EXPECT_THROW(io.LoadFromFileJpeg(dir / "missing.jpg"), EFOpenError);
    EXPECT_EQ(log.events, "FF");
}

// A file load names the file and its type also when the data fail part-way; the PCX load names them
// before its reader opens the file, so they are set even when the file can't be opened.
TEST(TDarurIdIO, FileLoadsNameTheFileAndItsTypeAlsoWhenReadingFails) {
    ScratchDir dir("io-file-type");
    const struct {
        const char* ext;
        int32_t type;
    } cases[] = {{"pcx", ioPCX}, {"bmp", ioBMP},  {"png", ioPNG},
                 {"tga", ioTGA}, {"tif", ioTIFF}, {"jpg", ioJPEG}};
    // Each format writes a full picture and a copy cut to half its bytes; both loads must record
    // the path and the type, whether or not the data suffice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string whole = dir / (std::string("whole.") + c.ext),
                          cut = dir / (std::string("cut.") + c.ext);
        TDarurIdIO writer(nullptr);
        // The sample formulas wrap in uint8_t, giving varied colours across the 40 x 30 picture.
        testpics::Fill24(*writer.GetIEBitmap(), 40, 30, [](int32_t x, int32_t y) {
            return TRGB{uint8_t(x * 37 + y), uint8_t(x * y), uint8_t(y * 91 ^ x)};
        });
        writer.SaveToFile(whole);
        ASSERT_FALSE(writer.GetAborting());
        Bytes bytes = ReadBytes(whole);
        bytes.resize(bytes.size() / 2);
        WriteBytes(cut, bytes);
        TDarurIdIO io(nullptr);
        for (const std::string& file : {whole, cut}) {
            io.LoadFromFile(file);
            EXPECT_EQ(io.GetIOParams().FileName, file);
            EXPECT_EQ(io.GetIOParams().FileType, c.type);
        }
    }
    TDarurIdIO io(nullptr);
    EXPECT_THROW(io.LoadFromFile(dir / "missing.pcx"), EFOpenError);
    // The abort flag is already set when the open error leaves the call.
    EXPECT_TRUE(io.GetAborting());
    EXPECT_EQ(io.GetIOParams().FileName, dir / "missing.pcx");
    EXPECT_EQ(io.GetIOParams().FileType, ioPCX);
}

TEST(TDarurIdIO, SaveConvertsToTwentyFourBitsUnlessOneBit) {
    TestFormatRegistration reg;
    ScratchDir dir("io-convert");
    TDarurIdIO io(nullptr);
    TIEBitmap& b = *io.GetIEBitmap();
    // A paletted picture is turned into 24-bit in the component's own bitmap by the save.
    b.Allocate(4, 4, ie8p);
    io.SaveToFile(dir / "p.tst");
    EXPECT_EQ(b.GetPixelFormat(), ie24RGB);
    b.Allocate(4, 4, ie1g);
    TMemoryStream m;
    io.SaveToStream(&m, TestFormat);
    // A 1-bit picture keeps its format, and WriteTst then writes its packed rows.
    EXPECT_EQ(b.GetPixelFormat(), ie1g);
}

// The original stays byte for byte when the save fails part way, by a short write or by a write that
// raises, and no temporary file is left beside it.
TEST(TDarurIdIO, FailedSaveLeavesTheOriginalUntouched) {
    TestFormatRegistration reg;
    ScratchDir dir("io-failsave");
    const std::string target = dir / "keep.tst";
    WriteAll(target, "the original bytes");
    TDarurIdIO io(nullptr);
    // 64 * 64 * 3 = 12288 sample bytes go far past the 100-byte limit, so each failing save breaks
    // inside the rows.
    io.GetIEBitmap()->Allocate(64, 64, ie24RGB);
    for (bool raise : {false, true}) {
        // The wrapper lasts one pass; its destructor clears it, so the save at the end goes to the
        // file directly.
        FailingSaves seam(100, raise);
        if (raise)
            EXPECT_THROW(io.SaveToFile(target), EWriteError);
        else
            io.SaveToFile(target);
        // When the write raises, the exception is the failure signal; a short write must set the
        // abort flag instead.
        EXPECT_TRUE(raise || io.GetAborting());
        EXPECT_EQ(ReadAll(target), "the original bytes");
        EXPECT_EQ(FilesIn(dir.Path), 1u);
    }
    io.SaveToFile(target);
    EXPECT_FALSE(io.GetAborting());
    // 12 header bytes plus 12288 samples make 12300.
    EXPECT_EQ(ReadAll(target).size(), 12u + 64 * 64 * 3);
}

TEST(TDarurIdIO, SaveKeepsModeBitsAndWritesThroughSymbolicLinks) {
    TestFormatRegistration reg;
    ScratchDir dir("io-modes");
    const std::string real = dir / "real.tst", link = dir / "link.tst";
    WriteAll(real, "old");
    namespace fs = std::filesystem;
    // Owner read and write plus group read, so a save that drops or widens the mode bits shows up.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(real, mode);
    fs::create_symlink(real, link);
    TDarurIdIO io(nullptr);
    io.GetIEBitmap()->Allocate(2, 2, ie24RGB);
    io.SaveToFile(link);
    // The link must still be a link, not a regular file put in its place.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, mode);
    EXPECT_EQ(ReadAll(real).substr(0, 4), "TST1");
    try {
        // The parent directory doesn't exist, so the save must raise EFCreateError whose message
        // names the path.
        io.SaveToFile(dir / "missing/x.tst");
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + (dir / "missing/x.tst"));
    }
}

TEST(TDarurIdIO, ViewKeepsItsBackgroundAndGetsTheResolutionAfterALoad) {
    TestFormatRegistration reg;
    ScratchDir dir("io-view");
    WriteAll(dir / "a.tst", TstBytes(3, 3, 5));
    // Made with new because Free below destroys it, and the component must notice that.
    auto* view = new FakeView;
    TDarurIdIO io(nullptr);
    io.SetBackground(0x00FF00);
    io.SetAttachedDarurId(view);
    // Once a view is attached, the background is the view's 0x123456 from FakeView, and setting it
    // on the component doesn't change that.
    io.SetBackground(0x0000FF);
    EXPECT_EQ(io.GetBackground(), 0x123456);
    EXPECT_EQ(view->GetBackground(), 0x123456);
    io.GetIOParams().DpiX = 300;
    io.LoadFromFile(dir / "a.tst");
    // The resolution goes to the view before it is updated and told of the new image.
    EXPECT_EQ(view->log, "SetDPI;Update;ImageChange;");
    EXPECT_EQ(view->GetBitmapChangeEventCount(), 1);
    io.SetAttachedIEBitmap(nullptr); // unregisters, but the view stays attached
    EXPECT_EQ(view->GetBitmapChangeEventCount(), 0);
    EXPECT_EQ(io.GetAttachedDarurId(), view);
    view->Free();
    // Freeing the view detaches it from the component.
    EXPECT_EQ(io.GetAttachedDarurId(), nullptr);
    // The background set before attaching comes back once the view is gone.
    EXPECT_EQ(io.GetBackground(), 0x00FF00);
    io.LoadFromFile(dir / "a.tst"); // into the component's own, emptied buffer
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 3);
}

TEST(TDarurIdIO, DefaultParametersTakeTheAttachedSizeAndResolution) {
    auto* view = new FakeView; // 4 x 3 at 72 dpi
    TDarurIdIO io(nullptr);
    io.SetAttachedDarurId(view);
    // The defaults come from the attached view: 4 x 3 pixels at 72 dpi.
    io.GetIOParams().SetDefaultParams();
    EXPECT_EQ(io.GetIOParams().Width, 4);
    EXPECT_EQ(io.GetIOParams().Height, 3);
    EXPECT_EQ(io.GetIOParams().DpiX, 72);
    view->Free();
}

TEST(TDarurIdIO, AssignParamsTakesComponentsAndParametersOnly) {
    TDarurIdIO a(nullptr), b(nullptr);
    a.GetIOParams().JPEG_Quality = 91;
    // Taking from another component copies its parameters.
    b.AssignParams(&a);
    EXPECT_EQ(b.GetIOParams().JPEG_Quality, 91);
    TIOParamsVals p;
    p.JPEG_Quality = 12;
    b.AssignParams(&p);
    EXPECT_EQ(b.GetIOParams().JPEG_Quality, 12);
    TBitmap other;
    // An object that is neither a component nor parameters leaves the quality at 12.
    b.AssignParams(&other);
    EXPECT_EQ(b.GetIOParams().JPEG_Quality, 12);
}

TEST(TDarurIdIO, AdjustDPIGrowsTheSmallerResolutionsSide) {
    const struct {
        int32_t w, h, dx, dy, ew, eh;
    } cases[] = {{200, 100, 100, 50, 200, 200},
                 {100, 200, 50, 100, 200, 200},
                 {100, 100, 72, 72, 100, 100},
                 {100, 100, 0, 72, 100, 100}};
    for (const auto& c : cases) {
        TDarurIdIO io(nullptr);
        io.GetIEBitmap()->Allocate(c.w, c.h, ie24RGB);
        TIOParamsVals& p = io.GetIOParams();
        p.Width = c.w, p.Height = c.h, p.DpiX = c.dx, p.DpiY = c.dy;
        io.AdjustDPI();
        EXPECT_EQ(io.GetIEBitmap()->GetWidth(), c.ew);
        EXPECT_EQ(io.GetIEBitmap()->GetHeight(), c.eh);
        EXPECT_EQ(p.Width, c.ew);
        EXPECT_EQ(p.Height, c.eh);
        // With a zero resolution no common value is expected.
        if (c.dx > 0) {
            EXPECT_EQ(p.DpiX, p.DpiY);
        }
    }
}

// The alpha channel a reader delivers goes to the attached view, or into an attached bitmap's own alpha
// channel; a component with its own buffer and no view keeps none. A load without alpha drops the view's.
TEST(TDarurIdIO, AlphaHandshakeGivesTheMaskToTheViewOrTheAttachedBitmap) {
    ScratchDir dir("io-alpha");
    const std::string png = dir / "a.png";
    // Red with a white-to-black vertical gradient as opacity, so the top row is opaque (255) and
    // the bottom row, y = 5, fully transparent.
    testpics::RunCommand("convert -size 8x6 xc:red \\( -size 8x6 gradient:white-black \\) -alpha off "
                         "-compose copy_opacity -composite " +
                         png);
    // A JPEG holds no alpha, so its load must remove the view's mask.
    testpics::RunCommand("convert -size 8x6 xc:blue " + (dir / "opaque.jpg"));

    auto* view = new FakeView;
    TDarurIdIO withView(nullptr);
    withView.SetAttachedDarurId(view);
    withView.LoadFromFile(png);
    ASSERT_NE(view->alpha, nullptr);
    EXPECT_EQ(view->alpha->GetPixel(0, 0), 255);
    EXPECT_EQ(view->alpha->GetPixel(0, 5), 0);
    withView.LoadFromFile(dir / "opaque.jpg");
    EXPECT_EQ(view->alpha, nullptr);
    view->Free();

    TIEBitmap external;
    TDarurIdIO attached(nullptr);
    attached.SetAttachedIEBitmap(&external);
    attached.LoadFromFile(png);
    ASSERT_TRUE(external.GetHasAlphaChannel());
    // The bottom row is transparent in every column, so x = 3 reads 0.
    EXPECT_EQ(external.GetAlpha(3, 5), 0);

    TDarurIdIO own(nullptr);
    own.LoadFromFile(png);
    EXPECT_FALSE(own.GetAborting());
    // With neither a view nor an attached bitmap the load succeeds but no mask is kept.
    EXPECT_FALSE(own.GetIEBitmap()->GetHasAlphaChannel());
    EXPECT_EQ(own.GetAlphaChannel(), nullptr);
}

TEST(TDarurIdIO, PictureControlLendsItsBitmapUntilItIsFreed) {
    TestFormatRegistration reg;
    ScratchDir dir("io-timage");
    WriteAll(dir / "a.tst", TstBytes(6, 5, 40));
    auto* image = new TImage(nullptr);
    TDarurIdIO io(nullptr);
    // The component loads into the control's picture bitmap while the control lives.
    io.SetAttachedTImage(image);
    io.LoadFromFile(dir / "a.tst");
    EXPECT_EQ(image->GetPicture()->GetBitmap()->GetWidth(), 6);
    EXPECT_EQ(image->GetPicture()->GetBitmap()->GetHeight(), 5);
    delete image;
    EXPECT_EQ(io.GetAttachedTImage(), nullptr);
    // Deleting the control clears both the attachment and the lent bitmap.
    EXPECT_EQ(io.GetBitmap(), nullptr);
    io.LoadFromFile(dir / "a.tst");
    // The next load falls back to the component's own bitmap.
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 6);
}

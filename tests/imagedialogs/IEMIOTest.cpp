// The multi-image component's parameters, one per image of its thumbnail view, kept in step with the
// view's insertions, deletions and moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "imagecore/ieutils.h"
#include "imagedialogs/IEMIO.h"
#include "imageio/Giflzw.h"
#include "platform/os/Vfw.h"
#include "platform/vcl/TestHooks.h"
#include "platform/rtl/Classes.h"
#include "tests/imagedialogs/MViewFixtures.h"
#include "tests/platform/rtl/FileSizeLimit.h"

using namespace mviewtest;

namespace {

// The image indices and file names of the parameters, in order.
std::vector<std::string> Names(TDarurIdMIO* Mio) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Mio->GetParamsCount(); ++i) {
        EXPECT_EQ(Mio->GetParams(i)->TIFF_ImageIndex, i);
        EXPECT_EQ(Mio->GetParams(i)->GIF_ImageIndex, i);
        names.push_back(Mio->GetParams(i)->FileName);
    }
    return names;
}

// The temporary folder (TMPDIR) pointed at a folder of its own for one test, so that the files the
// thumbnail view's store makes there can be measured.
struct OwnTempFolder {
    std::filesystem::path Path = TempPath("tmp");
    std::string Saved;
    bool Had = std::getenv("TMPDIR") != nullptr;
    OwnTempFolder() {
        if (Had) Saved = std::getenv("TMPDIR");
        std::filesystem::create_directories(Path);
        setenv("TMPDIR", Path.c_str(), 1);
    }
    ~OwnTempFolder() {
        if (Had)
            setenv("TMPDIR", Saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::filesystem::remove_all(Path);
    }
    // The apparent sizes of its files added up.
    uint64_t Bytes() const {
        uint64_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Path))
            if (entry.is_regular_file()) total += entry.file_size();
        return total;
    }
};

std::string ReadBytes(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& File, const std::string& Bytes) {
    std::ofstream(File, std::ios::binary) << Bytes;
}

} // namespace

TEST(TDarurIdMIO, KeepsOneParametersObjectPerImageInStep) {
    View h(300, 200);
    AddPictures(h.View, 2);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(h.View);
    EXPECT_EQ(mio.GetAttachedMView(), h.View);
    ASSERT_EQ(mio.GetParamsCount(), 2);
    mio.GetParams(0)->FileName = "a";
    mio.GetParams(1)->FileName = "b";
    // An insertion copies the parameters now at its place (the last ones past the end).
    h.View->InsertImage(1);
    EXPECT_EQ(Names(&mio), (std::vector<std::string>{"a", "b", "b"}));
    mio.GetParams(1)->FileName = "new";
    h.View->InsertImageEx(10);
    EXPECT_EQ(Names(&mio), (std::vector<std::string>{"a", "new", "b", "b"}));
    h.View->DeleteImage(0);
    EXPECT_EQ(Names(&mio), (std::vector<std::string>{"new", "b", "b"}));
    mio.GetParams(2)->FileName = "last";
    h.View->MoveImage(2, 0);
    EXPECT_EQ(Names(&mio), (std::vector<std::string>{"last", "new", "b"}));
    h.View->Clear();
    EXPECT_EQ(mio.GetParamsCount(), 0);
    EXPECT_EQ(mio.GetParams(0), nullptr);
    // An empty list starts from default parameters.
    h.View->AppendImage();
    EXPECT_EQ(Names(&mio), std::vector<std::string>{""});
}

TEST(TDarurIdMIO, ForgetsAViewThatGoesAway) {
    TDarurIdMIO mio(nullptr);
    {
        View h(300, 200);
        AddPictures(h.View, 3);
        mio.SetAttachedMView(h.View);
        EXPECT_EQ(mio.GetParamsCount(), 3);
    }
    EXPECT_EQ(mio.GetAttachedMView(), nullptr);
    mio.Update();
    // Another view: the list grows to its count and keeps what it had.
    View h(300, 200);
    AddPictures(h.View, 5);
    mio.SetAttachedMView(h.View);
    EXPECT_EQ(mio.GetParamsCount(), 5);
    // Only a thumbnail view can be attached.
    viewtest::Hosted<TDarurIdView> plain(50, 50);
    mio.SetAttachedMView(plain.View);
    EXPECT_EQ(mio.GetAttachedMView(), nullptr);
    h.View->AppendImage();
    EXPECT_EQ(mio.GetParamsCount(), 5);
}

// The images a view had before the attachment are counted once, however the view changes next.
TEST(TDarurIdMIO, TheViewsImagesBeforeTheAttachmentAreCountedOnce) {
    View h(300, 200);
    AddPictures(h.View, 3);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(h.View);
    h.View->SetSelectedItem(1);
    EXPECT_EQ(mio.GetParamsCount(), 3);
    h.View->InsertImageEx(1);
    EXPECT_EQ(mio.GetParamsCount(), 4);
}

TEST(TDarurIdMIO, AttachingAViewWithFewerImagesDropsTheParametersBeyondThem) {
    View big(300, 200), small(300, 200);
    AddPictures(big.View, 5);
    AddPictures(small.View, 2);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(big.View);
    mio.GetParams(0)->FileName = "first";
    mio.SetAttachedMView(small.View);
    ASSERT_EQ(mio.GetParamsCount(), 2);
    EXPECT_EQ(mio.GetParams(0)->FileName, "first");
    small.View->DeleteImage(1);
    EXPECT_EQ(mio.GetParamsCount(), 1);
}

// A GIF of a logical screen and no image, a TIFF whose first directory is missing: no frame is inserted, the
// readers' verdict is the abort flag, and no progress is reported (there is no frame count to report
// against).
TEST(TDarurIdMIO, AFileWithoutFramesInsertsNothingAndReportsNoProgress) {
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, ';'};
    const std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 0, 0, 0, 0};
    for (bool isGif : {true, false}) {
        View h(300, 200);
        TDarurIdMIO mio(nullptr);
        mio.SetAttachedMView(h.View);
        std::vector<int32_t> progress;
        mio.OnProgress = [&](TObject*, int32_t per) { progress.push_back(per); };
        const std::vector<uint8_t>& bytes = isGif ? gif : tiff;
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), int32_t(bytes.size()));
        stream.SetPosition(0);
        if (isGif)
            mio.LoadFromStreamGif(&stream);
        else
            mio.LoadFromStreamTIFF(&stream);
        EXPECT_EQ(h.View->GetImageCount(), 0) << isGif;
        EXPECT_EQ(mio.GetParamsCount(), 0) << isGif;
        EXPECT_TRUE(mio.GetAborting()) << isGif;
        EXPECT_TRUE(progress.empty()) << isGif;
    }
    DefGIF_LZWDECOMPFUNC = nullptr;
}

// An AVI without an index whose headers claim 10^9 frames of 4000 x 3000: the two frames it holds are
// read, the missing third sets the abort flag, and the room reserved for the rest stays within what the
// file and a reader's cap allow (trusting the header would reserve terabytes).
TEST(TDarurIdMIO, AnAviHeaderClaimingAGiantStreamReservesOnlyWhatTheFileCanHold) {
    const std::string avi = TempPath("giant.avi");
    ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i color=c=red:size=4000x3000:rate=15 -frames:v 2 -c:v mjpeg " + avi),
              0);
    ASSERT_EQ(Shell("python3 -c \"import struct, sys; d = bytearray(open(sys.argv[1], 'rb').read()); "
                    "struct.pack_into('<I', d, d.find(b'strh') + 40, 10**9); "
                    "struct.pack_into('<I', d, d.find(b'avih') + 24, 10**9); "
                    "i = d.find(b'idx1'); d[i:i + 4] = b'JUNK'; open(sys.argv[1], 'wb').write(d)\" " + avi),
              0);
    OwnTempFolder temp;
    View h(300, 200);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(h.View);
    mio.LoadFromFileAVI(avi);
    EXPECT_EQ(h.View->GetImageCount(), 2);
    EXPECT_TRUE(mio.GetAborting());
    const uint64_t frame = 4000 * 3000 * 3;
    EXPECT_GT(temp.Bytes(), 2 * frame) << "the store lies in the temporary folder";
    EXPECT_LE(temp.Bytes(), uint64_t(IEMaxReaderBytes) + 8 * frame);
}

// The view's own component is made on demand, attached, and freed with the view.
TEST(TDarurIdMIO, TheViewMakesItsOwnOnFirstRequest) {
    View h(300, 200);
    AddPictures(h.View, 2);
    TDarurIdMIO* mio = h.View->GetDarurIdMIO();
    EXPECT_EQ(h.View->GetDarurIdMIO(), mio);
    EXPECT_EQ(mio->GetAttachedMView(), h.View);
    EXPECT_EQ(mio->GetParamsCount(), 2);
    h.View->AppendImage();
    EXPECT_EQ(mio->GetParamsCount(), 3);
}

// With the files limited to 8 KB (a full disc), saving three 160 x 120 pictures over an existing file of
// each kind sets the abort flag and leaves the file as it was, with no temporary file beside it; without
// the limit the same saves go through. A view made under a limit its store can't start with holds no
// picture, and reading those files into it stops with the abort flag instead of storing empty frames.
TEST(TDarurIdMIO, ASaveOrLoadTheFilesCannotTakeChangesNothingAndSetsTheAbortFlag) {
    DefGIF_LZWCOMPFUNC = GIFLZWCompress;
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    const std::filesystem::path dir = TempPath("files");
    std::filesystem::create_directories(dir);
    View h(300, 200);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(h.View);
    TBitmap picture;
    for (int32_t k = 0; k < 3; ++k) {
        bitmaptest::MakePicture(&picture, 160, 120, [k](int32_t x, int32_t y) {
            return CreateRGB(uint8_t(x * 7 + k * 40), uint8_t((x * y) >> 3), uint8_t(y * 5 ^ x));
        });
        h.View->SetImageEx(h.View->AppendImage(), &picture);
    }
    struct Case {
        const char* name;
        uint32_t handler; // the compressor the dialog answers with, for AVI files
    };
    const Case cases[] = {{"o.gif", 0},
                          {"o.tif", 0},
                          {"raw.avi", mmioFOURCC('D', 'I', 'B', ' ')},
                          {"mjpeg.avi", mmioFOURCC('M', 'J', 'P', 'G')}};
    const std::string old = "old contents";
    for (bool limited : {true, false})
        for (const Case& c : cases) {
            const std::string file = (dir / c.name).string();
            WriteBytes(file, old);
            if (c.handler) TestHooks::ScriptCompressionDialog(true, c.handler, 100);
            {
                std::unique_ptr<FileSizeLimit> limit(limited ? new FileSizeLimit(8 * 1024) : nullptr);
                mio.SaveToFile(file);
            }
            EXPECT_EQ(mio.GetAborting(), limited) << c.name;
            EXPECT_EQ(ReadBytes(file) == old, limited) << c.name;
            const std::ptrdiff_t files = limited ? &c - cases + 1 : std::ssize(cases);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), files)
                << c.name << ": no temporary file is left";
        }
    std::unique_ptr<View> starved;
    {
        FileSizeLimit limit(16 * 1024);
        starved = std::make_unique<View>(300, 200);
    }
    TDarurIdMIO reader(nullptr);
    reader.SetAttachedMView(starved->View);
    for (const Case& c : cases) {
        reader.LoadFromFile((dir / c.name).string());
        EXPECT_TRUE(reader.GetAborting()) << c.name;
        EXPECT_EQ(starved->View->GetImageCount(), 0) << c.name;
    }
    DefGIF_LZWCOMPFUNC = nullptr;
    DefGIF_LZWDECOMPFUNC = nullptr;
}

// The multi-image component's parameters, one per image of its thumbnail view, kept in step with the
// view's insertions, deletions and moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "imagecore/ieutils.h"
#include "imagedialogs/IEMIO.h"
#include "imageio/Giflzw.h"
#include "platform/rtl/Classes.h"
#include "tests/imagedialogs/MViewFixtures.h"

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

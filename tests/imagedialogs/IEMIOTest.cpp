// The multi-image component's parameters, one per image of its thumbnail view, kept in step with the
// view's insertions, deletions and moves.
#include <gtest/gtest.h>

#include "imagedialogs/IEMIO.h"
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

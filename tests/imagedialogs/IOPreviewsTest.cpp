// The save-parameters dialog as its openers show it: the multi-image component for one frame, the save
// dialog's Advanced button, the page set's answer, and parameters the colour lists have no item for.
#include <gtest/gtest.h>

#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IEMIO.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imagedialogs/IOPreviews.h"
#include "imageio/iedialogslots.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/imagedialogs/MViewFixtures.h"
#include "tests/imagedialogs/PageFixtures.h"

namespace {

// The dialog as TDarurIdIO::DoPreviews opens it, for the test's length.
struct PreviewsSlot {
    decltype(TIEDialogSlots::PreviewsForm) saved = IEDialogSlots().PreviewsForm;
    PreviewsSlot() {
        IEDialogSlots().PreviewsForm = [](TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted) -> TCustomForm* {
            return IENewIOPreviews(IO, Pages, Accepted);
        };
    }
    ~PreviewsSlot() { IEDialogSlots().PreviewsForm = saved; }
};

void ClickCentre(TWinControl* Control) {
    TestHooks::Click(Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
}

// A picture of two colours side by side.
void TwoColours(TIEBitmap& B) {
    B.Allocate(20, 10, ie24RGB);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            static_cast<TRGB*>(B.GetScanLine(y))[x] = x < 10 ? CreateRGB(200, 30, 40) : CreateRGB(20, 90, 250);
}

} // namespace

TEST(TfIOPreviews, MultiImageDialogEditsOneFrameAndRenumbersEveryFrame) {
    mviewtest::View h(300, 200);
    mviewtest::AddPictures(h.View, 3);
    h.View->SetSelectedItem(1);
    TDarurIdMIO mio(nullptr);
    mio.SetAttachedMView(h.View);
    mio.GetParams(1)->GIF_ImageIndex = 9;
    mio.GetParams(2)->TIFF_ImageIndex = 7;
    bool applyVisible = false, full = false;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        auto* f = dynamic_cast<TfIOPreviews*>(form);
        ASSERT_NE(f, nullptr);
        applyVisible = f->Button4->GetVisible();
        full = f->TabSheetTIFF1->GetTabVisible();
        TestHooks::PickComboItem(f->ComboBox4, 0);
        ClickCentre(f->Button1);
    });
    EXPECT_TRUE(mio.DoPreviews(1, TPreviewParams{ppTIFF}));
    EXPECT_TRUE(applyVisible);
    EXPECT_TRUE(full);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mio.GetParams(i)->BitsPerSample, i == 1 ? 1 : 8) << i;
        EXPECT_EQ(mio.GetParams(i)->TIFF_ImageIndex, i);
        EXPECT_EQ(mio.GetParams(i)->GIF_ImageIndex, i);
    }
    EXPECT_FALSE(mio.DoPreviews(5, TPreviewParams{ppTIFF})) << "no frame 5";
}

TEST(TfIOPreviews, SaveDialogsAdvancedOpensThePageOfTheChosenType) {
    PreviewsSlot slot;
    TIEBitmap picture;
    TwoColours(picture);
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    std::string active;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        auto* f = dynamic_cast<TfIOPreviews*>(form);
        if (f && f->PageControl1->GetActivePage()) active = f->PageControl1->GetActivePage()->GetName();
        form->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(io.DoPreviews(IEPreviewPagesForExtension(".png")));
    EXPECT_EQ(active, "TabSheetPNG1");
}

// In the full and the simplified dialog the tabs, which the form puts at the bottom, run along the top
// once the dialog is shown, with hot tracking; each one shows its page, which holds all its controls.
TEST(TfIOPreviews, EveryTabOnTopShowsItsWholePage) {
    PreviewsSlot slot;
    TIEBitmap picture;
    TwoColours(picture);
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    for (bool simplified : {false, true}) {
        io.SetSimplifiedParamsDialogs(simplified);
        TestHooks::WhenModalShown([&](TCustomForm* form) {
            auto* f = dynamic_cast<TfIOPreviews*>(form);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->PageControl1->GetTabPosition(), tpTop);
            EXPECT_TRUE(f->PageControl1->GetHotTrack());
            pagetest::ClickEveryTabAndCheckItsPage(f->PageControl1);
            form->SetModalResult(mrCancel);
        });
        EXPECT_FALSE(io.DoPreviews(TPreviewParams{ppALL})) << simplified;
    }
}

// The page set's answer: False only for ppAUTO alone, whatever the file type adds.
TEST(TfIOPreviews, PageSetAnswer) {
    TIOParamsVals params;
    TfIOPreviews form(nullptr);
    form.fParams = &params;
    const struct {
        TIEFileTypeCode type;
        TPreviewParams pages;
        bool answer;
        TPreviewParamsItems added;
    } cases[] = {
        {ioPXM, {ppAUTO}, false, ppAUTO}, {ioJPEG, {ppAUTO}, true, ppJPEG}, {TIEFileTypeCode(13), {ppAUTO}, true, ppJ2000},
        {TIEFileTypeCode(14), {ppAUTO}, true, ppJ2000}, {ioTGA, {ppAUTO}, true, ppTGA}, {ioPXM, {}, true, ppAUTO},
        {ioPXM, {ppAUTO, ppGIF}, true, ppGIF},
    };
    for (const auto& c : cases) {
        params.FileType = c.type;
        EXPECT_EQ(form.SetPreviewParams(c.pages), c.answer) << int(c.type);
        EXPECT_EQ(form.fPreviewParams.contains(c.added), c.added != ppAUTO || c.pages.contains(ppAUTO)) << int(c.type);
    }
}

// Three samples of 16 bits: the TIFF colours list has no item for them, so the page keeps them, and the
// preview counts their colours in 64 bits: no palette and no reduction (a 32-bit count wraps to 0).
TEST(TfIOPreviews, DepthsWithoutAListItemAreKeptAndNotReduced) {
    PreviewsSlot slot;
    TIEBitmap picture;
    TwoColours(picture);
    TDarurIdIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    io.SetSimplifiedParamsDialogs(false);
    io.SetPreviewsParams(TIOPreviewsParams{ioppDefaultLockPreview});
    io.GetIOParams().BitsPerSample = 16;
    io.GetIOParams().SamplesPerPixel = 3;
    io.GetIOParams().TIFF_PhotometInterpret = ioTIFF_RGB;
    int32_t item = 0, palette = -1;
    bool unchanged = false;
    TestHooks::WhenModalShown([&](TCustomForm* form) {
        auto* f = dynamic_cast<TfIOPreviews*>(form);
        ASSERT_NE(f, nullptr);
        item = f->ComboBox4->GetItemIndex();
        TestHooks::TypeText(f->Edit4, "scan");
        f->Button3->SetEnabled(true);
        ClickCentre(f->Button3);
        palette = f->fPreviewIO->GetIOParams().ColorMapCount;
        TBitmap* a = f->DarurId1->GetBitmap();
        TBitmap* b = f->DarurId2->GetBitmap();
        unchanged = a->GetWidth() == b->GetWidth();
        for (int32_t y = 0; unchanged && y < a->GetHeight(); ++y)
            unchanged = std::memcmp(a->GetScanLine(y), b->GetScanLine(y), size_t(a->GetWidth()) * 3) == 0;
        ClickCentre(f->Button1);
    });
    EXPECT_TRUE(io.DoPreviews(TPreviewParams{ppTIFF}));
    EXPECT_EQ(item, -1);
    EXPECT_EQ(palette, 0);
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(io.GetIOParams().BitsPerSample, 16);
    EXPECT_EQ(io.GetIOParams().SamplesPerPixel, 3);
    EXPECT_EQ(io.GetIOParams().TIFF_DocumentName, "scan");
}

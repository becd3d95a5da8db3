// The image open and save dialogs: filters built from the format registry, the appended filter, the
// initial folder, the chosen names, and the save dialog's extensions, parameter pages and backup.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "imagedialogs/IEMView.h"
#include "imagedialogs/IEOpenSaveDlg.h"
#include "imageio/Giflzw.h"
#include "imageio/ieformats.h"
#include "imageview/DarurIdView.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtTestHooks.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TestHooks.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/platform/rtl/SpecialFiles.h"

namespace {

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool EndsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Installs the GIF coder hooks for one test and empties them again.
struct GifHooks {
    explicit GifHooks(bool On) {
        DefGIF_LZWDECOMPFUNC = On ? GIFLZWDecompress : nullptr;
        DefGIF_LZWCOMPFUNC = On ? GIFLZWCompress : nullptr;
    }
    ~GifHooks() {
        DefGIF_LZWDECOMPFUNC = nullptr;
        DefGIF_LZWCOMPFUNC = nullptr;
        IEUpdateGIFStatus();
    }
};

TEST(TOpenDarurIdDialog, BuildsItsFilterFromTheReadersOfTheRegistry) {
    for (bool gif : {false, true}) {
        SCOPED_TRACE(gif);
        GifHooks hooks(gif);
        TOpenDarurIdDialog open(nullptr);
        const std::string filter = open.BuildStrFilter();
        EXPECT_TRUE(StartsWith(filter, "All graphics|*.tif;*.tiff;*.fax;*.g3n;*.g3f;"));
        EXPECT_NE(filter.find("|TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)|*.tif;*.tiff;*.fax;*.g3n;*.g3f|"),
                  std::string::npos);
        EXPECT_NE(filter.find("|Windows Icon (ICO)|*.ico|"), std::string::npos);
        EXPECT_EQ(filter.find("CompuServe Bitmap (GIF)|*.gif") != std::string::npos, gif);
        EXPECT_EQ(filter.find(";*.gif;") != std::string::npos, gif);
        EXPECT_TRUE(EndsWith(filter, "|Video for Windows (AVI)|*.avi"));
        EXPECT_EQ(open.GetFilter(), filter);
    }
}

TEST(TSaveDarurIdDialog, BuildsItsFilterFromTheWritersWithoutAnAllEntry) {
    GifHooks hooks(false);
    TSaveDarurIdDialog save(nullptr);
    const std::string filter = save.BuildStrFilter();
    EXPECT_TRUE(StartsWith(filter, "TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)|*.tif;"));
    EXPECT_EQ(filter.find("Icon"), std::string::npos);
    EXPECT_EQ(filter.find("GIF"), std::string::npos);
    EXPECT_TRUE(EndsWith(filter, "|Video for Windows (AVI)|*.avi"));
    // Until Execute rebuilds it, the save dialog holds its fixed list.
    EXPECT_TRUE(StartsWith(save.GetFilter(), "JPEG Bitmap (JPG)|*.jpg|TIFF Bitmap (TIF)|*.tif|"));
}

TEST(TOpenDarurIdDialog, MergesTheAppendedFilterIntoBothHalves) {
    TOpenDarurIdDialog open(nullptr);
    open.SetAppendedFilter("Projects|*.kvnd|Lists|*.txt");
    const std::string filter = open.BuildStrFilter();
    EXPECT_NE(filter.find(";*.avi;*.kvnd;*.txt|"), std::string::npos);
    EXPECT_TRUE(EndsWith(filter, "|Video for Windows (AVI)|*.avi|Projects|*.kvnd|Lists|*.txt"));
}

TEST(TOpenDarurIdDialog, KeepsTheInitialFolderWithoutItsTrailingDelimiterButTheRoot) {
    TOpenDarurIdDialog open(nullptr);
    open.SetInitialDir("/photos/summer/");
    EXPECT_EQ(open.GetInitialDir(), "/photos/summer");
    open.SetInitialDir("/");
    EXPECT_EQ(open.GetInitialDir(), "/");
}

TEST(TOpenDarurIdDialog, ExecuteAnswersWithTheChosenFileOrACancel) {
    TOpenDarurIdDialog open(nullptr);
    open.SetAutoSetFilter(false);
    open.SetFilter("Pictures|*.png;*.jpg|Projects|*.kvnd");
    int shows = 0, closes = 0;
    open.OnShow = [&](TObject*) { ++shows; };
    open.OnClose = [&](TObject*) { ++closes; };
    TestHooks::ScriptFileDialog(true, {"/photos/beach.png"}, 2);
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.GetFileName(), "/photos/beach.png");
    EXPECT_EQ(open.GetFilterIndex(), 2);
    EXPECT_EQ(open.GetFiles()->GetCount(), 1);
    EXPECT_EQ(TestHooks::FileDialogs().back().Filters.size(), 2u);
    TestHooks::ScriptFileDialog(false, {});
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.GetFileName(), "/photos/beach.png");
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(closes, 2);
}

TEST(TSaveDarurIdDialog, ACancelUndoesParameterChangesAndANameGetsTheTypesExtension) {
    TDarurIdIO io(nullptr);
    TSaveDarurIdDialog save(nullptr);
    save.SetAutoSetFilter(false);
    save.SetAttachedDarurIdIO(&io);
    io.GetIOParams().JPEG_Quality = 60;
    save.OnShow = [&](TObject*) { io.GetIOParams().JPEG_Quality = 95; };
    TestHooks::ScriptFileDialog(false, {});
    save.SetFileName("/out/holiday");
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(io.GetIOParams().JPEG_Quality, 60);
    EXPECT_EQ(save.GetFileName(), "/out/holiday.jpg");
    TestHooks::ScriptFileDialog(true, {"/out/sunset"}, 1);
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(io.GetIOParams().JPEG_Quality, 95);
    EXPECT_EQ(save.GetFileName(), "/out/sunset.jpg");
}

TEST(TSaveDarurIdDialog, ChoosingAFileTypeReplacesTheExtensionFromTheFirstDot) {
    TSaveDarurIdDialog save(nullptr);
    save.SetFilterIndex(1); // the fixed list's JPEG entry
    for (auto [name, expected] :
         {std::pair{"/out/holiday.png", "/out/holiday.jpg"}, std::pair{"/out/my.photo.png", "/out/my.jpg"},
          std::pair{"plain", "plain.jpg"}}) {
        save.SetFileName(name);
        save.SetFileNameExt();
        EXPECT_EQ(save.GetFileName(), expected);
    }
}

TEST(TSaveDarurIdDialog, KeepsItsAttachmentUnlessAnotherInputOutputComponentComes) {
    auto* io = new TDarurIdIO(nullptr);
    TSaveDarurIdDialog save(nullptr);
    save.SetAttachedDarurIdIO(io);
    save.SetAttachedDarurIdIO(nullptr);
    EXPECT_EQ(save.GetAttachedDarurIdIO(), io);
    TComponent other(nullptr);
    save.SetAttachedDarurIdIO(&other);
    EXPECT_EQ(save.GetAttachedDarurIdIO(), io);
    delete io;
    EXPECT_EQ(save.GetAttachedDarurIdIO(), nullptr);
}

TEST(IEPreviewPagesForExtension, ChoosesThePagesOfTheFormat) {
    struct Case {
        const char* ext;
        TPreviewParams pages;
    } cases[] = {
        {".JPG", {ppJPEG}}, {"jpe", {ppJPEG}}, {"j2c", {ppJ2000}}, {".tiff", {ppTIFF}},
        {"g3f", {ppTIFF}},  {"rle", {ppBMP}},  {"pcx", {ppPCX}},   {".png", {ppPNG}},
        {"win", {ppTGA}},   {"ppm", {}},       {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IEPreviewPagesForExtension(c.ext), c.pages) << c.ext;
    EXPECT_EQ(IEPreviewPagesForExtension("gif"), TPreviewParams{});
    GifHooks hooks(true);
    EXPECT_EQ(IEPreviewPagesForExtension("gif"), TPreviewParams{ppGIF});
}

// The panel previews the file the dialog names again when its preview check box is ticked again.
void PreviewAgain(TOpenDarurIdDialog& Dialog, const std::string& File) {
    Dialog.SetFileName(File);
    Dialog.PreviewCheck->SetChecked(false);
    Dialog.PreviewCheck->SetChecked(true);
}

std::string InfoLines(const TOpenDarurIdDialog& Dialog) {
    std::string lines;
    for (TLabel* l :
         {Dialog.PicLabel1, Dialog.PicLabel2, Dialog.PicLabel3, Dialog.InfoLabel1, Dialog.InfoLabel2})
        lines += l->GetCaption() + "|";
    return lines;
}

// Nothing shown, nothing to enlarge or zoom, no progress left on the view.
void ExpectEmptyPanel(const TOpenDarurIdDialog& Dialog, const std::string& File) {
    EXPECT_EQ(InfoLines(Dialog), "|||||") << File;
    EXPECT_TRUE(Dialog.DarurIdView->GetIsEmpty()) << File;
    EXPECT_EQ(Dialog.DarurIdMView->GetImageCount(), 0) << File;
    EXPECT_FALSE(Dialog.ProgressBar->GetVisible()) << File;
    EXPECT_FALSE(Dialog.PreviewButton->GetEnabled()) << File;
    EXPECT_FALSE(Dialog.ZoomCombo->GetEnabled()) << File;
}

// A 40 x 30 picture whose file holds only the first Rows rows.
std::string RedPicture(const testpics::ScratchDir& Dir, const std::string& Name, int32_t Rows = 30) {
    const std::string path = Dir / Name;
    std::ofstream(path, std::ios::binary) << "P6\n40 30\n255\n" << std::string(size_t(Rows) * 40 * 3, '\x30');
    return path;
}

// Whatever the reader or the AVI service made of such a file, nothing of the picture previewed before it
// stays on the panel. A FIFO, a socket and a device are never opened: a FIFO with no writer would keep the
// dialog waiting.
TEST(TOpenDarurIdDialog, AFileThatCannotBeReadEmptiesThePanelOfBothDialogs) {
    const testpics::ScratchDir dir("unreadable");
    const std::string red = RedPicture(dir, "red.ppm");
    std::vector<std::string> files;
    const struct {
        const char* name;
        std::string text;
    } contents[] = {{"empty.jpg", ""},
                    {"empty.ppm", ""},
                    {"notes.png", "not a picture\n"},
                    {"notes.txt", "no reader\n"},
                    {"cut.tif", std::string("II*\0\x40\0\0\0", 8)},
                    {"empty.avi", ""},
                    {"junk.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16)}};
    for (const auto& c : contents) {
        files.push_back(dir / c.name);
        std::ofstream(files.back(), std::ios::binary) << c.text;
    }
    files.push_back(dir / "gone.ppm");
    const SpecialFiles special(dir / "fifo.avi", dir / "socket.ppm", dir / "zero.jpg");
    ASSERT_TRUE(special.Made());
    for (const std::string& file : special.All())
        files.push_back(file);
    TOpenDarurIdDialog open(nullptr);
    TSaveDarurIdDialog save(nullptr);
    for (TOpenDarurIdDialog* dialog : {&open, static_cast<TOpenDarurIdDialog*>(&save)}) {
        for (const std::string& file : files) {
            PreviewAgain(*dialog, red);
            ASSERT_EQ(dialog->PicLabel1->GetCaption(), "40 x 30 pixel");
            ASSERT_FALSE(dialog->DarurIdView->GetIsEmpty());
            PreviewAgain(*dialog, file);
            ExpectEmptyPanel(*dialog, file);
        }
    }
}

// What a reader made of a picture before its file ended is still shown, with what its header said.
TEST(TOpenDarurIdDialog, APictureCutShortIsShownAsFarAsItWasRead) {
    const testpics::ScratchDir dir("cut");
    TOpenDarurIdDialog open(nullptr);
    PreviewAgain(open, RedPicture(dir, "half.ppm", 15));
    EXPECT_EQ(InfoLines(open),
              "40 x 30 pixel|16777216 Colors (24 bit)|96 x 96 dpi|Portable Pixmap, GreyMap, BitMap "
              "(PXM)|File: 1 Kb   Mem: 3 Kb|");
    EXPECT_FALSE(open.DarurIdView->GetIsEmpty());
    EXPECT_TRUE(open.PreviewButton->GetEnabled());
}

// A read that raises half way (a file taken away, a disc gone) leaves the panel as for no file.
TEST(TOpenDarurIdDialog, AReadThatRaisesEmptiesThePanelAndHidesTheProgress) {
    const testpics::ScratchDir dir("raising");
    const std::string red = RedPicture(dir, "red.ppm");
    TOpenDarurIdDialog open(nullptr);
    PreviewAgain(open, red);
    ASSERT_EQ(open.PicLabel1->GetCaption(), "40 x 30 pixel");
    open.DarurIdIO->OnProgress = [](TObject*, int32_t) { throw std::runtime_error("the file went away"); };
    PreviewAgain(open, red);
    ExpectEmptyPanel(open, red);
}

} // namespace

// The full-size preview window: named "PreviewForm", titled with the file, with the picture's size as its
// client size, but 100 pixels for a side of at most 100 and the screen's size for a side that does not fit
// it; Esc closes it.
TEST(TOpenDarurIdDialog, ThePreviewWindowTakesThePicturesSizeWithinItsLimitsAndEscClosesIt) {
    const int32_t sw = Screen->GetWidth(), sh = Screen->GetHeight();
    struct Case {
        int32_t w, h;
        int32_t width, height; // the window's outer size; 0 for the picture's size as client size
    } cases[] = {{300, 200, 0, 0}, {50, 40, 100, 100}, {100, 101, 100, 0}, {sw + 10, 90, sw, 100}, {120, sh, 0, sh}};
    for (const Case& c : cases) {
        TOpenDarurIdDialog dialog(nullptr);
        dialog.SetFileName("/pictures/photo.png");
        TBitmap picture;
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(c.w, c.h);
        dialog.DarurIdView->Assign(&picture);
        const int32_t components = dialog.GetComponentCount();
        bool shown = false;
        TestHooks::WhenModalShown([&](TCustomForm* form) {
            shown = true;
            EXPECT_EQ(form->GetName(), "PreviewForm");
            EXPECT_EQ(form->GetCaption(), ": /pictures/photo.png");
            EXPECT_EQ(c.width ? form->GetWidth() : form->GetClientWidth(), c.width ? c.width : c.w) << c.w;
            EXPECT_EQ(c.height ? form->GetHeight() : form->GetClientHeight(), c.height ? c.height : c.h) << c.h;
            TestHooks::PressKey(VK_ESCAPE);
            EXPECT_NE(form->GetModalResult(), mrNone) << "Esc closes the window";
            if (form->GetModalResult() == mrNone) form->SetModalResult(mrCancel);
        });
        dialog.PreviewClick(nullptr);
        EXPECT_TRUE(shown);
        EXPECT_EQ(dialog.GetComponentCount(), components) << "the window is freed when it closes";
    }
}

namespace {

// DoClose, which the dialog runs as its window closes, called by itself.
struct ClosingDialog : TOpenDarurIdDialog {
    using TOpenDarurIdDialog::DoClose;
    using TOpenDarurIdDialog::TOpenDarurIdDialog;
};

} // namespace

// The hint of a control of the panel (the zoom list's) goes with the dialog, also while the window the
// panel is on stays.
TEST(TOpenDarurIdDialog, ClosingHidesTheHintShown) {
    ClosingDialog open(nullptr);
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 300);
    open.PicturePanel->SetParent(form);
    form->Show();
    Application->ProcessMessages();
    platform::qt::ShowHostToolTip(*open.ZoomCombo->Host(), 5, 5);
    EXPECT_EQ(platform::qt::ShownToolTip(), "Zoom");
    open.DoClose();
    EXPECT_EQ(platform::qt::ShownToolTip(), "");
    EXPECT_EQ(open.PicturePanel->GetParent(), nullptr);
    form->Free();
}

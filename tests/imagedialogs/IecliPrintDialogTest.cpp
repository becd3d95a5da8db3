// iecli print-dialog end to end: where the picture lands on the PDF page as pdftoppm renders it and
// ImageMagick trims it, for the size modes, margins, units and the gamma; the preview the dialog shows;
// the full-window preview's print, close and resize; the printer setup; and the forms' texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"

using namespace testpics;
using codectest::Pnm;
using codectest::ReadPnm;

namespace {

class PrintDialogRun {
  public:
    PrintDialogRun() : dir("print-dialog") {
        RunCommand("convert-im6.q16 -size 300x150 xc:red -density 150 -units PixelsPerInch " + dir / "r.png");
    }
    // iecli's output for the picture In (the red one by default) and the arguments, printing into Pdf().
    std::string Run(const std::string& Args, const std::string& In = "r.png") {
        return RunCommand(BinDir() + "/iecli print-dialog " + dir / In + " --pdf " + Pdf() + " " + Args);
    }
    std::string Pdf() const { return dir / "o.pdf"; }
    bool Printed() const { return std::filesystem::exists(Pdf()); }
    // "+X +Y W H" of what is not white on the first page rendered at 72 dots per inch (in points).
    std::string Trim() {
        RunCommand("pdftoppm -r 72 -png -singlefile " + Pdf() + " " + dir / "p");
        return RunCommand("convert-im6.q16 " + dir / "p.png" + " -fuzz 50% -trim -format '%X %Y %w %h' info:");
    }
    ScratchDir dir;
};

// Each figure of a trim within one point of the expected one (a page of 2479 x 3508 device pixels does
// not map evenly onto points).
void ExpectTrim(const std::string& Trim, int X, int Y, int W, int H) {
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(Trim.c_str(), "+%d +%d %d %d", &x, &y, &w, &h), 4) << Trim;
    EXPECT_NEAR(x, X, 1) << Trim;
    EXPECT_NEAR(y, Y, 1) << Trim;
    EXPECT_NEAR(w, W, 1) << Trim;
    EXPECT_NEAR(h, H, 1) << Trim;
}

bool Has(const std::string& Text, const std::string& Line) {
    return ("\n" + Text).find("\n" + Line + "\n") != std::string::npos;
}

} // namespace

TEST(IecliPrintDialog, PrintsWhereTheControlsSay) {
    struct Case {
        const char* args;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"--do ComboBox1=Normal --do SpeedButton1:click", 72, 72, 144, 72},
        {"", 72, 308, 451, 226}, // fit to page, centred: touches both side margins
        {"--unit cm --do Edit1=2.54 --do Edit2=2.54 --do ComboBox1=Normal --do SpeedButton1:click", 72, 72,
         144, 72},
        {"--do Edit2=1,5 --do ComboBox1=Normal --do SpeedButton1:click", 108, 72, 144, 72},
        {"--do Edit2=1.5 --do ComboBox1=Normal --do SpeedButton1:click", 108, 72, 144, 72},
        {"--do 'ComboBox1=Specified size' --do Edit5=3 --do Edit6=2 --do SpeedButton9:click", 307, 626, 216,
         144},
    };
    for (const Case& c : cases) {
        PrintDialogRun r;
        EXPECT_EQ(r.Run(std::string(c.args) + " --ok"), "OK\n") << c.args;
        EXPECT_EQ(PdfInfo(r.Pdf(), "Pages"), "1");
        EXPECT_EQ(PdfInfo(r.Pdf(), "Page size"), "595 x 842 pts (A4)");
        ExpectTrim(r.Trim(), c.x, c.y, c.w, c.h);
    }
}

TEST(IecliPrintDialog, CancelAndThePreviewWriteNoFile) {
    PrintDialogRun r;
    EXPECT_EQ(r.Run("--dump-preview " + r.dir / "p.ppm --cancel"), "Cancel\n");
    EXPECT_FALSE(r.Printed());
    // A white page of the printer's proportions, the red picture fitted between the side margins and
    // centred, inside a dashed margin rectangle that inverts what it crosses.
    const Pnm p = ReadPnm(r.dir / "p.ppm");
    EXPECT_NEAR(p.Width * 842.0 / 595, p.Height, 1);
    const int32_t inch = p.Width * 72 / 595; // pixels per inch of the preview, within one
    auto rgb = [&](int32_t x, int32_t y) { return std::to_string(p.At(x, y, 0)) + "," +
                                                  std::to_string(p.At(x, y, 1)) + "," +
                                                  std::to_string(p.At(x, y, 2)); };
    EXPECT_EQ(rgb(p.Width / 2, p.Height / 2), "255,0,0");
    EXPECT_EQ(rgb(p.Width / 2, inch / 2), "255,255,255");
    EXPECT_EQ(rgb(inch / 2, p.Height / 2), "255,255,255");
    EXPECT_EQ(rgb(inch + 3, p.Height / 2), "255,0,0");
    int dark = 0; // dash pixels along the left margin line, in the white part above the picture
    for (int32_t y = inch + 2; y < inch * 3; ++y)
        for (int32_t x = inch - 1; x <= inch + 1; ++x)
            dark += rgb(x, y) == "0,0,0";
    EXPECT_GT(dark, inch / 2);
    EXPECT_LT(dark, 2 * inch);
}

TEST(IecliPrintDialog, TheUnitSelectorAndTheArrowsChangeTheEdits) {
    PrintDialogRun r;
    const std::string cm = r.Run("--unit sel-inches --do ComboBox2=Cm --texts --cancel");
    EXPECT_TRUE(Has(cm, "Edit1=2.54")) << cm;
    EXPECT_TRUE(Has(cm, "GroupBox1= Margins (Cm) ")) << cm;
    EXPECT_FALSE(Has(cm, "GroupBox6.Visible=0")) << cm;
    EXPECT_TRUE(Has(r.Run("--unit sel-inches --do ComboBox2=Cm --do ComboBox2=inches --texts --cancel"),
                    "Edit1=1"));
    EXPECT_TRUE(Has(r.Run("--unit cm --texts --cancel"), "GroupBox6.Visible=0"));
    // Only the left margin's arrows are bound: they write their own position (1 up to 2) before the step.
    const std::string arrows = r.Run("--do Edit3=2.5 --do UpDown3:up --do Edit2=1 --do UpDown2:up --do Edit1=0.005 "
                                     "--do UpDown1:down --do UpDown7:up --texts --cancel");
    EXPECT_TRUE(Has(arrows, "Edit3=2.51")) << arrows;
    EXPECT_TRUE(Has(arrows, "Edit2=2.01")) << arrows;
    EXPECT_TRUE(Has(arrows, "Edit1=0")) << arrows;
    EXPECT_TRUE(Has(arrows, "Edit7=1.1")) << arrows;
}

TEST(IecliPrintDialog, GammaTwoPrintsGrey64AsGrey128) {
    PrintDialogRun r;
    RunCommand("convert-im6.q16 -size 300x150 xc:'rgb(64,64,64)' -density 150 -units PixelsPerInch " +
               r.dir / "g.png");
    EXPECT_EQ(r.Run("--do Edit7=2 --ok", "g.png"), "OK\n");
    r.Trim();
    const std::string mean =
        RunCommand("convert-im6.q16 " + r.dir / "p.png" + " -crop 10x10+290+410 -format '%[fx:mean*255]' info:");
    EXPECT_NEAR(std::stod(mean), 128, 1);
}

TEST(IecliPrintDialog, PrinterSetupChangesThePaperAndThePreview) {
    PrintDialogRun r;
    EXPECT_EQ(r.Run("--setup Letter --dump-preview " + r.dir / "p.ppm --ok"), "OK\n");
    EXPECT_EQ(PdfInfo(r.Pdf(), "Page size"), "612 x 792 pts (letter)");
    const Pnm p = ReadPnm(r.dir / "p.ppm");
    EXPECT_NEAR(p.Width * 792.0 / 612, p.Height, 1);
}

TEST(IecliPrintDialog, ThePreviewFormPrintsWithoutClosingAndClosesWithOk) {
    PrintDialogRun r;
    EXPECT_EQ(r.Run("--maxi --do SpeedButton11:click --close"), "OK\n");
    EXPECT_EQ(PdfInfo(r.Pdf(), "Pages"), "1");
    r.Trim();
    std::filesystem::rename(r.dir / "p.png", r.dir / "toolbar.png");
    std::filesystem::remove(r.Pdf());
    EXPECT_EQ(r.Run("--maxi --menu-print --frame-close"), "Cancel\n");
    r.Trim();
    EXPECT_EQ(RunCommand("compare-im6.q16 -metric AE " + r.dir / "p.png" + " " + r.dir / "toolbar.png" +
                         " null: 2>&1; true"),
              "0");
    std::filesystem::remove(r.Pdf());
    EXPECT_EQ(r.Run("--maxi --frame-close"), "Cancel\n");
    EXPECT_FALSE(r.Printed());
    // Edit1 is the left margin, as its hint says.
    EXPECT_EQ(r.Run("--maxi --do Edit1=2 --do ComboBox1=Normal --do SpeedButton1:click --do "
                    "SpeedButton11:click --close"),
              "OK\n");
    ExpectTrim(r.Trim(), 144, 72, 144, 72);
    std::filesystem::remove(r.Pdf());
    EXPECT_EQ(r.Run("--maxi --setup Letter --menu-print --close"), "OK\n");
    EXPECT_EQ(PdfInfo(r.Pdf(), "Page size"), "612 x 792 pts (letter)");
}

// A window restored to its own size previews again; shrunk below 100 pixels it keeps that preview.
TEST(IecliPrintDialog, ThePreviewFormKeepsItsPreviewBelow100Pixels) {
    PrintDialogRun r;
    for (const char* size : {"854x534", "90x400", "400x90", "300x400"})
        r.Run(std::string("--maxi --resize ") + size + " --dump-preview " + r.dir / (std::string(size) + ".ppm") +
              " --frame-close");
    const Pnm restored = ReadPnm(r.dir / "854x534.ppm"), narrow = ReadPnm(r.dir / "90x400.ppm"),
              low = ReadPnm(r.dir / "400x90.ppm"), small = ReadPnm(r.dir / "300x400.ppm");
    EXPECT_EQ(narrow.Samples, restored.Samples);
    EXPECT_EQ(low.Samples, restored.Samples);
    EXPECT_LT(small.Width, restored.Width);
}

TEST(IecliPrintDialog, TheFormsTextsInEnglish) {
    PrintDialogRun r;
    const std::string dialog = r.Run("--language english --texts --cancel");
    for (const char* line : {"caption=Print", "GroupBox1= Margins (inches) ", "GroupBox2= Position ",
                             "Button4=Print Setup...", "GroupBox6=Measure Units"})
        EXPECT_TRUE(Has(dialog, line)) << line << "\n" << dialog;
    const std::string maxi = r.Run("--maxi --language english --texts --close");
    for (const char* line : {"caption=Print", "SpeedButton12=Close", "Edit1.Hint=Left Margin",
                             "PrintSetup1=Print Setup..."})
        EXPECT_TRUE(Has(maxi, line)) << line << "\n" << maxi;
}

TEST(IecliPrintDialog, BadArgumentsAreRefused) {
    PrintDialogRun r;
    for (const char* args : {"--ok --cancel", "", "--paper A3 --ok", "--unit mm --ok", "--do Nothing:click --ok",
                             "--maxi --ok", "--close"})
        EXPECT_THROW(r.Run(args), std::runtime_error) << args;
}

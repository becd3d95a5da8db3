// The printer: the PDF printer's pages, the page canvas's device capabilities, documents of several
// pages, an aborted document, a PDF file that can't be made, and the printer setup dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"
#include "tests/platform/vcl/TestUtil.h"

namespace {

using vcltest::Shell;

// A temporary folder with a random name under the system temp directory, removed with all it holds
// when the object goes out of scope, so each test's file count starts from zero.
class PrintFolder {
  public:
    PrintFolder() {
        path =
            std::filesystem::temp_directory_path() / ("printers-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~PrintFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    // Counts the folder's direct entries, so a test can check that printing left no extra files
    // behind.
    size_t Files() const { return size_t(std::distance(std::filesystem::directory_iterator(path), {})); }
    std::filesystem::path path;
};

// A printer on the PDF printer, writing File.
void UsePdf(TPrinter& p, const std::string& File) {
    // Picks the last printer in the list, which the first test expects to be the one named "PDF".
    p.SetPrinterIndex(p.GetPrinters()->GetCount() - 1);
    p.SetFileName(File);
}

// The value of one "Name: value" line of pdfinfo's report.
std::string PdfInfo(const std::string& pdf, const std::string& name) {
    // A newline is put in front so that a name on the report's first line also matches the
    // "\nName:" search below.
    const std::string info = "\n" + Shell("pdfinfo '" + pdf + "'");
    const size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) return "(no " + name + ")";
    // Skips the newline, the name and the colon, then any spaces: for "\nPages:          2" and
    // the name "Pages", the search starts 7 characters past the match and lands on "2".
    const size_t from = info.find_first_not_of(' ', at + name.size() + 2);
    // A value on the last line with no newline after it makes find answer npos, and substr then
    // takes the rest of the report.
    return info.substr(from, info.find('\n', from) - from);
}

// The colour of pixel (x, y) of the PDF's first page rendered at Dpi, as "R G B".
std::string PdfPixel(const std::string& pdf, int dpi, int x, int y) {
    const std::string ppm = pdf + ".ppm";
    // -x, -y, -W 1 and -H 1 crop the rendering to the one pixel asked for, and -singlefile names
    // the output after the given root plus ".ppm", with no page number, which is the file read
    // below.
    Shell("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -x " + std::to_string(x) + " -y " +
          std::to_string(y) + " -W 1 -H 1 -singlefile " + pdf + " " + pdf);
    std::ifstream f(ppm, std::ios::binary);
    std::string magic;
    int w, h, max;
    // Reads the PPM header: magic, width, height and maximum value.
    f >> magic >> w >> h >> max;
    // Consumes the single whitespace byte between the header and the pixel bytes.
    f.get();
    // Zeroed, so a missing or short file answers "0 0 0".
    unsigned char rgb[3] = {};
    f.read(reinterpret_cast<char*>(rgb), 3);
    return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
}

} // namespace

TEST(TPrinter, ThePdfPrinterIsLastAndMeasuresItsPaperAtItsResolution) {
    TPrinter p;
    TStrings* names = p.GetPrinters();
    ASSERT_GE(names->GetCount(), 1);
    EXPECT_EQ(names->Get(names->GetCount() - 1), "PDF");
    UsePdf(p, "unused.pdf");
    struct Case {
        int16_t paper;
        TPrinterOrientation orientation;
        int32_t dpi, width, height;
    };
    // Each expected size is the paper in points times dpi / 72, rounded down: A4 is 595 × 842 pt,
    // so 595 × 300 / 72 = 2479.2 gives 2479 and 842 × 300 / 72 = 3508.3 gives 3508; Letter's 612 ×
    // 792 pt give 2550 × 3300 at 300 dpi and 850 × 1100 at 100 dpi; landscape swaps the two.
    const Case cases[] = {
        {DMPAPER_A4, poPortrait, 300, 2479, 3508},
        {DMPAPER_LETTER, poPortrait, 300, 2550, 3300},
        {DMPAPER_A4, poLandscape, 300, 3508, 2479},
        {DMPAPER_LETTER, poPortrait, 100, 850, 1100},
    };
    for (const Case& c : cases) {
        p.SetPaperSize(c.paper);
        p.SetOrientation(c.orientation);
        p.SetResolution(c.dpi);
        EXPECT_EQ(p.GetPageWidth(), c.width) << c.paper << " " << c.dpi;
        EXPECT_EQ(p.GetPageHeight(), c.height) << c.paper << " " << c.dpi;
        // The canvas's device context must report the same figures: the resolution on both axes,
        // equal printable and physical sizes, and no left offset.
        HDC dc = p.GetCanvas()->GetHandle();
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    }
    // Paper code 8 is refused with EPrinter, and so is an index one past the last printer.
    EXPECT_THROW(p.SetPaperSize(8), EPrinter);
    EXPECT_THROW(p.SetPrinterIndex(names->GetCount()), EPrinter);
}

TEST(TPrinter, ThePageCanvasIsAWhitePageOfThePrintersSizeWhileADocumentIsOpen) {
    PrintFolder folder;
    TPrinter p;
    UsePdf(p, folder / "page.pdf");
    // With no document open, neither a new page nor ending the document is allowed.
    EXPECT_THROW(p.NewPage(), EPrinter);
    EXPECT_THROW(p.EndDoc(), EPrinter);
    p.BeginDoc();
    EXPECT_TRUE(p.GetPrinting());
    EXPECT_EQ(p.GetPageNumber(), 1);
    TCanvas* c = p.GetCanvas();
    // A fresh printer is expected to be A4 at 300 dpi, so (2478, 3507) is the page's last pixel;
    // both corners start white.
    EXPECT_EQ(c->GetPixels(0, 0), clWhite);
    EXPECT_EQ(c->GetPixels(2478, 3507), clWhite);
    EXPECT_EQ(GetDeviceCaps(c->GetHandle(), HORZRES), 2479);
    // While a document is open, a second BeginDoc and a change of resolution both raise.
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    EXPECT_THROW(p.SetResolution(600), EPrinter);
    p.EndDoc();
    EXPECT_FALSE(p.GetPrinting());
    // A screen context keeps answering with the screen.
    HDC screen = CreateCompatibleDC(nullptr);
    // A memory context made from no device reports 96 dpi and a raster display, while the
    // printer's own handle reports a raster printer.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(p.GetHandle(), TECHNOLOGY), DT_RASPRINTER);
    DeleteDC(screen);
}

TEST(TPrinter, PrintsEveryPageOfADocumentIntoThePdfWithoutLoss) {
    PrintFolder folder;
    const std::string pdf = folder / "two pages.pdf";
    TPrinter p;
    UsePdf(p, pdf);
    p.SetTitle("Trip");
    p.BeginDoc();
    TCanvas* c = p.GetCanvas();
    c->GetBrush()->SetColor(RGB(200, 30, 70));
    c->FillRect(Rect(300, 300, 900, 600));
    p.NewPage();
    EXPECT_EQ(p.GetPageNumber(), 2);
    // The new page starts white where page 1 was painted red.
    EXPECT_EQ(c->GetPixels(400, 400), clWhite);
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Rect(0, 0, 100, 100));
    p.EndDoc();
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(PdfInfo(pdf, "Title"), "Trip");
    // The copy gives PdfPixel a name without a space, since it puts the path into the pdftoppm
    // command unquoted.
    std::filesystem::copy_file(pdf, folder / "p.pdf");
    // Rendering at the printer's own 300 dpi maps canvas pixels one to one: (600, 450) lies inside
    // the red rectangle from (300, 300) to (900, 600), and (299, 299) just outside its corner.
    EXPECT_EQ(PdfPixel(folder / "p.pdf", 300, 600, 450), "200 30 70");
    EXPECT_EQ(PdfPixel(folder / "p.pdf", 300, 299, 299), "255 255 255");
    EXPECT_EQ(folder.Files(), 3u); // the document, its copy and the rendered pixel: nothing left over
}

TEST(TPrinter, AnAbortedDocumentLeavesTheOldFileAsItWas) {
    PrintFolder folder;
    const std::string pdf = folder / "kept.pdf";
    std::ofstream(pdf) << "old";
    TPrinter p;
    UsePdf(p, pdf);
    p.BeginDoc();
    p.GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    p.Abort();
    EXPECT_TRUE(p.GetAborted());
    EXPECT_FALSE(p.GetPrinting());
    // After Abort the file still reads "old", and nothing else is left in the folder.
    EXPECT_EQ(Shell("cat '" + pdf + "'"), "old");
    EXPECT_EQ(folder.Files(), 1u);
}

TEST(TPrinter, APdfFileThatCannotBeMadeRaisesWithItsName) {
    PrintFolder folder;
    // A regular file named "plain" stands where the PDF's folder would be, so the path below it
    // cannot be created.
    std::ofstream(folder / "plain") << "a file, not a folder";
    const std::string pdf = folder / "plain/out.pdf";
    TPrinter p;
    UsePdf(p, pdf);
    try {
        p.BeginDoc();
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + pdf);
    }
    EXPECT_FALSE(p.GetPrinting());
}

TEST(TPrinter, TheProcessPrinterStartsAtTheSystemDefaultOrThePdfPrinter) {
    TPrinter* p = Printer();
    EXPECT_EQ(p, Printer());
    const int32_t index = p->GetPrinterIndex();
    ASSERT_GE(index, 0);
    EXPECT_GT(p->GetPageWidth(), 0);
    EXPECT_GT(p->GetPageHeight(), 0);
    // Setting -1 yields the index the process printer started with.
    p->SetPrinterIndex(-1);
    EXPECT_EQ(p->GetPrinterIndex(), index);
}

// The setup dialog starts from the process's printer and changes it only when confirmed; an unscripted
// one on a headless platform is cancelled.
TEST(TPrinterSetupDialog, ChangesTheProcessPrinterWhenConfirmed) {
    TPrinter* p = Printer();
    // The shared process printer is put on the PDF printer, and this setting stays after the test.
    const int32_t pdf = p->GetPrinters()->GetCount() - 1;
    p->SetPrinterIndex(pdf);
    TPrinterSetupDialog dialog(nullptr);
    // Measured before any dialog; the last step expects A4 portrait to give this height back.
    const int32_t a4Height = p->GetPageHeight();
    TestHooks::ScriptPrinterSetupDialog(true, {"PDF", true, true});
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(p->GetPaperSize(), DMPAPER_LETTER);
    EXPECT_EQ(p->GetOrientation(), poLandscape);
    // Letter is 8.5 × 11 inches, so across at 300 dpi the page is 3300 wide and 2550 high.
    EXPECT_EQ(p->GetPageWidth(), 11 * 300); // Letter across at 300 dots per inch
    EXPECT_EQ(p->GetPageHeight(), 2550);
    TestHooks::ScriptPrinterSetupDialog(false, {"PDF", false, false});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(p->GetPaperSize(), DMPAPER_LETTER);
    const auto requests = TestHooks::PrinterSetupDialogs();
    // Three dialogs have run; the last request was seeded from the printer's state then, Letter
    // and landscape on the PDF printer.
    ASSERT_GE(requests.size(), 3u);
    const platform::qt::PageSetupChoice& last = requests.back();
    EXPECT_EQ(last.Printer, "PDF");
    EXPECT_TRUE(last.Letter);
    EXPECT_TRUE(last.Landscape);
    // Confirming A4 portrait brings back the height measured at the start.
    TestHooks::ScriptPrinterSetupDialog(true, {"PDF", false, false});
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(p->GetPaperSize(), DMPAPER_A4);
    EXPECT_EQ(p->GetPageHeight(), a4Height);
}

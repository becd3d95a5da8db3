// The printer over platform/qt's print jobs: settings, the page picture and its device capabilities,
// and the PDF file written beside its target and renamed into place when the document ends.
#include "platform/vcl/Printers.h"

#include <cstring>

#include "platform/qt/QtPrint.h"

namespace {

// The name is only what the list shows; Target recognises the PDF printer by its position as the
// last entry, not by this text.
const char* const kPdfPrinter = "PDF";

} // namespace

// The page is a 24-bit bitmap, which the 3-bytes-per-pixel row arithmetic in ClearPage and
// SendPage relies on.
TPrinter::TPrinter() : FPage(std::make_unique<TBitmap>()) { FPage->SetPixelFormat(pf24bit); }

TPrinter::~TPrinter() = default;

TStrings* TPrinter::GetPrinters() {
    if (!FPrinters) {
        FPrinters = std::make_unique<TStringList>();
        for (const std::string& name : platform::qt::PrinterNames())
            FPrinters->Add(name);
        FPrinters->Add(kPdfPrinter);
    }
    return FPrinters.get();
}

int32_t TPrinter::GetPrinterIndex() {
    if (FPrinterIndex == -2) {
        TStrings* names = GetPrinters();
        const std::string system = platform::qt::DefaultPrinterName();
        const int32_t found = system.empty() ? -1 : names->IndexOf(system);
        // With the names {"Office", "PDF"}, a system default of "Office" gives 0. No default, or
        // one not in the list, gives 1, the PDF entry.
        FPrinterIndex = found >= 0 ? found : names->GetCount() - 1;
    }
    return FPrinterIndex;
}

void TPrinter::SetPrinterIndex(int32_t Value) {
    CheckNotPrinting();
    if (Value < -1 || Value >= GetPrinters()->GetCount()) throw EPrinter("Printer selected is not valid");
    // -1 is stored as -2, so the next GetPrinterIndex chooses the system default again.
    FPrinterIndex = Value == -1 ? -2 : Value;
    SettingChanged();
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
    CheckNotPrinting();
    FOrientation = Value;
    SettingChanged();
}

void TPrinter::SetFileName(const std::string& Value) {
    CheckNotPrinting();
    FFileName = Value;
}

void TPrinter::SetPaperSize(int16_t Value) {
    CheckNotPrinting();
    if (Value != DMPAPER_A4 && Value != DMPAPER_LETTER) throw EPrinter("Paper size not supported");
    FPaperSize = Value;
    SettingChanged();
}

void TPrinter::SetResolution(int32_t Value) {
    CheckNotPrinting();
    if (Value <= 0) throw EPrinter("Resolution not supported");
    FResolution = Value;
    SettingChanged();
}

// Dropping the cached metrics makes the next Metrics() measure the page again for the new target.
void TPrinter::SettingChanged() { FMetrics.reset(); }

void TPrinter::CheckPrinting() const {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
}

void TPrinter::CheckNotPrinting() const {
    if (FPrinting) throw EPrinter("Printing in progress");
}

platform::qt::PrintTarget TPrinter::Target() {
    platform::qt::PrintTarget t;
    const std::string name = GetPrinters()->Get(GetPrinterIndex());
    // Only a system printer fills in Printer; an empty Printer is what makes BeginDoc write a PDF
    // file.
    if (GetPrinterIndex() != GetPrinters()->GetCount() - 1) t.Printer = name;
    t.FileName = FFileName;
    t.Letter = FPaperSize == DMPAPER_LETTER;
    t.Landscape = FOrientation == poLandscape;
    t.Resolution = FResolution;
    t.Title = FTitle;
    return t;
}

const platform::qt::PageMetrics& TPrinter::Metrics() {
    if (!FMetrics)
        FMetrics = std::make_unique<platform::qt::PageMetrics>(platform::qt::PrintPageMetrics(Target()));
    return *FMetrics;
}

int32_t TPrinter::GetPageWidth() { return Metrics().Width; }
int32_t TPrinter::GetPageHeight() { return Metrics().Height; }

TCanvas* TPrinter::GetCanvas() {
    GetHandle();
    return FPage->GetCanvas();
}

HDC TPrinter::GetHandle() {
    HDC dc = FPage->GetCanvas()->GetHandle();
    const platform::qt::PageMetrics& m = Metrics();
    // These are set on every call, so the canvas's device reports the current printer's resolution
    // and page size even after a setting has changed.
    const platform::detail::DeviceCaps caps{m.DpiX, m.DpiY, m.Width, m.Height};
    platform::detail::SetDeviceCaps(dc, &caps);
    return dc;
}

void TPrinter::ClearPage() {
    const int32_t h = FPage->GetHeight();
    if (h == 0 || FPage->GetWidth() == 0) return;
    // The rows lie in one block, the bottom row first.
    const auto* top = static_cast<uint8_t*>(FPage->GetScanLine(0));
    auto* bottom = static_cast<uint8_t*>(FPage->GetScanLine(h - 1));
    // Rows are padded to 4 bytes and the bottom row has the lowest address, so the block runs from
    // it to the end of the top row. For example, width 10 gives 30 bytes, padded to 32. Filling
    // with 0xFF makes every pixel white.
    std::memset(bottom, 0xFF, size_t(top - bottom) + ((size_t(FPage->GetWidth()) * 3 + 3) & ~size_t(3)));
}

void TPrinter::SendPage() {
    const int32_t w = FPage->GetWidth(), h = FPage->GetHeight();
    auto* top = static_cast<const uint8_t*>(FPage->GetScanLine(0));
    // The stride is negative because the next row down lies one padded row lower in memory than
    // the top row.
    const int32_t stride = -int32_t((size_t(w) * 3 + 3) & ~size_t(3));
    FJob->AddPage(top, w, h, stride);
}

void TPrinter::BeginDoc() {
    CheckNotPrinting();
    platform::qt::PrintTarget t = Target();
    if (t.Printer.empty()) {
        FPdfFile = std::make_unique<platform::detail::TReplacingFile>(FFileName);
        // The job writes to the temporary name; the target file is replaced only when EndDoc
        // commits.
        t.FileName = FPdfFile->GetTempName();
    }
    FJob = std::make_unique<platform::qt::PrintJob>(t);
    if (!FJob->Started()) {
        FJob.reset();
        const bool pdf = FPdfFile != nullptr;
        FPdfFile.reset();
        // Both the job and the replacing file are released before throwing, so a failed BeginDoc
        // leaves the printer idle with FPrinting still false.
        if (pdf) throw EFCreateError("Cannot create file " + FFileName);
        throw EPrinter("Printer selected is not valid");
    }
    FMetrics = std::make_unique<platform::qt::PageMetrics>(FJob->Metrics());
    FPage->SetSize(FMetrics->Width, FMetrics->Height);
    ClearPage();
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    CheckPrinting();
    SendPage();
    ClearPage();
    ++FPageNumber;
}

// The document is over: the page picture's memory goes, and so does the job.
void TPrinter::EndJob() {
    FJob.reset();
    FPdfFile.reset();
    FPage->SetSize(0, 0);
    FPrinting = false;
}

void TPrinter::EndDoc() {
    CheckPrinting();
    const bool pdf = FPdfFile != nullptr;
    bool done = false;
    try {
        SendPage();
        done = FJob->Finish();
        // The PDF takes its target's place only after the job has finished successfully.
        if (done && pdf) FPdfFile->Commit();
    } catch (...) {
        // EndJob runs on both paths, so FPrinting is false after EndDoc whether it returns or
        // throws.
        EndJob();
        throw;
    }
    EndJob();
    if (done) return;
    if (pdf) throw EFCreateError("Cannot create file " + FFileName);
    throw EPrinter("Printing failed");
}

void TPrinter::Abort() {
    CheckPrinting();
    FJob->Abort();
    EndJob();
    FAborted = true;
}

TPrinter* Printer() {
    // This is a function-local static: it is built on the first call and destroyed at exit.
    static TPrinter printer;
    return &printer;
}

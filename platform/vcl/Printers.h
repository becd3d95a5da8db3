// The framework's printer: the process-wide Printer(), the list of printers (the system's, through Qt's
// print support, and "PDF", which writes a PDF file and is the default where no other printer exists),
// and one document at a time drawn page by page on a canvas. The canvas is a page-sized 24-bit picture
// at the printer's resolution, so all our drawing works on it; each finished page goes to the printer
// whole. Every page covers the whole paper. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace platform::qt {
class PrintJob;
struct PageMetrics;
struct PrintTarget;
} // namespace platform::qt

class EPrinter : public Exception {
  public:
    using Exception::Exception;
};

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// Paper sizes of the PDF printer.
constexpr int16_t DMPAPER_LETTER = 1;
constexpr int16_t DMPAPER_A4 = 9;

class TPrinter : public TObject {
  public:
    TPrinter();
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The system's printers, then "PDF".
    TStrings* GetPrinters();
    // Starts at the system's default printer, else at "PDF"; -1 chooses that default again. An index
    // outside the list raises EPrinter.
    int32_t GetPrinterIndex();
    void SetPrinterIndex(int32_t Value);
    // The document's name; the PDF's title.
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value);
    // The PDF printer's file, its paper (DMPAPER_A4, the default, or DMPAPER_LETTER) and the resolution
    // pages are drawn at on every printer (300 dots per inch unless set).
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value);
    int16_t GetPaperSize() const { return FPaperSize; }
    void SetPaperSize(int16_t Value);
    int32_t GetResolution() const { return FResolution; }
    void SetResolution(int32_t Value);

    // Opens the document on the chosen printer with a white first page. The PDF is written beside its
    // file and takes its place at EndDoc; a file that can't be made raises EFCreateError naming it.
    void BeginDoc();
    // Sends the page drawn so far and starts a white one.
    void NewPage();
    // Sends the last page and ends the document.
    void EndDoc();
    // Drops the document: nothing more is printed and the PDF's file is left as it was.
    void Abort();
    bool GetPrinting() const { return FPrinting; }
    bool GetAborted() const { return FAborted; }
    int32_t GetPageNumber() const { return FPageNumber; }

    // The page in device pixels.
    int32_t GetPageWidth();
    int32_t GetPageHeight();
    // The page's canvas; its device answers GetDeviceCaps with the printer's resolution and page size
    // (it draws nothing while no document is open).
    TCanvas* GetCanvas();
    HDC GetHandle();

  private:
    platform::qt::PrintTarget Target();
    const platform::qt::PageMetrics& Metrics();
    void SettingChanged();
    void CheckPrinting() const;
    void CheckNotPrinting() const;
    void SendPage();
    void ClearPage();
    void EndJob();

    std::unique_ptr<TStringList> FPrinters;
    int32_t FPrinterIndex = -2; // -2: not chosen yet
    std::string FTitle;
    TPrinterOrientation FOrientation = poPortrait;
    std::string FFileName;
    int16_t FPaperSize = DMPAPER_A4;
    int32_t FResolution = 300;
    bool FPrinting = false;
    bool FAborted = false;
    int32_t FPageNumber = 0;
    std::unique_ptr<platform::qt::PageMetrics> FMetrics; // null: to be measured again
    std::unique_ptr<platform::qt::PrintJob> FJob;
    std::unique_ptr<platform::detail::TReplacingFile> FPdfFile;
    std::unique_ptr<TBitmap> FPage;
};

// The process's printer, made on first use.
TPrinter* Printer();

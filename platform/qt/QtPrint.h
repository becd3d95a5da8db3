// Printing through Qt's print support: the system's printers by name, and print jobs whose pages are
// finished 24-bit pictures at the page's size. A job goes to a named printer or, without a name, to a PDF
// file. No Qt type crosses this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::qt {

// The printers Qt knows of, and the system's default one (empty when there is none).
std::vector<std::string> PrinterNames();
std::string DefaultPrinterName();

// Where a job goes and how its pages are laid out. Every page covers the whole paper.
struct PrintTarget {
    std::string Printer;  // empty: a PDF file
    std::string FileName; // the PDF file
    bool Letter = false;  // the PDF's paper: A4, or US Letter
    bool Landscape = false;
    int32_t Resolution = 300; // dots per inch of the pages we draw
    std::string Title;        // the document's name (the PDF's title)
};

// The page of a target in device pixels at its resolution.
struct PageMetrics {
    int32_t Width = 0, Height = 0;
    int32_t DpiX = 0, DpiY = 0;
};
PageMetrics PrintPageMetrics(const PrintTarget& Target);

// One document. Pages are 24-bit rows in blue, green, red order; Stride is the distance from one row to
// the next one down (negative for bottom-up storage, Top pointing at the top row).
class PrintJob {
  public:
    // Opens the document; Started() tells whether the printer or the file took it.
    explicit PrintJob(const PrintTarget& Target);
    // A document neither finished nor aborted is aborted.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    bool Started() const;
    PageMetrics Metrics() const;
    // Adds a page, drawn without loss (an image the size of the page, pixel for pixel).
    void AddPage(const uint8_t* Top, int32_t Width, int32_t Height, int32_t Stride);
    // Ends the document; false when the printer or the file refused it.
    bool Finish();
    void Abort();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::qt

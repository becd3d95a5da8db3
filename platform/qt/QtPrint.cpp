// Print jobs over QPrinter in full-page mode. Each page is one image drawn at the printer's device
// pixels; the lossless hint keeps Qt's PDF engine from storing it as a JPEG.
#include "platform/qt/QtPrint.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>

#include "platform/qt/QtApp.h"

namespace platform::qt {

namespace {

// Without a printer name the job is a PDF of A4 or Letter paper; a named printer keeps its own
// paper. Full-page mode puts the origin at the paper's corner, so an image of the printer's width
// and height covers the sheet. A resolution of 0 or less falls back to 300 dpi.
void Configure(QPrinter& printer, const PrintTarget& t) {
    if (t.Printer.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(t.FileName));
        printer.setPageSize(QPageSize(t.Letter ? QPageSize::Letter : QPageSize::A4));
    } else {
        printer.setPrinterName(QString::fromStdString(t.Printer));
    }
    printer.setFullPage(true);
    printer.setResolution(t.Resolution > 0 ? t.Resolution : 300);
    printer.setPageOrientation(t.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QString::fromStdString(t.Title));
    printer.setCreator(QString());
}

// Width and height are in device pixels at the set resolution. For example, A4 portrait at 300 dpi
// is about 2480 x 3508.
PageMetrics MetricsOf(const QPrinter& printer) {
    return {printer.width(), printer.height(), printer.logicalDpiX(), printer.logicalDpiY()};
}

} // namespace

std::vector<std::string> PrinterNames() {
    EnsureQtApplication();
    std::vector<std::string> names;
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        names.push_back(n.toStdString());
    return names;
}

std::string DefaultPrinterName() {
    EnsureQtApplication();
    return QPrinterInfo::defaultPrinterName().toStdString();
}

PageMetrics PrintPageMetrics(const PrintTarget& Target) {
    EnsureQtApplication();
    QPrinter printer(QPrinter::HighResolution);
    PrintTarget t = Target;
    t.FileName.clear(); // only measuring: nothing may be opened
    Configure(printer, t);
    return MetricsOf(printer);
}

struct PrintJob::Impl {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    bool started = false;
    bool firstPage = true;
};

PrintJob::PrintJob(const PrintTarget& Target) : impl_(std::make_unique<Impl>()) {
    EnsureQtApplication();
    Configure(impl_->printer, Target);
    // started records whether begin succeeded; every other method checks it before touching the
    // printer.
    impl_->started = impl_->painter.begin(&impl_->printer);
    if (impl_->started) impl_->painter.setRenderHint(QPainter::LosslessImageRendering);
}

PrintJob::~PrintJob() { Abort(); }

bool PrintJob::Started() const { return impl_->started; }

PageMetrics PrintJob::Metrics() const { return MetricsOf(impl_->printer); }

void PrintJob::AddPage(const uint8_t* Top, int32_t Width, int32_t Height, int32_t Stride) {
    if (!impl_->started) return;
    // begin already opened the first page, so a new page is needed only from the second AddPage
    // on.
    if (!impl_->firstPage) impl_->printer.newPage();
    impl_->firstPage = false;
    // Copied row by row because the source Stride may be negative or differ from QImage's padded
    // scanlines. Row y starts at Top + y * Stride, computed in 64 bits so a large page cannot
    // overflow.
    QImage page(Width, Height, QImage::Format_BGR888);
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(page.scanLine(y), Top + int64_t(y) * Stride, size_t(Width) * 3);
    // Drawn at (0, 0) at its own size, so a page of Metrics() size maps one image pixel to one
    // device pixel.
    impl_->painter.drawImage(QRect(0, 0, Width, Height), page);
}

bool PrintJob::Finish() {
    if (!impl_->started) return false;
    // Cleared before end, so the destructor's Abort does nothing after Finish.
    impl_->started = false;
    return impl_->painter.end();
}

void PrintJob::Abort() {
    if (!impl_->started) return;
    impl_->started = false;
    // Aborting before end discards the document instead of completing it.
    impl_->printer.abort();
    impl_->painter.end();
}

} // namespace platform::qt

// What the print form tests share: the registered forms, a 300 x 150 red picture at 150 dots per inch
// in an input/output component, the process's printer on the PDF printer writing into a folder of the
// test's own, and a preview rendered directly to compare a form's preview with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagedialogs/IERegisterDialogs.h"
#include "imagedialogs/ieprnform2.h"
#include "imageio/DarurIdIO.h"
#include "imageio/iedialogslots.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Printers.h"

namespace printtest {

class PrintScope {
  public:
    PrintScope() : saved(IEDialogSlots()), folder(std::filesystem::temp_directory_path() /
                                                  ("printforms-" + std::to_string(std::random_device{}()))) {
        IERegisterDialogs();
        std::filesystem::create_directories(folder);
        TIEBitmap* b = io.GetIEBitmap();
        b->Allocate(300, 150, ie24RGB);
        for (int32_t y = 0; y < 150; ++y)
            for (int32_t x = 0; x < 300; ++x)
                b->SetPixels_ie24RGB(x, y, TRGB{0, 0, 255});
        io.GetIOParams().DpiX = io.GetIOParams().DpiY = 150;
        io.SetMsgLanguage(msEnglish);
        TPrinter* p = Printer();
        p->SetPrinterIndex(p->GetPrinters()->GetCount() - 1);
        p->SetPaperSize(DMPAPER_A4);
        p->SetOrientation(poPortrait);
        p->SetFileName(Pdf());
        TestHooks::ClearMessageBoxes();
    }
    ~PrintScope() {
        IEDialogSlots() = saved;
        TestHooks::ClearModalActions();
        Printer()->SetPaperSize(DMPAPER_A4);
        std::filesystem::remove_all(folder);
    }
    std::string Pdf() const { return (folder / "out.pdf").string(); }
    bool Printed() const { return std::filesystem::exists(Pdf()); }

    TDarurIdIO io{nullptr};

  private:
    TIEDialogSlots saved;
    std::filesystem::path folder;
};

inline bool SameBitmap(TBitmap& a, TBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetScanLine(y), b.GetScanLine(y), size_t(a.GetWidth()) * 3) != 0) return false;
    return true;
}

// True when the view shows the page that the component previews for Choice at the view's size.
inline bool PreviewShows(TDarurIdIO& IO, TDarurIdView* View, const TIEPrintChoice& C) {
    TBitmap expected;
    IO.PreviewPrintImage(&expected, View->GetClientWidth(), View->GetClientHeight(), Printer(), C.Left, C.Top,
                         C.Right, C.Bottom, C.VerticalPos, C.HorizontalPos, C.Size, C.Width, C.Height,
                         C.Gamma);
    return expected.GetWidth() > 10 && SameBitmap(expected, *View->GetBitmap());
}

} // namespace printtest

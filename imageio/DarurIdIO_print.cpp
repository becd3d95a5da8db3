// Printing the component's picture onto any canvas (a printer's page or a preview bitmap) through a
// tiled copy with its gamma correction, the print forms, and capturing the screen into the picture.
#include <algorithm>
#include <cmath>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/ieutils.h"
#include "imagecore/ievirtualbitmap.h"
#include "imageio/DarurIdIO.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"

namespace {

// t[i] = round(255 * (i / 255)^(1 / Gamma)), ties to even, within 0..255.
void BuildGammaTable(double Gamma, uint8_t* Table) {
    // Each entry is 255 raised through the inverse gamma, so with Gamma 2 entry 64 is 255 *
    // sqrt(64 / 255) ≈ 127.8, stored as 128; entries 0 and 255 map to themselves for every
    // positive Gamma.
    for (int32_t i = 0; i < 256; ++i)
        Table[i] = uint8_t(std::clamp<int64_t>(Round(255 * std::pow(i / 255.0, 1 / Gamma)), 0, 255));
}

int32_t Dpi(HDC DC, int32_t Index) { return GetDeviceCaps(DC, Index); }

// Where the picture goes along one axis of the area inside the margins: 0 near, 1 centred, 2 far.
double Place(int32_t Position, double Margin, double Area, double Size) {
    // With Margin 1, Area 6 and Size 4, position 1 gives 1 + (6 - 4) / 2 = 2 and position 2 gives
    // 1 + 6 - 4 = 3; any other position returns 0, the page's edge, ignoring the margin.
    switch (Position) {
    case 0:
        return Margin;
    case 1:
        return Margin + (Area - Size) / 2;
    case 2:
        return Margin + Area - Size;
    default:
        return 0;
    }
}

// The area of the screen a capture reads: the window whose context is copied, the copy's origin in that
// context's coordinates and its size, and where the cursor's top-left corner lands in the copy.
struct TCaptureArea {
    HWND Window = nullptr;
    HDC DC = nullptr;
    TPoint Origin;
    int32_t Width = 0, Height = 0;
    TPoint Cursor;
};

// Windows of another program are read from the screen; a maximised window's frame, which hangs over the
// screen's edges on both sides, is left out.
bool FindCaptureArea(TIECSSource Source, TPoint Cursor, TCaptureArea& A) {
    if (Source == iecsScreen) {
        A.Window = GetDesktopWindow();
        // On these systems the virtual screen spanning every monitor is read, and its origin can
        // be negative; otherwise only the screen's width and height are read from the origin.
        if (IEIs_98() || IEIs_Win2000_ME_XP()) {
            A.Origin = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
            A.Width = GetSystemMetrics(SM_CXVIRTUALSCREEN), A.Height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        } else {
            A.Width = Screen->GetWidth(), A.Height = Screen->GetHeight();
        }
        // The cursor is moved into the copy's coordinates by taking off the capture's origin.
        A.Cursor = {Cursor.X - A.Origin.X, Cursor.Y - A.Origin.Y};
        A.DC = GetWindowDC(A.Window);
        return A.DC != nullptr;
    }
    // Both window sources work on the foreground window, and without one nothing is captured.
    const HWND window = GetForegroundWindow();
    if (!window) return false;
    if (Source == iecsForegroundWindow) {
        TRect r;
        if (!GetWindowRect(window, &r)) return false;
        // The origin is how far the frame hangs past the screen's left and top edges; r.Left = -8
        // gives Origin.X 8, and the width below loses 2 * 8, so 1936 becomes 1920.
        if (IsZoomed(window)) A.Origin = {std::max(-r.Left, 0), std::max(-r.Top, 0)};
        A.Window = window;
        A.Width = r.Width() - 2 * A.Origin.X, A.Height = r.Height() - 2 * A.Origin.Y;
        A.Cursor = {Cursor.X - r.Left - A.Origin.X, Cursor.Y - r.Top - A.Origin.Y};
    } else {
        // The client area is read from the desktop's context at its screen position, so its origin
        // comes from ClientToScreen rather than the window's own coordinates.
        TRect client;
        TPoint origin{0, 0};
        if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return false;
        A.Window = GetDesktopWindow();
        A.Origin = origin;
        A.Width = client.Width(), A.Height = client.Height();
        A.Cursor = {Cursor.X - origin.X, Cursor.Y - origin.Y};
    }
    // The context belongs to A.Window, which is why GrabScreen releases it against that same
    // window.
    A.DC = GetWindowDC(A.Window);
    return A.DC != nullptr;
}

// Copies the area into Dib with the arrow where the mouse is (unless MouseCursor is crNone). GUI thread.
bool GrabScreen(TIECSSource Source, TCursor MouseCursor, TIEDibbitmap& Dib) {
    HCURSOR arrow = Screen->GetCursors(crArrow);
    TPoint cursor{0, 0};
    GetCursorPos(&cursor);
    // Shifting by the arrow's hot spot makes the icon drawn at the cursor's top-left put its hot
    // spot where the mouse points.
    if (arrow) cursor = {cursor.X - arrow->HotX, cursor.Y - arrow->HotY};
    TCaptureArea a;
    if (!FindCaptureArea(Source, cursor, a)) return false;
    // An empty area leaves Dib untouched and reports failure, yet the context is still released
    // below.
    const bool sized = a.Width > 0 && a.Height > 0;
    if (sized) {
        Dib.AllocateBits(a.Width, a.Height, 24);
        BitBlt(Dib.GetDC(), 0, 0, a.Width, a.Height, a.DC, a.Origin.X, a.Origin.Y, SRCCOPY);
        // Only crNone is checked; any other value draws the arrow cursor.
        if (MouseCursor != crNone)
            DrawIconEx(Dib.GetDC(), a.Cursor.X, a.Cursor.Y, arrow, 0, 0, 0, nullptr,
                       DI_NORMAL | DI_DEFAULTSIZE);
    }
    ReleaseDC(a.Window, a.DC);
    return sized;
}

} // namespace

// x, y, Width and Height are in inches and become device pixels through DpiX and DpiY; with DpiX
// 600, x = 1.5 starts the picture at pixel 900.
void TDarurIdIO::PrintImagePosEx(TCanvas* Canvas, int32_t DpiX, int32_t DpiY, double x, double y,
                                 double Width, double Height, double GammaCorrection) {
    if (!fIEBitmap || !Canvas) return;
    Rewrap();
    const int32_t w = fIEBitmap->GetWidth(), h = fIEBitmap->GetHeight();
    if (w <= 0 || h <= 0) return;
    TIEBitmap* source = fIEBitmap;
    std::unique_ptr<TIEBitmap> copy;
    // Only 1-bit grey and 24-bit RGB are tiled directly; other formats are converted on a
    // temporary copy, so the component's own picture keeps its format.
    if (source->GetPixelFormat() != ie1g && source->GetPixelFormat() != ie24RGB) {
        copy = std::make_unique<TIEBitmap>();
        copy->Assign(fIEBitmap);
        copy->SetPixelFormat(ie24RGB);
        source = copy.get();
    }
    const uint32_t bits = source->GetPixelFormat() == ie1g ? 1 : 24;
    TIEVirtualBitmap tiles;
    // If the tiled copy can't be allocated nothing is printed.
    if (!tiles.AllocateBits(uint32_t(w), uint32_t(h), bits)) return;
    tiles.CopyFromIEBitmap(source, 0, 0, uint32_t(w), uint32_t(h));
    // The converted copy is freed once its pixels are in the tiles, before the gamma pass and
    // rendering.
    copy.reset();
    // Gamma applies only to 24-bit pixels; 1 and non-positive values leave them as they are.
    if (bits == 24 && GammaCorrection != 1 && GammaCorrection > 0) {
        uint8_t t[256];
        BuildGammaTable(GammaCorrection, t);
        tiles.ApplyFunction(0, 0, uint32_t(w), uint32_t(h), [&t](uint32_t, uint32_t, uint8_t* p) {
            p[0] = t[p[0]], p[1] = t[p[1]], p[2] = t[p[2]];
        });
    }
    tiles.RenderTo(Canvas, nullptr, int32_t(Trunc(DpiX * x)), int32_t(Trunc(DpiY * y)),
                   int32_t(Trunc(DpiX * Width)), int32_t(Trunc(DpiY * Height)), 0, 0, uint32_t(w),
                   uint32_t(h), fPrintFiltered);
}

void TDarurIdIO::PrintImagePos(TCanvas* Canvas, double x, double y, double Width, double Height,
                               double GammaCorrection) {
    if (!Canvas) return;
    HDC dc = Canvas->GetHandle();
    PrintImagePosEx(Canvas, Dpi(dc, LOGPIXELSX), Dpi(dc, LOGPIXELSY), x, y, Width, Height, GammaCorrection);
}

void TDarurIdIO::PrintImageEx(TCanvas* Canvas, int32_t DpiX, int32_t DpiY, double PageWidth,
                              double PageHeight, double MarginLeft, double MarginTop, double MarginRight,
                              double MarginBottom, TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos,
                              TIESize Size, double SpecWidth, double SpecHeight, double GammaCorrection) {
    if (!fIEBitmap || !Canvas) return;
    // A picture control's bitmap that the buffer can't wrap (neither 1- nor 24-bit) becomes 24-bit.
    if (fAttachedTImage && fBitmap && fBitmap->GetPixelFormat() != pf1bit &&
        fBitmap->GetPixelFormat() != pf24bit)
        fBitmap->SetPixelFormat(pf24bit);
    // Rewrap runs after the picture control's bitmap may have changed format.
    Rewrap();
    const double imageW = fIEBitmap->GetWidth(), imageH = fIEBitmap->GetHeight();
    if (imageW <= 0 || imageH <= 0) return;
    // The picture's own resolution comes from the attached view or else the parameters, with 0
    // replaced by the system's.
    int32_t ownX = fAttachedView ? fAttachedView->GetDpiX() : fIOParams->DpiX;
    int32_t ownY = fAttachedView ? fAttachedView->GetDpiY() : fIOParams->DpiY;
    if (ownX == 0) ownX = gSystemDPIX;
    if (ownY == 0) ownY = gSystemDPIY;
    const double aw = PageWidth - (MarginLeft + MarginRight), ah = PageHeight - (MarginTop + MarginBottom);
    double w = 0, h = 0;
    switch (Size) {
    case iesNORMAL:
        // At its own resolution a 300-pixel-wide picture at 150 dpi prints 2 inches wide.
        w = imageW / ownX, h = imageH / ownY;
        break;
    case iesFITTOPAGE: {
        // The picture is sized at the device's resolution and scaled by the smaller ratio, keeping
        // its shape: 1200 × 600 pixels at 300 dpi is 4 × 2 inches, and a 6 × 6 area gives f =
        // min(1.5, 3) = 1.5, so 6 × 3 inches; small pictures grow too.
        const double sx = imageW / DpiX, sy = imageH / DpiY, f = std::min(aw / sx, ah / sy);
        w = sx * f, h = sy * f;
        break;
    }
    case iesFITTOPAGESTRETCH:
        // Stretching fills the whole area inside the margins whatever the picture's proportions.
        w = aw, h = ah;
        break;
    case iesSPECIFIEDSIZE:
        w = SpecWidth, h = SpecHeight;
        break;
    }
    const double x = Place(HorizontalPos, MarginLeft, aw, w), y = Place(VerticalPos, MarginTop, ah, h);
    PrintImagePosEx(Canvas, DpiX, DpiY, x, y, w, h, GammaCorrection);
}

void TDarurIdIO::PrintImage(TCanvas* Canvas, double MarginLeft, double MarginTop, double MarginRight,
                            double MarginBottom, TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos,
                            TIESize Size, double SpecWidth, double SpecHeight, double GammaCorrection) {
    if (!Canvas) return;
    HDC dc = Canvas->GetHandle();
    const int32_t dpiX = Dpi(dc, LOGPIXELSX), dpiY = Dpi(dc, LOGPIXELSY);
    // The page size in inches is the printable pixels over the resolution, so 4800 pixels at 600
    // dpi make 8 inches.
    PrintImageEx(Canvas, dpiX, dpiY, double(GetDeviceCaps(dc, HORZRES)) / dpiX,
                 double(GetDeviceCaps(dc, VERTRES)) / dpiY, MarginLeft, MarginTop, MarginRight, MarginBottom,
                 VerticalPos, HorizontalPos, Size, SpecWidth, SpecHeight, GammaCorrection);
}

void TDarurIdIO::PreviewPrintImage(TBitmap* Bitmap, int32_t MaxBitmapWidth, int32_t MaxBitmapHeight,
                                   TPrinter* Printer, double MarginLeft, double MarginTop, double MarginRight,
                                   double MarginBottom, TIEVerticalPos VerticalPos,
                                   TIEHorizontalPos HorizontalPos, TIESize Size, double SpecWidth,
                                   double SpecHeight, double GammaCorrection) {
    if (!Bitmap) return;
    TPrinter* printer = Printer ? Printer : ::Printer();
    const double pageW = printer->GetPageWidth(), pageH = printer->GetPageHeight();
    // z is a zoom in percent that fits the page into the bitmap's limits less 5 pixels; a limit of
    // 505 and a page 5000 wide give 500 / 50 = 10, so factor 0.1 and a preview 500 wide.
    const double z = std::min((MaxBitmapWidth - 5) / (pageW / 100), (MaxBitmapHeight - 5) / (pageH / 100));
    const double factor = z / 100;
    const int32_t w = int32_t(std::max<int64_t>(Trunc(pageW * factor), 0));
    const int32_t h = int32_t(std::max<int64_t>(Trunc(pageH * factor), 0));
    HDC pdc = printer->GetHandle();
    // The printer's resolution is scaled likewise, so 600 dpi at factor 0.1 prints the preview at
    // 60 pixels per inch.
    const int32_t px = int32_t(Trunc(Dpi(pdc, LOGPIXELSX) * factor)),
                  py = int32_t(Trunc(Dpi(pdc, LOGPIXELSY) * factor));
    Bitmap->SetSize(1, 1);
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(w, h);
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, w, h));
    // A preview too small for one dot per inch stays a blank page.
    if (px < 1 || py < 1) return;
    PrintImageEx(c, px, py, double(w) / px, double(h) / py, MarginLeft, MarginTop, MarginRight, MarginBottom,
                 VerticalPos, HorizontalPos, Size, SpecWidth, SpecHeight, GammaCorrection);
    c->GetBrush()->SetStyle(bsClear);
    c->GetPen()->SetColor(clBlack);
    // The dashed frame of the margins inverts what it crosses, so it stays visible over the white
    // page and over the picture.
    c->GetPen()->SetMode(pmNot);
    c->GetPen()->SetStyle(psDash);
    c->GetPen()->SetWidth(1);
    c->Rectangle(int32_t(Trunc(px * MarginLeft)), int32_t(Trunc(py * MarginTop)),
                 int32_t(Trunc(w - MarginRight * px)), int32_t(Trunc(h - MarginBottom * py)));
}

// The form is freed whether it closes or raises, and an exception passes on after the form is
// freed; only an OK result counts.
bool TDarurIdIO::ShowDialogForm(TCustomForm* Form) {
    bool ok = false;
    try {
        if (OnIOPreview) OnIOPreview(this, Form);
        ok = Form->ShowModal() == mrOk;
    } catch (...) {
        Form->Free();
        throw;
    }
    Form->Free();
    return ok;
}

bool TDarurIdIO::DoPrintPreviewDialog(TIEDialogType DialogType, const std::string&) {
    const auto& slot = IEDialogSlots().PrintForm;
    // Only the two dialog types show a form, and with no print form registered nothing is shown.
    if ((DialogType != iedtDialog && DialogType != iedtMaxi) || !slot) return false;
    TCustomForm* form = slot(this, DialogType);
    return form && ShowDialogForm(form);
}

// The screen is read on the GUI thread, also for a capture handed to a worker.
void TDarurIdIO::CaptureFromScreen(TIECSSource Source, TCursor MouseCursor) {
    // When StartAsync queues the call, a worker calls this method again and, being inside the
    // component's threads, runs it synchronously.
    if (StartAsync([this, Source, MouseCursor] { CaptureFromScreen(Source, MouseCursor); })) return;
    fAborting = false;
    WithFinishWork([&] {
        TIEDibbitmap dib;
        bool captured = false;
        if (fIEBitmap)
            TThread::Synchronize(nullptr, [&] { captured = GrabScreen(Source, MouseCursor, dib); });
        if (!captured) {
            // A failed capture is reported only through fAborting and leaves the picture as it
            // was.
            fAborting = true;
            return;
        }
        // The buffer is rewrapped before the grabbed pixels replace the picture, and Update
        // follows.
        Rewrap();
        fIEBitmap->CopyFromTDibBitmap(&dib);
        Update();
    });
}

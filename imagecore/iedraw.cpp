// Drawing services of the views: DrawDib over the drawing layer, shadows, frames and hints.
#include "imagecore/iedraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/vcl/Graphics.h"

// Holds no state: a context is only a non-nil address that IEDrawDibOpen hands out and
// IEDrawDibClose deletes.
struct IEDrawDibContext {};

namespace {

// Contexts opened and not yet closed; atomic so that opens and closes from several threads keep
// the count right for IEDrawDibOpenCount.
std::atomic<int32_t> gOpenContexts{0};

// True when StretchDIBits reports a non-zero result; the header is passed as a BITMAPINFO, so a
// colour table, if the depth needs one, must follow it in memory.
bool StretchBits(HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst, BITMAPINFOHEADER* lpbi,
                 const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc, int32_t dySrc) {
    return StretchDIBits(hdc, xDst, yDst, dxDst, dyDst, xSrc, ySrc, dxSrc, dySrc, lpBits,
                         reinterpret_cast<const BITMAPINFO*>(lpbi), DIB_RGB_COLORS, SRCCOPY) != 0;
}

// Grey of a shadow column at fraction f of its width: e^f / e * 255, 93 next to the picture.
int32_t ShadowGrey(double f) { return int32_t(std::exp(f) / std::exp(1.0) * 255); }

// Packs g into the red, green and blue bytes of a colour, e.g. 93 gives 0x5D5D5D; g must stay
// within 0..255 or it spills into the next channel.
void SetGreyPen(TCanvas* canvas, int32_t g) { canvas->GetPen()->SetColor(g | g << 8 | g << 16); }

void SetGreyPixel(TCanvas* canvas, int32_t x, int32_t y, int32_t g) {
    canvas->SetPixels(x, y, g | g << 8 | g << 16);
}

} // namespace

// Each call allocates a new context and raises the count; it must be paired with IEDrawDibClose.
HDRAWDIB IEDrawDibOpen() {
    ++gOpenContexts;
    return new IEDrawDibContext;
}

// A nil handle returns false and leaves the count alone.
bool IEDrawDibClose(HDRAWDIB hdd) {
    if (!hdd) return false;
    --gOpenContexts;
    delete hdd;
    return true;
}

int32_t IEDrawDibOpenCount() { return gOpenContexts.load(); }

// There is no palette to realize, so this always reports 0.
uint32_t IEDrawDibRealize(HDRAWDIB, HDC, bool) { return 0; }

bool IEDrawDibDraw(HDRAWDIB hdd, HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                   BITMAPINFOHEADER* lpbi, const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                   int32_t dySrc, uint32_t) {
    // Nil draws nothing and fails; the flags are ignored.
    if (!hdd) return false;
    // DrawDib counts the source rectangle from the picture's top row; the stretch of DIB bits counts
    // it from the bottom row of a bottom-up DIB.
    if (lpbi->biHeight > 0) ySrc = lpbi->biHeight - ySrc - dySrc;
    // For example, with biHeight 100, a band at ySrc 10 with dySrc 20 reaches the stretch as ySrc
    // 70; top-down headers (negative height) keep ySrc.
    return StretchBits(hdc, xDst, yDst, dxDst, dyDst, lpbi, lpBits, xSrc, ySrc, dxSrc, dySrc);
}

bool DrawDibDrawEmu(HDRAWDIB hdd, HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                    BITMAPINFOHEADER* lpbi, const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                    int32_t dySrc, uint32_t wFlags) {
    // A context is opened here only when none is given and the header is 24 bits, and it is closed
    // once drawing is done. Only the DrawDib path turns ySrc around, so in the stretch path ySrc
    // counts from the bottom row.
    HDRAWDIB own = !hdd && lpbi->biBitCount == 24 ? IEDrawDibOpen() : nullptr;
    HDRAWDIB used = hdd ? hdd : own;
    bool done = used ? IEDrawDibDraw(used, hdc, xDst, yDst, dxDst, dyDst, lpbi, lpBits, xSrc, ySrc, dxSrc,
                                     dySrc, wFlags)
                     : StretchBits(hdc, xDst, yDst, dxDst, dyDst, lpbi, lpBits, xSrc, ySrc, dxSrc, dySrc);
    if (own) IEDrawDibClose(own);
    return done;
}

bool DrawDibDraw2(HDRAWDIB, HDC hdc, int32_t xDst, int32_t yDst, int32_t dxDst, int32_t dyDst,
                  BITMAPINFOHEADER* lpbi, const void* lpBits, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                  int32_t dySrc, uint32_t) {
    return StretchBits(hdc, xDst, yDst, dxDst, dyDst, lpbi, lpBits, xSrc, ySrc, dxSrc, dySrc);
}

namespace {

// The shadow beside a picture, in the rectangle (a1, b1)-(a2, b2); the shadow below one is the same
// drawing mirrored on the diagonal, which Swapped does by exchanging every point's coordinates.
void DrawShadow(TCanvas* Canvas, int32_t a1, int32_t b1, int32_t a2, int32_t b2, TIEShadowType ShadowType,
                bool Swapped) {
    const auto at = [Swapped](int32_t a, int32_t b) { return Swapped ? TPoint{b, a} : TPoint{a, b}; };
    // w is the shadow's width, which also sets how far below the top b1 the shadow starts.
    const int32_t w = a2 - a1 + 1, h = b2 - b1 + 1;
    switch (ShadowType) {
    case iestNone:
        break;
    // FillRect uses the canvas's current brush and leaves out its right and bottom edges, hence
    // the +1 on b2.
    case iestSolid: {
        const TPoint from = at(a1, b1 + w), to = at(a2, b2 + 1);
        Canvas->FillRect(Rect(from.X, from.Y, to.X, to.Y));
        break;
    }
    // Column i runs from b1 + w to b2 - w + i + 3, so each column ends one pixel lower than the
    // one before it. Its grey rises from 93 at i = 0; for w = 5, column 4 gets 208.
    case iestSmooth1:
        for (int32_t i = 0; i < w; ++i) {
            SetGreyPen(Canvas, ShadowGrey(double(i) / w));
            const TPoint from = at(a1 + i, b1 + w), to = at(a1 + i, b2 - w + i + 3);
            Canvas->MoveTo(from.X, from.Y);
            Canvas->LineTo(to.X, to.Y);
        }
        break;
    case iestSmooth2:
        // The edge grey fades the top rows: for h = 10, rows 0 to 3 give 255, 188, 139 and 103.
        // The max with the column grey keeps the lighter one. Past row h - w + 1, s moves the
        // start one column right per row, cutting the lower corner on a diagonal.
        for (int32_t k = 0, s = 0; k <= h; ++k) {
            const int32_t edge = std::clamp(ShadowGrey(double(h - 3 * k) / h), 0, 255);
            if (k > h - w + 1) ++s;
            for (int32_t i = s; i <= w; ++i) {
                const TPoint p = at(a1 + i, b1 + k);
                SetGreyPixel(Canvas, p.X, p.Y, std::max(ShadowGrey(double(i) / w), edge));
            }
        }
        break;
    }
}

} // namespace

void IERightShadow(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   TIEShadowType ShadowType) {
    DrawShadow(Canvas, x1, y1, x2, y2, ShadowType, false);
}

void IEBottomShadow(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    TIEShadowType ShadowType) {
    // The y values go in as a and the x values as b; Swapped turns each point back, so the column
    // loops draw rows under the picture.
    DrawShadow(Canvas, y1, x1, y2, x2, ShadowType, true);
}

void IEDraw3DRect(TCanvas* Canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t TopLeftColor,
                  int32_t BottomRightColor) {
    TPen* pen = Canvas->GetPen();
    // Sets copy mode and a solid style so that an earlier pen's mode or style does not carry over.
    // The second pass starts at (x1, y2), so that corner ends in BottomRightColor.
    pen->SetMode(pmCopy);
    pen->SetStyle(psSolid);
    pen->SetColor(TopLeftColor);
    Canvas->MoveTo(x1, y2);
    Canvas->LineTo(x1, y1);
    Canvas->LineTo(x2, y1);
    pen->SetColor(BottomRightColor);
    Canvas->MoveTo(x1, y2);
    Canvas->LineTo(x2, y2);
    Canvas->LineTo(x2, y1);
}

void IEDrawHint(TCanvas* Canvas, int32_t& x, int32_t& y, const std::string& Text, TFont* Font, TBrush* Brush,
                TBitmap* Background, int32_t LimitX, int32_t LimitY, int32_t TopLeftColor,
                int32_t BottomRightColor) {
    Canvas->SetFont(Font);
    Canvas->SetBrush(Brush);
    // The 12 pixels give a 6-pixel offset of the box plus a 3-pixel inner margin on each side of
    // the text, which is drawn at +9. For text 50 by 14, the area is 62 by 26, and with LimitX
    // 100, x = 80 becomes 37.
    const int32_t w = Canvas->TextWidth(Text) + 12, h = Canvas->TextHeight(Text) + 12;
    x = std::min(std::max(x, 0), LimitX - w - 1);
    y = std::min(std::max(y, 0), LimitY - h - 1);
    Background->SetPixelFormat(pf24bit);
    Background->SetSize(w, h);
    Background->GetCanvas()->SetCopyMode(cmSrcCopy);
    // The covered area is saved before anything is drawn; it includes the 6-pixel band left of and
    // above the box.
    Background->GetCanvas()->CopyRect(Rect(0, 0, w, h), Canvas, Rect(x, y, x + w, y + h));
    Canvas->FillRect(Rect(x + 6, y + 6, x + w, y + h));
    IEDraw3DRect(Canvas, x + 6, y + 6, x + w - 1, y + h - 1, TopLeftColor, BottomRightColor);
    Canvas->TextOut(x + 9, y + 9, Text);
}

bool IEMMXSupported() {
#if defined(__x86_64__) || defined(__i386__)
    // Asks the compiler's CPU-feature query; other architectures answer false.
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}

TIEHint::TIEHint(TComponent* AOwner) : TCustomControl(AOwner), HintFont(std::make_unique<TFont>()) {
    SetVisible(false);
    // 0xE0FFFF in the colour layout of blue, green, red is pale yellow. The clear brush lets text
    // draw without filling its cells.
    SetColor(0xE0FFFF);
    HintFont->SetColor(clBlack);
    GetCanvas()->GetBrush()->SetStyle(bsClear);
}

TIEHint::~TIEHint() = default;

void TIEHint::SetFont(TFont* Font) {
    if (!Font) return;
    HintFont->Assign(Font);
    GetCanvas()->SetFont(HintFont.get());
    Invalidate();
}

void TIEHint::SetText(const std::string& Text) {
    HintText = Text;
    TCanvas* canvas = GetCanvas();
    canvas->SetFont(HintFont.get());
    // Keeps the position. Text is measured with the hint font, which is what Paint uses, and the 4
    // pixels give room for the text at (2, 2).
    SetBounds(FLeft, FTop, canvas->TextWidth(Text) + 4, canvas->TextHeight(Text) + 4);
    Invalidate();
}

// Mouse messages go on to the parent with the point moved into its client area, so the hint is
// transparent to clicks, moves and the wheel (whose point is on the screen already).
void TIEHint::WndProc(TMessage& Message) {
    // This range also covers the button messages between move and wheel. Without a parent, the
    // message takes the normal route.
    if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MOUSEWHEEL && FParent) {
        LPARAM point = Message.LParam;
        if (Message.Msg != WM_MOUSEWHEEL)
            point = MAKELPARAM(int16_t(LOWORD(uintptr_t(point))) + FLeft,
                               int16_t(HIWORD(uintptr_t(point))) + FTop);
        Message.Result = FParent->Perform(Message.Msg, Message.WParam, point);
        return;
    }
    TCustomControl::WndProc(Message);
}

void TIEHint::Paint() {
    TCanvas* canvas = GetCanvas();
    RECT frame{0, 0, FWidth, FHeight};
    // The raised edge takes the client rectangle's outer ring. The font and clear brush are set
    // again because other code may have changed the canvas since construction.
    DrawEdge(canvas->GetHandle(), &frame, BDR_RAISEDOUTER, BF_RECT);
    canvas->SetFont(HintFont.get());
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->TextOut(2, 2, HintText);
}

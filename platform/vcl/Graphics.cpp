// Colours, pens, brushes, fonts and the canvas. The canvas keeps its pen, brush and font selected into
// its context and mirrors the font colour, brush colour and brush style into the text colour,
// background colour and background mode.
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/SysUtils.h"

namespace {

int32_t PenStyleCode(TPenStyle s) {
    // The table is indexed by the enum's value, so its entries must keep TPenStyle's order:
    // psClear (5) gives PS_NULL.
    static const int32_t codes[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                    PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    return codes[s];
}

int32_t PenModeRop2(TPenMode m) {
    // The same rule as for pen styles applies: pmCopy (4) gives R2_COPYPEN.
    static const int32_t codes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                    R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                    R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return codes[m];
}

// Clearing the handle after deleting it makes the next GetHandle build a new object from the
// current properties.
template <typename H> void Drop(H& handle) {
    if (handle) DeleteObject(handle);
    handle = nullptr;
}

} // namespace

COLORREF ColorToRGB(TColor Color) {
    // A system colour has its high bit set, so it is negative as int32, and its low byte is the
    // index passed to GetSysColor; clBtnFace gives GetSysColor(COLOR_BTNFACE). Any non-negative
    // value passes through as 0x00BBGGRR.
    if (Color < 0) return GetSysColor(Color & 0xFF);
    return COLORREF(Color);
}

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// TPen

TPen::~TPen() { Drop(FHandle); }

void TPen::Invalidate() {
    // Dropping the handle before Changed means an OnChange that asks for the handle, as a canvas
    // does to reselect, gets one built from the new values.
    Drop(FHandle);
    Changed();
}

void TPen::Assign(const TPersistent* Source) {
    if (auto* p = dynamic_cast<const TPen*>(Source)) {
        // The handle is not copied; Invalidate makes this pen build its own from the copied
        // values.
        FColor = p->FColor, FWidth = p->FWidth, FStyle = p->FStyle, FMode = p->FMode;
        Invalidate();
        return;
    }
    // Any source that is not a pen goes to the base Assign.
    TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
    if (FColor != Value) FColor = Value, Invalidate();
}
void TPen::SetWidth(int32_t Value) {
    // Negative widths are ignored and the current width kept.
    if (Value >= 0 && FWidth != Value) FWidth = Value, Invalidate();
}
void TPen::SetStyle(TPenStyle Value) {
    if (FStyle != Value) FStyle = Value, Invalidate();
}
void TPen::SetMode(TPenMode Value) {
    if (FMode != Value) FMode = Value, Invalidate();
}

HPEN TPen::GetHandle() {
    // The pen is built on first request, so several property changes in a row create only one pen.
    if (!FHandle) FHandle = CreatePen(PenStyleCode(FStyle), FWidth, ColorToRGB(FColor));
    return FHandle;
}

// TBrush

TBrush::~TBrush() { Drop(FHandle); }

void TBrush::Invalidate() {
    Drop(FHandle);
    Changed();
}

void TBrush::Assign(const TPersistent* Source) {
    if (auto* b = dynamic_cast<const TBrush*>(Source)) {
        // The pattern bitmap is shared by pointer, not copied; neither brush owns it.
        FColor = b->FColor, FStyle = b->FStyle, FBitmap = b->FBitmap;
        Invalidate();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // Giving a clear brush a colour makes it solid, so the new colour actually fills.
    if (FStyle == bsClear) FStyle = bsSolid;
    Invalidate();
}
void TBrush::SetStyle(TBrushStyle Value) {
    if (FStyle != Value) FStyle = Value, Invalidate();
}
void TBrush::SetBitmap(TBitmap* Value) {
    // This invalidates even when the same bitmap is set again, so a bitmap whose pixels changed
    // gives a fresh pattern.
    FBitmap = Value;
    Invalidate();
}

HBRUSH TBrush::GetHandle() {
    if (FHandle) return FHandle;
    // A non-empty pattern bitmap takes precedence over colour and style; an empty one counts as
    // none.
    if (FBitmap && !FBitmap->GetEmpty()) {
        FHandle = CreatePatternBrush(FBitmap->GetHandle());
    } else if (FStyle == bsSolid) {
        FHandle = CreateSolidBrush(ColorToRGB(FColor));
    } else if (FStyle == bsClear) {
        // A clear brush is a null brush that paints nothing.
        LOGBRUSH lb{BS_NULL, 0, 0};
        FHandle = CreateBrushIndirect(&lb);
    } else {
        // The hatch styles follow bsHorizontal in the order of the HS_ codes, so the offset is the
        // code: bsHorizontal gives 0 (HS_HORIZONTAL) and bsDiagCross gives 5 (HS_DIAGCROSS).
        FHandle = CreateHatchBrush(int32_t(FStyle) - int32_t(bsHorizontal), ColorToRGB(FColor));
    }
    return FHandle;
}

// TFont

TFont::~TFont() { Drop(FHandle); }

void TFont::Invalidate() {
    Drop(FHandle);
    Changed();
}

void TFont::Assign(const TPersistent* Source) {
    if (auto* f = dynamic_cast<const TFont*>(Source)) {
        FColor = f->FColor, FHeight = f->FHeight, FName = f->FName, FStyle = f->FStyle;
        FCharset = f->FCharset, FPitch = f->FPitch, FOrientation = f->FOrientation;
        FPixelsPerInch = f->FPixelsPerInch;
        Invalidate();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TFont::SetColor(TColor Value) {
    if (FColor != Value) FColor = Value, Invalidate();
}
void TFont::SetHeight(int32_t Value) {
    if (FHeight != Value) FHeight = Value, Invalidate();
}
// MulDiv rounds, so the default height -11 at 96 pixels per inch gives -MulDiv(-11, 72, 96) = 8
// points.
int32_t TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
// For example, 10 points at 96 pixels per inch gives Height = -MulDiv(10, 96, 72) = -13, a
// character height.
void TFont::SetSize(int32_t Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }
void TFont::SetName(const TFontName& Value) {
    // An empty name is ignored and the current face kept.
    if (!Value.empty() && FName != Value) FName = Value, Invalidate();
}
void TFont::SetStyle(TFontStyles Value) {
    if (!(FStyle == Value)) FStyle = Value, Invalidate();
}
void TFont::SetCharset(TFontCharset Value) {
    if (FCharset != Value) FCharset = Value, Invalidate();
}
void TFont::SetPitch(TFontPitch Value) {
    if (FPitch != Value) FPitch = Value, Invalidate();
}
void TFont::SetOrientation(int32_t Value) {
    if (FOrientation != Value) FOrientation = Value, Invalidate();
}

HFONT TFont::GetHandle() {
    if (FHandle) return FHandle;
    LOGFONT lf{};
    lf.lfHeight = FHeight;
    // Escapement and orientation take the same tenths of a degree, so the text line and the glyphs
    // turn together.
    lf.lfEscapement = lf.lfOrientation = FOrientation;
    // Bold maps only to FW_BOLD or FW_NORMAL; no other weights are produced.
    lf.lfWeight = FStyle.contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.contains(fsItalic);
    lf.lfUnderline = FStyle.contains(fsUnderline);
    lf.lfStrikeOut = FStyle.contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    // Text is drawn without anti-aliasing.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    // lf was zero-filled and at most LF_FACESIZE - 1 characters are copied, so the face name stays
    // null-terminated even when FName is longer.
    std::strncpy(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
    FHandle = CreateFontIndirect(&lf);
    return FHandle;
}

void TFont::SetHandle(HFONT Value) {
    LOGFONT lf{};
    // A null handle, or one whose description cannot be read in full, leaves the font unchanged.
    if (!Value || GetObject(Value, sizeof lf, &lf) != int32_t(sizeof lf)) return;
    FHeight = lf.lfHeight;
    FName = lf.lfFaceName;
    FOrientation = lf.lfEscapement;
    TFontStyles s;
    // Any weight from FW_BOLD up counts as bold, so reading back a font made by GetHandle keeps
    // its style.
    if (lf.lfWeight >= FW_BOLD) s += fsBold;
    if (lf.lfItalic) s += fsItalic;
    if (lf.lfUnderline) s += fsUnderline;
    if (lf.lfStrikeOut) s += fsStrikeOut;
    FStyle = s;
    FCharset = lf.lfCharSet;
    // Value itself is not kept. The current handle is dropped and the next GetHandle builds a new
    // font from the copied description. Colour, pitch and pixels per inch keep their values.
    Invalidate();
}

// TCanvas

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {
    // A change to the pen, brush or font drops that object's handle. When a context is set, the
    // new handles are selected and the text and background settings redone at once, so the next
    // drawing call uses them.
    auto reselect = [this](TObject*) {
        if (FHandle) SelectObjects();
    };
    FPen->OnChange = reselect;
    FBrush->OnChange = reselect;
    FFont->OnChange = reselect;
}

TCanvas::~TCanvas() { DeselectObjects(); }

void TCanvas::SelectObjects() {
    HGDIOBJ p = SelectObject(FHandle, FPen->GetHandle());
    HGDIOBJ b = SelectObject(FHandle, FBrush->GetHandle());
    HGDIOBJ f = SelectObject(FHandle, FFont->GetHandle());
    // The objects found in the context are recorded only on the first selection after a deselect.
    // This way DeselectObjects restores what the context held before the canvas used it, not a pen
    // from an earlier selection.
    if (!FOldPen) FOldPen = p, FOldBrush = b, FOldFont = f;
    SetROP2(FHandle, PenModeRop2(FPen->GetMode()));
    SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
    // Only a solid brush makes the background opaque in its colour; hatches and clear brushes leave
    // the background alone (and their background colour differs from the hatch colour).
    bool solid = FBrush->GetStyle() == bsSolid;
    // A non-solid brush gets the complement of its colour, in the low 24 bits, as background: a
    // red brush 0x0000FF gives 0xFFFF00.
    SetBkColor(FHandle, solid ? ColorToRGB(FBrush->GetColor()) : ~ColorToRGB(FBrush->GetColor()) & 0xFFFFFF);
    SetBkMode(FHandle, solid ? OPAQUE : TRANSPARENT);
}

void TCanvas::DeselectObjects() {
    // With no context or no saved objects nothing was selected, so there is nothing to restore.
    if (!FHandle || !FOldPen) return;
    SelectObject(FHandle, FOldPen);
    SelectObject(FHandle, FOldBrush);
    SelectObject(FHandle, FOldFont);
    FOldPen = FOldBrush = FOldFont = nullptr;
}

HDC TCanvas::GetHandle() {
    RequireHandle();
    return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    // The old context gets its own objects back before the canvas moves on. A null Value just
    // leaves the canvas without a context.
    DeselectObjects();
    FHandle = Value;
    if (FHandle) SelectObjects();
}

void TCanvas::RequireHandle() {
    // The base CreateHandle makes nothing, so a canvas that was given no context raises here.
    if (!FHandle) CreateHandle();
    if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::Lock() {
    // The mutex is recursive, so one thread may lock several times. Each Lock needs an Unlock on
    // the same thread, and the count only reports how many are held.
    FLock.lock();
    ++FLockCount;
}

void TCanvas::Unlock() {
    // The count is lowered before the mutex is released, so a thread that takes the lock next
    // never sees the previous holder's count.
    --FLockCount;
    FLock.unlock();
}

bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

TPoint TCanvas::GetPenPos() {
    RequireHandle();
    TPoint p;
    GetCurrentPositionEx(FHandle, &p);
    return p;
}

// Moving the pen draws nothing, so neither this nor MoveTo raises OnChanging or OnChange.
void TCanvas::SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }

TColor TCanvas::GetPixels(int32_t X, int32_t Y) {
    RequireHandle();
    return TColor(::GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixels(int32_t X, int32_t Y, TColor Value) {
    Paint([&] { ::SetPixel(FHandle, X, Y, ColorToRGB(Value)); });
}

TRect TCanvas::GetClipRect() {
    RequireHandle();
    TRect r;
    GetClipBox(FHandle, &r);
    return r;
}

void TCanvas::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                  int32_t Y4) {
    Paint([&] { ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4); });
}
void TCanvas::Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                    int32_t Y4) {
    Paint([&] { ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4); });
}
void TCanvas::Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                  int32_t Y4) {
    Paint([&] { ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4); });
}

namespace {
// Holds a canvas's lock for a scope.
struct CanvasLock {
    explicit CanvasLock(TCanvas* c) : canvas(c) { canvas->Lock(); }
    ~CanvasLock() { canvas->Unlock(); }
    CanvasLock(const CanvasLock&) = delete;
    CanvasLock& operator=(const CanvasLock&) = delete;
    TCanvas* canvas;
};
} // namespace

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    if (!Canvas) return;
    // The source canvas is locked inside Paint, after this canvas has raised OnChanging and made
    // sure of its handle. When the Dest and Source sizes differ, StretchBlt stretches the copy.
    Paint([&] {
        // Released however the copy ends: a source canvas that cannot draw raises.
        CanvasLock lock(Canvas);
        StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->GetHandle(),
                   Source.Left, Source.Top, Source.Width(), Source.Height(), uint32_t(FCopyMode));
    });
}

void TCanvas::Draw(int32_t X, int32_t Y, TGraphic* Graphic) {
    // A null or empty graphic returns before OnChanging, so no change is reported.
    if (!Graphic || Graphic->GetEmpty()) return;
    // The graphic is drawn at its own size: Bounds turns (X, Y) plus its width and height into a
    // rectangle.
    Paint([&] { Graphic->Draw(this, Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight())); });
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Paint([&] { Graphic->Draw(this, Rect); });
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    Paint([&] { ::DrawFocusRect(FHandle, &Rect); });
}
void TCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    Paint([&] { ::Ellipse(FHandle, X1, Y1, X2, Y2); });
}
void TCanvas::FillRect(const TRect& Rect) {
    Paint([&] { ::FillRect(FHandle, &Rect, FBrush->GetHandle()); });
}
void TCanvas::FrameRect(const TRect& Rect) {
    Paint([&] { ::FrameRect(FHandle, &Rect, FBrush->GetHandle()); });
}
void TCanvas::LineTo(int32_t X, int32_t Y) {
    Paint([&] { ::LineTo(FHandle, X, Y); });
}

void TCanvas::MoveTo(int32_t X, int32_t Y) {
    RequireHandle();
    MoveToEx(FHandle, X, Y, nullptr);
}

// The count is the vector's size, so an empty vector passes zero points.
void TCanvas::Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), int32_t(Points.size())); }
void TCanvas::Polygon(const TPoint* Points, int32_t Count) {
    Paint([&] { ::Polygon(FHandle, Points, Count); });
}
void TCanvas::Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), int32_t(Points.size())); }
void TCanvas::Polyline(const TPoint* Points, int32_t Count) {
    Paint([&] { ::Polyline(FHandle, Points, Count); });
}
void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    Paint([&] { ::Rectangle(FHandle, X1, Y1, X2, Y2); });
}
void TCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
    Paint([&] { ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3); });
}

void TCanvas::Refresh() {
    // Without a context nothing is selected. Otherwise deselecting and selecting again reapplies
    // the current objects and the text and background settings.
    if (!FHandle) return;
    DeselectObjects();
    SelectObjects();
}

TSize TCanvas::TextExtent(const std::string& Text) {
    RequireHandle();
    TSize s;
    GetTextExtentPoint32(FHandle, Text.c_str(), int32_t(Text.size()), &s);
    return s;
}

int32_t TCanvas::TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
int32_t TCanvas::TextWidth(const std::string& Text) { return TextExtent(Text).cx; }

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
    Paint([&] { ::TextOut(FHandle, X, Y, Text.c_str(), int32_t(Text.size())); });
    // After drawing, the pen moves to the end of the text on the same line: with X = 10 and a text
    // 40 pixels wide it stands at (50, Y). The move comes after Paint, so OnChange has already
    // been raised.
    MoveToEx(FHandle, X + TextWidth(Text), Y, nullptr);
}

void TCanvas::TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text) {
    // ETO_OPAQUE fills Rect with the context's background colour, which SelectObjects set to the
    // brush colour for a solid brush. A clear brush leaves the area under the text as it is.
    uint32_t options = ETO_CLIPPED | (FBrush->GetStyle() != bsClear ? uint32_t(ETO_OPAQUE) : 0u);
    Paint([&] { ::ExtTextOut(FHandle, X, Y, options, &Rect, Text.c_str(), int32_t(Text.size()), nullptr); });
}

// The bitmap and window helpers of the form controls.
#include "controls/FcUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

// Windowless controls paint in z-order onto their parent's surface, so when a control paints, the
// surface beneath it already holds the parent's background and every control below it.
void PaintParentBackground(TControl* Control, TCanvas* Canvas) {
    // Nothing is copied when there is no control, parent or canvas. It is also skipped when the
    // canvas is the parent's surface itself, where the background is already in place.
    if (!Control || !Control->GetParent() || !Canvas) return;
    TWinControl* parent = Control->GetParent();
    TCanvas* surface = parent->GetSurface()->GetCanvas();
    if (surface == Canvas) return;
    // The control's rectangle on the parent's surface goes to the canvas origin, so the canvas
    // must be in the control's coordinates.
    BitBlt(Canvas->GetHandle(), 0, 0, Control->GetWidth(), Control->GetHeight(), surface->GetHandle(),
           Control->GetLeft(), Control->GetTop(), SRCCOPY);
}

// Each destination pixel takes its source pixel by the nearest-pixel rule, unless that pixel has the key
// colour; this is what the classic mask-and-paint sequence leaves on the screen.
void KeyedStretchBlt(HDC DstDC, int32_t DstX, int32_t DstY, int32_t DstW, int32_t DstH, HDC SrcDC,
                     int32_t SrcX, int32_t SrcY, int32_t SrcW, int32_t SrcH, HPALETTE Palette,
                     COLORREF KeyColour) {
    // The palette is selected as a background palette for this call only, and the previous one is
    // restored. The key's top byte is cleared so that only its RGB part is compared.
    HPALETTE old = Palette ? SelectPalette(DstDC, Palette, true) : nullptr;
    TransparentBlt(DstDC, DstX, DstY, DstW, DstH, SrcDC, SrcX, SrcY, SrcW, SrcH, KeyColour & 0xFFFFFF);
    if (old) SelectPalette(DstDC, old, true);
}

void KeyedStretchBitmap(TCanvas* Dest, TBitmap* Bitmap, TColor KeyColour, int32_t DstX, int32_t DstY,
                        int32_t DstW, int32_t DstH, int32_t SrcX, int32_t SrcY, int32_t SrcW, int32_t SrcH) {
    if (!Dest || !Bitmap || Bitmap->GetEmpty()) return;
    // A width or height below 1 means the bitmap's own. The source rectangle is used only when its
    // width and height are both positive; otherwise the whole bitmap from 0,0 is used.
    if (DstW < 1) DstW = Bitmap->GetWidth();
    if (DstH < 1) DstH = Bitmap->GetHeight();
    if (SrcW < 1 || SrcH < 1) {
        SrcX = SrcY = 0;
        SrcW = Bitmap->GetWidth();
        SrcH = Bitmap->GetHeight();
    }
    TCanvas* src = Bitmap->GetCanvas();
    // The source canvas stays locked and OnChange stays detached while drawing. Both are restored
    // on the normal path and on the exception path.
    src->Lock();
    TGraphicsNotify saved = Bitmap->OnChange;
    Bitmap->OnChange = nullptr;
    try {
        HDC dst = Dest->GetHandle();
        // Colour bitmaps are shrunk by deleting rows and columns; monochrome bitmaps keep the
        // device context's stretch mode.
        if (!Bitmap->GetMonochrome()) SetStretchBltMode(dst, STRETCH_DELETESCANS);
        // clNone draws the whole rectangle with the destination's copy mode. clDefault takes the
        // bitmap's bottom-left pixel as the key, and a monochrome bitmap is always keyed on white.
        if (KeyColour == clNone) {
            StretchBlt(dst, DstX, DstY, DstW, DstH, src->GetHandle(), SrcX, SrcY, SrcW, SrcH,
                       Dest->GetCopyMode());
        } else {
            if (KeyColour == clDefault) KeyColour = src->GetPixels(0, Bitmap->GetHeight() - 1);
            const COLORREF key = Bitmap->GetMonochrome() ? RGB(255, 255, 255) : ColorToRGB(KeyColour);
            KeyedStretchBlt(dst, DstX, DstY, DstW, DstH, src->GetHandle(), SrcX, SrcY, SrcW, SrcH,
                            Bitmap->GetPalette(), key);
        }
    } catch (...) {
        Bitmap->OnChange = saved;
        src->Unlock();
        throw;
    }
    Bitmap->OnChange = saved;
    src->Unlock();
}

void KeyedStretchBitmapRect(TCanvas* Dest, int32_t DstX, int32_t DstY, int32_t DstW, int32_t DstH,
                            const TRect& SrcRect, TBitmap* Bitmap, TColor KeyColour) {
    KeyedStretchBitmap(Dest, Bitmap, KeyColour, DstX, DstY, DstW, DstH, SrcRect.Left, SrcRect.Top,
                       SrcRect.Width(), SrcRect.Height());
}

TBitmap* MakeDisabledBitmap(TBitmap* Bitmap, TColor MaskColour, TColor BackColour, TColor HighlightColour,
                            TColor ShadowColour, bool DrawHighlight) {
    // The result is a new 24-bit bitmap of the same size, owned by the caller; it is deleted if
    // building it throws.
    auto* result = new TBitmap;
    try {
        const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
        result->SetPixelFormat(pf24bit);
        result->SetSize(w, h);
        TCanvas* out = result->GetCanvas();
        out->GetBrush()->SetColor(BackColour);
        out->FillRect(Rect(0, 0, w, h));
        TCanvas* in = Bitmap->GetCanvas();
        const COLORREF mask = ColorToRGB(MaskColour) & 0xFFFFFF;
        // shape marks each pixel whose colour equals MaskColour. Both sides pass through
        // ColorToRGB with the top byte cleared, so a system colour constant matches its current
        // RGB value.
        std::vector<bool> shape(static_cast<size_t>(w) * static_cast<size_t>(std::max(h, 0)));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                shape[static_cast<size_t>(y) * w + x] = (ColorToRGB(in->GetPixels(x, y)) & 0xFFFFFF) == mask;
        const struct {
            bool on;
            TColor colour;
            int32_t offset;
        } passes[] = {{DrawHighlight, HighlightColour, 1}, {true, ShadowColour, 0}};
        for (const auto& pass : passes) {
            if (!pass.on) continue;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (shape[static_cast<size_t>(y) * w + x] && x + pass.offset < w && y + pass.offset < h)
                        out->SetPixels(x + pass.offset, y + pass.offset, pass.colour);
        }
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

TBitmap* MakeDisabledGlyph(TBitmap* Bitmap, TColor MaskColour) {
    return MakeDisabledBitmap(Bitmap, MaskColour, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void DrawImageEmbossed(TCustomImageList* ImageList, TCanvas* Canvas, int32_t X, int32_t Y, int32_t Index,
                       TColor HighlightColour, TColor ShadowColour, bool DrawHighlight) {
    // Nothing is drawn for a missing list or canvas, or for an index outside the list.
    if (!ImageList || !Canvas || Index < 0 || Index >= ImageList->GetCount()) return;
    const int32_t w = ImageList->GetWidth(), h = ImageList->GetHeight();
    TBitmap mask;
    mask.SetPixelFormat(pf24bit);
    mask.SetSize(w, h);
    // The list's mask for the image is drawn into a bitmap of the image size. Each mask pixel that
    // reads black (RGB 0) is painted onto Canvas at X, Y: the highlight one pixel down and right
    // first, then the shadow on top.
    ImageList->DrawMask(mask.GetCanvas(), 0, 0, Index);
    TCanvas* m = mask.GetCanvas();
    auto paint = [&](TColor colour, int32_t offset) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if ((ColorToRGB(m->GetPixels(x, y)) & 0xFFFFFF) == 0)
                    Canvas->SetPixels(X + x + offset, Y + y + offset, colour);
    };
    if (DrawHighlight) paint(HighlightColour, 1);
    paint(ShadowColour, 0);
}

std::string ShortenText(const std::string& Text, TCanvas* Canvas, int32_t MaxWidth) {
    std::string result = Text;
    const size_t len = Text.size();
    // Each pass keeps one byte fewer and appends three dots; the first pass drops two bytes. A
    // too-wide 5-byte text is tried at 3, 2, 1 and 0 bytes, and the dots alone are returned even
    // if still too wide. A text that fits comes back unchanged. Canvas must not be null.
    for (size_t n = 2; n - 1 <= len && Canvas->TextWidth(result) > MaxWidth; ++n) {
        size_t keep = len >= n ? len - n : 0;
        // Never cut inside a UTF-8 character.
        while (keep > 0 && (static_cast<unsigned char>(Text[keep]) & 0xC0) == 0x80)
            --keep;
        result = Text.substr(0, keep) + "...";
    }
    return result;
}

void DiscardMessage(HWND Window, uint32_t MessageId) {
    TMsg msg;
    // At most one waiting message with this id is removed. A WM_QUIT taken this way is posted
    // again with its exit code, so the application still ends.
    if (!PeekMessage(&msg, Window, MessageId, MessageId, PM_REMOVE)) return;
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int32_t>(msg.wParam));
}

bool IsOwnWindowActive() { return Screen && Screen->GetActiveForm() != nullptr; }

void ShowNotImplemented() {
    if (Screen) Screen->SetCursor(crDefault);
    Application->MessageBox("Function not yet implemented", Application->GetTitle(),
                            MB_OK | MB_ICONINFORMATION);
    Abort();
}

int32_t RectWidth(const TRect& R) { return R.Right - R.Left; }
int32_t RectHeight(const TRect& R) { return R.Bottom - R.Top; }

// The 0x02 high byte makes a palette-relative COLORREF, matched to the nearest colour of the
// selected palette; red, 0x0000FF, becomes 0x020000FF.
COLORREF PaletteRelative(TColor Colour) { return (ColorToRGB(Colour) & 0xFFFFFF) | 0x02000000; }

void* ZeroedAlloc(int64_t Size) {
    // Zero or negative sizes give null. The block comes zero-filled and is released with
    // ReleaseAlloc.
    if (Size <= 0) return nullptr;
    return std::calloc(static_cast<size_t>(Size), 1);
}

void ReleaseAlloc(void*& Pointer) {
    // The pointer is set to null, so a second release does nothing.
    if (!Pointer) return;
    std::free(Pointer);
    Pointer = nullptr;
}

bool SameBytes(const void* A, const void* B, size_t Count) {
    // A count of 0 counts as equal without passing the pointers to memcmp, so they may then be
    // null.
    return Count == 0 || std::memcmp(A, B, Count) == 0;
}

void* OffsetPointer(void* Pointer, ptrdiff_t Bytes) { return static_cast<uint8_t*>(Pointer) + Bytes; }

void CopyBytes(void* Dest, const void* Source, size_t Count) {
    // memmove allows overlapping ranges; a zero count leaves both pointers unused.
    if (Count) std::memmove(Dest, Source, Count);
}

// Characters up to code 32 are blanks. Leading blanks and empty quote pairs are skipped. A token
// then runs to the next blank outside quotes, with the quote marks left out: a "b c" d yields a, b
// c and d. An unclosed quote runs to the end. Characters past kMaxCommandToken are dropped but
// still passed over, and the position after the token is returned.
size_t NextCommandToken(std::string_view Text, size_t Position, std::string& Token) {
    Token.clear();
    const size_t n = Text.size();
    auto blank = [&](size_t i) { return static_cast<unsigned char>(Text[i]) <= 32; };
    while (Position < n &&
           (blank(Position) || (Text[Position] == '"' && Position + 1 < n && Text[Position + 1] == '"')))
        Position += blank(Position) ? 1 : 2;
    while (Position < n && !blank(Position)) {
        if (Text[Position] == '"') {
            ++Position;
            while (Position < n && Text[Position] != '"') {
                if (Token.size() < kMaxCommandToken) Token += Text[Position];
                ++Position;
            }
            if (Position < n) ++Position;
            continue;
        }
        if (Token.size() < kMaxCommandToken) Token += Text[Position];
        ++Position;
    }
    return Position;
}

int32_t CommandTokenCount(const std::string& Text) {
    int32_t count = 0;
    std::string token;
    // Counting stops at the first empty token, which NextCommandToken gives once only blanks
    // remain.
    for (size_t pos = NextCommandToken(Text, 0, token); !token.empty();
         pos = NextCommandToken(Text, pos, token))
        ++count;
    return count;
}

void CommandToken(const std::string& Text, int32_t N, std::string& Token) {
    size_t pos = 0;
    // N counts from 0. If there are fewer tokens, Token ends empty.
    for (int32_t i = 0; i <= N; ++i) {
        pos = NextCommandToken(Text, pos, Token);
        if (Token.empty()) return;
    }
}

namespace {

// A token holding a character the tokenizer splits on must be quoted to come back as one token.
bool NeedsQuotes(const std::string& Token) {
    return std::any_of(Token.begin(), Token.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

void SplitProgramAndArgs(const std::string& Text, std::string& First, std::string& Rest) {
    First.clear();
    Rest.clear();
    // The text is read through a NUL-terminated copy, so anything after an embedded NUL is
    // ignored.
    const std::unique_ptr<char[]> copy = DuplicateText(Text);
    const std::string_view line(copy.get());
    std::string token;
    size_t pos = NextCommandToken(line, 0, token);
    if (token.empty()) return;
    First = token;
    // The remaining tokens are joined by single spaces and quoted again when they hold blanks: "x
    // y.exe" -a "b c" gives First x y.exe and Rest -a "b c".
    for (pos = NextCommandToken(line, pos, token); !token.empty(); pos = NextCommandToken(line, pos, token)) {
        if (!Rest.empty()) Rest += ' ';
        Rest += NeedsQuotes(token) ? "\"" + token + "\"" : token;
    }
}

std::unique_ptr<char[]> DuplicateText(const std::string& Text) {
    // The caller owns the copy, which holds the text's bytes and a trailing NUL.
    auto buffer = std::make_unique<char[]>(Text.size() + 1);
    std::memcpy(buffer.get(), Text.data(), Text.size());
    buffer[Text.size()] = '\0';
    return buffer;
}

// The glyph engine: state pictures built once per glyph into shared image lists, and the layout and
// drawing of a face (glyph, caption, drop-down mark).
#include <algorithm>

#include "controls/FcCommon.h"
#include "controls/FcCtrls.h"
#include "controls/FcUtils.h"

// The one shared cache of glyph lists; the first TFcButtonGlyph creates it, and a destructor
// deletes it once the cache reports empty.
TGlyphCache* gGlyphCache = nullptr;

namespace {

// Resolves system colours to plain RGB and drops the top byte, so two colours compare equal when
// their red, green and blue match.
uint32_t RgbOf(TColor c) { return ColorToRGB(c) & 0xFFFFFF; }

// A scratch bitmap of the given size with the button-face brush.
std::unique_ptr<TBitmap> Scratch(int32_t W, int32_t H, TColor Fill) {
    // Callers later either key on the fill colour (button face) or draw a mask over it (white), so
    // every pixel starts as that colour.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->GetCanvas()->GetBrush()->SetColor(Fill);
    b->SetSize(W, H);
    b->GetCanvas()->FillRect(Rect(0, 0, W, H));
    return b;
}

} // namespace

// --- TGlyphList and TGlyphCache ----------------------------------------------------------------------

TGlyphList::TGlyphList(int32_t AWidth, int32_t AHeight) : TImageList(nullptr, AWidth, AHeight) {}

// Hands out the lowest free slot; for example, with FUsedSlots {true, false, true} it returns 1. A
// blank white image is appended to the list only when no slot is free, so the list and FUsedSlots
// keep the same length.
int32_t TGlyphList::AcquireSlot() {
    const auto free = std::find(FUsedSlots.begin(), FUsedSlots.end(), false);
    int32_t index = static_cast<int32_t>(free - FUsedSlots.begin());
    if (free == FUsedSlots.end()) {
        auto blank = Scratch(GetWidth(), GetHeight(), clWhite);
        Add(blank.get(), nullptr);
        FUsedSlots.push_back(false);
        index = static_cast<int32_t>(FUsedSlots.size()) - 1;
    }
    FUsedSlots[static_cast<size_t>(index)] = true;
    return index;
}

// The slot is overwritten with Replace rather than added, so a released index is reused and the
// image list never shrinks. FUsedCount counts the slots in use for TGlyphCache::GiveBack.
int32_t TGlyphList::AddWithMask(TBitmap* Image, TBitmap* Mask) {
    const int32_t index = AcquireSlot();
    Replace(index, Image, Mask);
    ++FUsedCount;
    return index;
}

// Like AddWithMask, but the mask is made from every pixel of KeyColour in Image.
int32_t TGlyphList::AddKeyed(TBitmap* Image, TColor KeyColour) {
    const int32_t index = AcquireSlot();
    ReplaceMasked(index, Image, KeyColour);
    ++FUsedCount;
    return index;
}

// Indexes that are out of range or already free are ignored, so releasing a slot twice does not
// lower FUsedCount twice.
void TGlyphList::ReleaseSlot(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(FUsedSlots.size()) ||
        !FUsedSlots[static_cast<size_t>(Index)])
        return;
    FUsedSlots[static_cast<size_t>(Index)] = false;
    --FUsedCount;
}

// Every glyph of a given size shares one list. The search runs from the newest list, and a size
// not yet seen gets a new list at the end.
TGlyphList* TGlyphCache::ListFor(int32_t Width, int32_t Height) {
    for (auto it = FLists.rbegin(); it != FLists.rend(); ++it)
        if ((*it)->GetWidth() == Width && (*it)->GetHeight() == Height) return it->get();
    FLists.push_back(std::make_unique<TGlyphList>(Width, Height));
    return FLists.back().get();
}

// A list is destroyed only when none of its slots is in use, so a list still holding another
// glyph's pictures stays; a null list is ignored.
void TGlyphCache::GiveBack(TGlyphList* List) {
    if (!List || List->GetUsedCount() != 0) return;
    std::erase_if(FLists, [List](const auto& l) { return l.get() == List; });
}

// --- TFcButtonGlyph: state pictures ------------------------------------------------------------------

TFcButtonGlyph::TFcButtonGlyph() : FOriginal(std::make_unique<TBitmap>()) {
    if (!gGlyphCache) gGlyphCache = new TGlyphCache;
    // Any change to the source bitmap, including the Assign in SetGlyphBitmap, drops the built
    // pictures through SourceChanged.
    FOriginal->OnChange = [this](TObject*) { SourceChanged(); };
}

TFcButtonGlyph::~TFcButtonGlyph() {
    // The handler is cleared first so that destroying the bitmap does not call SourceChanged on an
    // object being torn down. The slots are released afterwards, and the shared cache goes with
    // the last of them.
    FOriginal->OnChange = nullptr;
    FOriginal.reset();
    ReleaseStateGlyphs();
    if (gGlyphCache && gGlyphCache->IsEmpty()) {
        delete gGlyphCache;
        gGlyphCache = nullptr;
    }
}

// Slots are released before the copy. Assigning a bitmap then runs SourceChanged through OnChange,
// while the null case empties the source and calls SourceChanged directly.
void TFcButtonGlyph::SetGlyphBitmap(TBitmap* Bitmap) {
    ReleaseStateGlyphs();
    if (Bitmap) {
        FOriginal->Assign(Bitmap);
    } else {
        FOriginal->SetSize(0, 0);
        SourceChanged();
    }
}

// Zero and the current count are ignored. Any other count drops the built pictures, since each one
// was cut from the source at the old frame width.
void TFcButtonGlyph::SetGlyphCount(int32_t N) {
    if (N == FNumGlyphs || N == 0) return;
    ReleaseStateGlyphs();
    FNumGlyphs = N;
}

// Every state index goes back to -1, meaning not yet built. The list is then offered back to the
// cache, which keeps it while other glyphs still use it.
void TFcButtonGlyph::ReleaseStateGlyphs() {
    for (int32_t& i : FIndexs) {
        if (i >= 0 && FGlyphList) FGlyphList->ReleaseSlot(i);
        i = -1;
    }
    if (gGlyphCache) gGlyphCache->GiveBack(FGlyphList);
    FGlyphList = nullptr;
}

// A glyph bitmap whose width is a whole multiple of its height holds that many frames (at most five).
void TFcButtonGlyph::SourceChanged() {
    ReleaseStateGlyphs();
    const int32_t w = FOriginal->GetWidth(), h = FOriginal->GetHeight();
    if (h > 0) {
        FTransparentColor = FOriginal->GetTransparentColor() & ~0x02000000;
        // Width 80 and height 16 give five frames. Width 96 gives six, more than five, so the
        // whole bitmap counts as one frame. Width 20 is not a multiple of 16, so the previous
        // count stays.
        if (w % h == 0) FNumGlyphs = w / h > 5 ? 1 : std::max(w / h, 1);
    }
    if (OnChange) OnChange(this);
}

// The transparent colour and the button face colour pass through unchanged so the keyed mask still
// drops them. Other colours become a weighted grey whose weights 77, 150 and 29 sum to 256; for
// example, red (255, 0, 0) gives 77 * 255 >> 8 = 76, and white stays 255.
TColor TFcButtonGlyph::GreyOf(TColor Colour) const {
    if (Colour == FTransparentColor || RgbOf(Colour) == RgbOf(clBtnFace)) return Colour;
    const uint32_t c = RgbOf(Colour);
    const uint32_t grey = (77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8;
    return TColor(RGB(uint8_t(grey), uint8_t(grey), uint8_t(grey)));
}

int32_t TFcButtonGlyph::StateGlyph(TButtonFaceState State) {
    // A down picture needs a third frame, so with fewer frames the up picture is used and shared
    // with the down state.
    if (State == bfsDown && FNumGlyphs < 3) State = bfsUp;
    if (State > bfsInactive) return -1;
    if (FIndexs[State] != -1) return FIndexs[State];
    const int32_t w = FOriginal->GetWidth(), h = FOriginal->GetHeight();
    if (w == 0 || h == 0 || FOriginal->GetEmpty()) return -1;
    // A 64-pixel-wide source of four frames gives frames 16 pixels wide; a source narrower than
    // its frame count gives 0 and no picture.
    const int32_t fw = w / std::max(FNumGlyphs, 1);
    if (fw == 0) return -1;
    // The list is chosen on first use from the frame size and kept until ReleaseStateGlyphs.
    if (!FGlyphList) FGlyphList = gGlyphCache->ListFor(fw, h);
    auto scratch = Scratch(fw, h, clBtnFace);
    // The state's ordinal picks the frame, and a state with no frame of its own takes frame 0.
    const int32_t frame = State >= FNumGlyphs ? 0 : State;
    auto copyFrame = [&](int32_t n) {
        scratch->GetCanvas()->CopyRect(Rect(0, 0, fw, h), FOriginal->GetCanvas(),
                                       Rect(n * fw, 0, (n + 1) * fw, h));
    };
    int32_t slot = -1;
    switch (State) {
    case bfsUp:
    case bfsDown:
    case bfsExclusive:
        copyFrame(frame);
        slot = FGlyphList->AddKeyed(scratch.get(), FTransparentColor);
        break;
    case bfsDisabled:
        // A separate disabled frame is used as it is. A single-frame source is instead embossed
        // and keyed on the button face colour rather than the transparent colour.
        if (FNumGlyphs > 1) {
            copyFrame(frame);
            slot = FGlyphList->AddKeyed(scratch.get(), FTransparentColor);
        } else {
            std::unique_ptr<TBitmap> embossed(MakeDisabledGlyph(FOriginal.get(), clBlack));
            slot = FGlyphList->AddKeyed(embossed.get(), TColor(RgbOf(clBtnFace)));
        }
        break;
    case bfsInactive:
        // A fifth frame is used as the inactive picture. Otherwise the source is greyed pixel by
        // pixel, and since x stays below fw this reads frame 0.
        if (FNumGlyphs == 5) {
            copyFrame(frame);
        } else {
            TCanvas* src = FOriginal->GetCanvas();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < fw; ++x)
                    scratch->GetCanvas()->SetPixels(x, y, GreyOf(src->GetPixels(x, y)));
        }
        slot = FGlyphList->AddKeyed(scratch.get(), FTransparentColor);
        break;
    }
    FIndexs[State] = slot;
    return slot;
}

// Uses the same FIndexs cache and list as StateGlyph but takes its pictures from an image list.
// The list is sized from the image list, and bfsDown always shares the up picture.
int32_t TFcButtonGlyph::ImageStateGlyph(TButtonFaceState State, TCustomImageList* ImageList, int32_t Index) {
    if (State == bfsDown) State = bfsUp;
    if (State > bfsInactive) return -1;
    if (FIndexs[State] != -1) return FIndexs[State];
    if (!ImageList || ImageList->GetWidth() == 0 || ImageList->GetHeight() == 0 || ImageList->GetCount() == 0)
        return -1;
    const int32_t w = ImageList->GetWidth(), h = ImageList->GetHeight();
    if (!FGlyphList) FGlyphList = gGlyphCache->ListFor(w, h);
    int32_t slot = -1;
    if (State == bfsDisabled) {
        // The disabled picture is embossed onto a face-coloured scratch bitmap and keyed on that
        // colour.
        auto scratch = Scratch(w, h, clBtnFace);
        DrawImageEmbossed(ImageList, scratch->GetCanvas(), 0, 0, Index, clBtnHighlight, clBtnShadow, true);
        slot = FGlyphList->AddKeyed(scratch.get(), TColor(RgbOf(clBtnFace)));
    } else if (State == bfsInactive) {
        // The inactive picture is the image drawn over the button face and then greyed. GreyOf
        // leaves face pixels alone, so the key still matches them.
        auto scratch = Scratch(w, h, clBtnFace);
        ImageList->Draw(scratch->GetCanvas(), 0, 0, Index);
        TCanvas* c = scratch->GetCanvas();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                c->SetPixels(x, y, GreyOf(c->GetPixels(x, y)));
        slot = FGlyphList->AddKeyed(scratch.get(), TColor(RgbOf(clBtnFace)));
    } else {
        // The remaining states copy both the image and its separately drawn mask into the slot, so
        // transparency comes from the image list's mask rather than a key colour.
        auto scratch = Scratch(w, h, clWhite);
        ImageList->Draw(scratch->GetCanvas(), 0, 0, Index);
        auto mask = Scratch(w, h, clWhite);
        ImageList->DrawMask(mask->GetCanvas(), 0, 0, Index);
        slot = FGlyphList->AddWithMask(scratch.get(), mask.get());
    }
    FIndexs[State] = slot;
    return slot;
}

// Returns the size drawn, or an empty size when there is no source or no picture; DrawFaceEx uses
// this size to place the drop mark.
TSize TFcButtonGlyph::DrawStateGlyph(TCanvas* Canvas, int32_t X, int32_t Y, TButtonFaceState State) {
    if (FOriginal->GetEmpty() || FOriginal->GetWidth() == 0 || FOriginal->GetHeight() == 0) return {};
    const int32_t slot = StateGlyph(State);
    if (slot < 0) return {};
    FGlyphList->Draw(Canvas, X, Y, slot);
    return {FGlyphList->GetWidth(), FGlyphList->GetHeight()};
}

// Only the inactive state goes through the cache. The disabled picture is embossed straight onto
// the canvas, and the other states are drawn from the image list directly. The size returned is
// the image list's, even when the inactive slot could not be built.
TSize TFcButtonGlyph::DrawStateImage(TCanvas* Canvas, int32_t X, int32_t Y, TButtonFaceState State,
                                     TCustomImageList* ImageList, int32_t Index) {
    if (!ImageList || Index < 0 || Index >= ImageList->GetCount()) return {};
    if (State == bfsDisabled) {
        DrawImageEmbossed(ImageList, Canvas, X, Y, Index, clBtnHighlight, clBtnShadow, true);
    } else if (State == bfsInactive) {
        const int32_t slot = ImageStateGlyph(bfsInactive, ImageList, Index);
        if (slot >= 0) FGlyphList->Draw(Canvas, X, Y, slot);
    } else {
        ImageList->Draw(Canvas, X, Y, Index);
    }
    return {ImageList->GetWidth(), ImageList->GetHeight()};
}

// --- TFcButtonGlyph: layout and drawing --------------------------------------------------------------

std::string TFcButtonGlyph::FitCaption(TCanvas* Canvas, const std::string& Caption, size_t MaxLength,
                                       int32_t Width) const {
    // With word wrap the text is only cut to MaxLength, and DrawText breaks it. Otherwise each
    // line is shortened to Width on its own.
    std::string result = Caption.substr(0, MaxLength);
    if (FWordWrap) return result;
    std::string joined;
    size_t start = 0;
    // Using start <= size lets the piece after a final line break count as an empty line; for
    // example, "A\n" gives "A", "\r\n" and "", and the trim below brings it back to "A".
    while (start <= result.size()) {
        size_t end = result.find('\n', start);
        if (end == std::string::npos) end = result.size();
        std::string line = result.substr(start, end - start);
        // Lines are split on "\n" alone, so a "\r" before it is removed here, and every break is
        // written back as "\r\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        joined += ShortenText(line, Canvas, Width);
        if (end < result.size()) joined += "\r\n";
        start = end + 1;
    }
    while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\r' || joined.back() == '\n'))
        joined.pop_back();
    // The second cut is needed because turning "\n" into "\r\n" can push the text past MaxLength.
    return joined.substr(0, MaxLength);
}

// All divisions truncate towards zero, as the layout rules are written.
void TFcButtonGlyph::LayoutFace(TCanvas* Canvas, const TRect& Client, std::string& Caption,
                                TButtonLayout Layout, int32_t Margin, int32_t Spacing, bool DrawMark,
                                TPoint& GlyphPos, TRect& TextBounds, uint32_t TextFlags,
                                TCustomImageList* ImageList, int32_t ImageIndex) {
    // The glyph and caption are placed along x for left and right layouts and along y for top and
    // bottom, and centred on the other axis. A Margin or Spacing of -1 means it is worked out
    // below. Positions are computed relative to Client and shifted into its coordinates at the
    // end.
    const TSize client{Client.Width(), Client.Height()};
    TSize glyph{};
    // An image list is used only when its width and the index are valid; otherwise the glyph is
    // one frame of the source bitmap.
    if (ImageList && ImageList->GetWidth() > 0 && ImageIndex >= 0 && ImageIndex < ImageList->GetCount())
        glyph = {ImageList->GetWidth(), ImageList->GetHeight()};
    else if (!FOriginal->GetEmpty())
        glyph = {FOriginal->GetWidth() / std::max(FNumGlyphs, 1), FOriginal->GetHeight()};
    const bool sideways = Layout == blGlyphLeft || Layout == blGlyphRight;
    TSize room = sideways ? TSize{client.cx - glyph.cx, client.cy} : TSize{client.cx, client.cy - glyph.cy};
    int32_t& along = sideways ? room.cx : room.cy;
    if (Margin != -1) along -= Margin;
    if (Spacing != -1) along -= Spacing;
    // The drop mark takes 9 pixels along a sideways layout.
    if (sideways && DrawMark) along -= 9;
    // Negative room is clamped to zero, so a client smaller than the glyph leaves the caption no
    // width to fit into.
    room = {std::max(room.cx, 0), std::max(room.cy, 0)};
    // The caption is cut to 255 characters and fitted to the room's width, and the caller gets the
    // shortened text back through the reference.
    Caption = FitCaption(Canvas, Caption, 255, room.cx);
    TRect text{};
    if (!Caption.empty()) {
        // DT_CALCRECT measures the text instead of drawing it, keeping the given width; the result
        // is then clamped to the room.
        text = Rect(0, 0, room.cx, 0);
        uint32_t flags =
            TextFlags | DT_CALCRECT | DT_CENTER | DT_VCENTER | (FWordWrap ? uint32_t(DT_WORDBREAK) : 0u);
        DrawText(Canvas->GetHandle(), Caption.c_str(), -1, &text, flags);
        text.Bottom = std::min(text.Bottom, text.Top + room.cy);
        text.Right = std::min(text.Right, text.Left + room.cx);
    }
    TSize textSize{text.Width(), text.Height()};
    // With no glyph, or with the glyph on the left, the mark follows the text and widens it by 9.
    // Otherwise the mark follows the glyph and widens it by 6.
    if (DrawMark) {
        if (glyph.cx == 0 || glyph.cy == 0 || Layout == blGlyphLeft)
            textSize.cx += 9;
        else if (glyph.cx > 0)
            glyph.cx += 6;
    }
    TPoint textPos;
    if (sideways) {
        // Halves truncate; for example, a client 101 high and a glyph 15 high give 50 - 7 = 43.
        GlyphPos.Y = client.cy / 2 - glyph.cy / 2;
        textPos.Y = client.cy / 2 - textSize.cy / 2;
    } else {
        GlyphPos.X = client.cx / 2 - glyph.cx / 2;
        textPos.X = client.cx / 2 - textSize.cx / 2;
    }
    const int32_t clientAlong = sideways ? client.cx : client.cy;
    const int32_t glyphAlong = sideways ? glyph.cx : glyph.cy;
    const int32_t textAlong = sideways ? textSize.cx : textSize.cy;
    // With only a glyph or only text there is no gap. This also turns an automatic spacing into 0,
    // so the Margin branch below centres the lone item.
    if (textAlong == 0 || glyphAlong == 0) Spacing = 0;
    // Take clientAlong 100, glyph 16 and text 40. With both automatic, margin and spacing are (100
    // - 56) / 3 = 14. With only the margin automatic and spacing 4, the margin is 50 - 60 / 2 =
    // 20. With only the spacing automatic and margin 4, the spacing is (100 - 20) / 2 - 20 = 20.
    if (Margin == -1 && Spacing == -1) {
        Margin = (clientAlong - (glyphAlong + textAlong)) / 3;
        Spacing = Margin;
    } else if (Margin == -1) {
        Margin = clientAlong / 2 - (glyphAlong + Spacing + textAlong) / 2;
    } else if (Spacing == -1) {
        Spacing = (clientAlong - (Margin + glyphAlong)) / 2 - textAlong / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
        GlyphPos.X = Margin;
        textPos.X = GlyphPos.X + glyph.cx + Spacing;
        break;
    case blGlyphRight:
        // For a right or bottom glyph, the margin is measured from the far edge and the text is
        // placed before the glyph.
        GlyphPos.X = client.cx - Margin - glyph.cx;
        textPos.X = GlyphPos.X - Spacing - textSize.cx;
        break;
    case blGlyphTop:
        GlyphPos.Y = Margin;
        textPos.Y = GlyphPos.Y + glyph.cy + Spacing;
        break;
    case blGlyphBottom:
        GlyphPos.Y = client.cy - Margin - glyph.cy;
        textPos.Y = GlyphPos.Y - Spacing - textSize.cy;
        break;
    }
    // Both points are shifted from client-relative values into Client's coordinates.
    GlyphPos = {GlyphPos.X + Client.Left, GlyphPos.Y + Client.Top};
    textPos = {textPos.X + Client.Left, textPos.Y + Client.Top};
    // TextBounds uses the measured text size, without the extra width added for the mark.
    TextBounds = Rect(textPos.X, textPos.Y, textPos.X + text.Width(), textPos.Y + text.Height());
}

// Lays out the face, then draws the glyph, caption and mark in that order. The caption is drawn as
// fitted by LayoutFace, and the returned rectangle is where it went.
TRect TFcButtonGlyph::DrawFaceEx(TCanvas* Canvas, const TRect& Client, const std::string& Caption,
                                 TButtonLayout Layout, int32_t Margin, int32_t Spacing, bool DrawMark,
                                 TCustomImageList* ImageList, int32_t ImageIndex, TButtonFaceState State,
                                 uint32_t TextFlags) {
    std::string caption = Caption;
    TPoint glyphPos;
    TRect text;
    LayoutFace(Canvas, Client, caption, Layout, Margin, Spacing, DrawMark, glyphPos, text, TextFlags,
               ImageList, ImageIndex);
    // Uses the same test as LayoutFace, so the glyph drawn is the one that was measured.
    const bool useList =
        ImageList && ImageList->GetWidth() > 0 && ImageIndex >= 0 && ImageIndex < ImageList->GetCount();
    const TSize drawn = useList ? DrawStateImage(Canvas, glyphPos.X, glyphPos.Y, State, ImageList, ImageIndex)
                                : DrawStateGlyph(Canvas, glyphPos.X, glyphPos.Y, State);
    DrawCaption(Canvas, caption, text, State, TextFlags);
    if (DrawMark) {
        TPoint mark;
        // With a glyph and any layout other than left, the mark sits one pixel right of the drawn
        // glyph, centred on its height. Otherwise it goes three pixels after the text; with an
        // empty caption it goes at (Left + Right - 7) / 2, which centres the seven-pixel-wide mark
        // in Client.
        if (Layout != blGlyphLeft && (FOriginal->GetWidth() > 0 || useList)) {
            mark = {glyphPos.X + drawn.cx + 1, glyphPos.Y + drawn.cy / 2};
        } else {
            mark.X = !caption.empty() ? text.Right + 3 : (Client.Left + Client.Right - 7) / 2;
            mark.Y = text.Top + text.Height() / 2;
        }
        DrawDropMark(Canvas, mark.X, mark.Y, State);
    }
    return text;
}

// Draws from the glyph's own bitmap only, passing no image list.
TRect TFcButtonGlyph::DrawFace(TCanvas* Canvas, const TRect& Client, const std::string& Caption,
                               TButtonLayout Layout, int32_t Margin, int32_t Spacing, bool DrawMark,
                               TButtonFaceState State, uint32_t TextFlags) {
    return DrawFaceEx(Canvas, Client, Caption, Layout, Margin, Spacing, DrawMark, nullptr, -1, State,
                      TextFlags);
}

void TFcButtonGlyph::DrawCaption(TCanvas* Canvas, const std::string& Caption, TRect R, TButtonFaceState State,
                                 uint32_t TextFlags) {
    // The clear brush and transparent background mode leave the face behind the text visible; the
    // brush is set back to solid at the end.
    Canvas->GetBrush()->SetStyle(bsClear);
    const std::string text = Caption.substr(0, 255);
    const uint32_t flags = TextFlags | DT_VCENTER | (FWordWrap ? uint32_t(DT_WORDBREAK) : 0u);
    HDC dc = Canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    // A disabled caption is drawn twice: a highlight copy one pixel down and right, then the
    // shadow-coloured text on top.
    if (State == bfsDisabled) {
        TRect shifted = Rect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
        SetTextColor(dc, ColorToRGB(clBtnHighlight));
        DrawText(dc, text.c_str(), -1, &shifted, flags);
        SetTextColor(dc, ColorToRGB(clBtnShadow));
    } else {
        SetTextColor(dc, ColorToRGB(Canvas->GetFont()->GetColor()));
    }
    DrawText(dc, text.c_str(), -1, &R, flags);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

// A downward triangle: seven pixels wide at Y - 1, then five, three and one.
void TFcButtonGlyph::DrawDropMark(TCanvas* Canvas, int32_t X, int32_t Y, TButtonFaceState State) {
    // Row r covers x + r to x + 6 - r, so the rows are 7, 5, 3 and 1 pixels wide; for example, row
    // 2 fills x + 2 to x + 4.
    auto triangle = [Canvas](int32_t x, int32_t y, TColor colour) {
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t i = row; i < 7 - row; ++i)
                Canvas->SetPixels(x + i, y - 1 + row, colour);
    };
    // A disabled mark repeats the caption's two-colour treatment: highlight offset by one pixel,
    // shadow on top.
    if (State == bfsDisabled) {
        triangle(X + 1, Y + 1, clBtnHighlight);
        triangle(X, Y, clBtnShadow);
    } else {
        triangle(X, Y, clBtnText);
    }
}

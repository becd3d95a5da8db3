// Buttons with a glyph: TBitBtn, a push button that shows a bitmap beside (or above, below) its caption,
// with the standard kinds (OK, Cancel, Help, ...) that bring their caption, glyph and modal result; and
// TSpeedButton, a windowless button with a glyph that never takes the focus and can stay down.
//
// Events on programmatic changes, as the framework raises them:
//   Kind, Glyph, Layout, Margin, Spacing, NumGlyphs   no event (a repaint)
//   Click() / clicked / Enter / Escape                OnClick (as TButton); bkClose closes the form
//   TSpeedButton Down, Flat, Glyph, GroupIndex        no event (a repaint)
//   TSpeedButton Click() / clicked                    a grouped button goes down (or up, with AllowAllUp,
//                                                     when it was down), then OnClick
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/StdCtrls.h"

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// The looks of a glyph's frames, in the order frames sit side by side in a glyph bitmap.
enum TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonStyle : uint8_t { bsAutoDetect, bsWin31, bsNew };
enum TBitBtnKind : uint8_t {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
using TNumGlyphs = int32_t;

class TBitBtn : public TButton {
  public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    TBitBtnKind GetKind() const { return FKind; }
    // A kind other than bkCustom sets the caption, the modal result, Default or Cancel, and shows the
    // kind's own glyph while Glyph is empty.
    void SetKind(TBitBtnKind Value);
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    // Frames side by side in Glyph: up, disabled, down, exclusive (a width that is a multiple of the
    // height sets it when the glyph is assigned).
    TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    // Pixels from the edge to the glyph; -1 centres glyph and caption together.
    int32_t GetMargin() const { return FMargin; }
    void SetMargin(int32_t Value);
    // Pixels between glyph and caption; -1 spreads them evenly.
    int32_t GetSpacing() const { return FSpacing; }
    void SetSpacing(int32_t Value);
    void Click() override;
    // Where the glyph and the caption go inside Client (caption rectangle of the given text size).
    void LayoutFace(const TRect& Client, TSize GlyphSize, TSize TextSize, TPoint& GlyphPos,
                    TRect& TextRect) const;

  protected:
    void Paint() override;

  private:
    // The glyph shown: the user's, or the kind's own; null for none.
    TBitmap* ShownGlyph();
    std::unique_ptr<TBitmap> FGlyph;
    std::unique_ptr<TBitmap> FKindGlyph;
    TBitBtnKind FKind = bkCustom;
    TNumGlyphs FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int32_t FMargin = -1;
    int32_t FSpacing = 4;
};

class TSpeedButton : public TGraphicControl {
  public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // A width that is a multiple of the height (up to 4) sets NumGlyphs.
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TNumGlyphs Value);
    // Flat: no frame until the mouse is over the button.
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    // Buttons of one parent with the same GroupIndex above 0 are down one at a time; with AllowAllUp
    // the one down can go up too.
    int32_t GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t Value) { FGroupIndex = Value; }
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool GetDown() const { return FDown; }
    // Going down lets the group's other buttons up; going up needs AllowAllUp (or no group).
    void SetDown(bool Value);
    void Click() override;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

  private:
    std::unique_ptr<TBitmap> FGlyph;
    TNumGlyphs FNumGlyphs = 1;
    bool FFlat = false;
    int32_t FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FPressed = false;
    bool FHot = false;
};

// Draws frame Index of a glyph bitmap (NumGlyphs frames side by side) at X, Y: pixels of the colour of
// the bitmap's bottom-left pixel stay transparent. A disabled look without a frame of its own is the
// shape embossed in the button highlight and shadow colours.
void DrawGlyphFrame(TCanvas* Canvas, int32_t X, int32_t Y, TBitmap* Glyph, int32_t NumGlyphs,
                    TButtonState State);

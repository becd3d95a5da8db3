// The speed button of the form controls and the glyph engine behind its face. TFcButtonGlyph lays a
// glyph and a caption out in a rectangle and draws them in five face states; the state pictures are made
// once per glyph and kept in image lists of one image size (TGlyphList) that the process-wide
// gGlyphCache hands out. TFcSpeedButton is a windowless push button with a flat look that lights up under
// the mouse, a greyed picture while inactive, an attached drop-down menu, groups, transparency and
// auto-repeat. The file-name edit (ToolEdit) embeds one.
//
// Events on programmatic changes:
//   Glyph, NumGlyphs, Layout, Margin, Spacing, Flat, ...   no event (a repaint)
//   Down := v                                             no event; other buttons of the group go up
//   Click()                                               OnClick (the form's ModalResult takes the
//                                                         button's first)
//   mouse enter / leave                                   OnMouseEnter / OnMouseLeave
//   linked action changes                                 no event; a grouped button's Down follows the
//                                                         action's Checked
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

enum TButtonFaceState : uint8_t { bfsUp, bfsDisabled, bfsDown, bfsExclusive, bfsInactive };
enum TFcDropDownMenuPos : uint8_t { dmpBottom, dmpRight };
using TFcNumGlyphs = int32_t; // 1 to 5

// The framework's control message that tells the buttons of a group that one went down.
constexpr uint32_t CM_GROUPBUTTONDOWN = CM_BASE + 81;
constexpr uint32_t CM_SYSCOLORCHANGE = CM_BASE + 36;

// An image list whose slots are handed out and given back; a given-back slot is reused by the next add.
class TGlyphList : public TImageList {
  public:
    TGlyphList(int32_t AWidth, int32_t AHeight);
    int32_t AcquireSlot();
    int32_t AddWithMask(TBitmap* Image, TBitmap* Mask);
    int32_t AddKeyed(TBitmap* Image, TColor KeyColour);
    void ReleaseSlot(int32_t Index);
    int32_t GetUsedCount() const { return FUsedCount; }

  private:
    std::vector<bool> FUsedSlots;
    int32_t FUsedCount = 0;
};

class TGlyphCache : public TObject {
  public:
    // The list of this image size, searched from the newest; a new one is made when none matches.
    TGlyphList* ListFor(int32_t Width, int32_t Height);
    // Frees List when no slot of it is used any more.
    void GiveBack(TGlyphList* List);
    bool IsEmpty() const { return FLists.empty(); }
    int32_t GetCount() const { return static_cast<int32_t>(FLists.size()); }

  private:
    std::vector<std::unique_ptr<TGlyphList>> FLists;
};

// Made by the first glyph engine and freed when the last one goes with the cache empty.
extern TGlyphCache* gGlyphCache;

class TFcButtonGlyph : public TObject {
  public:
    TFcButtonGlyph();
    ~TFcButtonGlyph() override;

    TBitmap* GetGlyph() const { return FOriginal.get(); }
    void SetGlyphBitmap(TBitmap* Bitmap);
    int32_t GetGlyphCount() const { return FNumGlyphs; }
    void SetGlyphCount(int32_t N);
    TColor GetTransparentColor() const { return FTransparentColor; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TGlyphList* GetGlyphList() const { return FGlyphList; }

    void ReleaseStateGlyphs();
    // The slot of State's picture in the glyph list, built on first need; -1 when none can be built.
    int32_t StateGlyph(TButtonFaceState State);
    int32_t ImageStateGlyph(TButtonFaceState State, TCustomImageList* ImageList, int32_t Index);
    TSize DrawStateGlyph(TCanvas* Canvas, int32_t X, int32_t Y, TButtonFaceState State);
    TSize DrawStateImage(TCanvas* Canvas, int32_t X, int32_t Y, TButtonFaceState State,
                         TCustomImageList* ImageList, int32_t Index);
    // Where glyph and caption go in Client (Caption is shortened to the room); see the algorithm in
    // FcCtrls_glyph.cpp.
    void LayoutFace(TCanvas* Canvas, const TRect& Client, std::string& Caption, TButtonLayout Layout,
                    int32_t Margin, int32_t Spacing, bool DrawMark, TPoint& GlyphPos, TRect& TextBounds,
                    uint32_t TextFlags, TCustomImageList* ImageList, int32_t ImageIndex);
    TRect DrawFaceEx(TCanvas* Canvas, const TRect& Client, const std::string& Caption, TButtonLayout Layout,
                     int32_t Margin, int32_t Spacing, bool DrawMark, TCustomImageList* ImageList,
                     int32_t ImageIndex, TButtonFaceState State, uint32_t TextFlags);
    TRect DrawFace(TCanvas* Canvas, const TRect& Client, const std::string& Caption, TButtonLayout Layout,
                   int32_t Margin, int32_t Spacing, bool DrawMark, TButtonFaceState State,
                   uint32_t TextFlags);
    // Caption (at most MaxLength characters) with every line shortened to Width unless word wrap is on.
    std::string FitCaption(TCanvas* Canvas, const std::string& Caption, size_t MaxLength,
                           int32_t Width) const;
    void DrawCaption(TCanvas* Canvas, const std::string& Caption, TRect R, TButtonFaceState State,
                     uint32_t TextFlags);
    // The small downward triangle of a button with a drop-down menu.
    void DrawDropMark(TCanvas* Canvas, int32_t X, int32_t Y, TButtonFaceState State);

    TNotifyEvent OnChange;

  private:
    void SourceChanged();
    TColor GreyOf(TColor Colour) const;
    std::unique_ptr<TBitmap> FOriginal;
    TGlyphList* FGlyphList = nullptr;
    int32_t FIndexs[5] = {-1, -1, -1, -1, -1};
    TColor FTransparentColor = clFuchsia;
    int32_t FNumGlyphs = 1;
    bool FWordWrap = false;
    TAlignment FAlignment = taCenter;
};

// The inner rectangle left by the button's frame; see the table in FcCtrls.cpp.
TRect DrawFaceFrame(TCanvas* Canvas, const TRect& Client, bool Pressed, bool Flat, TButtonStyle Style);

class TFcSpeedButton : public TGraphicControl {
  public:
    explicit TFcSpeedButton(TComponent* AOwner);
    ~TFcSpeedButton() override;

    TBitmap* GetGlyph() const { return FGlyph->GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TFcNumGlyphs GetNumGlyphs() const { return FGlyph->GetGlyphCount(); }
    void SetNumGlyphs(TFcNumGlyphs Value);
    bool GetWordWrap() const { return FGlyph->GetWordWrap(); }
    void SetWordWrap(bool Value);
    TAlignment GetAlignment() const { return FGlyph->GetAlignment(); }
    void SetAlignment(TAlignment Value);
    int32_t GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t Value);
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    TButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TButtonStyle Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int32_t GetSpacing() const { return FSpacing; }
    void SetSpacing(int32_t Value);
    int32_t GetMargin() const { return FMargin; }
    void SetMargin(int32_t Value);
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetMarkDropDown() const { return FMarkDropDown; }
    void SetMarkDropDown(bool Value);
    TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* Value);
    TFcDropDownMenuPos GetMenuPosition() const { return FMenuPosition; }
    void SetMenuPosition(TFcDropDownMenuPos Value) { FMenuPosition = Value; }
    bool GetGrayedInactive() const { return FGrayedInactive; }
    void SetGrayedInactive(bool Value);
    bool GetAllowTimer() const { return FAllowTimer; }
    void SetAllowTimer(bool Value);
    uint16_t GetInitPause() const { return FInitPause; }
    void SetInitPause(uint16_t Value) { FInitPause = Value; }
    uint16_t GetRepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(uint16_t Value) { FRepeatInterval = Value; }
    TButtonFaceState GetFaceState() const { return FState; }
    bool GetMouseInButton() const { return FMouseInControl; }
    TFcButtonGlyph* GetGlyphEngine() const { return FGlyph.get(); }

    void Click() override;
    // Shows the drop-down menu at Point (client coordinates); true when it was shown.
    bool OpenDropDown(TPoint Point, bool Manual);
    TPoint DropDownAnchor() const;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void Paint() override;
    virtual void PaintFace(TCanvas* Canvas, const TRect& R, TButtonFaceState State, bool DrawMark);
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void DblClick() override;
    virtual void MouseEntered();
    virtual void MouseLeft();
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Beyond the control's own properties: a grouped button goes down as the action is checked (while
    // linking, only when it is up), and an empty glyph takes the action's picture from its list.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    // The look state the paint uses (bfsInactive for a flat button without the mouse over it).
    TButtonFaceState LookState() const;

  private:
    void CopyActionImage(TCustomImageList* Images, int32_t Index);
    void FinishPress(TMouseButton Button, int32_t X, int32_t Y);
    void RepeatTick();
    void RefreshHover();
    void NotifyGroup();
    void GroupButtonDown(TMessage& Message);
    bool Inside(int32_t X, int32_t Y) const { return X >= 0 && X < FWidth && Y >= 0 && Y <= FHeight; }

    int32_t FGroupIndex = 0;
    TButtonStyle FStyle = bsAutoDetect;
    std::unique_ptr<TFcButtonGlyph> FGlyph;
    std::unique_ptr<TBitmap> FFace;
    bool FDown = false;
    bool FDragging = false;
    bool FFlat = false;
    bool FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphTop;
    int32_t FSpacing = 1;
    int32_t FMargin = -1;
    TModalResult FModalResult = mrNone;
    bool FTransparent = false;
    bool FMarkDropDown = true;
    TPopupMenu* FDropDownMenu = nullptr;
    TFcDropDownMenuPos FMenuPosition = dmpBottom;
    bool FGrayedInactive = true;
    bool FMenuTracking = false;
    TTimer* FRepeatTimer = nullptr;
    bool FAllowTimer = false;
    uint16_t FInitPause = 500;
    uint16_t FRepeatInterval = 100;
    TButtonFaceState FState = bfsUp;
};

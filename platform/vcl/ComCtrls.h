// The tool bar: TToolBar lays its TToolButton children out in a row (buttons of one size, separators,
// drop-down buttons with their menu), draws them flat or raised with glyphs from an image list, and
// never takes the keyboard focus, so keys keep going to the form.
//
// Events on programmatic changes, as the framework raises them:
//   TToolButton.Down, Style, ImageIndex, Enabled, Caption   no event (only a repaint)
//   TToolButton clicked with the mouse                      OnClick (a check button toggles Down first);
//                                                            the arrow part of a drop-down button shows
//                                                            DropdownMenu instead and raises no OnClick
//   TToolBar.ButtonWidth, ButtonHeight, Images, Flat, ...   no event (layout and repaint)
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"

class TCustomImageList;
class TPopupMenu;
class TMenuItem;
class TToolBar;

enum TToolButtonStyle : uint8_t { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
enum TEdgeBorder : uint8_t { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = Set<TEdgeBorder>;
enum TEdgeStyle : uint8_t { esNone, esRaised, esLowered };

class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);

    TToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    int32_t GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool GetWrap() const { return FWrap; }
    void SetWrap(bool Value);
    // The position among the tool bar's buttons.
    int32_t GetIndex() const;
    // True while the mouse is over a flat button (it then shows its raised frame).
    bool GetHot() const { return FHot; }
    // Shows the drop-down menu under the button; true when it has one.
    bool CheckMenuDropdown();
    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

public:
    void SetParent(TWinControl* AParent) override;

private:
    TToolBar* ToolBar() const;
    bool InArrow(int32_t X) const;
    TToolButtonStyle FStyle = tbsButton;
    int32_t FImageIndex = -1;
    TPopupMenu* FDropdownMenu = nullptr;
    bool FDown = false;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FWrap = false;
    bool FHot = false;
    bool FPressed = false;
};

class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* AOwner);

    int32_t GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int32_t Value);
    int32_t GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int32_t Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    TEdgeBorders GetEdgeBorders() const { return FEdgeBorders; }
    void SetEdgeBorders(TEdgeBorders Value);
    TEdgeStyle GetEdgeInner() const { return FEdgeInner; }
    void SetEdgeInner(TEdgeStyle Value);
    TEdgeStyle GetEdgeOuter() const { return FEdgeOuter; }
    void SetEdgeOuter(TEdgeStyle Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetDisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    TCustomImageList* GetHotImages() const { return FHotImages; }
    void SetHotImages(TCustomImageList* Value);
    bool GetShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool Value);
    int32_t GetIndent() const { return FIndent; }
    void SetIndent(int32_t Value);

    int32_t GetButtonCount() const { return static_cast<int32_t>(FButtons.size()); }
    TToolButton* GetButton(int32_t Index) const { return FButtons.at(static_cast<size_t>(Index)); }
    // Lays the buttons out again (after a style, size or visibility change).
    void ArrangeButtons();
    // The width a separator button takes.
    static constexpr int32_t SeparatorWidth = 8;
    static constexpr int32_t DropDownWidth = 14;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) const override;
    void AlignControls(TControl* AControl) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool NoFocus() const override { return true; }

private:
    friend class TToolButton;
    void AddButton(TToolButton* Button);
    void RemoveButton(TToolButton* Button);
    int32_t EdgeSize(TEdgeBorder Edge) const;

    int32_t FButtonWidth = 23;
    int32_t FButtonHeight = 22;
    bool FFlat = false;
    TEdgeBorders FEdgeBorders{ebTop};
    TEdgeStyle FEdgeInner = esRaised;
    TEdgeStyle FEdgeOuter = esLowered;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    TCustomImageList* FHotImages = nullptr;
    bool FShowCaptions = false;
    int32_t FIndent = 0;
    bool FArranging = false;
    std::vector<TToolButton*> FButtons;
};

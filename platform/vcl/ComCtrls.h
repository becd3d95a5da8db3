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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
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

// --- Pages, ranges and lists ---------------------------------------------------------------------------
//
// Events on programmatic changes, as the framework raises them:
//   TPageControl.ActivePage / ActivePageIndex   no event
//   TPageControl tab clicked, Ctrl+Tab          OnChanging (may refuse), then OnChange
//   TTrackBar.Position := p                     OnChange when the position changes (clamped to Min..Max)
//   TTrackBar.Min, Max                          OnChange when they move the position
//   TTrackBar moved by the user (mouse, keys)   OnChange for each new position
//   TUpDown.Position := p                       no event; the Associate's text follows
//   TUpDown arrow clicked                       OnChanging (may refuse), then OnClick with the arrow
//   TProgressBar.Position, StepIt, StepBy       no event (a repaint)
//   TListItem.Selected := v                     OnSelectItem(Item, v) when it changes
//   TListView selection changed by the user     OnSelectItem for each item deselected, then selected
//   TListItems.Add, Delete, Clear, Caption      no event (a sorted view places the item anew)

class TPageControl;
class TTimer;
class TListView;
class TListItems;

class TTabSheet : public TWinControl {
  public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    int32_t GetPageIndex() const;
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    void SetText(const std::string& Value) override;

  protected:
    void CMMouseEnter(TMessage& Message) override;

  private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
enum TTabPosition : uint8_t { tpTop, tpBottom };

// Tabs in one row along the top (or bottom) edge; the active sheet fills the rest. A row longer than the
// control shows two arrow buttons at its right end that scroll it by one tab; the active tab is scrolled
// into view whenever a page becomes active. With HotTrack the caption of the tab under the mouse is drawn
// in the hot-light colour.
class TPageControl : public TCustomControl {
  public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    int32_t GetPageCount() const { return static_cast<int32_t>(FPages.size()); }
    TTabSheet* GetPage(int32_t Index) const { return FPages.at(static_cast<size_t>(Index)); }
    TTabSheet* GetActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* Value);
    int32_t GetActivePageIndex() const;
    void SetActivePageIndex(int32_t Value);
    // The area the sheets fill.
    TRect DisplayRect() const;
    // The rectangle of a visible tab where the scrolled row puts it (left of the control for a tab
    // scrolled past, under the arrows or beyond them for one not reached yet), empty for a hidden one.
    TRect TabRect(int32_t Index) const;
    // Whether the visible tab lies wholly in the part of the row that is shown.
    bool IsTabShown(int32_t Index) const;
    // The arrow button that scrolls the row forward (or back), empty while the row fits the control.
    TRect ScrollButtonRect(bool GoForward) const;
    // Activates the next (or previous) visible page as the user does with Ctrl+Tab.
    void SelectNextPage(bool GoForward);
    TTabPosition GetTabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition Value);
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value);

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void AlignControls(TControl* AControl) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void CMMouseLeave(TMessage& Message) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

  private:
    friend class TTabSheet;
    // The visible tabs as the row lays them out: their page indices and left and right edges, the
    // first tab in view, the last one that may come first, and where the shown part of the row ends;
    // the row's top edge and height.
    struct TTabRow {
        std::vector<int32_t> pages, left, right;
        int32_t first = 0, lastFirst = 0, limit = 0, top = 0, height = 0;
        int32_t arrows = 0; // the left edge of the arrow buttons, the control's width without them
        bool scrolls = false;
        int32_t Find(int32_t PageIndex) const;
    };
    TTabRow TabRow() const;
    TRect ScrollButtonRect(const TTabRow& Row, bool GoForward) const;
    // The page whose tab is in view at X, Y, -1 for none.
    int32_t TabAt(const TTabRow& Row, int32_t X, int32_t Y) const;
    void SetHotTab(int32_t Index);
    void ScrollTabs(int32_t First);
    void ScrollTabIntoView(int32_t Index);
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    // The user's change of page: asks OnChanging, activates, raises OnChange.
    void ChangeActivePage(TTabSheet* Page);
    int32_t TabHeight() const;
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    int32_t FFirstTab = 0;      // the first tab in view, counted among the visible tabs
    int32_t FPressedArrow = -1; // the scroll arrow held down: 0 back, 1 forward, -1 none
    int32_t FHotTab = -1;       // the page whose tab is under the mouse while HotTrack is on
    TTabPosition FTabPosition = tpTop;
    bool FHotTrack = false;
};

enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };
enum TTickMark : uint8_t { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle : uint8_t { tsNone, tsAuto, tsManual };

class TTrackBar : public TCustomControl {
  public:
    explicit TTrackBar(TComponent* AOwner);
    int32_t GetMin() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t GetMax() const { return FMax; }
    void SetMax(int32_t Value);
    int32_t GetPosition() const { return FPosition; }
    void SetPosition(int32_t Value);
    int32_t GetFrequency() const { return FFrequency; }
    void SetFrequency(int32_t Value);
    TTickMark GetTickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMark Value);
    TTickStyle GetTickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle Value);
    TTrackBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value);
    int32_t GetLineSize() const { return FLineSize; }
    void SetLineSize(int32_t Value) { FLineSize = Value; }
    int32_t GetPageSize() const { return FPageSize; }
    void SetPageSize(int32_t Value) { FPageSize = Value; }
    int32_t GetThumbLength() const { return FThumbLength; }
    void SetThumbLength(int32_t Value);
    // The pixel along the channel where position Value lies, and the position nearest a pixel.
    int32_t PositionToPixel(int32_t Value) const;
    int32_t PixelToPosition(int32_t Pixel) const;
    // The positions that carry a tick mark: every Frequency from Min, and Max.
    std::vector<int32_t> TickPositions() const;

    TNotifyEvent OnChange;

  protected:
    virtual void Changed();
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  private:
    TRect ThumbRect() const;
    int32_t Along(int32_t X, int32_t Y) const { return FOrientation == trHorizontal ? X : Y; }
    int32_t FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1;
    TTickMark FTickMarks = tmBottomRight;
    TTickStyle FTickStyle = tsAuto;
    TTrackBarOrientation FOrientation = trHorizontal;
    int32_t FLineSize = 1, FPageSize = 2, FThumbLength = 20;
    bool FDragging = false;
};

// The arrow of an up-down control (prefixed apart from the media player's btNext and btPrev, which
// share the global namespace with it).
enum TUDBtnType : uint8_t { udbNext, udbPrev };
enum TUDOrientation : uint8_t { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

namespace platform::detail {
enum TArrowDirection : uint8_t { adLeft, adRight, adUp, adDown };
// A raised button in R (sunken while Pressed) with a small triangle pointing in Direction, grey when
// the button is disabled; the up-down control and the page control's scroll arrows share it.
void DrawArrowButton(TCanvas* Canvas, const TRect& R, TArrowDirection Direction, bool Pressed, bool Enabled);
} // namespace platform::detail

// Two arrow buttons that step Position between Min and Max; held down they repeat.
class TUpDown : public TCustomControl {
  public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;
    int32_t GetMin() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t GetMax() const { return FMax; }
    void SetMax(int32_t Value);
    int32_t GetPosition() const { return FPosition; }
    void SetPosition(int32_t Value);
    int32_t GetIncrement() const { return FIncrement; }
    void SetIncrement(int32_t Value) { FIncrement = Value; }
    bool GetWrap() const { return FWrap; }
    void SetWrap(bool Value) { FWrap = Value; }
    TUDOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation Value);
    // The control whose text shows the position (an edit beside the arrows).
    TWinControl* GetAssociate() const { return FAssociate; }
    void SetAssociate(TWinControl* Value);
    // Steps as a click on the arrow does.
    void Step(TUDBtnType Button);

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    void ShowPosition();
    int32_t FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FWrap = false;
    TUDOrientation FOrientation = udVertical;
    TWinControl* FAssociate = nullptr;
    int32_t FPressed = -1; // the arrow held down, -1 none
    TTimer* FRepeat = nullptr;
};

enum TProgressBarOrientation : uint8_t { pbHorizontal, pbVertical };

class TProgressBar : public TCustomControl {
  public:
    explicit TProgressBar(TComponent* AOwner);
    int32_t GetMin() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t GetMax() const { return FMax; }
    void SetMax(int32_t Value);
    int32_t GetPosition() const { return FPosition; }
    void SetPosition(int32_t Value);
    int32_t GetStep() const { return FStep; }
    void SetStep(int32_t Value) { FStep = Value; }
    // Advances by Step (by Delta), wrapping to Min past Max as the common control does.
    void StepIt();
    void StepBy(int32_t Delta);
    bool GetSmooth() const { return FSmooth; }
    void SetSmooth(bool Value);
    TProgressBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation Value);

  protected:
    void Paint() override;

  private:
    int32_t FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
    bool FSmooth = false;
    TProgressBarOrientation FOrientation = pbHorizontal;
};

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType : uint8_t { stNone, stData, stText, stBoth };

class TListColumn : public TPersistent {
  public:
    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t Value);

  private:
    friend class TListColumns;
    TListView* FOwner = nullptr;
    std::string FCaption;
    int32_t FWidth = 50;
};

class TListColumns : public TPersistent {
  public:
    TListColumn* Add();
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    TListColumn* GetItem(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void Clear();

  private:
    friend class TListView;
    TListView* FOwner = nullptr;
    std::vector<std::unique_ptr<TListColumn>> FItems;
};

class TListItem : public TPersistent {
  public:
    ~TListItem() override;
    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    // Texts of the columns after the first.
    TStrings* GetSubItems() const { return FSubItems.get(); }
    bool GetSelected() const { return FSelected; }
    void SetSelected(bool Value);
    int32_t GetIndex() const;
    void* GetData() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    TListView* GetListView() const { return FOwner; }
    void Delete();

  private:
    friend class TListItems;
    friend class TListView;
    TListItem();
    TListView* FOwner = nullptr;
    std::string FCaption;
    std::unique_ptr<TStringList> FSubItems;
    bool FSelected = false;
    void* FData = nullptr;
};

class TListItems : public TPersistent {
  public:
    ~TListItems() override;
    TListItem* Add();
    TListItem* Insert(int32_t Index);
    void Delete(int32_t Index);
    void Clear();
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    TListItem* GetItem(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    int32_t IndexOf(const TListItem* Item) const;
    // Changes between the two calls reach the window once, at the end.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

  private:
    friend class TListView;
    friend class TListItem;
    TListView* FOwner = nullptr;
    std::vector<std::unique_ptr<TListItem>> FItems;
    int32_t FUpdateCount = 0;
};

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;

namespace platform::qt {
class GridPeer;
}

// A list of items with columns, shown in report style (a header and one row per item) by a native grid.
// The framework keeps the items, their order (sorted by caption with SortType stText or stBoth) and the
// selection.
class TListView : public TWinControl {
  public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;
    TListColumns* GetColumns() const { return FColumns.get(); }
    TListItems* GetItems() const { return FItems.get(); }
    TViewStyle GetViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle Value) { FViewStyle = Value; }
    bool GetGridLines() const { return FGridLines; }
    void SetGridLines(bool Value);
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool GetRowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool Value);
    TSortType GetSortType() const { return FSortType; }
    void SetSortType(TSortType Value);
    // The first selected item, or null; the number selected.
    TListItem* GetSelected() const;
    int32_t GetSelCount() const;
    int32_t GetItemIndex() const;
    void SetItemIndex(int32_t Value);
    // Orders the items by caption (case-insensitive, ties case-sensitive).
    void AlphaSort();
    // The item at a client point, or null.
    TListItem* GetItemAt(int32_t X, int32_t Y) const;

    TLVSelectItemEvent OnSelectItem;

  protected:
    void CreateHandle() override;
    void Dispatch(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;

  private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumn;
    friend class TListColumns;
    struct Client;
    void ColumnsChanged();
    void ItemsChanged();
    void SelectionToPeer();
    void UserSelectionChanged();
    void ItemSelected(TListItem* Item, bool Selected);
    std::unique_ptr<Client> FClient;
    std::unique_ptr<platform::qt::GridPeer> FPeer;
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    TViewStyle FViewStyle = vsIcon;
    bool FGridLines = false, FMultiSelect = false, FRowSelect = false, FReadOnly = false;
    bool FShowColumnHeaders = true;
    TSortType FSortType = stNone;
};

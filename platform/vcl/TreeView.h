// The framework's tree view, drawn by us in the classic look: nodes with text, images (normal,
// selected, overlay and state images), expand buttons that may show before a node has children (so
// children can be read when it is first expanded), lines, selection, sorting with a compare function,
// scrolling, keys, check boxes and editing a node's text in place.
//
// Events on programmatic changes, as the framework raises them:
//   Selected := node, Node.Selected := true    OnChanging (may refuse), then OnChange
//   Node.Expand / Expanded := true             OnExpanding (through CanExpand, may refuse), OnExpanded
//   Node.Collapse / Expanded := false          OnCollapsing (through CanCollapse), OnCollapsed
//   Node.Delete, Items.Clear                   OnDeletion for each node (not while the tree is freed);
//                                              deleting the selected node selects a neighbour: OnChange
//   Node.Text, ImageIndex, HasChildren, ...    none (repaint)
//   Node.EditText, F2, a slow second click     OnEditing (may refuse); Enter or leaving: OnEdited
//                                              (may change the text) and the node takes it; Escape: none
//
// Custom drawing, on every paint while one of its handlers is assigned: OnCustomDraw then
// OnAdvancedCustomDraw (cdPrePaint) before anything; for each shown node OnCustomDrawItem then
// OnAdvancedCustomDrawItem (cdPrePaint), the node's default painting with the Canvas font and brush
// they leave, OnAdvancedCustomDrawItem (cdPostPaint); after the last node OnAdvancedCustomDraw
// (cdPostPaint). DefaultDraw false skips the default painting (and the post-paint stage) of the tree or
// of that node; PaintImages false leaves out the node's image and overlay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

class TCustomImageList;
class TCustomTreeView;
class TTreeNodes;
class TTreeNode;
class TTimer;
class TTreeEdit;

using TTVCompare = std::function<int32_t(TTreeNode* Node1, TTreeNode* Node2, intptr_t Data)>;

enum THitTest : uint8_t {
    htAbove,
    htBelow,
    htNowhere,
    htOnItem,
    htOnButton,
    htOnIcon,
    htOnIndent,
    htOnLabel,
    htOnRight,
    htOnStateIcon,
    htToLeft,
    htToRight,
};
using THitTests = Set<THitTest>;

enum TCustomDrawTarget : uint8_t { dtControl, dtItem, dtSubItem };
// The tree paints its background with its frame, so the erase stages never come.
enum TCustomDrawStage : uint8_t { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
// A node's state as custom drawing sees it: cdsSelected for the selected node, with cdsFocused while the
// tree has the focus; cdsHot for the node under the mouse while HotTrack is on; cdsDisabled while the
// tree is disabled; cdsChecked for a checked node of a tree with check boxes.
enum TCustomDrawStateItem : uint8_t {
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
    cdsMarked,
    cdsIndeterminate,
};
using TCustomDrawState = Set<TCustomDrawStateItem>;

class TTreeNode : public TPersistent {
  public:
    explicit TTreeNode(TTreeNodes* AOwner);
    // Frees the children first; the tree forgets the node.
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& GetText() const { return FText; }
    void SetText(const std::string& Value);
    void* GetData() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    int32_t GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    int32_t GetSelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int32_t Value);
    // -1: none; otherwise an overlay of the image list (TCustomImageList::Overlay).
    int32_t GetOverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int32_t Value);
    // -1: none; otherwise an image of the tree's state images (1 unchecked, 2 checked with check boxes).
    int32_t GetStateIndex() const { return FStateIndex; }
    void SetStateIndex(int32_t Value);
    // The expand button shows while this is true, with or without children; adding a child sets it,
    // deleting the last child clears it.
    bool GetHasChildren() const { return FHasChildren; }
    void SetHasChildren(bool Value);
    bool GetExpanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    bool GetSelected() const;
    void SetSelected(bool Value);
    bool GetDeleting() const { return FDeleting; }

    TTreeNode* GetParent() const { return FParent; }
    int32_t GetCount() const { return static_cast<int32_t>(FChildren.size()); }
    TTreeNode* GetItem(int32_t Index) const;
    int32_t GetIndex() const;
    int32_t GetLevel() const;
    int32_t GetAbsoluteIndex() const;
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in depth-first order, whether shown or not.
    TTreeNode* GetNext() const;
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    bool HasAsParent(const TTreeNode* Value) const;
    // Every ancestor is expanded.
    bool IsVisible() const;
    TTreeNodes* GetOwner() const { return FOwner; }
    TCustomTreeView* GetTreeView() const;

    // The node's row, or with TextOnly the rectangle of its text, in client coordinates.
    TRect DisplayRect(bool TextOnly) const;
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    // Expands the ancestors and scrolls the node into view.
    void MakeVisible();
    // Frees the node (and its children).
    void Delete();
    void DeleteChildren();
    bool EditText();
    void EndEdit(bool Cancel);
    // Orders the children with SortProc (null: the tree's OnCompare, else the texts); equal ones keep
    // their order.
    bool CustomSort(const TTVCompare& SortProc, intptr_t Data, bool Recurse = false);
    bool AlphaSort(bool Recurse = false) { return CustomSort(nullptr, 0, Recurse); }

  private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    void Changed();

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    std::vector<TTreeNode*> FChildren;
    std::string FText;
    void* FData = nullptr;
    int32_t FImageIndex = 0;
    int32_t FSelectedIndex = 0;
    int32_t FOverlayIndex = -1;
    int32_t FStateIndex = -1;
    bool FHasChildren = false;
    bool FExpanded = false;
    bool FDeleting = false;
    bool FAnnounced = false; // the tree has been told of the deletion
};

class TTreeNodes : public TPersistent {
  public:
    explicit TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}
    ~TTreeNodes() override;

    // Every node, depth first.
    int32_t GetCount() const;
    TTreeNode* GetItem(int32_t Index) const;
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    int32_t GetRootCount() const { return static_cast<int32_t>(FRoots.size()); }
    TTreeNode* GetRoot(int32_t Index) const { return FRoots.at(static_cast<size_t>(Index)); }

    // After Sibling's last sibling (at the top level without a sibling).
    TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
    TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Data);
    TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& S);
    TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
    TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Data);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S);
    // Before Sibling.
    TTreeNode* Insert(TTreeNode* Sibling, const std::string& S);
    void Delete(TTreeNode* Node) { Node->Delete(); }
    void Clear();
    // Between BeginUpdate and EndUpdate the tree is neither laid out nor painted.
    void BeginUpdate();
    void EndUpdate();
    TCustomTreeView* GetOwner() const { return FOwner; }

  private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertNode(TTreeNode* Parent, int32_t Index, const std::string& S, void* Data);
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* Node) {
        return Node->FParent ? Node->FParent->FChildren : FRoots;
    }

    TCustomTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;
    int32_t FUpdateCount = 0;
    bool FClearing = false;
};

// The item a label edit ends with: the node, and the new text (null when the edit was cancelled).
struct TTVItem {
    TTreeNode* hItem = nullptr;
    const std::string* pszText = nullptr;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
using TTVCompareEvent =
    std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, intptr_t Data, int32_t& Compare)>;
using TTVCustomDrawEvent =
    std::function<void(TCustomTreeView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawEvent = std::function<void(TCustomTreeView* Sender, const TRect& ARect,
                                                      TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                       TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw)>;

class TCustomTreeView : public TCustomControl {
  public:
    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;

    TTreeNodes* GetItems() const { return FItems.get(); }
    TTreeNode* GetSelected() const { return FSelected; }
    // Through OnChanging and OnChange, as a click would.
    void SetSelected(TTreeNode* Value);
    TTreeNode* GetTopItem();
    void SetTopItem(TTreeNode* Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetStateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* Value);
    int32_t GetIndent() const { return FIndent; }
    void SetIndent(int32_t Value);
    bool GetShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool GetShowLines() const { return FShowLines; }
    void SetShowLines(bool Value);
    bool GetShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool Value);
    // No editing of node texts.
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // A right click selects the node under the mouse.
    bool GetRightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool Value) { FRightClickSelect = Value; }
    // A node selected by the mouse or the keys expands.
    bool GetAutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool Value) { FAutoExpand = Value; }
    // Clicks anywhere on a node's row select it; the highlight fills the row.
    bool GetRowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value) {
        FHotTrack = Value;
        if (!Value) SetHotNode(nullptr);
    }
    bool GetToolTips() const { return FToolTips; }
    void SetToolTips(bool Value) { FToolTips = Value; }
    uint32_t GetChangeDelay() const { return FChangeDelay; }
    void SetChangeDelay(uint32_t Value) { FChangeDelay = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    TTreeNode* GetNodeAt(int32_t X, int32_t Y);
    THitTests GetHitTestInfoAt(int32_t X, int32_t Y);
    bool IsEditing() const;
    void FullExpand();
    void FullCollapse();
    // Orders the top-level nodes (and with Recurse every level) as TTreeNode::CustomSort does.
    bool CustomSort(const TTVCompare& SortProc, intptr_t Data, bool Recurse = false);
    bool AlphaSort(bool Recurse = false) { return CustomSort(nullptr, 0, Recurse); }
    // The height of one row in pixels.
    int32_t RowHeight();

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVCompareEvent OnCompare;
    TTVExpandedEvent OnDeletion;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    TTVCustomDrawEvent OnCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

  protected:
    // The nodes of this tree (derived trees make nodes of their own class).
    virtual TTreeNode* CreateNode();
    virtual bool CanExpand(TTreeNode* Node);
    virtual void Expand(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    virtual void Collapse(TTreeNode* Node);
    virtual bool CanChange(TTreeNode* Node);
    virtual void Change(TTreeNode* Node);
    virtual bool CanEdit(TTreeNode* Node);
    // A label edit ended: with a new text, OnEdited may change it and the node takes it.
    virtual void Edit(const TTVItem& Item);
    virtual void Delete(TTreeNode* Node);
    virtual void GetImageIndex(TTreeNode* Node);
    virtual void GetSelectedIndex(TTreeNode* Node);
    // The user switched a node's check box (its state image 1 <-> 2).
    virtual void StateChanged(TTreeNode* Node) {}
    // Whether a custom-draw handler wants the stage of the tree (dtControl) or of its nodes (dtItem).
    virtual bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage);
    // Raise the custom-draw events of the tree or of a node; false when the default painting is to be
    // skipped.
    virtual bool CustomDraw(const TRect& ARect, TCustomDrawStage Stage);
    virtual bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                bool& PaintImages);
    // Check boxes on the nodes: the tree's own state images, new nodes unchecked.
    bool GetCheckBoxStyle() const { return FCheckBoxes; }
    void SetCheckBoxStyle(bool Value);
    // Starts editing Node's text in place (when CanEdit allows); ends an edit in progress.
    bool BeginEditNode(TTreeNode* Node);
    void EndEditNode(bool Cancel);

    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void CMMouseLeave(TMessage& Message) override;
    void DblClick() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void WMSize(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Scrolls by whole rows (negative: up).
    void ScrollRows(int32_t Rows);

  private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class TTreeEdit;
    struct RowLayout;
    // The tree's rows changed (nodes added, removed, expanded, collapsed or renamed).
    void LayoutChanged();
    void EnsureRows();
    RowLayout Layout(const TTreeNode* Node);
    TRect RowArea();
    int32_t VisibleRowCount();
    int32_t RowOf(const TTreeNode* Node);
    void UpdateScrollBars();
    void Scrolled(int32_t Bar, uint16_t Code);
    void ScrollIntoView(TTreeNode* Node);
    // Selection through CanChange and Change; false when refused.
    bool SelectNode(TTreeNode* Node);
    bool ExpandNode(TTreeNode* Node);
    bool CollapseNode(TTreeNode* Node);
    void NodeDeleting(TTreeNode* Node);
    TRect NodeRect(const TTreeNode* Node, bool TextOnly);
    void SortList(std::vector<TTreeNode*>& List, const TTVCompare& SortProc, intptr_t Data, bool Recurse);
    void ToggleState(TTreeNode* Node);
    // A canvas for measuring texts, so that measuring never changes the font of the canvas painted on.
    TCanvas* MeasureCanvas();
    bool ShowsFocus();
    TCustomDrawState NodeState(const TTreeNode* Node);
    // The tree's own custom-draw stage; false when the default painting is to be skipped.
    bool TreeStage(TCanvas* Canvas, TCustomDrawStage Stage);
    // The font and brush a node's text is drawn with, before custom-draw handlers change them.
    void PrepareItemCanvas(TCanvas* Canvas, const TTreeNode* Node);
    void PaintNode(TCanvas* Canvas, TTreeNode* Node, int32_t Row);
    void PaintNodeGlyphs(TCanvas* Canvas, TTreeNode* Node, const RowLayout& L, const TRect& Row,
                         bool PaintImages);
    void PaintNodeText(TCanvas* Canvas, TTreeNode* Node, const RowLayout& L, const TRect& Row);
    void PaintLines(TCanvas* Canvas, TTreeNode* Node, const RowLayout& L, const TRect& Row);
    void SetHotNode(TTreeNode* Node);
    TCustomImageList* StateImageList();
    void EditTimerFired();

    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TTreeNode* FHotNode = nullptr; // the node under the mouse while HotTrack is on
    std::unique_ptr<TBitmap> FMeasure;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    std::unique_ptr<TCustomImageList> FCheckImages;
    int32_t FIndent = 19;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FRightClickSelect = false;
    bool FAutoExpand = false;
    bool FRowSelect = false;
    bool FHotTrack = false;
    bool FToolTips = true;
    bool FCheckBoxes = false;
    uint32_t FChangeDelay = 0;
    TBorderStyle FBorderStyle = bsSingle;

    std::vector<TTreeNode*> FRows; // the shown nodes, top to bottom
    bool FRowsValid = false;
    int32_t FContentWidth = 0;
    int32_t FTopRow = 0;
    int32_t FLeftPixel = 0;

    TTreeEdit* FEdit = nullptr;     // the in-place editor, made on first use, kept hidden between edits
    TTreeNode* FEditNode = nullptr; // the node being edited
    TTreeNode* FEditPending =
        nullptr; // a second click on the selected node's text: edit unless a double click follows
    TTimer* FEditTimer = nullptr;
};

class TTreeView : public TCustomTreeView {
  public:
    using TCustomTreeView::TCustomTreeView;
};

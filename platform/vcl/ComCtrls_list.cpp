// TListView: the items, columns, order and selection live here; a native grid shows them as a report
// and tells which rows the user selected, from which the selection events are raised item by item.
#include <algorithm>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

// Every caption or width change resends all columns to the grid, and through ColumnsChanged all
// rows and the selection as well. A column not yet added has no owner, so only the field changes.
void TListColumn::SetCaption(const std::string& Value) {
    FCaption = Value;
    if (FOwner) FOwner->ColumnsChanged();
}

void TListColumn::SetWidth(int32_t Value) {
    FWidth = Value;
    if (FOwner) FOwner->ColumnsChanged();
}

// The new column gets the collection's owner as its back-pointer. ColumnsChanged is called without
// a null check, so the collection's FOwner must already be set, as the view's constructor does.
TListColumn* TListColumns::Add() {
    FItems.push_back(std::make_unique<TListColumn>());
    FItems.back()->FOwner = FOwner;
    FOwner->ColumnsChanged();
    return FItems.back().get();
}

void TListColumns::Clear() {
    FItems.clear();
    FOwner->ColumnsChanged();
}

TListItem::TListItem() : FSubItems(std::make_unique<TStringList>()) {}
TListItem::~TListItem() = default;

// The same full resync as for a column applies here: the rows are rebuilt and may be re-sorted.
void TListItem::SetCaption(const std::string& Value) {
    FCaption = Value;
    if (FOwner) FOwner->ItemsChanged();
}

// Setting the value an item already has raises no event. In single-select mode, selecting an item
// first clears every other selected one and raises a deselect event for each. The grid is updated
// once, and then this item's event follows. Example: A is selected and B.SetSelected(true) runs;
// the events are (A, false), then (B, true). Deselecting never touches other items.
void TListItem::SetSelected(bool Value) {
    if (Value == FSelected) return;
    if (FOwner && Value && !FOwner->FMultiSelect)
        for (const auto& other : FOwner->FItems->FItems)
            if (other.get() != this && other->FSelected) {
                other->FSelected = false;
                FOwner->ItemSelected(other.get(), false);
            }
    FSelected = Value;
    if (FOwner) {
        FOwner->SelectionToPeer();
        FOwner->ItemSelected(this, Value);
    }
}

// This is a linear search of the owner's list. A detached item gives -1.
int32_t TListItem::GetIndex() const { return FOwner ? FOwner->FItems->IndexOf(this) : -1; }

// Erasing the owning unique_ptr destroys this item, so nothing may use it after the call. A
// detached item is left as it is.
void TListItem::Delete() {
    if (FOwner) FOwner->FItems->Delete(GetIndex());
}

TListItems::~TListItems() = default;

TListItem* TListItems::Add() { return Insert(GetCount()); }

TListItem* TListItems::Insert(int32_t Index) {
    // An index out of range is clamped, not rejected: -5 inserts at the front, and 9 on a list of
    // three appends at index 3.
    Index = std::clamp(Index, 0, GetCount());
    auto item = std::unique_ptr<TListItem>(new TListItem);
    item->FOwner = FOwner;
    TListItem* raw = item.get();
    FItems.insert(FItems.begin() + Index, std::move(item));
    // When text sorting is on, ItemsChanged re-sorts, so the returned item may no longer sit at
    // Index.
    FOwner->ItemsChanged();
    return raw;
}

void TListItems::Delete(int32_t Index) {
    // Unlike Insert, a bad index throws EListError with the index in its message.
    if (Index < 0 || Index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FItems.erase(FItems.begin() + Index);
    FOwner->ItemsChanged();
}

void TListItems::Clear() {
    FItems.clear();
    FOwner->ItemsChanged();
}

int32_t TListItems::IndexOf(const TListItem* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Item) return static_cast<int32_t>(i);
    return -1;
}

void TListItems::EndUpdate() {
    // Only the call that brings the count from 1 to 0 resyncs the grid. At zero the call does
    // nothing, so the count never goes below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0) FOwner->ItemsChanged();
}

// The client turns the grid widget's callbacks into the view's window messages and events.
struct TListView::Client : platform::qt::NativeClient {
    explicit Client(TListView* v) : view(v) {}
    TListView* view;
    bool NativeKeyDown(uint16_t Key, uint32_t Shift) override {
        // With Alt held, a key press goes out as WM_SYSKEYDOWN. A non-zero result tells the widget
        // the key was handled.
        return view->MainWndProc(Shift & platform::qt::kAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, Key,
                                 platform::detail::KeyDataOf(Shift)) != 0;
    }
    void NativeKeyUp(uint16_t Key, uint32_t Shift) override {
        view->MainWndProc(WM_KEYUP, Key, platform::detail::KeyDataOf(Shift));
    }
    bool NativeChar(std::string& Utf8) override {
        // Only single-byte text is passed on as WM_CHAR; longer UTF-8 sequences return false
        // without dispatching.
        return Utf8.size() == 1 && view->MainWndProc(WM_CHAR, static_cast<unsigned char>(Utf8[0]), 1) != 0;
    }
    void NativeFocus(bool Gained, bool) override {
        view->MainWndProc(Gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    }
    // Both come from the widget's signals: an exception of a handler never travels back into Qt.
    void NativeChanged() override { platform::detail::GuardDispatch([this] { view->UserSelectionChanged(); }); }
    void NativeDblClick() override { platform::detail::GuardDispatch([this] { view->DblClick(); }); }
};

TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner), FClient(std::make_unique<Client>(this)),
      FColumns(std::make_unique<TListColumns>()), FItems(std::make_unique<TListItems>()) {
    // The back-pointers are set before anything can call ColumnsChanged or ItemsChanged through
    // the collections.
    FColumns->FOwner = this;
    FItems->FOwner = this;
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView() {
    // The grid goes first, so the client has no widget left to report from while the view is torn
    // down.
    FPeer.reset();
    // Items die without telling a half-destroyed view.
    for (auto& item : FItems->FItems)
        item->FOwner = nullptr;
}

void TListView::CreateHandle() {
    TWinControl::CreateHandle();
    // The grid needs the host window that the base class creates. Every stored setting is then
    // pushed into it, because the setters only forward while a grid exists.
    FPeer = std::make_unique<platform::qt::GridPeer>(FHost.get(), FClient.get());
    platform::detail::ApplyLook(FPeer.get(), this);
    FPeer->SetGridLines(FGridLines);
    FPeer->SetMultiSelect(FMultiSelect);
    FPeer->SetRowSelect(FRowSelect);
    FPeer->SetShowHeader(FShowColumnHeaders);
    // ColumnsChanged also sends the rows and the selection, so ItemsChanged sends the rows a
    // second time.
    ColumnsChanged();
    ItemsChanged();
}

void TListView::Dispatch(TMessage& Message) {
    // This asks the dialog loop to leave the arrow keys to the list.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    // Once the grid is gone, changes only update fields until CreateHandle builds a new grid.
    if (Message.Msg == WM_DESTROY) FPeer.reset();
    TWinControl::Dispatch(Message);
}

void TListView::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    platform::detail::ApplyLook(FPeer.get(), this);
}

void TListView::CMColorChanged(TMessage& Message) {
    TWinControl::CMColorChanged(Message);
    platform::detail::ApplyLook(FPeer.get(), this);
}

void TListView::ColumnsChanged() {
    // Without a grid there is nothing to update. The rows are resent because the column layout
    // changed.
    if (!FPeer) return;
    std::vector<std::pair<std::string, int32_t>> cols;
    for (const auto& c : FColumns->FItems)
        cols.emplace_back(c->GetCaption(), c->GetWidth());
    FPeer->SetColumns(cols);
    ItemsChanged();
}

void TListView::ItemsChanged() {
    // While an update is open nothing happens, not even sorting. EndUpdate catches up.
    if (FItems->FUpdateCount > 0) return;
    // Sorting reorders the items themselves even when no grid exists.
    if (FSortType == stText || FSortType == stBoth) AlphaSort();
    if (!FPeer) return;
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : FItems->FItems) {
        // Each row is the caption followed by the sub-items. A row may be shorter or longer than
        // the column count.
        std::vector<std::string> row{item->FCaption};
        for (int32_t i = 0; i < item->FSubItems->GetCount(); ++i)
            row.push_back(item->FSubItems->Get(i));
        rows.push_back(std::move(row));
    }
    FPeer->SetRows(rows);
    SelectionToPeer();
}

void TListView::AlphaSort() {
    // The sort compares captions only. Being stable, it keeps equal captions in their current
    // order.
    std::stable_sort(FItems->FItems.begin(), FItems->FItems.end(), [](const auto& a, const auto& b) {
        return TStringList::CompareStrings(a->FCaption, b->FCaption) < 0;
    });
}

void TListView::SelectionToPeer() {
    // One flag per item, in item order, mirrors the model's selection into the grid.
    if (!FPeer || FItems->FUpdateCount > 0) return;
    std::vector<bool> selected;
    for (const auto& item : FItems->FItems)
        selected.push_back(item->FSelected);
    FPeer->SetSelectedRows(selected);
}

void TListView::ItemSelected(TListItem* Item, bool Selected) {
    // This does not resync the grid; callers do that.
    if (OnSelectItem) OnSelectItem(this, Item, Selected);
}

// The rows the user left selected: deselections are reported before selections, each in item order.
void TListView::UserSelectionChanged() {
    // Grid rows past the end of the returned list count as unselected. Every item's flag is
    // updated before any event fires, so each handler sees the final selection. Example: item 0 is
    // selected and the user picks item 2; the events are (0, false), then (2, true). The grid
    // already shows this, so nothing is sent back to it.
    const std::vector<bool> rows = FPeer->SelectedRows();
    std::vector<TListItem*> off, on;
    for (size_t i = 0; i < FItems->FItems.size(); ++i) {
        TListItem* item = FItems->FItems[i].get();
        const bool now = i < rows.size() && rows[i];
        if (now == item->FSelected) continue;
        item->FSelected = now;
        (now ? on : off).push_back(item);
    }
    for (TListItem* item : off)
        ItemSelected(item, false);
    for (TListItem* item : on)
        ItemSelected(item, true);
}

void TListView::SetGridLines(bool Value) {
    // The value is always stored but forwarded only while a grid exists, and CreateHandle applies
    // it later. The next three setters work the same way.
    FGridLines = Value;
    if (FPeer) FPeer->SetGridLines(Value);
}

void TListView::SetMultiSelect(bool Value) {
    FMultiSelect = Value;
    if (FPeer) FPeer->SetMultiSelect(Value);
}

void TListView::SetRowSelect(bool Value) {
    FRowSelect = Value;
    if (FPeer) FPeer->SetRowSelect(Value);
}

void TListView::SetShowColumnHeaders(bool Value) {
    FShowColumnHeaders = Value;
    if (FPeer) FPeer->SetShowHeader(Value);
}

void TListView::SetSortType(TSortType Value) {
    if (Value == FSortType) return;
    FSortType = Value;
    // Switching to text sorting sorts at once. Switching away keeps the current order.
    ItemsChanged();
}

TListItem* TListView::GetSelected() const {
    // The first selected item in item order is returned, or null.
    for (const auto& item : FItems->FItems)
        if (item->FSelected) return item.get();
    return nullptr;
}

int32_t TListView::GetSelCount() const {
    return static_cast<int32_t>(std::count_if(FItems->FItems.begin(), FItems->FItems.end(),
                                              [](const auto& item) { return item->FSelected; }));
}

int32_t TListView::GetItemIndex() const {
    const TListItem* s = GetSelected();
    return s ? FItems->IndexOf(s) : -1;
}

void TListView::SetItemIndex(int32_t Value) {
    // An index in range selects that item; in multi-select mode earlier selections stay. Any other
    // index, such as -1, clears all selections, one event per item that was selected.
    if (Value >= 0 && Value < FItems->GetCount())
        FItems->GetItem(Value)->SetSelected(true);
    else
        for (const auto& item : FItems->FItems)
            item->SetSelected(false);
}

TListItem* TListView::GetItemAt(int32_t X, int32_t Y) const {
    // Returns null without a grid, or when the grid reports a row outside the items.
    if (!FPeer) return nullptr;
    const int32_t row = FPeer->RowAt(X, Y);
    return row >= 0 && row < FItems->GetCount() ? FItems->GetItem(row) : nullptr;
}

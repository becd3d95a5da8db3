// The framework's list box, drawn by us: a column of text items with single or multiple selection,
// kept as the platform's list box keeps them, so that every change of Items travels as an LB_* message
// through WndProc (a derived list box sees each string added, inserted, deleted and the list reset).
//
// Events on programmatic changes, as the framework raises them:
//   Items.Add / Insert / Delete / Clear      none (repaint)
//   ItemIndex, Selected[i], TopIndex         none
//   the user's click or arrow key            OnClick when the selection changed; OnDblClick on a double click
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"

constexpr uint32_t LB_ADDSTRING = 0x0180;
constexpr uint32_t LB_INSERTSTRING = 0x0181;
constexpr uint32_t LB_DELETESTRING = 0x0182;
constexpr uint32_t LB_RESETCONTENT = 0x0184;
constexpr uint32_t LB_SETSEL = 0x0185;
constexpr uint32_t LB_SETCURSEL = 0x0186;
constexpr uint32_t LB_GETSEL = 0x0187;
constexpr uint32_t LB_GETCURSEL = 0x0188;
constexpr uint32_t LB_GETTEXT = 0x0189;
constexpr uint32_t LB_GETTEXTLEN = 0x018A;
constexpr uint32_t LB_GETCOUNT = 0x018B;
constexpr uint32_t LB_GETTOPINDEX = 0x018E;
constexpr uint32_t LB_GETSELCOUNT = 0x0190;
constexpr uint32_t LB_GETHORIZONTALEXTENT = 0x0193;
constexpr uint32_t LB_SETHORIZONTALEXTENT = 0x0194;
constexpr uint32_t LB_SETTOPINDEX = 0x0197;
constexpr uint32_t LB_GETITEMRECT = 0x0198;
constexpr uint32_t LB_GETITEMDATA = 0x0199;
constexpr uint32_t LB_SETITEMDATA = 0x019A;
constexpr uint32_t LB_SETCARETINDEX = 0x019E;
constexpr uint32_t LB_GETCARETINDEX = 0x019F;
constexpr uint32_t LB_GETITEMHEIGHT = 0x01A1;
constexpr uint32_t LB_ITEMFROMPOINT = 0x01A9;
constexpr LRESULT LB_ERR = -1;

class TCustomListBox;

// The list box's Items: every call is a message to the box (LB_ADDSTRING, LB_INSERTSTRING,
// LB_DELETESTRING, LB_RESETCONTENT, LB_GETITEMDATA, LB_SETITEMDATA).
class TListBoxStrings : public TStrings {
  public:
    explicit TListBoxStrings(TCustomListBox* ListBox) : FListBox(ListBox) {}
    int32_t GetCount() const override;
    const std::string& Get(int32_t Index) const override;
    void Put(int32_t Index, const std::string& S) override;
    TObject* GetObject(int32_t Index) const override;
    void PutObject(int32_t Index, TObject* AObject) override;
    void Insert(int32_t Index, const std::string& S) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    // In sorted order on a sorted list box; the index where the string went.
    int32_t Add(const std::string& S) override;
    void BeginUpdate() override;
    void EndUpdate() override;

  private:
    TCustomListBox* FListBox;
};

class TCustomListBox : public TCustomControl {
  public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    // The selected item (single selection) or the item with the focus rectangle (multiple); -1 for none.
    int32_t GetItemIndex();
    // Multiple selection: only that item selected.
    void SetItemIndex(int32_t Value);
    bool GetSelected(int32_t Index);
    void SetSelected(int32_t Index, bool Value);
    int32_t GetSelCount();
    int32_t GetCount() { return FItems->GetCount(); }
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    // With MultiSelect: Shift and Ctrl clicks extend the selection (true), or every click toggles (false).
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
    // Sorted: items stay in the order of a sorted string list (case-insensitive, ties case-sensitive).
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    // The height of a row: the font's line height (the stored value is kept for the form).
    int32_t GetItemHeight();
    void SetItemHeight(int32_t Value) { FItemHeight = Value; }
    // Tab stops in quarters of an average character width (0: tabs are not expanded).
    int32_t GetTabWidth() const { return FTabWidth; }
    void SetTabWidth(int32_t Value);
    int32_t GetTopIndex();
    void SetTopIndex(int32_t Value);
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    void Clear() { FItems->Clear(); }
    void ClearSelection();
    void SelectAll();
    void DeleteSelected();
    // The item under a client point; with Existing, -1 below the last item (else the last index + 1).
    int32_t ItemAtPos(TPoint Pos, bool Existing);
    TRect ItemRect(int32_t Index);
    // The horizontal scroll extent in pixels (LB_SETHORIZONTALEXTENT).
    int32_t GetScrollWidth() { return static_cast<int32_t>(Perform(LB_GETHORIZONTALEXTENT, 0, 0)); }

  protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void CMFontChanged(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void DoEnter() override;
    void DoExit() override;
    // What a derived box draws at the start of each row, before the text, and its width.
    virtual int32_t RowLeadWidth() { return 0; }
    virtual void PaintRowLead(TCanvas* Canvas, int32_t Index, const TRect& Row) {}
    // A mark kept with each item (a check list box's check), false for a new item.
    bool GetItemMark(int32_t Index) const;
    void SetItemMark(int32_t Index, bool Value);

  private:
    friend class TListBoxStrings;
    struct Entry {
        std::string text;
        intptr_t data = 0;
        bool selected = false;
        bool mark = false;
    };
    // The list box's own handling of its messages; false for the rest.
    bool ListMessage(TMessage& m);
    LRESULT InsertEntry(int32_t index, const char* text);
    LRESULT DeleteEntry(int32_t index);
    void ResetContent();
    void Scrolled(int32_t bar, uint16_t code);
    // The rows' area: the client area inside the border.
    TRect RowArea();
    int32_t VisibleRows();
    void UpdateScrollBars();
    void MakeVisible(int32_t index);
    // Selects from a click or key at index; true when the selection changed.
    bool SelectAt(int32_t index, TShiftState shift, bool fromKey);
    bool SelectRange(int32_t from, int32_t to, bool keepOthers);
    void Changed();

    std::unique_ptr<TListBoxStrings> FItems;
    std::vector<Entry> FEntries;
    int32_t FCurrent = -1; // the selected item (single) / the caret (multiple)
    int32_t FAnchor = -1;
    int32_t FTop = 0;
    int32_t FLeftPixel = 0;
    int32_t FExtent = 0;
    int32_t FItemHeight = 16;
    int32_t FTabWidth = 0;
    int32_t FUpdating = 0;
    int32_t FPendingSelect = -1; // a click on a selected item: the others go at the button's release
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FSorted = false;
    bool FIntegralHeight = false;
    TBorderStyle FBorderStyle = bsSingle;
};

class TListBox : public TCustomListBox {
  public:
    using TCustomListBox::TCustomListBox;
};

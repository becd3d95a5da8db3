// The list box: its items travel as LB_* messages, sorted order, selection by program, mouse and keys,
// scroll bars and the horizontal extent.
#include <gtest/gtest.h>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ListBox.h"
#include "tests/platform/vcl/TestUtil.h"

namespace {

// Records the list messages that reach the window procedure, with their results.
class RecordingListBox : public TCustomListBox {
  public:
    using TCustomListBox::TCustomListBox;
    // Holds the message id and result of each item message from LB_ADDSTRING through
    // LB_ITEMFROMPOINT, except the count and item-height queries, so the first test's expected
    // list holds only the four changes.
    std::vector<std::pair<uint32_t, LRESULT>> seen;
    void WndProc(TMessage& m) override {
        // The base procedure runs first, so m.Result already holds the list's answer when the pair
        // is recorded.
        TCustomListBox::WndProc(m);
        if (m.Msg >= LB_ADDSTRING && m.Msg <= LB_ITEMFROMPOINT && m.Msg != LB_GETCOUNT &&
            m.Msg != LB_GETITEMHEIGHT)
            seen.push_back({m.Msg, m.Result});
    }
};

// Creates a list box that the form owns and parents, placed at (8, 8) and sized 120 by 100 unless
// given other sizes; freeing the form frees it.
TListBox* NewListBox(TForm* form, int32_t w = 120, int32_t h = 100) {
    auto* lb = new TListBox(form);
    lb->SetParent(form);
    lb->SetBounds(8, 8, w, h);
    return lb;
}

// Gives the client point 5 pixels right of and 2 below the row's top-left corner, so it lands
// inside that row; it is packed the way mouse messages carry it.
LPARAM At(TCustomListBox* lb, int32_t index) {
    const TRect r = lb->ItemRect(index);
    return MAKELPARAM(r.Left + 5, r.Top + 2);
}

} // namespace

TEST(TListBox, ItemsTravelAsListMessagesThroughTheWindowProcedure) {
    TForm* form = new TForm(Application);
    auto* lb = new RecordingListBox(form);
    lb->SetParent(form);
    lb->GetItems()->Add("b");
    lb->GetItems()->Insert(0, "a");
    lb->GetItems()->Delete(1);
    lb->GetItems()->Clear();
    // Add into the empty list returns index 0 and the insert at the front returns 0. The delete
    // returns the count left (1, only "a"), and the reset returns 0.
    const std::vector<std::pair<uint32_t, LRESULT>> expected{
        {LB_ADDSTRING, 0}, {LB_INSERTSTRING, 0}, {LB_DELETESTRING, 1}, {LB_RESETCONTENT, 0}};
    EXPECT_EQ(lb->seen, expected);
    EXPECT_EQ(lb->GetCount(), 0);
    form->Free();
}

TEST(TListBox, SortedListsKeepTheStringListOrder) {
    TForm* form = new TForm(Application);
    TListBox* lb = NewListBox(form);
    lb->SetSorted(true);
    for (const char* s : {"/p/b.jpg", "/p/A.jpg", "/p/a.jpg", "/p/c.jpg", "/p/a.jpg"})
        lb->GetItems()->Add(s);
    std::vector<std::string> items;
    for (int32_t i = 0; i < lb->GetCount(); ++i)
        items.push_back(lb->GetItems()->Get(i));
    // Case-insensitive, ties case-sensitive; a path added twice stays twice.
    EXPECT_EQ(items, (std::vector<std::string>{"/p/A.jpg", "/p/a.jpg", "/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}));
    // Compared without case, "/p/B.jpg" ties with "/p/b.jpg" and goes before it, after the three
    // "a" rows, so Add returns its sorted index 3 rather than the end.
    EXPECT_EQ(lb->GetItems()->Add("/p/B.jpg"), 3);
    form->Free();
}

TEST(TListBox, SingleSelectionFollowsTheProgramAndTheDeletedItem) {
    TForm* form = new TForm(Application);
    TListBox* lb = NewListBox(form);
    int clicks = 0;
    lb->OnClick = [&](TObject*) { ++clicks; };
    for (const char* s : {"a", "b", "c"})
        lb->GetItems()->Add(s);
    EXPECT_EQ(lb->GetItemIndex(), -1);
    lb->SetItemIndex(1);
    EXPECT_TRUE(lb->GetSelected(1));
    lb->GetItems()->Delete(0);
    EXPECT_EQ(lb->GetItemIndex(), 0); // "b" moved up and stays selected
    lb->GetItems()->Delete(0);
    EXPECT_EQ(lb->GetItemIndex(), -1);
    // Selection by the program and the deletions raise no OnClick.
    EXPECT_EQ(clicks, 0);
    // One row is left, so index 5 is out of range and GetSelected throws.
    EXPECT_THROW(lb->GetSelected(5), EListError);
    form->Free();
}

TEST(TListBox, ClicksAndKeysSelectAsInAnExtendedSelectionList) {
    TForm* form = new TForm(Application);
    TListBox* lb = NewListBox(form);
    lb->SetMultiSelect(true);
    for (const char* s : {"a", "b", "c", "d", "e"})
        lb->GetItems()->Add(s);
    int clicks = 0;
    lb->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    auto selection = [&] {
        std::string s;
        for (int32_t i = 0; i < lb->GetCount(); ++i)
            s += lb->GetSelected(i) ? char('a' + i) : '.';
        return s;
    };
    struct Step {
        WPARAM keys;
        int32_t item;
        const char* expected;
    } steps[] = {
        {0, 1, ".b..."},          {MK_SHIFT, 3, ".bcd."}, {MK_CONTROL, 2, ".b.d."},
        {MK_CONTROL, 4, ".b.de"}, {0, 0, "a...."},
    };
    // A plain click selects only its row. Shift extends from the anchor b through d. Control
    // toggles c off and then adds e. A plain click on a drops all the rest.
    for (const Step& s : steps) {
        lb->Perform(WM_LBUTTONDOWN, MK_LBUTTON | s.keys, At(lb, s.item));
        lb->Perform(WM_LBUTTONUP, s.keys, At(lb, s.item));
        EXPECT_EQ(selection(), s.expected) << s.item;
    }
    // Each of the five clicks raised OnClick once.
    EXPECT_EQ(clicks, 5);
    EXPECT_EQ(lb->GetSelCount(), 1);
    // After the last click the anchor is a, so extending one row down selects a and b.
    lb->Perform(WM_KEYDOWN, VK_DOWN, 1 | (LPARAM{1} << 25)); // Shift+Down extends
    EXPECT_EQ(selection(), "ab...");
    // End without Shift moves to the last row and selects only it.
    lb->Perform(WM_KEYDOWN, VK_END, 1);
    EXPECT_EQ(selection(), "....e");
    EXPECT_EQ(lb->GetItemIndex(), 4);
    form->Free();
}

TEST(TListBox, HorizontalExtentShowsTheScrollBarWhenWiderThanTheBox) {
    TForm* form = new TForm(Application);
    TListBox* lb = NewListBox(form, 120, 100);
    form->Show();
    EXPECT_FALSE(lb->ScrollBarVisible(SB_HORZ));
    lb->Perform(LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_TRUE(lb->ScrollBarVisible(SB_HORZ));
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(lb->GetHandle(), SB_HORZ, &info);
    // The range runs from 0 to the extent less one, so 400 pixels give nMax 399.
    EXPECT_EQ(info.nMax, 399);
    EXPECT_EQ(lb->GetScrollWidth(), 400);
    lb->Perform(WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(GetScrollPos(lb->GetHandle(), SB_HORZ), 0);
    lb->Perform(WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(GetScrollPos(lb->GetHandle(), SB_HORZ), 0);
    // An extent of 50 is narrower than the 120-pixel box, so the bar goes away.
    lb->Perform(LB_SETHORIZONTALEXTENT, 50, 0);
    EXPECT_FALSE(lb->ScrollBarVisible(SB_HORZ));
    form->Free();
}

TEST(TListBox, ManyItemsScrollByRowsAndShowTheSelectedRowHighlighted) {
    TForm* form = new TForm(Application);
    TListBox* lb = NewListBox(form, 120, 100);
    for (int i = 0; i < 40; ++i)
        lb->GetItems()->Add("item " + std::to_string(i));
    form->Show();
    EXPECT_TRUE(lb->ScrollBarVisible(SB_VERT));
    lb->SetItemIndex(30);
    EXPECT_GT(lb->GetTopIndex(), 20); // made visible
    const int32_t top = lb->GetTopIndex();
    // The wheel delta sits in the high word of wParam. +120 is one notch towards the top and moves
    // the top row up by three.
    lb->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(uint16_t(120)) << 16, 0);
    EXPECT_EQ(lb->GetTopIndex(), top - 3);
    lb->SetItemIndex(lb->GetTopIndex());
    int32_t w = 0, h = 0;
    const auto pixels = TestHooks::ReadSurface(lb, w, h);
    const TRect r = lb->ItemRect(lb->GetTopIndex());
    const COLORREF hl = ColorToRGB(clHighlight);
    // Packs the highlight colour as 0xRRGGBB, the order in which ReadSurface returns pixels.
    const uint32_t rgb = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
    // Samples one pixel a row below the selected row's top and 3 in from its right edge.
    EXPECT_EQ(pixels[size_t((r.Top + 1) * w + r.Right - 3)], rgb);
    form->Free();
}

TEST(TCheckListBox, AClickOnARowsBoxTogglesItAndRaisesClickCheckThenClick) {
    TForm* form = new TForm(Application);
    auto* lb = new TCheckListBox(form);
    lb->SetParent(form);
    lb->SetBounds(8, 8, 120, 100);
    lb->SetBorderStyle(bsNone);
    for (const char* s : {"Red", "Green", "Blue"})
        lb->GetItems()->Add(s);
    lb->SetChecked(2, true);
    std::string events;
    // Records row 0's state when OnClickCheck runs, so "check1" shows that the toggle has already
    // happened.
    lb->OnClickCheck = [&](TObject*) { events += "check" + std::to_string(lb->GetChecked(0)) + " "; };
    lb->OnClick = [&](TObject*) { events += "click "; };
    form->Show();
    const TRect row = lb->ItemRect(0);
    const LPARAM onBox = MAKELPARAM(row.Left + 4, row.Top + 4), onText = MAKELPARAM(row.Left + 40, row.Top + 4);
    // The first click on the box checks row 0 and the second clears it; each raises OnClickCheck
    // before OnClick.
    for (int i = 0; i < 2; ++i) {
        lb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, onBox);
        lb->Perform(WM_LBUTTONUP, 0, onBox);
    }
    EXPECT_EQ(events, "check1 click check0 click ");
    events.clear();
    lb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, onText);
    lb->Perform(WM_LBUTTONUP, 0, onText);
    EXPECT_EQ(events, ""); // the row was selected already: no change, no click
    EXPECT_FALSE(lb->GetChecked(0));
    EXPECT_TRUE(lb->GetChecked(2));
    lb->GetItems()->Clear();
    lb->GetItems()->Add("Red");
    // Clear followed by Add does not carry row 0's old checked state over to the new row.
    EXPECT_FALSE(lb->GetChecked(0)); // a new row starts unchecked
    form->Free();
}

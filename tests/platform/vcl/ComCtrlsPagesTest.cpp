// Page controls, track bars, up-down arrows, progress bars and list views: their events on programmatic
// changes and on the user's input, and what they draw.
#include <gtest/gtest.h>

#include "platform/vcl/TestHooks.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

template <typename T>
T* Place(TWinControl* parent, TComponent* owner, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
}

} // namespace

TEST(TTrackBar, PositionClampsAndRaisesOnChangeOnlyWhenItMoves) {
    TForm* form = new TForm(Application);
    auto* bar = Place<TTrackBar>(form, form, 0, 0, 200, 45);
    bar->SetMax(60);
    bar->SetFrequency(2);
    std::vector<int32_t> seen;
    bar->OnChange = [&](TObject*) { seen.push_back(bar->GetPosition()); };
    struct Step {
        int32_t set;
        int32_t position;
    } steps[] = {{12, 12}, {12, 12}, {70, 60}, {-5, 0}};
    for (const auto& s : steps) {
        bar->SetPosition(s.set);
        EXPECT_EQ(bar->GetPosition(), s.position);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 60, 0}));
    EXPECT_EQ(bar->TickPositions().size(), 31u);
    EXPECT_EQ(bar->PositionToPixel(0), 8);
    EXPECT_EQ(bar->PositionToPixel(60), 200 - 9);
    EXPECT_EQ(bar->PixelToPosition(bar->PositionToPixel(37)), 37);
    // The user: keys step by LineSize and PageSize, a press beside the thumb pages towards it.
    form->Show();
    bar->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return bar->Focused(); }));
    seen.clear();
    TestHooks::PressKey(VK_RIGHT);
    TestHooks::PressKey(VK_NEXT);
    TestHooks::PressKey(VK_END);
    TestHooks::Click(bar, 20, 14);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 60, 58}));
    form->Free();
}

// An edit and a track bar that set each other settle after one exchange, because an equal position
// raises no change.
TEST(TTrackBar, AnEditAndATrackBarThatFollowEachOtherSettle) {
    TForm* form = new TForm(Application);
    auto* bar = Place<TTrackBar>(form, form, 0, 0, 200, 45);
    bar->SetMax(60);
    auto* edit = Place<TEdit>(form, form, 0, 50, 60, 21);
    int barChanges = 0, editChanges = 0;
    bar->OnChange = [&](TObject*) {
        ++barChanges;
        edit->SetText(FloatToStr(bar->GetPosition() * 0.25));
    };
    edit->OnChange = [&](TObject*) {
        ++editChanges;
        bar->SetPosition(Round(StrToFloat(edit->GetText()) * 4));
    };
    bar->SetPosition(12);
    EXPECT_EQ(edit->GetText(), "3");
    EXPECT_EQ(barChanges, 1);
    EXPECT_EQ(editChanges, 1);
    edit->SetText("1.5");
    EXPECT_EQ(bar->GetPosition(), 6);
    EXPECT_EQ(edit->GetText(), "1.5");
    EXPECT_EQ(barChanges, 2);
    EXPECT_EQ(editChanges, 2);
    form->Free();
}

TEST(TPageControl, ClickingATabAsksOnChangingWhileCodeChangesPagesSilently) {
    TForm* form = new TForm(Application);
    auto* pages = Place<TPageControl>(form, form, 0, 0, 300, 200);
    TTabSheet* sheets[3];
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(form);
        sheets[i]->SetPageControl(pages);
        sheets[i]->SetCaption(i == 0 ? "Slide Show" : i == 1 ? "Appearance" : "Caption");
    }
    EXPECT_EQ(pages->GetActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->GetVisible());
    EXPECT_FALSE(sheets[1]->GetVisible());
    std::vector<std::string> events;
    bool allow = true;
    pages->OnChanging = [&](TObject*, bool& a) {
        events.push_back("changing");
        a = allow;
    };
    pages->OnChange = [&](TObject*) { events.push_back("change"); };
    pages->SetActivePageIndex(2);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(sheets[2]->GetVisible());
    EXPECT_FALSE(sheets[0]->GetVisible());
    const TRect display = pages->DisplayRect();
    EXPECT_EQ(sheets[2]->GetBoundsRect(), display);
    form->Show();
    const TRect tab1 = pages->TabRect(1);
    TestHooks::Click(pages, tab1.Left + 5, tab1.Top + 5);
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change"}));
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    allow = false;
    const TRect tab0 = pages->TabRect(0);
    TestHooks::Click(pages, tab0.Left + 5, tab0.Top + 5);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    // A freed sheet leaves; the active one hands over to a neighbour.
    sheets[1]->Free();
    EXPECT_EQ(pages->GetPageCount(), 2);
    EXPECT_NE(pages->GetActivePage(), nullptr);
    form->Free();
}

namespace {

// Eight sheets "Page 1" .. "Page 8" on a page control 200 pixels wide, far narrower than their tabs.
struct NarrowPages {
    TForm* form = new TForm(Application);
    TPageControl* pages = Place<TPageControl>(form, form, 0, 0, 200, 120);
    std::vector<TTabSheet*> sheets;
    std::vector<std::string> events;
    explicit NarrowPages(TTabPosition Position = tpTop) {
        pages->SetTabPosition(Position);
        for (int i = 0; i < 8; ++i) {
            sheets.push_back(new TTabSheet(form));
            sheets.back()->SetPageControl(pages);
            sheets.back()->SetCaption("Page " + std::to_string(i + 1));
        }
        pages->OnChanging = [this](TObject*, bool&) { events.push_back("changing"); };
        pages->OnChange = [this](TObject*) { events.push_back("change"); };
        form->Show();
    }
    ~NarrowPages() { form->Free(); }
    void ClickArrow(bool GoForward) {
        const TRect r = pages->ScrollButtonRect(GoForward);
        TestHooks::Click(pages, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    int32_t ShownTabs() {
        int32_t n = 0;
        for (int32_t i = 0; i < pages->GetPageCount(); ++i)
            n += pages->IsTabShown(i);
        return n;
    }
};

class TabRowAt : public testing::TestWithParam<TTabPosition> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(TPageControl, TabRowAt, testing::Values(tpTop, tpBottom),
                         [](const auto& info) { return info.param == tpTop ? "Top" : "Bottom"; });

// The arrows scroll by one tab and stop at the ends, grey there; every tab can be brought into view
// and clicked; the page stays until a tab is clicked. The arrows sit in the row, at its outer side.
TEST_P(TabRowAt, ArrowsScrollARowTooLongForTheControlSoThatEveryTabCanBeClicked) {
    NarrowPages n(GetParam());
    TPageControl* pages = n.pages;
    const TRect back = pages->ScrollButtonRect(false), forward = pages->ScrollButtonRect(true);
    ASSERT_LT(forward.Left, forward.Right);
    EXPECT_EQ(forward.Right, 200);
    EXPECT_EQ(back.Right, forward.Left);
    const TRect row = pages->TabRect(0);
    EXPECT_EQ(GetParam() == tpTop ? forward.Top : forward.Bottom, GetParam() == tpTop ? row.Top : row.Bottom);
    EXPECT_TRUE(GetParam() == tpTop ? row.Bottom <= pages->DisplayRect().Top
                                    : row.Top >= pages->DisplayRect().Bottom);
    EXPECT_TRUE(pages->IsTabShown(0));
    EXPECT_FALSE(pages->IsTabShown(7));
    const int32_t shown = n.ShownTabs();
    EXPECT_GE(shown, 2);
    auto arrowColour = [&](const TRect& r) {
        int32_t w = 0, h = 0;
        const auto px = TestHooks::ReadSurface(pages, w, h);
        return px[static_cast<size_t>((r.Top + r.Bottom) / 2 * w + (r.Left + r.Right) / 2)];
    };
    EXPECT_EQ(arrowColour(back), Rgb(clBtnShadow));
    EXPECT_EQ(arrowColour(forward), Rgb(clBtnText));
    n.ClickArrow(false);
    EXPECT_EQ(pages->TabRect(0).Left, 2);
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t k = 0; k < 8 && !pages->IsTabShown(i); ++k)
            n.ClickArrow(true);
        ASSERT_TRUE(pages->IsTabShown(i)) << i;
        EXPECT_EQ(pages->GetActivePageIndex(), std::max(i - 1, 0));
        const TRect t = pages->TabRect(i);
        TestHooks::Click(pages, (t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2);
        EXPECT_EQ(pages->GetActivePageIndex(), i);
    }
    EXPECT_EQ(n.events.size(), 14u); // changing and change for pages 2 to 8; the arrows raise nothing
    // At the end the last tab is in view, the forward arrow is grey and does nothing.
    const TRect last = pages->TabRect(7);
    n.ClickArrow(true);
    EXPECT_EQ(pages->TabRect(7), last);
    EXPECT_LE(last.Right, back.Left);
    EXPECT_EQ(n.ShownTabs(), shown);
    EXPECT_EQ(arrowColour(forward), Rgb(clBtnShadow));
    EXPECT_EQ(arrowColour(back), Rgb(clBtnText));
    for (int32_t k = 0; k < 8; ++k)
        n.ClickArrow(false);
    EXPECT_EQ(pages->TabRect(0).Left, 2);
    EXPECT_FALSE(pages->IsTabShown(7));
    EXPECT_EQ(pages->GetActivePageIndex(), 7); // scrolled out of view, still active
    // Wide enough for every tab, the row drops its arrows and starts at the first tab again.
    pages->SetWidth(600);
    EXPECT_EQ(pages->ScrollButtonRect(true), TRect{});
    EXPECT_EQ(n.ShownTabs(), 8);
}

// Code and Ctrl+Tab (from the control or from an edit on a sheet) scroll the new active tab into view.
TEST_P(TabRowAt, ActivatingAPageScrollsItsTabIntoView) {
    NarrowPages n(GetParam());
    TPageControl* pages = n.pages;
    pages->SetActivePageIndex(6);
    EXPECT_TRUE(pages->IsTabShown(6));
    EXPECT_FALSE(pages->IsTabShown(0));
    pages->SetActivePageIndex(1);
    EXPECT_TRUE(pages->IsTabShown(1));
    EXPECT_FALSE(pages->IsTabShown(0)); // scrolled back the least: tab 1 comes first
    auto* edit = Place<TEdit>(n.sheets[1], n.form, 8, 8, 60, 21);
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    TestHooks::PressKey(VK_TAB, 2);
    EXPECT_EQ(pages->GetActivePageIndex(), 2);
    pages->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return pages->Focused(); }));
    std::vector<int32_t> seen;
    for (int32_t k = 0; k < 8; ++k) {
        TestHooks::PressKey(VK_TAB, 2);
        seen.push_back(pages->GetActivePageIndex());
        EXPECT_TRUE(pages->IsTabShown(pages->GetActivePageIndex())) << k;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 4, 5, 6, 7, 0, 1, 2}));
    TestHooks::PressKey(VK_TAB, 2 | 1);
    TestHooks::PressKey(VK_TAB, 2 | 1);
    TestHooks::PressKey(VK_TAB, 2 | 1);
    EXPECT_EQ(pages->GetActivePageIndex(), 7);
    EXPECT_TRUE(pages->IsTabShown(7));
}

// With the tabs at the bottom the sheets fill the framed area above the row; the active tab covers the
// frame's lower edge where it meets it, while beside it that edge stays dark. Clicks and TabRect follow
// the row when the position changes at run time.
TEST(TPageControl, TabsAtTheBottomSitBelowTheSheetsJoinedToTheActiveTab) {
    TForm* form = new TForm(Application);
    auto* pages = Place<TPageControl>(form, form, 0, 0, 300, 200);
    std::vector<TTabSheet*> sheets;
    for (const char* caption : {"Contrast", "HSV", "HSL"}) {
        sheets.push_back(new TTabSheet(form));
        sheets.back()->SetPageControl(pages);
        sheets.back()->SetCaption(caption);
    }
    const TRect top = pages->DisplayRect(), topTab = pages->TabRect(1);
    pages->SetTabPosition(tpBottom);
    form->Show();
    const TRect display = pages->DisplayRect(), tab = pages->TabRect(1);
    EXPECT_EQ(display.Top, 4);
    EXPECT_EQ(display.Height(), top.Height());
    EXPECT_EQ(sheets[0]->GetBoundsRect(), display);
    EXPECT_EQ(tab.Bottom, 198);
    EXPECT_EQ(tab.Height(), topTab.Height());
    EXPECT_EQ(tab.Left, topTab.Left);
    EXPECT_GE(tab.Top, display.Bottom + 4);
    TestHooks::Click(pages, tab.Left + 5, tab.Top + 5);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    EXPECT_EQ(sheets[1]->GetBoundsRect(), display);
    TestHooks::Click(pages, tab.Left + 5, topTab.Top + 5); // where the tab was with the row at the top
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    int32_t w = 0, h = 0;
    const auto px = TestHooks::ReadSurface(pages, w, h);
    auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y * w + x)]; };
    const int32_t edge = tab.Top - 1; // the frame's outer lower line
    EXPECT_EQ(at((tab.Left + tab.Right) / 2, edge), Rgb(clBtnFace));
    EXPECT_EQ(at((tab.Left + tab.Right) / 2, edge - 1), Rgb(clBtnFace));
    EXPECT_EQ(at(pages->TabRect(2).Right + 10, edge), Rgb(cl3DDkShadow));
    EXPECT_EQ(at((tab.Left + tab.Right) / 2, tab.Bottom + 1), Rgb(cl3DDkShadow)); // the active tab's edge
    pages->SetTabPosition(tpTop);
    EXPECT_EQ(pages->DisplayRect(), top);
    EXPECT_EQ(sheets[1]->GetBoundsRect(), top);
    EXPECT_EQ(pages->TabRect(1), topTab);
    form->Free();
}

// With HotTrack the caption of the tab under the mouse turns the hot-light colour, and back when the
// mouse moves off the row or onto the sheet; without HotTrack hovering changes nothing.
TEST(TPageControl, HotTrackHighlightsTheCaptionOfTheTabUnderTheMouse) {
    NarrowPages n(tpBottom);
    TPageControl* pages = n.pages;
    auto hotPixels = [&](int32_t Index) {
        int32_t w = 0, h = 0;
        pages->Repaint();
        const auto px = TestHooks::ReadSurface(pages, w, h);
        const TRect t = pages->TabRect(Index);
        int32_t count = 0;
        for (int32_t y = std::max(t.Top - 2, 0); y < std::min(t.Bottom + 2, h); ++y)
            for (int32_t x = std::max(t.Left - 2, 0); x < std::min(t.Right + 2, w); ++x)
                count += px[static_cast<size_t>(y * w + x)] == Rgb(clHotLight);
        return count;
    };
    const TRect tab1 = pages->TabRect(1);
    TestHooks::MouseMove(pages, tab1.Left + 4, tab1.Top + 4);
    EXPECT_EQ(hotPixels(1), 0);
    pages->SetHotTrack(true);
    TestHooks::MouseMove(pages, tab1.Left + 5, tab1.Top + 4);
    EXPECT_GT(hotPixels(1), 10);
    EXPECT_EQ(hotPixels(0), 0);
    const TRect tab0 = pages->TabRect(0);
    TestHooks::MouseMove(pages, tab0.Left + 4, tab0.Top + 4); // the active tab is tracked too
    EXPECT_GT(hotPixels(0), 10);
    EXPECT_EQ(hotPixels(1), 0);
    const TRect arrow = pages->ScrollButtonRect(true);
    TestHooks::MouseMove(pages, arrow.Left + 2, arrow.Top + 2);
    EXPECT_EQ(hotPixels(0), 0);
    TestHooks::MouseMove(pages, tab1.Left + 5, tab1.Top + 4);
    ASSERT_GT(hotPixels(1), 10);
    // The window system reports the mouse entering the sheet, or leaving the control, as these messages.
    n.sheets[0]->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(hotPixels(1), 0);
    TestHooks::MouseMove(pages, tab1.Left + 5, tab1.Top + 4);
    ASSERT_GT(hotPixels(1), 10);
    pages->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(hotPixels(1), 0);
}

TEST(TUpDown, ArrowsStepTheAssociateAndCodeSetsItSilently) {
    TForm* form = new TForm(Application);
    auto* edit = Place<TEdit>(form, form, 0, 0, 40, 21);
    auto* ud = Place<TUpDown>(form, form, 40, 0, 17, 21);
    ud->SetMax(3);
    ud->SetAssociate(edit);
    std::vector<TUDBtnType> clicks;
    ud->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
    ud->SetPosition(2);
    EXPECT_EQ(edit->GetText(), "2");
    EXPECT_TRUE(clicks.empty());
    form->Show();
    TestHooks::Click(ud, 8, 3);  // upper arrow
    TestHooks::Click(ud, 8, 3);  // stays at Max
    TestHooks::Click(ud, 8, 18); // lower arrow
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{udbNext, udbNext, udbPrev}));
    EXPECT_EQ(ud->GetPosition(), 2);
    EXPECT_EQ(edit->GetText(), "2");
    // The arrows step from what the edit shows: a typed number, clamped, or the position for no number.
    for (const char* typed : {"0", "9", "x"}) {
        edit->SetText(typed);
        TestHooks::Click(ud, 8, 18);
    }
    EXPECT_EQ(clicks.size(), 6u);
    EXPECT_EQ(edit->GetText(), "1"); // "0" -> 0, "9" -> 3 -> 2, "x" -> 2 -> 1
    form->Free();
}

TEST(TProgressBar, FillsInBlocksUpToThePosition) {
    TForm* form = new TForm(Application);
    auto* bar = Place<TProgressBar>(form, form, 0, 0, 104, 16);
    bar->SetPosition(50);
    form->Show();
    int32_t w = 0, h = 0;
    auto px = TestHooks::ReadSurface(bar, w, h);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
    EXPECT_EQ(at(0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(at(3, 8), Rgb(clHighlight)); // first block
    EXPECT_EQ(at(90, 8), Rgb(clBtnFace));  // beyond the position
    bar->StepBy(100);
    EXPECT_EQ(bar->GetPosition(), 100);
    bar->StepIt();
    EXPECT_EQ(bar->GetPosition(), 10); // past the end it starts over
    form->Free();
}

TEST(TListView, SortedReportRowsAndSelectionEventsForCodeAndUser) {
    TForm* form = new TForm(Application);
    auto* list = Place<TListView>(form, form, 0, 0, 300, 200);
    list->SetViewStyle(vsReport);
    list->GetColumns()->Add()->SetCaption("File Name");
    list->SetMultiSelect(true);
    list->SetRowSelect(true);
    list->SetGridLines(true);
    list->SetSortType(stText);
    for (const char* s : {"/m/b.wav", "/m/A.wav", "/m/a.wav", "/m/c.mid"})
        list->GetItems()->Add()->SetCaption(s);
    std::vector<std::string> order;
    for (int i = 0; i < list->GetItems()->GetCount(); ++i)
        order.push_back(list->GetItems()->GetItem(i)->GetCaption());
    EXPECT_EQ(order, (std::vector<std::string>{"/m/A.wav", "/m/a.wav", "/m/b.wav", "/m/c.mid"}));
    std::vector<std::string> events;
    list->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        events.push_back((selected ? "+" : "-") + item->GetCaption());
    };
    list->GetItems()->GetItem(2)->SetSelected(true);
    list->GetItems()->GetItem(2)->SetSelected(true);
    EXPECT_EQ(events, std::vector<std::string>{"+/m/b.wav"});
    form->Show();
    events.clear();
    // A plain click on the first row selects it alone.
    TestHooks::Click(list, 20, 30);
    ASSERT_EQ(list->GetSelCount(), 1);
    EXPECT_EQ(list->GetSelected()->GetCaption(), list->GetItemAt(20, 30)->GetCaption());
    EXPECT_EQ(events.front(), "-/m/b.wav");
    EXPECT_EQ(events.back(), "+" + list->GetSelected()->GetCaption());
    // Deleting from the last to the first leaves an empty list and no stale selection.
    for (int i = list->GetItems()->GetCount() - 1; i >= 0; --i)
        list->GetItems()->Delete(i);
    EXPECT_EQ(list->GetSelected(), nullptr);
    form->Free();
}

// Page controls, track bars, up-down arrows, progress bars and list views: their events on programmatic
// changes and on the user's input, and what they draw.
#include <gtest/gtest.h>

#include "platform/qt/TestHooks.h"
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

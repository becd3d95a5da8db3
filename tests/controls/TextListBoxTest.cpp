// The text list box: its horizontal scroll extent follows the widest item through additions, deletions,
// clearing, font changes and tab stops.
#include <gtest/gtest.h>

#include "controls/TextListBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"

namespace {

// Fixture that puts the list on a shown form so the list has a window handle for the scroll
// queries. The form is the owner passed to the list's constructor, so freeing the form also frees
// the list.
struct ListForm {
    TForm* form = new TForm(Application);
    TTextListBox* list = new TTextListBox(form);
    ListForm() {
        list->SetParent(form);
        list->SetBounds(8, 8, 150, 120);
        form->Show();
    }
    ~ListForm() { form->Free(); }
    // Copies the list's current font onto its canvas before measuring. This keeps expected widths
    // in step with a font change made during a test, as the size change in the font test shows.
    int32_t Width(const std::string& s) {
        list->GetCanvas()->GetFont()->Assign(list->GetFont());
        return list->GetCanvas()->TextWidth(s);
    }
    // The range maximum is inclusive, so one is added to get the extent in pixels. That makes it
    // directly comparable with a text width.
    int32_t RangeEnd() {
        SCROLLINFO info{};
        info.fMask = SIF_RANGE;
        GetScrollInfo(list->GetHandle(), SB_HORZ, &info);
        return info.nMax + 1;
    }
};

const std::string kLong = "/home/someone/Pictures/holidays/2023/the beach at dawn.jpg";
const std::string kMiddle = "/home/someone/Pictures/middle length.jpg";

} // namespace

// The expected width is taken from the item with an "x" appended, so the extent reaches past the
// last character. Inserting the narrower "a" at the front must leave the stored widest width
// unchanged.
TEST(TTextListBox, TheScrollRangeReachesTheEndOfTheWidestItemPlusAnX) {
    ListForm f;
    f.list->GetItems()->Add(kLong);
    EXPECT_TRUE(f.list->ScrollBarVisible(SB_HORZ));
    EXPECT_EQ(f.list->GetWidestItemWidth(), f.Width(kLong + "x"));
    EXPECT_EQ(f.RangeEnd(), f.Width(kLong + "x"));
    f.list->GetItems()->Insert(0, "a");
    EXPECT_EQ(f.list->GetWidestItemWidth(), f.Width(kLong + "x"));
}

TEST(TTextListBox, DeletingTheWidestShrinksTheRangeAndANarrowerOneLeavesIt) {
    ListForm f;
    for (const std::string& s : {kLong, kMiddle, std::string("short")})
        f.list->GetItems()->Add(s);
    const int32_t longIndex = f.list->GetItems()->IndexOf(kLong);
    // Scrolls a page to the right first, so the test can see whether each deletion keeps or resets
    // the scroll position.
    f.list->Perform(WM_HSCROLL, SB_PAGEDOWN, 0);
    ASSERT_GT(GetScrollPos(f.list->GetHandle(), SB_HORZ), 0);
    // "short" was added last (index 2), so deleting it leaves kLong at index 0 and longIndex still
    // valid for the later delete. A narrower item going must not move the view.
    f.list->GetItems()->Delete(f.list->GetItems()->IndexOf("short"));
    EXPECT_EQ(f.list->GetWidestItemWidth(), f.Width(kLong + "x"));
    EXPECT_GT(GetScrollPos(f.list->GetHandle(), SB_HORZ), 0);
    // Removing the widest item makes the list measure the remaining items again and takes the
    // position back to 0.
    f.list->GetItems()->Delete(longIndex);
    EXPECT_EQ(f.list->GetWidestItemWidth(), f.Width(kMiddle + "x"));
    EXPECT_EQ(GetScrollPos(f.list->GetHandle(), SB_HORZ), 0);
}

TEST(TTextListBox, ClearingRemovesTheBarAndAFontChangeMeasuresAgain) {
    ListForm f;
    f.list->GetItems()->Add(kLong);
    const int32_t normal = f.list->GetWidestItemWidth();
    // A larger font must replace the stored width with a fresh measurement rather than keep the
    // old value.
    f.list->GetFont()->SetSize(14);
    EXPECT_GT(f.list->GetWidestItemWidth(), normal);
    EXPECT_EQ(f.list->GetWidestItemWidth(), f.Width(kLong + "x"));
    // Clearing brings the width to zero, hides the bar and leaves the position at 0.
    f.list->GetItems()->Clear();
    EXPECT_EQ(f.list->GetWidestItemWidth(), 0);
    EXPECT_FALSE(f.list->ScrollBarVisible(SB_HORZ));
    EXPECT_EQ(GetScrollPos(f.list->GetHandle(), SB_HORZ), 0);
}

TEST(TTextListBox, TabWidthPlacesOneTabStopInQuartersOfAZero) {
    ListForm f;
    f.list->SetTabWidth(8);
    f.list->GetItems()->Add("a\tb");
    // With TabWidth 8 the stop lies two "0" widths from the start (14 pixels for a 7-pixel "0").
    const int32_t stop = static_cast<int32_t>(Round(8 * f.Width("0") * 0.25));
    EXPECT_EQ(stop, 2 * f.Width("0"));
    // The width counts only the stop plus "b" and the trailing "x". The "a" before the tab adds
    // nothing because it is narrower than the stop.
    EXPECT_EQ(f.list->GetWidestItemWidth(), stop + f.Width("bx"));
}

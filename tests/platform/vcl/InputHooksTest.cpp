// The test hooks that type into edits and pick combo-box items as a person does: the events come as
// they do for the user, not as for a program's assignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::Host;

TEST(TestHooks, TypedTextReplacesTheWholeTextWithOneChange) {
    Host h;
    auto* edit = h.Add<TEdit>();
    edit->SetText("12");
    std::vector<std::string> seen;
    edit->OnChange = [&](TObject*) { seen.push_back(edit->GetText()); };
    ASSERT_TRUE(TestHooks::TypeText(edit, "75"));
    EXPECT_EQ(seen, (std::vector<std::string>{"75"}));
    EXPECT_EQ(edit->GetText(), "75");
    auto* button = h.Add<TButton>();
    EXPECT_FALSE(TestHooks::TypeText(button, "x"));
}

// A program's ItemIndex raises nothing; the user's pick raises OnChange, then OnSelect, with the index
// and text already those of the item.
TEST(TestHooks, PickedComboItemRaisesChangeThenSelect) {
    Host h;
    auto* box = h.Add<TComboBox>();
    box->SetStyle(csDropDownList);
    for (const char* s : {"B/W", "16", "256"})
        box->GetItems()->Add(s);
    std::vector<std::string> events;
    box->OnChange = [&](TObject*) { events.push_back("change " + box->GetText()); };
    box->OnSelect = [&](TObject*) { events.push_back("select " + std::to_string(box->GetItemIndex())); };
    box->SetItemIndex(0);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(TestHooks::PickComboItem(box, 2));
    EXPECT_EQ(events, (std::vector<std::string>{"change 256", "select 2"}));
    EXPECT_EQ(box->GetItemIndex(), 2);
    EXPECT_FALSE(TestHooks::PickComboItem(box, 3));
    EXPECT_FALSE(TestHooks::PickComboItem(box, -1));
    EXPECT_FALSE(TestHooks::PickComboItem(h.Add<TEdit>(), 0));
}

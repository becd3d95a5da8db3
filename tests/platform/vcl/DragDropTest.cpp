// Dragging between controls with the framework's drag events: automatic drags, acceptance, drops,
// the end event, a click that never became a drag, and cancelling.
#include <gtest/gtest.h>

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/TreeView.h"
#include "tests/platform/vcl/TestUtil.h"

namespace {

// Builds and shows a form with a list, a tree and a panel; the list starts an automatic drag and
// holds three items, and the tree holds one node. Each handler writes a line to log, which the
// tests compare. The destructor frees the form that owns all three controls.
struct Scene {
    TForm* form = new TForm(Application);
    TListBox* list = new TListBox(form);
    TTreeView* tree = new TTreeView(form);
    TPanel* panel = new TPanel(form);
    std::vector<std::string> log;

    Scene() {
        form->SetBounds(100, 100, 500, 300);
        for (TControl* c : std::initializer_list<TControl*>{list, tree, panel})
            c->SetParent(form);
        list->SetBounds(10, 10, 150, 200);
        tree->SetBounds(200, 10, 150, 200);
        panel->SetBounds(380, 10, 100, 100);
        list->SetDragMode(dmAutomatic);
        list->SetMultiSelect(true);
        for (const char* s : {"a", "b", "c"})
            list->GetItems()->Add(s);
        tree->GetItems()->Add(nullptr, "node");
        // A null object becomes "none", which is how an end event with no target shows up in the
        // log.
        auto name = [this](TObject* o) {
            return o == list    ? std::string("list")
                   : o == tree  ? "tree"
                   : o == panel ? "panel"
                   : o          ? "?"
                                : "none";
        };
        // The drag state is logged as its number; the tests read 0 as entering and 1 as leaving.
        // Only a TListBox source is accepted, so only a drag from the list can drop here.
        tree->OnDragOver = [this, name](TObject*, TObject* source, int32_t, int32_t, TDragState state,
                                        bool& accept) {
            log.push_back("over tree from " + name(source) + " " + std::to_string(state));
            accept = InheritsFrom<TListBox>(source);
        };
        tree->OnDragDrop = [this, name](TObject*, TObject* source, int32_t x, int32_t y) {
            log.push_back("drop on tree from " + name(source) + " at " + std::to_string(x) + "," +
                          std::to_string(y));
        };
        // Always refuses, so releasing over the panel ends the drag with no target.
        panel->OnDragOver = [this](TObject*, TObject*, int32_t, int32_t, TDragState state, bool& accept) {
            log.push_back("over panel " + std::to_string(state));
            accept = false;
        };
        list->OnEndDrag = [this, name](TObject*, TObject* target, int32_t, int32_t) {
            log.push_back("end on " + name(target));
        };
        list->OnClick = [this](TObject*) { log.push_back("click"); };
        form->Show();
    }
    ~Scene() { form->Free(); }
    // The point is 3 pixels below the top of item i and at x 20, well inside the list's width of
    // 150, so a press there lands on that item.
    TPoint Item(int32_t i) { return {20, list->ItemRect(i).Top + 3}; }
};

} // namespace

TEST(DragDrop, AnAutomaticDragDropsOnTheControlThatAccepts) {
    Scene s;
    s.list->SetSelected(0, true);
    s.list->SetSelected(2, true);
    // Clears the log so that events from setting up the selection do not count.
    s.log.clear();
    const TPoint from = s.Item(2);
    TestHooks::MouseDrag(s.list, from.X, from.Y, s.tree, 30, 40);
    ASSERT_FALSE(s.log.empty());
    // Entering, moving, then the drop at the release point and the end event naming the target.
    EXPECT_EQ(s.log.front(), "over tree from list 0");
    // The drop comes second to last because the end event follows it. The coordinates are the
    // release point given to MouseDrag for the tree.
    EXPECT_EQ(s.log[s.log.size() - 2], "drop on tree from list at 30,40");
    EXPECT_EQ(s.log.back(), "end on tree");
    // Pressing a selected item of the dragged list kept the whole selection for the drag.
    EXPECT_TRUE(s.list->GetSelected(0));
    EXPECT_TRUE(s.list->GetSelected(2));
    EXPECT_FALSE(s.list->Dragging());
}

TEST(DragDrop, ARefusedDropEndsWithoutATarget) {
    Scene s;
    const TPoint from = s.Item(1);
    s.log.clear();
    TestHooks::MouseDrag(s.list, from.X, from.Y, s.panel, 50, 50);
    ASSERT_GE(s.log.size(), 2u);
    EXPECT_EQ(s.log.back(), "end on none");
    for (const std::string& line : s.log)
        EXPECT_EQ(line.find("drop"), std::string::npos) << line;
}

TEST(DragDrop, LeavingAControlTellsItAndAReleaseBeforeTheThresholdIsAClick) {
    Scene s;
    s.log.clear();
    const TPoint from = s.Item(0);
    // A move of 2 by 1 pixels stays below the drag threshold, so the release counts as a click and
    // logs no drag events.
    TestHooks::MouseDrag(s.list, from.X, from.Y, s.list, from.X + 2, from.Y + 1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"click"}));

    s.log.clear();
    TestHooks::MouseDrag(s.list, from.X, from.Y, s.panel, 50, 50);
    bool left = false;
    // Looks for the tree's leave notification anywhere in the log, since the order of the other
    // entries is not fixed.
    for (const std::string& line : s.log)
        left = left || line == "over tree from list 1";
    // The straight path from the list to the panel crosses the tree.
    EXPECT_TRUE(left);
}

TEST(DragDrop, EscapeAndEndDragCancel) {
    Scene s;
    s.log.clear();
    // Passing true starts the drag at once, without waiting for the mouse to pass the threshold.
    s.list->BeginDrag(true);
    EXPECT_TRUE(s.list->Dragging());
    // Escape sent to the control under the drag cancels it, giving one end event with no target.
    s.tree->Perform(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(s.list->Dragging());
    EXPECT_EQ(s.log, (std::vector<std::string>{"end on none"}));
    s.list->BeginDrag(true);
    s.list->EndDrag(false);
    EXPECT_FALSE(s.list->Dragging());
    // EndDrag(false) adds exactly one more log entry for the second cancelled drag.
    EXPECT_EQ(s.log.size(), 2u);
}

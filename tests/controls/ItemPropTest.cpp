// The item menu module: menus dismissed or choosing Rename, property sheets for patterns, default
// commands and verbs, missing folders, and the path-splitting helper.
#include <gtest/gtest.h>

#include "controls/ItemProp.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// Clears the popup, message box and shell-open records left by earlier tests and turns on
// recording of shell-open requests, so each test sees only what its own calls did.
struct Recorder {
    Recorder() {
        TestHooks::ClearPopups();
        TestHooks::ClearMessageBoxes();
        TestHooks::ClearShellOpenRequests();
        TestHooks::RecordShellOpen(true);
    }
    // Turns recording off again so that tests run after this one are not affected.
    ~Recorder() { TestHooks::RecordShellOpen(false); }
};

} // namespace

TEST(ItemProp, AMenuDismissedOrEndedWithRenameChangesNothing) {
    TempDir dir;
    dir.Write("a.jpg", "x");
    Recorder r;
    bool rename = true;
    // With no scripted choice the menu is dismissed: the call still returns true, and rename comes
    // back false.
    EXPECT_TRUE(DisplayContextMenu(dir / "a.jpg", nullptr, {10, 10}, rename));
    EXPECT_FALSE(rename);
    // With Rename scripted, the call reports rename as true, yet a.jpg keeps its content: the
    // rename itself is left to the caller.
    TestHooks::ScriptPopupChoice("Rename");
    EXPECT_TRUE(DisplayContextMenu(dir / "a.jpg", nullptr, {10, 10}, rename));
    EXPECT_TRUE(rename);
    EXPECT_EQ(dir.Read("a.jpg"), "x");
    // Both menus were recorded, and the first one opened at the x passed in, 10.
    ASSERT_EQ(TestHooks::Popups().size(), 2u);
    EXPECT_EQ(TestHooks::Popups()[0].X, 10);
}

TEST(ItemProp, OpenIsTheDefaultCommandAndVerbsRunByName) {
    TempDir dir;
    dir.Write("a.jpg", "x");
    Recorder r;
    // The default action on the file and the verb "open" on the folder with its name list both
    // resolve to the same file, so two equal requests are recorded.
    EXPECT_TRUE(PerformDefaultAction(dir / "a.jpg", nullptr));
    TStringList names;
    names.Add("a.jpg");
    EXPECT_TRUE(PerformVerb("open", dir.Path(), &names, nullptr));
    EXPECT_EQ(TestHooks::ShellOpenRequests(), (std::vector<std::string>{dir / "a.jpg", dir / "a.jpg"}));
    EXPECT_FALSE(PerformVerb("no-such-verb", dir / "a.jpg", nullptr));
}

TEST(ItemProp, OnePropertySheetServesAllFilesOfAPattern) {
    TempDir dir;
    for (const char* f : {"a.jpg", "b.jpg", "c.txt"})
        dir.Write(f, "xy");
    Recorder r;
    // The pattern *.jpg gives one dialog for a.jpg and b.jpg together: its text counts 2 items and
    // leaves c.txt out.
    EXPECT_TRUE(DisplayPropertiesDialog(dir / "*.jpg", nullptr));
    const auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Properties");
    EXPECT_NE(boxes[0].Text.find("2 items"), std::string::npos);
    EXPECT_EQ(boxes[0].Text.find("c.txt"), std::string::npos);
    // The verb "properties" does the same.
    EXPECT_TRUE(PerformVerb("properties", dir / "a.jpg", nullptr));
    EXPECT_EQ(TestHooks::MessageBoxes().size(), 2u);
}

TEST(ItemProp, AFolderThatDoesNotExistFailsEveryAction) {
    TempDir dir;
    Recorder r;
    const std::string missing = dir / "gone/a.jpg";
    bool rename = false;
    // Every call on a path under a missing folder returns false without showing a menu or
    // recording an open, and an empty name list fails the same way.
    EXPECT_FALSE(DisplayContextMenu(missing, nullptr, {0, 0}, rename));
    EXPECT_FALSE(DisplayPropertiesDialog(missing, nullptr));
    EXPECT_FALSE(PerformDefaultAction(missing, nullptr));
    EXPECT_FALSE(PerformVerb("open", missing, nullptr));
    TStringList none;
    EXPECT_FALSE(PerformDefaultAction(dir.Path(), &none, nullptr));
    EXPECT_TRUE(TestHooks::Popups().empty());
    EXPECT_TRUE(TestHooks::ShellOpenRequests().empty());
}

TEST(ItemProp, PathsSplitIntoTheirFolderAndLastItem) {
    TempDir dir;
    dir.Write("a.jpg", "x");
    std::shared_ptr<IMalloc> malloc;
    SHGetMalloc(malloc);
    std::shared_ptr<IShellFolder> folder;
    PItemIDList item = nullptr;
    // The path is split into its parent folder and a one-item list. Asking that folder for the
    // item's parsing name gives the whole path back.
    ASSERT_TRUE(GetPIDLAndShellFolder(dir / "a.jpg", folder, item, malloc.get(), nullptr));
    std::string name;
    folder->GetDisplayNameOf(item, SHGDN_FORPARSING, name);
    EXPECT_EQ(name, dir / "a.jpg");
    EXPECT_EQ(ItemIdCount(NextItemId(item)), 0); // one item
    malloc->Free(item);
    // A missing file makes the split fail and leaves the item pointer null.
    EXPECT_FALSE(GetPIDLAndShellFolder(dir / "missing", folder, item, malloc.get(), nullptr));
    EXPECT_EQ(item, nullptr);
}

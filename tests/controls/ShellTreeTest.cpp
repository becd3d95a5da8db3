// The shell folder tree on real folders: listing with masks, expand marks, changes on disc followed
// through one inotify instance, renaming in place, paths, sorting, menus, and dragging to a list box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/ShellTree.h"
#include "controls/TextListBox.h"
#include "platform/qt/QtMenu.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TestHooks.h"
#include "tests/platform/os/InotifyCount.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

// TempDir paths end with a slash, but the tree reports folders without one, so the last character
// is dropped.
std::string Folder(const TempDir& d) { return d.Path().substr(0, d.Path().size() - 1); }

// The fixture folder: matching and other files, a subfolder with a picture and an empty one.
void MakePictureFolder(const TempDir& d) {
    // a.JPG checks that masks ignore case, b.txt is filtered out, and photo.jpg.jpg has a
    // mask-like middle. sub holds a picture and empty holds nothing, which tests the expand marks.
    for (const char* f : {"a.JPG", "b.txt", "c.gif", "photo.jpg.jpg"})
        d.Write(f, f);
    std::filesystem::create_directory(d / "sub");
    std::filesystem::create_directory(d / "empty");
    d.Write("sub/x.jpg", "x");
}

// The form owns the tree, so freeing the form frees the tree. With no root, the constructor stops
// early and leaves the root to the test. Otherwise it lists folders and files through *.jpg and
// *.gif, and sets RootUsePidl to false before giving the root folder.
struct TreeForm {
    TForm* form = new TForm(Application);
    TShellTree* tree = new TShellTree(form);
    explicit TreeForm(const std::string& root = "") {
        form->SetBounds(40, 40, 420, 480);
        tree->SetParent(form);
        tree->SetBounds(8, 8, 300, 420);
        if (root.empty()) return;
        tree->SetOptions({TF_FOLDERS, TF_NONFOLDERS});
        tree->SetFileMask("*.jpg;*.gif");
        tree->SetFileMaskUse(true);
        tree->SetRootUsePidl(false);
        tree->SetRootDir(root);
    }
    ~TreeForm() { form->Free(); }
    TShellNode* Root() { return tree->GetRootNode(); }
};

// A null node gives an empty list.
std::vector<std::string> Children(TTreeNode* n) {
    std::vector<std::string> names;
    for (int32_t i = 0; n && i < n->GetCount(); ++i)
        names.push_back(n->GetItem(i)->GetText());
    return names;
}

TShellNode* Child(TTreeNode* n, const std::string& text) {
    for (int32_t i = 0; n && i < n->GetCount(); ++i)
        if (n->GetItem(i)->GetText() == text) return dynamic_cast<TShellNode*>(n->GetItem(i));
    return nullptr;
}

// Returns the first of the tree's child controls that is an edit, which is the in-place editor.
TCustomEdit* Editor(TShellTree* tree) {
    for (int32_t i = 0; i < tree->GetControlCount(); ++i)
        if (auto* e = dynamic_cast<TCustomEdit*>(tree->GetControl(i))) return e;
    return nullptr;
}

// Types a new name into the node's in-place editor and presses Enter.
void RenameInPlace(TShellTree* tree, TTreeNode* node, const std::string& name) {
    // Each ASSERT returns from this helper only, and the calling test goes on. The name and Enter
    // are given only once the editor has focus.
    ASSERT_TRUE(node->EditText());
    TCustomEdit* editor = Editor(tree);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return editor->Focused(); }));
    editor->SetText(name);
    TestHooks::PressKey(VK_RETURN);
}

} // namespace

TEST(TShellTree, ListsFoldersFirstThenTheFilesTheMasksLetThrough) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.form->Show();
    ASSERT_NE(f.Root(), nullptr);
    EXPECT_EQ(f.tree->GetRootDir(), Folder(dir));
    EXPECT_EQ(f.Root()->GetText(), ExtractFileName(Folder(dir)));
    // Folders come first, then files in ascending order. b.txt is held back by the masks, and
    // a.JPG passes *.jpg despite its case.
    EXPECT_EQ(Children(f.Root()),
              (std::vector<std::string>{"empty", "sub", "a.JPG", "c.gif", "photo.jpg.jpg"}));
    // Expand marks follow what is on disc: sub holds x.jpg, empty holds nothing, and a file never
    // gets one.
    EXPECT_TRUE(Child(f.Root(), "sub")->GetHasChildren());
    EXPECT_FALSE(Child(f.Root(), "empty")->GetHasChildren());
    EXPECT_FALSE(Child(f.Root(), "a.JPG")->GetHasChildren());
    EXPECT_TRUE(Child(f.Root(), "a.JPG")->GetIsFile());
    EXPECT_EQ(f.tree->GetPath(), Folder(dir));
}

TEST(TShellTree, ChangesOnDiscShowThroughOneInotifyInstancePerTree) {
    TempDir dir;
    MakePictureFolder(dir);
    // Counting instances before and after the tree is made shows that the tree adds exactly one.
    const int before = InotifyInstances();
    TreeForm f(dir.Path());
    f.form->Show();
    ASSERT_NE(f.Root(), nullptr);
    EXPECT_EQ(InotifyInstances(), before + 1);

    dir.Write("new.jpg", "n");
    // Changes arrive only while events are pumped, so each check waits for the tree to catch up.
    EXPECT_TRUE(PumpUntil([&] { return Child(f.Root(), "new.jpg") != nullptr; }));
    std::filesystem::remove(dir / "new.jpg");
    EXPECT_TRUE(PumpUntil([&] { return Child(f.Root(), "new.jpg") == nullptr; }));
    // The empty folder is watched too: its first subfolder gives it an expand mark.
    std::filesystem::create_directory(dir / "empty/inner");
    EXPECT_TRUE(PumpUntil([&] { return Child(f.Root(), "empty")->GetHasChildren(); }));
    // skip.txt is written before z.gif. Once z.gif shows, the earlier event has been handled too,
    // so the absence of skip.txt means the masks filtered it out.
    dir.Write("skip.txt", "t");
    dir.Write("z.gif", "z");
    ASSERT_TRUE(PumpUntil([&] { return Child(f.Root(), "z.gif") != nullptr; }));
    EXPECT_EQ(Child(f.Root(), "skip.txt"), nullptr);

    // Expanding folders adds no instance: the count stays at one more than before.
    Child(f.Root(), "sub")->Expand(false);
    Child(f.Root(), "empty")->Expand(false);
    EXPECT_EQ(InotifyInstances(), before + 1);
    {
        // A second tree brings its own instance, and destroying it at the end of the block gives
        // that instance back.
        TreeForm second(dir.Path());
        second.form->Show();
        EXPECT_EQ(InotifyInstances(), before + 2);
    }
    EXPECT_EQ(InotifyInstances(), before + 1);
}

TEST(TShellTree, CollapsingDropsTheWatchesBelowAndKeepsItsOwn) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.form->Show();
    TShellNode* sub = Child(f.Root(), "sub");
    // sub is expanded first, so it has a running monitor before the root collapses.
    sub->Expand(false);
    ASSERT_TRUE(sub->GetMonitorRunning());
    f.Root()->Collapse(false);
    EXPECT_FALSE(sub->GetMonitorStarted());
    EXPECT_TRUE(f.Root()->GetMonitorRunning());
    dir.Write("sub/late.jpg", "l");
    dir.Write("sentinel.jpg", "s");
    // One ordered queue: the root's report came after the sub folder's would have.
    ASSERT_TRUE(PumpUntil([&] { return Child(f.Root(), "sentinel.jpg") != nullptr; }));
    // sub's node keeps its children from before: late.jpg never reached it.
    EXPECT_EQ(Children(Child(f.Root(), "sub")), std::vector<std::string>{"x.jpg"});
}

TEST(TShellTree, RenamingOntoAnExistingSiblingIsRefusedAndTheSiblingKept) {
    TempDir dir;
    dir.Write("a.jpg", "AAA");
    dir.Write("b.jpg", "BBB");
    TreeForm f(dir.Path());
    f.form->Show();
    TestHooks::ClearMessageBoxes();
    TShellNode* a = Child(f.Root(), "a.jpg");
    ASSERT_NE(a, nullptr);
    // Because a is selected, the tree's path follows the node through the rename.
    f.tree->SetSelected(a);
    RenameInPlace(f.tree, a, "b.jpg");
    // The rename onto b.jpg was refused: the node keeps its text, both files keep their contents,
    // and one message box says why.
    EXPECT_EQ(a->GetText(), "a.jpg");
    EXPECT_EQ(dir.Read("a.jpg"), "AAA");
    EXPECT_EQ(dir.Read("b.jpg"), "BBB");
    const auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Cannot rename a.jpg: A file or folder with that name already exists.");

    // With a free name, the node, the file on disc and the selected path all move to c.jpg.
    RenameInPlace(f.tree, a, "c.jpg");
    EXPECT_EQ(a->GetText(), "c.jpg");
    EXPECT_EQ(dir.Read("c.jpg"), "AAA");
    EXPECT_EQ(f.tree->GetPath(), dir / "c.jpg");
}

TEST(TShellTree, RenamingAFolderCarriesTheNodesBelowIt) {
    TempDir dir;
    std::filesystem::create_directory(dir / "old");
    dir.Write("old/in.jpg", "i");
    TreeForm f(dir.Path());
    f.form->Show();
    TShellNode* folder = Child(f.Root(), "old");
    // Expanding first creates the inner node under the old name, so the test checks that a node
    // made before the rename reports the new path.
    folder->Expand(false);
    TShellNode* inner = Child(folder, "in.jpg");
    ASSERT_NE(inner, nullptr);
    RenameInPlace(f.tree, folder, "new");
    EXPECT_EQ(folder->GetText(), "new");
    EXPECT_EQ(inner->GetNodePath(), dir / "new/in.jpg");
    EXPECT_TRUE(std::filesystem::exists(dir / "new/in.jpg"));
}

TEST(TShellTree, RootDirAndPathAcceptFilesAndIgnoreWhatLeadsNowhere) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir / "a.JPG"); // a file: its folder becomes the root
    f.form->Show();
    EXPECT_EQ(f.tree->GetRootDir(), Folder(dir));
    // A relative folder is ignored, and the root stays as it was.
    f.tree->SetRootDir("relative/folder");
    EXPECT_EQ(f.tree->GetRootDir(), Folder(dir));

    f.tree->SetPath(dir / "c.gif");
    EXPECT_EQ(f.tree->GetSelected()->GetText(), "c.gif");
    // Folders on the way are expanded so that sub/x.jpg can be selected.
    f.tree->SetPath(dir / "sub/x.jpg");
    EXPECT_EQ(f.tree->GetPath(), dir / "sub/x.jpg");
    f.tree->SetPath(dir / "b.txt"); // hidden by the masks: its folder
    EXPECT_EQ(f.tree->GetSelected(), f.Root());
}

TEST(TShellTree, FilesSortByTheChosenOrderAndFoldersStayFirst) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.form->Show();
    f.tree->SetFileSortOrder(so_Descending);
    // Descending order reverses the files only; empty and sub stay first.
    EXPECT_EQ(Children(f.Root()),
              (std::vector<std::string>{"empty", "sub", "photo.jpg.jpg", "c.gif", "a.JPG"}));
    f.tree->SetFileSortOrder(so_Ascending);
    f.tree->SetFileSortType(so_Type); // gif before the jpgs
    // Index 2 is the first file after the two folders.
    EXPECT_EQ(Children(f.Root())[2], "c.gif");
}

TEST(TShellTree, FileMasksAreTrimmedAndAddEventsVeto) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.form->Show();
    f.tree->SetFileMask(" *.jpg ; ;*.gif ");
    // Spaces around masks and empty entries are removed.
    EXPECT_EQ(f.tree->GetFileMask(), "*.jpg;*.gif");
    f.tree->SetFileMask(";;");
    EXPECT_EQ(f.tree->GetFileMask(), "");
    EXPECT_NE(Child(f.Root(), "b.txt"), nullptr); // no masks: every file
    f.tree->SetFileMask("  ");
    // A mask of spaces only becomes *.*, unlike the separators-only mask above, which became
    // empty.
    EXPECT_EQ(f.tree->GetFileMask(), "*.*");

    std::vector<std::string> asked;
    // The add events receive full paths and can veto: c.gif and the empty folder are refused here.
    f.tree->OnFileAdd = [&](const std::string& name, uint32_t, bool& allow) {
        asked.push_back(name);
        allow = ExtractFileName(name) != "c.gif";
    };
    f.tree->OnDirAdd = [&](const std::string& name, uint32_t, bool& allow) { allow = name != dir / "empty"; };
    // Setting the mask again re-lists the root and asks both handlers, which leaves sub and the
    // two jpg files.
    f.tree->SetFileMask("*.jpg;*.gif");
    EXPECT_EQ(Children(f.Root()), (std::vector<std::string>{"sub", "a.JPG", "photo.jpg.jpg"}));
    EXPECT_NE(std::find(asked.begin(), asked.end(), dir / "a.JPG"), asked.end());
}

TEST(TShellTree, MyComputerRootAndTheFindMessage) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f;
    f.tree->SetRootPidl(PIDL_DRIVES);
    f.form->Show();
    ASSERT_NE(f.Root(), nullptr);
    EXPECT_EQ(f.Root()->GetText(), "My Computer");
    EXPECT_EQ(f.tree->GetPath(), "");
    // The drives root lists the file-system root as "/", and SpecialFolder maps that item list
    // back to the root node.
    EXPECT_NE(Child(f.Root(), "/"), nullptr);
    EXPECT_EQ(f.tree->SpecialFolder(PIDL_DRIVES), f.Root());

    std::shared_ptr<IShellFolder> desktop;
    SHGetDesktopFolder(desktop);
    PItemIDList sub = nullptr;
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, dir / "sub", &sub, nullptr), S_OK);
    // The item list of sub with wParam 1 selects sub and returns 1. The desktop's list gets 0.
    EXPECT_EQ(f.tree->Perform(WM_USER + 2, 1, reinterpret_cast<LPARAM>(sub)), 1);
    EXPECT_EQ(f.tree->GetPath(), dir / "sub");
    PItemIDList desk = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desk);
    EXPECT_EQ(f.tree->Perform(WM_USER + 2, 1, reinterpret_cast<LPARAM>(desk)), 0);
    // The test made these item lists, so it frees them with the tree's allocator.
    f.tree->GetMalloc()->Free(sub);
    f.tree->GetMalloc()->Free(desk);
}

TEST(TShellTree, RightClickOpensTheItemMenuWhoseRenameEditsTheNode) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.form->Show();
    TShellNode* a = Child(f.Root(), "a.JPG");
    const TRect r = a->DisplayRect(true);
    TestHooks::ClearPopups();
    std::vector<std::string> hints;
    // Records each hint the application gets while the menu is open.
    Application->OnHint = [&](TObject*) { hints.push_back(Application->GetHint()); };
    TestHooks::ScriptPopupChoice("Rename");
    // A right-click on a shows the item menu, and its scripted Rename choice starts in-place
    // editing of the node.
    TestHooks::Click(f.tree, r.Left + 5, r.Top + 3, true);
    Application->OnHint = nullptr;
    const auto popups = TestHooks::Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].Captions, (std::vector<std::string>{"Open", "Open With", "-", "Cut", "Copy", "-",
                                                            "Rename", "Move to Trash", "-", "Properties"}));
    EXPECT_TRUE(f.tree->IsEditing());
    // First comes the Rename item's hint, then an empty hint.
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0], "rename|Renames the selected item.");
    EXPECT_EQ(hints[1], "");
    ASSERT_TRUE(PumpUntil([&] { return Editor(f.tree)->Focused(); }));
    // Escape cancels the edit, and the node keeps its name.
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(f.tree->IsEditing());
    EXPECT_EQ(a->GetText(), "a.JPG");

    // Nothing under the mouse, a veto, or an application menu that is not there: no menu.
    TestHooks::ClearPopups();
    TestHooks::Click(f.tree, 200, 400, true);
    f.tree->OnPopupMenu = [](TShellNode*, bool& allow) { allow = false; };
    TestHooks::Click(f.tree, r.Left + 5, r.Top + 3, true);
    f.tree->OnPopupMenu = nullptr;
    f.tree->SetPopupMenuMode(pmm_PopupMenu);
    TestHooks::Click(f.tree, r.Left + 5, r.Top + 3, true);
    EXPECT_TRUE(TestHooks::Popups().empty());
}

// OnContextPopup comes first: handled, neither the item's menu nor the application's shows, and
// OnPopupMenu is not asked; not handled, the item's menu shows as before.
TEST(TShellTree, AHandledContextPopupKeepsEveryMenuAway) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    // The tree gets its own one-item menu, so popup-menu mode has something it could show.
    f.tree->SetPopupMenu(new TPopupMenu(f.form));
    f.tree->GetPopupMenu()->GetItems()->Add(NewItem("Tree", 0, false, true, nullptr, 0, ""));
    f.form->Show();
    TShellNode* a = Child(f.Root(), "a.JPG");
    f.tree->SetSelected(a);
    const TRect r = a->DisplayRect(true);
    const TPoint at{r.Left + 5, r.Top + 3};
    std::vector<TPoint> asked;
    bool handle = true;
    f.tree->OnContextPopup = [&](TObject*, TPoint MousePos, bool& Handled) {
        asked.push_back(MousePos);
        Handled = handle;
    };
    int vetoes = 0;
    f.tree->OnPopupMenu = [&](TShellNode*, bool&) { ++vetoes; };
    TestHooks::ClearPopups();
    for (TPopupMenuMode mode : {pmm_System, pmm_PopupMenu}) {
        f.tree->SetPopupMenuMode(mode);
        TestHooks::Click(f.tree, at.X, at.Y, true);
        // Each mode is tried with a right-click and with F10 sent as WM_KEYDOWN. The key reports
        // its position as -1, -1, so asked alternates the click point with -1, -1.
        f.tree->Perform(WM_KEYDOWN, VK_F10, 1 | (LPARAM{1} << 25));
    }
    EXPECT_TRUE(TestHooks::Popups().empty());
    EXPECT_EQ(vetoes, 0);
    EXPECT_EQ(asked, (std::vector<TPoint>{at, {-1, -1}, at, {-1, -1}}));

    handle = false;
    f.tree->SetPopupMenuMode(pmm_System);
    TestHooks::ScriptPopupChoice("");
    // With the popup unhandled in system mode, the item menu shows and OnPopupMenu is asked once.
    TestHooks::Click(f.tree, at.X, at.Y, true);
    ASSERT_EQ(TestHooks::Popups().size(), 1u);
    EXPECT_EQ(TestHooks::Popups()[0].Captions.front(), "Open");
    EXPECT_EQ(vetoes, 1);
}

TEST(TShellTree, TheWheelScrollsAPageAndCheckBoxesReport) {
    TempDir dir;
    for (int i = 0; i < 80; ++i)
        dir.Write("f" + std::to_string(100 + i) + ".jpg", "x");
    TreeForm f(dir.Path());
    f.form->Show();
    // The number of rows that fit in the client area, which is the page that one wheel notch
    // scrolls.
    const int32_t rows = f.tree->GetClientHeight() / f.tree->RowHeight();
    // The delta sits in wParam's high word: -120 is one notch down, stored as the 16-bit value
    // 65416. It moves the top item down by about a page, to at least rows minus 2.
    f.tree->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(uint16_t(-120)) << 16, 0);
    EXPECT_GE(f.tree->GetTopItem()->GetAbsoluteIndex(), rows - 2);
    // The two halves of +60 add up to one notch up, which brings the top back to index 0.
    f.tree->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(uint16_t(60)) << 16, 0); // half a notch: nothing yet
    const int32_t top = f.tree->GetTopItem()->GetAbsoluteIndex();
    EXPECT_GT(top, 0);
    f.tree->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(uint16_t(60)) << 16, 0);
    EXPECT_EQ(f.tree->GetTopItem()->GetAbsoluteIndex(), 0);

    std::vector<std::pair<std::string, bool>> changes;
    f.tree->OnCheckBoxChanged = [&](TShellNode* n, bool state) { changes.push_back({n->GetText(), state}); };
    f.tree->SetCheckBoxes(true);
    TShellNode* n = Child(f.Root(), "f100.jpg");
    n->SetChecked(true);
    EXPECT_TRUE(n->GetChecked());
    // Setting the same state again reports nothing, so only one change is recorded.
    n->SetChecked(true);
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{{"f100.jpg", true}}));
}

TEST(TShellTree, DragsNodesToAListBoxAndItemsBack) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    auto* list = new TTextListBox(f.form);
    list->SetParent(f.form);
    // The form is widened so the list sits beside the tree.
    f.form->SetBounds(40, 40, 700, 480);
    list->SetBounds(320, 8, 360, 300);
    list->SetMultiSelect(true);
    list->SetSorted(true);
    list->SetDragMode(dmAutomatic);
    f.tree->SetDragMode(dmAutomatic);
    // What the project manager does with the two.
    list->OnDragOver = [](TObject*, TObject* source, int32_t, int32_t, TDragState, bool& accept) {
        // The list accepts drags from the tree only, and a drop adds the tree's path.
        accept = source && source->ClassName() == "TShellTree";
    };
    list->OnDragDrop = [&](TObject*, TObject*, int32_t, int32_t) {
        list->GetItems()->Add(f.tree->GetPath());
    };
    f.tree->OnDragOver = [](TObject*, TObject* source, int32_t, int32_t, TDragState, bool& accept) {
        // The tree accepts drags from the list only, and a drop removes the list's selected items.
        accept = source && source->ClassName() == "TTextListBox";
    };
    f.tree->OnDragDrop = [&](TObject*, TObject*, int32_t, int32_t) { list->DeleteSelected(); };
    f.form->Show();

    const TRect a = Child(f.Root(), "a.JPG")->DisplayRect(true);
    TestHooks::MouseDrag(f.tree, a.Left + 4, a.Top + 3, list, 40, 40);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetItems()->Get(0), dir / "a.JPG");

    const TRect item = list->ItemRect(0);
    TestHooks::MouseDrag(list, item.Left + 4, item.Top + 3, f.tree, 20, 300);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(TShellTree, KeyboardMenuNodeCommandsAndVolumeChanges) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.form->Show();
    TShellNode* a = Child(f.Root(), "a.JPG");
    f.tree->SetSelected(a);
    TestHooks::ClearPopups();
    // F10 with a node selected opens the menu a quarter of the way into the node's text rectangle,
    // in screen coordinates.
    f.tree->Perform(WM_KEYDOWN, VK_F10, 1 | (LPARAM{1} << 25));
    ASSERT_EQ(TestHooks::Popups().size(), 1u);
    const TRect r = a->DisplayRect(true);
    const TPoint quarter = f.tree->ClientToScreen({r.Left + r.Width() / 4, r.Top + r.Height() / 4});
    EXPECT_EQ(TestHooks::Popups()[0].X, quarter.X);
    EXPECT_EQ(TestHooks::Popups()[0].Y, quarter.Y);

    TestHooks::ClearShellOpenRequests();
    TestHooks::RecordShellOpen(true);
    // The node's own default action and verb each record an open request for the file.
    EXPECT_TRUE(a->PerformDefaultAction());
    EXPECT_TRUE(a->PerformVerb("open"));
    TestHooks::RecordShellOpen(false);
    EXPECT_EQ(TestHooks::ShellOpenRequests(), (std::vector<std::string>{dir / "a.JPG", dir / "a.JPG"}));

    // A volume coming or going leaves a tree rooted elsewhere as it was.
    EXPECT_EQ(f.tree->Perform(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0), 1);
    // Device arrival is answered with 1 and the other code with 0. The root keeps its five
    // children.
    EXPECT_EQ(f.tree->Perform(WM_DEVICECHANGE, 7, 0), 0);
    EXPECT_EQ(Children(f.Root()).size(), 5u);
}

TEST(TShellTree, ShowingAgainReadsWhatChangedWhileItWasNotWatched) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    auto* panel = new TPanel(f.form);
    panel->SetParent(f.form);
    panel->SetBounds(0, 0, 400, 460);
    f.tree->SetParent(panel);
    // Automatic updating is off, and at the end the tree has no disc monitor, so a new file can
    // appear only by re-reading when the tree shows.
    f.tree->SetUpdAutoThread(false);
    f.form->Show();
    ASSERT_NE(f.Root(), nullptr);
    f.tree->SetPath(dir / "c.gif");
    // Hidden itself, with its parent, with its form: a file made meanwhile is there once it shows again.
    const std::vector<TControl*> hiders{f.tree, panel, f.form};
    for (size_t i = 0; i < hiders.size(); ++i) {
        const std::string name = "new" + std::to_string(i) + ".jpg";
        hiders[i]->Hide();
        EXPECT_FALSE(f.tree->GetShowing());
        dir.Write(name, "n");
        EXPECT_EQ(Child(f.Root(), name), nullptr);
        hiders[i]->Show();
        EXPECT_NE(Child(f.Root(), name), nullptr) << name;
        // Re-reading keeps the selection on c.gif.
        EXPECT_EQ(f.tree->GetPath(), dir / "c.gif");
    }
    EXPECT_FALSE(f.tree->HasDiscMonitor());
}

TEST(TShellTree, ShowingChangesWithoutAWindowOrAParentAreHarmless) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    // Hiding and showing before the form is shown creates no window handle. Once the form shows,
    // the tree lists its folder all the same.
    f.tree->Hide();
    f.tree->Show();
    EXPECT_FALSE(f.tree->HandleAllocated());
    f.form->Show();
    ASSERT_NE(f.Root(), nullptr);
    EXPECT_NE(Child(f.Root(), "a.JPG"), nullptr);

    // A tree that joins the shown form is made and shown at once; leaving it hides it.
    auto* late = new TShellTree(f.form);
    // late gets no options or masks. As in the fixture, RootUsePidl is set to false before the
    // root folder is given.
    late->SetRootUsePidl(false);
    late->SetRootDir(dir.Path());
    late->SetParent(f.form);
    EXPECT_TRUE(late->GetShowing());
    ASSERT_NE(late->GetRootNode(), nullptr);
    late->SetParent(nullptr);
    EXPECT_FALSE(late->GetShowing());
    // The root node survives leaving the parent.
    EXPECT_NE(late->GetRootNode(), nullptr);
}

TEST(TShellTree, CustomDrawnNodesAreDrawnWithTheHandlersFont) {
    TempDir dir;
    MakePictureFolder(dir);
    TreeForm f(dir.Path());
    f.tree->OnCustomDrawItem = [](TCustomTreeView* sender, TTreeNode* node, TCustomDrawState, bool&) {
        // Turns the font red only for c.gif.
        if (node->GetText() == "c.gif") sender->GetCanvas()->GetFont()->SetColor(clRed);
    };
    f.form->Show();
    ASSERT_NE(f.Root(), nullptr);
    int32_t w = 0, h = 0;
    // The tree's surface is read once, and red pixels are counted inside each child's text
    // rectangle; only c.gif has any.
    const auto px = TestHooks::ReadSurface(f.tree, w, h);
    for (const std::string& name : Children(f.Root())) {
        const int red = vcltest::CountPixels(px, w, Child(f.Root(), name)->DisplayRect(true), clRed);
        if (name == "c.gif")
            EXPECT_GT(red, 0);
        else
            EXPECT_EQ(red, 0) << name;
    }
}

// The project manager driven as a person would: files added by button, double click, dragging and a
// whole folder at once, removed by button and by dragging them back onto the tree, saved to a project
// file that the show then opens, opened again, and handed to the show by OK.
#include "tests/app/ManagersFixture.h"

#include <filesystem>

#include "imageview/DarurId.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"

using namespace apptest;
using vcltest::PumpUntil;

namespace {

class ProjectManager : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        pm = new TFormProject(nullptr);
        pm->AfterConstruction();
        FormProject = pm;
    }
    void TearDown() override {
        pm->Free();
        FormProject = nullptr;
        MainWindow::TearDown();
    }
    // a.jpg, b.png and c.gif in red, green and blue, a text file, a folder named like a picture and a
    // subfolder with one picture; the window shown with its tree at that folder.
    void ShowFolder() {
        MakePicture(dir / "a.jpg", 80, 60, "red");
        MakePicture(dir / "b.png", 80, 60, "lime");
        MakePicture(dir / "c.gif", 80, 60, "blue");
        WriteFile(dir / "notes.txt", "not a picture");
        std::filesystem::create_directories(dir / "old.jpg");
        std::filesystem::create_directories(dir / "sub");
        MakePicture(dir / "sub/d.png", 40, 30, "white");
        tree = pm->ShellTree1;
        RootAt(tree, dir.Path());
        pm->Show();
    }
    void Select(const std::string& Name) { ClickNode(tree, NodeOf(tree, Name)); }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int32_t i = 0; i < pm->TextListBox1->GetCount(); ++i)
            items.push_back(pm->TextListBox1->GetItems()->Get(i));
        return items;
    }
    std::string Counter() const { return pm->GroupBox1->GetCaption(); }
    // The preview's picture size.
    int32_t PreviewWidth() const { return pm->DarurId1->GetBitmap()->GetWidth(); }

    TFormProject* pm = nullptr;
    TShellTree* tree = nullptr;
};

TEST_F(ProjectManager, AddsFilesByButtonDoubleClickAndDraggingAndPreviewsThem) {
    ShowFolder();
    EXPECT_EQ(Counter(), "Files: 0");
    EXPECT_EQ(Listed(tree->GetRootNode()),
              (std::vector<std::string>{"old.jpg", "sub", "a.jpg", "b.png", "c.gif"}));

    Select("sub/d.png");
    EXPECT_EQ(PreviewWidth(), 40);
    ClickButton(pm->BitBtnAdd);
    DoubleClickNode(tree, NodeOf(tree, "b.png"));
    const TRect c = NodeOf(tree, "c.gif")->DisplayRect(true);
    TestHooks::MouseDrag(tree, c.Left + 4, c.Top + 3, pm->TextListBox1, 40, 40);
    EXPECT_EQ(Items(), (std::vector<std::string>{dir / "b.png", dir / "c.gif", dir / "sub/d.png"}));
    EXPECT_EQ(Counter(), "Files: 3");

    const TRect first = pm->TextListBox1->ItemRect(0);
    TestHooks::Click(pm->TextListBox1, first.Left + 4, first.Top + 3);
    EXPECT_EQ(PreviewWidth(), 80);
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());
}

// Add with a folder asks first; Add all takes the known pictures of the selected folder, or of the
// selected file's folder, never folders named like pictures, and nothing when no folder is selected.
TEST_F(ProjectManager, AddAllTakesTheFolderOfTheSelectionAndOnlyItsPictures) {
    ShowFolder();
    Select("sub");
    TestHooks::QueueMessageBoxAnswer(IDNO);
    ClickButton(pm->BitBtnAdd);
    ASSERT_EQ(TestHooks::MessageBoxes().size(), 1u);
    const auto box = TestHooks::MessageBoxes()[0];
    EXPECT_EQ(box.Text, "To add all graphic files from this directory?");
    EXPECT_EQ(box.Caption, "The directory is selected.");
    EXPECT_EQ(box.Icon, platform::qt::miQuestion);
    EXPECT_EQ(box.DefaultId, IDNO);
    EXPECT_TRUE(Items().empty());

    TestHooks::QueueMessageBoxAnswer(IDYES);
    ClickButton(pm->BitBtnAdd);
    EXPECT_EQ(Items(), (std::vector<std::string>{dir / "sub/d.png"}));

    Select("a.jpg");
    ClickButton(pm->BitBtnAddAll);
    EXPECT_EQ(Items(),
              (std::vector<std::string>{dir / "a.jpg", dir / "b.png", dir / "c.gif", dir / "sub/d.png"}));
    EXPECT_EQ(Counter(), "Files: 4");

    // My Computer: no folder to take pictures from.
    tree->SetRootUsePidl(true);
    ASSERT_EQ(tree->GetPath(), "");
    ClickButton(pm->BitBtnAddAll);
    EXPECT_EQ(Items().size(), 4u);
}

TEST_F(ProjectManager, RemovesSelectedFilesByButtonAndByDraggingThemBackAndAllAtOnce) {
    ShowFolder();
    for (const char* name : {"a.jpg", "b.png", "c.gif", "notes.txt", "sub/d.png"})
        pm->TextListBox1->GetItems()->Add(dir / name);
    for (int32_t i : {1, 2, 3})
        pm->TextListBox1->SetSelected(i, true);
    ClickButton(pm->BitBtnRemove);
    EXPECT_EQ(Items(), (std::vector<std::string>{dir / "a.jpg", dir / "sub/d.png"}));
    EXPECT_EQ(Counter(), "Files: 2");

    const TRect item = pm->TextListBox1->ItemRect(1);
    TestHooks::MouseDrag(pm->TextListBox1, item.Left + 4, item.Top + 3, tree, 40, 300);
    EXPECT_EQ(Items(), (std::vector<std::string>{dir / "a.jpg"}));
    EXPECT_EQ(Counter(), "Files: 1");

    pm->TextListBox1->GetItems()->Add(dir / "b.png");
    ClickButton(pm->BitBtnRemoveAll);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Counter(), "Files: 0");
}

// The project file holds the sorted list, one path a line ended by CR LF; the show opens it, dropping the
// lines it cannot show; Open brings it back into the list.
TEST_F(ProjectManager, SavesAProjectFileThatTheShowOpensAndOpensItAgain) {
    ShowFolder();
    for (const char* name : {"c.gif", "a.jpg", "movie.avi"})
        pm->TextListBox1->GetItems()->Add(dir / name);
    TestHooks::ScriptFileDialog(true, {dir / "p"});
    ClickButton(pm->BitBtnSave);
    ASSERT_EQ(TestHooks::FileDialogs().back().Title, "Save Photo Slide Show project to file ...");
    EXPECT_EQ(ReadFile(dir / "p.kvnd"), dir / "a.jpg\r\n" + dir / "c.gif\r\n" + dir / "movie.avi\r\n");

    Open({dir / "p.kvnd"});
    EXPECT_EQ(Caption(), CaptionFor(1, 2, dir / "p.kvnd"));
    EXPECT_EQ(StagePixel(5, 5) & 0xF0F0F0u, 0xF00000u); // red, as JPEG keeps it

    ClickButton(pm->BitBtnRemoveAll);
    WriteFile(dir / "q.txt", dir / "b.png\r\n\r\n");
    TestHooks::ScriptFileDialog(true, {dir / "q.txt"});
    ClickButton(pm->BitBtnOpen);
    EXPECT_EQ(Items(), (std::vector<std::string>{"", dir / "b.png"}));
    EXPECT_EQ(Counter(), "Files: 2");

    // A project file that is not there: a message, and the list as it was.
    TestHooks::ScriptFileDialog(true, {dir / "missing.kvnd"});
    ClickButton(pm->BitBtnOpen);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Cannot open file " + dir / "missing.kvnd" + "."}));
    EXPECT_EQ(Items().size(), 2u);
}

// Relative lines are taken from the project file's folder, wherever the program was started: by the
// show's own reading and by the manager's Open.
TEST_F(ProjectManager, RelativePathsInAProjectFileAreTakenFromItsFolder) {
    ShowFolder();
    std::filesystem::create_directories(dir / "lists");
    const std::string project = dir / "lists/p.kvnd";
    WriteFile(project, "../sub/d.png\r\n" + dir / "b.png\r\n\r\n../a.jpg\r\n./../c.gif\r\n");
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const std::vector<std::string> expected{dir / "a.jpg", dir / "b.png", dir / "c.gif", dir / "sub/d.png"};

    Open({project});
    std::vector<std::string> shown;
    for (int32_t i = 0; i < form->ShowList->GetCount(); ++i)
        shown.push_back(form->ShowList->Get(i));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(StagePixel(5, 5) & 0xF0F0F0u, 0xF00000u);

    TestHooks::ScriptFileDialog(true, {project});
    ClickButton(pm->BitBtnOpen);
    std::vector<std::string> listed = expected;
    listed.insert(listed.begin(), "");
    EXPECT_EQ(Items(), listed);
    std::filesystem::current_path(started);
}

// OK from the main window's button: the show takes the list, sorted, and shows its first picture; with
// an empty list the show stays as it was.
TEST_F(ProjectManager, OkHandsTheSortedListToTheShow) {
    ShowFolder();
    pm->Hide();
    Open({dir / "b.png"});
    ASSERT_EQ(Caption(), CaptionFor(2, 3, dir / "b.png"));
    auto pressOk = [&] {
        auto* timer = new TTimer(pm);
        timer->SetInterval(10);
        timer->OnTimer = [this, timer](TObject*) {
            timer->SetEnabled(false);
            ClickButton(pm->BitBtnOk);
        };
    };

    pressOk();
    form->ButtonManagerClick(form);
    EXPECT_EQ(Caption(), CaptionFor(2, 3, dir / "b.png"));
    EXPECT_EQ(StagePixel(5, 5), 0x00FF00u);

    for (const char* name : {"sub/d.png", "c.gif", "a.jpg"})
        pm->TextListBox1->GetItems()->Add(dir / name);
    pressOk();
    form->ButtonManagerClick(form);
    EXPECT_FALSE(pm->GetVisible());
    EXPECT_EQ(Caption(), CaptionFor(1, 3, dir / "a.jpg"));
    EXPECT_EQ(StagePixel(5, 5) & 0xF0F0F0u, 0xF00000u); // red, as JPEG keeps it
    ASSERT_EQ(form->ShowList->GetCount(), 3);
    EXPECT_EQ(form->ShowList->Get(2), dir / "sub/d.png");
    form->ButtonRightClick(form);
    EXPECT_EQ(Caption(), CaptionFor(2, 3, dir / "c.gif"));

    // A list of nothing readable leaves the stage empty, and says so.
    WriteFile(dir / "empty.jpg", "");
    WriteFile(dir / "notes.png", "not a picture");
    pm->TextListBox1->GetItems()->Clear();
    pm->TextListBox1->GetItems()->Add(dir / "empty.jpg");
    pm->TextListBox1->GetItems()->Add(dir / "notes.png");
    pressOk();
    Press(form->ButtonManager);
    EXPECT_FALSE(pm->GetVisible());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                  "None of the 2 pictures in the project list can be read as a picture."});
    EXPECT_EQ(form->CurrentIndex, -1);
    EXPECT_EQ(StagePicture()->GetWidth(), 0);
    EXPECT_TRUE(form->GetVisible());
}

} // namespace

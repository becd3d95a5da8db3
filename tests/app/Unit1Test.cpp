// The main window end to end on the offscreen platform: building a show from the command line, a
// project file or a folder; stepping with buttons and keys; fitting pictures to the stage; pictures
// that cannot be shown; the timed show; full screen; closing during a transition.
#include "tests/app/AppFixture.h"

#include <functional>
#include <set>

#include "imagecore/iebitmap.h"
#include "imageio/ieformats.h"
#include "platform/os/ShellOpen.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Messages.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/platform/os/StandInOpener.h"
#include "tests/platform/rtl/SpecialFiles.h"

using namespace apptest;
using vcltest::PumpUntil;

namespace {

class MainWindowShow : public MainWindow {
  protected:
    // a.png, b.png and c.jpg in red, green and blue.
    void MakeThree() {
        MakePicture(dir.Path() + "a.png", 120, 90, "red");
        MakePicture(dir.Path() + "b.png", 120, 90, "lime");
        MakePicture(dir.Path() + "c.jpg", 120, 90, "blue");
    }
    // The one message said, in the program's message box, and an empty stage.
    void ExpectOnlyMessageAndEmptyStage(const std::string& Message) {
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{Message});
        ASSERT_FALSE(TestHooks::MessageBoxes().empty());
        EXPECT_EQ(TestHooks::MessageBoxes()[0].Caption, kTitle);
        EXPECT_EQ(TestHooks::MessageBoxes()[0].Icon, platform::qt::miStop);
        EXPECT_EQ(form->CurrentIndex, -1);
        EXPECT_EQ(StagePicture()->GetWidth(), 0);
    }
    // The program goes on and closes as usual, writing its settings; the window is then freed.
    void ExpectClosesAsUsual() {
        EXPECT_TRUE(form->GetVisible());
        std::filesystem::remove(dir.Path() + "slideshow.ini");
        form->Close();
        EXPECT_FALSE(form->GetVisible());
        EXPECT_TRUE(std::filesystem::exists(dir.Path() + "slideshow.ini"));
        form->Free();
        form = nullptr;
    }
};

TEST_F(MainWindowShow, APictureOnTheCommandLineOpensItsFolderAndTheArrowsStepThroughIt) {
    MakeThree();
    Open({dir.Path() + "b.png"});
    EXPECT_EQ(Caption(), CaptionFor(2, 3, dir.Path() + "b.png"));
    EXPECT_EQ(StagePixel(10, 10), 0x00FF00u);
    EXPECT_TRUE(form->ButtonRight->GetEnabled());

    Key(VK_RIGHT);
    EXPECT_EQ(Caption(), CaptionFor(3, 3, dir.Path() + "c.jpg"));
    EXPECT_NEAR(int(StagePixel(10, 10) & 0xFF), 0xFE, 2);

    // The last picture without Repeat: nothing moves.
    Key(VK_RIGHT);
    EXPECT_EQ(Caption(), CaptionFor(3, 3, dir.Path() + "c.jpg"));
    EXPECT_EQ(form->CurrentIndex, 2);

    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(Caption(), CaptionFor(1, 3, dir.Path() + "a.png"));
    EXPECT_EQ(StagePixel(10, 10), 0xFF0000u);
}

TEST_F(MainWindowShow, RepeatWrapsAroundAtBothEnds) {
    MakeThree();
    Settings.Repeat = true;
    Open({dir.Path() + "c.jpg"});
    // Loading the settings file (there is none) gave the defaults again.
    Settings.Repeat = true;
    form->ButtonRightClick(form);
    EXPECT_EQ(Caption(), CaptionFor(1, 3, dir.Path() + "a.png"));
    form->ButtonLeftClick(form);
    EXPECT_EQ(Caption(), CaptionFor(3, 3, dir.Path() + "c.jpg"));
}

TEST_F(MainWindowShow, AProjectFileKeepsItsKnownPicturesSortedAndShowsTheFirst) {
    MakeThree();
    const std::string project = dir.Path() + "holiday.kvnd";
    WriteFile(project, dir.Path() + "c.jpg\r\n" + dir.Path() + "notes.doc\r\n" + dir.Path() + "a.png\r\n");
    Open({project});
    EXPECT_EQ(Caption(), CaptionFor(1, 2, project));
    EXPECT_EQ(form->ShowList->Get(0), dir.Path() + "a.png");
    EXPECT_EQ(form->ShowList->Get(1), dir.Path() + "c.jpg");
    EXPECT_EQ(StagePixel(10, 10), 0xFF0000u);
}

TEST_F(MainWindowShow, AProjectWithoutPicturesGivesAnEmptyShowThatNoStepMoves) {
    const std::string project = dir.Path() + "empty.txt";
    WriteFile(project, "readme.doc\r\nsong.mp3\r\n");
    Open({project});
    EXPECT_EQ(Caption(), CaptionFor(0, 0, project));
    EXPECT_EQ(form->CurrentIndex, -1);
    EXPECT_FALSE(form->ButtonRight->GetEnabled());
    EXPECT_TRUE(StagePicture()->GetGraphic() == nullptr || StagePicture()->GetWidth() == 0);
    form->ButtonRightClick(form);
    EXPECT_EQ(form->CurrentIndex, -1);
    Settings.Repeat = true;
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->CurrentIndex, 0);
}

TEST_F(MainWindowShow, AFolderShowsItsFirstFileKeepsNamesThatDifferInCaseAndSkipsFolders) {
    MakePicture(dir.Path() + "b.png", 40, 30, "lime");
    MakePicture(dir.Path() + "B.png", 40, 30, "blue");
    MakePicture(dir.Path() + "a.PNG", 40, 30, "red");
    std::filesystem::create_directory(dir.Path() + "old.jpg");
    WriteFile(dir.Path() + "notes.txt", "not a picture\n");
    const std::string folder = dir.Path().substr(0, dir.Path().size() - 1);
    Open({folder});
    ASSERT_EQ(form->ShowList->GetCount(), 3);
    EXPECT_EQ(form->ShowList->Get(0), dir.Path() + "a.PNG");
    EXPECT_EQ(form->ShowList->Get(1), dir.Path() + "B.png");
    EXPECT_EQ(form->ShowList->Get(2), dir.Path() + "b.png");
    EXPECT_EQ(Caption(), CaptionFor(1, 3, dir.Path() + "a.PNG"));
    EXPECT_EQ(StagePixel(5, 5), 0xFF0000u);
}

TEST_F(MainWindowShow, APathWithBlanksSplitIntoSeveralArgumentsIsJoinedAgain) {
    MakePicture(dir.Path() + "summer day.png", 40, 30, "lime");
    Open({dir.Path() + "summer", "day.png"});
    EXPECT_EQ(Caption(), CaptionFor(1, 1, dir.Path() + "summer day.png"));
}

// A command-line path that doesn't exist, picture, folder or project alike, is said to be missing, once; a
// link that leads nowhere is there but can't be opened. The show is empty, at position 0 of 0, and the
// program goes on (the arrows, the options) and closes as usual.
TEST_F(MainWindowShow, ACommandLinePathThatDoesNotExistIsSaidToBeMissing) {
    const std::string d = dir.Path();
    std::filesystem::create_symlink(d + "gone.jpg", d + "dangling.jpg");
    OpenOtherWindows();
    struct Case {
        std::string Arg, Message;
    };
    const Case cases[] = {
        {d + "nothere.jpg", d + "nothere.jpg does not exist."},
        {d + "nodir/", d + "nodir/ does not exist."},
        {d + "nodir", d + "nodir does not exist."},
        {d + "nothere.kvnd", d + "nothere.kvnd does not exist."},
        {d + "nodir/a.png", d + "nodir/a.png does not exist."},
        {d + "dangling.jpg", "Cannot open file " + d + "dangling.jpg."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arg);
        TestHooks::ClearMessageBoxes();
        Open({c.Arg});
        EXPECT_EQ(Caption(), CaptionFor(0, 0, c.Arg));
        ExpectOnlyMessageAndEmptyStage(c.Message);
        EXPECT_FALSE(form->ButtonRight->GetEnabled());
        Key(VK_RIGHT);
        Key(VK_LEFT);
        WhileModal([&] { form->ButtonOptionsClick(form); }, [] { FormOptions->BtnOk->Click(); });
        EXPECT_EQ(Caption(), CaptionFor(0, 0, c.Arg));
        EXPECT_EQ(MessageTexts().size(), 1u);
        ExpectClosesAsUsual();
    }
}

// Shows that end up without a single picture, with nothing to say about them, are at position 0 of 0.
TEST_F(MainWindowShow, AShowWithoutPicturesIsAtPositionZeroOfZero) {
    const std::string d = dir.Path();
    std::filesystem::create_directory(d + "void");
    std::filesystem::create_directory(d + "papers");
    WriteFile(d + "papers/letter.doc", "Dear ...");
    WriteFile(d + "blank.kvnd", "");
    for (const std::string arg : {d + "void", d + "void/", d + "papers/letter.doc", d + "blank.kvnd"}) {
        SCOPED_TRACE(arg);
        Open({arg});
        EXPECT_EQ(Caption(), CaptionFor(0, 0, arg));
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_FALSE(form->ButtonLeft->GetEnabled());
        form->Free();
        form = nullptr;
    }
    // Nor does a show picked in the Open dialog carry the position of the show before it.
    MakeThree();
    Open({d + "b.png"});
    TestHooks::ScriptFileDialog(true, {d + "papers/letter.doc"});
    form->ButtonOpenClick(form);
    EXPECT_EQ(Caption(), CaptionFor(0, 0, d + "papers/letter.doc"));
}

// Pictures as wide or as high as the stage or beyond it, on an 800 x 500 stage, reach the stage fitted
// as the settings ask, both as the first picture of a show and through a step.
TEST_F(MainWindowShow, PicturesAreFittedToTheStageAsTheSettingsAsk) {
    struct Case {
        int w, h;
        bool reduce, enlarge;
        int shownW, shownH;
        TCursor cursor;
    } cases[] = {
        {400, 300, false, true, 666, 500, crDefault}, // enlarged by the smaller ratio, 5/3
        {400, 300, false, false, 400, 300, crDefault},
        {800, 300, false, true, 800, 300, crDefault}, // as wide as the stage: not enlarged
        {1600, 300, true, false, 800, 150, crCross},  // reduced by the width ratio; cursor untouched
        {1600, 300, false, false, 1600, 300, crHandPoint},
        {400, 1000, true, true, 200, 500, crCross},
        {4000, 1, true, false, 800, 1, crCross}, // never fitted to nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string first = dir.Path() + "first.png", second = dir.Path() + "second.png";
        MakePicture(first, c.w, c.h, "red");
        MakePicture(second, c.w, c.h, "lime");
        Settings.Reduce = c.reduce;
        Settings.Enlarge = c.enlarge;
        // The settings file of the previous case holds the same settings.
        SaveSettings();
        form = new TFormMain(nullptr);
        form->AfterConstruction();
        form->CommandLine = {first};
        form->SlideStage1->SetDelay(0);
        SizeStage(800, 500);
        form->SlideStage1->SetCursor(crCross);
        form->Show();
        form->FormActivate(form);
        EXPECT_EQ(StagePicture()->GetWidth(), c.shownW);
        EXPECT_EQ(StagePicture()->GetHeight(), c.shownH);
        EXPECT_EQ(form->SlideStage1->GetCursor(), c.cursor) << "first picture";
        form->ButtonRightClick(form);
        EXPECT_EQ(form->CurrentFile, second);
        EXPECT_EQ(StagePicture()->GetWidth(), c.shownW);
        EXPECT_EQ(StagePicture()->GetHeight(), c.shownH);
        EXPECT_EQ(form->SlideStage1->GetCursor(), c.cursor);
        EXPECT_EQ(form->ImageWidth, c.w);
        EXPECT_EQ(form->ImageHeight, c.h);
        form->Free();
        form = nullptr;
    }
}

// A JPEG that Reduce fits to the stage is decoded at the largest DCT reduction that still covers its
// fitted size: the stage gets the fitted size of the file's own size, stretched from what djpeg -scale
// gives. A JPEG less than twice its fitted size, and any JPEG with Reduce off, is decoded at full size.
TEST_F(MainWindowShow, AReducedJpegIsDecodedAtTheLargestReductionThatCoversItsFittedSize) {
    const struct {
        int w, h;
        bool reduce;
        int denominator, shownW, shownH;
    } cases[] = {
        {2000, 1250, true, 2, 800, 500}, // 1000 x 625 covers 800 x 500
        {3300, 2000, true, 4, 800, 484}, // 825 x 500 covers 800 x 484; 412 x 250 would not
        {1500, 900, true, 1, 800, 480},  // a half would be narrower than the stage
        {2000, 1250, false, 1, 2000, 1250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.reduce ? " reduced" : ""));
        const std::string jpg = dir.Path() + "photo.jpg", ref = dir.Path() + "ref.ppm";
        ASSERT_EQ(Shell("convert -seed 5 -size " + std::to_string(c.w / 10) + "x" + std::to_string(c.h / 10) +
                        " plasma:fractal -resize " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                        "! -quality 90 " + jpg),
                  0);
        ASSERT_EQ(Shell("djpeg -dct int -scale 1/" + std::to_string(c.denominator) + " -outfile " + ref +
                        " " + jpg + " && " + testpics::BinDir() + "/iecli stretch " + ref + " " +
                        std::to_string(c.shownW) + " " + std::to_string(c.shownH) + " " + ref),
                  0);
        TIEBitmap expected;
        testpics::ReadPpm(ref, expected);
        Settings.Reduce = c.reduce;
        Open({jpg});
        for (const char* road : {"first picture", "show step"}) {
            SCOPED_TRACE(road);
            if (road[0] == 's') form->ShowCurrentImage();
            EXPECT_EQ(form->DarurId1->GetIOParams().JPEG_ScaleUsed, c.denominator);
            EXPECT_EQ(form->ImageWidth, c.w);
            EXPECT_EQ(form->ImageHeight, c.h);
            TIEBitmap shown;
            shown.EncapsulateTBitmap(StagePicture()->GetBitmap());
            EXPECT_EQ(testpics::DifferentSamples(shown, expected), 0);
        }
        form->Free();
        form = nullptr;
        // The same step as a whole process, as the benchmark times it.
        if (!c.reduce) continue;
        const std::string out = dir.Path() + "step.ppm";
        ASSERT_EQ(Shell(testpics::BinDir() + "/iecli show-step " + jpg + " 800x500 " + out), 0);
        TIEBitmap stepped;
        testpics::ReadPpm(out, stepped);
        EXPECT_EQ(testpics::DifferentSamples(stepped, expected), 0);
    }
}

// A JPEG stored on its side says so in its EXIF orientation: the show turns and mirrors it upright before
// fitting it, as ImageMagick's -auto-orient does, while the library's reader keeps the stored pixels. A
// TIFF follows its own orientation rule in the reader, and is not turned again.
TEST_F(MainWindowShow, APictureIsShownUprightAsItsOrientationSays) {
    // side1.jpg to side8.jpg with EXIF orientations 1 to 8 (one exiftool run), and side9.tif with TIFF
    // orientation 6, all from one 300 x 200 picture with a mark in its top left corner.
    const std::string base = dir.Path() + "base";
    ASSERT_EQ(
        Shell("convert -size 300x200 gradient:red-blue -fill white -draw 'rectangle 0,0 60,30' -depth 8 " +
              base + ".ppm && convert " + base + ".ppm -orient RightTop " + dir.Path() +
              "side9.tif && convert " + base + ".ppm -quality 90 " + base + ".jpg"),
        0);
    std::string tag = "exiftool";
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string jpg = dir.Path() + "side" + std::to_string(orientation) + ".jpg";
        ASSERT_EQ(Shell("cp " + base + ".jpg " + jpg), 0);
        tag += (orientation > 1 ? " -execute" : "") + std::string(" -Orientation=") +
               std::to_string(orientation) + " " + jpg;
    }
    ASSERT_EQ(Shell(tag + " -common_args -q -n -overwrite_original"), 0);
    const std::string iecli = testpics::BinDir() + "/iecli ";
    const auto readPpm = [](const std::string& path) {
        auto b = std::make_unique<TIEBitmap>();
        testpics::ReadPpm(path, *b);
        return b;
    };
    for (int orientation = 1; orientation <= 9; ++orientation) {
        const bool tiff = orientation == 9;
        SCOPED_TRACE(tiff ? "TIFF with orientation 6"
                          : "JPEG with orientation " + std::to_string(orientation));
        const std::string file = dir.Path() + "side" + std::to_string(orientation) + (tiff ? ".tif" : ".jpg");
        const std::string ref = dir.Path() + "ref.ppm", out = dir.Path() + "out.ppm";
        const bool turned = tiff || orientation >= 5;

        // The whole step on a 100 x 100 stage (Reduce on): from a JPEG decoded at half its size.
        ASSERT_EQ(Shell(iecli + "show-step " + file + " 100x100 " + out), 0);
        ASSERT_EQ(Shell("convert -define jpeg:size=150x100 " + file + " -auto-orient -depth 8 " + ref +
                        " && " + iecli + "stretch " + ref + (turned ? " 66 100 " : " 100 66 ") + ref),
                  0);
        EXPECT_EQ(testpics::DifferentSamples(*readPpm(out), *readPpm(ref)), 0);
        if (orientation == 6) {
            ASSERT_EQ(Shell(iecli + "load " + file + " " + out), 0);
            ASSERT_EQ(Shell("djpeg -dct int -outfile " + ref + " " + file), 0);
            EXPECT_EQ(testpics::DifferentSamples(*readPpm(out), *readPpm(ref)), 0)
                << "the reader keeps the stored pixels";
        }

        // The first picture of a show and a step, at full size, in the window.
        if (orientation != 5 && orientation != 6 && !tiff) continue;
        ASSERT_EQ(Shell("convert " + file + " -auto-orient -depth 8 " + ref), 0);
        const auto expected = readPpm(ref);
        Open({file});
        for (const char* road : {"first picture", "show step"}) {
            SCOPED_TRACE(road);
            if (road[0] == 's') form->ShowCurrentImage();
            EXPECT_EQ(form->ImageWidth, turned ? 200 : 300);
            TIEBitmap shown;
            shown.EncapsulateTBitmap(StagePicture()->GetBitmap());
            EXPECT_EQ(testpics::DifferentSamples(shown, *expected), 0);
        }
        form->Free();
        form = nullptr;
    }
}

// Pictures that can't be decoded are passed over in the direction of travel: the position, the title and
// the caption bar always name the picture on the stage.
TEST_F(MainWindowShow, APictureThatCannotBeDecodedIsSkippedInTheDirectionOfTravel) {
    MakePicture(dir.Path() + "a.jpg", 60, 40, "red");
    WriteFile(dir.Path() + "b.jpg", "");
    WriteFile(dir.Path() + "c.png", "this is no picture at all");
    MakePicture(dir.Path() + "d.jpg", 60, 40, "blue");
    WriteFile(dir.Path() + "e.gif", "GIF89a");
    Settings.ShowCaption = true;
    Open({dir.Path() + "a.jpg"});
    const auto expectShown = [&](int position, const std::string& name, uint32_t colour) {
        EXPECT_EQ(Caption(), CaptionFor(position, 5, dir.Path() + name));
        EXPECT_EQ(form->CurrentIndex, position - 1);
        EXPECT_EQ(form->PanelDescription->GetCaption(), name);
        EXPECT_NEAR(int(StagePixel(5, 5) >> 16), int(colour >> 16), 2);
        EXPECT_NEAR(int(StagePixel(5, 5) & 0xFF), int(colour & 0xFF), 2);
    };
    Key(VK_RIGHT);
    expectShown(4, "d.jpg", 0x0000FF);
    Key(VK_LEFT);
    expectShown(1, "a.jpg", 0xFF0000);
    Key(VK_RIGHT);
    // Nothing readable after the last picture: without Repeat the show stays; with it, the walk goes on
    // around the end, both ways.
    Key(VK_RIGHT);
    expectShown(4, "d.jpg", 0x0000FF);
    Settings.Repeat = true;
    form->ButtonRightClick(form);
    expectShown(1, "a.jpg", 0xFF0000);
    form->ButtonLeftClick(form);
    expectShown(4, "d.jpg", 0x0000FF);
    EXPECT_TRUE(MessageTexts().empty());
    form->Free();
    form = nullptr;

    // An unreadable picture picked to start the show gives way to the next one of its folder.
    Open({dir.Path() + "b.jpg"});
    expectShown(4, "d.jpg", 0x0000FF);
    TestHooks::ScriptFileDialog(true, {dir.Path() + "e.gif"});
    form->ButtonOpenClick(form);
    expectShown(1, "a.jpg", 0xFF0000);
}

TEST_F(MainWindowShow, AShowWithNothingReadableLeavesTheStageEmpty) {
    MakePicture(dir.Path() + "a.png", 60, 40, "red");
    Open({dir.Path() + "a.png"});
    ASSERT_GT(StagePicture()->GetWidth(), 0);
    std::filesystem::create_directory(dir.Path() + "dud");
    WriteFile(dir.Path() + "dud/empty.jpg", "");
    WriteFile(dir.Path() + "dud/notes.png", "this is no picture at all");
    Settings.Repeat = true;
    Settings.Timed = true;
    TestHooks::ScriptFileDialog(true, {dir.Path() + "dud/empty.jpg"});
    Press(form->ButtonOpen);
    EXPECT_EQ(form->CurrentIndex, -1);
    EXPECT_EQ(StagePicture()->GetWidth(), 0);
    EXPECT_EQ(Caption(), CaptionFor(0, 2, dir.Path() + "dud/empty.jpg"));
    // Said once, when the show is built; the steps that meet the same pictures again say nothing more.
    const std::vector<std::string> said{"None of the 2 pictures in the folder " + dir.Path() +
                                        "dud/ can be read as a picture."};
    EXPECT_EQ(MessageTexts(), said);
    // std::invoke rather than ->*: GCC's vptr check misreads the object of a pointer-to-member call here.
    for (auto step : {&TFormMain::ButtonRightClick, &TFormMain::ButtonLeftClick, &TFormMain::Timer1Timer}) {
        std::invoke(step, form, form);
        EXPECT_EQ(form->CurrentIndex, -1);
        EXPECT_FALSE(form->Timer1->GetEnabled());
    }
    Settings.Random = true;
    form->ShowRandomImage();
    EXPECT_EQ(form->CurrentIndex, -1);
    EXPECT_EQ(StagePicture()->GetWidth(), 0);
    EXPECT_EQ(MessageTexts(), said);
}

// A new show none of whose pictures can be read says so, naming the picture, or the folder or project that
// holds them: an empty stage must not pass for a slow picture. The stage stays empty, the program goes on
// and closes as usual. A show that can start says nothing.
TEST_F(MainWindowShow, ANewShowWithNothingReadableSaysSo) {
    const std::string d = dir.Path();
    for (const char* folder : {"lone", "text", "duds", "good"})
        std::filesystem::create_directory(d + folder);
    WriteFile(d + "lone/empty.jpg", "");
    WriteFile(d + "text/notes.png", "this is no picture at all");
    WriteFile(d + "duds/empty.jpg", "");
    WriteFile(d + "duds/notes.png", "this is no picture at all");
    MakePicture(d + "good/a.jpg", 60, 40, "blue");
    WriteFile(d + "lone.kvnd", d + "lone/empty.jpg\r\n");
    WriteFile(d + "duds.txt", d + "duds/notes.png\r\n" + d + "duds/empty.jpg\r\n");
    const std::string cannotRead = "Cannot read " + d + "lone/empty.jpg as a picture.";
    struct Case {
        std::string Arg, Message, Caption;
    };
    const Case cases[] = {
        {d + "lone/empty.jpg", cannotRead, CaptionFor(0, 1, d + "lone/empty.jpg")},
        {d + "text/notes.png", "Cannot read " + d + "text/notes.png as a picture.",
         CaptionFor(0, 1, d + "text/notes.png")},
        {d + "lone", cannotRead, CaptionFor(0, 1, d + "lone")},
        {d + "duds", "None of the 2 pictures in the folder " + d + "duds/ can be read as a picture.",
         CaptionFor(0, 2, d + "duds")},
        {d + "lone.kvnd", cannotRead, CaptionFor(0, 1, d + "lone.kvnd")},
        {d + "duds.txt", "None of the 2 pictures in the project " + d + "duds.txt can be read as a picture.",
         CaptionFor(0, 2, d + "duds.txt")},
        {d + "good/a.jpg", "", CaptionFor(1, 1, d + "good/a.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arg);
        TestHooks::ClearMessageBoxes();
        Open({c.Arg});
        EXPECT_EQ(Caption(), c.Caption);
        if (c.Message.empty()) {
            EXPECT_TRUE(MessageTexts().empty());
            EXPECT_EQ(form->CurrentIndex, 0);
            EXPECT_EQ(StagePixel(5, 5) & 0xF0F0F0u, 0x0000F0u); // blue, as JPEG keeps it
        } else {
            ExpectOnlyMessageAndEmptyStage(c.Message);
        }
        ExpectClosesAsUsual();
    }
}

// The pictures a new show can't open or decode are passed over to the first it can show; the first error
// opening one is shown once the show is built.
TEST_F(MainWindowShow, ANewShowStartsOnTheFirstPictureThatCanBeOpened) {
    MakePicture(dir.Path() + "c.png", 60, 40, "blue");
    MakePicture(dir.Path() + "d.png", 60, 40, "lime");
    const std::string project = dir.Path() + "trip.kvnd";
    WriteFile(project, dir.Path() + "a.png\r\n" + dir.Path() + "b.png\r\n" + dir.Path() + "c.png\r\n" +
                           dir.Path() + "d.png\r\n");
    Open({project});
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Cannot open file " + dir.Path() + "a.png."}));
    EXPECT_EQ(TestHooks::MessageBoxes()[0].Caption, kTitle);
    EXPECT_EQ(TestHooks::MessageBoxes()[0].Icon, platform::qt::miStop);
    EXPECT_TRUE(form->GetVisible());
    EXPECT_EQ(Caption(), CaptionFor(3, 4, project));
    EXPECT_EQ(StagePixel(5, 5), 0x0000FFu);
    EXPECT_TRUE(form->ButtonRight->GetEnabled());
    Key(VK_RIGHT);
    EXPECT_EQ(StagePixel(5, 5), 0x00FF00u);
    form->Free();
    form = nullptr;

    // A folder whose first picture can't be decoded starts on the next, without a message.
    TestHooks::ClearMessageBoxes();
    WriteFile(dir.Path() + "b.png", "this is no picture at all");
    Open({dir.Path().substr(0, dir.Path().size() - 1)});
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(form->ShowList->GetCount(), 3);
    EXPECT_EQ(Caption(), CaptionFor(2, 3, dir.Path() + "c.png"));
    EXPECT_EQ(StagePixel(5, 5), 0x0000FFu);
}

// A picture gone from the list in the middle of a timed show: each tick that meets it shows the next
// picture and then the error, and the ticks go on (six periods of 3 s, driven here without waiting for
// the clock).
TEST_F(MainWindowShow, ATimedShowGoesOnPastAMissingPicture) {
    MakePicture(dir.Path() + "a.png", 60, 40, "red");
    MakePicture(dir.Path() + "c.png", 60, 40, "blue");
    MakePicture(dir.Path() + "d.png", 60, 40, "lime");
    const std::string project = dir.Path() + "trip.kvnd";
    WriteFile(project, dir.Path() + "a.png\r\n" + dir.Path() + "b.png\r\n" + dir.Path() + "c.png\r\n" +
                           dir.Path() + "d.png\r\n");
    Settings.Repeat = true;
    Settings.Timed = true;
    Open({project});
    ASSERT_TRUE(form->Timer1->GetEnabled());
    EXPECT_EQ(form->Timer1->GetInterval(), 3000u);
    std::vector<int> visits;
    for (int tick = 0; tick < 6; ++tick) {
        TestHooks::ElapseTimer(form->Timer1);
        visits.push_back(form->CurrentIndex);
    }
    EXPECT_EQ(visits, (std::vector<int>{2, 3, 0, 2, 3, 0}));
    EXPECT_TRUE(form->Timer1->GetEnabled());
    EXPECT_EQ(form->ButtonStart->GetCaption(), "Stop");
    const std::string missing = "Cannot open file " + dir.Path() + "b.png.";
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{missing, missing}));
    EXPECT_EQ(StagePixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Caption(), CaptionFor(1, 4, dir.Path() + "a.png"));
}

// A FIFO named like a picture would hold the open for ever, and a device may never end: as the picture on
// the command line, as lines of a project, as the project itself and as the background picture, such a name
// is a file that can't be opened; the show goes on and the program closes when asked.
TEST_F(MainWindowShow, NamesThatAreNoRegularFilesAreReportedAndTheShowGoesOn) {
    const SpecialFiles special(dir.Path() + "a.png", dir.Path() + "b.png", dir.Path() + "d.png");
    ASSERT_TRUE(special.Made());
    MakePicture(dir.Path() + "c.png", 60, 40, "blue");
    auto cannotOpen = [&](const std::string& name) { return "Cannot open file " + dir.Path() + name + "."; };

    // The picture named is said to be unopenable and the show gives way to the first one that opens.
    Open({dir.Path() + "a.png"});
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{cannotOpen("a.png")}));
    EXPECT_EQ(form->ShowList->GetCount(), 4);
    EXPECT_EQ(Caption(), CaptionFor(3, 4, dir.Path() + "c.png"));
    EXPECT_EQ(StagePixel(5, 5), 0x0000FFu);
    // d.png, the last, can't be opened either: each step onto it says so and the show stays on c.png.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(Caption(), CaptionFor(3, 4, dir.Path() + "c.png"));
    EXPECT_EQ(StagePixel(5, 5), 0x0000FFu);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{cannotOpen("a.png"), cannotOpen("d.png"), cannotOpen("d.png")}));
    form->Free();
    form = nullptr;

    TestHooks::ClearMessageBoxes();
    const std::string project = dir.Path() + "trip.kvnd";
    WriteFile(project, dir.Path() + "a.png\r\n" + dir.Path() + "b.png\r\n" + dir.Path() + "c.png\r\n" +
                           dir.Path() + "d.png\r\n");
    Open({project});
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{cannotOpen("a.png")}));
    EXPECT_EQ(Caption(), CaptionFor(3, 4, project));
    EXPECT_EQ(StagePixel(5, 5), 0x0000FFu);
    form->Free();
    form = nullptr;

    TestHooks::ClearMessageBoxes();
    const SpecialFiles projects(dir.Path() + "fifo.kvnd", dir.Path() + "socket.kvnd",
                                dir.Path() + "zero.txt");
    ASSERT_TRUE(projects.Made());
    for (const std::string& name : {"fifo.kvnd", "socket.kvnd", "zero.txt"}) {
        Open({dir.Path() + name});
        EXPECT_TRUE(form->GetVisible()) << name;
        EXPECT_EQ(form->ShowList->GetCount(), 0) << name;
        EXPECT_EQ(Caption(), CaptionFor(0, 0, dir.Path() + name));
        form->Free();
        form = nullptr;
    }
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{cannotOpen("fifo.kvnd"), cannotOpen("socket.kvnd"),
                                                        cannotOpen("zero.txt")}));

    const SpecialFiles backgrounds(dir.Path() + "fifo.bmp", dir.Path() + "socket.bmp",
                                   dir.Path() + "zero.bmp");
    ASSERT_TRUE(backgrounds.Made());
    for (const std::string& name : {"fifo.bmp", "socket.bmp", "zero.bmp"}) {
        SCOPED_TRACE(name);
        TestHooks::ClearMessageBoxes();
        Settings.BackgroundImage = true;
        Settings.BackgroundImageFile = dir.Path() + name;
        Open({dir.Path() + "c.png"});
        EXPECT_EQ(MessageTexts(), (std::vector<std::string>{cannotOpen(name)}));
        EXPECT_EQ(form->SlideStage1->GetBgMode(), bmNone);
        EXPECT_EQ(StagePixel(5, 5), 0x0000FFu);
        form->Close();
        EXPECT_NE(ReadFile(dir.Path() + "slideshow.ini").find("Background Image File=" + dir.Path() + name),
                  std::string::npos);
        form->Free();
        form = nullptr;
    }
}

TEST_F(MainWindowShow, AJpegCutShortIsStillShown) {
    MakePicture(dir.Path() + "whole.jpg", 200, 100, "blue");
    const std::string data = ReadFile(dir.Path() + "whole.jpg");
    WriteFile(dir.Path() + "short.jpg", data.substr(0, data.size() * 2 / 3));
    Open({dir.Path() + "short.jpg"});
    EXPECT_EQ(StagePicture()->GetWidth(), 200);
    EXPECT_EQ(StagePicture()->GetHeight(), 100);
}

// The show starts on the first picture of the file's folder instead, and the title names that one.
TEST_F(MainWindowShow, AFileOfUnknownKindPickedInTheOpenDialogIsNotHandedToTheStage) {
    MakeThree();
    WriteFile(dir.Path() + "letter.doc", "Dear ...");
    Open({dir.Path() + "a.png"});
    TestHooks::ScriptFileDialog(true, {dir.Path() + "letter.doc"});
    form->ButtonOpenClick(form);
    EXPECT_EQ(StagePixel(5, 5), 0xFF0000u);
    EXPECT_EQ(form->CurrentIndex, 0);
    EXPECT_EQ(Caption(), CaptionFor(1, 3, dir.Path() + "a.png"));
}

TEST_F(MainWindowShow, TheOpenDialogShowsThePickedPictureAndItsFolderAndACancelKeepsTheShow) {
    MakeThree();
    Open({});
    EXPECT_EQ(Caption(), kTitle);
    EXPECT_FALSE(form->ButtonStart->GetEnabled());
    TestHooks::ScriptFileDialog(true, {dir.Path() + "c.jpg"});
    form->ButtonOpenClick(form);
    EXPECT_EQ(Caption(), CaptionFor(3, 3, dir.Path() + "c.jpg"));
    EXPECT_TRUE(form->ButtonStart->GetEnabled());
    TestHooks::ScriptFileDialog(false, {});
    form->ButtonOpenClick(form);
    EXPECT_EQ(form->CurrentIndex, 2);
    EXPECT_EQ(form->ShowList->GetCount(), 3);
}

TEST_F(MainWindowShow, EveryFixedEffectAndTheRandomOneRunOnTheStage) {
    MakePicture(dir.Path() + "a.png", 64, 48, "red");
    MakePicture(dir.Path() + "b.png", 64, 48, "lime");
    Open({dir.Path() + "a.png"}, 80, 60);
    Settings.Repeat = true;
    Settings.Duration = 34;
    for (int effect = 0; effect <= 150; ++effect) {
        SCOPED_TRACE(effect);
        Settings.Effect = effect;
        form->ButtonRightClick(form);
        const int style = form->SlideStage1->GetStyle();
        if (effect == 0) {
            EXPECT_GE(style, 1);
            EXPECT_LE(style, 127);
        } else {
            EXPECT_EQ(style, effect);
        }
        EXPECT_FALSE(form->SlideStage1->GetBusy());
        // The finished frame shows the whole new picture, centred on the stage.
        const uint32_t colour = form->CurrentIndex == 0 ? 0xFF0000u : 0x00FF00u;
        EXPECT_EQ(ShownPixel(8, 6), colour);
        EXPECT_EQ(ShownPixel(71, 53), colour);
    }
}

TEST_F(MainWindowShow, TheDownKeyAndTheStartButtonSwitchTheTimedShow) {
    MakeThree();
    Open({dir.Path() + "a.png"});
    EXPECT_EQ(form->ButtonStart->GetCaption(), "Start");
    EXPECT_EQ(form->ButtonStart->GetImageIndex(), kImageStart);
    Key(VK_DOWN);
    EXPECT_TRUE(Settings.Timed);
    EXPECT_EQ(form->ButtonStart->GetCaption(), "Stop");
    EXPECT_EQ(form->ButtonStart->GetImageIndex(), kImageStop);
    EXPECT_TRUE(form->Timer1->GetEnabled());
    EXPECT_EQ(form->Timer1->GetInterval(), 3000u);
    form->ButtonStartClick(form);
    EXPECT_FALSE(Settings.Timed);
    EXPECT_FALSE(form->Timer1->GetEnabled());
}

// The timed show in each direction, with and without wrap-around: the positions the ticks visit.
TEST_F(MainWindowShow, TheTimedShowStepsForwardBackwardOrAtRandom) {
    for (int i = 0; i < 4; ++i)
        MakePicture(dir.Path() + std::string(1, char('a' + i)) + ".png", 40, 30);
    struct Case {
        bool forward, revers, random, repeat;
        int start;
        std::vector<int> visits;
    } cases[] = {
        {true, false, false, false, 1, {2, 3}},
        {false, true, false, false, 2, {1, 0}},
        {true, false, false, true, 2, {3, 0, 1, 2}},
        {false, true, false, true, 1, {0, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.forward ? " forward" : " backward") +
                     (c.repeat ? " repeat" : ""));
        Open({dir.Path() + std::string(1, char('a' + c.start)) + ".png"});
        Settings.Forward = c.forward;
        Settings.Revers = c.revers;
        Settings.Random = c.random;
        Settings.Repeat = c.repeat;
        Settings.ShowDelay = 5;
        std::vector<int> visits;
        form->SlideStage1->OnStop = [&](TObject*) { visits.push_back(form->CurrentIndex); };
        form->StartStopSlideShowClick(form);
        PumpUntil(
            [&] { return visits.size() >= c.visits.size() && (c.repeat || !form->Timer1->GetEnabled()); });
        visits.resize(std::min(visits.size(), c.visits.size()));
        EXPECT_EQ(visits, c.visits);
        if (!c.repeat) {
            // The end of the list stops the timer; the timed show itself stays on.
            EXPECT_FALSE(form->Timer1->GetEnabled());
            EXPECT_TRUE(Settings.Timed);
            EXPECT_EQ(form->ButtonStart->GetCaption(), "Stop");
        }
        form->Free();
        form = nullptr;
        Settings = TShowSettings{};
        Settings.Duration = 100;
    }
}

TEST_F(MainWindowShow, TheRandomTimedShowVisitsEveryPictureAndOneAloneAgainAndAgain) {
    for (int i = 0; i < 3; ++i)
        MakePicture(dir.Path() + std::string(1, char('a' + i)) + ".png", 40, 30);
    Open({dir.Path() + "a.png"});
    Settings.Forward = false;
    Settings.Random = true;
    Settings.ShowDelay = 5;
    std::set<int> seen;
    int shows = 0;
    form->SlideStage1->OnStop = [&](TObject*) {
        seen.insert(form->CurrentIndex);
        ++shows;
    };
    form->StartStopSlideShowClick(form);
    PumpUntil([&] { return seen.size() == 3 && shows >= 10; }, 2000);
    EXPECT_EQ(seen.size(), 3u);
    form->StartStopSlideShowClick(form);

    std::filesystem::create_directory(dir.Path() + "one");
    MakePicture(dir.Path() + "one/single.png", 40, 30);
    TestHooks::ScriptFileDialog(true, {dir.Path() + "one/single.png"});
    form->ButtonOpenClick(form);
    shows = 0;
    form->StartStopSlideShowClick(form);
    PumpUntil([&] { return shows >= 3; });
    EXPECT_GE(shows, 3);
    EXPECT_EQ(form->CurrentIndex, 0);
}

TEST_F(MainWindowShow, AStepDuringATransitionIsDroppedWhole) {
    MakeThree();
    Open({dir.Path() + "a.png"});
    Settings.Duration = 10;
    form->SlideStage1->SetDelay(5);
    int progressed = 0;
    std::string captionDuringRun;
    form->SlideStage1->OnProgress = [&](TObject*) {
        if (++progressed != 3) return;
        form->ButtonRightClick(form);
        Key(VK_LEFT);
        form->Timer1Timer(form);
        captionDuringRun = Caption();
    };
    form->ButtonRightClick(form);
    EXPECT_EQ(captionDuringRun, CaptionFor(2, 3, dir.Path() + "b.png"));
    EXPECT_EQ(Caption(), CaptionFor(2, 3, dir.Path() + "b.png"));
    EXPECT_EQ(form->CurrentIndex, 1);
}

TEST_F(MainWindowShow, ACloseDuringATransitionWaitsForItsEndAndThenSavesTheSettings) {
    MakeThree();
    Open({dir.Path() + "a.png"});
    Settings.Duration = 10;
    Settings.Timed = true;
    Settings.ShowDelay = 1;
    form->SlideStage1->SetDelay(5);
    bool refused = false;
    form->SlideStage1->OnProgress = [&](TObject*) {
        if (form->SlideStage1->GetProgress() != 30) return;
        form->Close();
        refused = form->GetVisible() && form->ClosePending;
    };
    form->ButtonRightClick(form);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(form->Timer1->GetEnabled());
    EXPECT_EQ(form->CurrentIndex, 1);
    EXPECT_NE(ReadFile(dir.Path() + "slideshow.ini").find("Timed=1"), std::string::npos);
    // The list is still there for the step that was running.
    EXPECT_EQ(form->ShowList->GetCount(), 3);
}

TEST_F(MainWindowShow, FullScreenHidesTheToolBarAndTheCursorAndEscapeBringsThemBack) {
    MakeThree();
    Open({dir.Path() + "a.png"});
    form->FullNormalScreenClick(form);
    EXPECT_FALSE(form->ToolBar1->GetVisible());
    EXPECT_EQ(form->GetBorderStyle(), bsNone);
    EXPECT_EQ(form->GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(form->SlideStage1->GetCursor(), crNone);
    // A picture that fits the stage keeps the cursor hidden in full screen.
    form->ButtonRightClick(form);
    EXPECT_EQ(form->SlideStage1->GetCursor(), crNone);
    Settings.Timed = true;
    Key(VK_ESCAPE);
    EXPECT_TRUE(form->ToolBar1->GetVisible());
    EXPECT_EQ(form->GetBorderStyle(), bsSizeable);
    EXPECT_EQ(form->GetWindowState(), wsMaximized);
    EXPECT_EQ(form->SlideStage1->GetCursor(), crDefault);
    EXPECT_EQ(form->ButtonStart->GetCaption(), "Stop");
}

// F1 opens the help with the desktop's opener. One that can't open it (no browser: xdg-open says "no
// method available" on its error stream only and ends with status 3) gets a message once it has ended;
// one that opens it gets none.
TEST_F(MainWindowShow, F1SaysSoWhenTheDesktopsOpenerCannotOpenTheHelp) {
    Open({});
    const std::string help = HelpFolder() + "index.htm";
    {
        StandInOpener opener("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
        Key(VK_F1);
        EXPECT_TRUE(PumpUntil([] { return !TestHooks::MessageBoxes().empty(); }, 6000));
        EXPECT_EQ(opener.Targets(), help + "\n");
    }
    ASSERT_EQ(MessageTexts(),
              std::vector<std::string>{"No program could open " + help +
                                       ": the desktop's opener, xdg-open, ended with exit status 3."});
    EXPECT_EQ(TestHooks::MessageBoxes()[0].Caption, kTitle);

    TestHooks::ClearMessageBoxes();
    StandInOpener opener("exit 0");
    Key(VK_F1);
    EXPECT_TRUE(PumpUntil([] { return platform::os::ProgramsAwaitingEnd() == 0; }, 6000));
    // A report would be queued by now: the next pass through the messages would show it.
    Application->ProcessMessages();
    EXPECT_EQ(opener.Targets(), help + "\n");
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(MainWindowShow, TheCaptionBarShowsTheFileNameOrTheDescription) {
    MakePicture(dir.Path() + "a.jpg", 40, 30);
    ASSERT_EQ(Shell("exiftool -q -overwrite_original '-IPTC:Caption-Abstract=Morning at the lake' '" +
                    dir.Path() + "a.jpg'"),
              0);
    MakePicture(dir.Path() + "b.png", 40, 30);
    Settings.ShowCaption = true;
    Settings.CaptionSelection = 1;
    SaveSettings();
    Open({dir.Path() + "a.jpg"});
    EXPECT_TRUE(form->PanelDescription->GetVisible());
    EXPECT_EQ(form->PanelDescription->GetCaption(), "Morning at the lake");
    form->ButtonRightClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "");
    Settings.CaptionSelection = 0;
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "a.jpg");
    Settings.CaptionSelection = 7;
    form->ButtonRightClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "");
    Settings.ShowCaption = false;
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "");
}

// A background picture that can't be read is reported once; the show goes on over the background
// colour, and the program starts the same way the next time.
TEST_F(MainWindowShow, AnUnreadableBackgroundPictureIsReportedOnceAndTheColourTakesItsPlace) {
    const std::string paper = dir.Path() + "paper.bmp";
    MakePicture(paper, 64, 64, "navy");
    WriteFile(paper, ReadFile(paper).substr(0, 100));
    MakePicture(dir.Path() + "a.png", 60, 40, "red");
    Settings.BackgroundImage = true;
    Settings.BackgroundImageFile = paper;
    Settings.BackgroundColor = 0x00336699;
    SaveSettings();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        TestHooks::ClearMessageBoxes();
        Start({dir.Path() + "a.png"});
        ASSERT_EQ(TestHooks::MessageBoxes().size(), 1u);
        EXPECT_EQ(TestHooks::MessageBoxes()[0].Caption, kTitle);
        EXPECT_TRUE(form->GetVisible());
        EXPECT_EQ(form->SlideStage1->GetBgMode(), bmNone);
        EXPECT_EQ(form->SlideStage1->GetColor(), 0x00336699);
        EXPECT_EQ(ShownPixel(2, 2), 0x996633u);
        // Applied again, as after the options dialog: no second message.
        form->ApplyBackground();
        EXPECT_EQ(TestHooks::MessageBoxes().size(), 1u);
        form->Close();
        EXPECT_NE(ReadFile(dir.Path() + "slideshow.ini").find("Background Image File=" + paper),
                  std::string::npos);
        form->Free();
        form = nullptr;
    }
}

TEST_F(MainWindowShow, TheConstructorInstallsTheLzwCodersAndTheEffectSettingPicksTheStyle) {
    Settings.Effect = 25 + 256;
    SaveSettings();
    Open({});
    EXPECT_NE(DefGIF_LZWDECOMPFUNC, nullptr);
    EXPECT_NE(DefGIF_LZWCOMPFUNC, nullptr);
    EXPECT_NE(DefTIFF_LZWDECOMPFUNC, nullptr);
    EXPECT_NE(DefTIFF_LZWCOMPFUNC, nullptr);
    EXPECT_EQ(form->SlideStage1->GetStyle(), 25);
}

} // namespace

// The program itself on a virtual X screen of its own (scripts/xvfb-own), driven with xdotool as a person
// would: the windows it shows, and that it ends as usual. The program is copied into the test's folder,
// so that its settings file lies there and not beside the build's program.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/imagecore/PictureFiles.h"
#include "tests/platform/os/StandInOpener.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/platform/vcl/TestUtil.h"

namespace {

// The shell functions the scripts below use. The main window is the one whose title holds "[" and the
// message box the one titled with the program's title alone; waits give up after 30 s.
const char* const kScriptHead = R"sh(set -u
export SDL_AUDIODRIVER=dummy
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_window() { for _ in $(seq 300); do w=$(find_window "$1"); [ -n "$w" ] && { echo "$w"; return; }; sleep 0.1; done; }
wait_gone() { for _ in $(seq 300); do [ -z "$(find_window "$1")" ] && return; sleep 0.1; done; }
main_title='Slide Show \['
box_title='^Plindor Photo Slide Show $'
# Clicks the tool bar's Exit button and waits up to 30 s for the program to end; says how it ended.
quit() {
    xdotool mousemove --window "$main" 424 21 click 1
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then echo "ended=no"; kill -9 "$pid"; fi
    wait "$pid"; echo "status=$?"
}
)sh";

// Runs Script (after the head above) with bash in the test's folder on a screen of its own, and answers
// the "name=value" lines it printed.
std::map<std::string, std::string> RunOnScreen(const TempDir& Dir, const std::string& Script) {
    std::filesystem::copy_file(testpics::BinDir() + "/slideshow", Dir / "slideshow");
    Dir.Write("run.sh", std::string(kScriptHead) + Script);
    std::istringstream out(vcltest::Shell("cd '" + Dir.Path() + "' && env -u QT_QPA_PLATFORM " +
                                          testpics::XvfbOwn() + " -s '-screen 0 1024x768x24' bash run.sh"));
    std::map<std::string, std::string> said;
    for (std::string line; std::getline(out, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            said[line.substr(0, eq)] = line.substr(eq + 1);
    return said;
}

// Runs the program on the path (in the test's folder) and waits for its main window and a message box;
// answers the box with Enter and quits. Prints the main window's title, whether the box came, took the
// focus and went, and how the program ended.
std::string ReportAndQuit(const std::string& Path) {
    return "./slideshow \"$PWD/" + Path + "\" & pid=$!\n" + R"sh(main=$(wait_window "$main_title")
box=$(wait_window "$box_title")
echo "title=$(xdotool getwindowname "$main")"
echo "box=${box:-none}"
# The box takes the keyboard focus once it is mapped, which a slow (sanitizer) build may take a moment for.
focus=no
for _ in $(seq 100); do [ -n "$box" ] && [ "$(xdotool getwindowfocus)" = "$box" ] && { focus=yes; break; }; sleep 0.1; done
echo "box_has_focus=$focus"
xdotool key Return
wait_gone "$box_title"
echo "box_after_ok=$(find_window "$box_title")"
quit
)sh";
}

// The main window came with Title and, beside it, a message box that took the focus and went when
// answered; the program then ended as usual (its settings written, exit status 0).
void ExpectReportedBesideTheMainWindow(std::map<std::string, std::string>& Said, const std::string& Title,
                                       const TempDir& Dir) {
    EXPECT_EQ(Said["title"], Title);
    EXPECT_NE(Said["box"], "none");
    EXPECT_NE(Said["box"], "");
    EXPECT_EQ(Said["box_has_focus"], "yes");
    EXPECT_EQ(Said["box_after_ok"], "");
    EXPECT_EQ(Said.count("ended"), 0u);
    EXPECT_EQ(Said["status"], "0");
    EXPECT_TRUE(std::filesystem::exists(Dir / "slideshow.ini"));
}

} // namespace

// Started on a lone picture that can't be read, the program shows its main window with an empty stage and,
// beside it, a message that says so.
TEST(OnScreen, ALoneUnreadablePictureIsReportedBesideTheMainWindowAndTheProgramEndsAsUsual) {
    TempDir dir;
    std::filesystem::create_directory(dir / "pics");
    dir.Write("pics/empty.jpg", "");
    auto said = RunOnScreen(dir, ReportAndQuit("pics/empty.jpg"));
    ExpectReportedBesideTheMainWindow(said, "Plindor Photo Slide Show [0/1] " + dir / "pics/empty.jpg", dir);
}

// Started on a picture or a folder that doesn't exist, the program shows an empty show, at 0 of 0, and
// beside it the message that says the path doesn't exist.
TEST(OnScreen, APathThatDoesNotExistIsReportedBesideTheMainWindowAndTheProgramEndsAsUsual) {
    for (const std::string path : {"nothere.jpg", "nodir/"}) {
        SCOPED_TRACE(path);
        TempDir dir;
        auto said = RunOnScreen(dir, ReportAndQuit(path));
        ExpectReportedBesideTheMainWindow(said, "Plindor Photo Slide Show [0/0] " + dir / path, dir);
    }
}

// Help asked for just before the program ends, from an opener that fails only afterwards: the report
// arrives when the program is gone, and the program ends as usual all the same.
TEST(OnScreen, TheProgramEndsAsUsualWhileAFailingOpenerStillRuns) {
    TempDir dir;
    StandInOpener opener("sleep 2\necho 'xdg-open: no method available' >&2\nexit 3");
    auto said = RunOnScreen(dir, "opened='" + opener.TargetsFile() + "'\n" + R"sh(
./slideshow & pid=$!
main=$(wait_window 'Slide Show')
xdotool windowfocus --sync "$main"
xdotool key F1
for _ in $(seq 300); do [ -s "$opened" ] && break; sleep 0.1; done
quit
sleep 3
echo "windows_left=$(xdotool search --onlyvisible --name 'Slide Show' 2>/dev/null | wc -l)"
)sh");
    EXPECT_EQ(opener.Targets(), dir / "help/index.htm\n");
    EXPECT_EQ(said.count("ended"), 0u);
    EXPECT_EQ(said["status"], "0");
    EXPECT_EQ(said["windows_left"], "0");
}

// The settings file: its keys in order with their defaults, the value forms it reads, where it lives,
// and a settings file that may not be written.

#include <filesystem>

#include "tests/app/AppFixture.h"

using namespace apptest;

namespace {

// The exact bytes a save of default settings produces: one [Options] section, CRLF endings, the
// keys in their written order, and some key names with spaces in them.
const char* const kDefaultFile = "[Options]\r\n"
                                 "Repeat=0\r\n"
                                 "Forward=1\r\n"
                                 "Revers=0\r\n"
                                 "Random=0\r\n"
                                 "Effect=0\r\n"
                                 "Duration=5\r\n"
                                 "Timed=0\r\n"
                                 "ShowDelay=3000\r\n"
                                 "Reduce=0\r\n"
                                 "Enlarge=0\r\n"
                                 "BackgroundColor=-2147483633\r\n"
                                 "Show Caption=0\r\n"
                                 "Caption Selection=0\r\n"
                                 "Sound Enable=0\r\n"
                                 "Background Image=0\r\n"
                                 "Background Image Mode=0\r\n"
                                 "Background Image File=None\r\n";

TEST_F(MainWindow, ClosingTheWindowWritesTheSeventeenKeysInOrder) {
    // Resets the global settings to their defaults so the save on close writes kDefaultFile
    // exactly, whatever an earlier test left in Settings.
    Settings = TShowSettings{};
    Open({});
    // Closing the form saves the settings; the empty message list shows that the write succeeded
    // without complaint.
    form->Close();
    EXPECT_EQ(ReadFile(dir.Path() + "slideshow.ini"), kDefaultFile);
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());
}

TEST_F(MainWindow, MissingKeysAndValuesThatAreNoNumbersReadAsTheirDefaults) {
    // The file has a foreign section before [Options], most keys missing, and values in several
    // forms: 0x1A reads as 26, $1F as 31, and Repeat=2 as true. "soon" is no number, so ShowDelay
    // falls back to 3000.
    WriteFile(dir.Path() + "slideshow.ini", "[Other]\r\nKeep=yes\r\n[Options]\r\nRepeat=2\r\nEffect=0x1A\r\n"
                                            "Duration=$1F\r\nShowDelay=soon\r\nBackgroundColor=255\r\n"
                                            "Background Image File=/pictures/paper.bmp\r\n");
    // A non-default value set before the load shows that the load replaces it with the default
    // rather than leaving it.
    Settings.ShowDelay = 1234;
    LoadSettings();
    EXPECT_TRUE(Settings.Repeat);
    EXPECT_TRUE(Settings.Forward);
    EXPECT_EQ(Settings.Effect, 26);
    EXPECT_EQ(Settings.Duration, 31);
    EXPECT_EQ(Settings.ShowDelay, 3000);
    EXPECT_EQ(Settings.BackgroundColor, 255);
    EXPECT_EQ(Settings.BackgroundImageFile, "/pictures/paper.bmp");
    EXPECT_EQ(Settings.BackgroundImageMode, 0);
    // The save writes Effect and Duration back in decimal and keeps the foreign section's lines.
    SaveSettings();
    const std::string written = ReadFile(dir.Path() + "slideshow.ini");
    EXPECT_NE(written.find("[Other]\r\nKeep=yes\r\n"), std::string::npos);
    EXPECT_NE(written.find("Effect=26\r\nDuration=31\r\n"), std::string::npos);
}

TEST_F(MainWindow, AReadOnlySettingsFileGetsOneMessageAndStaysAsItWas) {
    const std::string path = dir.Path() + "slideshow.ini";
    Open({});
    // Written after Open, so this content is only on disk; read-only rights then make the save at
    // close fail.
    WriteFile(path, "[Options]\r\nShowDelay=3100\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // A changed setting gives the save something new, yet the file must still hold its old bytes
    // afterwards.
    Settings.Repeat = true;
    form->Close();
    const auto boxes = TestHooks::MessageBoxes();
    // ASSERT rather than EXPECT, so boxes[0] is never read when no message came.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Error saving INI file or INI file have Read only attribute!");
    EXPECT_EQ(boxes[0].Caption, kTitle);
    EXPECT_EQ(ReadFile(path), "[Options]\r\nShowDelay=3100\r\n");
}

TEST_F(MainWindow, TheSettingsFileIsNamedAfterTheProgramBesideItsWritableFolder) {
    // An empty name makes the program derive the name again from the executable: same folder,
    // extension changed, so /x/slideshow gives /x/slideshow.ini.
    SetSettingsFileName("");
    const std::string exe = Application->GetExeName();
    EXPECT_EQ(SettingsFileName(), ExtractFilePath(exe) + ChangeFileExt(ExtractFileName(exe), ".ini"));
}

// A program in a folder that may not be written keeps its settings in a folder of its own among the
// user's settings folders.
TEST_F(MainWindow, BesideAProgramThatCannotWriteItsFolderTheSettingsGoToTheUsersSettingsFolder) {
    std::filesystem::create_directory(dir.Path() + "bin");
    // Only read and search rights on bin, so no settings file can be created beside the program.
    std::filesystem::permissions(dir.Path() + "bin", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    const std::string exe = dir.Path() + "bin/slideshow";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Copies taken before the environment changes, so the values can be put back at the end.
    const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
    setenv("XDG_CONFIG_HOME", (dir.Path() + "config").c_str(), 1);
    // With XDG_CONFIG_HOME set, the file goes into a slideshow folder inside it; once that
    // variable is unset, HOME/.config is used instead.
    EXPECT_EQ(SettingsFileOf(exe), dir.Path() + "config/slideshow/slideshow.ini");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (dir.Path() + "home").c_str(), 1);
    EXPECT_EQ(SettingsFileOf(exe), dir.Path() + "home/.config/slideshow/slideshow.ini");
    // Its first write makes the folder.
    Settings = TShowSettings{};
    SetSettingsFileName(SettingsFileOf(exe));
    // The config/slideshow folder does not exist yet under this HOME, so this save must create it.
    SaveSettings();
    EXPECT_EQ(ReadFile(dir.Path() + "home/.config/slideshow/slideshow.ini"), kDefaultFile);
    if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::permissions(dir.Path() + "bin", std::filesystem::perms::owner_all);
}

// Something named like the settings file that is no settings file (a folder here) gives the defaults; the
// program starts, and the write at exit gives its one message.
TEST_F(MainWindow, AFolderNamedLikeTheSettingsFileGivesTheDefaultsAndOneMessageAtExit) {
    // A folder takes the settings file's name, so the load finds no values and the ones set below
    // fall back to their defaults.
    std::filesystem::create_directory(dir.Path() + "slideshow.ini");
    Settings.Repeat = true;
    Settings.ShowDelay = 1234;
    // Starting must neither show a message nor fail to show the form, even though the settings
    // could not be read.
    Start({});
    EXPECT_FALSE(Settings.Repeat);
    EXPECT_EQ(Settings.ShowDelay, 3000);
    EXPECT_TRUE(form->GetVisible());
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());
    form->Close();
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Error saving INI file or INI file have Read only attribute!"}));
    // The failed write at exit leaves the folder where it was.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "slideshow.ini"));
}

} // namespace

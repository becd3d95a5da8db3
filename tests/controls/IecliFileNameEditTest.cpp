// iecli fnedit: the file-name edit's dialog of each kind with its name field's style and history, and the
// picture panel's label for pictures of every class the picture dialogs read, made by ImageMagick.
#include <gtest/gtest.h>

#include <string>

#include "tests/controls/IecliRun.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

using namespace iecli_run;

// True when Part occurs anywhere in Text.
bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

} // namespace

TEST(IecliFileNameEdit, EachKindMakesItsDialogAndKeepsTheHistory) {
    const struct {
        const char* kind;
        const char* dialog;
    } kinds[] = {{"open", "TOpenDialog"},
                 {"save", "TSaveDialog"},
                 {"openpicture", "TOpenPictureDialog"},
                 {"savepicture", "TSavePictureDialog"}};
    for (const auto& k : kinds) {
        // With no options each kind starts with the plain edit style and an empty history.
        EXPECT_EQ(Output(Bin() + " fnedit --kind " + k.kind),
                  "Dialog=" + std::string(k.dialog) + "\nFileEditStyle=fsEdit\nHistoryList=\n");
        // --style combo selects the combo-box style, and the history is reported in the order it
        // was given.
        EXPECT_EQ(Output(Bin() + " fnedit --kind " + k.kind + " --style combo --history a.jpg,b.jpg"),
                  "Dialog=" + std::string(k.dialog) +
                      "\nFileEditStyle=fsComboBox\nHistoryList=a.jpg,b.jpg\n");
    }
    // "picture" is not one of the four kinds, so fnedit must exit with a nonzero status.
    EXPECT_NE(Status(Bin() + " fnedit --kind picture"), 0);
}

TEST(IecliFileNameEdit, ThePicturePanelGivesTheClickedFilesSize) {
    TempDir d;
    const std::string dir = d.Path();
    ASSERT_EQ(Shell("convert-im6.q16 -size 300x200 gradient:skyblue-darkgreen " + dir + "photo.jpg"), 0);
    ASSERT_EQ(Shell("convert-im6.q16 -size 21x13 xc:red " + dir + "red.gif"), 0);
    ASSERT_EQ(Shell("convert-im6.q16 -size 16x16 xc:blue " + dir + "blue.ico"), 0);
    // The bitmap is written in BMP3 form; together with JPEG, GIF and icon this gives four picture
    // classes.
    ASSERT_EQ(Shell("convert-im6.q16 -size 9x7 xc:lime BMP3:" + dir + "lime.bmp"), 0);
    d.Write("notes.txt", "not a picture\n");
    // The file has a picture extension but holds text.
    d.Write("fake.jpg", "not a picture either\n");
    const struct {
        const char* kind;
        const char* file;
        const char* label;
    } cases[] = {
        {"openpicture", "photo.jpg", "300 x 200"}, {"savepicture", "photo.jpg", "300 x 200"},
        {"openpicture", "red.gif", "21 x 13"},     {"openpicture", "blue.ico", "16 x 16"},
        {"openpicture", "lime.bmp", "9 x 7"},      {"openpicture", "notes.txt", "(None)"},
        {"savepicture", "fake.jpg", "(None)"},     {"open", "photo.jpg", "(no panel)"},
    };
    for (const auto& c : cases) {
        // Each file is selected in the dialog of its kind. A picture is labelled with its width x
        // height, a file that is not a picture gets (None) whatever its extension, and the plain
        // open dialog has no picture panel.
        const std::string out = Output(Bin() + " fnedit --kind " + c.kind + " --select " + dir + c.file);
        EXPECT_TRUE(Contains(out, "PictureLabel=" + std::string(c.label) + "\n"))
            << c.kind << " " << c.file << "\n"
            << out;
    }
}

// Picture descriptions read from and written into files of every format that keeps one, checked with
// the reference tools; the files a description must not be written into; and the description manager
// driven through its tree, its edit box and its Save button, opened from the main window, whose caption
// bar then shows the description.
#include "tests/app/ManagersFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "imagecore/ieiptc.h"
#include "imageio/Giflzw.h"
#include "imageio/Tiflzw.h"
#include "imageio/ieformats.h"
#include "imageview/DarurId.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/rtl/SpecialFiles.h"

using namespace apptest;
using vcltest::PumpUntil;

namespace {

// Reads the description of the file as the description manager does, in a view of its own.
std::string Described(const std::string& Path) {
    TDarurId view(nullptr);
    LoadDescribedPicture(&view, Path);
    int32_t index = 0;
    return ReadDescription(&view, Path, index);
}

// Loads the file and writes Text as its description.
void Describe(const std::string& Path, const std::string& Text) {
    TDarurId view(nullptr);
    ASSERT_TRUE(LoadDescribedPicture(&view, Path));
    int32_t index = 0;
    ReadDescription(&view, Path, index);
    WriteDescription(&view, Path, Text, index);
}

// The identification field of a Targa file (its length is the header's first byte; it follows the header)
// up to its terminating zero.
std::string TargaId(const std::string& Path) {
    const std::string data = ReadFile(Path);
    const std::string id = data.size() < 18 ? "" : data.substr(18, uint8_t(data[0]));
    return id.substr(0, id.find('\0'));
}

std::string SecondLine(const std::string& Path) {
    const std::string data = ReadFile(Path);
    const size_t first = data.find('\n');
    return data.substr(first + 1, data.find('\n', first + 1) - first - 1);
}

std::string IptcCaption(const std::string& Path) {
    return Output("exiftool -s3 -IPTC:Caption-Abstract '" + Path + "'");
}

std::string Pixels(const std::string& Path) { return Output("djpeg -ppm '" + Path + "' | md5sum"); }

class Descriptions : public MainWindow {
  protected:
    // GIF and TIFF files are coded through the hooks the program installs when it starts.
    void SetUp() override {
        MainWindow::SetUp();
        DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
        DefGIF_LZWCOMPFUNC = GIFLZWCompress;
        DefTIFF_LZWDECOMPFUNC = TIFFLZWDecompress;
        DefTIFF_LZWCOMPFUNC = TIFFLZWCompress;
    }
    // Runs the shell commands in the test's folder and returns the path of the file they make.
    std::string Make(const std::string& Name, const std::string& Commands) {
        EXPECT_EQ(Shell("cd '" + dir.Path() + "' && " + Commands), 0) << Commands;
        return dir / Name;
    }
    const std::string picture = "convert -size 64x48 gradient:orange-navy ";

    // Files of each format whose description is written in place, each with what must stay as it was:
    // Kept gets the copy made before the edit and the edited file.
    struct KeptCase {
        std::string name, make;
        std::function<void(const std::string& Before, const std::string& After)> kept;
    };
    std::vector<KeptCase> KeptCases() const;

    // Makes every file, copies each to "orig-NAME", lets Describe write the text into each, and checks
    // that the text reads back and that nothing else changed.
    void ExpectOnlyTheDescriptionChanges(const std::function<void(const std::string& Path)>& Describe) {
        const std::vector<KeptCase> cases = KeptCases();
        for (const KeptCase& c : cases)
            Make("orig-" + c.name, c.make + " && cp " + c.name + " orig-" + c.name);
        for (const KeptCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = dir / c.name;
            Describe(path);
            EXPECT_EQ(Described(path), kHarbour);
            c.kept(dir / ("orig-" + c.name), path);
        }
    }
    const std::string kHarbour = "Harbour at dawn";
};

// Every frame or page of the two files has the same pixels, alpha included.
void ExpectSamePictures(const std::string& Before, const std::string& After) {
    const std::string frames = Output("identify '" + Before + "' | wc -l");
    ASSERT_EQ(Output("identify '" + After + "' | wc -l"), frames);
    for (int k = 0; k < std::stoi(frames); ++k) {
        const std::string frame = "[" + std::to_string(k) + "]' ";
        EXPECT_EQ(Output("compare -metric AE '" + Before + frame + "'" + After + frame + "null: 2>&1"), "0")
            << k;
        EXPECT_EQ(Output("convert '" + Before + frame + "-alpha extract gray:- | md5sum"),
                  Output("convert '" + After + frame + "-alpha extract gray:- | md5sum"))
            << k;
    }
}

// Length bytes that start From bytes before the file's end, the same in both files.
void ExpectSameNearEnd(const std::string& Before, const std::string& After, size_t From, size_t Length) {
    const std::string before = ReadFile(Before), after = ReadFile(After);
    ASSERT_GE(after.size(), From);
    EXPECT_TRUE(before.substr(before.size() - From, Length) == after.substr(after.size() - From, Length));
}

// libtiff reads the file without a complaint; exiftool finds the description and the other tags as they
// were.
void ExpectTiffKept(const std::string& Before, const std::string& After) {
    EXPECT_EQ(Output("tiffinfo '" + After + "' 2>&1 | grep -ci 'warn\\|error'"), "0\n");
    EXPECT_EQ(Output("exiftool -s3 -ImageDescription '" + After + "'"), "Harbour at dawn\n");
    const std::string others = "exiftool -s -G -a -x ImageDescription -x FileName -x Directory -x FileSize "
                               "-x FileModifyDate -x FileAccessDate -x FileInodeChangeDate '";
    EXPECT_EQ(Output(others + After + "'"), Output(others + Before + "'"));
    ExpectSamePictures(Before, After);
}

std::vector<Descriptions::KeptCase> Descriptions::KeptCases() const {
    return {
        {"deep.tif",
         "convert -size 40x30 gradient:red-blue -alpha set -channel A -fx 'i<10?0:j/h' +channel -depth 16 "
         "-compress lzw deep.tif && exiftool -q -overwrite_original -Artist=Me -Copyright=C -XMP:Subject=kw "
         "-ImageDescription=Old deep.tif",
         [](const std::string& Before, const std::string& After) {
             ExpectTiffKept(Before, After);
             EXPECT_EQ(Output("exiftool -s3 -Artist -Copyright -XMP:Subject -BitsPerSample -Compression '" +
                              After + "'"),
                       "Me\nC\nkw\n16 16 16 16\nLZW\n");
         }},
        {"pages.tif", "convert -size 20x10 xc:red xc:lime -size 30x10 xc:blue pages.tif", ExpectTiffKept},
        {"bare.tif", "convert -size 20x10 gradient:red-blue -depth 8 bare.tif",
         [](const std::string& Before, const std::string& After) {
             ASSERT_EQ(Output("exiftool -s3 -ImageDescription '" + Before + "'"), "");
             ExpectTiffKept(Before, After);
         }},
        {"motorola.tif", "convert -size 20x10 gradient:red-blue one.tif && tiffcp -B one.tif motorola.tif",
         [](const std::string& Before, const std::string& After) {
             EXPECT_EQ(ReadFile(After).substr(0, 2), "MM");
             ExpectTiffKept(Before, After);
         }},
        {"deep.ppm", "convert -size 40x30 gradient:red-blue -depth 16 deep.ppm",
         [](const std::string& Before, const std::string& After) {
             EXPECT_NE(Output("pnmfile '" + After + "'").find("maxval 65535"), std::string::npos);
             EXPECT_EQ(ReadFile(After).substr(0, 20), "P6\n# Harbour at dawn");
             ExpectSameNearEnd(Before, After, 40 * 30 * 6, 40 * 30 * 6);
         }},
        {"bw.pbm", "convert -size 40x30 pattern:checkerboard -monochrome bw.pbm",
         [](const std::string& Before, const std::string& After) {
             ExpectSameNearEnd(Before, After, 30 * 5, 30 * 5);
         }},
        {"anim.gif", "convert -size 20x10 xc:red xc:lime xc:blue -loop 0 -delay 10 anim.gif",
         [](const std::string& Before, const std::string& After) {
             // Without the comment extension the file is the one it was.
             const std::string comment =
                 std::string("\x21\xFE\x0F", 3) + "Harbour at dawn" + std::string(1, '\0');
             std::string after = ReadFile(After);
             const size_t at = after.find(comment);
             ASSERT_NE(at, std::string::npos);
             EXPECT_TRUE(after.erase(at, comment.size()) == ReadFile(Before));
         }},
        {"ext.tga",
         "convert -size 40x30 gradient:red-blue -alpha set -channel A -fx 'i<10?0:1' +channel ext.pam && " +
             Iecli() + " save ext.pam ext.tga",
         [](const std::string& Before, const std::string& After) {
             ExpectSamePictures(Before, After);
             // The extension area, and the footer after its offset of that area.
             ExpectSameNearEnd(Before, After, 495 + 26, 495);
             ExpectSameNearEnd(Before, After, 22, 22);
         }},
    };
}

// Every group of formats: what the file held, and where a reference tool finds the written text.
TEST_F(Descriptions, EachFormatKeepsItsDescriptionWhereTheReferenceToolsFindIt) {
    const struct Case {
        std::string name, make, before;
        std::function<std::string(const std::string&)> stored;
    } cases[] = {
        {"a.jpg", picture + "a.jpg", "", IptcCaption},
        {"b.JPG", picture + "b.JPG && exiftool -q -overwrite_original -IPTC:Caption-Abstract=Old b.JPG",
         "Old", IptcCaption},
        {"c.pgm", picture + "-colorspace gray c.pgm", "",
         [](const std::string& p) { return SecondLine(p) + "\n"; }},
        {"d.tga", picture + "d.tga", "", [](const std::string& p) { return TargaId(p) + "\n"; }},
        {"e.pix", picture + "e.tga && mv e.tga e.pix", "",
         [](const std::string& p) { return TargaId(p) + "\n"; }},
        {"f.gif", picture + "f.gif", "",
         [](const std::string& p) { return Output("exiftool -s3 -Comment " + p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.make);
        EXPECT_EQ(Described(path), c.before);
        Describe(path, "Beach");
        const std::string stored = c.stored(path);
        EXPECT_EQ(stored.substr(stored.size() < 6 ? 0 : stored.size() - 6), "Beach\n") << stored;
        EXPECT_EQ(Described(path), "Beach");
        // A second save replaces the description rather than adding one.
        Describe(path, "Low tide");
        EXPECT_EQ(Described(path), "Low tide");
    }
    EXPECT_EQ(SecondLine(dir / "c.pgm"), "# Low tide");
    EXPECT_EQ(Output("identify -format '%m %wx%h' 'tga:" + dir / "e.pix" + "'"), "TGA 64x48");
}

TEST_F(Descriptions, AJpegWithoutIptcReadsEmptyAndGetsItsCaptionWithoutNewPixels) {
    const std::string jpg =
        Make("a.jpg", picture + "a.jpg && exiftool -q -overwrite_original -EXIF:Artist=Ann a.jpg");
    const std::string pixels = Pixels(jpg);
    TDarurId view(nullptr);
    ASSERT_TRUE(LoadDescribedPicture(&view, jpg));
    int32_t index = -1;
    EXPECT_EQ(ReadDescription(&view, jpg, index), "");
    const TIEIPTCInfoList& iptc = *view.GetIOParams().IPTC_Info;
    ASSERT_EQ(iptc.GetCount(), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(iptc.GetRecordNumber(0), 2);
    EXPECT_EQ(iptc.GetDataSet(0), 120);
    WriteDescription(&view, jpg, "Beach", index);
    EXPECT_EQ(IptcCaption(jpg), "Beach\n");
    EXPECT_EQ(Output("exiftool -s3 -EXIF:Artist " + jpg), "Ann\n");
    EXPECT_EQ(Pixels(jpg), pixels);
}

// A GIF keeps its description as its first comment line; the other lines stay.
TEST_F(Descriptions, TheFirstGifCommentLineIsReplacedAndTheOthersKept) {
    Make("b.ppm", "convert -size 30x20 xc:blue b.ppm");
    const std::string gif = dir / "ab.gif";
    ASSERT_EQ(Shell(Iecli() + " save " + dir / "b.ppm" + " " + gif + " --set 'GIF_Comments=A|B'"), 0);
    EXPECT_EQ(Described(gif), "A");
    Describe(gif, "C");
    EXPECT_EQ(Output(Iecli() + " info " + gif + " | grep GIF_Comments"), "GIF_Comments=C|B\n");
    EXPECT_EQ(Output(Iecli() + " get-description " + gif), "C\n");
}

// Only the description changes: tags, metadata, bit depth, alpha, pages, frames and the 2.0 Targa areas
// stay, byte for byte where the format allows, with the picture never encoded again.
TEST_F(Descriptions, SetDescriptionChangesOnlyTheDescription) {
    ExpectOnlyTheDescriptionChanges([&](const std::string& Path) {
        EXPECT_EQ(Shell(Iecli() + " set-description '" + Path + "' '" + kHarbour + "'"), 0);
    });
}

// Formats without a description read as empty and are never written.
TEST_F(Descriptions, OtherFormatsHaveNoneAndAreLeftUntouched) {
    for (const char* name : {"a.png", "b.bmp", "c.pcx"}) {
        SCOPED_TRACE(name);
        const std::string path = Make(name, picture + name);
        const std::string before = ReadFile(path);
        EXPECT_FALSE(HoldsDescription(path));
        EXPECT_EQ(Described(path), "");
        Describe(path, "Beach");
        EXPECT_EQ(ReadFile(path), before);
    }
}

// An animation keeps its frames (only its comment is rewritten) and a TIFF of several pages the pages
// other than the one written anew.
TEST_F(Descriptions, AnimationsAndPagedFilesKeepTheirOtherFramesAndPages) {
    const std::string anim =
        Make("anim.gif", "convert -size 20x10 xc:red xc:lime xc:blue -loop 0 -delay 10 anim.gif");
    Describe(anim, "Harbour");
    EXPECT_EQ(Described(anim), "Harbour");
    EXPECT_EQ(Output("identify " + anim + " | wc -l"), "3\n");

    const std::string tif =
        Make("pages.tif", "convert -size 20x10 xc:red xc:lime -size 30x10 xc:blue pages.tif");
    Describe(tif, "Harbour");
    EXPECT_EQ(Output("tiffinfo " + tif + " 2>&1 | grep -E 'ImageDescription|Image Width'"),
              "  Image Width: 20 Image Length: 10\n  ImageDescription: Harbour\n"
              "  Image Width: 20 Image Length: 10\n  Image Width: 30 Image Length: 10\n");
    EXPECT_EQ(Output("tiffinfo " + tif + " 2>&1 | grep -ci 'warn\\|error'"), "0\n");
    EXPECT_EQ(Output("convert '" + tif + "[2]' -format '%[pixel:p{1,1}]' info:"), "srgb(0,0,255)");
}

// A TIFF whose first directory lies past its end, a file that is no JPEG under a JPEG name, or a read-only
// one, is not written: the refusal says why and leaves the file.
TEST_F(Descriptions, WritesThatWouldLoseDataAreRefused) {
    const std::string tif = Make("lost.tif", "convert -size 20x10 xc:red xc:lime lost.tif");
    {
        std::string data = ReadFile(tif);
        WriteFile(tif, data.replace(4, 4, std::string("\x00\xff\xff\x7f", 4)));
    }
    const std::string fake = Make("fake.jpg", picture + "PNG:fake.jpg");
    const std::string locked = Make("locked.tga", picture + "locked.tga && chmod 444 locked.tga");
    const struct Case {
        std::string path, message;
    } cases[] = {
        {tif, "The description was not saved: " + tif +
                  " is not a TIFF file whose structure the edit can follow."},
        {fake, "The description was not saved: " + fake + " is not a JPEG file."},
        {locked, "Cannot create file " + locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TDarurId view(nullptr);
        LoadDescribedPicture(&view, c.path);
        int32_t index = 0;
        ReadDescription(&view, c.path, index);
        const std::string before = ReadFile(c.path);
        try {
            WriteDescription(&view, c.path, "Beach", index);
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_TRUE(ReadFile(c.path) == before) << "the file changed";
    }
    // Nor is a temporary file left beside them.
    EXPECT_EQ(Output("ls -A '" + dir.Path() + "' | grep -c '^[.]'"), "0\n");
}

// Descriptions other tools wrote in Latin-1 (Windows-1252) read as their characters and go back in
// that code page; a text beyond it goes in UTF-8, which a JPEG's IPTC block then declares.
const std::string kLatin1 = "Caf\xE9 cr\xE8me \xE0 No\xEBl";
const std::string kText = "Café crème à Noël";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST_F(Descriptions, ALatin1JpegCaptionKeepsItsCharactersAndItsCodePage) {
    const std::string jpg = Make("a.jpg", picture +
                                              "a.jpg && exiftool -q -overwrite_original "
                                              "'-IPTC:Caption-Abstract=" +
                                              kText + "' a.jpg");
    ASSERT_NE(ReadFile(jpg).find(kLatin1), std::string::npos) << "exiftool wrote Latin-1";
    const std::string scan = Output("jpegtran -copy none '" + jpg + "' | md5sum");
    EXPECT_EQ(Output(Iecli() + " get-description " + jpg), kText + "\n");
    ASSERT_EQ(Shell(Iecli() + " set-description " + jpg + " '" + kText + " ok'"), 0);
    EXPECT_EQ(IptcCaption(jpg), kText + " ok\n");
    EXPECT_EQ(Output(Iecli() + " iptc-read " + jpg), "2:120 " + kLatin1 + " ok\n");
    EXPECT_EQ(ReadFile(jpg).find(kReplacement), std::string::npos);
    EXPECT_EQ(Output("exiftool -s3 -IPTC:CodedCharacterSet '" + jpg + "'"), "");
    EXPECT_EQ(Output("jpegtran -copy none '" + jpg + "' | md5sum"), scan);

    // A text beyond Windows-1252: UTF-8, declared, and the other Latin-1 texts of the block follow.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original '-IPTC:Headline=No\xC3\xABl' '" + jpg + "'"), 0);
    Describe(jpg, "Fête ☀");
    EXPECT_EQ(IptcCaption(jpg), "Fête ☀\n");
    EXPECT_EQ(Output("exiftool -s3 -IPTC:Headline '" + jpg + "'"), "Noël\n");
    EXPECT_EQ(Output("exiftool -s3 -IPTC:CodedCharacterSet '" + jpg + "'"), "UTF8\n");
    EXPECT_EQ(Described(jpg), "Fête ☀");
    EXPECT_EQ(Output("jpegtran -copy none '" + jpg + "' | md5sum"), scan);
}

TEST_F(Descriptions, ANewUtf8CaptionIsDeclaredSoThatOtherReadersSeeItsCharacters) {
    const std::string jpg = Make("a.jpg", picture + "a.jpg");
    ASSERT_EQ(Shell(Iecli() + " set-description " + jpg + " 'Fête ☀'"), 0);
    EXPECT_EQ(IptcCaption(jpg), "Fête ☀\n");
    EXPECT_EQ(Output("exiftool -s3 -IPTC:CodedCharacterSet '" + jpg + "'"), "UTF8\n");
    EXPECT_EQ(Output(Iecli() + " iptc-read " + jpg), "1:90 \x1B%G\n2:120 Fête ☀\n");
    EXPECT_EQ(Output(Iecli() + " get-description " + jpg), "Fête ☀\n");
}

// The other formats' fields hold the bytes as they are: Latin-1 stays Latin-1.
TEST_F(Descriptions, Latin1TargaGifAndOtherFieldsKeepTheirCodePage) {
    const std::string targa =
        Make("a.tga", "convert -size 16x8 xc:red a.ppm && ppmtotga -norle a.ppm > a.tga");
    {
        // The identification field goes right after the 18-byte header.
        std::string data = ReadFile(targa);
        data[0] = char(kLatin1.size());
        WriteFile(targa, data.insert(18, kLatin1));
    }
    const std::string gif =
        Make("b.gif", "convert -size 16x8 xc:red b.ppm && pamtogif '-comment=" + kLatin1 + "' b.ppm > b.gif");
    const struct Case {
        std::string path;
        std::function<std::string(const std::string&)> stored;
    } cases[] = {
        {targa, TargaId},
        {gif, [](const std::string& p) { return Output("exiftool -b -Comment '" + p + "'"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(c.stored(c.path), kLatin1);
        EXPECT_EQ(Output(Iecli() + " get-description " + c.path), kText + "\n");
        ASSERT_EQ(Shell(Iecli() + " set-description " + c.path + " '" + kText + " ok'"), 0);
        EXPECT_EQ(c.stored(c.path), kLatin1 + " ok");
        EXPECT_EQ(ReadFile(c.path).find(kReplacement), std::string::npos);
        EXPECT_EQ(Output(Iecli() + " get-description " + c.path), kText + " ok\n");
        // A text beyond the code page is written in UTF-8.
        Describe(c.path, "☀ " + kText);
        EXPECT_EQ(c.stored(c.path), "☀ " + kText);
        EXPECT_EQ(Described(c.path), "☀ " + kText);
    }
}

// The description manager on its own, its tree rooted at the test's folder.
class DescriptionManager : public Descriptions {
  protected:
    void SetUp() override {
        Descriptions::SetUp();
        dm = new TFormDescription(nullptr);
        dm->AfterConstruction();
        FormDescription = dm;
    }
    void TearDown() override {
        dm->Free();
        FormDescription = nullptr;
        Descriptions::TearDown();
    }
    void ShowAtFolder() {
        RootAt(dm->ShellTree1, dir.Path());
        dm->Show();
    }
    void Select(const std::string& Name) { ClickNode(dm->ShellTree1, NodeOf(dm->ShellTree1, Name)); }
    void Save(const std::string& Text) {
        dm->Edit1->SetText(Text);
        ClickButton(dm->BitBtnSave);
    }
    TFormDescription* dm = nullptr;
};

TEST_F(DescriptionManager, ListsOnlyFormatsThatKeepADescription) {
    for (const char* name : {"a.jpg", "b.png", "c.bmp", "d.gif", "e.tif", "f.tga", "g.ppm", "h.pcx"})
        Make(name, picture + name);
    ShowAtFolder();
    EXPECT_EQ(Listed(dm->ShellTree1->GetRootNode()),
              (std::vector<std::string>{"a.jpg", "d.gif", "e.tif", "f.tga", "g.ppm"}));
}

TEST_F(DescriptionManager, SavesTheEditedDescriptionIntoThePictureLastSelected) {
    const std::string jpg =
        Make("a.jpg", picture + "a.jpg && exiftool -q -overwrite_original -IPTC:Caption-Abstract=Old a.jpg");
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory_symlink(dir / "sub", dir / "linked");
    const std::string pixels = Pixels(jpg);
    ShowAtFolder();

    // Save before any picture was selected does nothing.
    Save("Nowhere");
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());

    Select("a.jpg");
    EXPECT_EQ(dm->DescriptionFile, jpg);
    EXPECT_EQ(dm->Edit1->GetText(), "Old");
    EXPECT_EQ(dm->DarurId1->GetBitmap()->GetWidth(), 64);
    Save("Beach");
    EXPECT_EQ(IptcCaption(jpg), "Beach\n");
    EXPECT_EQ(Pixels(jpg), pixels);

    // A folder, or a link to one, leaves the picture and its description; Save still writes into that
    // picture.
    Select("sub");
    EXPECT_EQ(dm->DescriptionFile, jpg);
    EXPECT_EQ(dm->Edit1->GetText(), "Beach");
    Save("Low tide");
    EXPECT_EQ(IptcCaption(jpg), "Low tide\n");
    Select("linked");
    EXPECT_EQ(dm->DescriptionFile, jpg);
    EXPECT_EQ(dm->Edit1->GetText(), "Low tide");
    Save("High tide");
    EXPECT_EQ(IptcCaption(jpg), "High tide\n");
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());
}

// An entry listed as a file that can't be opened is the target all the same: the preview and the edit
// box empty, and Save says the description was not saved, naming the entry, instead of writing into the
// picture selected before it.
TEST_F(DescriptionManager, AnEntryThatCannotBeOpenedIsTheTargetAndSaveRefusesIt) {
    const std::string jpg = Make(
        "pic.jpg", picture + "pic.jpg && exiftool -q -overwrite_original -IPTC:Caption-Abstract=Old pic.jpg");
    std::filesystem::create_symlink(dir / "gone.jpg", dir / "dangling.jpg");
    std::filesystem::create_symlink(dir / "loop.jpg", dir / "loop.jpg");
    const SpecialFiles special(dir / "fifo.jpg", dir / "socket.jpg", dir / "zero.jpg");
    ASSERT_TRUE(special.Made());
    const std::string before = ReadFile(jpg);
    ShowAtFolder();
    for (const std::string name : {"dangling.jpg", "loop.jpg", "fifo.jpg", "socket.jpg", "zero.jpg"}) {
        SCOPED_TRACE(name);
        TestHooks::ClearMessageBoxes();
        Select("pic.jpg");
        ASSERT_EQ(dm->Edit1->GetText(), "Old");
        ASSERT_FALSE(dm->DarurId1->GetIsEmpty());
        Select(name);
        EXPECT_EQ(dm->DescriptionFile, dir / name);
        EXPECT_EQ(dm->Edit1->GetText(), "");
        EXPECT_TRUE(dm->DarurId1->GetIsEmpty());
        Save("Beach");
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The description was not saved: " + dir / name +
                                                           " cannot be opened."});
        EXPECT_TRUE(ReadFile(jpg) == before) << "the picture selected before changed";
    }
}

// Run as root, the manager must not take another user's picture: the caption is written through a new
// file, which keeps the picture's owner, group and mode, so its owner can still replace it.
TEST_F(DescriptionManager, ACaptionWrittenByRootLeavesThePictureItsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a picture to another user needs root";
    const std::string jpg = Make("pic.jpg", picture + "pic.jpg");
    ASSERT_EQ(chown(jpg.c_str(), 65534, 65534), 0);  // nobody:nogroup
    ASSERT_EQ(chmod(jpg.c_str(), 0640), 0);
    ShowAtFolder();
    Select("pic.jpg");
    Save("Harbour");
    EXPECT_EQ(IptcCaption(jpg), "Harbour\n");
    struct stat st;
    ASSERT_EQ(stat(jpg.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(TestHooks::MessageBoxes().empty());
}

// The view would still hold the previous picture: saving it anew would put that picture into the file.
TEST_F(DescriptionManager, APictureThatCouldNotBeReadGetsNoDescription) {
    Make("a.tga", picture + "a.tga");
    const std::string broken = dir.Write("b.tga", std::string(40, '\x7f'));
    ShowAtFolder();
    Select("a.tga");
    Select("b.tga");
    EXPECT_EQ(dm->DescriptionFile, broken);
    Save("Beach");
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"The description was not saved: the picture " +
                                                        broken + " could not be read."}));
    EXPECT_EQ(ReadFile(broken), std::string(40, '\x7f'));
}

TEST_F(DescriptionManager, SavingChangesOnlyTheDescription) {
    bool shown = false;
    ExpectOnlyTheDescriptionChanges([&](const std::string& Path) {
        if (!shown) ShowAtFolder();
        shown = true;
        Select(ExtractFileName(Path));
        Save(kHarbour);
    });
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(DescriptionManager, TheResetButtonTakesTheTreeBackToTheDrives) {
    Make("a.jpg", picture + "a.jpg");
    ShowAtFolder();
    ClickButton(dm->BitBtnReset);
    EXPECT_TRUE(dm->ShellTree1->GetRootUsePIDL());
    EXPECT_EQ(dm->ShellTree1->GetRootNode()->GetText(), "My Computer");
}

// The main window's button roots the manager at the current picture's folder; a description saved there
// shows in the caption bar when the settings ask for descriptions.
TEST_F(DescriptionManager, OpenedFromTheMainWindowItDescribesTheShownPictureForTheCaptionBar) {
    Make("a.jpg", picture + "a.jpg");
    Make("b.jpg", "convert -size 64x48 xc:green b.jpg");
    Settings.ShowCaption = true;
    Settings.CaptionSelection = 1;
    Open({dir / "a.jpg"});
    form->ButtonRightClick(form);
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "");

    std::string root;
    TTimer describe(nullptr);
    describe.SetInterval(10);
    describe.OnTimer = [&](TObject*) {
        describe.SetEnabled(false);
        root = dm->ShellTree1->GetRootDir();
        Select("a.jpg");
        Save("Beach");
        ClickButton(dm->BitBtn1);
    };
    form->ButtonDescriptionClick(form);
    EXPECT_EQ(root, dir.Path().substr(0, dir.Path().size() - 1));
    EXPECT_FALSE(dm->GetVisible());

    form->ButtonRightClick(form);
    form->ButtonLeftClick(form);
    EXPECT_EQ(form->PanelDescription->GetCaption(), "Beach");
}

} // namespace

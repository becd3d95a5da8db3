// iecli db-stage: the data-aware control over a folder's files and over an SQLite table shows each
// record's picture exactly as the reference decoders do, and a replaced picture is stored byte for byte
// (or, when the database refuses the write, not at all).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/vcl/DBFixtures.h"
#include "tests/TestPaths.h"

namespace {

using dbtest::Shell;
namespace fs = std::filesystem;

std::string Iecli() { return test_paths::Iecli(); }

std::string FileBytes(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of pictures made by the reference tools: a 24-bit and an 8-bit BMP, a JPEG as cjpeg writes it
// and the same JPEG turned into a camera file, plus the picture that replaces record 2.
class DBStageTool : public ::testing::Test {
  protected:
    fs::path Dir = dbtest::TempDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string P(const std::string& Name) const { return (Dir / Name).string(); }

    void SetUp() override {
        fs::create_directories(Dir / "pics");
        fs::create_directories(Dir / "out");
        const std::string pics = P("pics") + "/";
        Shell("convert-im6.q16 -size 23x17 gradient:red-blue -type TrueColor BMP3:" + pics + "01.bmp");
        Shell("convert-im6.q16 -seed 3 -size 19x13 plasma:fractal -colors 64 -type Palette -compress None "
              "BMP3:" +
              pics + "02.bmp");
        Shell("convert-im6.q16 -seed 7 -size 32x24 plasma:fractal ppm:- | cjpeg -quality 80 > " + pics +
              "03.jpg");
        fs::copy_file(pics + "03.jpg", pics + "04.jpg");
        Shell("exiftool -q -overwrite_original -JFIF:all= -EXIF:Make=Cam " + pics + "04.jpg");
        Shell("convert-im6.q16 -size 40x30 gradient:white-black ppm:- | cjpeg > " + P("new.jpg"));
        ASSERT_EQ(FileBytes(pics + "02.bmp").substr(28, 2), std::string("\x08\x00", 2)) << "8 bits per pixel";
        ASSERT_EQ(FileBytes(pics + "03.jpg").substr(6, 4), "JFIF");
        ASSERT_EQ(FileBytes(pics + "04.jpg").substr(6, 4), "Exif");
        Shell("cd " + pics + " && sqlite3 " + P("photos.db") +
              " \"CREATE TABLE pics(name TEXT, img BLOB); INSERT INTO pics VALUES('a', readfile('01.bmp'));"
              " INSERT INTO pics VALUES('b', readfile('02.bmp')); INSERT INTO pics VALUES('c', "
              "readfile('03.jpg'));"
              " INSERT INTO pics VALUES('d', readfile('04.jpg'))\"");
    }

    // Runs iecli db-stage with Source and Extra; answers the exit status, with its error output in Err.
    int DbStage(const std::string& Source, const std::string& Extra = "") {
        fs::remove_all(Dir / "out");
        fs::create_directories(Dir / "out");
        return std::system((Command(Source, Extra) + " 2>" + P("err.txt")).c_str());
    }
    std::string Command(const std::string& Source, const std::string& Extra) const {
        return Iecli() + " db-stage " + Source + " --frames " + P("out") + " " + Extra + " >/dev/null";
    }
    std::string Err() const { return FileBytes(Dir / "err.txt"); }
    std::string Table(const std::string& Database) const {
        return "--sqlite " + Database + " --table pics --field img";
    }

    // Each frame equals the reference decoder's picture of its file.
    void ExpectFramesOfTheFourPictures() {
        for (int i = 1; i <= 4; ++i) {
            const std::string frame = P("out/frame_00" + std::to_string(i) + ".ppm");
            const std::string ref = P("ref.ppm");
            const std::string file = P("pics/0" + std::to_string(i) + (i <= 2 ? ".bmp" : ".jpg"));
            Shell(i <= 2 ? "convert-im6.q16 " + file + " " + ref
                         : "djpeg -dct int -ppm -outfile " + ref + " " + file);
            EXPECT_EQ(Shell("compare-im6.q16 -metric AE " + frame + " " + ref + " null: 2>&1"), "0") << file;
        }
        EXPECT_FALSE(fs::exists(Dir / "out/frame_005.ppm"));
    }
};

TEST_F(DBStageTool, ShowsAFoldersPicturesAsTheReferenceDecodersDoAndStoresAReplacementExactly) {
    ASSERT_EQ(DbStage(P("pics")), 0) << Err();
    ExpectFramesOfTheFourPictures();
    ASSERT_EQ(DbStage(P("pics"), "--replace 2 " + P("new.jpg")), 0) << Err();
    EXPECT_EQ(FileBytes(Dir / "out/blob_2.bin"), FileBytes(Dir / "new.jpg"));
}

TEST_F(DBStageTool, ShowsAnSqliteTablesPicturesAndWritesTheReplacementIntoTheRow) {
    ASSERT_EQ(DbStage(Table(P("photos.db"))), 0) << Err();
    ExpectFramesOfTheFourPictures();
    ASSERT_EQ(DbStage(Table(P("photos.db")), "--replace 2 " + P("new.jpg")), 0) << Err();
    dbtest::Sql(P("photos.db"), "SELECT writefile('" + P("x.bin") + "', img) FROM pics WHERE rowid=2");
    EXPECT_EQ(FileBytes(Dir / "x.bin"), FileBytes(Dir / "new.jpg"));
    EXPECT_EQ(FileBytes(Dir / "out/blob_2.bin"), FileBytes(Dir / "new.jpg"));
}

TEST_F(DBStageTool, ARefusedReplacementReportsSqlitesErrorAndKeepsTheRow) {
    const std::string old = FileBytes(Dir / "pics/02.bmp");
    auto stored = [&] {
        dbtest::Sql(P("photos.db"), "SELECT writefile('" + P("x.bin") + "', img) FROM pics WHERE rowid=2");
        return FileBytes(Dir / "x.bin");
    };
    // Opened read-only (tests run as root, for whom file permissions refuse nothing).
    EXPECT_EQ(DbStage(Table("'file:" + P("photos.db") + "?mode=ro'"), "--replace 2 " + P("new.jpg")), 256);
    EXPECT_NE(Err().find("attempt to write a readonly database"), std::string::npos) << Err();
    EXPECT_TRUE(fs::exists(Dir / "out/frame_004.ppm"));
    EXPECT_EQ(stored(), old);
    // Another connection holds a write transaction while iecli runs.
    std::ofstream(P("run.sh")) << Command(Table(P("photos.db")), "--replace 2 " + P("new.jpg")) << " 2>"
                               << P("err.txt") << "; echo $? > " << P("status.txt") << "\n";
    Shell("sqlite3 " + P("photos.db") + " 'BEGIN IMMEDIATE;' '.shell sh " + P("run.sh") + "' 'ROLLBACK;'");
    EXPECT_EQ(FileBytes(Dir / "status.txt"), "1\n");
    EXPECT_NE(Err().find("database is locked"), std::string::npos) << Err();
    EXPECT_EQ(stored(), old);
}

TEST_F(DBStageTool, ARecordThatIsNoPictureIsReportedAndGetsNoFrame) {
    std::ofstream(P("pics/025.txt")) << "no picture";
    EXPECT_EQ(DbStage(P("pics")), 256);
    EXPECT_EQ(Err(), "record 3: Bitmap image is not valid\n");
    EXPECT_FALSE(fs::exists(Dir / "out/frame_003.ppm"));
    EXPECT_TRUE(fs::exists(Dir / "out/frame_002.ppm"));
    EXPECT_TRUE(fs::exists(Dir / "out/frame_005.ppm"));
}

TEST_F(DBStageTool, RefusesBadArguments) {
    for (const char* args : {"", "--sqlite x.db --table pics", "DIR --sqlite x.db --table pics --field img",
                             "DIR DIR2", "DIR --replace 0 new.jpg"}) {
        std::string a = args;
        if (a.rfind("DIR", 0) == 0) a.replace(0, 3, P("pics"));
        EXPECT_EQ(
            std::system((Iecli() + " db-stage " + a + " --frames " + P("out") + " 2>/dev/null").c_str()) >> 8,
            2)
            << args;
    }
    EXPECT_EQ(DbStage(Table(P("absent.db"))) >> 8, 1);
    EXPECT_NE(Err().find("unable to open database file"), std::string::npos) << Err();
    EXPECT_TRUE(fs::is_empty(Dir / "out"));
}

} // namespace

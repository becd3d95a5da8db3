/*
 * Tests the file-name and file-system helpers. It covers how paths split and change extension, and
 * the attributes, existence and writability a path reports. It also covers how folders are made,
 * how files are renamed and deleted, and how FindFirst, FindNext and FindClose walk a folder in
 * name order. TReplacingFile and WriteFileReplacing are checked to write through a temporary file
 * and to keep the target's mode and owners.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "tests/platform/rtl/TempDir.h"

TEST(ExtractFileExt, TakesTheLastDotOfTheLastComponent) {
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {{"name.jpg.bak", ".bak"}, {"/a.b/c", ""},        {"/a/b.JPG", ".JPG"},
                 {"noext", ""},           {"/dir/.hidden", ".hidden"}, {"trailing.", "."}, {"", ""}};
    // Only the last dot of the last component counts, so the dot in "/a.b/c" is ignored. A leading
    // dot makes an extension, and case is kept.
    for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
}

TEST(PathFunctions, SplitAndChangeNames) {
    EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    // For a file at the root, the root keeps its slash.
    EXPECT_EQ(ExtractFileDir("/c.txt"), "/");
    EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(ExtractFilePath("c.txt"), "");
    EXPECT_EQ(ChangeFileExt("/a.b/c", ".ini"), "/a.b/c.ini");
    // Only the last extension is replaced.
    EXPECT_EQ(ChangeFileExt("/a/c.jpg.bak", ".ini"), "/a/c.jpg.ini");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
}

TEST(FileGetAttr, IsMinusOneForAMissingFileAndReportsDirectoriesAndReadOnly) {
    TempDir dir;
    EXPECT_EQ(FileGetAttr(dir / "missing"), -1);
    EXPECT_NE(FileGetAttr(dir.Path()) & faDirectory, 0);
    const std::string f = dir.Write("f.txt", "x");
    // An ordinary writable file has no attribute bits at all.
    EXPECT_EQ(FileGetAttr(f), 0);
    chmod(f.c_str(), 0444);
    EXPECT_EQ(FileGetAttr(f), faReadOnly);
    EXPECT_TRUE(FileExists(f));
    // FileExists is false for a folder, and DirectoryExists is false for a file.
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(f));
}

TEST(DirectoryIsWritable, NeedsAnExistingFolderWithAWriteBit) {
    TempDir dir;
    EXPECT_TRUE(DirectoryIsWritable(dir.Path()));
    const std::string f = dir.Write("f.txt", "x");
    EXPECT_FALSE(DirectoryIsWritable(f));
    EXPECT_FALSE(DirectoryIsWritable(dir / "missing"));
    ASSERT_TRUE(CreateDir(dir / "locked"));
    chmod((dir / "locked").c_str(), 0555);
    // Mode 0555 leaves no write bit, so the folder reports false; the mode is set back to 0755
    // afterwards.
    EXPECT_FALSE(DirectoryIsWritable(dir / "locked"));
    chmod((dir / "locked").c_str(), 0755);
}

TEST(ForceDirectories, CreatesEveryMissingLevel) {
    TempDir dir;
    // A trailing slash is accepted, and a path that already exists still gives true. A level that
    // is a file gives false, and an empty path throws EInOutError.
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
    dir.Write("file", "");
    EXPECT_FALSE(ForceDirectories(dir / "file/sub"));
    EXPECT_THROW(ForceDirectories(""), EInOutError);
}

TEST(RenameFile, NeverOverwritesAnExistingFile) {
    TempDir dir;
    const std::string a = dir.Write("a", "A"), b = dir.Write("b", "B");
    // Renaming onto an existing file fails and leaves its contents as they were.
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_EQ(dir.Read("b"), "B");
    EXPECT_TRUE(RenameFile(a, dir / "c"));
    EXPECT_EQ(dir.Read("c"), "A");
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(DeleteFile(dir / "c"));
    // Deleting a file that is already gone returns false.
    EXPECT_FALSE(DeleteFile(dir / "c"));
}

namespace {
std::vector<std::string> Search(const std::string& path, int32_t attr, std::vector<int32_t>* attrs = nullptr) {
    std::vector<std::string> names;
    TSearchRec sr;
    // Names, and attributes when attrs is given, are collected until FindNext returns nonzero;
    // FindClose follows the loop.
    for (int32_t r = FindFirst(path, attr, sr); r == 0; r = FindNext(sr)) {
        names.push_back(sr.Name);
        if (attrs) attrs->push_back(sr.Attr);
    }
    FindClose(sr);
    return names;
}
}  // namespace

TEST(FindFirst, ReturnsEntriesSortedByNameWithTheDirectoryAttribute) {
    TempDir dir;
    for (const char* name : {"b.jpg", "A.JPG", "c", "a.jpg", "Z.png", ".hidden"}) dir.Write(name, "12345");
    std::filesystem::create_directory(dir / "sub.d");
    std::vector<int32_t> attrs;
    // The order ignores case, so "sub.d" comes before "Z.png", with "A.JPG" before "a.jpg". "*.*"
    // also matches "c", which has no dot, and a leading dot gives faHidden.
    EXPECT_EQ(Search(dir / "*.*", faAnyFile, &attrs),
              (std::vector<std::string>{".hidden", "A.JPG", "a.jpg", "b.jpg", "c", "sub.d", "Z.png"}));
    EXPECT_EQ(attrs[5], faDirectory);
    EXPECT_EQ(attrs[0], faHidden);
    EXPECT_EQ(attrs[1], 0);
    // Plain files only: no directories, no hidden entries.
    EXPECT_EQ(Search(dir / "*", 0), (std::vector<std::string>{"A.JPG", "a.jpg", "b.jpg", "c", "Z.png"}));
    // Matching ignores case, so "*.jpg" also finds "A.JPG"; "?" stands for exactly one character.
    EXPECT_EQ(Search(dir / "*.jpg", faAnyFile), (std::vector<std::string>{"A.JPG", "a.jpg", "b.jpg"}));
    EXPECT_EQ(Search(dir / "?.png", faAnyFile), (std::vector<std::string>{"Z.png"}));
    EXPECT_EQ(Search(dir / "a.jpg", faAnyFile), (std::vector<std::string>{"a.jpg"}));
}

TEST(FindFirst, ReportsSizeAndTheReasonForNothingFound) {
    TempDir dir;
    dir.Write("one.txt", "12345");
    TSearchRec sr;
    ASSERT_EQ(FindFirst(dir / "*.txt", faAnyFile, sr), 0);
    EXPECT_EQ(sr.Size, 5);
    EXPECT_NE(sr.Time, 0);
    // The results are Windows error codes: 18 means no more files, 2 means no match and 3 means a
    // missing folder.
    EXPECT_EQ(FindNext(sr), 18);
    FindClose(sr);
    EXPECT_EQ(FindFirst(dir / "*.gif", faAnyFile, sr), 2);
    EXPECT_EQ(FindFirst(dir / "missing/*.*", faAnyFile, sr), 3);
}

TEST(TReplacingFile, ReplacesTheLinkTargetOnlyOnCommit) {
    TempDir dir;
    const std::string target = dir.Write("real.txt", "old");
    chmod(target.c_str(), 0604);
    const std::string link = dir / "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    {
        platform::detail::TReplacingFile file(link);
        // The temporary file is written but never committed, so the destructor leaves real.txt as
        // it was.
        std::ofstream(file.GetTempName(), std::ios::binary) << "abandoned";
    }
    EXPECT_EQ(dir.Read("real.txt"), "old");
    {
        platform::detail::TReplacingFile file(link);
        std::ofstream(file.GetTempName(), std::ios::binary) << "new";
        // Commit writes through the link to its target: the link stays a link, and the target
        // keeps mode 0604.
        file.Commit();
    }
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.Read("real.txt"), "new");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // Only real.txt and link.txt remain, so no temporary file is left.
    EXPECT_EQ(entries, 2);
    EXPECT_THROW(platform::detail::TReplacingFile(dir / "missing/x.txt"), EFCreateError);
}

// A file written over keeps who owns it: otherwise a caption edited by root would leave another user's
// picture owned by root, and its owner could no longer replace it.
TEST(TReplacingFile, KeepsTheOwnerGroupAndModeOfTheFileItReplaces) {
    // Handing a file to another user needs root, so other users skip the test.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    struct Case {
        uid_t Uid;
        gid_t Gid;
        mode_t Mode;
    } cases[] = {
        {65534, 65534, 0640},  // nobody:nogroup
        {65534, 0, 0604},      // another user, root's group
        {0, 65534, 0660},      // root, another group
        {65534, 65534, 04755}, // a change of owner would clear set-user-ID if the mode came first
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("picture.jpg", "old");
        ASSERT_EQ(chown(path.c_str(), c.Uid, c.Gid), 0);
        ASSERT_EQ(chmod(path.c_str(), c.Mode), 0);
        platform::detail::WriteFileReplacing(path, "new");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(dir.Read("picture.jpg"), "new");
        EXPECT_EQ(st.st_uid, c.Uid) << std::oct << c.Mode;
        EXPECT_EQ(st.st_gid, c.Gid) << std::oct << c.Mode;
        // The 07777 mask includes the set-user-ID bit, so the last case shows the mode is applied
        // after the owner change.
        EXPECT_EQ(st.st_mode & 07777, c.Mode) << std::oct << c.Mode;
    }
}

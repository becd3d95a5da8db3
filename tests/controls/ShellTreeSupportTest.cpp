// The shell tree's free functions: masks, item list arithmetic, folder-path normalisation.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/ShellTree.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// Builds an item list in memory. Each item is its size in two bytes (low byte first, high byte
// always 0), then one fixed byte, then the name's characters with no terminator. Two zero bytes
// end the list. The size counts the three header bytes, so "bb" gives 5, and the size must fit in
// one byte.
std::vector<uint8_t> List(std::initializer_list<std::string> items) {
    std::vector<uint8_t> b;
    for (const std::string& s : items) {
        const size_t cb = s.size() + 3;
        b.push_back(uint8_t(cb));
        b.push_back(0);
        b.push_back(0x31);
        b.insert(b.end(), s.begin(), s.end());
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Points into the vector's bytes, so the vector must stay alive and must not be resized while the
// pointer is in use.
PItemIDList P(std::vector<uint8_t>& b) { return reinterpret_cast<PItemIDList>(b.data()); }

} // namespace

TEST(ShellTreeSupport, MasksMatchLikeShellGlobsIgnoringCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"Beach.JPG", "*.jpg", true},
        {"beach.jpeg", "*.jpg", false},
        {"readme", "*.*", false},
        {"readme", "*", true},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"abc", "?b?", true},
        {"img001.jpg", "img*.jpg", true},
        {"aXbYc", "a*b*c", true},
        {"photo.jpg.jpg", "*.jpg", true},
        {"photo.jpg.png", "*.jpg", false},
        {"", "", true},
        {"x", "", false},
        {"Abc.GIF", "abc.gif", true},
        {"ab", "abc", false},
        {"é.JPG", "?.jpg", true},
        {"é", "?", true},
        {"aaab", "*ab", true},
    };
    // "*.*" needs a dot, so "readme" fails. "?" takes one character, so the two-byte UTF-8 "é"
    // still matches. For "*ab" to match "aaab", the star must give characters back. An empty mask
    // matches only an empty name.
    for (const Case& c : cases)
        EXPECT_EQ(ShellTree_cmpmask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// An empty list lets any name through. With masks, a name passes when any one of them matches it,
// ignoring case.
TEST(ShellTreeSupport, AnEmptyMaskListLetsEveryNamePass) {
    TStringList masks;
    EXPECT_TRUE(ShellTree_cmpMultiMask("anything.txt", &masks));
    masks.Add("*.jpg");
    masks.Add("*.gif");
    EXPECT_TRUE(ShellTree_cmpMultiMask("a.GIF", &masks));
    EXPECT_FALSE(ShellTree_cmpMultiMask("b.txt", &masks));
}

TEST(ShellTreeSupport, ItemListArithmetic) {
    auto three = List({"a", "bb", "ccc"});
    // The sizes are "a" 4, "bb" 5 and "ccc" 6, which sum to 15; the two terminating zero bytes are
    // not counted. The last item reports its own size, 6.
    EXPECT_EQ(GetPidlLen(P(three)), 4 + 5 + 6);
    EXPECT_EQ(GetPIDLLevel(P(three)), 3);
    EXPECT_EQ(GetPidlLen(nullptr), 0);
    EXPECT_EQ(ItemIdCount(GetLastPidl(P(three))), 6);
    PItemIDList p = P(three);
    EXPECT_TRUE(DeleteLastPidl(p));
    EXPECT_EQ(GetPIDLLevel(p), 2);

    auto one = List({"a"});
    const auto before = one;
    PItemIDList q = P(one);
    // A one-item list refuses to lose its last item: the call returns false and every byte stays
    // as it was.
    EXPECT_FALSE(DeleteLastPidl(q));
    EXPECT_EQ(one, before);

    auto other = List({"bb"});
    auto same = List({"a", "bb"});
    // Index 1 of same is "bb", which matches other's first item. Index 0 is "a", and index 5 lies
    // past both items, so both of those fail.
    EXPECT_TRUE(platform::detail::SamePidlItem(1, P(same), P(other)));
    EXPECT_FALSE(platform::detail::SamePidlItem(0, P(same), P(other)));
    EXPECT_FALSE(platform::detail::SamePidlItem(5, P(same), P(other)));
}

TEST(ShellTreeSupport, NormalizingAPathFindsTheExistingFolderItStandsFor) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Photos/deeper");
    dir.Write("Photos/beach.jpg", "x");
    const std::string photos = dir / "Photos";
    struct Case {
        std::string in, out;
    } cases[] = {
        {dir / "Photos/beach.jpg", photos},
        {dir / "Photos/", photos},
        {dir / "Photos/deeper/../beach.jpg", photos},
        {dir / "Gone/Deeper/x.jpg", dir.Path().substr(0, dir.Path().size() - 1)},
        {"/", "/"},
        {"Photos/x.jpg", ""},
        {"", ""},
    };
    // A file gives its folder, a trailing slash is dropped and ".." is resolved. A path under
    // missing folders walks up to the deepest folder that exists, here the temp folder without its
    // slash. Relative and empty input give an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeDirPath(c.in), c.out) << c.in;
    EXPECT_EQ(RemoveEndSlashFromDir("/a/"), "/a");
    EXPECT_EQ(RemoveEndSlashFromDir("/"), "/");
    EXPECT_EQ(AddEndSlashToDir("/a"), "/a/");
    EXPECT_EQ(AddEndSlashToDir("/"), "/");
}

TEST(ShellTreeSupport, NamesAndPathsOfItems) {
    TempDir dir;
    dir.Write("a.jpg", "x");
    std::shared_ptr<IShellFolder> desktop;
    SHGetDesktopFolder(desktop);
    std::shared_ptr<IMalloc> malloc;
    SHGetMalloc(malloc);
    PItemIDList pidl = nullptr;
    // The desktop parses the absolute path into a full item list. Its normal name is the file
    // name, while its parsing name and its path are the whole path.
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, dir / "a.jpg", &pidl, nullptr), S_OK);
    EXPECT_EQ(GetShellItemName(desktop.get(), pidl, SHGDN_NORMAL), "a.jpg");
    EXPECT_EQ(GetShellItemName(desktop.get(), pidl, SHGDN_FORPARSING), dir / "a.jpg");
    EXPECT_EQ(GetPathFromPidl(pidl), dir / "a.jpg");
    // The copy has the same size, and FreePidl releases it and sets the pointer passed in to null.
    PItemIDList copy = platform::detail::CopyPidl(malloc.get(), pidl);
    EXPECT_EQ(GetPidlLen(copy), GetPidlLen(pidl));
    FreePidl(malloc.get(), copy);
    EXPECT_EQ(copy, nullptr);
    FreePidl(malloc.get(), pidl);
}

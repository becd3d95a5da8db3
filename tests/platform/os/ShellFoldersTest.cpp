/*
 * Tests the shell-folder layer that presents the file system as item ID lists. Paths are parsed
 * from the desktop folder into a list whose first item is My Computer and whose later items are
 * length-prefixed names. BindToObject turns a list into a folder that can enumerate, rename,
 * compare, and report attributes and icons. The helpers free lists through the task allocator from
 * SHGetMalloc, and List sorts the names it enumerates so no result depends on directory order.
 * Special folders follow the XDG user directories, which tests set through ScopedEnv.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/MountWatch.h"
#include "platform/os/ShellFolders.h"
#include "tests/platform/os/ScopedEnv.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// Each call fetches the desktop folder afresh and checks that the call gave S_OK.
std::shared_ptr<IShellFolder> Desktop() {
    std::shared_ptr<IShellFolder> d;
    EXPECT_EQ(SHGetDesktopFolder(d), S_OK);
    return d;
}

// Frees a PIDL of the task allocator when it goes out of scope.
struct Pidl {
    // Owns a list given back by a parse or a special-folder lookup until the end of its scope.
    PItemIDList p = nullptr;
    ~Pidl() {
        std::shared_ptr<IMalloc> m;
        SHGetMalloc(m);
        m->Free(p);
    }
};

// Walks the list until an item whose count is 0 ends it, copying each item's bytes; the count
// includes the item's own two count bytes.
std::vector<std::vector<uint8_t>> Items(const ITEMIDLIST* p) {
    std::vector<std::vector<uint8_t>> items;
    for (; ItemIdCount(p); p = NextItemId(p)) {
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        items.emplace_back(b, b + ItemIdCount(p));
    }
    return items;
}

// Drops the trailing slash of the TempDir path to give the folder's own path as parse input.
std::string Dir(const TempDir& d) { return d.Path().substr(0, d.Path().size() - 1); }

// Enumerates one item at a time, names each with SHGDN_INFOLDER, frees each item through the task
// allocator and returns the names sorted.
std::vector<std::string> List(IShellFolder* folder, uint32_t flags) {
    std::shared_ptr<IEnumIDList> e;
    EXPECT_EQ(folder->EnumObjects(nullptr, flags, e), S_OK);
    std::vector<std::string> names;
    PItemIDList item = nullptr;
    uint32_t got = 0;
    std::shared_ptr<IMalloc> m;
    SHGetMalloc(m);
    // Any result other than S_OK from Next ends the listing.
    while (e->Next(1, &item, &got) == S_OK) {
        std::string name;
        folder->GetDisplayNameOf(item, SHGDN_INFOLDER, name);
        names.push_back(name);
        m->Free(item);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ShellFolders, PathsParseThroughMyComputerIntoLengthPrefixedItems) {
    TempDir dir;
    dir.Write("a.JPG", "x");
    const std::string file = dir / "a.JPG";
    Pidl pidl;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, file, &pidl.p, nullptr), S_OK);
    const auto items = Items(pidl.p);
    ASSERT_GE(items.size(), 3u);
    // The first item is 4 bytes: the count 4 and 0, then 0x1F and CSIDL_DRIVES, which name My
    // Computer.
    EXPECT_EQ(items[0], (std::vector<uint8_t>{4, 0, 0x1F, CSIDL_DRIVES}));
    // Each item counts its own two length bytes; the last one names the file.
    EXPECT_EQ(items.back().size(), 2u + 1u + 5u);
    // Three bytes precede the name, so for a.JPG the item is 2 + 1 + 5 = 8 bytes.
    EXPECT_EQ(std::string(items.back().begin() + 3, items.back().end()), "a.JPG");

    std::string path;
    EXPECT_TRUE(SHGetPathFromIDList(pidl.p, path));
    EXPECT_EQ(path, file);
    std::string name;
    Desktop()->GetDisplayNameOf(pidl.p, SHGDN_NORMAL, name);
    EXPECT_EQ(name, "a.JPG");
    // SHGDN_FORPARSING gives the full path, while SHGDN_NORMAL gave only the name.
    Desktop()->GetDisplayNameOf(pidl.p, SHGDN_FORPARSING, name);
    EXPECT_EQ(name, file);
}

TEST(ShellFolders, ParsingRefusesRelativeMissingAndOverlongPaths) {
    TempDir dir;
    for (const std::string& bad :
         {std::string("relative/x"), dir / "missing", std::string(""), "/" + std::string(5000, 'a')}) {
        // p starts non-null, so the check below proves that a failed parse sets it to null.
        PItemIDList p = reinterpret_cast<PItemIDList>(1);
        EXPECT_TRUE(FAILED(Desktop()->ParseDisplayName(nullptr, bad, &p, nullptr))) << bad;
        EXPECT_EQ(p, nullptr);
    }
}

TEST(ShellFolders, ListsFoldersFilesAndHiddenEntriesAsAsked) {
    TempDir dir;
    dir.Write("a.JPG", "x");
    dir.Write(".hidden", "x");
    std::filesystem::create_directory(dir / "sub");
    std::shared_ptr<IShellFolder> folder;
    Pidl pidl;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, Dir(dir), &pidl.p, nullptr), S_OK);
    ASSERT_EQ(Desktop()->BindToObject(pidl.p, folder), S_OK);
    // SHCONTF_FOLDERS lists only folders and SHCONTF_NONFOLDERS only files; the dot file appears
    // only with SHCONTF_INCLUDEHIDDEN.
    EXPECT_EQ(List(folder.get(), SHCONTF_FOLDERS), std::vector<std::string>{"sub"});
    EXPECT_EQ(List(folder.get(), SHCONTF_NONFOLDERS), std::vector<std::string>{"a.JPG"});
    EXPECT_EQ(List(folder.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
              (std::vector<std::string>{".hidden", "a.JPG", "sub"}));
}

TEST(ShellFolders, MyComputerHoldsTheRootAndTheUserVolumes) {
    Pidl drives;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives.p), S_OK);
    std::shared_ptr<IShellFolder> computer;
    ASSERT_EQ(Desktop()->BindToObject(drives.p, computer), S_OK);
    std::vector<std::string> expected{"/"};
    // Each user volume appears under the last component of its mount path, beside the root, /.
    for (const std::string& v : platform::os::UserVolumes())
        expected.push_back(v.substr(v.rfind('/') + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(List(computer.get(), SHCONTF_FOLDERS), expected);
    std::string name;
    Desktop()->GetDisplayNameOf(drives.p, SHGDN_NORMAL, name);
    EXPECT_EQ(name, "My Computer");
    std::string path;
    // My Computer has no file-system path, so SHGetPathFromIDList fails for it.
    EXPECT_FALSE(SHGetPathFromIDList(drives.p, path));
}

TEST(ShellFolders, AttributesComeFromTheFileSystem) {
    TempDir dir;
    dir.Write("f.txt", "x");
    dir.Write(".h", "x");
    std::filesystem::create_directories(dir / "withsub/inner");
    std::filesystem::create_directory(dir / "empty");
    std::filesystem::create_symlink(dir / "f.txt", dir / "link");
    // set holds the bits that must be on for the entry and clear the bits that must be off.
    struct Case {
        const char* name;
        uint32_t set;
        uint32_t clear;
    } cases[] = {
        {"f.txt", SFGAO_FILESYSTEM | SFGAO_CANRENAME | SFGAO_CANDELETE, SFGAO_FOLDER | SFGAO_LINK},
        {"withsub", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER, SFGAO_LINK},
        {"empty", SFGAO_FOLDER | SFGAO_FILESYSTEM, SFGAO_HASSUBFOLDER},
        {"link", SFGAO_LINK | SFGAO_FILESYSTEM, SFGAO_FOLDER},
        {".h", SFGAO_GHOSTED, SFGAO_FOLDER},
    };
    for (const Case& c : cases) {
        Pidl p;
        // attrs starts with every bit on, so any bit the check finds clear was turned off by the
        // call.
        uint32_t attrs = 0xFFFFFFFF;
        ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, dir / c.name, &p.p, &attrs), S_OK) << c.name;
        EXPECT_EQ(attrs & c.set, c.set) << c.name;
        EXPECT_EQ(attrs & c.clear, 0u) << c.name;
    }
}

TEST(ShellFolders, RenameNeverReplacesAndRefusesBadNames) {
    TempDir dir;
    dir.Write("a.jpg", "AAA");
    dir.Write("b.jpg", "BBB");
    std::shared_ptr<IShellFolder> folder;
    Pidl pidl, item;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, Dir(dir), &pidl.p, nullptr), S_OK);
    ASSERT_EQ(Desktop()->BindToObject(pidl.p, folder), S_OK);
    ASSERT_EQ(folder->ParseDisplayName(nullptr, "a.jpg", &item.p, nullptr), S_OK);
    // An existing name, an empty name, . and .., and a name with a slash must each fail, leave
    // renamed null and change neither file.
    for (const char* bad : {"b.jpg", "", ".", "..", "x/y"}) {
        PItemIDList renamed = nullptr;
        EXPECT_TRUE(FAILED(folder->SetNameOf(nullptr, item.p, bad, SHGDN_NORMAL, &renamed))) << bad;
        EXPECT_EQ(renamed, nullptr);
    }
    EXPECT_EQ(dir.Read("a.jpg"), "AAA");
    EXPECT_EQ(dir.Read("b.jpg"), "BBB");

    Pidl renamed;
    // A free name succeeds, moves the file's content and returns a list for the new name.
    ASSERT_EQ(folder->SetNameOf(nullptr, item.p, "c.jpg", SHGDN_NORMAL, &renamed.p), S_OK);
    EXPECT_EQ(dir.Read("c.jpg"), "AAA");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg"));
    std::string name;
    folder->GetDisplayNameOf(renamed.p, SHGDN_NORMAL, name);
    EXPECT_EQ(name, "c.jpg");
}

TEST(ShellFolders, ARefusedRenameIsShownOnlyWithAnOwnerWindow) {
    TempDir dir;
    dir.Write("a.jpg", "A");
    dir.Write("b.jpg", "B");
    std::vector<std::string> shown;
    // The hook records the text of every error message the shell would show.
    platform::os::SetShellMessageHook([&](void*, const std::string&, const std::string& text, bool error) {
        if (error) shown.push_back(text);
    });
    std::shared_ptr<IShellFolder> folder;
    Pidl pidl, item;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, Dir(dir), &pidl.p, nullptr), S_OK);
    ASSERT_EQ(Desktop()->BindToObject(pidl.p, folder), S_OK);
    ASSERT_EQ(folder->ParseDisplayName(nullptr, "a.jpg", &item.p, nullptr), S_OK);
    // Without an owner window, the refused rename shows nothing.
    folder->SetNameOf(nullptr, item.p, "b.jpg", 0, nullptr);
    EXPECT_TRUE(shown.empty());
    int owner = 0;
    // Any non-null owner, here a local's address, makes the same refusal show its message.
    folder->SetNameOf(&owner, item.p, "b.jpg", 0, nullptr);
    // The hook is cleared before the checks, so a failing assertion doesn't leave it set for later
    // tests.
    platform::os::SetShellMessageHook(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Cannot rename a.jpg: A file or folder with that name already exists.");
}

TEST(ShellFolders, FoldersComeFirstThenFilesByTheColumn) {
    TempDir dir;
    dir.Write("b.gif", "123456");
    dir.Write("a.png", "1");
    dir.Write("c.jpg", "123");
    std::filesystem::create_directory(dir / "z");
    std::shared_ptr<IShellFolder> folder;
    Pidl pidl;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, Dir(dir), &pidl.p, nullptr), S_OK);
    ASSERT_EQ(Desktop()->BindToObject(pidl.p, folder), S_OK);
    const char* names[] = {"a.png", "b.gif", "c.jpg", "z"};
    Pidl items[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(folder->ParseDisplayName(nullptr, names[i], &items[i].p, nullptr), S_OK);
    // Sorts the four items with CompareIDs on the given column and spells the order by each name's
    // first letter.
    auto sorted = [&](intptr_t column) {
        std::vector<int> order{0, 1, 2, 3};
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return folder->CompareIDs(column, items[a].p, items[b].p) < 0; });
        std::string s;
        for (int i : order)
            s += names[i][0];
        return s;
    };
    // Column 0 sorts by name; the folder z comes first whatever the column.
    EXPECT_EQ(sorted(0), "zabc");
    EXPECT_EQ(sorted(1), "zacb"); // 1, 3, 6 bytes
    EXPECT_EQ(sorted(2), "zbca"); // gif, jpg, png
    // An item compared with itself gives 0.
    EXPECT_EQ(folder->CompareIDs(0, items[0].p, items[0].p), 0);
}

TEST(ShellFolders, NamesWithNumbersSortByTheNumbers) {
    TempDir dir;
    const char* names[] = {"IMG_10.jpg", "img_2.jpg", "IMG_002b.jpg", "IMG_1.jpg", "IMG_2.jpg"};
    for (const char* n : names)
        dir.Write(n, "x");
    std::shared_ptr<IShellFolder> folder;
    Pidl pidl;
    ASSERT_EQ(Desktop()->ParseDisplayName(nullptr, Dir(dir), &pidl.p, nullptr), S_OK);
    ASSERT_EQ(Desktop()->BindToObject(pidl.p, folder), S_OK);
    Pidl items[5];
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(folder->ParseDisplayName(nullptr, names[i], &items[i].p, nullptr), S_OK);
    std::vector<int> order{0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return folder->CompareIDs(0, items[a].p, items[b].p) < 0; });
    std::vector<std::string> sorted;
    for (int i : order)
        sorted.push_back(names[i]);
    // Digit runs compare by value, so 1 < 2 < 10, and IMG_002b follows both 2s because its 002
    // equals 2 and b then decides. IMG_2 and img_2 differ only in case, and the upper-case name
    // comes first.
    EXPECT_EQ(sorted, (std::vector<std::string>{"IMG_1.jpg", "IMG_2.jpg", "img_2.jpg", "IMG_002b.jpg",
                                                "IMG_10.jpg"}));
}

TEST(ShellFolders, DamagedItemListsAreRefused) {
    // A name item spelling ".." would lead out of its folder; a count below 3 is no item at all.
    const uint8_t dotdot[] = {5, 0, 0x31, '.', '.', 0, 0};
    // Count 2 covers only the count bytes themselves.
    const uint8_t tiny[] = {2, 0, 0, 0};
    std::shared_ptr<IShellFolder> folder;
    for (const uint8_t* bad : {dotdot, tiny}) {
        std::string path;
        EXPECT_FALSE(SHGetPathFromIDList(reinterpret_cast<const ITEMIDLIST*>(bad), path));
        EXPECT_TRUE(FAILED(Desktop()->BindToObject(reinterpret_cast<const ITEMIDLIST*>(bad), folder)));
    }
}

TEST(ShellFolders, SpecialFoldersFollowTheXdgUserDirectories) {
    TempDir dir;
    std::filesystem::create_directories(dir / "home/Schreibtisch");
    std::filesystem::create_directories(dir / "config");
    // A comment line and a desktop entry relative to $HOME, which expands to the HOME set below.
    dir.Write("config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Both variables take back their old values when the ScopedEnv objects leave scope at the
    // test's end.
    ScopedEnv home("HOME", dir / "home");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    Pidl desk;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &desk.p), S_OK);
    std::string path;
    EXPECT_TRUE(SHGetPathFromIDList(desk.p, path));
    EXPECT_EQ(path, dir / "home/Schreibtisch");
    // Documents are not set: the home folder stands in, as the XDG defaults say.
    EXPECT_EQ(platform::os::XdgUserDir("DOCUMENTS"), dir / "home");
    PItemIDList none = nullptr;
    // Printers have no file-system folder, so the lookup is refused.
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PRINTERS, &none)));
    Pidl desktop;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop.p), S_OK);
    // The desktop itself is the empty list: its first item's count is 0.
    EXPECT_EQ(ItemIdCount(desktop.p), 0);
}

TEST(ShellFolders, NormalizesAbsolutePathsLexically) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"/", "/"},   {"//a//b/", "/a/b"}, {"/a/./b/../c", "/a/c"},
                 {"/..", "/"}, {"a/b", ""},         {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::os::NormalizeAbsolutePath(c.in), c.out) << c.in;
}

TEST(ShellFolders, FilesGetIconsOfTheirKindAndFoldersTheirOpenForm) {
    TempDir dir;
    dir.Write("a.jpg", "x");
    dir.Write("b.jpg", "x");
    std::filesystem::create_directory(dir / "sub");
    // Parses the name and returns its small system icon index, with extra flags such as
    // SHGFI_OPENICON.
    auto icon = [&](const std::string& name, uint32_t extra) {
        Pidl p;
        EXPECT_EQ(Desktop()->ParseDisplayName(nullptr, dir / name, &p.p, nullptr), S_OK);
        SHFILEINFO info;
        EXPECT_NE(SHGetFileInfo(p.p, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra, info), 0u);
        return info.iIcon;
    };
    EXPECT_EQ(icon("a.jpg", 0), icon("b.jpg", 0));
    EXPECT_GE(icon("a.jpg", 0), 2); // after the two overlays
    // A folder's open icon differs from its closed one, and both differ from a file's.
    EXPECT_NE(icon("sub", 0), icon("sub", SHGFI_OPENICON));
    EXPECT_NE(icon("sub", 0), icon("a.jpg", 0));
}

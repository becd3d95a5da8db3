/*
 * Tests the shell's context menu for files. A menu object is built for entries of a folder by
 * parsing the folder from the desktop, binding to it, parsing each name there and asking
 * GetUIObjectOf for the whole selection. The tests then check the entries QueryContextMenu lists
 * under different flags, and what InvokeCommand does for delete, properties and an Open With
 * application. Message and launch hooks capture the properties text and the argv of a launch, and
 * each hook is set back to null after use. ExpandExec and AppsForMimeType are also checked
 * directly, on exec lines and on a mime cache in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/ShellFolders.h"
#include "platform/os/ShellMenu.h"
#include "tests/platform/os/ScopedEnv.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// The menu object of some entries of one folder, as the shell tree asks for it.
std::shared_ptr<IContextMenu> MenuOf(const std::string& folder, const std::vector<std::string>& names) {
    // Every item ID list here comes from ParseDisplayName, and each one is freed through the shell
    // allocator once it has been used, which is why malloc is fetched.
    std::shared_ptr<IShellFolder> desktop, dir;
    SHGetDesktopFolder(desktop);
    std::shared_ptr<IMalloc> malloc;
    SHGetMalloc(malloc);
    PItemIDList pidl = nullptr;
    EXPECT_EQ(desktop->ParseDisplayName(nullptr, folder, &pidl, nullptr), S_OK);
    EXPECT_EQ(desktop->BindToObject(pidl, dir), S_OK);
    // Once bound, the folder's own pidl is no longer needed; dir stands for the folder from here
    // on.
    malloc->Free(pidl);
    std::vector<PItemIDList> items;
    for (const std::string& n : names) {
        PItemIDList p = nullptr;
        // EXPECT is used rather than ASSERT because a gtest ASSERT cannot appear in a function
        // that returns a value; a failed parse is recorded and its null pidl still goes into the
        // list.
        EXPECT_EQ(dir->ParseDisplayName(nullptr, n, &p, nullptr), S_OK);
        items.push_back(p);
    }
    std::shared_ptr<IContextMenu> menu;
    // All items go in one call, so the menu acts on the whole selection; the lists are freed right
    // after this call, before the menu is used.
    EXPECT_EQ(dir->GetUIObjectOf(nullptr, static_cast<uint32_t>(items.size()), items.data(), menu), S_OK);
    for (PItemIDList p : items)
        malloc->Free(p);
    return menu;
}

// Returns the first top-level entry with that verb, or null; submenu Items are not searched.
const ShellMenuItem* Find(const std::vector<ShellMenuItem>& items, const std::string& verb) {
    for (const auto& i : items)
        if (i.Verb == verb) return &i;
    return nullptr;
}

} // namespace

// CMF_EXPLORE | CMF_CANRENAME gives the full list, with "-" captions as separators.
// CMF_DEFAULTONLY narrows it to the single default verb, and CMF_NORMAL leaves rename out.
TEST(ShellMenu, OffersTheItemCommandsWithOpenAsDefault) {
    TempDir dir;
    dir.Write("a.jpg", "x");
    auto menu = MenuOf(dir.Path(), {"a.jpg"});
    std::vector<ShellMenuItem> items;
    ASSERT_EQ(menu->QueryContextMenu(CMF_EXPLORE | CMF_CANRENAME, items), S_OK);
    std::vector<std::string> captions;
    for (const auto& i : items)
        captions.push_back(i.Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Open", "Open With", "-", "Cut", "Copy", "-", "Rename",
                                                  "Move to Trash", "-", "Properties"}));
    EXPECT_TRUE(items[0].Default);
    EXPECT_FALSE(items[0].Help.empty());

    // Each QueryContextMenu call replaces the contents of items rather than adding to them; the
    // size of 1 checked below relies on that.
    ASSERT_EQ(menu->QueryContextMenu(CMF_DEFAULTONLY, items), S_OK);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Verb, "open");
    ASSERT_EQ(menu->QueryContextMenu(CMF_NORMAL, items), S_OK);
    EXPECT_EQ(Find(items, "rename"), nullptr); // only when the caller can rename
}

// A root parsed from "/" still lists rename and delete, so Find returns them, but both are
// disabled even when the caller can rename; copy stays enabled.
TEST(ShellMenu, RootsOfMyComputerCannotBeRenamedOrTrashed) {
    std::shared_ptr<IShellFolder> desktop;
    SHGetDesktopFolder(desktop);
    PItemIDList root = nullptr;
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, "/", &root, nullptr), S_OK);
    std::shared_ptr<IContextMenu> menu;
    const ITEMIDLIST* items[] = {root};
    ASSERT_EQ(desktop->GetUIObjectOf(nullptr, 1, items, menu), S_OK);
    std::shared_ptr<IMalloc> malloc;
    SHGetMalloc(malloc);
    malloc->Free(root);
    std::vector<ShellMenuItem> entries;
    // CMF_CANRENAME is passed so that rename is listed at all; a disabled entry then shows that
    // the root itself refuses it.
    menu->QueryContextMenu(CMF_CANRENAME, entries);
    EXPECT_FALSE(Find(entries, "rename")->Enabled);
    EXPECT_FALSE(Find(entries, "delete")->Enabled);
    EXPECT_TRUE(Find(entries, "copy")->Enabled);
}

// XDG_DATA_HOME and HOME both point into the temporary folder, so the trash is made at
// dir/data/Trash. The file lands in files/, with a matching info/<name>.trashinfo record beside
// it.
TEST(ShellMenu, MoveToTrashFollowsTheFreedesktopTrashLayout) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "home");
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    ScopedEnv home("HOME", dir / "home");
    dir.Write("gone.jpg", "x");
    auto menu = MenuOf(dir.Path(), {"gone.jpg"});
    // "delete" is the verb behind the Move to Trash entry.
    ASSERT_EQ(menu->InvokeCommand(nullptr, "delete"), S_OK);
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Trash/files/gone.jpg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Trash/info/gone.jpg.trashinfo"));
}

TEST(ShellMenu, PropertiesGoThroughTheMessageHook) {
    TempDir dir;
    dir.Write("a.txt", "12345");
    std::string caption, text;
    // The hook receives a pointer, the caption, the text and a flag; only the caption and text are
    // kept.
    platform::os::SetShellMessageHook([&](void*, const std::string& c, const std::string& t, bool) {
        caption = c;
        text = t;
    });
    EXPECT_EQ(MenuOf(dir.Path(), {"a.txt"})->InvokeCommand(nullptr, "properties"), S_OK);
    // The hook is reset before the checks so that later tests get the default message behaviour.
    platform::os::SetShellMessageHook(nullptr);
    EXPECT_EQ(caption, "Properties");
    EXPECT_NE(text.find("Name: a.txt"), std::string::npos);
    EXPECT_NE(text.find("Size: 5 bytes"), std::string::npos);
    // The last character of dir.Path(), its trailing delimiter, is dropped because Location shows
    // the folder without it: for "/tmp/x/" it expects "Location: /tmp/x".
    EXPECT_NE(text.find("Location: " + dir.Path().substr(0, dir.Path().size() - 1)), std::string::npos);
}

// %f gives the first file and %F or %U give all of them; %i, %c and %k vanish, and %u inside a
// word gives the first file. %% becomes "%", and quotes group words, with \" giving a literal
// quote. "/p/a b.jpg" stays a single argument because the result is an argv, not a shell line.
TEST(ShellMenu, ExecLinesExpandTheirFieldCodes) {
    const std::vector<std::string> files{"/p/a b.jpg", "/p/c.jpg"};
    struct Case {
        const char* exec;
        std::vector<std::string> argv;
    } cases[] = {
        {"viewer %f", {"viewer", "/p/a b.jpg"}},
        {"viewer --many %F", {"viewer", "--many", "/p/a b.jpg", "/p/c.jpg"}},
        {"\"/opt/my app/run\" %U", {"/opt/my app/run", "/p/a b.jpg", "/p/c.jpg"}},
        {"gimp-2.10 %i %c %k --file=%u 100%%", {"gimp-2.10", "--file=/p/a b.jpg", "100%"}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::os::ExpandExec(c.exec, files), c.argv) << c.exec;
}

// The cache lists three applications for image/png. hidden.desktop has NoDisplay=true and
// missing.desktop has no file, so only Paint is left. XDG_DATA_HOME points at a folder that does
// not exist, so only XDG_DATA_DIRS supplies applications.
TEST(ShellMenu, OpenWithListsTheApplicationsOfTheMimeCache) {
    TempDir dir;
    std::filesystem::create_directories(dir / "share/applications");
    dir.Write(
        "share/applications/mimeinfo.cache",
        "[MIME Cache]\nimage/png=paint.desktop;hidden.desktop;missing.desktop;\ntext/plain=edit.desktop;\n");
    dir.Write("share/applications/paint.desktop", "[Desktop Entry]\nName=Paint\nExec=paint %F\n");
    dir.Write("share/applications/hidden.desktop",
              "[Desktop Entry]\nName=Hidden\nExec=h %f\nNoDisplay=true\n");
    ScopedEnv data("XDG_DATA_HOME", dir / "none");
    ScopedEnv dirs("XDG_DATA_DIRS", dir / "share");
    const auto apps = platform::os::AppsForMimeType("image/png");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].Name, "Paint");

    dir.Write("a.png", "x");
    dir.Write("b.png", "x");
    std::vector<std::vector<std::string>> launched;
    // Returning true reports the launch as started; the argv is only recorded.
    platform::os::SetShellLaunchHook([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    auto menu = MenuOf(dir.Path(), {"a.png", "b.png"});
    std::vector<ShellMenuItem> items;
    menu->QueryContextMenu(CMF_NORMAL, items);
    const ShellMenuItem* with = nullptr;
    for (const auto& i : items)
        if (i.Caption == "Open With") with = &i;
    ASSERT_NE(with, nullptr);
    ASSERT_EQ(with->Items.size(), 1u);
    // The submenu entry's Verb is what InvokeCommand takes. Paint's %F puts both selected files
    // into one launch, so there is a single argv.
    EXPECT_EQ(menu->InvokeCommand(nullptr, with->Items[0].Verb), S_OK);
    platform::os::SetShellLaunchHook(nullptr);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"paint", dir / "a.png", dir / "b.png"}));
}

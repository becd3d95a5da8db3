// The menu of shell items: Open, Open With (the desktop's applications for the item's MIME type),
// Cut, Copy, Rename, Move to Trash and Properties, and the commands behind them. Folders hand out menu
// objects through GetUIObjectOf (ShellFolders.h); the item-menu module of controls/ shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/ShellFolders.h"

// QueryContextMenu flags.
constexpr uint32_t CMF_NORMAL = 0x0;
constexpr uint32_t CMF_DEFAULTONLY = 0x1;
constexpr uint32_t CMF_EXPLORE = 0x4;
constexpr uint32_t CMF_CANRENAME = 0x10;

// One entry: Caption "-" is a separator; an entry with Items opens a submenu.
struct ShellMenuItem {
    std::string Verb;
    std::string Caption;
    std::string Help;
    bool Enabled = true;
    bool Default = false;
    std::vector<ShellMenuItem> Items;
};

class IContextMenu {
  public:
    virtual ~IContextMenu() = default;
    // The entries for the items: "open" (the default), "openwith:ID", "cut", "copy", "rename" (only
    // with CMF_CANRENAME), "delete" (to the trash) and "properties"; CMF_DEFAULTONLY gives the default
    // entry alone. Entries the items do not allow are disabled.
    virtual HRESULT QueryContextMenu(uint32_t Flags, std::vector<ShellMenuItem>& Items) = 0;
    // Carries out a verb on the items. "rename" is the caller's to do (E_NOTIMPL). Failures are shown
    // through the shell's message hook when Owner is given.
    virtual HRESULT InvokeCommand(void* Owner, const std::string& Verb) = 0;
};

namespace platform::os {

struct ShellMenuTarget {
    std::string Path; // empty for items outside the file system
    std::string DisplayName;
    uint32_t Attributes = 0;
};
std::shared_ptr<IContextMenu> CreateItemMenu(std::vector<ShellMenuTarget> Targets);

// An application of the desktop that opens files of some MIME type.
struct DesktopApp {
    std::string Id; // the desktop entry's file name
    std::string Name;
    std::string Exec;
};
// The applications the MIME caches of the XDG data folders list for MimeType, in their order, without
// hidden entries.
std::vector<DesktopApp> AppsForMimeType(const std::string& MimeType);
// The command line of a desktop entry's Exec value for Files: quoting undone, %f/%u take the first
// file, %F/%U every file, %% a percent sign, the other field codes dropped.
std::vector<std::string> ExpandExec(const std::string& Exec, const std::vector<std::string>& Files);

// The text of the property sheet of the items (name, type, location, size, date, permissions).
std::string PropertiesText(const std::vector<ShellMenuTarget>& Targets);

// The files Cut or Copy put on the clipboard (empty when it holds none); Cut tells which.
std::vector<std::string> ClipboardFiles(bool& Cut);

// While set, applications are not started: the hook receives the command line instead.
using TShellLaunchHook = std::function<bool(const std::vector<std::string>& Argv)>;
void SetShellLaunchHook(TShellLaunchHook Hook);

} // namespace platform::os

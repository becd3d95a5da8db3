// The shell namespace of this platform: the desktop, "My Computer" (the file system's root "/" and the
// user's mounted volumes), the home folder and every file-system folder and file below them, named by
// item identifier lists (PIDLs). Folders list, parse, compare, rename and describe their items; special
// folders map to the XDG user directories; icons come from the icon theme (ShellIcons) and item menus
// from ShellMenu. The shell tree of controls/ is built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// A failure of the file system: the errno value in the low word.
constexpr HRESULT HResultFromErrno(int Errno) {
    return static_cast<HRESULT>(0x80070000u | (uint32_t(Errno) & 0xFFFF));
}
// Words for a failure code ("File exists", "Invalid name").
std::string ShellErrorText(HRESULT Code);

// An item identifier list: items of a 16-bit little-endian byte count (counting itself) followed by
// count - 2 bytes of data, ended by a 16-bit zero. The empty list (just the zero) is the desktop.
// Our items' data start with a kind byte: an absolute path, a name inside a folder, or a special
// folder number.
struct ITEMIDLIST;
using PItemIDList = ITEMIDLIST*;

// The byte count of the first item (0 at the end of the list); reads the bytes, so any address works.
inline uint16_t ItemIdCount(const ITEMIDLIST* Pidl) {
    const auto* b = reinterpret_cast<const uint8_t*>(Pidl);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline const ITEMIDLIST* NextItemId(const ITEMIDLIST* Pidl) {
    return reinterpret_cast<const ITEMIDLIST*>(reinterpret_cast<const uint8_t*>(Pidl) + ItemIdCount(Pidl));
}
inline ITEMIDLIST* NextItemId(ITEMIDLIST* Pidl) {
    return reinterpret_cast<ITEMIDLIST*>(reinterpret_cast<uint8_t*>(Pidl) + ItemIdCount(Pidl));
}

// Attribute bits of an item.
constexpr uint32_t SFGAO_CANCOPY = 0x1;
constexpr uint32_t SFGAO_CANMOVE = 0x2;
constexpr uint32_t SFGAO_CANLINK = 0x4;
constexpr uint32_t SFGAO_CANRENAME = 0x10;
constexpr uint32_t SFGAO_CANDELETE = 0x20;
constexpr uint32_t SFGAO_HASPROPSHEET = 0x40;
constexpr uint32_t SFGAO_DROPTARGET = 0x100;
constexpr uint32_t SFGAO_LINK = 0x10000;
constexpr uint32_t SFGAO_SHARE = 0x20000;
constexpr uint32_t SFGAO_READONLY = 0x40000;
constexpr uint32_t SFGAO_GHOSTED = 0x80000;
constexpr uint32_t SFGAO_VALIDATE = 0x1000000;
constexpr uint32_t SFGAO_REMOVABLE = 0x2000000;
constexpr uint32_t SFGAO_COMPRESSED = 0x4000000;
constexpr uint32_t SFGAO_FILESYSANCESTOR = 0x10000000;
constexpr uint32_t SFGAO_FOLDER = 0x20000000;
constexpr uint32_t SFGAO_FILESYSTEM = 0x40000000;
constexpr uint32_t SFGAO_HASSUBFOLDER = 0x80000000;

// What EnumObjects lists.
constexpr uint32_t SHCONTF_FOLDERS = 0x20;
constexpr uint32_t SHCONTF_NONFOLDERS = 0x40;
constexpr uint32_t SHCONTF_INCLUDEHIDDEN = 0x80;

// Display name forms.
constexpr uint32_t SHGDN_NORMAL = 0;
constexpr uint32_t SHGDN_INFOLDER = 1;
constexpr uint32_t SHGDN_FORPARSING = 0x8000;

// Special folders.
constexpr int32_t CSIDL_DESKTOP = 0;
constexpr int32_t CSIDL_PROGRAMS = 2;
constexpr int32_t CSIDL_CONTROLS = 3;
constexpr int32_t CSIDL_PRINTERS = 4;
constexpr int32_t CSIDL_PERSONAL = 5;
constexpr int32_t CSIDL_FAVORITES = 6;
constexpr int32_t CSIDL_STARTUP = 7;
constexpr int32_t CSIDL_RECENT = 8;
constexpr int32_t CSIDL_SENDTO = 9;
constexpr int32_t CSIDL_BITBUCKET = 10;
constexpr int32_t CSIDL_STARTMENU = 11;
constexpr int32_t CSIDL_DESKTOPDIRECTORY = 16;
constexpr int32_t CSIDL_DRIVES = 17;
constexpr int32_t CSIDL_NETWORK = 18;
constexpr int32_t CSIDL_NETHOOD = 19;
constexpr int32_t CSIDL_FONTS = 20;
constexpr int32_t CSIDL_TEMPLATES = 21;

// The shell's task allocator: every PIDL the shell hands out comes from it and goes back to it.
class IMalloc {
  public:
    virtual ~IMalloc() = default;
    virtual void* Alloc(size_t Size) = 0; // null when the block cannot be had
    virtual void Free(void* Block) = 0;
    virtual size_t GetSize(void* Block) = 0;
    virtual int32_t DidAlloc(void* Block) = 0; // 1 for a block of this allocator, else 0
};

class IEnumIDList {
  public:
    virtual ~IEnumIDList() = default;
    // Up to Count one-item PIDLs (allocated with the task allocator); S_OK when Count came, else S_FALSE.
    virtual HRESULT Next(uint32_t Count, PItemIDList* Items, uint32_t* Fetched) = 0;
    virtual HRESULT Reset() = 0;
};

class IContextMenu;

// Owner: the window the shell may show its own boxes for (null: the shell shows none).
class IShellFolder {
  public:
    virtual ~IShellFolder() = default;
    // Name: a path (absolute, or relative to this folder); the item must exist. Pidl is relative to this
    // folder; Attributes (optional) asks for the bits set in it and receives them.
    virtual HRESULT ParseDisplayName(void* Owner, const std::string& Name, PItemIDList* Pidl,
                                     uint32_t* Attributes) = 0;
    virtual HRESULT EnumObjects(void* Owner, uint32_t Flags, std::shared_ptr<IEnumIDList>& Enum) = 0;
    // The folder of an item below this one (any depth).
    virtual HRESULT BindToObject(const ITEMIDLIST* Pidl, std::shared_ptr<IShellFolder>& Folder) = 0;
    // The order of two items (any depth) for a column (0 name, 1 size, 2 type, 3 date): folders come
    // before files; negative, 0 for the same item, positive.
    virtual int32_t CompareIDs(intptr_t Column, const ITEMIDLIST* A, const ITEMIDLIST* B) = 0;
    // InOut: the bits asked for; receives those set for every one of the items.
    virtual HRESULT GetAttributesOf(uint32_t Count, const ITEMIDLIST* const* Pidls, uint32_t* InOut) = 0;
    // The menu object of one or more one-item PIDLs of this folder.
    virtual HRESULT GetUIObjectOf(void* Owner, uint32_t Count, const ITEMIDLIST* const* Pidls,
                                  std::shared_ptr<IContextMenu>& Menu) = 0;
    virtual HRESULT GetDisplayNameOf(const ITEMIDLIST* Pidl, uint32_t Flags, std::string& Name) = 0;
    // Renames a one-item PIDL of a file-system folder on disc; never replaces an existing entry, and
    // refuses empty names, ".", ".." and names holding '/'. NewPidl (optional) receives the new item.
    virtual HRESULT SetNameOf(void* Owner, const ITEMIDLIST* Pidl, const std::string& Name, uint32_t Flags,
                              PItemIDList* NewPidl) = 0;
};

HRESULT SHGetMalloc(std::shared_ptr<IMalloc>& Malloc);
HRESULT SHGetDesktopFolder(std::shared_ptr<IShellFolder>& Folder);
// The PIDL of a special folder, relative to the desktop (CSIDL_DESKTOP: the empty list). Folders kept
// in the file system come from the XDG user directories; those this platform lacks (printers, control
// panel, network) fail.
HRESULT SHGetSpecialFolderLocation(void* Owner, int32_t Csidl, PItemIDList* Pidl);
// The file-system path of a PIDL relative to the desktop; false (and Path empty) for virtual items.
bool SHGetPathFromIDList(const ITEMIDLIST* Pidl, std::string& Path);

// SHGetFileInfo flags and record.
constexpr uint32_t SHGFI_SMALLICON = 0x1;
constexpr uint32_t SHGFI_OPENICON = 0x2;
constexpr uint32_t SHGFI_PIDL = 0x8;
constexpr uint32_t SHGFI_SYSICONINDEX = 0x4000;
struct SHFILEINFO {
    int32_t iIcon = -1;
    uint32_t dwAttributes = 0;
    std::string szDisplayName;
};
// The icon index of a PIDL (relative to the desktop) in the system image list (SHGFI_SYSICONINDEX),
// the open-folder form with SHGFI_OPENICON. Answers the system image list's handle (nonzero), 0 when
// the item cannot be read.
uintptr_t SHGetFileInfo(const ITEMIDLIST* Pidl, uint32_t Flags, SHFILEINFO& Info);

namespace platform::os {

// How the shell shows its own boxes (an error of a rename given an owner window, a property sheet):
// set by the window framework's side; unset, nothing is shown.
using TShellMessageHook =
    std::function<void(void* Owner, const std::string& Caption, const std::string& Text, bool Error)>;
void SetShellMessageHook(TShellMessageHook Hook);
void ShowShellMessage(void* Owner, const std::string& Caption, const std::string& Text, bool Error);

// The user's XDG directories: "DESKTOP", "DOCUMENTS", "TEMPLATES", ... read from user-dirs.dirs in
// $XDG_CONFIG_HOME (default ~/.config), with the XDG defaults when unset.
std::string XdgUserDir(const std::string& Name);
// The system's data folders in their order of preference: $XDG_DATA_DIRS, or /usr/local/share and
// /usr/share when it is unset or empty.
std::vector<std::string> XdgDataDirs();

// Lexically normalised absolute path: "//", "." and ".." resolved, no trailing '/' except for "/".
// Empty for a relative path.
std::string NormalizeAbsolutePath(const std::string& Path);

} // namespace platform::os

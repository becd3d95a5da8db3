/*
 * Implements the shell's folder model over the Linux file system. An item list is a run of items,
 * each a two-byte little-endian count, a kind byte and data, ended by a zero count. Decode turns
 * it into Items, which Step walks from the desktop through My Computer to a root path and then
 * down by names to a Location. ShellFolder answers the IShellFolder calls for one Location by
 * resolving the lists it is handed relative to that location, then reading the file system for
 * attributes, listings and order. New lists come from a shared task allocator that SHGetMalloc
 * also returns. User-facing errors go through a hook guarded by a mutex.
 */
#include "platform/os/ShellFolders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/os/MountWatch.h"
#include "platform/os/ShellIcons.h"
#include "platform/os/ShellMenu.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The kind byte that starts an item's data.
constexpr uint8_t kKindSpecial = 0x1F; // then one byte: the special folder's number
constexpr uint8_t kKindPath = 0x2F;    // then an absolute path: "/", a volume, the home folder
constexpr uint8_t kKindName = 0x31;    // then a name inside the parent folder

// Longer paths are refused rather than cut.
constexpr size_t kMaxPath = 4096;
// The limit for a single name, matching the usual file-name maximum on Linux file systems.
constexpr size_t kMaxName = 255;
// A list longer than this is taken for damaged data.
constexpr size_t kMaxItems = 1024;

// Records every block it hands out with its size, so Free ignores blocks it did not allocate and
// GetSize answers -1 for them. One mutex guards the map, so calls from several threads don't race
// on it.
class TaskAllocator : public IMalloc {
  public:
    void* Alloc(size_t Size) override {
        // A zero-byte request still gets a distinct non-null block, recorded with size 0.
        void* p = std::malloc(Size ? Size : 1);
        if (!p) return nullptr;
        std::lock_guard lock(mutex_);
        blocks_[p] = Size;
        return p;
    }
    void Free(void* Block) override {
        if (!Block) return;
        std::lock_guard lock(mutex_);
        // Only a block found in the map is freed, so freeing the same block twice does nothing the
        // second time.
        if (blocks_.erase(Block)) std::free(Block);
    }
    size_t GetSize(void* Block) override {
        std::lock_guard lock(mutex_);
        auto it = blocks_.find(Block);
        return it == blocks_.end() ? static_cast<size_t>(-1) : it->second;
    }
    int32_t DidAlloc(void* Block) override {
        std::lock_guard lock(mutex_);
        return blocks_.count(Block) ? 1 : 0;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<void*, size_t> blocks_;
};

std::shared_ptr<TaskAllocator> Allocator() {
    // Never freed: PIDLs held by objects that outlive static destruction still go back to it.
    static auto* a = new std::shared_ptr<TaskAllocator>(std::make_shared<TaskAllocator>());
    return *a;
}

struct Item {
    uint8_t kind = 0;
    std::string data; // the special folder's number byte, the path or the name
};

// Rejects names that could leave the folder or change meaning when joined: empty, "." or "..",
// anything containing '/' or NUL, and anything longer than kMaxName.
bool ValidName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.size() <= kMaxName && n.find('/') == std::string::npos &&
           n.find('\0') == std::string::npos;
}

// Splits a list into items, refusing data that no folder of ours made (so a damaged list can never
// name a path outside the folder it is read in).
bool Decode(const ITEMIDLIST* pidl, std::vector<Item>& items) {
    items.clear();
    if (!pidl) return false;
    for (const ITEMIDLIST* p = pidl; ItemIdCount(p) != 0; p = NextItemId(p)) {
        const uint16_t cb = ItemIdCount(p);
        // An item's count includes its two count bytes and the kind byte, so a count under 3
        // cannot hold a kind and is refused. So is a list past kMaxItems.
        if (cb < 3 || items.size() >= kMaxItems) return false;
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        // Example: the bytes 05 00, then kKindName, then "ab" give Item{kKindName, "ab"}.
        Item it{b[2], std::string(reinterpret_cast<const char*>(b + 3), cb - 3u)};
        const bool ok = (it.kind == kKindSpecial && it.data.size() == 1) ||
                        (it.kind == kKindName && ValidName(it.data)) ||
                        (it.kind == kKindPath && platform::os::NormalizeAbsolutePath(it.data) == it.data);
        if (!ok) return false;
        items.push_back(std::move(it));
    }
    return true;
}

PItemIDList Encode(const std::vector<Item>& items) {
    // Two bytes for the ending zero count, plus for each item two count bytes, the kind byte and
    // the data. One name item "ab" takes 2 + 3 + 2 = 7 bytes.
    size_t size = 2;
    for (const Item& it : items)
        size += 3 + it.data.size();
    auto* b = static_cast<uint8_t*>(Allocator()->Alloc(size));
    if (!b) return nullptr;
    size_t at = 0;
    for (const Item& it : items) {
        const size_t cb = 3 + it.data.size();
        // The count is written little-endian, low byte first.
        b[at] = static_cast<uint8_t>(cb & 0xFF);
        b[at + 1] = static_cast<uint8_t>(cb >> 8);
        b[at + 2] = it.kind;
        std::memcpy(b + at + 3, it.data.data(), it.data.size());
        at += cb;
    }
    b[at] = b[at + 1] = 0;
    return reinterpret_cast<PItemIDList>(b);
}

std::string HomeDir() {
    // HOME is used when set and non-empty, normalised. Otherwise the password database's home is
    // used, and "/" when neither is known.
    if (const char* h = std::getenv("HOME"); h && *h) return platform::os::NormalizeAbsolutePath(h);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string EnvDir(const char* var, const std::string& fallback) {
    const char* v = std::getenv(var);
    // An unset or relative variable falls back, because NormalizeAbsolutePath returns an empty
    // string for relative paths.
    std::string p = v ? platform::os::NormalizeAbsolutePath(v) : "";
    return p.empty() ? fallback : p;
}

std::string DataHome() { return EnvDir("XDG_DATA_HOME", HomeDir() + "/.local/share"); }
std::string ConfigHome() { return EnvDir("XDG_CONFIG_HOME", HomeDir() + "/.config"); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    // Avoids a double slash at the root: ("/", "etc") gives "/etc", and ("/home", "a") gives
    // "/home/a".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Where an item list leads: the desktop, My Computer, or a file-system path.
enum class Place : uint8_t { Desktop, Computer, Files };
struct Location {
    Place place = Place::Desktop;
    std::string path;
    bool named = false; // reached through a name item (a folder entry, not a root of its own)
};

// Moves loc one item down and refuses items out of place. The special item is allowed only as the
// desktop's My Computer, and a path item only at the desktop or My Computer, so paths are roots
// and never nested. A name item is allowed only inside a path. Example: Desktop with [My Computer,
// "/media/usb", "docs"] ends at Files "/media/usb/docs" with named set.
bool Step(Location& loc, const Item& it) {
    switch (it.kind) {
    case kKindSpecial:
        if (loc.place != Place::Desktop || static_cast<uint8_t>(it.data[0]) != CSIDL_DRIVES) return false;
        loc.place = Place::Computer;
        return true;
    case kKindPath:
        if (loc.place == Place::Files) return false;
        // A new root clears named, so a root never counts as a folder entry.
        loc = {Place::Files, it.data, false};
        return true;
    case kKindName:
        if (loc.place != Place::Files) return false;
        loc.path = JoinPath(loc.path, it.data);
        loc.named = true;
        return true;
    }
    return false;
}

// loc is taken by value, so a failed walk leaves out untouched.
bool Resolve(Location loc, const std::vector<Item>& items, Location& out) {
    for (const Item& it : items)
        if (!Step(loc, it)) return false;
    out = loc;
    return true;
}

// Whether an entry read from the folder at path is a folder: the entry's type where the file system
// gives it, a look at the target for links and file systems that leave it unknown.
bool IsFolderEntry(const std::string& path, const dirent* d) {
    // DirectoryExists looks at the target, so a link to a folder counts as a folder.
    return d->d_type == DT_DIR ||
           ((d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) && DirectoryExists(JoinPath(path, d->d_name)));
}

bool HasVisibleSubfolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* d = ::readdir(dir)) {
        // Entries starting with a dot don't count, so a folder whose only subfolders are hidden
        // gets no SFGAO_HASSUBFOLDER.
        if (d->d_name[0] == '.') continue;
        if (IsFolderEntry(path, d)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool IsRemovable(const std::string& path) {
    // rfind at position 0 tests only for a prefix.
    return path.rfind("/media/", 0) == 0 || path.rfind("/run/media/", 0) == 0;
}

// The attribute word of a location, read from the file system; false when the entry is missing.
bool AttributesOf(const Location& loc, uint32_t& attrs, int& err) {
    if (loc.place != Place::Files) {
        // The desktop and My Computer are virtual: they report folder attributes without any
        // file-system access, and only My Computer adds a property sheet.
        attrs = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
        if (loc.place == Place::Computer) attrs |= SFGAO_HASPROPSHEET;
        return true;
    }
    struct stat st;
    // lstat comes first so that a link itself is detected and marked SFGAO_LINK; the second stat
    // then gives the target's type.
    if (::lstat(loc.path.c_str(), &st) != 0) {
        err = errno;
        return false;
    }
    attrs = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    if (S_ISLNK(st.st_mode)) {
        attrs |= SFGAO_LINK;
        if (::stat(loc.path.c_str(), &st) != 0) st.st_mode = S_IFREG; // a dangling link is a file
    }
    if (S_ISDIR(st.st_mode)) {
        attrs |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
        if (HasVisibleSubfolder(loc.path)) attrs |= SFGAO_HASSUBFOLDER;
    }
    const std::string name = ExtractFileName(loc.path);
    if (!name.empty() && name[0] == '.') attrs |= SFGAO_GHOSTED;
    // Moving, renaming and deleting need write access to the containing folder. Only entries
    // reached by a name item have one here, so roots never get these bits.
    if (loc.named && ::access(ExtractFileDir(loc.path).c_str(), W_OK) == 0)
        attrs |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    // access checks the real user's rights to the entry itself.
    if (::access(loc.path.c_str(), W_OK) != 0) attrs |= SFGAO_READONLY;
    // Removable is judged from the mount path alone, and only for roots.
    if (!loc.named && IsRemovable(loc.path)) attrs |= SFGAO_REMOVABLE;
    return true;
}

// The mount point a path lies on among the roots My Computer shows ("/" when no volume holds it).
std::string VolumeOf(const std::string& path) {
    // The longest match wins, so with nested volumes the deepest one is picked. The v + "/" test
    // keeps "/media/usb2/a" from matching "/media/usb", while "/media/usb/a" gives "/media/usb".
    std::string best = "/";
    for (const std::string& v : platform::os::UserVolumes())
        if ((path == v || path.rfind(v + "/", 0) == 0) && v.size() > best.size()) best = v;
    return best;
}

void AppendNames(const std::string& rest, std::vector<Item>& items) {
    size_t at = 0;
    // Empty segments from leading, doubled or trailing slashes are skipped, so "/a//b/" gives the
    // names a and b.
    while (at < rest.size()) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        if (end > at) items.push_back({kKindName, rest.substr(at, end - at)});
        at = end + 1;
    }
}

int32_t Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The shell's order of names: ASCII case ignored and runs of digits compared as numbers ("IMG_2" before
// "IMG_10"); names equal that way fall back to their bytes.
int32_t CompareText(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            // Without leading zeros the longer run is the larger number.
            size_t si = i, sj = j;
            // Leading zeros are skipped, but one digit always stays, so "000" compares as "0".
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Example: "12" against "9": the two-digit run is larger without comparing any digits.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (const int c = a.compare(si, ei - si, b, sj, ej - sj)) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i])),
                  cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first it sorts first, so "ab" comes before "abc". When both end
    // together, as "IMG_007" and "IMG_7" do, the bytes decide, so "IMG_007" comes first.
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

class ListEnum : public IEnumIDList {
  public:
    explicit ListEnum(std::vector<Item> items) : items_(std::move(items)) {}
    // Each item goes out as its own one-item list allocated from the task allocator, and an
    // allocation failure stops the fill early. S_FALSE tells the caller that fewer than Count came
    // back, which includes reaching the end of the list.
    HRESULT Next(uint32_t Count, PItemIDList* Items, uint32_t* Fetched) override {
        uint32_t n = 0;
        while (n < Count && at_ < items_.size()) {
            PItemIDList p = Encode({items_[at_]});
            if (!p) break;
            Items[n++] = p;
            ++at_;
        }
        if (Fetched) *Fetched = n;
        return n == Count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        at_ = 0;
        return S_OK;
    }

  private:
    std::vector<Item> items_;
    size_t at_ = 0;
};

class ShellFolder : public IShellFolder {
  public:
    explicit ShellFolder(Location loc) : loc_(std::move(loc)) {}

    HRESULT ParseDisplayName(void* Owner, const std::string& Name, PItemIDList* Pidl,
                             uint32_t* Attributes) override {
        if (Pidl) *Pidl = nullptr;
        if (Name.size() > kMaxPath) return E_INVALIDARG;
        std::string path;
        // In a file folder a relative name is taken inside the folder. At the desktop and My
        // Computer only absolute paths parse, because NormalizeAbsolutePath gives an empty string
        // for anything else.
        if (loc_.place == Place::Files && (Name.empty() || Name[0] != '/'))
            path = platform::os::NormalizeAbsolutePath(JoinPath(loc_.path, Name));
        else
            path = platform::os::NormalizeAbsolutePath(Name);
        if (path.empty()) return E_INVALIDARG;
        struct stat st;
        // The entry must exist; lstat lets a dangling link still parse.
        if (::lstat(path.c_str(), &st) != 0) return HResultFromErrno(errno);
        std::vector<Item> items;
        if (loc_.place == Place::Files) {
            // Paths outside this folder are refused. The folder's own path gives an empty list,
            // which stands for the folder itself.
            if (path != loc_.path && path.rfind(loc_.path == "/" ? "/" : loc_.path + "/", 0) != 0)
                return E_INVALIDARG;
            // Example: folder "/home/u" and path "/home/u/a/b" give the names a and b.
            AppendNames(path.substr(loc_.path.size()), items);
        } else {
            if (loc_.place == Place::Desktop)
                items.push_back({kKindSpecial, std::string(1, char(CSIDL_DRIVES))});
            // Built the way the roots are walked: My Computer (desktop only), then the volume
            // holding the path, then its names. "/media/usb/a" under a volume "/media/usb" gives
            // [My Computer, "/media/usb", "a"], and "/etc/x" gives [My Computer, "/", "etc", "x"].
            const std::string volume = VolumeOf(path);
            items.push_back({kKindPath, volume});
            AppendNames(path.substr(volume == "/" ? 0 : volume.size()), items);
        }
        Location target;
        Resolve(loc_, items, target);
        if (Attributes) {
            uint32_t a = 0;
            int err = 0;
            if (!AttributesOf(target, a, err)) a = 0;
            *Attributes &= a;
        }
        if (!Pidl) return S_OK;
        *Pidl = Encode(items);
        return *Pidl ? S_OK : E_OUTOFMEMORY;
    }

    // The desktop holds My Computer and, if it exists, the home folder. My Computer holds "/" and
    // the user volumes. Neither lists anything for non-folder requests.
    HRESULT EnumObjects(void* Owner, uint32_t Flags, std::shared_ptr<IEnumIDList>& Enum) override {
        std::vector<Item> items;
        if (loc_.place == Place::Desktop) {
            if (Flags & SHCONTF_FOLDERS) {
                items.push_back({kKindSpecial, std::string(1, char(CSIDL_DRIVES))});
                if (DirectoryExists(HomeDir())) items.push_back({kKindPath, HomeDir()});
            }
        } else if (loc_.place == Place::Computer) {
            if (Flags & SHCONTF_FOLDERS) {
                items.push_back({kKindPath, "/"});
                for (const std::string& v : platform::os::UserVolumes())
                    items.push_back({kKindPath, v});
            }
        } else if (const HRESULT hr = ListFolder(Owner, Flags, items); FAILED(hr)) {
            return hr;
        }
        Enum = std::make_shared<ListEnum>(std::move(items));
        return S_OK;
    }

    HRESULT BindToObject(const ITEMIDLIST* Pidl, std::shared_ptr<IShellFolder>& Folder) override {
        std::vector<Item> items;
        Location target;
        if (!Decode(Pidl, items) || !Resolve(loc_, items, target)) return E_INVALIDARG;
        // A folder that has gone can still be bound; listing it reports that it is missing.
        if (target.place == Place::Files && FileExists(target.path)) return HResultFromErrno(ENOTDIR);
        Folder = std::make_shared<ShellFolder>(target);
        return S_OK;
    }

    int32_t CompareIDs(intptr_t Column, const ITEMIDLIST* A, const ITEMIDLIST* B) override {
        std::vector<Item> a, b;
        if (!Decode(A, a) || !Decode(B, b)) return 0;
        // Both lists are walked from this folder in step. Each pair is compared in the folder
        // their equal prefix leads to, so deeper items compare by name within their own parent.
        Location la = loc_, lb = loc_;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const int32_t r = CompareItems(la, a[i], b[i], Column);
            if (r != 0) return r;
            if (!Step(la, a[i]) || !Step(lb, b[i])) return 0;
        }
        // A list that is a prefix of the other sorts first, as its parent. Lists that fail to
        // decode compare equal.
        return Sign(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
    }

    HRESULT GetAttributesOf(uint32_t Count, const ITEMIDLIST* const* Pidls, uint32_t* InOut) override {
        // Starts with every bit set and keeps only the bits all items share. An error returns
        // before InOut is touched.
        uint32_t all = 0xFFFFFFFF;
        for (uint32_t i = 0; i < Count; ++i) {
            std::vector<Item> items;
            Location target;
            if (!Decode(Pidls[i], items) || !Resolve(loc_, items, target)) return E_INVALIDARG;
            uint32_t a = 0;
            int err = 0;
            if (!AttributesOf(target, a, err)) return HResultFromErrno(err);
            all &= a;
        }
        if (InOut) *InOut &= all;
        return S_OK;
    }

    HRESULT GetUIObjectOf(void* Owner, uint32_t Count, const ITEMIDLIST* const* Pidls,
                          std::shared_ptr<IContextMenu>& Menu) override {
        std::vector<platform::os::ShellMenuTarget> targets;
        for (uint32_t i = 0; i < Count; ++i) {
            std::vector<Item> items;
            Location target;
            if (!Decode(Pidls[i], items) || !Resolve(loc_, items, target)) return E_INVALIDARG;
            platform::os::ShellMenuTarget t;
            int err = 0;
            // A failed attribute read is not an error here; the menu still gets the path and name.
            AttributesOf(target, t.Attributes, err);
            if (target.place == Place::Files) t.Path = target.path;
            GetDisplayNameOf(Pidls[i], SHGDN_NORMAL, t.DisplayName);
            targets.push_back(std::move(t));
        }
        if (targets.empty()) return E_INVALIDARG;
        Menu = platform::os::CreateItemMenu(std::move(targets));
        return S_OK;
    }

    HRESULT GetDisplayNameOf(const ITEMIDLIST* Pidl, uint32_t Flags, std::string& Name) override {
        Name.clear();
        std::vector<Item> items;
        if (!Decode(Pidl, items)) return E_INVALIDARG;
        Location target;
        // The full path is given only for parsing names not relative to the folder.
        // SHGDN_INFOLDER, alone or with parsing, gives the item's own name.
        const bool parsing = (Flags & SHGDN_FORPARSING) && !(Flags & SHGDN_INFOLDER);
        if (!Resolve(loc_, items, target)) {
            // A lone item read outside its own folder still knows its name.
            if (items.size() != 1 || items[0].kind == kKindSpecial) return E_INVALIDARG;
            Name = items[0].kind == kKindName ? items[0].data : PathItemName(items[0].data);
            return S_OK;
        }
        // An empty list names the folder itself.
        if (items.empty())
            Name = DisplayOf(loc_, parsing);
        else if (target.place != Place::Files)
            Name = target.place == Place::Computer ? "My Computer" : "Desktop";
        else if (parsing)
            Name = target.path;
        else
            Name = items.back().kind == kKindName ? items.back().data : PathItemName(target.path);
        return S_OK;
    }

    HRESULT SetNameOf(void* Owner, const ITEMIDLIST* Pidl, const std::string& Name, uint32_t Flags,
                      PItemIDList* NewPidl) override {
        // Only a single name item in a file folder can be renamed; roots and the virtual folders
        // cannot.
        if (NewPidl) *NewPidl = nullptr;
        std::vector<Item> items;
        if (loc_.place != Place::Files || !Decode(Pidl, items) || items.size() != 1 ||
            items[0].kind != kKindName)
            return E_INVALIDARG;
        const std::string oldPath = JoinPath(loc_.path, items[0].data);
        HRESULT hr = S_OK;
        if (!ValidName(Name))
            hr = E_INVALIDARG;
        else if (Name != items[0].data)
            hr = RenameEntry(oldPath, JoinPath(loc_.path, Name));
        if (FAILED(hr)) {
            // Failures are shown to the user as well as returned; ShowShellMessage drops errors
            // that have no Owner.
            platform::os::ShowShellMessage(Owner, "Error Renaming File or Folder",
                                           "Cannot rename " + items[0].data + ": " + ShellErrorText(hr),
                                           true);
            return hr;
        }
        if (NewPidl) *NewPidl = Encode({{kKindName, Name}});
        return S_OK;
    }

  private:
    static std::string PathItemName(const std::string& path) {
        if (path == "/") return "/";
        // The home folder is shown as "Home" rather than by its last path element.
        if (path == HomeDir()) return "Home";
        return ExtractFileName(path);
    }

    static std::string DisplayOf(const Location& loc, bool parsing) {
        if (loc.place == Place::Desktop) return "Desktop";
        if (loc.place == Place::Computer) return "My Computer";
        return parsing ? loc.path : PathItemName(loc.path);
    }

    static HRESULT RenameEntry(const std::string& from, const std::string& to) {
        if (RenameFile(from, to)) return S_OK;
        struct stat st;
        // errno is saved before lstat can overwrite it. An existing target is reported as EEXIST
        // whatever RenameFile left, and a zero errno becomes EPERM.
        const int err = errno;
        return HResultFromErrno(::lstat(to.c_str(), &st) == 0 ? EEXIST : (err ? err : EPERM));
    }

    HRESULT ListFolder(void* Owner, uint32_t Flags, std::vector<Item>& items) const {
        DIR* dir = ::opendir(loc_.path.c_str());
        if (!dir) {
            const HRESULT hr = HResultFromErrno(errno);
            platform::os::ShowShellMessage(Owner, "Folder Not Available",
                                           loc_.path + " is not accessible: " + ShellErrorText(hr), true);
            return hr;
        }
        while (const dirent* d = ::readdir(dir)) {
            const std::string name = d->d_name;
            if (name == "." || name == ".." || !ValidName(name)) continue;
            if (name[0] == '.' && !(Flags & SHCONTF_INCLUDEHIDDEN)) continue;
            // The entry's type decides which flag must be set: folders need SHCONTF_FOLDERS,
            // everything else SHCONTF_NONFOLDERS.
            if (IsFolderEntry(loc_.path, d) ? (Flags & SHCONTF_FOLDERS) : (Flags & SHCONTF_NONFOLDERS))
                items.push_back({kKindName, name});
        }
        ::closedir(dir);
        return S_OK;
    }

    // The order of two items of the folder at loc: the desktop's and My Computer's fixed order, then
    // folders before files, then the column.
    static int32_t CompareItems(const Location& loc, const Item& a, const Item& b, intptr_t column) {
        // Kinds sort by their byte value, which puts the special item before paths and paths
        // before names.
        if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
        if (a.kind == kKindSpecial) return Sign(int(uint8_t(a.data[0])) - int(uint8_t(b.data[0])));
        if (a.kind == kKindPath) {
            if (a.data == b.data) return 0;
            // The root "/" leads the volumes; the rest sort by bytes.
            if (a.data == "/" || b.data == "/") return a.data == "/" ? -1 : 1;
            return a.data < b.data ? -1 : 1;
        }
        if (a.data == b.data) return 0;
        struct stat sa {
        }, sb{};
        // stat follows links, so a link to a folder sorts with the folders. An entry that can't be
        // read counts as a file with size and time zero.
        const bool okA = ::stat(JoinPath(loc.path, a.data).c_str(), &sa) == 0;
        const bool okB = ::stat(JoinPath(loc.path, b.data).c_str(), &sb) == 0;
        const bool dirA = okA && S_ISDIR(sa.st_mode), dirB = okB && S_ISDIR(sb.st_mode);
        if (dirA != dirB) return dirA ? -1 : 1;
        int32_t r = 0;
        // Folders are ordered by name whatever the column. For files, column 1 is size, 2
        // extension and 3 modification time; any other column sorts by name only, and name breaks
        // every tie.
        if (!dirA) {
            if (column == 1)
                r = Sign(int64_t(sa.st_size) - int64_t(sb.st_size));
            else if (column == 2)
                r = CompareText(ExtractFileExt(a.data), ExtractFileExt(b.data));
            else if (column == 3)
                r = Sign(int64_t(sa.st_mtime) - int64_t(sb.st_mtime));
        }
        return r != 0 ? r : CompareText(a.data, b.data);
    }

    Location loc_;
};

// Guards gHook, which SetShellMessageHook replaces and ShowShellMessage copies.
std::mutex gHookMutex;
platform::os::TShellMessageHook gHook;

// The folder of the file-system special folders: the XDG user directories and the desktop's own
// places for programs, start-up entries, the trash and fonts.
std::string SpecialFolderPath(int32_t csidl) {
    using platform::os::XdgUserDir;
    // Codes not listed give an empty path, which SHGetSpecialFolderLocation turns into E_FAIL.
    switch (csidl) {
    case CSIDL_PERSONAL:
        return XdgUserDir("DOCUMENTS");
    case CSIDL_DESKTOPDIRECTORY:
        return XdgUserDir("DESKTOP");
    case CSIDL_TEMPLATES:
        return XdgUserDir("TEMPLATES");
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
        return DataHome() + "/applications";
    case CSIDL_STARTUP:
        return ConfigHome() + "/autostart";
    case CSIDL_BITBUCKET:
        return DataHome() + "/Trash/files";
    case CSIDL_FONTS:
        return DataHome() + "/fonts";
    default:
        return "";
    }
}

} // namespace

std::string ShellErrorText(HRESULT Code) {
    if (Code == E_INVALIDARG) return "The name or path is not valid.";
    if (Code == E_OUTOFMEMORY) return "Not enough memory.";
    // Codes of the form 0x8007xxxx carry an errno in their low 16 bits. EEXIST and ENOENT get
    // fixed wording, and the others get strerror's text.
    if ((static_cast<uint32_t>(Code) & 0xFFFF0000u) == 0x80070000u) {
        const int err = static_cast<int>(Code & 0xFFFF);
        if (err == EEXIST) return "A file or folder with that name already exists.";
        if (err == ENOENT) return "The file or folder does not exist.";
        return std::strerror(err);
    }
    // Success gives empty text.
    return SUCCEEDED(Code) ? "" : "The operation failed.";
}

HRESULT SHGetMalloc(std::shared_ptr<IMalloc>& Malloc) {
    Malloc = Allocator();
    return S_OK;
}

HRESULT SHGetDesktopFolder(std::shared_ptr<IShellFolder>& Folder) {
    // Each call makes a new desktop folder; a default Location is the desktop.
    Folder = std::make_shared<ShellFolder>(Location{});
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(void* Owner, int32_t Csidl, PItemIDList* Pidl) {
    if (!Pidl) return E_INVALIDARG;
    *Pidl = nullptr;
    // The desktop is the empty list and My Computer a single special item; both are built without
    // touching the file system.
    if (Csidl == CSIDL_DESKTOP || Csidl == CSIDL_DRIVES) {
        std::vector<Item> items;
        if (Csidl == CSIDL_DRIVES) items.push_back({kKindSpecial, std::string(1, char(CSIDL_DRIVES))});
        *Pidl = Encode(items);
        return *Pidl ? S_OK : E_OUTOFMEMORY;
    }
    const std::string path = SpecialFolderPath(Csidl);
    if (path.empty() || !DirectoryExists(path)) return E_FAIL;
    std::shared_ptr<IShellFolder> desktop;
    SHGetDesktopFolder(desktop);
    // Other folders are parsed from the desktop, so their lists begin with My Computer and the
    // volume holding the path.
    return desktop->ParseDisplayName(Owner, path, Pidl, nullptr);
}

bool SHGetPathFromIDList(const ITEMIDLIST* Pidl, std::string& Path) {
    Path.clear();
    std::vector<Item> items;
    Location target;
    // Lists are read from the desktop; the virtual folders have no path and give false.
    if (!Decode(Pidl, items) || !Resolve(Location{}, items, target) || target.place != Place::Files)
        return false;
    Path = target.path;
    return true;
}

uintptr_t SHGetFileInfo(const ITEMIDLIST* Pidl, uint32_t Flags, SHFILEINFO& Info) {
    std::vector<Item> items;
    Location target;
    // Only SHGFI_PIDL requests are served; 0 means failure and 1 success.
    if (!(Flags & SHGFI_PIDL) || !Decode(Pidl, items) || !Resolve(Location{}, items, target)) return 0;
    uint32_t attrs = 0;
    int err = 0;
    // An entry that can't be read leaves the attributes zero without failing the call.
    AttributesOf(target, attrs, err);
    Info.dwAttributes = attrs;
    std::shared_ptr<IShellFolder> desktop;
    SHGetDesktopFolder(desktop);
    desktop->GetDisplayNameOf(Pidl, SHGDN_NORMAL, Info.szDisplayName);
    if (!(Flags & SHGFI_SYSICONINDEX)) return 1;
    using platform::os::SystemIconIndex;
    if (target.place == Place::Desktop)
        Info.iIcon = SystemIconIndex("user-desktop");
    else if (target.place == Place::Computer)
        Info.iIcon = SystemIconIndex("computer");
    else if (!target.named)
        Info.iIcon = SystemIconIndex(target.path == HomeDir()   ? "user-home"
                                     : target.path == "/"       ? "drive-harddisk"
                                     : IsRemovable(target.path) ? "drive-removable-media"
                                                                : "drive-harddisk");
    else if (attrs & SFGAO_FOLDER)
        Info.iIcon = SystemIconIndex(Flags & SHGFI_OPENICON ? "folder-open" : "folder");
    else
        Info.iIcon = platform::os::FileIconIndex(target.path);
    return 1;
}

namespace platform::os {

void SetShellMessageHook(TShellMessageHook Hook) {
    std::lock_guard lock(gHookMutex);
    gHook = std::move(Hook);
}

void ShowShellMessage(void* Owner, const std::string& Caption, const std::string& Text, bool Error) {
    TShellMessageHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gHook;
    }
    // The hook is copied under the lock and called outside it, so a hook may replace itself
    // without deadlock. Errors are shown only with an Owner; other messages go out either way.
    if (hook && (Owner || !Error)) hook(Owner, Caption, Text, Error);
}

std::string XdgUserDir(const std::string& Name) {
    const std::string home = HomeDir();
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    const std::string key = "XDG_" + Name + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        // Lines are matched by the key at their start, so commented-out lines are skipped.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // Only a leading $HOME is expanded, so "$HOME/Documents" becomes the home folder plus
        // "/Documents". A relative result is ignored, and the next matching line is tried.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        const std::string p = NormalizeAbsolutePath(v);
        if (!p.empty()) return p;
    }
    // With no usable entry, the desktop defaults to Desktop inside the home folder, and every
    // other name to the home folder itself.
    return Name == "DESKTOP" ? JoinPath(home, "Desktop") : home;
}

std::vector<std::string> XdgDataDirs() {
    const char* list = std::getenv("XDG_DATA_DIRS");
    // An unset or empty variable gives the standard default search path; empty entries from
    // doubled colons are skipped.
    std::stringstream s(list && *list ? list : "/usr/local/share:/usr/share");
    std::vector<std::string> dirs;
    std::string d;
    while (std::getline(s, d, ':'))
        if (!d.empty()) dirs.push_back(d);
    return dirs;
}

std::string NormalizeAbsolutePath(const std::string& Path) {
    // Relative or empty input gives an empty string, which callers treat as failure. Decode
    // accepts a path item only when it already equals this function's result.
    if (Path.empty() || Path[0] != '/') return "";
    return ExcludeTrailingPathDelimiter(ExpandFileName(Path));
}

} // namespace platform::os

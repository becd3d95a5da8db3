// The shell tree's free functions: arithmetic on item identifier lists, item names and paths, the
// folder-path normaliser and the file-mask matcher.
#include <cstring>

#include "controls/ShellTree.h"
#include "platform/os/ShellFolders.h"
#include "platform/rtl/SysUtils.h"

namespace {

const uint8_t* Bytes(const ITEMIDLIST* p) { return reinterpret_cast<const uint8_t*>(p); }

PItemIDList Alloc(IMalloc* malloc, size_t size) {
    // A null allocator or a failed allocation throws EOutOfMemory, so the result is never null.
    void* block = malloc ? malloc->Alloc(size) : nullptr;
    if (!block) throw EOutOfMemory("Out of memory");
    return static_cast<PItemIDList>(block);
}

// The code points of a UTF-8 string, lower-cased (bytes that are no UTF-8 stand for themselves).
std::u32string LowerCodePoints(const std::string& s) {
    const std::string lower = AnsiLowerCase(s);
    std::u32string out;
    for (size_t i = 0; i < lower.size();) {
        const auto c = static_cast<unsigned char>(lower[i]);
        // The lead byte gives the number of continuation bytes: 3 from 0xF0, 2 from 0xE0, 1 from
        // 0xC0; a sequence cut off by the end is taken byte by byte.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra == 0 || i + extra >= lower.size()) {
            out += c;
            ++i;
            continue;
        }
        // The lead byte keeps its payload bits: 0xC3 0xA9 gives 3 and 0x29, and (3 << 6) | 0x29 =
        // 0xE9.
        char32_t cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(lower[i + k]) & 0x3F);
        out += cp;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Glob matching with backtracking: a star first takes nothing and gives back one more character each
// time the rest fails.
bool Glob(const std::u32string& name, const std::u32string& mask) {
    // starMask holds the last star's position in the mask, and starName the name position where
    // that star's share currently ends.
    size_t n = 0, m = 0, starMask = std::u32string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == U'*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::u32string::npos) {
            // Backtracking: "a.txt" against "*.txt" fails with the star taking nothing, then
            // matches once the star takes "a".
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == U'*')
        ++m;
    return m == mask.size();
}

} // namespace

int32_t GetPidlLen(const ITEMIDLIST* PIDL) {
    // The byte length without the two-byte terminator; null gives 0.
    if (!PIDL) return 0;
    int32_t len = 0;
    for (const ITEMIDLIST* p = PIDL; ItemIdCount(p); p = NextItemId(p))
        len += ItemIdCount(p);
    return len;
}

int32_t GetPIDLLevel(const ITEMIDLIST* PIDL) {
    if (!PIDL) return 0;
    int32_t level = 0;
    for (const ITEMIDLIST* p = PIDL; ItemIdCount(p); p = NextItemId(p))
        ++level;
    return level;
}

PItemIDList GetLastPidl(PItemIDList PIDL) {
    // A null or empty list is returned as given.
    if (!PIDL || !ItemIdCount(PIDL)) return PIDL;
    PItemIDList last = PIDL;
    for (PItemIDList p = PIDL; ItemIdCount(p); p = NextItemId(p))
        last = p;
    return last;
}

bool DeleteLastPidl(PItemIDList& PIDL) {
    // A single-item list is never emptied. Removal writes a terminator over the last item's size
    // field in place, and the block is not shrunk.
    if (GetPIDLLevel(PIDL) < 2) return false;
    auto* last = reinterpret_cast<uint8_t*>(GetLastPidl(PIDL));
    last[0] = last[1] = 0;
    return true;
}

void FreePidl(IMalloc* Malloc, PItemIDList& PIDL) {
    // Only a block this allocator reports as its own is freed; the pointer is cleared in every
    // case.
    if (PIDL && Malloc && Malloc->DidAlloc(PIDL) > 0) Malloc->Free(PIDL);
    PIDL = nullptr;
}

std::string GetShellItemName(IShellFolder* Folder, const ITEMIDLIST* PIDL, uint32_t Flags) {
    if (!Folder) return "";
    std::string name;
    Folder->GetDisplayNameOf(PIDL, Flags, name);
    // An item without a normal name still has its parsing name.
    if (name.empty() && Flags == SHGDN_NORMAL) Folder->GetDisplayNameOf(PIDL, SHGDN_FORPARSING, name);
    return name;
}

std::string GetPathFromPidl(const ITEMIDLIST* PIDL) {
    std::string path;
    if (PIDL) SHGetPathFromIDList(PIDL, path);
    return path;
}

std::string RemoveEndSlashFromDir(const std::string& Dir) {
    // A lone "/" is kept, and only one trailing slash is removed.
    return Dir.size() > 1 && Dir.back() == '/' ? Dir.substr(0, Dir.size() - 1) : Dir;
}

std::string AddEndSlashToDir(const std::string& Dir) {
    return Dir.size() > 1 && Dir.back() != '/' ? Dir + "/" : Dir;
}

std::string NormalizeDirPath(const std::string& Path) {
    const std::string root = AddEndSlashToDir(platform::detail::ExtractPathRoot(Path));
    // Only absolute paths have a root; a relative or empty path gives "".
    if (Path.empty() || root.empty()) return "";
    std::string p = platform::os::NormalizeAbsolutePath(Path);
    if (!DirectoryExists(p)) {
        // A missing directory is replaced by its nearest existing parent: "/home/u/missing/x"
        // becomes "/home/u/missing/", then "/home/u/", which exists and is returned as "/home/u".
        while (p.find('/') != std::string::npos) {
            p = RemoveEndSlashFromDir(p);
            p = p.substr(0, p.rfind('/') + 1);
            if (p.size() <= root.size() || DirectoryExists(p)) break;
        }
    }
    return DirectoryExists(p) ? RemoveEndSlashFromDir(p) : "";
}

bool ShellTree_cmpmask(const std::string& Name, const std::string& Mask) {
    // "*" accepts any name and "*.*" any name with a dot; every other mask is compared
    // case-insensitively on code points.
    if (Mask == "*") return true;
    if (Mask == "*.*") return Name.find('.') != std::string::npos;
    const std::u32string name = LowerCodePoints(Name), mask = LowerCodePoints(Mask);
    if (Mask.find_first_of("*?") == std::string::npos) return name == mask;
    return Glob(name, mask);
}

bool ShellTree_cmpMultiMask(const std::string& Name, const TStringList* Masks) {
    // No masks accept every name; otherwise one matching mask is enough.
    if (!Masks || Masks->GetCount() == 0) return true;
    for (int32_t i = 0; i < Masks->GetCount(); ++i)
        if (ShellTree_cmpmask(Name, Masks->Get(i))) return true;
    return false;
}

namespace platform::detail {

PItemIDList CopyPidl(IMalloc* Malloc, const ITEMIDLIST* PIDL) {
    if (!PIDL) return nullptr;
    // The copy includes the two-byte terminator.
    const size_t size = static_cast<size_t>(GetPidlLen(PIDL)) + 2;
    PItemIDList copy = Alloc(Malloc, size);
    std::memcpy(copy, PIDL, size);
    return copy;
}

PItemIDList AppendPidl(IMalloc* Malloc, TShellNode* ParentNode, const ITEMIDLIST* PIDL) {
    // An empty item yields a copy of the parent's absolute list. Otherwise only the first item of
    // PIDL is appended, and the parent's part is used only when the parent gives a shell folder.
    if (!ItemIdCount(PIDL)) return CopyPidl(Malloc, ParentNode->GetAbsolutePidl());
    std::shared_ptr<IShellFolder> folder;
    const size_t parentLen =
        ParentNode->GetShellFolder(folder) ? GetPidlLen(ParentNode->GetAbsolutePidl()) : 0;
    const size_t cb = ItemIdCount(PIDL);
    const size_t size = parentLen + cb + 2;
    PItemIDList block = Alloc(Malloc, size);
    // An allocator that hands back a smaller block than asked for is treated as out of memory.
    if (Malloc->GetSize(block) < size) {
        Malloc->Free(block);
        throw EOutOfMemory("Out of memory");
    }
    auto* b = reinterpret_cast<uint8_t*>(block);
    std::memcpy(b, ParentNode->GetAbsolutePidl(), parentLen);
    std::memcpy(b + parentLen, PIDL, cb);
    b[parentLen + cb] = b[parentLen + cb + 1] = 0;
    return block;
}

bool SamePidlItem(int32_t Depth, const ITEMIDLIST* PIDL, const ITEMIDLIST* Item) {
    if (!PIDL || !Item) return false;
    const ITEMIDLIST* p = PIDL;
    for (int32_t i = 0; i < Depth; ++i) {
        if (!ItemIdCount(p)) return false;
        p = NextItemId(p);
    }
    // The item found after skipping Depth items must match the first item of Item in size and in
    // the bytes after the size field; items under 3 bytes match by size alone.
    const uint16_t cb = ItemIdCount(p);
    if (cb == 0 || cb != ItemIdCount(Item)) return false;
    return cb < 3 || std::memcmp(Bytes(p) + 2, Bytes(Item) + 2, cb - 2u) == 0;
}

// Only a path that starts with "/" has a root, "/"; any other path gives "".
std::string ExtractPathRoot(const std::string& Path) { return !Path.empty() && Path[0] == '/' ? "/" : ""; }

} // namespace platform::detail

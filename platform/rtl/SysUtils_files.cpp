// Path functions, file queries and the sorted file search of SysUtils.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Windows.h"

namespace platform::detail {
// FindFirst fills entries once and sorted; Deliver hands out entries[next] and advances next.
// Copies of a TSearchRec share this state through the shared_ptr.
struct SearchState {
    std::vector<TSearchRec> entries;
    size_t next = 0;
};
}  // namespace platform::detail

namespace {

// The index just after the last '/', or 0 without one; for "a/b.txt" it is 2.
size_t NameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's '.', or npos when the last component has none.
size_t ExtensionDot(const std::string& path) {
    // A dot before the name start belongs to a folder, so "x.d/file" has no extension. A leading
    // dot counts, so ".rc" is itself the extension.
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < NameStart(path) ? std::string::npos : dot;
}

// An empty path fails without calling stat; stat follows symbolic links.
bool Stat(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

// No write permission bit at all: read-only for everyone, root included (root ignores the bits).
bool NoWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Because Stat follows links, faSymLink is never set here; devices, pipes and sockets get
// faSysFile.
int32_t AttributesOf(const std::string& name, const struct stat& st) {
    int32_t attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    if (NoWriteBits(st)) attr |= faReadOnly;
    if (!name.empty() && name[0] == '.') attr |= faHidden;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) attr |= faSysFile;
    return attr;
}

// Fields from the top bit down: years since 1980, month, day, hour, minute, then seconds halved,
// so odd seconds are lost. Times before 1980 pack to 0.
int32_t PackedTime(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    if (tm.tm_year < 80) return 0;
    return int32_t(uint32_t(tm.tm_year - 80) << 25 | uint32_t(tm.tm_mon + 1) << 21 | uint32_t(tm.tm_mday) << 16 |
                   uint32_t(tm.tm_hour) << 11 | uint32_t(tm.tm_min) << 5 | uint32_t(tm.tm_sec / 2));
}

// Only 'a'..'z' are mapped, to upper case; every other byte is kept.
char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// '*' any run, '?' any one character, ASCII case ignored.
bool Matches(const char* pattern, const char* name) {
    // star is the last '*' seen, and resume is the name position it was last tried against. On a
    // mismatch the star takes one more character and matching restarts after it, so "*.txt"
    // against "a.b.txt" retries until ".txt" lines up.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && Fold(*pattern) == Fold(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

// Names are ordered ignoring case, and ties are broken by bytes, so "A" comes before "a" and the
// sort order is deterministic.
bool NameBefore(const TSearchRec& a, const TSearchRec& b) {
    const int32_t c = CompareText(a.Name, b.Name);
    return c != 0 ? c < 0 : a.Name < b.Name;
}

// Only Time, Size, Attr and Name are copied into F; ExcludeAttr and FindHandle keep their values.
// 18 means the list is exhausted.
int32_t Deliver(TSearchRec& F) {
    auto& state = *F.FindHandle;
    if (state.next >= state.entries.size()) return 18;
    const TSearchRec& e = state.entries[state.next++];
    F.Time = e.Time;
    F.Size = e.Size;
    F.Attr = e.Attr;
    F.Name = e.Name;
    return 0;
}

}  // namespace

std::string ExtractFileExt(const std::string& FileName) {
    const size_t dot = ExtensionDot(FileName);
    return dot == std::string::npos ? std::string() : FileName.substr(dot);
}

std::string ExtractFilePath(const std::string& FileName) { return FileName.substr(0, NameStart(FileName)); }

// "/a/b" gives "/a", "/b" gives "/" (a lone slash is kept), and "b" gives "".
std::string ExtractFileDir(const std::string& FileName) {
    std::string dir = FileName.substr(0, NameStart(FileName));
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string ExtractFileName(const std::string& FileName) { return FileName.substr(NameStart(FileName)); }

// "d/b.txt" with ".bak" gives "d/b.bak"; a name without an extension just gets Extension appended.
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
    const size_t dot = ExtensionDot(FileName);
    return (dot == std::string::npos ? FileName : FileName.substr(0, dot)) + Extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& s) {
    // An empty string becomes "/".
    return !s.empty() && s.back() == '/' ? s : s + '/';
}

std::string ExcludeTrailingPathDelimiter(const std::string& s) {
    // The size > 1 test keeps "/" itself intact.
    return s.size() > 1 && s.back() == '/' ? s.substr(0, s.size() - 1) : s;
}

std::string GetCurrentDir() {
    // If getcwd fails the result is "", and ExpandFileName then resolves relative names against
    // "/".
    std::vector<char> buf(PATH_MAX);
    return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

std::string ExpandFileName(const std::string& FileName) {
    // The resolution is purely textual: symbolic links are not followed, and ".." at the root
    // stays at the root. For example, "/a/./b/../c/" gives "/a/c/".
    const std::string full = !FileName.empty() && FileName[0] == '/' ? FileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + FileName;
    std::vector<std::string> parts;
    size_t p = 0;
    // The <= bound also processes the last component after the final '/'; q = size makes p = size
    // + 1, which ends the loop.
    while (p <= full.size()) {
        size_t q = full.find('/', p);
        if (q == std::string::npos) q = full.size();
        const std::string part = full.substr(p, q - p);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        p = q + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    // A path that reduces to nothing becomes "/", and a trailing slash in the input is kept.
    if (out.empty() || (!FileName.empty() && FileName.back() == '/')) out += "/";
    return out;
}

bool FileExists(const std::string& FileName) {
    struct stat st;
    return Stat(FileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& Directory) {
    struct stat st;
    return Stat(Directory, st) && S_ISDIR(st.st_mode);
}

bool DirectoryIsWritable(const std::string& Directory) {
    struct stat st;
    // access() alone would pass for root, so NoWriteBits enforces the header's rule for every
    // user. X_OK is needed to create entries inside the folder.
    return Stat(Directory, st) && S_ISDIR(st.st_mode) && !NoWriteBits(st) &&
           ::access(Directory.c_str(), W_OK | X_OK) == 0;
}

// The 0777 mode is reduced by the process umask.
bool CreateDir(const std::string& Dir) { return !Dir.empty() && ::mkdir(Dir.c_str(), 0777) == 0; }

bool RemoveDir(const std::string& Dir) { return !Dir.empty() && ::rmdir(Dir.c_str()) == 0; }

// The trailing slash is dropped, then parents are created first by recursion. The parent != dir
// test stops at "/", whose directory is itself.
bool ForceDirectories(const std::string& Dir) {
    if (Dir.empty()) throw EInOutError("Unable to create directory");
    const std::string dir = ExcludeTrailingPathDelimiter(Dir);
    if (DirectoryExists(dir)) return true;
    const std::string parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    // A CreateDir that fails still counts as success if the folder exists by then, for example
    // when it was created between the check and mkdir.
    return CreateDir(dir) || DirectoryExists(dir);
}

int32_t FileGetAttr(const std::string& FileName) {
    struct stat st;
    if (!Stat(FileName, st)) return -1;
    // The trailing slash is removed so "x/.d/" still yields the name ".d" and is marked hidden.
    return AttributesOf(ExtractFileName(ExcludeTrailingPathDelimiter(FileName)), st);
}

int64_t FileSize(const std::string& FileName) {
    struct stat st;
    return Stat(FileName, st) && !S_ISDIR(st.st_mode) ? int64_t(st.st_size) : -1;
}

bool DeleteFile(const std::string& FileName) {
    struct stat st;
    return Stat(FileName, st) && !S_ISDIR(st.st_mode) && ::unlink(FileName.c_str()) == 0;
}

bool RenameFile(const std::string& OldName, const std::string& NewName) {
    if (OldName.empty() || NewName.empty()) return false;
#ifdef SYS_renameat2
    constexpr unsigned kNoReplace = 1;
    // The renameat2 no-replace flag makes the existence check and the rename a single step.
    if (::syscall(SYS_renameat2, AT_FDCWD, OldName.c_str(), AT_FDCWD, NewName.c_str(), kNoReplace) == 0) return true;
    // EINVAL or ENOSYS means the kernel or file system lacks the flag; any other error is a real
    // failure.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the no-replace flag: look for the new name first.
    struct stat st;
    // lstat also counts a dangling link at NewName as existing.
    if (::lstat(NewName.c_str(), &st) == 0) return false;
    return ::rename(OldName.c_str(), NewName.c_str()) == 0;
}

int32_t FindFirst(const std::string& Path, int32_t Attr, TSearchRec& F) {
    // Any earlier search held in F is dropped first.
    FindClose(F);
    const std::string folder = ExtractFilePath(Path);
    std::string pattern = ExtractFileName(Path);
    // "*.*" is turned into "*" so names without a dot match too.
    if (pattern == "*.*") pattern = "*";
    // A name without wildcards is looked up as it is spelt: names differing only in case are different files.
    const bool exact = pattern.find_first_of("*?") == std::string::npos;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 3;
    auto state = std::make_shared<platform::detail::SearchState>();
    // This holds the requested-only kinds that Attr leaves out; read-only and archive entries are
    // never excluded. Attr 0 hides directories, hidden, system and volume entries, while faAnyFile
    // hides none.
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == ".." || (exact ? name != pattern : !Matches(pattern.c_str(), name.c_str())))
            continue;
        struct stat st;
        // Entries whose stat fails, such as ones that vanished or dangling links, are skipped.
        if (!Stat(folder + name, st)) continue;
        TSearchRec e;
        e.Name = name;
        e.Attr = AttributesOf(name, st);
        if ((e.Attr & F.ExcludeAttr) != 0) continue;
        e.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
        e.Time = PackedTime(st.st_mtime);
        state->entries.push_back(std::move(e));
    }
    ::closedir(dir);
    // The whole folder is read and sorted here, so changes made during the search are not seen by
    // FindNext.
    std::sort(state->entries.begin(), state->entries.end(), NameBefore);
    F.FindHandle = std::move(state);
    // An empty result closes the search and returns 2; 3 is only for a folder that cannot be
    // opened.
    if (Deliver(F) == 0) return 0;
    FindClose(F);
    return 2;
}

// Without an open search the answer is 18, the same as exhausted.
int32_t FindNext(TSearchRec& F) { return F.FindHandle ? Deliver(F) : 18; }

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

namespace {

// The file a symbolic link leads to; any other name as it is.
std::string LinkTarget(const std::string& FileName) {
    struct stat st;
    // realpath resolves the whole chain of links. When it fails, as for a dangling link, the name
    // is returned as it is, so the link itself is replaced.
    if (::lstat(FileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return FileName;
    char resolved[PATH_MAX];
    return ::realpath(FileName.c_str(), resolved) ? std::string(resolved) : FileName;
}

// Partial writes are continued and EINTR is retried; a write that returns 0 counts as failure.
bool WriteAll(int fd, const void* Data, size_t Size) {
    size_t done = 0;
    while (done < Size) {
        const ssize_t n = ::write(fd, static_cast<const uint8_t*>(Data) + done, Size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Gives the temporary file the owner and group of the file it replaces, as far as this process may: the
// owner only with the privilege to, the group also when the process belongs to it. What can't be kept
// stays the process's own, as for a file it creates. Done before the mode is set, as a change of owner
// clears the set-user-ID and set-group-ID bits.
void KeepOwner(int fd, const struct stat& Old) {
    struct stat now;
    // Nothing is done when owner and group already match. If changing both is not permitted, the
    // group alone is tried, which succeeds when the process belongs to it.
    if (::fstat(fd, &now) != 0 || (now.st_uid == Old.st_uid && now.st_gid == Old.st_gid)) return;
    if (::fchown(fd, Old.st_uid, Old.st_gid) == 0) return;
    if (now.st_gid != Old.st_gid) (void)::fchown(fd, uid_t(-1), Old.st_gid);
}

}  // namespace

// The temporary file is named "." + name + "." + 8 hex digits in the target's own folder, so the
// rename in Commit stays on one file system.
platform::detail::TReplacingFile::TReplacingFile(const std::string& FileName)
    : fileName_(FileName), target_(LinkTarget(FileName)) {
    struct stat old;
    const bool existed = ::stat(target_.c_str(), &old) == 0;
    if (existed && NoWriteBits(old)) throw EFCreateError("Cannot create file " + FileName);
    const std::string stem = ExtractFilePath(target_) + "." + ExtractFileName(target_) + ".";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // O_EXCL makes a name clash fail with EEXIST, which tries a new name, up to 100 times; any
        // other error ends the loop.
        temp_ = stem + IntToHex(uint32_t(GetTickCount() * 2654435761u + uint32_t(attempt) + uint32_t(::getpid())), 8);
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw EFCreateError("Cannot create file " + FileName);
    if (existed) KeepOwner(fd, old);
    // 07777 copies the permission bits together with the set-ID and sticky bits. A new target
    // keeps 0666 reduced by the umask.
    const bool ok = !existed || ::fchmod(fd, old.st_mode & 07777) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(temp_.c_str());
        throw EFCreateError("Cannot create file " + FileName);
    }
}

platform::detail::TReplacingFile::~TReplacingFile() {
    // This also removes the temporary file when Commit threw before or during the rename.
    if (!committed_) ::unlink(temp_.c_str());
}

void platform::detail::TReplacingFile::Commit() {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    // fsync comes before the rename so the new contents are on disc before they replace the
    // target; a failing close also fails the commit.
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    // Renaming within one folder replaces the target in a single step, so readers see either the
    // old file or the new one.
    if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) throw EFCreateError("Cannot create file " + fileName_);
    committed_ = true;
}

// The steps are: create the temporary file, write it, then commit. A throw at any step leaves the
// target untouched, and the destructor removes the temporary file.
void platform::detail::WriteFileReplacing(const std::string& FileName, const void* Data, size_t Size) {
    TReplacingFile file(FileName);
    const int fd = ::open(file.GetTempName().c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && WriteAll(fd, Data, Size);
    if (fd >= 0) ::close(fd);
    if (!ok) throw EFCreateError("Cannot create file " + FileName);
    file.Commit();
}

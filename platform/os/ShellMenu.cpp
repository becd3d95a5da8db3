/*
 * Builds the context menu of shell items and runs its commands. CreateItemMenu wraps the targets
 * in an ItemMenu; QueryContextMenu lists entries by verb, and InvokeCommand carries a verb out:
 * opening with the default or a chosen application, putting files on the clipboard, moving them to
 * the trash, or showing their properties through ShowShellMessage. Open With choices come from
 * mimeinfo.cache and desktop entries in the XDG data folders. ExpandExec turns their Exec lines
 * into argument lists, which start through the launch hook or SpawnDetached. The clipboard carries
 * a URL list plus the GNOME copied-files format that ClipboardFiles reads back.
 */
#include "platform/os/ShellMenu.h"

#include <sys/stat.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/os/ShellIcons.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"

namespace platform::os {

namespace {

// Guards gLaunchHook, which SetShellLaunchHook writes and Launch reads.
std::mutex gLaunchMutex;
TShellLaunchHook gLaunchHook;

// Its payload is "cut" or "copy", then one encoded file URL per line.
constexpr const char* kCopiedFilesType = "x-special/gnome-copied-files";

bool Launch(const std::vector<std::string>& argv) {
    {
        std::lock_guard lock(gLaunchMutex);
        // The hook runs with the mutex held, so it must not call SetShellLaunchHook; an empty hook
        // falls through to SpawnDetached.
        if (gLaunchHook) return gLaunchHook(argv);
    }
    return SpawnDetached(argv);
}

std::vector<std::string> DataDirs() {
    std::vector<std::string> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* h = std::getenv("HOME");
    // The user's data folder comes first, so its entries win over the system's; an unset or empty
    // XDG_DATA_HOME means $HOME/.local/share.
    dirs.push_back(home && *home ? home : std::string(h ? h : "") + "/.local/share");
    for (const std::string& d : XdgDataDirs())
        dirs.push_back(d);
    return dirs;
}

// Name and Exec of a desktop entry; false for entries that are hidden or not applications.
bool ReadDesktopEntry(const std::string& file, DesktopApp& app) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    bool inEntry = false, hidden = false;
    while (std::getline(in, line)) {
        // A group header switches reading on only for [Desktop Entry]; keys of every other group
        // are skipped.
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        // Only unlocalised keys count ("Name[de]=" does not start with "Name="), and a repeated
        // key keeps its last value.
        if (line.rfind("Name=", 0) == 0)
            app.Name = line.substr(5);
        else if (line.rfind("Exec=", 0) == 0)
            app.Exec = line.substr(5);
        else if (line == "NoDisplay=true" || line == "Hidden=true")
            hidden = true;
    }
    return !hidden && !app.Name.empty() && !app.Exec.empty();
}

std::string Permissions(mode_t m) {
    std::string s;
    // Owner, group and others in turn, three bits each: mode 0754 gives "rwxr-xr--".
    for (int shift : {6, 3, 0}) {
        s += (m >> shift) & 4 ? 'r' : '-';
        s += (m >> shift) & 2 ? 'w' : '-';
        s += (m >> shift) & 1 ? 'x' : '-';
    }
    return s;
}

std::string Date(time_t t) {
    char buf[32];
    struct tm tm {};
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string Bytes(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right:
        // 1234567 gives "1,234,567 bytes", and 1 gives "1 byte".
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + (n == 1 ? " byte" : " bytes");
}

std::string OneItemText(const ShellMenuTarget& t) {
    // An empty path marks the virtual computer item, which has no disc entry to describe.
    if (t.Path.empty()) return t.DisplayName + "\nThe file system (/) and the mounted volumes.";
    struct stat st {};
    if (::stat(t.Path.c_str(), &st) != 0) return t.DisplayName + "\n" + t.Path + " does not exist any more.";
    std::string type, mime;
    if (S_ISDIR(st.st_mode))
        type = "Folder";
    else {
        FileTypeOf(t.Path, type, mime);
        // Files get the MIME description with the type name in brackets; folders get just "Folder"
        // and no size line.
        if (!mime.empty()) type += " (" + mime + ")";
    }
    std::string text = "Name: " + t.DisplayName + "\nType: " + type + "\nLocation: " + ExtractFileDir(t.Path);
    if (!S_ISDIR(st.st_mode)) text += "\nSize: " + Bytes(st.st_size);
    return text + "\nModified: " + Date(st.st_mtime) + "\nPermissions: " + Permissions(st.st_mode);
}

class ItemMenu : public IContextMenu {
  public:
    explicit ItemMenu(std::vector<ShellMenuTarget> targets) : targets_(std::move(targets)) {}

    HRESULT QueryContextMenu(uint32_t Flags, std::vector<ShellMenuItem>& Items) override {
        Items.clear();
        // False when any target lacks a path or there are no targets; such a selection offers only
        // Properties.
        const bool files = HaveAll([](const ShellMenuTarget& t) { return !t.Path.empty(); });
        if (!files) {
            // CMF_DEFAULTONLY asks for the default command alone: nothing for virtual items, Open
            // for files.
            if (!(Flags & CMF_DEFAULTONLY))
                Items.push_back(
                    {"properties", "Properties", "Shows the properties of the selected items.", true});
            return S_OK;
        }
        Items.push_back(
            {"open", "Open", "Opens the selected items with their default applications.", true, true});
        if (Flags & CMF_DEFAULTONLY) return S_OK;
        Items.push_back(OpenWith());
        // An empty verb with the caption "-" is a separator.
        Items.push_back({"", "-"});
        // Each edit command is enabled only when every target carries its attribute bit.
        Items.push_back({"cut", "Cut", "Moves the selected items to the clipboard.", Allows(SFGAO_CANMOVE)});
        Items.push_back(
            {"copy", "Copy", "Copies the selected items to the clipboard.", Allows(SFGAO_CANCOPY)});
        Items.push_back({"", "-"});
        // Rename is listed only when the flags allow it, and it is enabled only for a single
        // target.
        if (Flags & CMF_CANRENAME)
            Items.push_back({"rename", "Rename", "Renames the selected item.",
                             targets_.size() == 1 && Allows(SFGAO_CANRENAME)});
        Items.push_back(
            {"delete", "Move to Trash", "Moves the selected items to the trash.", Allows(SFGAO_CANDELETE)});
        Items.push_back({"", "-"});
        Items.push_back({"properties", "Properties", "Shows the properties of the selected items.", true});
        return S_OK;
    }

    HRESULT InvokeCommand(void* Owner, const std::string& Verb) override {
        std::vector<std::string> paths;
        // Virtual targets drop out of every command but Properties without any notice.
        for (const auto& t : targets_)
            if (!t.Path.empty()) paths.push_back(t.Path);
        // Properties works for any selection, virtual items included.
        if (Verb == "properties") {
            ShowShellMessage(Owner, "Properties", PropertiesText(targets_), false);
            return S_OK;
        }
        if (paths.empty()) return E_FAIL;
        if (Verb == "open") {
            bool ok = true;
            for (const std::string& p : paths)
                ok = ShellOpen(p) && ok;
            return ok ? S_OK : E_FAIL;
        }
        // The text after the 9-character "openwith:" prefix is the desktop entry id.
        if (Verb.rfind("openwith:", 0) == 0) return OpenWithApp(Verb.substr(9), paths) ? S_OK : E_FAIL;
        if (Verb == "cut" || Verb == "copy") return PutOnClipboard(paths, Verb == "cut") ? S_OK : E_FAIL;
        if (Verb == "delete") return MoveToTrash(Owner, paths);
        if (Verb == "rename") return E_NOTIMPL;
        return E_INVALIDARG;
    }

  private:
    template <typename F> bool HaveAll(F f) const {
        for (const auto& t : targets_)
            if (!f(t)) return false;
        // An empty selection does not count as having all: false.
        return !targets_.empty();
    }
    bool Allows(uint32_t bit) const {
        return HaveAll([bit](const ShellMenuTarget& t) { return (t.Attributes & bit) != 0; });
    }

    std::string MimeTypeOfFirst() const {
        // Only the first target decides the Open With list, and folders use inode/directory. There
        // must be at least one target, which QueryContextMenu ensures by coming here only with
        // files.
        if (DirectoryExists(targets_[0].Path)) return "inode/directory";
        std::string description, mime;
        FileTypeOf(targets_[0].Path, description, mime);
        return mime;
    }

    ShellMenuItem OpenWith() const {
        ShellMenuItem sub{"", "Open With", "Opens the selected items with another application.", true};
        for (const DesktopApp& app : AppsForMimeType(MimeTypeOfFirst()))
            sub.Items.push_back(
                {"openwith:" + app.Id, app.Name, "Opens the selected items with " + app.Name + ".", true});
        // The submenu is greyed when no application is registered for the type.
        sub.Enabled = !sub.Items.empty();
        return sub;
    }

    bool OpenWithApp(const std::string& id, const std::vector<std::string>& paths) const {
        // The first data folder holding a readable, shown entry of that id wins, the same order
        // AppsForMimeType searches.
        for (const std::string& dir : DataDirs()) {
            DesktopApp app{id, "", ""};
            if (!ReadDesktopEntry(dir + "/applications/" + id, app)) continue;
            // %F or %U in the Exec line means one launch with all paths; otherwise each path gets
            // its own launch, and a failure does not stop the rest.
            const bool once =
                app.Exec.find("%F") != std::string::npos || app.Exec.find("%U") != std::string::npos;
            bool ok = true;
            if (once) return Launch(ExpandExec(app.Exec, paths));
            for (const std::string& p : paths)
                ok = Launch(ExpandExec(app.Exec, {p})) && ok;
            return ok;
        }
        return false;
    }

    static bool PutOnClipboard(const std::vector<std::string>& paths, bool cut) {
        // Without a QGuiApplication there is no clipboard, so the answer is false.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
        auto* data = new QMimeData;
        QList<QUrl> urls;
        QByteArray marked = cut ? "cut" : "copy";
        for (const std::string& p : paths) {
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(p));
            urls.push_back(url);
            marked += "\n" + url.toEncoded();
        }
        data->setUrls(urls);
        data->setData(kCopiedFilesType, marked);
        // The clipboard takes ownership of data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        return true;
    }

    static HRESULT MoveToTrash(void* owner, const std::vector<std::string>& paths) {
        for (const std::string& p : paths) {
            QFile file(QString::fromStdString(p));
            // Stops at the first failure after reporting it; items already moved stay in the
            // trash.
            if (file.moveToTrash()) continue;
            ShowShellMessage(owner, "Error Deleting File or Folder",
                             "Cannot move " + ExtractFileName(p) +
                                 " to the trash: " + file.errorString().toStdString(),
                             true);
            return E_FAIL;
        }
        return S_OK;
    }

    std::vector<ShellMenuTarget> targets_;
};

} // namespace

std::shared_ptr<IContextMenu> CreateItemMenu(std::vector<ShellMenuTarget> Targets) {
    return std::make_shared<ItemMenu>(std::move(Targets));
}

std::vector<DesktopApp> AppsForMimeType(const std::string& MimeType) {
    std::vector<DesktopApp> apps;
    if (MimeType.empty()) return apps;
    const std::vector<std::string> dirs = DataDirs();
    // Data folders are read in order, so the user's applications come first; a folder without
    // mimeinfo.cache adds nothing.
    for (const std::string& dir : dirs) {
        std::ifstream cache(dir + "/applications/mimeinfo.cache");
        std::string line;
        while (std::getline(cache, line)) {
            // Lines read "type=id1;id2;"; the '=' in the prefix keeps a longer type name that
            // begins the same way from matching.
            if (line.rfind(MimeType + "=", 0) != 0) continue;
            std::stringstream ids(line.substr(MimeType.size() + 1));
            std::string id;
            while (std::getline(ids, id, ';')) {
                if (id.empty()) continue;
                bool known = false;
                for (const DesktopApp& a : apps)
                    known = known || a.Id == id;
                DesktopApp app{id, "", ""};
                // Hidden or unreadable entries are skipped, and a later folder may still supply
                // that id.
                if (!known && ReadDesktopEntry(dir + "/applications/" + id, app)) apps.push_back(app);
            }
        }
    }
    return apps;
}

std::vector<std::string> ExpandExec(const std::string& Exec, const std::vector<std::string>& Files) {
    // Split into arguments: blanks separate, double quotes group, a backslash in quotes escapes.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < Exec.size(); ++i) {
        const char c = Exec[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally; outside quotes it is
            // kept as written.
            if (c == '\\' && i + 1 < Exec.size())
                word += Exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            // An opening quote starts a word even when nothing follows, so "" gives an empty word,
            // which the second pass then drops.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);

    std::vector<std::string> argv;
    for (const std::string& w : words) {
        // Only a whole-word %F or %U expands into all files, one argument each: "app --name \"My
        // App\" %U" with files a and b gives app, --name, My App, a, b. Inside a longer word these
        // codes vanish like unknown ones.
        if (w == "%F" || w == "%U") {
            argv.insert(argv.end(), Files.begin(), Files.end());
            continue;
        }
        std::string out;
        bool any = false;
        for (size_t i = 0; i < w.size(); ++i) {
            // A lone '%' at the end of a word is kept as written.
            if (w[i] != '%' || i + 1 >= w.size()) {
                out += w[i];
                any = true;
                continue;
            }
            const char code = w[++i];
            if (code == '%')
                out += '%';
            else if ((code == 'f' || code == 'u') && !Files.empty())
                out += Files[0];
            else
                continue;
            any = true;
        }
        // A word made only of vanished codes, such as "%i", leaves no argument at all.
        if (any) argv.push_back(out);
    }
    return argv;
}

std::string PropertiesText(const std::vector<ShellMenuTarget>& Targets) {
    // One target gets the full description. Otherwise the text lists the count and each name, then
    // the first item's folder and the summed size; no targets give "0 items" and 0 bytes.
    if (Targets.size() == 1) return OneItemText(Targets[0]);
    int64_t total = 0;
    std::string text = std::to_string(Targets.size()) + " items";
    for (const auto& t : Targets) {
        struct stat st {};
        // Only files that still exist add their size; folders and virtual items add nothing.
        if (!t.Path.empty() && ::stat(t.Path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) total += st.st_size;
        text += "\n" + t.DisplayName;
    }
    if (!Targets.empty() && !Targets[0].Path.empty())
        text += "\nLocation: " + ExtractFileDir(Targets[0].Path);
    return text + "\nTotal size of the files: " + Bytes(total);
}

std::vector<std::string> ClipboardFiles(bool& Cut) {
    Cut = false;
    std::vector<std::string> files;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return files;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kCopiedFilesType)) return files;
    // Cut is true only when the payload begins with "cut"; anything else counts as a copy.
    Cut = data->data(kCopiedFilesType).startsWith("cut");
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    return files;
}

void SetShellLaunchHook(TShellLaunchHook Hook) {
    std::lock_guard lock(gLaunchMutex);
    // An empty hook sends launches back to SpawnDetached.
    gLaunchHook = std::move(Hook);
}

} // namespace platform::os

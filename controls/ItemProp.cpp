// The item menu and commands of shell items: the menu object of the items' folder (platform/os/
// ShellMenu) shown as the framework's popup menu, whose highlighted entry puts "verb|help" in the
// application's hint.
#include "controls/ItemProp.h"

#include <vector>

#include "platform/os/ShellMenu.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace {

// These are the four things a call can do; RunAction switches on them.
enum Action : uint8_t { kMenu, kProperties, kDefault, kVerb };

// One call's parameters. Only kVerb reads verb, and only kMenu reads pos and renameChosen; every
// kMenu request below passes the address of the caller's bool.
struct Request {
    Action action;
    std::string verb;
    HWND handle = nullptr;
    TPoint pos;
    bool* renameChosen = nullptr;
};

// The item lists a call made, freed when it ends.
struct OwnedItems {
    std::shared_ptr<IMalloc> malloc;
    std::vector<PItemIDList> items;
    // The shell allocator is kept so that the destructor frees each list with the allocator that
    // made it.
    OwnedItems() { SHGetMalloc(malloc); }
    ~OwnedItems() {
        for (PItemIDList p : items)
            malloc->Free(p);
    }
    // Copying is forbidden because a copy would free every item list a second time.
    OwnedItems(const OwnedItems&) = delete;
    OwnedItems& operator=(const OwnedItems&) = delete;
};

// Builds the menu recursively, one item per entry. Only leaf entries that have a verb get a click
// handler, and that handler writes the verb into chosen, which it captures by reference. Chosen
// must therefore outlive the popup, which is why ShowMenu keeps it on its stack across Popup.
void AddEntries(TMenuItem* parent, const std::vector<ShellMenuItem>& entries, std::string& chosen) {
    for (const ShellMenuItem& e : entries) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(e.Caption);
        item->SetEnabled(e.Enabled);
        item->SetDefault(e.Default);
        if (!e.Verb.empty()) item->SetHint(e.Verb + "|" + e.Help);
        // The verb is copied so that the handler does not refer to the entries vector, which is
        // gone once ShowMenu returns.
        const std::string verb = e.Verb;
        if (e.Items.empty() && !verb.empty()) item->OnClick = [&chosen, verb](TObject*) { chosen = verb; };
        parent->Add(item);
        AddEntries(item, e.Items, chosen);
    }
}

// RenameChosen is reset before anything can fail. Chosen is read once Popup returns, so this
// relies on Popup coming back after the menu has closed.
bool ShowMenu(IContextMenu& menu, const Request& r) {
    *r.renameChosen = false;
    std::vector<ShellMenuItem> entries;
    if (FAILED(menu.QueryContextMenu(CMF_EXPLORE | CMF_CANRENAME, entries))) return false;
    TPopupMenu popup(nullptr);
    std::string chosen;
    AddEntries(popup.GetItems(), entries, chosen);
    popup.Popup(r.pos.X, r.pos.Y);
    // Dismissing the menu without a choice counts as success.
    if (chosen.empty()) return true;
    // Rename is not invoked here. The caller learns of it through renameChosen and does the
    // renaming itself.
    if (chosen == "rename") {
        *r.renameChosen = true;
        return true;
    }
    return SUCCEEDED(menu.InvokeCommand(r.handle, chosen));
}

bool RunAction(IShellFolder* folder, const PItemIDList* pidls, int32_t count, uint32_t attrs,
               const Request& r) {
    // The message hook is installed before any shell object is used, so boxes shown during the
    // command go through the framework.
    InstallShellMessages();
    std::shared_ptr<IContextMenu> menu;
    // A null folder, a null list or a count of 0 or less answers false without calling the shell.
    if (!folder || !pidls || count <= 0 ||
        FAILED(folder->GetUIObjectOf(r.handle, static_cast<uint32_t>(count), pidls, menu)) || !menu)
        return false;
    switch (r.action) {
    case kMenu:
        return ShowMenu(*menu, r);
    case kProperties:
        // The property sheet is opened only when attrs carries SFGAO_HASPROPSHEET. The path forms
        // get attrs from GetAttributesOf; the item form uses the caller's value as given.
        return (attrs & SFGAO_HASPROPSHEET) && SUCCEEDED(menu->InvokeCommand(r.handle, "properties"));
    case kDefault: {
        std::vector<ShellMenuItem> items;
        // Only the entry marked as default is wanted. When no entry is marked, the call answers
        // false.
        if (FAILED(menu->QueryContextMenu(CMF_DEFAULTONLY, items))) return false;
        for (const ShellMenuItem& i : items)
            if (i.Default) return SUCCEEDED(menu->InvokeCommand(r.handle, i.Verb));
        return false;
    }
    case kVerb:
        return SUCCEEDED(menu->InvokeCommand(r.handle, r.verb));
    }
    // This is reached only for values outside the four actions.
    return false;
}

// The action on items parsed in a folder, with the attributes they share.
bool RunOnItems(IShellFolder* folder, const OwnedItems& owned, const Request& r) {
    // When nothing parsed, for example a wildcard that matched no file, the call answers false
    // without asking the shell.
    if (owned.items.empty()) return false;
    // Only the property-sheet bit is asked for. GetAttributesOf keeps the bits all the items
    // share, and a failure leaves none, so no property sheet is opened.
    uint32_t attrs = SFGAO_HASPROPSHEET;
    const auto count = static_cast<uint32_t>(owned.items.size());
    if (FAILED(folder->GetAttributesOf(count, owned.items.data(), &attrs))) attrs = 0;
    return RunAction(folder, owned.items.data(), static_cast<int32_t>(count), attrs, r);
}

// Parses dir from the desktop and binds it as a folder. The parsed list is freed on both success
// and failure, because only the bound folder is kept.
bool BindFolder(const std::string& dir, HWND handle, std::shared_ptr<IShellFolder>& folder) {
    std::shared_ptr<IShellFolder> desktop;
    std::shared_ptr<IMalloc> malloc;
    SHGetDesktopFolder(desktop);
    SHGetMalloc(malloc);
    PItemIDList pidl = nullptr;
    const bool ok = SUCCEEDED(desktop->ParseDisplayName(handle, dir, &pidl, nullptr)) &&
                    SUCCEEDED(desktop->BindToObject(pidl, folder));
    malloc->Free(pidl);
    return ok;
}

bool ForPath(const std::string& FileName, const Request& r) {
    TShellHourGlass hourglass;
    std::shared_ptr<IShellFolder> folder;
    const std::string name = ExtractFileName(FileName);
    if (!BindFolder(ExtractFileDir(FileName), r.handle, folder)) return false;
    OwnedItems owned;
    PItemIDList p = nullptr;
    if (name.find_first_of("*?") != std::string::npos) {
        TSearchRec sr;
        for (int32_t rc = FindFirst(FileName, faAnyFile, sr); rc == 0; rc = FindNext(sr))
            if (SUCCEEDED(folder->ParseDisplayName(r.handle, sr.Name, &p, nullptr))) owned.items.push_back(p);
        FindClose(sr);
    } else if (!name.empty() && SUCCEEDED(folder->ParseDisplayName(r.handle, name, &p, nullptr))) {
        owned.items.push_back(p);
    } else if (GetPIDLAndShellFolder(FileName, folder, p, owned.malloc.get(), r.handle)) {
        // A root (such as "/") is an item of the folder above it.
        owned.items.push_back(p);
    }
    return RunOnItems(folder.get(), owned, r);
}

// Names that fail to parse are skipped. When none parse, RunOnItems answers false.
bool ForList(const std::string& Dir, const TStrings* FileNames, const Request& r) {
    if (!FileNames || FileNames->GetCount() == 0) return false;
    TShellHourGlass hourglass;
    std::shared_ptr<IShellFolder> folder;
    if (!BindFolder(Dir, r.handle, folder)) return false;
    OwnedItems owned;
    for (int32_t i = 0; i < FileNames->GetCount(); ++i) {
        PItemIDList p = nullptr;
        if (SUCCEEDED(folder->ParseDisplayName(r.handle, FileNames->Get(i), &p, nullptr)))
            owned.items.push_back(p);
    }
    return RunOnItems(folder.get(), owned, r);
}

// The caller's folder, lists and attributes are used as given, and the caller keeps ownership of
// the lists.
bool ForItems(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, int32_t Count,
              const Request& r) {
    TShellHourGlass hourglass;
    return RunAction(Folder, PIDLs, Count, Attributes, r);
}

} // namespace

// Without a Screen the cursor is left alone and crDefault is saved.
TShellHourGlass::TShellHourGlass() : FSaved(Screen ? Screen->GetCursor() : crDefault) {
    if (Screen) Screen->SetCursor(crHourGlass);
}

TShellHourGlass::~TShellHourGlass() {
    if (Screen) Screen->SetCursor(FSaved);
}

// Each menu form passes the address of RenameChosen, which ShowMenu sets to false before showing
// the menu.
bool DisplayContextMenu(const std::string& FileName, HWND Handle, TPoint Pos, bool& RenameChosen) {
    return ForPath(FileName, {kMenu, "", Handle, Pos, &RenameChosen});
}

bool DisplayContextMenu(const std::string& Dir, const TStrings* FileNames, HWND Handle, TPoint Pos,
                        bool& RenameChosen) {
    return ForList(Dir, FileNames, {kMenu, "", Handle, Pos, &RenameChosen});
}

bool DisplayContextMenu(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, HWND Handle,
                        TPoint Pos, int32_t Count, bool& RenameChosen) {
    return ForItems(Folder, PIDLs, Attributes, Count, {kMenu, "", Handle, Pos, &RenameChosen});
}

// Pos and renameChosen keep their defaults here, since only kMenu reads them.
bool DisplayPropertiesDialog(const std::string& FileName, HWND Handle) {
    return ForPath(FileName, {kProperties, "", Handle});
}

bool DisplayPropertiesDialog(const std::string& Dir, const TStrings* FileNames, HWND Handle) {
    return ForList(Dir, FileNames, {kProperties, "", Handle});
}

bool DisplayPropertiesDialog(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, HWND Handle,
                             int32_t Count) {
    return ForItems(Folder, PIDLs, Attributes, Count, {kProperties, "", Handle});
}

bool PerformDefaultAction(const std::string& FileName, HWND Handle) {
    return ForPath(FileName, {kDefault, "", Handle});
}

bool PerformDefaultAction(const std::string& Dir, const TStrings* FileNames, HWND Handle) {
    return ForList(Dir, FileNames, {kDefault, "", Handle});
}

bool PerformDefaultAction(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, HWND Handle,
                          int32_t Count) {
    return ForItems(Folder, PIDLs, Attributes, Count, {kDefault, "", Handle});
}

bool PerformVerb(const std::string& Verb, const std::string& FileName, HWND Handle) {
    return ForPath(FileName, {kVerb, Verb, Handle});
}

bool PerformVerb(const std::string& Verb, const std::string& Dir, const TStrings* FileNames, HWND Handle) {
    return ForList(Dir, FileNames, {kVerb, Verb, Handle});
}

bool PerformVerb(const std::string& Verb, IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes,
                 HWND Handle, int32_t Count) {
    return ForItems(Folder, PIDLs, Attributes, Count, {kVerb, Verb, Handle});
}

// Walks the parsed absolute list from the desktop. Each id is copied alone with a two-byte zero
// terminator and bound as a folder while another id follows it. For ids A, B, C, the walk binds A
// and then B, so Folder becomes B's folder and PIDL a copy of C. An empty parse, meaning the
// desktop, answers false.
bool GetPIDLAndShellFolder(const std::string& Path, std::shared_ptr<IShellFolder>& Folder, PItemIDList& PIDL,
                           IMalloc* Malloc, HWND Handle) {
    Folder.reset();
    PIDL = nullptr;
    std::shared_ptr<IShellFolder> current;
    std::shared_ptr<IMalloc> task;
    SHGetDesktopFolder(current);
    SHGetMalloc(task);
    PItemIDList parsed = nullptr;
    // Malloc must be non-null because the result is allocated with it.
    if (!Malloc || FAILED(current->ParseDisplayName(Handle, Path, &parsed, nullptr))) return false;
    bool ok = ItemIdCount(parsed) != 0;
    const ITEMIDLIST* item = parsed;
    std::vector<uint8_t> one;
    while (ok) {
        one.assign(reinterpret_cast<const uint8_t*>(item),
                   reinterpret_cast<const uint8_t*>(item) + ItemIdCount(item));
        one.push_back(0);
        one.push_back(0);
        // The walk stops before binding the last id, because that id is the item rather than a
        // folder to enter.
        if (!ItemIdCount(NextItemId(item))) break;
        std::shared_ptr<IShellFolder> next;
        ok = SUCCEEDED(current->BindToObject(reinterpret_cast<const ITEMIDLIST*>(one.data()), next));
        // A failed bind ends the loop through ok.
        current = next;
        item = NextItemId(item);
    }
    if (ok) {
        // PIDL holds the single id plus its terminator and must be freed with Malloc by the
        // caller.
        PIDL = static_cast<PItemIDList>(Malloc->Alloc(one.size()));
        ok = PIDL != nullptr;
        if (ok) std::copy(one.begin(), one.end(), reinterpret_cast<uint8_t*>(PIDL));
        Folder = current;
    }
    // The full parsed list came from the task allocator and is returned to it.
    task->Free(parsed);
    return ok;
}

void InstallShellMessages() {
    // The first call installs the hook, and later calls return at once.
    static bool installed = false;
    if (installed) return;
    installed = true;
    platform::os::SetShellMessageHook(
        [](void* owner, const std::string& caption, const std::string& text, bool error) {
            // The error flag chooses between the error icon and the information icon, with the
            // shell's owner window as the box's owner.
            MessageBox(static_cast<HWND>(owner), text, caption,
                       MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
        });
}

// The shell folder tree: a tree view of the shell namespace (platform/os/ShellFolders) rooted at a
// special folder or a directory, listing each folder's children when it is expanded, files filtered
// by masks and sorted by the shell, with the shell's icons, in-place renaming, the shell's item menu,
// and a change monitor (one inotify instance per tree) that keeps listed folders current; mounted
// volumes coming and going refresh My Computer. The project and description managers place one each.
//
// Events on programmatic changes (besides those of the tree view):
//   RootDir / RootPIDL / RootUsePIDL      the tree is rebuilt: OnChange for the new root's selection
//   Path := p                             the node of p (or of its folder) is selected: OnChanging, OnChange
//   Options, FileMask, FileMaskUse, ...   the listed folders are read again: OnDirAdd / OnFileAdd per item
//   shown or hidden (itself or a parent)  the listed folders are read again, as above
//   a change on disc in a listed folder   that folder is read again (OnDirAdd / OnFileAdd); a deleted
//                                         selected node moves the selection: OnChange
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/FolderWatch.h"
#include "platform/os/ShellFolders.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/TreeView.h"

class TCustomImageList;
class TPopupMenu;
class TShellTree;
class TDiscMonitorThread;

enum TPidls : uint8_t {
    PIDL_DESKTOP,
    PIDL_PROGRAMS,
    PIDL_CONTROLS,
    PIDL_PRINTERS,
    PIDL_PERSONAL,
    PIDL_FAVORITES,
    PIDL_STARTUP,
    PIDL_RECENT,
    PIDL_SENDTO,
    PIDL_BITBUCKET,
    PIDL_STARTMENU,
    PIDL_DESKTOPDIRECTORY,
    PIDL_DRIVES,
    PIDL_NETWORK,
    PIDL_NETHOOD,
    PIDL_FONTS,
    PIDL_TEMPLATES,
    PIDL_USERDEFINED,
};
// The options' bit pattern times 32 is the shell's enumeration flag word.
enum TVisOption : uint8_t { TF_FOLDERS, TF_NONFOLDERS, TF_HIDDEN };
using TVisOptions = Set<TVisOption>;
enum TFileSortType : uint8_t { so_Name, so_Size, so_Type, so_Date };
enum TFileSortOrder : uint8_t { so_Ascending, so_Descending };
enum TPopupMenuMode : uint8_t { pmm_System, pmm_PopupMenu };
enum TLastAction : uint8_t { la_None, la_RootPidl, la_RootDir, la_Dir };
enum TAttribute : uint8_t {
    Attr_CANCOPY,
    Attr_CANMOVE,
    Attr_CANLINK,
    Attr_CANRENAME,
    Attr_CANDELETE,
    Attr_HASPROPSHEET,
    Attr_DROPTARGET,
    Attr_CAPABILITYMASK,
    Attr_LINK,
    Attr_SHARE,
    Attr_READONLY,
    Attr_GHOSTED,
    Attr_DISPLAYATTRMASK,
    Attr_FILESYSANCESTOR,
    Attr_FOLDER,
    Attr_FILESYSTEM,
    Attr_HASSUBFOLDER,
    Attr_CONTENTSMASK,
    Attr_VALIDATE,
    Attr_REMOVABLE,
    Attr_COMPRESSED,
};
using TAttributes = Set<TAttribute>;

// The special folder number of each TPidls value (-1 for PIDL_USERDEFINED).
int32_t PidlToCsidl(TPidls Value);

class TShellNode;
using TOnDirAddEvent = std::function<void(const std::string& Dirname, uint32_t Attributes, bool& Allow)>;
using TOnFileAddEvent = std::function<void(const std::string& Filename, uint32_t Attributes, bool& Allow)>;
using TOnPopupMenuEvent = std::function<void(TShellNode* Node, bool& Allow)>;
using TSysCMenuPopupEvent = std::function<void(TShellNode* Node, void*& Menu)>;
using TOnCheckBoxChangedEvent = std::function<void(TShellNode* Node, bool NewState)>;
using TSysCMenuIDEvent = std::function<void(int32_t ID)>;

// --- support functions -----------------------------------------------------------------------------------

// Total bytes of the items (the terminator not counted); 0 for no PIDL.
int32_t GetPidlLen(const ITEMIDLIST* PIDL);
int32_t GetPIDLLevel(const ITEMIDLIST* PIDL);
// The last item inside PIDL (PIDL itself when it has fewer than two items).
PItemIDList GetLastPidl(PItemIDList PIDL);
// Cuts the last item off in place; false (unchanged) for fewer than two items.
bool DeleteLastPidl(PItemIDList& PIDL);
// Frees a PIDL of Malloc; PIDL becomes null in every case.
void FreePidl(IMalloc* Malloc, PItemIDList& PIDL);
std::string GetShellItemName(IShellFolder* Folder, const ITEMIDLIST* PIDL, uint32_t Flags);
// The file-system path of an absolute PIDL; empty for virtual items.
std::string GetPathFromPidl(const ITEMIDLIST* PIDL);
std::string RemoveEndSlashFromDir(const std::string& Dir);
std::string AddEndSlashToDir(const std::string& Dir);
// The existing folder a path stands for: the path itself, or the nearest folder above it; without a
// trailing '/' (except "/"); empty for a relative path.
std::string NormalizeDirPath(const std::string& Path);
// Shell globs matched case-insensitively, a star backtracking: "photo.jpg.jpg" matches "*.jpg"; "*" is
// every name; "*.*" the names holding a '.'; a mask without wildcards only the equal name.
bool ShellTree_cmpmask(const std::string& Name, const std::string& Mask);
// True for an empty list, else when one of the masks matches.
bool ShellTree_cmpMultiMask(const std::string& Name, const TStringList* Masks);

namespace platform::detail {
PItemIDList CopyPidl(IMalloc* Malloc, const ITEMIDLIST* PIDL);
PItemIDList AppendPidl(IMalloc* Malloc, TShellNode* ParentNode, const ITEMIDLIST* PIDL);
bool SamePidlItem(int32_t Depth, const ITEMIDLIST* PIDL, const ITEMIDLIST* Item);
std::string ExtractPathRoot(const std::string& Path);
} // namespace platform::detail

// --- nodes ---------------------------------------------------------------------------------------------

class TShellNode : public TTreeNode {
  public:
    explicit TShellNode(TTreeNodes* AOwner);
    ~TShellNode() override;

    TShellTree* GetShellTree() const;
    // The item relative to the parent's folder (for the root: to the desktop) and to the desktop.
    PItemIDList GetRelativePidl() const { return FRelativePidl; }
    PItemIDList GetAbsolutePidl() const { return FAbsolutePidl; }
    IShellFolder* GetParentFolder() const { return FParentFolder.get(); }
    uint32_t GetAttributesWord() const { return FAttributes; }
    bool GetEnumerated() const { return FEnumerated; }
    bool GetCheckState() const { return FCheckState; }
    bool GetMonitorStarted() const { return FMonitorStarted; }
    // The node's own change watch: running, or stopped because its folder could not be watched.
    bool GetMonitorRunning() const;
    uint32_t GetId() const { return FId; }

    std::string GetNodePath() const;
    std::string GetFileName() const;
    std::string GetExtension() const;
    // A child's parsing name in this node's folder.
    std::string GetSubPath(const ITEMIDLIST* ChildPidl);
    int32_t GetNodePidlLevel() const { return GetPIDLLevel(FAbsolutePidl); }
    // The node's own folder, bound on first use; false when it cannot be bound.
    bool GetShellFolder(std::shared_ptr<IShellFolder>& Folder);
    void CreateShellFolder();
    void FreeShellfolder();
    bool GetIsFile() const;
    bool GetIsFolder() const;
    bool GetIsSysObject() const;
    bool HasAttribute(uint32_t Mask) const { return (FAttributes & Mask) == Mask; }
    TAttributes GetAttributes() const;
    // Takes Pidl (relative to Folder; null keeps the current one), reads the attributes, makes the
    // absolute PIDL; with Recurse, the whole subtree follows (after a folder was renamed).
    void UpdateNodeInfo(std::shared_ptr<IShellFolder> Folder, PItemIDList Pidl, bool Recurse);
    void UpdateNodeText();
    virtual void UpdateIcon();
    virtual void GetNodeText(std::string& Text);
    // Renames the item on disc through its folder; false when the name is the same or refused.
    virtual bool SetDisplayName(const std::string& Name);
    bool GetChecked() const;
    void SetChecked(bool Value);
    void FalseUpdated();
    void DeleteFalseUpdated();
    void CreateMonitorThread();
    void DestroyMonitorThread();
    void DestroySubMonitorThreads(bool KeepOwn);
    // The folder changed on disc: its children are read again, without shell dialogs.
    void FolderChanged();
    bool PerformDefaultAction();
    bool PerformVerb(const std::string& Verb);

  private:
    friend class TShellTree;
    IMalloc* Malloc() const;

    bool FFolderBound = false;
    bool FMonitorStarted = false;
    PItemIDList FRelativePidl = nullptr;
    PItemIDList FAbsolutePidl = nullptr;
    std::shared_ptr<IShellFolder> FParentFolder;
    std::shared_ptr<IShellFolder> FShellFolder;
    uint32_t FAttributes = 0;
    bool FEnumerated = false;
    bool FUpdated = false;
    bool FCheckState = false;
    int32_t FMonitorWatch = 0; // the watch's id; -1 when the folder could not be watched
    uint32_t FId = 0;          // stable while the node lives: change reports name it
};

// --- the change monitor --------------------------------------------------------------------------------

// One per tree: an inotify instance with a watch per listed folder; its thread only posts the id of the
// node whose folder changed to the tree's window (once until the tree has taken it), everything else
// runs on the GUI thread.
class TDiscMonitorThread {
  public:
    explicit TDiscMonitorThread(HWND Window);
    // A watch on a node's folder; -1 when the folder cannot be watched.
    int32_t Watch(const std::string& Directory, uint32_t NodeId);
    void Unwatch(int32_t Watch);
    bool Stopped(int32_t Watch);
    void SetFilters(uint32_t Filters);
    void SetWindow(HWND Window);
    // The tree has taken the report of a node: its next change posts again.
    void Taken(uint32_t NodeId);

  private:
    void Changed(int32_t Watch);

    std::mutex mutex_;
    HWND window_;
    std::map<int32_t, uint32_t> nodes_;
    std::set<uint32_t> pending_;
    platform::os::FolderWatcher watcher_; // last: its thread stops before the maps go
};

// --- the tree ------------------------------------------------------------------------------------------

class TShellTree : public TCustomTreeView {
  public:
    explicit TShellTree(TComponent* AOwner);
    ~TShellTree() override;

    bool GetUseShellCache() const { return FUseShellCache; }
    void SetUseShellCache(bool Value) { FUseShellCache = Value; }
    bool GetShowVirtualFolders() const { return FShowVirtualFolders; }
    void SetShowVirtualFolders(bool Value);
    bool GetShowSharedOverlay() const { return FShowSharedOverlay; }
    void SetShowSharedOverlay(bool Value);
    bool GetShowLinkOverlay() const { return FShowLinkOverlay; }
    void SetShowLinkOverlay(bool Value);
    bool GetRootUsePIDL() const { return FRootUsePIDL; }
    // The root from RootPIDL (true) or from RootDir (false); the tree is rebuilt when it changes.
    void SetRootUsePidl(bool Value);
    TPidls GetRootPIDL() const { return FRootPIDL; }
    void SetRootPidl(TPidls Value);
    const std::string& GetRootDir() const { return FRootDir; }
    // Normalised first (a file's path gives its folder); nothing changes for an empty result or the
    // current root.
    void SetRootDir(const std::string& Value);
    TVisOptions GetOptions() const { return FOptions; }
    void SetOptions(TVisOptions Value);
    // The file-system path of the selected node; empty without one or for a virtual item.
    std::string GetPath();
    void SetPath(const std::string& Value);
    bool GetUpdAutoThread() const { return FUpdAutoThread; }
    void SetUpdAutoThread(bool Value) { FUpdAutoThread = Value; }
    bool GetUpdAuto() const { return FUpdAuto; }
    void SetUpdAuto(bool Value) { FUpdAuto = Value; }
    bool GetUpdAutoRec() const { return FUpdAutoRec; }
    void SetUpdAutoRec(bool Value) { FUpdAutoRec = Value; }
    bool GetShowIcons() const { return FShowIcons; }
    void SetShowIcons(bool Value);
    std::string GetFileMask() const;
    void SetFileMask(const std::string& Value);
    bool GetFileMaskUse() const { return FFileMaskUse; }
    void SetFileMaskUse(bool Value);
    TFileSortType GetFileSortType() const { return FFileSortType; }
    void SetFileSortType(TFileSortType Value);
    TFileSortOrder GetFileSortOrder() const { return FFileSortOrder; }
    void SetFileSortOrder(TFileSortOrder Value);
    TPopupMenuMode GetPopupMenuMode() const { return FPopupMenuMode; }
    void SetPopupMenuMode(TPopupMenuMode Value) { FPopupMenuMode = Value; }
    bool GetShowMessages() const { return FShowMessages; }
    void SetShowMessages(bool Value) { FShowMessages = Value; }
    bool GetCheckBoxes() const { return GetCheckBoxStyle(); }
    void SetCheckBoxes(bool Value) { SetCheckBoxStyle(Value); }
    TShellNode* GetRootNode() const { return FRootNode; }
    TShellNode* GetSelectedNode() const;

    TOnDirAddEvent OnDirAdd;
    TOnFileAddEvent OnFileAdd;
    TOnPopupMenuEvent OnPopupMenu;
    TSysCMenuPopupEvent OnSystemContextMenu;
    TOnCheckBoxChangedEvent OnCheckBoxChanged;

    void SelectPath(const std::string& Path);
    TShellNode* GetNodeFromPath(const std::string& Path);
    TShellNode* GetNodeFromIDList(const ITEMIDLIST* PIDL);
    // Walks PIDL (absolute; with FromRoot false, relative to the selected node) down the tree, expanding
    // with Expand; with Exact, only the node of the whole PIDL answers.
    TShellNode* FindPidl(const ITEMIDLIST* PIDL, bool Expand, bool Exact, bool FromRoot);
    // Path parsed in Folder (normalised first with Normalize); PIDL null on failure.
    bool GetPidlFromPath(IShellFolder* Folder, const std::string& Path, bool Normalize, PItemIDList& PIDL);
    TShellNode* SelectSpecialFolder(TPidls Value);
    TShellNode* SpecialFolder(TPidls Value);
    PItemIDList GetRelativePidl() const;
    PItemIDList GetAbsolutePidl() const;
    void GetShellFolder(std::shared_ptr<IShellFolder>& Folder);
    void UpdateTree();
    void UpdateNode(TShellNode* Node);
    void UpdateSubNodes(TShellNode* Node, bool Recurse);
    void SortNode(TTreeNode* Node, bool Recurse);
    void SetRootUserPidl(const ITEMIDLIST* PIDL);
    // The owner window shell calls get (none while ShowMessages is false).
    HWND GetMessageHandle() const { return FShowMessages ? FMessageHandle : nullptr; }
    HWND GetShellMenuHandle() const { return FMessageHandle; }
    void RetrieveMessageHandle();
    IMalloc* GetMalloc() const { return FMalloc.get(); }
    IShellFolder* GetDesktopFolder() const { return FDesktopFolder.get(); }
    TCustomImageList* GetSystemImages() const { return FSysImages; }
    // The change monitor's inotify instance exists (it is made for the first watched folder).
    bool HasDiscMonitor() const { return FMonitor != nullptr; }

  protected:
    TTreeNode* CreateNode() override;
    bool CanExpand(TTreeNode* Node) override;
    bool CanCollapse(TTreeNode* Node) override;
    bool CanEdit(TTreeNode* Node) override;
    void Edit(const TTVItem& Item) override;
    void StateChanged(TTreeNode* Node) override;
    void CreateHandle() override;
    void DestroyHandle() override;
    void CMShowingChanged(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void RetrieveSysImageList();
    virtual bool AllowPopupMenu(TShellNode* Node);
    virtual void CreateRootPidl();
    void PopupSystemContextMenu(TShellNode* Node, TPoint Pos);
    void CheckBoxChanged(TShellNode* Node, bool State);
    TShellNode* GetNodeFromItem(const TTVItem& Item) { return dynamic_cast<TShellNode*>(Item.hItem); }
    void DiscMonitorFiltersChange();
    void MediaChangeDetected(uint32_t Event, const std::vector<std::string>& Volumes);
    void UpdateMyComputer(TShellNode* Node);
    void UpdateSpecialDrives(uint32_t Event, const std::vector<std::string>& Volumes, TShellNode* Node);

  private:
    friend class TShellNode;
    void UpdateTreeView(TLastAction Action);
    TShellNode* SpecialFolder(TPidls Value, bool Expand);
    void CreateRootNode(PItemIDList PIDL);
    void EnumFolder(TShellNode* Node, bool Full);
    bool AddSubfolderToNode(TShellNode* Node, PItemIDList PIDL);
    bool ChildHasChildren(TShellNode* Child);
    int32_t CompareShellNodes(TTreeNode* A, TTreeNode* B);
    void SyncSystemImages();
    void WMContextMenu(TMessage& Message);
    void WMMouseWheel(TMessage& Message);
    void FindPidlMessage(TMessage& Message);
    void FolderChangeMessage(TMessage& Message);
    void DeviceChangeWndProc(TMessage& Message);
    TDiscMonitorThread* Monitor();
    void StartMountWatch();
    void StopMountWatch();
    uint32_t RegisterNode(TShellNode* Node);
    void UnregisterNode(TShellNode* Node);
    TShellNode* NodeById(uint32_t Id) const;

    std::string FPendingPath;
    std::shared_ptr<IShellFolder> FDesktopFolder;
    PItemIDList FDesktopPidl = nullptr;
    std::shared_ptr<IShellFolder> FMyComputerFolder;
    PItemIDList FMyComputerPidl = nullptr;
    bool FUseShellCache = false;
    bool FShowVirtualFolders = true;
    bool FShowSharedOverlay = true;
    bool FShowLinkOverlay = true;
    bool FRootUsePIDL = true;
    TPidls FRootPIDL = PIDL_DESKTOP;
    std::string FRootDir = "/";
    TVisOptions FOptions{TF_FOLDERS};
    bool FUpdAutoThread = true;
    bool FUpdAuto = true;
    bool FUpdAutoRec = false;
    bool FShowIcons = true;
    bool FFileMaskUse = false;
    TFileSortType FFileSortType = so_Name;
    TFileSortOrder FFileSortOrder = so_Ascending;
    TPopupMenuMode FPopupMenuMode = pmm_System;
    bool FShowMessages = true;
    bool FExpandAllowed = false;
    bool FInitialized = false;
    PItemIDList FRootUserPidl = nullptr;
    std::unique_ptr<TStringList> FMasks;
    HWND FMessageHandle = nullptr;
    uint32_t FMonitorFilter = 6;
    std::shared_ptr<IMalloc> FMalloc;
    TCustomImageList* FSysImages = nullptr;
    TShellNode* FRootNode = nullptr;
    int32_t FWheelDelta = 0; // wheel movement short of a notch

    std::unique_ptr<TDiscMonitorThread> FMonitor;
    std::unordered_map<uint32_t, TShellNode*> FNodes;
    uint32_t FNextNodeId = 1;
    int32_t FMountSubscription = 0;
    std::mutex FMountMutex;
    std::vector<std::string> FChangedMounts; // filled by the mount watcher, emptied on the GUI thread
};

// Posted to the tree by its change monitor, with the id of the node whose folder changed in WParam.
constexpr uint32_t CM_SHELLFOLDERCHANGED = WM_USER + 0x0120;
// The WM_DEVICECHANGE events the tree reacts to.
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

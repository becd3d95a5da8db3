// Keeping the shell tree current: one inotify instance per tree watches every listed folder and posts
// the node's id to the tree's window when its folder changed (a node freed meanwhile is simply not
// found); volumes mounted or removed refresh My Computer, or a root that lies on them.
#include <algorithm>
#include <set>

#include "controls/ShellTree.h"
#include "platform/os/FolderWatch.h"
#include "platform/os/MountWatch.h"
#include "platform/rtl/SysUtils.h"

namespace {} // namespace

TDiscMonitorThread::TDiscMonitorThread(HWND Window)
    : window_(Window), watcher_([this](int32_t watch) { Changed(watch); }) {}

int32_t TDiscMonitorThread::Watch(const std::string& Directory, uint32_t NodeId) {
    // Only positive watch ids are recorded; any other value is returned to the caller unchanged.
    // The lock is needed because Changed reads nodes_ on the watcher's thread.
    const int32_t watch = watcher_.Add(Directory);
    if (watch > 0) {
        std::lock_guard lock(mutex_);
        nodes_[watch] = NodeId;
    }
    return watch;
}

void TDiscMonitorThread::Unwatch(int32_t Watch) {
    watcher_.Remove(Watch);
    std::lock_guard lock(mutex_);
    nodes_.erase(Watch);
}

bool TDiscMonitorThread::Stopped(int32_t Watch) { return watcher_.Stopped(Watch); }

void TDiscMonitorThread::SetFilters(uint32_t Filters) { watcher_.SetFilters(Filters); }

void TDiscMonitorThread::SetWindow(HWND Window) {
    std::lock_guard lock(mutex_);
    window_ = Window;
}

void TDiscMonitorThread::Taken(uint32_t NodeId) {
    std::lock_guard lock(mutex_);
    // Clearing the pending mark lets the next change of this node post a new message.
    pending_.erase(NodeId);
}

// On the watcher's thread: one posted message per node until the tree has handled it.
void TDiscMonitorThread::Changed(int32_t watch) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(watch);
    // An id already pending posts nothing: three changes before the tree handles the first give
    // one message.
    if (it == nodes_.end() || !pending_.insert(it->second).second) return;
    // When the post fails the mark is removed, so a later change can try again.
    if (!PostMessage(window_, CM_SHELLFOLDERCHANGED, it->second, 0)) pending_.erase(it->second);
}

// --- nodes ---------------------------------------------------------------------------------------------

void TShellNode::CreateMonitorThread() {
    TShellTree* tree = GetShellTree();
    // Skipped when automatic updates are off; the flag is set even when the path is empty or Watch
    // fails, so there is no retry until DestroyMonitorThread clears it.
    if (FMonitorStarted || !tree || !tree->GetUpdAutoThread()) return;
    FMonitorStarted = true;
    const std::string path = Trim(GetNodePath());
    if (!path.empty()) FMonitorWatch = tree->Monitor()->Watch(path, FId);
}

void TShellNode::DestroyMonitorThread() {
    // A node with watch id 0 was never watched; a failed (negative) watch only has its flag and id
    // reset.
    if (!FMonitorStarted || FMonitorWatch == 0) return;
    FMonitorStarted = false;
    TShellTree* tree = GetShellTree();
    if (FMonitorWatch > 0 && tree && tree->FMonitor) tree->FMonitor->Unwatch(FMonitorWatch);
    FMonitorWatch = 0;
}

bool TShellNode::GetMonitorRunning() const {
    TShellTree* tree = GetShellTree();
    // Running means a positive watch id that the watcher does not report as stopped.
    return FMonitorWatch > 0 && tree && tree->FMonitor && !tree->FMonitor->Stopped(FMonitorWatch);
}

void TShellNode::DestroySubMonitorThreads(bool KeepOwn) {
    if (!KeepOwn) DestroyMonitorThread();
    // Only expanded nodes pass the call on to their children.
    if (!GetExpanded()) return;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (auto* child = dynamic_cast<TShellNode*>(GetItem(i))) child->DestroySubMonitorThreads(false);
}

void TShellNode::FolderChanged() {
    TShellTree* tree = GetShellTree();
    if (!tree || !tree->GetUpdAutoThread()) return;
    // A refresh nobody asked for shows no shell dialogs: a vanished folder only loses its entries.
    const HWND saved = tree->FMessageHandle;
    // The handle is restored on both the normal and the exception path.
    tree->FMessageHandle = nullptr;
    try {
        // Only this folder's own level is re-read (Recurse false).
        tree->UpdateSubNodes(this, false);
    } catch (...) {
        tree->FMessageHandle = saved;
        throw;
    }
    tree->FMessageHandle = saved;
}

// --- the tree ------------------------------------------------------------------------------------------

TDiscMonitorThread* TShellTree::Monitor() {
    if (!FMonitor) {
        // Created on first use; without a window handle yet, the window is set later by
        // StartMountWatch.
        FMonitor = std::make_unique<TDiscMonitorThread>(HandleAllocated() ? GetHandle() : nullptr);
        FMonitor->SetFilters(FMonitorFilter);
    }
    return FMonitor.get();
}

void TShellTree::DiscMonitorFiltersChange() {
    if (FMonitor) FMonitor->SetFilters(FMonitorFilter);
}

void TShellTree::FolderChangeMessage(TMessage& Message) {
    const auto id = static_cast<uint32_t>(Message.WParam);
    // Taken runs before the refresh, so a change made during the refresh posts a new message.
    if (FMonitor) FMonitor->Taken(id);
    if (TShellNode* node = NodeById(id)) node->FolderChanged();
}

void TShellTree::StartMountWatch() {
    // The window is passed to the folder watcher on every start, but the mount subscription is
    // made only once.
    if (FMonitor) FMonitor->SetWindow(GetHandle());
    if (FMountSubscription) return;
    const HWND window = GetHandle();
    FMountSubscription =
        platform::os::SubscribeMountChanges([this, window](const platform::os::MountChange& c) {
            {
                std::lock_guard lock(FMountMutex);
                // Arrived and removed volumes are pooled in one list under FMountMutex until the
                // tree takes them.
                FChangedMounts.insert(FChangedMounts.end(), c.Arrived.begin(), c.Arrived.end());
                FChangedMounts.insert(FChangedMounts.end(), c.Removed.begin(), c.Removed.end());
            }
            // Any removal makes the event DBT_DEVICEREMOVECOMPLETE, otherwise DBT_DEVICEARRIVAL; a
            // later message may find the list already emptied by an earlier one.
            PostMessage(window, WM_DEVICECHANGE,
                        c.Removed.empty() ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0);
        });
}

void TShellTree::StopMountWatch() {
    // Clearing the window stops folder-change messages being posted to this tree.
    if (FMonitor) FMonitor->SetWindow(nullptr);
    if (!FMountSubscription) return;
    platform::os::UnsubscribeMountChanges(FMountSubscription);
    FMountSubscription = 0;
}

void TShellTree::DeviceChangeWndProc(TMessage& Message) {
    // Other device events are ignored and Result is left as is.
    if (Message.WParam != DBT_DEVICEARRIVAL && Message.WParam != DBT_DEVICEREMOVECOMPLETE) return;
    std::vector<std::string> volumes;
    {
        std::lock_guard lock(FMountMutex);
        // The swap takes the pooled volumes and empties the shared list in one locked step.
        volumes.swap(FChangedMounts);
    }
    MediaChangeDetected(static_cast<uint32_t>(Message.WParam), volumes);
    Message.Result = 1;
}

void TShellTree::MediaChangeDetected(uint32_t Event, const std::vector<std::string>& Volumes) {
    if (!FUseShellCache && FMyComputerFolder) {
        uint32_t attrs = SFGAO_VALIDATE;
        // When the shell cache is not used, My Computer is asked for SFGAO_VALIDATE; the result is
        // not read.
        FMyComputerFolder->GetAttributesOf(0, nullptr, &attrs);
    }
    if (!FRootNode || !FMyComputerPidl) return;
    // Only a root at level 0 or 1 is searched for My Computer, exactly and without expanding; a
    // deeper root, or no match, falls back to the root check.
    if (FRootNode->GetNodePidlLevel() <= 1)
        UpdateSpecialDrives(Event, Volumes, FindPidl(FMyComputerPidl, false, true, true));
    else
        UpdateSpecialDrives(Event, Volumes, nullptr);
}

void TShellTree::UpdateMyComputer(TShellNode* Node) {
    // My Computer is re-read only if its children have been listed before.
    if (Node && Node->GetCount() > 0) UpdateSubNodes(Node, false);
}

// Volumes come and go from My Computer itself (they are its children), so My Computer is read again;
// a root lying on a changed volume is read again, without dialogs.
void TShellTree::UpdateSpecialDrives(uint32_t Event, const std::vector<std::string>& Volumes,
                                     TShellNode* Node) {
    if (Node) {
        UpdateMyComputer(Node);
        return;
    }
    const std::string root = FRootNode ? FRootNode->GetNodePath() : "";
    const bool onVolume = std::any_of(Volumes.begin(), Volumes.end(), [&](const std::string& v) {
        // A volume matches the root itself or a path below it: "/media/usb" matches
        // "/media/usb/docs" but not "/media/usb2".
        return root == v || root.rfind(v + "/", 0) == 0;
    });
    if (root.empty() || !onVolume) return;
    const bool saved = FShowMessages;
    // The flag is restored on both the normal and the exception path.
    FShowMessages = false;
    try {
        UpdateNode(FRootNode);
        UpdateSubNodes(FRootNode, false);
    } catch (...) {
        FShowMessages = saved;
        throw;
    }
    FShowMessages = saved;
}

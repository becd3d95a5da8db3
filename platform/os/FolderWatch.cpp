/*
 * Watches folders through one inotify instance and one thread that waits on it and on an eventfd
 * used to stop. Ids given out by Add map to inotify watch descriptors. The kernel returns the same
 * descriptor when one folder is watched twice, so one descriptor may serve several ids. The thread
 * reads all pending events, turns them into a set of ids under the mutex, and calls the callback
 * once per id while still holding the lock. Because of that, the callback must not call Add,
 * Remove, SetFilters or Stopped, which take the same mutex.
 */
#include "platform/os/FolderWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform::os {

namespace {
// Every kind is watched; the filters decide what is reported, so changing them needs no new watch.
constexpr uint32_t kInotifyMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
} // namespace

FolderWatcher::FolderWatcher(std::function<void(int32_t WatchId)> Callback) : callback_(std::move(Callback)) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    // If either descriptor could not be made, no thread runs and every Add returns -1.
    if (inotify_ >= 0 && stop_ >= 0) thread_ = std::thread([this] { Run(); });
}

FolderWatcher::~FolderWatcher() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Any value written to the eventfd wakes the poll in Run, which then returns, so join
        // cannot hang.
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (inotify_ >= 0) ::close(inotify_);
    if (stop_ >= 0) ::close(stop_);
}

int32_t FolderWatcher::Add(const std::string& Folder) {
    std::lock_guard lock(mutex_);
    if (inotify_ < 0 || !thread_.joinable()) return -1;
    const int wd = ::inotify_add_watch(inotify_, Folder.c_str(), kInotifyMask);
    if (wd < 0) return -1;
    const int32_t id = nextId_++;
    watches_[id] = wd;
    byWd_[wd].insert(id);
    return id;
}

void FolderWatcher::Remove(int32_t WatchId) {
    std::lock_guard lock(mutex_);
    // A stopped watch is forgotten here too; Remove is the only place stopped_ shrinks.
    stopped_.erase(WatchId);
    auto it = watches_.find(WatchId);
    if (it == watches_.end()) return;
    const int wd = it->second;
    watches_.erase(it);
    auto ids = byWd_.find(wd);
    if (ids == byWd_.end()) return;
    ids->second.erase(WatchId);
    if (ids->second.empty()) {
        // The ids are erased before inotify_rm_watch, so the IN_IGNORED it produces finds no entry
        // in Collect and marks nothing stopped.
        byWd_.erase(ids);
        ::inotify_rm_watch(inotify_, wd);
    }
}

void FolderWatcher::SetFilters(uint32_t Filters) {
    std::lock_guard lock(mutex_);
    filters_ = Filters;
}

bool FolderWatcher::Stopped(int32_t WatchId) {
    std::lock_guard lock(mutex_);
    return stopped_.count(WatchId) != 0;
}

void FolderWatcher::Collect(int wd, uint32_t mask, std::set<int32_t>& ids) {
    // The kernel dropped events, so every watch is told, since any folder may have changed.
    if (mask & IN_Q_OVERFLOW) {
        for (auto& [id, w] : watches_)
            ids.insert(id);
        return;
    }
    auto it = byWd_.find(wd);
    if (it == byWd_.end()) return;
    if (mask & IN_IGNORED) {
        // The folder went away with its watch: those ids will hear nothing more.
        for (int32_t id : it->second) {
            stopped_.insert(id);
            watches_.erase(id);
        }
        byWd_.erase(it);
        return;
    }
    const bool names = mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    // Events about the folder itself pass every filter. Example: IN_CREATE with IN_ISDIR while
    // filters_ holds only kWatchFileNames is not wanted.
    const bool wanted = (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) ||
                        (names && (filters_ & ((mask & IN_ISDIR) ? kWatchFolderNames : kWatchFileNames))) ||
                        ((mask & IN_ATTRIB) && (filters_ & kWatchAttributes));
    if (wanted) ids.insert(it->second.begin(), it->second.end());
}

void FolderWatcher::Run() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A stop request wins over pending events.
        if (fds[0].revents) return;
        std::set<int32_t> ids;
        std::lock_guard lock(mutex_);
        for (;;) {
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            // The descriptor is non-blocking, so reading continues until nothing is left (-1 with
            // EAGAIN).
            if (n <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                Collect(e->wd, e->mask, ids);
                // Each record is variable length: the fixed header plus the name's len bytes.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        // Under the lock, so that a watch removed meanwhile is never reported afterwards.
        for (int32_t id : ids)
            if (watches_.count(id)) callback_(id);
    }
}

} // namespace platform::os

// Folder change notification through one inotify instance: watches on any number of folders (not
// their subtrees), a thread that waits on them, and a callback naming the watch that saw a change.
// The shell tree keeps one watcher for all the folders it lists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace platform::os {

// Change kinds: names of files (created, deleted, renamed), names of folders, attributes.
constexpr uint32_t kWatchFileNames = 1;
constexpr uint32_t kWatchFolderNames = 2;
constexpr uint32_t kWatchAttributes = 4;

class FolderWatcher {
  public:
    // Callback runs on the watcher's thread with the id of a watch whose folder changed (once per
    // batch of events read together); it must not block.
    explicit FolderWatcher(std::function<void(int32_t WatchId)> Callback);
    // Stops the thread and waits for it; no callback runs after this.
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // A watch on Folder; a positive id, or -1 when the folder cannot be watched (missing, not a folder,
    // no inotify instance, the system's watch limit reached).
    int32_t Add(const std::string& Folder);
    void Remove(int32_t WatchId);
    // The change kinds every watch reports from now on (all three at first).
    void SetFilters(uint32_t Filters);
    // The watch's folder has gone or could not be watched any more.
    bool Stopped(int32_t WatchId);

  private:
    void Run();
    // The ids to tell about one event (none when its kind is filtered out).
    void Collect(int wd, uint32_t mask, std::set<int32_t>& ids);

    std::function<void(int32_t)> callback_;
    int inotify_ = -1;
    int stop_ = -1;
    std::mutex mutex_;
    std::map<int32_t, int> watches_;        // our ids and their inotify watches
    std::map<int, std::set<int32_t>> byWd_; // one inotify watch may serve several ids (same folder)
    std::set<int32_t> stopped_;
    uint32_t filters_ = kWatchFileNames | kWatchFolderNames | kWatchAttributes;
    int32_t nextId_ = 1;
    std::thread thread_;
};

} // namespace platform::os

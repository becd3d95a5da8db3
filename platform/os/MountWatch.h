// The user's mounted volumes (discs, memory cards, network shares mounted under /media, /run/media or
// /mnt) read from /proc/self/mountinfo, and a watcher that reports volumes arriving and leaving: the
// kernel marks the mount table file when it changes, so one thread waits on it for the whole process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::os {

// The mount points of user volumes in a mount table's text (the format of /proc/self/mountinfo:
// the fifth field is the mount point, with blanks and backslashes written as octal escapes), sorted
// and without duplicates. Lines that are too short are skipped.
std::vector<std::string> ParseUserVolumes(const std::string& MountInfo);
// The user volumes mounted now.
std::vector<std::string> UserVolumes();

struct MountChange {
    std::vector<std::string> Arrived;
    std::vector<std::string> Removed;
};

// Calls Callback on the watcher's thread after every change of the user volumes (it must only post);
// the thread runs while at least one subscription exists. Returns the subscription's id.
int32_t SubscribeMountChanges(std::function<void(const MountChange&)> Callback);
// Ends a subscription; once it returns, its callback is not running and will not run again.
void UnsubscribeMountChanges(int32_t Id);

} // namespace platform::os

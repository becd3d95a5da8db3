/*
 * Tracks mount points under /media/, /run/media/ and /mnt/ by reading /proc/self/mountinfo. One
 * thread for the process starts with the first subscriber and is stopped and joined when the last
 * one leaves. It polls the table, which the kernel marks with POLLPRI or POLLERR when mounts
 * change. On each change it takes a sorted list of current points, compares it with the last one
 * and passes what arrived and what left to every subscriber under the lock. Callbacks therefore
 * must not subscribe or unsubscribe.
 */
#include "platform/os/MountWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace platform::os {

namespace {

// "\040" and the like stand for characters that would break the line's fields.
std::string DecodeOctalEscapes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                // The first digit is limited to 0..3, so the value fits a byte. Example: "a\040b"
                // becomes "a b".
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool IsUserVolume(const std::string& mountPoint) {
    for (const char* root : {"/media/", "/run/media/", "/mnt/"}) {
        const std::string r = root;
        // The point must be longer than the root, so "/mnt/" itself does not count, while
        // "/media/usb" does.
        if (mountPoint.size() > r.size() && mountPoint.compare(0, r.size(), r) == 0) return true;
    }
    return false;
}

std::string ReadMountInfo() {
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One thread for the process, waiting on the mount table for the subscribers.
class Watcher {
  public:
    static Watcher& Instance() {
        static Watcher* w = new Watcher; // never destroyed: subscribers may outlive static objects
        return *w;
    }

    int32_t Subscribe(std::function<void(const MountChange&)> cb) {
        std::lock_guard lock(mutex_);
        const int32_t id = nextId_++;
        subscribers_[id] = std::move(cb);
        // The snapshot taken in Start is the baseline, so volumes already mounted are not reported
        // as arrivals.
        if (!thread_.joinable()) Start();
        return id;
    }

    void Unsubscribe(int32_t id) {
        std::unique_lock lock(mutex_);
        subscribers_.erase(id);
        if (!subscribers_.empty() || !thread_.joinable()) return;
        std::thread t = std::move(thread_);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        // The lock is released before join because Changed takes it: joining while holding it
        // could wait forever on a thread blocked in Changed.
        lock.unlock();
        t.join();
        lock.lock();
        ::close(stopFd_);
        stopFd_ = -1;
    }

  private:
    void Start() {
        stopFd_ = ::eventfd(0, EFD_CLOEXEC);
        known_ = UserVolumes();
        // The descriptor is captured by value, so Run keeps its own copy while stopFd_ changes.
        thread_ = std::thread([this, fd = stopFd_] { Run(fd); });
    }

    void Run(int stopFd) {
        const int table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        for (;;) {
            pollfd fds[2] = {{stopFd, POLLIN, 0}, {table, POLLPRI, 0}};
            // Without the table, only the stop descriptor is polled.
            if (::poll(fds, table >= 0 ? 2 : 1, -1) < 0) continue;
            if (fds[0].revents) break;
            if (fds[1].revents & (POLLPRI | POLLERR)) Changed();
        }
        if (table >= 0) ::close(table);
    }

    // Calls the subscribers under the lock, so that Unsubscribe waits for a call in progress.
    void Changed() {
        // Read outside the lock, so Subscribe and Unsubscribe are not held up by file input.
        const std::vector<std::string> now = UserVolumes();
        std::lock_guard lock(mutex_);
        MountChange change;
        // Both lists are sorted and free of duplicates. Example: known {/media/a, /media/b} and
        // now {/media/b, /media/c} give Arrived {/media/c} and Removed {/media/a}.
        std::set_difference(now.begin(), now.end(), known_.begin(), known_.end(),
                            std::back_inserter(change.Arrived));
        std::set_difference(known_.begin(), known_.end(), now.begin(), now.end(),
                            std::back_inserter(change.Removed));
        known_ = now;
        // Changes to other mounts reach no subscriber.
        if (change.Arrived.empty() && change.Removed.empty()) return;
        for (auto& [id, cb] : subscribers_)
            cb(change);
    }

    std::mutex mutex_;
    std::map<int32_t, std::function<void(const MountChange&)>> subscribers_;
    int32_t nextId_ = 1;
    std::thread thread_;
    int stopFd_ = -1;
    std::vector<std::string> known_;
};

} // namespace

std::vector<std::string> ParseUserVolumes(const std::string& MountInfo) {
    std::vector<std::string> volumes;
    std::istringstream lines(MountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string f[5];
        bool complete = true;
        for (auto& s : f)
            complete = complete && static_cast<bool>(fields >> s);
        if (!complete) continue;
        const std::string point = DecodeOctalEscapes(f[4]);
        if (IsUserVolume(point)) volumes.push_back(point);
    }
    // Sorting and removing duplicates let Changed use set_difference and list a point mounted
    // twice only once.
    std::sort(volumes.begin(), volumes.end());
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    return volumes;
}

std::vector<std::string> UserVolumes() { return ParseUserVolumes(ReadMountInfo()); }

int32_t SubscribeMountChanges(std::function<void(const MountChange&)> Callback) {
    return Watcher::Instance().Subscribe(std::move(Callback));
}

void UnsubscribeMountChanges(int32_t Id) { Watcher::Instance().Unsubscribe(Id); }

} // namespace platform::os
